// The freight transport VAT special invoice window.
#include "velto/transport/entry/THyfpScanFrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "velto/core/SysParams.h"
#include "velto/transport/TransportChecks.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/TransportStore.h"

namespace velto::transport {
namespace {

// Runs the freight VAT window around one list position and the shared record in YsEntry(). Loading
// a list sets currentPos_ to its last invoice, and showing a position takes that invoice into the
// record and fills the editors from it. The OK button goes the other way: editors to fields,
// check, certification, save, then a step to the next position. The window pointer is a QPointer,
// so it turns null by itself when the window is destroyed.
QPointer<THyfpScanFrm> instance;
// The state is static because the design keeps a pointer to it; it outlives each window, so a
// reopened window finds the same state.
EntryImageState& WindowImage() {
    static EntryImageState state;
    return state;
}

// These number the lists, not the window modes: ApplyMode(4) loads list 3 and ApplyMode(2) loads
// list 4.
constexpr int kPendingList = 3;
constexpr int kFailedList = 4;
// Characters of the cipher text shown per editor; the four editors together hold 4 * 36 = 144.
constexpr int kCipherLine = 36;
const char* const kCipherEditors[] = {"edtMwEdt1", "edtMwEdt2", "edtMwEdt3", "edtMwEdt4"};

TransportEntryForm::Design HyDesign() {
    TransportEntryForm::Design d;
    d.tabCaption = QStringLiteral("运输增值税发票");
    d.pageTitle = QStringLiteral("货物运输业增值税专用发票");
    d.pageHeight = 493;
    d.editors = {
        {"edtFpdm", "发票代码", 20, 60, 140, 10, KeyFilter::Digits},
        {"edtFphm", "No", 200, 60, 120, 8, KeyFilter::Digits},
        {"edtkprqy", "年", 450, 60, 30, 2, KeyFilter::Digits, true},
        {"edtkprqm", "月", 510, 60, 30, 2, KeyFilter::Digits, true},
        {"edtkprqd", "日", 570, 60, 30, 2, KeyFilter::Digits, true},
        {"edtCYREdt", "承运人及纳税人识别号", 20, 110, 220, 20, KeyFilter::Identifier},
        {"edtDMEdt", "实际受票方及纳税人识别号", 20, 160, 220, 20, KeyFilter::Identifier},
        {"edtMwEdt1", "税控码", 270, 110, 360, 0, KeyFilter::Cipher},
        {"edtMwEdt2", "", 270, 132, 360, 0, KeyFilter::Cipher},
        {"edtMwEdt3", "", 270, 154, 360, 0, KeyFilter::Cipher},
        {"edtMwEdt4", "", 270, 176, 360, 0, KeyFilter::Cipher},
        {"edtBIDEdt", "收货人及纳税人识别号", 20, 220, 220, 20, KeyFilter::Identifier},
        {"edtSIDEdt", "发货人及纳税人识别号", 320, 220, 220, 20, KeyFilter::Identifier},
        {"edtYFEdt", "合计金额 ￥", 20, 280, 160, 0, KeyFilter::Amount},
        {"edtTaxEdt", "税额 ￥", 220, 280, 140, 0, KeyFilter::Amount},
        {"edtBHEdt", "机器编号", 420, 280, 160, 12, KeyFilter::Digits},
        {"edtSWJGEdt", "主管税务机关及代码", 20, 330, 220, 15, KeyFilter::Identifier},
    };
    // The printed "20" stands before the year editor, which therefore takes only two digits.
    d.texts = {{QPoint(370, 62), QStringLiteral("开票日期")}, {QPoint(430, 62), QStringLiteral("20")}};
    d.chain = &FreightVatFocusChain();
    d.positions = &FreightVatViewPositions();
    d.view = kWideView;
    d.image = &WindowImage();
    d.dateEditors = {"edtkprqy", "edtkprqm", "edtkprqd"};
    return d;
}

}  // namespace

THyfpScanFrm::THyfpScanFrm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params)
    : TransportEntryForm(host, HyDesign(), module, params) {
    setObjectName("HyfpScanFrm");
    setWindowTitle(QStringLiteral("货物运输业增值税专用发票认证"));
    instance = this;
    chkHydk = new QCheckBox(pnlFpPage);
    chkHydk->setObjectName("chkHydk");
    chkHydk->move(560, 12);
    lblHydk = new QLabel(QStringLiteral("（代开）"), pnlFpPage);
    lblHydk->move(580, 12);
    lblHydk->hide();
    connect(chkHydk, &QCheckBox::toggled, this, &THyfpScanFrm::chkHydkClick);
    connect(OKBtn, &QToolButton::clicked, this, &THyfpScanFrm::dxbrbtnOKBtnClick);
    connect(btnCancel, &QToolButton::clicked, this, &THyfpScanFrm::dxbrbtnCancelClick);
    connect(btnModify, &QToolButton::clicked, this, &THyfpScanFrm::dxbrbtnModifyClick);
    // Clearing keeps whatever the buyer editor holds, so the taxpayer number set after it survives
    // every later ClearHyEditors.
    ClearHyEditors();
    SetText("edtDMEdt", Q(params_.NSRSBH.str()));
}

THyfpScanFrm::~THyfpScanFrm() = default;

// Modes 2 and 4 replace the loaded list, mode 3 leaves the editors for typing, and any other value
// changes nothing.
void THyfpScanFrm::ApplyMode(int mode) {
    switch (mode) {
    case 2:
        setWindowTitle(QStringLiteral("运输增值税发票未通过修改"));
        OKBtn->setEnabled(true);
        dxbrbtnModifyClick();
        break;
    case 3:
        setWindowTitle(QStringLiteral("运输增值税发票手工录入"));
        OKBtn->setEnabled(true);
        break;
    case 4:
        setWindowTitle(QStringLiteral("运输增值税发票录入数据检验"));
        OKBtn->setEnabled(true);
        DropLoadedInvoices();
        LoadHyInvoices(kPendingList);
        break;
    default: break;
    }
}

// Keeps the window's kind, the shared record's kind and the label in step: "09" with the label
// shown when ticked, "08" with it hidden otherwise.
void THyfpScanFrm::chkHydkClick(bool checked) {
    fpKind_ = checked ? "09" : "08";
    YsEntry().record.Set(YsSlot::Fplx, S(fpKind_));
    lblHydk->setVisible(checked);
}

void THyfpScanFrm::ClearHyEditors() {
    QString buyer = Text("edtDMEdt");
    ClearEditorTexts();
    SetText("edtDMEdt", buyer);
    chkHydk->setChecked(false);
    // Called directly because setChecked emits toggled only on a change; an already unticked box
    // would otherwise leave the record's kind as it was.
    chkHydkClick(false);
    fpShadow->hide();
    HideStamps();
}

void THyfpScanFrm::dxbrbtnModifyClick() {
    DropLoadedInvoices();
    LoadHyInvoices(kFailedList);
}

void THyfpScanFrm::LoadHyInvoices(int kind) {
    YsListKind list = kind == kPendingList ? YsListKind::FreightVatPending : YsListKind::FreightVatFailed;
    // When the load reports false, the position and the editors stay as they are.
    if (!LoadInvoiceList(kind, list, EntryWindow::FreightVat, params_.AppFolder.str())) return;
    // The position counts from 1, so with five invoices it starts at 5 and the last one, index 4,
    // is shown first.
    currentPos_ = static_cast<int>(loadedInvoices_.size());
    ShowCurrentHyInvoice();
}

void THyfpScanFrm::ShowCurrentHyInvoice() {
    OKBtn->setEnabled(true);
    // When no invoice can be taken at this index, the window falls back to an empty form that
    // still holds the buyer number.
    if (!TakeLoadedInvoice(currentPos_ - 1)) {
        ClearHyEditors();
        return;
    }
    ShowHyRecord();
}

void THyfpScanFrm::ShowHyRecord() {
    // A copy, not a reference: chkHydkClick below writes the kind into the shared record, while
    // the values read here must stay as loaded.
    const YsfpRecord r = YsEntry().record;
    SetText("edtFpdm", Q(r.Get(YsSlot::Fpdm)));
    SetText("edtFphm", Q(r.Get(YsSlot::Fphm)));
    SetText("edtCYREdt", Q(r.Get(YsSlot::Cyr)));
    SetText("edtBIDEdt", Q(r.Get(YsSlot::PartyA)));
    SetText("edtSIDEdt", Q(r.Get(YsSlot::PartyB)));
    SetText("edtYFEdt", Q(r.Get(YsSlot::Yfxj)));
    SetText("edtTaxEdt", Q(r.Get(YsSlot::Kjse)));
    SetText("edtBHEdt", Q(r.Get(YsSlot::Jqbh)));
    SetText("edtSWJGEdt", Q(r.Get(YsSlot::Zgsw)));
    // The buyer comes from the program's own taxpayer number, not from the record.
    SetText("edtDMEdt", Q(params_.NSRSBH.str()));
    // The record holds a two-digit year: "240315" becomes "20240315", which is cut into "24", "03"
    // and "15".
    QString date = "20" + Q(r.Get(YsSlot::Kprq));
    ShowDate(date.mid(2, 2), date.mid(4, 2), date.mid(6, 2));
    HideStamps();
    chkHydk->setChecked(r.Get(YsSlot::Fplx) == "09");
    chkHydkClick(chkHydk->isChecked());
    QString cipher = Q(r.Get(YsSlot::Skm));
    // Editor i starts at character i * 36, so the second shows characters 36 to 71; a shorter
    // cipher leaves the later editors empty.
    for (int i = 0; i < 4; ++i) SetText(kCipherEditors[i], cipher.mid(i * kCipherLine, kCipherLine));
    std::string file = YsImageFile(params_.AppFolder.str(), r.Get(YsSlot::Fpid));
    // An image is loaded only when the record names one and a file path could be formed from its
    // Fpid.
    if (!r.Get(YsSlot::Image).empty() && !file.empty()) LoadImage(Q(file));
}

FreightVatFields THyfpScanFrm::Fields() const {
    FreightVatFields f;
    f.code = S(Text("edtFpdm"));
    f.number = S(Text("edtFphm"));
    f.year = S(Text("edtkprqy"));
    f.month = S(Text("edtkprqm"));
    f.day = S(Text("edtkprqd"));
    f.carrier = S(Text("edtCYREdt"));
    f.actualBuyer = S(Text("edtDMEdt"));
    for (int i = 0; i < 4; ++i) f.cipher[static_cast<std::size_t>(i)] = S(Text(kCipherEditors[i]));
    f.receiver = S(Text("edtBIDEdt"));
    f.shipper = S(Text("edtSIDEdt"));
    f.total = S(Text("edtYFEdt"));
    f.tax = S(Text("edtTaxEdt"));
    f.machine = S(Text("edtBHEdt"));
    f.taxOffice = S(Text("edtSWJGEdt"));
    f.agentIssued = chkHydk->isChecked();
    f.kind = S(fpKind_);
    return f;
}

void THyfpScanFrm::dxbrbtnOKBtnClick() {
    FreightVatFields fields = Fields();
    CheckOutcome check = ValidateHyInvoice(fields, params_.NSRSBH.str());
    // The check works on `fields` itself, so the date and amounts are written back to show the
    // same values that are submitted and saved.
    ShowDate(Q(fields.year), Q(fields.month), Q(fields.day));
    SetText("edtYFEdt", Q(fields.total));
    SetText("edtTaxEdt", Q(fields.tax));
    if (CheckRefused(check)) {
        OKBtn->setEnabled(true);
        return;
    }
    // Both lambdas hold `fields` by reference, so they may run only while this method is active; a
    // deferred call would read a destroyed object.
    const Certified how = CertifyChecked(
        [&] { return TransportCertifier(TransportSettingsNow(params_)).SubmitHyCertification(fields); },
        [&](const std::optional<std::string>& time) { SaveHyInvoice(fields, time); }, "edtFphm");
    if (how == Certified::NotSent) return;
    // Steps on when the invoice was handled offline or its result counts as passed; any other
    // answer leaves it on screen for correction.
    if (how == Certified::Offline || IsYsPassed(YsEntry().YsLastResult)) {
        currentPos_ += 1;
        ShowCurrentHyInvoice();
    } else {
        OKBtn->setEnabled(true);
    }
}

void THyfpScanFrm::SaveHyInvoice(const FreightVatFields& fields, const std::optional<std::string>& time) {
    std::optional<SaveOutcome> out = StoreRecord(FreightVatSave(fields), time, params_.AppFolder.str(), {});
    if (!out) return;
    if (out->kind != SaveOutcome::Kind::Failed) {
        HideStamps();
        // The number is read from the editor, so the row must be added before ShowCurrentHyInvoice
        // replaces that text.
        AddLogRow(Text("edtFphm"), Q(out->resultText));
    }
    ShowNotices(out->notices);
    // Clears the record only; YsLastResult lies beside it in YsEntry() and is still read by
    // dxbrbtnOKBtnClick afterwards.
    if (out->clearRecord) ClearYsfpRecordText(YsEntry().record);
}

void THyfpScanFrm::dxbrbtnCancelClick() {
    // Stops at 0, so repeated clicks cannot push the position below zero.
    if (currentPos_ > 0) currentPos_ -= 1;
    ShowCurrentHyInvoice();
}

void ShowHyfpScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode) {
    ShowEntryWindow(instance, host, module, params, mode);
}

// The owner widget is not used; WithProgram supplies the host, module and parameters for the other
// overload.
void ShowHyfpScanForm(QWidget*, int mode) {
    WithProgram([mode](auto& host, auto& module, auto& params) { ShowHyfpScanForm(host, module, params, mode); });
}

THyfpScanFrm* HyfpScanFrm() { return instance.data(); }

}  // namespace velto::transport
