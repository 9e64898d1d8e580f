// The transport result-list print window: the passed transport and motor-vehicle invoices of a
// certification month or date range, compared first with the certification server's motor-vehicle
// records when asked, written as the list document, shown through its style sheet and printed.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <memory>
#include <string>

#include "platform/ui/DocumentWindow.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/query/YsResultList.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::transport {

class TYSDYForm : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    TYSDYForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys);
    ~TYSDYForm() override;

    void btnQueryClick();
    void btnPrintClick();
    void dxBarButton2Click();
    void cbCmpBeforePrtClick();
    void rbtRzsjClick();
    // After the network check: the compare box can be used only with a reachable network, and is
    // cleared without one (the setting behind it stays).
    void NetworkCheckDone(bool reachable);

    YsListCriteria Criteria() const;
    // The HTML the list's style sheet made of the last document (empty before the first list).
    const QString& ListHtml() const { return html_; }
    // The last list document's bytes (GBK).
    const std::string& ListDocument() const { return document_; }
    // Prints the shown list on a printer set up by the caller, with that printer's margins.
    void PrintList(QPrinter& printer) const;

    // The acceptance framework's call for the comparison's requests (ysfpPostDataToShouLi by default).
    void SetAcceptanceTransport(FreightTransport transport) { acceptance_ = std::move(transport); }

    // Components (named as the window's design names them).
    QRadioButton* rbtRzyf;
    QRadioButton* rbtRzsj;
    QDateEdit* dtfrom;
    QDateEdit* dtto2;
    QWidget* Panel3;
    QSpinBox* edtYear;
    QComboBox* cbxMonth;
    QCheckBox* cbCmpBeforePrt;
    QTextBrowser* CppWebBrowser1;
    QAction* btnQuery;
    QAction* btnPrint;
    QToolButton* dxBarSubItem1;
    QAction* dxBarButton2;
    QAction* btnFirst;
    QAction* btnPrev;
    QAction* btnNext;
    QAction* btnEnde;
    QAction* btnRetn;

protected:
    void DocumentLeaving() override;

private:
    // The local query on YSTab: the record count, 0 after an error (shown).
    int RunLocalQuery(const YsQuery& statement);
    int LocalMotorVehicleCount(const YsListCriteria& criteria);
    // The server's count of passed motor-vehicle invoices; 0 after any failure. `abort` is set when the
    // service refused with a certification result code.
    long long DownloadYsSummary(const YsListCriteria& criteria, bool& abort, bool& stop);
    // Asks when the local rows outnumber the server's; false ends the click.
    bool CompareYsWithServer(long long local, long long server);
    void SyncYsDetails(const YsListCriteria& criteria);
    void BuildList(const YsListCriteria& criteria, int count);

    Tdbm& module_;
    SysParams& sys_;
    FreightTransport acceptance_;
    QString html_;
    std::string document_;
    std::unique_ptr<QPrinter> printer_;
    bool creating_ = true;
};

// The window created last (each call of ShowYsdyForm opens another); none after any of them closed.
extern TYSDYForm* YSDYForm;

void ShowYsdyForm(QWidget* owner);

}  // namespace velto::transport
