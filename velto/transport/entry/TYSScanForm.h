// The freight transport unified invoice window (types "01" and "02"): typed entry and correction of
// failed or pending invoices, each checked, certified with the "ysrz" request and saved.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "velto/transport/TransportFields.h"
#include "velto/transport/entry/TransportEntryForm.h"

class QCheckBox;
class QLabel;

namespace velto::transport {

class TYSScanForm : public TransportEntryForm {
    Q_OBJECT
public:
    TYSScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params);
    ~TYSScanForm() override;

    void ApplyMode(int mode);
    void OKBtnClick();
    void btnCancelClick();
    void btnModifyClick();

    FreightFields Fields() const;
    const QString& FpKind() const { return fpKind_; }

    QCheckBox* dkCBx;
    QLabel* Label3;

private:
    void dkCBxClick(bool checked);
    void ClearYsEditors();
    void LoadYsInvoices(int mode);
    void ShowNextYsInvoice();
    void ShowYsRecord();
    void SaveYsInvoice(const FreightFields& fields, const std::optional<std::string>& time);

    QString fpKind_ = "01";
};

// Opens the window (at most one) in mode 2 (correction) or 3 (typed entry).
void ShowYsScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode);
void ShowYsScanForm(QWidget* owner, int mode);
TYSScanForm* YSScanForm();

}  // namespace velto::transport
