// The freight transport VAT special invoice window (types "08" and "09"): typed entry, checking of
// entered invoices and correction of failed ones, each checked, certified and saved.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "velto/transport/TransportFields.h"
#include "velto/transport/entry/TransportEntryForm.h"

class QCheckBox;
class QLabel;

namespace velto::transport {

class THyfpScanFrm : public TransportEntryForm {
    Q_OBJECT
public:
    THyfpScanFrm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params);
    ~THyfpScanFrm() override;

    void ApplyMode(int mode);
    void dxbrbtnOKBtnClick();
    void dxbrbtnCancelClick();
    void dxbrbtnModifyClick();

    FreightVatFields Fields() const;
    const QString& FpKind() const { return fpKind_; }

    QCheckBox* chkHydk;
    QLabel* lblHydk;

private:
    void chkHydkClick(bool checked);
    void ClearHyEditors();
    void LoadHyInvoices(int kind);
    void ShowCurrentHyInvoice();
    void ShowHyRecord();
    void SaveHyInvoice(const FreightVatFields& fields, const std::optional<std::string>& time);

    QString fpKind_ = "08";
};

// Opens the window (at most one) in mode 2 (failed invoices), 3 (typed entry) or 4 (entered invoices).
void ShowHyfpScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode);
void ShowHyfpScanForm(QWidget* owner, int mode);
THyfpScanFrm* HyfpScanFrm();

}  // namespace velto::transport
