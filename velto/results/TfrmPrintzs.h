// The result list window "认证结果清单打印": the special (and ordinary) invoices that passed
// certification in a time range or a month, compared with the certification server's records in real
// time mode, written as RZ_Data.XML, rendered through the style sheet RZ_Data.xslt, shown and printed.
#pragma once

#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/DocumentWindow.h"
#include "platform/ui/ListWindowServices.h"
#include "velto/results/rules/ResultList.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;
class QTemporaryDir;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace velto {

class CertificationSession;
class Tdbm;

// What the result list window takes from the rest of the program. Each member has a default that
// works without the main window; the program and the tests replace them.
struct PrintListServices : platform::ui::ListWindowServices {
    // The main window's network check reached the server.
    std::function<bool()> serverReachable;
    // Opens the query window in its remote-query mode (the lost-invoice query).
    std::function<void(QWidget* owner)> showLostInvoiceQuery;
    std::function<std::unique_ptr<CertificationSession>()> newSession;
    // Lets the operator choose and set up the printer; false when cancelled.
    std::function<bool(QPrinter& printer, QWidget* owner)> askPrinter;
    // The printer's page setup dialog.
    std::function<void(QPrinter& printer, QWidget* owner)> pageSetup;
    // The style sheet shipped in the program folder.
    std::function<std::string()> styleSheetPath;
};

PrintListServices& PrintListWindowServices();

class TfrmPrintzs : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmPrintzs(platform::ui::DocumentHost& host, Tdbm& module);
    ~TfrmPrintzs() override;

    // The show steps of ShowPrintList on the existing window.
    void PrepareShow();
    // After the network check: the compare box can be used only with a reachable network, and is
    // cleared without one (the setting behind it stays).
    void NetworkCheckDone(bool reachable);

    // " 查询 ": the query, the comparison with the server when it is on, the document shown.
    void btnDoReportClick();
    // " 打印 ": prints the shown list on the printer the operator chooses.
    void btnPrintClick();
    // "认证结果清单页面设置": the printer's page setup.
    void N21Click();
    void rbtRzyfClick();
    // Brings the local table up to the server's records of the last query's period from the detail
    // reply file; the number of invoices stored (0 after a refused or unreadable reply).
    int UpdateLocalFromServer(const std::string& replyPath);

    // The list as last shown (HTML), the document's path, the counts of the last list.
    const QString& Html() const { return html_; }
    std::string DocumentPath() const;
    int RowCount() const { return rowCount_; }
    double AmountSum() const { return amountSum_; }
    double TaxSum() const { return taxSum_; }
    bool SpecialOnly() const { return specialOnly_; }
    void SetClock(std::function<platform::db::DbDateTime()> clock) { clock_ = std::move(clock); }
    QPrinter& Printer() { return printer_; }

    QRadioButton* rbtRzsj;
    QRadioButton* rbtRzyf;
    QDateEdit* dtfrom;
    QDateEdit* dtto2;
    QWidget* Panel3;
    QSpinBox* edtYear;
    QComboBox* cbxMonth;
    QComboBox* DKCmbBx;
    QCheckBox* CheckBox1;
    QTextBrowser* CppWebBrowser1;
    QToolButton* btnQuery;
    QToolButton* btnPrint;
    QToolButton* dxBarSubItem1;
    QToolButton* btnFirst;
    QToolButton* btnPrev;
    QToolButton* btnNext;
    QToolButton* btnEnde;
    QToolButton* btnRetn;

protected:
    void DocumentLeaving() override;

private:
    enum class Outcome { NoList, ListRows, Requery };

    results::ResultListCriteria Criteria() const;
    // The operator's change of the compare box (real time only: the setting follows and is saved).
    void CheckBox1Click(bool checked);
    void SetCompareBox(bool checked);
    bool OpenQuery(const results::SqlQuery& query);
    std::optional<std::string> RequestSummary(const results::CompareRequest& request);
    Outcome Compare(const std::string& serverCount, const results::ResultListCriteria& criteria,
                    const results::CompareRequest& request);
    void BuildAndShow(const results::ResultListCriteria& criteria);
    // Shows the document through its style sheet beside it, with the list's print margins.
    void SetIePageSetup(const std::string& documentPath);

    Tdbm& module_;
    std::unique_ptr<QTemporaryDir> folder_;
    QPrinter printer_;
    QString html_;
    int rowCount_ = 0;
    double amountSum_ = 0, taxSum_ = 0;
    bool specialOnly_ = false;
    bool byMonthUpdate_ = false;
    bool settingBox_ = false;  // the window itself is changing the compare box
    std::function<platform::db::DbDateTime()> clock_;
};

// Opens the window (creating it when there is none) and brings it up to date; always 0.
int ShowPrintList(QWidget* owner);
TfrmPrintzs* PrintListForm();

}  // namespace velto
