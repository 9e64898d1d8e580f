// The invoice-warning window "预警查询": the invoices a warning query selected, the clerk's ticks on
// those no longer to be watched, and "不再监控", which writes the ticks.
#pragma once

#include <QDialog>
#include <string>

#include "quarn/stats/WarningList.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quarn {

class TfrmYjcx : public QDialog {
    Q_OBJECT
public:
    TfrmYjcx(std::string warningSql, QWidget* owner = nullptr);

    WarningList& List() { return list_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* StopButton() const { return stopButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    QString Footer() const;

    void lbl_BZJKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void CellClicked(int row);
    void TitleClicked(int column);

    WarningList list_;
    QTableWidget* grid_;
    QLabel* footer_;
    QPushButton* stopButton_;
    QPushButton* closeButton_;
    bool shown_ = false;
};

// Shows the warning window modally over `owner` with the query `warningSql` (BuildWarningSql); the
// ticks written by "不再监控" are in the database when it returns.
void ShowYjcx(QWidget* owner, const std::string& warningSql);

}  // namespace quarn
