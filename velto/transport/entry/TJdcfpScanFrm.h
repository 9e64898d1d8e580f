// The motor-vehicle sales unified invoice window: typed entry, checking of entered (pending) invoices
// and correction of failed ones, each checked, certified with the "authCar" request and saved.
#pragma once

#include <QString>
#include <vector>

#include "velto/transport/TransportFields.h"
#include "velto/transport/YsfpEntry.h"
#include "velto/transport/entry/TransportEntryForm.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::transport {

class TJdcfpScanFrm : public TransportEntryForm {
    Q_OBJECT
public:
    TJdcfpScanFrm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params);
    ~TJdcfpScanFrm() override;

    void ApplyMode(int mode);
    void dxbrbtnOKClick();
    void dxbrbtnCancelClick();
    void dxbrbtnModifyClick();

    MotorVehicleFields Fields() const;
    const std::vector<YsfpListItem>& LoadedInvoices() const { return loadedInvoices_; }
    int CurrentPos() const { return currentPos_; }
    int LoadMode() const { return loadMode_; }
    const QString& KprqText() const { return kprqText_; }

protected:
    void DocumentLeaving() override;

private:
    void ClearJdcEditors();
    void LoadJdcInvoices(int kind);
    void ShowCurrentJdcInvoice();
    void ShowJdcRecord();
    void SaveJdcInvoice(const MotorVehicleFields& fields, const std::optional<std::string>& time);
    void PutFields(const MotorVehicleFields& fields);

    Tdbm& module_;
    SysParams& params_;
    std::vector<YsfpListItem> loadedInvoices_;
    int currentPos_ = 0;
    int loadMode_ = 0;
    QString kprqText_;
};

// Opens the window (at most one) in mode 2 (failed invoices), 3 (typed entry) or 4 (entered invoices).
void ShowJdcfpScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode);
// The same over the program's frame, data module and settings.
void ShowJdcfpScanForm(QWidget* owner, int mode);
// The open window, or null.
TJdcfpScanFrm* JdcfpScanFrm();

}  // namespace velto::transport
