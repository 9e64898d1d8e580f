// The remote statistics window "远程统计查询": the certification statistics of one month from the
// certification service, as a text table that can be saved and printed.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/DocumentWindow.h"

class QComboBox;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace velto {

class TfrmYctjcx : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    // The statistics query: the service's status (100 = answered) and the reply text.
    using StatQuery = std::function<int(int month, std::string& reply)>;

    explicit TfrmYctjcx(platform::ui::DocumentHost& host);
    ~TfrmYctjcx() override;

    void SetQuery(StatQuery query) { query_ = std::move(query); }

    // "远程查询": clears the table, asks the service for the chosen month and shows its table.
    void btnYctjcxClick();
    // " 保存 ": writes the table to the chosen file (asks for the name unless one is given).
    void btnSaveitClick(const QString& fileName = {});
    // " 打印 ": prints the table under the title "网上认证结果统计表".
    void btnPrintTjbClick();

    QSpinBox* edtYear;
    QComboBox* cbxMonth;
    QTextEdit* RichEdit1;
    QToolButton* btnExplorer;
    QToolButton* btnSaveAs;
    QToolButton* btnPrint;
    QToolButton* btnReturn;

protected:
    void DocumentLeaving() override;

private:
    StatQuery query_;
};

// Opens the window once the server login holds (and brings an open one forward).
void ShowYctjcxForm(QWidget* owner);
// The open window, or null.
TfrmYctjcx* YctjcxForm();

// The statistics query over the certification client with the settings of this moment.
int QueryStatistics(int month, std::string& reply);

}  // namespace velto
