// The motor-vehicle sales unified invoice window: typed entry, checking of entered (pending) invoices
// and correction of failed ones, each checked, certified with the "authCar" request and saved.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "velto/transport/TransportFields.h"
#include "velto/transport/entry/TransportEntryForm.h"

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
    const QString& KprqText() const { return kprqText_; }

private:
    void ClearJdcEditors();
    void LoadJdcInvoices(int kind);
    void ShowCurrentJdcInvoice();
    void ShowJdcRecord();
    void SaveJdcInvoice(const MotorVehicleFields& fields, const std::optional<std::string>& time);
    void PutFields(const MotorVehicleFields& fields);

    QString kprqText_;
};

// Opens the window (at most one) in mode 2 (failed invoices), 3 (typed entry) or 4 (entered invoices).
void ShowJdcfpScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode);
// The same over the program's frame, data module and settings.
void ShowJdcfpScanForm(QWidget* owner, int mode);
// The open window, or null.
TJdcfpScanFrm* JdcfpScanFrm();

}  // namespace velto::transport
