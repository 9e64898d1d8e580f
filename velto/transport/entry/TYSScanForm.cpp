// The freight transport unified invoice window.
#include "velto/transport/entry/TYSScanForm.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "velto/core/SysParams.h"
#include "velto/transport/TransportChecks.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/TransportStore.h"

namespace velto::transport {
namespace {

// Builds the freight invoice window from a design table and carries an invoice between the
// editors, the shared entry record and the certify-and-save steps of the base form. For
// correction, a loaded list is walked by currentPos_: a row is copied into YsEntry().record, shown
// in the editors, read back by Fields(), checked, certified and saved. An offline save or a passed
// certification moves on to the next row, and running past the end clears the editors. With no
// list loaded, the same step simply gives an empty form for the next typed invoice.
QPointer<TYSScanForm> instance;
// The function-local static outlives a closed window; the design holds just a pointer to it, so
// successive windows share one image state.
EntryImageState& WindowImage() {
    static EntryImageState state{{}, false, {}, {}, 1};
    return state;
}

// Passed to LoadInvoiceList as the load mode and kept there for the saves that follow. It is a
// separate numbering from the modes ApplyMode takes.
constexpr int kCorrectionList = 4;
constexpr int kCipherLine = 36;
// Order matters: entry i holds piece i of the cipher, both when a record is shown and when
// Fields() reads it back.
const char* const kCipherEditors[] = {"MwEdt1", "MwEdt2", "MwEdt3", "MwEdt4", "MwEdt5"};

TransportEntryForm::Design YsDesign() {
    TransportEntryForm::Design d;
    d.tabCaption = QStringLiteral("运输统一发票");
    d.pageTitle = QStringLiteral("公路、内河货物运输业统一发票");
    d.pageHeight = 493;
    // The names are the keys for Text, SetText and Editor, so a renamed editor must also be
    // renamed there and in the focus chain. A maximum length of 0 sets no limit.
    d.editors = {
        {"kprqy", "年", 130, 60, 30, 2, KeyFilter::Digits, true},
        {"kprqm", "月", 190, 60, 30, 2, KeyFilter::Digits, true},
        {"kprqd", "日", 250, 60, 30, 2, KeyFilter::Digits, true},
        {"DMEdt", "机打代码", 20, 110, 200, 12, KeyFilter::Digits},
        {"HMEdt", "机打号码", 20, 150, 200, 8, KeyFilter::Digits},
        {"BHEdt", "机器编号", 20, 190, 200, 12, KeyFilter::Digits},
        {"MwEdt1", "税控码", 240, 110, 390, 0, KeyFilter::Cipher},
        {"MwEdt2", "", 240, 132, 390, 0, KeyFilter::Cipher},
        {"MwEdt3", "", 240, 154, 390, 0, KeyFilter::Cipher},
        {"MwEdt4", "", 240, 176, 390, 0, KeyFilter::Cipher},
        {"MwEdt5", "", 240, 198, 390, 0, KeyFilter::Cipher},
        {"BIDEdt", "收货人及纳税人识别号", 20, 250, 240, 21, KeyFilter::Identifier},
        {"CYREdt", "承运人及纳税人识别号", 320, 250, 240, 20, KeyFilter::Identifier},
        {"SIDEdt", "发货人及纳税人识别号", 20, 300, 240, 21, KeyFilter::Identifier},
        {"SWJGEdt", "主管税务机关及代码", 320, 300, 240, 0, KeyFilter::Identifier},
        {"YFEdt", "运费小计 ￥", 20, 350, 160, 0, KeyFilter::Amount},
        {"dkdmEdt", "代开单位及代码", 220, 350, 200, 0, KeyFilter::None},
        {"TaxEdt", "税额 ￥", 460, 350, 140, 0, KeyFilter::Amount},
    };
    // The fixed "20" stands before the year editor, which is why that editor takes two digits.
    d.texts = {{QPoint(20, 62), QStringLiteral("开票日期")}, {QPoint(110, 62), QStringLiteral("20")}};
    // Chain, positions and image are kept as pointers, so what they refer to must outlive the
    // window.
    d.chain = &FreightFocusChain();
    d.positions = &FreightViewPositions();
    d.view = kFreightView;
    d.image = &WindowImage();
    d.dateEditors = {"kprqy", "kprqm", "kprqd"};
    return d;
}

}  // namespace

// The base constructor has already built the page and the toolbar buttons, which the body uses as
// parent and signal sources.
TYSScanForm::TYSScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params)
    : TransportEntryForm(host, YsDesign(), module, params) {
    setObjectName("YSScanForm");
    setWindowTitle(QStringLiteral("货物运输业统一发票认证"));
    // A new window reads its image again, even one the last window showed.
    WindowImage().loaded = false;
    instance = this;
    dkCBx = new QCheckBox(pnlFpPage);
    dkCBx->setObjectName("dkCBx");
    dkCBx->move(560, 12);
    Label3 = new QLabel(QStringLiteral("（代开）"), pnlFpPage);
    Label3->move(580, 12);
    Label3->hide();
    connect(dkCBx, &QCheckBox::toggled, this, &TYSScanForm::dkCBxClick);
    connect(OKBtn, &QToolButton::clicked, this, &TYSScanForm::OKBtnClick);
    connect(btnCancel, &QToolButton::clicked, this, &TYSScanForm::btnCancelClick);
    connect(btnModify, &QToolButton::clicked, this, &TYSScanForm::btnModifyClick);
    // The box starts unchecked and toggled fires just on a change, so the handler is called by
    // hand; otherwise the agent and tax editors would start enabled.
    dkCBxClick(false);
    ClearYsEditors();
}

TYSScanForm::~TYSScanForm() = default;

// Mode 2 loads the correction list at once, while mode 3 leaves the form for typing. Other values
// change nothing, so a new window keeps its confirm button disabled.
void TYSScanForm::ApplyMode(int mode) {
    if (mode == 2) {
        setWindowTitle(QStringLiteral("运输发票未通过修改"));
        OKBtn->setEnabled(true);
        btnModifyClick();
    } else if (mode == 3) {
        setWindowTitle(QStringLiteral("运输发票手工录入"));
        OKBtn->setEnabled(true);
    }
}

// Ticking the box empties the agent and tax editors, so code that fills them from a record must do
// so after setting the box.
void TYSScanForm::dkCBxClick(bool checked) {
    if (checked) {
        fpKind_ = "02";
        SetText("dkdmEdt", {});
        SetText("TaxEdt", {});
    } else {
        fpKind_ = "01";
    }
    YsEntry().record.Set(YsSlot::Fplx, S(fpKind_));
    Label3->setVisible(checked);
    Editor("dkdmEdt")->setEnabled(checked);
    Editor("TaxEdt")->setEnabled(checked);
}

void TYSScanForm::ClearYsEditors() {
    ClearEditorTexts();
    // Set here as well as by the box: a loaded record can carry another type while the box is
    // unchecked, and then setChecked(false) below sends no signal.
    fpKind_ = "01";
    fpShadow->hide();
    HideStamps();
    dkCBx->setChecked(false);
}

// The old list is dropped first, so that an empty or failed load leaves no earlier row to step to
// and no pointer into replaced rows.
void TYSScanForm::btnModifyClick() {
    DropLoadedInvoices();
    LoadYsInvoices(kCorrectionList);
}

void TYSScanForm::LoadYsInvoices(int mode) {
    if (!LoadInvoiceList(mode, YsListKind::FreightCorrection, EntryWindow::Freight, params_.AppFolder.str())) return;
    currentPos_ = 0;
    ShowNextYsInvoice();
}

void TYSScanForm::ShowNextYsInvoice() {
    OKBtn->setEnabled(true);
    if (!TakeLoadedInvoice(currentPos_)) {
        ClearYsEditors();
        return;
    }
    ShowYsRecord();
}

void TYSScanForm::ShowYsRecord() {
    // Works on a copy, because changing the box below makes its handler write a type into the
    // shared record.
    const YsfpRecord r = YsEntry().record;
    SetText("DMEdt", Q(r.Get(YsSlot::Fpdm)));
    SetText("HMEdt", Q(r.Get(YsSlot::Fphm)));
    SetText("BHEdt", Q(r.Get(YsSlot::Jqbh)));
    SetText("BIDEdt", Q(r.Get(YsSlot::PartyA)));
    SetText("SIDEdt", Q(r.Get(YsSlot::PartyB)));
    SetText("CYREdt", Q(r.Get(YsSlot::Cyr)));
    SetText("SWJGEdt", Q(r.Get(YsSlot::Zgsw)));
    SetText("YFEdt", Q(r.Get(YsSlot::Yfxj)));
    // The prefix shifts the offsets by two: a stored "230515" becomes "20230515" and is shown as
    // 23, 05 and 15.
    QString date = "20" + Q(r.Get(YsSlot::Kprq));
    ShowDate(date.mid(2, 2), date.mid(4, 2), date.mid(6, 2));
    HideStamps();
    const std::string type = r.Get(YsSlot::Fplx);
    // The box goes first, since its handler overwrites the type with "01" or "02". The record's
    // own type is then put back in both places.
    dkCBx->setChecked(type == "02");
    fpKind_ = Q(type);
    YsEntry().record.Set(YsSlot::Fplx, type);
    // Pieces start at 0, 36, 72, 108 and 144. A text of 84 characters gives 36, 36 and 12, with
    // the last two editors empty.
    QString cipher = Q(r.Get(YsSlot::Skm));
    // Every cipher text is shown whole: a motor-vehicle row of the list keeps its own longer text in
    // the last line.
    for (int i = 0; i < 5; ++i)
        SetText(kCipherEditors[i], i < 4 ? cipher.mid(i * kCipherLine, kCipherLine) : cipher.mid(4 * kCipherLine));
    // Filled after the box was set, as ticking it clears these two editors.
    if (type == "02") {
        SetText("dkdmEdt", Q(r.Get(YsSlot::SlotC)));
        SetText("TaxEdt", Q(r.Get(YsSlot::Kjse)));
    }
    std::string file = YsImageFile(params_.AppFolder.str(), r.Get(YsSlot::Fpid));
    if (!r.Get(YsSlot::Image).empty() && !file.empty()) LoadImage(Q(file));
}

// The kind comes from fpKind_ and not from the box, so a loaded type other than "01" or "02" is
// kept.
FreightFields TYSScanForm::Fields() const {
    FreightFields f;
    f.year = S(Text("kprqy"));
    f.month = S(Text("kprqm"));
    f.day = S(Text("kprqd"));
    f.code = S(Text("DMEdt"));
    f.number = S(Text("HMEdt"));
    f.machine = S(Text("BHEdt"));
    for (int i = 0; i < 5; ++i) f.cipher[static_cast<std::size_t>(i)] = S(Text(kCipherEditors[i]));
    f.receiver = S(Text("BIDEdt"));
    f.carrier = S(Text("CYREdt"));
    f.shipper = S(Text("SIDEdt"));
    f.taxOffice = S(Text("SWJGEdt"));
    f.freight = S(Text("YFEdt"));
    f.agent = S(Text("dkdmEdt"));
    f.tax = S(Text("TaxEdt"));
    f.kind = S(fpKind_);
    return f;
}

void TYSScanForm::OKBtnClick() {
    FreightFields fields = Fields();
    CheckOutcome check = ValidateYsInvoice(fields, params_.NSRSBH.str());
    // Date, freight and tax are written back from the checked fields before a refusal returns, so
    // the editors agree with what was checked.
    ShowDate(Q(fields.year), Q(fields.month), Q(fields.day));
    SetText("YFEdt", Q(fields.freight));
    SetText("TaxEdt", Q(fields.tax));
    if (CheckRefused(check)) return;
    // Both callbacks hold fields by reference, which works because CertifyChecked calls them
    // before it returns.
    const Certified how = CertifyChecked(
        [&] { return TransportCertifier(TransportSettingsNow(params_)).SubmitYsCertification(fields); },
        [&](const std::optional<std::string>& time) { SaveYsInvoice(fields, time); }, "HMEdt");
    // Answered alone is not enough, as it also covers a failed certification. That invoice stays
    // on screen to be corrected and sent again.
    if (how == Certified::Offline || (how == Certified::Answered && IsYsPassed(YsEntry().YsLastResult))) {
        currentPos_ += 1;
        ShowNextYsInvoice();
    }
}

void TYSScanForm::SaveYsInvoice(const FreightFields& fields, const std::optional<std::string>& time) {
    std::optional<SaveOutcome> out = StoreRecord(FreightSave(fields), time, params_.AppFolder.str(), {});
    // No outcome means the database was not open and the user has been told.
    if (!out) return;
    if (out->kind != SaveOutcome::Kind::Failed) HideStamps();
    if (out->kind == SaveOutcome::Kind::AlreadyCollected) AddLogRow(Text("HMEdt"), Q(out->resultText));
    ShowNotices(out->notices);
    if (out->kind == SaveOutcome::Kind::Stored) AddLogRow(Text("HMEdt"), Q(out->resultText));
    if (out->clearRecord) ClearYsfpRecordText(YsEntry().record);
}

// Skips the current invoice without saving it; after the last one the editors are cleared.
void TYSScanForm::btnCancelClick() {
    currentPos_ += 1;
    ShowNextYsInvoice();
}

void ShowYsScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode) {
    ShowEntryWindow(instance, host, module, params, mode);
}

// The owner is ignored, and nothing is shown while the main document host or the data module does
// not exist.
void ShowYsScanForm(QWidget*, int mode) {
    WithProgram([mode](auto& host, auto& module, auto& params) { ShowYsScanForm(host, module, params, mode); });
}

TYSScanForm* YSScanForm() { return instance.data(); }

}  // namespace velto::transport
