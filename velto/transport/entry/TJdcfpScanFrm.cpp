// The motor-vehicle invoice entry window.
#include "velto/transport/entry/TJdcfpScanFrm.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>

#include "platform/db/DbError.h"
#include "platform/win/WinPath.h"
#include "velto/core/SysParams.h"
#include "velto/transport/TransportChecks.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/TransportStore.h"

namespace velto::transport {
namespace {

// Runs the motor-vehicle window on a loaded list, the position currentPos_ and the shared record
// in YsEntry(). A loaded invoice goes from the list into the record and from there into the
// editors; OK collects the editors into fields, checks them, certifies and saves, and then moves
// the position according to the outcome. Text handlers on the editors also run when code sets a
// text, so loaded values pass through the same trimming as typed ones.
QPointer<TJdcfpScanFrm> instance;
// One state shared by successive windows; the design points to it, so it must outlive the form.
EntryImageState& WindowImage() {
    static EntryImageState state;
    return state;
}

// List numbers that differ from the window modes: mode 4 loads list 3, mode 2 loads list 4.
constexpr int kPendingList = 3;
constexpr int kFailedList = 4;
const char* const kCipherEditors[] = {"edtMw1", "edtMw2", "edtMw3", "edtMw4", "edtMw5"};

TransportEntryForm::Design JdcDesign() {
    TransportEntryForm::Design d;
    d.tabCaption = QStringLiteral("机动车统一发票");
    d.pageTitle = QStringLiteral("机动车销售统一发票");
    d.pageHeight = 529;
    d.editors = {
        {"edtkprqy", "年", 130, 60, 30, 2, KeyFilter::Digits, true},
        {"edtkprqm", "月", 190, 60, 30, 2, KeyFilter::Digits, true},
        {"edtkprqd", "日", 250, 60, 30, 2, KeyFilter::Digits, true},
        {"edtJddm", "机打代码", 20, 110, 200, 20, KeyFilter::Digits},
        {"edtJdhm", "机打号码", 20, 150, 200, 20, KeyFilter::Digits},
        {"edtJqbh", "机器编号", 20, 190, 200, 20, KeyFilter::Digits},
        {"edtMw1", "税 控 码", 240, 110, 390, 0, KeyFilter::Cipher},
        {"edtMw2", "", 240, 132, 390, 0, KeyFilter::Cipher},
        {"edtMw3", "", 240, 154, 390, 0, KeyFilter::Cipher},
        {"edtMw4", "", 240, 176, 390, 0, KeyFilter::Cipher},
        {"edtMw5", "", 240, 198, 390, 0, KeyFilter::Cipher},
        {"edtZzjgdm", "购方纳税人识别号", 20, 250, 220, 20, KeyFilter::Identifier},
        {"edtNsrsbh", "销方纳税人识别号", 320, 250, 220, 20, KeyFilter::Identifier},
        {"edtJshj", "价税合计 ￥", 20, 300, 160, 0, KeyFilter::Amount},
        {"edtTax", "税额 ￥", 220, 300, 140, 0, KeyFilter::Amount},
        {"edtZsl", "增值税税率或征收率 %", 420, 300, 100, 12, KeyFilter::Digits},
        {"edtZgswjg", "主管税务机关及代码", 20, 350, 220, 15, KeyFilter::Identifier},
        {"edtClsbh", "车辆识别代号/车架号码", 320, 350, 260, 23, KeyFilter::Identifier},
    };
    // The century is printed as a label, so the year editor and the fields carry two digits only.
    d.texts = {{QPoint(20, 62), QStringLiteral("开票日期")}, {QPoint(110, 62), QStringLiteral("20")}};
    d.chain = &MotorVehicleFocusChain();
    d.positions = &MotorVehicleViewPositions();
    d.view = kWideView;
    d.image = &WindowImage();
    d.dateEditors = {"edtkprqy", "edtkprqm", "edtkprqd"};
    return d;
}

}  // namespace

TJdcfpScanFrm::TJdcfpScanFrm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params)
    : TransportEntryForm(host, JdcDesign(), module, params) {
    setObjectName("JdcfpScanFrm");
    setWindowTitle(QStringLiteral("机动车销售统一发票认证"));
    instance = this;
    HideModifyButton();  // correction is reached through mode 2 only
    // Stays disabled until there is something to go back over: mode 3 or a successful load enables
    // it.
    btnCancel->setEnabled(false);
    connect(OKBtn, &QToolButton::clicked, this, &TJdcfpScanFrm::dxbrbtnOKClick);
    connect(btnCancel, &QToolButton::clicked, this, &TJdcfpScanFrm::dxbrbtnCancelClick);
    connect(btnModify, &QToolButton::clicked, this, &TJdcfpScanFrm::dxbrbtnModifyClick);
    // Amounts and the rate hold numbers only; the other texts lose outer blanks.
    for (const char* name : {"edtZsl", "edtJshj", "edtTax"}) {
        QLineEdit* editor = Editor(name);
        // setText fires textChanged again, but the second pass finds the text already trimmed and
        // stops. " 12.5 " becomes "12.5".
        connect(editor, &QLineEdit::textChanged, this, [editor](const QString& text) {
            QString trimmed = text.trimmed();
            // Text that IsAmountText rejects empties the whole editor, not just the last
            // character; an empty editor is let through.
            if (!trimmed.isEmpty() && !IsAmountText(S(trimmed))) trimmed.clear();
            if (trimmed != text) editor->setText(trimmed);
        });
    }
    for (const char* name : {"edtClsbh", "edtJdhm", "edtZzjgdm", "edtNsrsbh", "edtJddm", "edtZgswjg", "edtJqbh"}) {
        QLineEdit* editor = Editor(name);
        connect(editor, &QLineEdit::textChanged, this, [editor](const QString& text) {
            // The comparison ends the recursion that setText starts; blanks inside the text are
            // kept.
            if (text.trimmed() != text) editor->setText(text.trimmed());
        });
    }
    ClearJdcEditors();
    // Must follow ClearJdcEditors, which empties this editor along with the others.
    SetText("edtZzjgdm", Q(params_.NSRSBH.str()));
}

TJdcfpScanFrm::~TJdcfpScanFrm() = default;

// Mode 3 enables the buttons itself, while modes 2 and 4 leave that to LoadJdcInvoices, which does
// so only after a successful load.
void TJdcfpScanFrm::ApplyMode(int mode) {
    switch (mode) {
    case 2:
        setWindowTitle(QStringLiteral("机动车销售统一发票未通过修改"));
        dxbrbtnModifyClick();
        break;
    case 3:
        setWindowTitle(QStringLiteral("机动车销售统一发票手工录入"));
        OKBtn->setEnabled(true);
        btnCancel->setEnabled(true);
        break;
    case 4:
        setWindowTitle(QStringLiteral("机动车销售统一发票录入数据检验"));
        DropLoadedInvoices();
        LoadJdcInvoices(kPendingList);
        break;
    default: break;
    }
}

void TJdcfpScanFrm::ClearJdcEditors() {
    ClearEditorTexts();
    fpShadow->hide();
    HideStamps();
}

// The old list is dropped first, so the failed invoices do not join those loaded before.
void TJdcfpScanFrm::dxbrbtnModifyClick() {
    DropLoadedInvoices();
    LoadJdcInvoices(kFailedList);
}

void TJdcfpScanFrm::LoadJdcInvoices(int kind) {
    // Any kind other than kPendingList selects the failed invoices.
    YsListKind list = kind == kPendingList ? YsListKind::MotorVehiclePending : YsListKind::MotorVehicleFailed;
    if (!LoadInvoiceList(kind, list, EntryWindow::MotorVehicle, kMotorVehicleImageFolder)) return;
    OKBtn->setEnabled(true);
    btnCancel->setEnabled(true);
    // Counted from 1: three loaded invoices give position 3, and the last one is shown first.
    currentPos_ = static_cast<int>(loadedInvoices_.size());
    ShowCurrentJdcInvoice();
}

void TJdcfpScanFrm::ShowCurrentJdcInvoice() {
    OKBtn->setEnabled(true);
    // The list index is one below the position; if no invoice can be taken there, the editors are
    // emptied instead.
    if (!TakeLoadedInvoice(currentPos_ - 1)) {
        ClearJdcEditors();
        return;
    }
    ShowJdcRecord();
}

void TJdcfpScanFrm::ShowJdcRecord() {
    // A reference, because a missing Fpid is filled in below and has to stay in the shared record.
    YsfpRecord& r = YsEntry().record;
    SetText("edtJddm", Q(r.Get(YsSlot::Fpdm)));
    SetText("edtJdhm", Q(r.Get(YsSlot::Fphm)));
    // Several slots carry other contents for this kind: SlotC the vehicle identification, PartyA
    // the buyer, Cyr the seller and PartyB the tax rate.
    SetText("edtClsbh", Q(r.Get(YsSlot::SlotC)));
    SetText("edtZzjgdm", Q(r.Get(YsSlot::PartyA)));
    SetText("edtNsrsbh", Q(r.Get(YsSlot::Cyr)));
    SetText("edtJshj", Q(r.Get(YsSlot::Yfxj)));
    SetText("edtTax", Q(r.Get(YsSlot::Kjse)));
    SetText("edtJqbh", Q(r.Get(YsSlot::Jqbh)));
    SetText("edtZgswjg", Q(r.Get(YsSlot::Zgsw)));
    SetText("edtZsl", Q(r.Get(YsSlot::PartyB)));
    // A stored "240315" gives "20240315"; the two-digit parts "24", "03" and "15" go to the date
    // editors.
    kprqText_ = "20" + Q(r.Get(YsSlot::Kprq));
    ShowDate(kprqText_.mid(2, 2), kprqText_.mid(4, 2), kprqText_.mid(6, 2));
    HideStamps();
    if (r.Get(YsSlot::Fplx) == "04") {
        QString cipher = Q(r.Get(YsSlot::Skm));
        // Each of the five editors takes 38 characters, 190 in all; the third starts at character
        // 76, and a shorter cipher leaves the last ones empty.
        for (int i = 0; i < 5; ++i) SetText(kCipherEditors[i], cipher.mid(i * 38, 38));
    }
    // Has to come before the image lookup, which builds its file name from Fpid. An existing Fpid
    // is kept.
    if (r.Get(YsSlot::Fpid).empty()) r.Set(YsSlot::Fpid, MakeYsFpid(params_.NSRSBH.str(), r.Get(YsSlot::Skm)));
    std::string file = YsImageFile(kMotorVehicleImageFolder, r.Get(YsSlot::Fpid));
    // Loads the image only if a path was formed, the file is on disk and the record names an
    // image.
    if (!file.empty() && QFile::exists(Q(file)) && !r.Get(YsSlot::Image).empty()) LoadImage(Q(file));
    update();
}

MotorVehicleFields TJdcfpScanFrm::Fields() const {
    MotorVehicleFields f;
    f.year = S(Text("edtkprqy"));
    f.month = S(Text("edtkprqm"));
    f.day = S(Text("edtkprqd"));
    f.code = S(Text("edtJddm"));
    f.number = S(Text("edtJdhm"));
    f.machine = S(Text("edtJqbh"));
    // The cipher stays in five parts, in the order of the editors, and is not joined here.
    for (int i = 0; i < 5; ++i) f.cipher[static_cast<std::size_t>(i)] = S(Text(kCipherEditors[i]));
    f.buyer = S(Text("edtZzjgdm"));
    f.seller = S(Text("edtNsrsbh"));
    f.total = S(Text("edtJshj"));
    f.tax = S(Text("edtTax"));
    f.rate = S(Text("edtZsl"));
    f.taxOffice = S(Text("edtZgswjg"));
    f.vin = S(Text("edtClsbh"));
    return f;
}

// Writes back only the date and the two amounts. The amounts pass through the textChanged handlers
// again, so a value that is no amount would show as empty.
void TJdcfpScanFrm::PutFields(const MotorVehicleFields& f) {
    ShowDate(Q(f.year), Q(f.month), Q(f.day));
    SetText("edtJshj", Q(f.total));
    SetText("edtTax", Q(f.tax));
}

void TJdcfpScanFrm::dxbrbtnOKClick() {
    MotorVehicleFields fields = Fields();
    CheckOutcome check = ValidateJdcInvoice(fields, params_.NSRSBH.str());
    // Done before the refusal test, so the editors show the values as the check left them even
    // when the invoice is turned down.
    PutFields(fields);
    if (CheckRefused(check)) {
        OKBtn->setEnabled(true);
        return;
    }
    // The lambdas capture `fields` by reference and must therefore be finished when CertifyChecked
    // returns.
    const Certified how = CertifyChecked(
        [&] {
            CertificationOutcome outcome = TransportCertifier(TransportSettingsNow(params_)).SubmitJdcCertification(fields);
            // Takes the date text from the outcome before handing it on, replacing the one set
            // when the record was shown.
            kprqText_ = Q(outcome.kprqText);
            return outcome;
        },
        [&](const std::optional<std::string>& time) { SaveJdcInvoice(fields, time); }, "edtJdhm");
    // Without real-time certification the list steps back to the invoice before; a passed one steps on.
    if (how == Certified::Offline) {
        // From position 5 this goes to 4 and shows index 3.
        currentPos_ -= 1;
        ShowCurrentJdcInvoice();
    } else if (how == Certified::Answered && YsEntry().YsLastResult == 0) {
        currentPos_ += 1;
        ShowCurrentJdcInvoice();
    } else {
        // Reached when nothing was sent or the answer was not a pass; the position stays, so the
        // same invoice can be corrected and sent again.
        OKBtn->setEnabled(true);
    }
}

void TJdcfpScanFrm::SaveJdcInvoice(const MotorVehicleFields& fields, const std::optional<std::string>& time) {
    std::optional<SaveOutcome> out =
        StoreRecord(MotorVehicleSave(fields), time, kMotorVehicleImageFolder, QStringLiteral("保存数据错误"));
    // Without an outcome there is nothing to report: no notice, no log row, and the record is left
    // alone.
    if (!out) return;
    ShowNotices(out->notices);
    if (out->kind != SaveOutcome::Kind::Failed) {
        HideStamps();
        // Uses the number still in the editor, so the save has to run before the list moves to
        // another invoice.
        AddLogRow(Text("edtJdhm"), Q(out->resultText));
    }
    // Comes last and touches only the record, so YsLastResult is still there for the step in
    // dxbrbtnOKClick.
    if (out->clearRecord) ClearYsfpRecordText(YsEntry().record);
}

void TJdcfpScanFrm::dxbrbtnCancelClick() {
    // Going back from the first invoice gives position 0; further clicks stay there.
    if (currentPos_ > 0) currentPos_ -= 1;
    ShowCurrentJdcInvoice();
}

void ShowJdcfpScanForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode) {
    ShowEntryWindow(instance, host, module, params, mode);
}

// Ignores the owner widget and obtains the host, module and parameters through WithProgram.
void ShowJdcfpScanForm(QWidget*, int mode) {
    WithProgram([mode](auto& host, auto& module, auto& params) { ShowJdcfpScanForm(host, module, params, mode); });
}

// Null while no window exists, so callers must test the result.
TJdcfpScanFrm* JdcfpScanFrm() { return instance.data(); }

}  // namespace velto::transport
