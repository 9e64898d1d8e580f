// The goods-list window of one VAT invoice: its stored goods lines, editable in place, and the
// command that replaces them by the lines the certification service holds for the invoice.
#pragma once

#include <QAction>
#include <QDialog>
#include <QTableView>
#include <string>

#include "platform/db/model/DataSetModel.h"

namespace velto {

class Tdbm;

// The invoice the window shows (kept until the next call of ShowQdmxForm).
extern std::string QdmxFpdm, QdmxFphm, QdmxFpid, QdmxFplx;

class TqdmxForm : public QDialog {
    Q_OBJECT
public:
    TqdmxForm(QWidget* owner, Tdbm& module);

    void FormShow();
    void mxtbButtonClick();
    void btnRetrnClick() { reject(); }
    // Stores the lines of a reply file: the number of rows of the reply, 0 when it reports an error or
    // is refused (nothing stored then).
    int ImportQdmxLines(const std::string& replyPath);

    QTableView* DBGrid1;
    QAction* mxtbButton;
    QAction* btnRetrn;
    platform::db::DataSetModel* gridModel;

private:
    Tdbm& module_;
};

// Loads the stored lines of QdmxFpid into the goods dataset; the number of lines.
int QueryLocalQdmx(Tdbm& module);

// Opens the window for one invoice and returns when it is closed.
void ShowQdmxForm(QWidget* owner, const std::string& code, const std::string& number, const std::string& key,
                  const std::string& type);

}  // namespace velto
