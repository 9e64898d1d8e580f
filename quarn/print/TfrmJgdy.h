// The result printing window "结果打印": one refund month's confirmed invoices as totals and a list,
// printed (to a printer or a PDF file) with their page texts, exported, and fetched again from the
// service ("远程查询"). Modal; shown by the main window's print command.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "quarn/print/ResultPrintRules.h"

class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace quarn {

class TfrmJgdy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJgdy(QWidget* parent = nullptr);

    // The month shown ("yyyymm"); setting it loads the month.
    std::string Month() const;
    void SetMonth(const std::string& monthText);
    bool HasData() const { return hasData_; }

    // The two print runs onto a printer already set up (tests print to a PDF file).
    void PrintSummary(QPrinter& printer);
    void PrintDetail(QPrinter& printer);

    // Replaceable for tests: the print dialog (true: print), the save dialog (the chosen file, empty
    // when cancelled), today's "yyyymm" and the wait after a remote query.
    std::function<bool(QPrinter&)> printDialog;
    std::function<std::string(const std::string& suggested)> saveDialog;
    std::function<std::string()> currentMonth;
    int remoteQueryWaitMs = 3000;

    QTableWidget* SummaryGrid() const { return summary_; }
    QTableWidget* DetailGrid() const { return detail_; }
    QPushButton* PrintSummaryButton() const { return printSummary_; }
    QPushButton* PrintDetailButton() const { return printDetail_; }
    QPushButton* ExportButton() const { return export_; }

    void OnPrintSummary();
    void OnPrintDetail();
    void OnExport();
    void OnRemoteQuery();

private:
    void LoadMonth();

    QDateEdit* month_ = nullptr;
    QLabel* monthLabel_ = nullptr;
    QTableWidget* summary_ = nullptr;
    QTableWidget* detail_ = nullptr;
    QPushButton* printSummary_ = nullptr;
    QPushButton* printDetail_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* remote_ = nullptr;
    bool hasData_ = false;
    std::vector<DetailRow> rows_;
};

// The main window's print command: the window shown modally and freed.
void ShowJgdyForm(QWidget* parent);

}  // namespace quarn
