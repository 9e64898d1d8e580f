// The transport invoice query window: local query of freight (modes 1, 2, 5) and motor-vehicle (modes
// 3, 4, 6) invoices by result and certification month or time, or by invoice number; the remote
// reconciliation with the certification server (modes 2, 4); the correction of the jiao and fen of
// passed amounts and taxes (modes 5, 6); deletion of a local row; exports to text, XML and Excel.
#pragma once

#include <QAction>
#include <functional>
#include <string>

#include "platform/ui/QueryWindowCore.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/query/YsQuery.h"
#include "velto/transport/yscx/YsGridModel.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::transport {

class TYSCXForm : public platform::ui::QueryWindowCore {
    Q_OBJECT
public:
    TYSCXForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys);
    ~TYSCXForm() override;

    // Applies a mode (1 to 6); false for a mode the window does not have.
    bool ApplyMode(int mode);
    int Mode() const { return mode_; }
    bool MotorVehicle() const { return motorVehicle_; }

    // Handlers.
    void btnQueryClick();
    void dxBarButton3Click();
    void delButtonClick();
    void txtBtnClick();
    void xmlBtnClick();
    void ExcelBtnClick();
    void dxBarButton6Click();
    void rbtRzsjClick();
    void rbtRzyfClick();
    void DBGrid1TitleBtnClick(int column);
    void FormDeactivate();

    // The criteria as the controls hold them.
    YsCriteria Criteria() const;
    const YsQuery& QuerySql() const { return querySql_; }
    int LocalCount() const { return localCount_; }
    double AmountTotal() const { return amountTotal_; }

    // The acceptance framework's call for the remote requests (ysfpPostDataToShouLi by default).
    void SetAcceptanceTransport(FreightTransport transport) { acceptance_ = std::move(transport); }

    // Components (named as the window's design names them) beside those of the core.
    QAction* dxBarButton3;
    QAction* delButton;
    QAction* txtBtn;
    QAction* xmlBtn;
    QAction* dxBarButton2;
    YsGridModel* gridModel;

protected:
    void DocumentLeaving() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildCriteria();
    void BuildGrid();
    void UpdateFooter();
    void ApplyYsColumnTitles(int mode);
    // Opens YSTab on a statement; the record count, -1 after an error (shown).
    int OpenStatement(const YsQuery& statement);
    bool AmountEditAllowed(int column, const QString& before, const QString& after);
    void WriteExport(bool xml);
    // Steps of the remote reconciliation; false ends the run.
    bool RefreshFromServer(long long serverCount, const YsCriteria& criteria);

    Tdbm& module_;
    SysParams& sys_;
    int mode_ = 0;
    bool motorVehicle_ = false;
    YsQuery querySql_;
    std::string remoteRequest_;
    int localCount_ = 0;
    double amountTotal_ = 0;
    std::string refreshedStatus_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    FreightTransport acceptance_;
};

// The one query window while it is open.
extern TYSCXForm* YSCXForm;
// The mode last given to ShowYscxForm.
extern int YsQueryMode;

// Opens the window in a mode (1 to 6), creating it when none is open.
void ShowYscxForm(QWidget* owner, int mode);

}  // namespace velto::transport
