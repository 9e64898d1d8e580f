#include "velto/scan/run/ScanRun.h"

#include <cstdio>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/DailyLog.h"
#include "velto/core/OperationLog.h"
#include "velto/core/ScanStoreCalls.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"
#include "velto/records/FieldChecks.h"
#include "velto/records/FieldRepairs.h"
#include "velto/records/GoodsListText.h"
#include "velto/scan/restore/CipherRestore.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/PrivateFile.h"

namespace velto {
namespace {

namespace rec = platform::recognition;
using scan::FieldText;
using scan::SetFieldText;

constexpr char kScanningTip[] = "正在扫描识别/录入发票数据...";
constexpr char kConfirmTip[] = "在确认显示数据与发票打印内容一致后, 按<确定>提交...";

int g_logLines = 0;

std::string Utf8(const std::string& gbk) { return platform::text::GbkToUtf8(gbk); }

}  // namespace

scan::ScanSession& ProgramScanRecords() {
    static scan::ScanSession* records = new scan::ScanSession;
    return *records;
}

ScanRun::ScanRun(ScanRunParams params, scan::ScanSession& records, ScanView* view, rec::RecognitionEngine& engine,
                 std::unique_ptr<CertificationSession> session)
    : params_(params), records_(records), view_(view), engine_(engine), session_(std::move(session)) {}

ScanRun::~ScanRun() {
    if (isRunning()) Shutdown();
}

int ScanRun::LogLineCount() { return g_logLines; }

ScanFlags ScanRun::Flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

void ScanRun::Answer(int answer) {
    std::lock_guard lock(mutex_);
    if (!handOverWaiting_) return;
    answer_ = answer;
    inputMode_ = 0;
    answered_.notify_all();
}

void ScanRun::DetachView() {
    running_ = false;
    calls_.DetachWindow();
    std::lock_guard lock(mutex_);
    detached_ = true;
    if (handOverWaiting_ && !answer_) {
        answer_ = inputMode_ == 1 ? kEntryCancelled : kCorrectionCancelled;
        inputMode_ = 0;
    }
    answered_.notify_all();
}

void ScanRun::Shutdown() {
    DetachView();
    engine_.Cancel();
    {
        std::lock_guard lock(mutex_);
        if (readAhead_) readAhead_->Cancel();
    }
    // The invoice in hand is finished: its store calls are still served (from here, not through the
    // event loop), its window calls are dropped; nothing else runs while the program waits.
    while (!wait(20)) calls_.RunPending();
}

bool ScanRun::OnWindow(std::function<void()> call) {
    return calls_.Call(MainThreadCalls::Kind::Window, [this, call = std::move(call)] {
        if (view_ != nullptr) call();
    });
}

int ScanRun::Box(const std::string& text, const std::string& caption, int icon, int buttons) {
    int answer = 0;
    OnWindow([&] {
        answer = platform::ui::MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                                          static_cast<platform::ui::Buttons>(buttons), static_cast<platform::ui::Icon>(icon));
    });
    return answer;
}

void ScanRun::Log(const std::string& result) {
    const std::string number = Utf8(records_.recognition.Number());
    OnWindow([&] {
        ++g_logLines;
        view_->AddScanLogLine(number, result);
    });
}

void ScanRun::Tip(const std::string& text) {
    OnWindow([&] { view_->ShowScanTip(text); });
}

void ScanRun::Refresh() {
    OnWindow([&] { view_->RefreshRecord(); });
}

void ScanRun::run() {
    // The field checks' boxes are this worker's window calls (dropped once the window is gone); their
    // log lines go straight to the folder logs.
    scan::FieldCheckHooks hooks;
    hooks.errorBox = [this](const std::string& text, const std::string& caption) {
        Box(text, caption, static_cast<int>(platform::ui::Icon::Error));
    };
    hooks.folderLog = [](const std::string& folder, const std::string& category, const std::string& text) {
        WriteFolderLog(text, folder, category);
    };
    const scan::ThreadCheckHooks threadHooks(std::move(hooks));

    // Run start: the records, the run state and, for the stored invoices, their selection.
    scan::ScanInvoiceRecord& R = records_.record;
    records_.recognition.Clear();
    records_.detail.Clear();
    bool ok = OnMain([&] {
        const SysParams& sys = Sys();
        SetFieldText(R.taxpayerNumber, platform::text::Utf8ToGbk(sys.NSRSBH.str()));
        SetFieldText(R.operatorCode, platform::text::Utf8ToGbk(sys.OperatorCode.str()));
        SetFieldText(R.operatorPassword, platform::text::Utf8ToGbk(sys.ServerPassword.str()));
    });
    R.rzjg = scan::kNoResult;
    R.hzmw.fill('\0');
    SetFieldText(R.bdjg, "000000000");
    try {
        // A TIFF name, as the page a scan leaves is one: the scan window shows it by its name.
        tempImage_ = PrivateFile("HanXinImage").Path() + ".tif";
    } catch (const std::exception&) {
        tempImage_.clear();
    }
    if (params_.kind == kVerifyPending || params_.kind == kCorrectFailed) {
        int count = 0;
        ok = ok && OnMain([&] { count = DbSelectForSubmit(params_.kind); });
        if (count > 0) ok = ok && OnMain([] { DbFirstInvoice(); });
        if (count <= 0) ok = false;
    }
    if (ok && params_.kind == kScanNew && params_.source == kFromFile && readers_ && readerSlots_ > 1 && !tempImage_.empty()) {
        auto readAhead = std::make_unique<SheetReadAhead>(readers_, readerSlots_, tempImage_);
        std::lock_guard lock(mutex_);
        if (readAhead->Usable()) readAhead_ = std::move(readAhead);
    }
    storedCount_ = 0;
    running_ = ok;
    bool rescan = false;
    while (running_) {
        const Sheet next = OneInvoice(rescan);
        rescan = next == Sheet::Again;
        if (next == Sheet::End) break;
    }
    EndSteps();
    {
        // The sheets read ahead of the end are never taken: nothing of them was shown or stored. The
        // readings still going are waited for after the window has heard of the end.
        std::unique_ptr<SheetReadAhead> readAhead;
        std::lock_guard lock(mutex_);
        readAhead = std::move(readAhead_);
    }
    if (!tempImage_.empty()) std::remove(tempImage_.c_str());
}

int ScanRun::RecogniseSheet(bool& restored) {
    restored = false;
    scan::RecognitionRecord& rr = records_.recognition;
    std::string image;
    if (params_.source == kFromFile) {
        OnMain([&] {
            image = Sys().FpImage.str();
            std::string next = image;
            scan::NextImageFileName(next);
            Sys().FpImage = next;
        });
    }
    rec::RecognitionEngine* engine = &engine_;
    std::string pageImage = tempImage_;
    int result = 0;
    unsigned doubtful = 0;
    if (readAhead_ && params_.source == kFromFile) {
        // The same request, answered by the engine that read this file ahead; that engine keeps the
        // sheet (names, goods lines, page image) until the next one is taken.
        const SheetReadAhead::Sheet& sheet = readAhead_->Take(image);
        rr = sheet.record;
        result = sheet.result;
        doubtful = sheet.doubtful;
        engine = sheet.engine;
        pageImage = platform::text::GbkToUtf8(sheet.record.TempImagePath());
    } else {
        if (params_.source == kFromFile) rr.SetSourceImagePath(platform::text::Utf8ToGbk(image));
        rr.SetTempImagePath(platform::text::Utf8ToGbk(tempImage_));
        rr.SetFlags(static_cast<std::int32_t>(rec::SealWord(rr.Data())));
        result = engine_.Recognise(rr.Data());
        if (result == 0) doubtful = engine_.DoubtfulFields();
    }
    Sys().ScanIdle = 1;
    if (result != 0) return result;
    doubtful_ = doubtful;
    Sys().MYTX = rr.Cipher().size() == scan::kCipher112 ? "02" : "01";
    return rr.IsAntiCounterfeit() ? RestoreCipherArea(*engine, pageImage, restored) : 0;
}

// The cipher area of an anti-counterfeit sheet, from the engine when it decoded it, else from the
// page image it left: the cipher, HZMW, names and goods lines are restored from it.
int ScanRun::RestoreCipherArea(rec::RecognitionEngine& engine, const std::string& pageImage, bool& restored) {
    scan::CipherArea engineArea;
    const bool fromEngine =
        records_.recognition.EngineDecodedArea() && engine.DecodedCipherArea(engineArea.bytes.data());
    scan::CipherRestoreInputs inputs;
    inputs.engineArea = fromEngine ? &engineArea : nullptr;
    inputs.pageImagePath = pageImage;
    OnMain([&] {
        inputs.scannerClass = Sys().ScannerClass;
        inputs.enterpriseFolder = Sys().AppFolder.str();
    });
    inputs.details = [&engine](const scan::RecognitionRecord& record, scan::InvoiceDetailRecord& out,
                               const std::uint8_t* block, int kind) {
        return engine.Details(record.Data(), out.Data(), block, kind);
    };
    inputs.showTip = [this](const std::string& text) { Tip(text); };
    const scan::CipherRestoreOutcome outcome = scan::RestoreCipherArea(records_, inputs);
    // A failed restoration keeps the recognised cipher and its type.
    if (!outcome.cipherTypeCode.empty()) Sys().MYTX = outcome.cipherTypeCode;
    restored = outcome.restored;
    return outcome.sheetResult;
}

ScanRun::Sheet ScanRun::OneInvoice(bool rescan) {
    scan::ScanInvoiceRecord& R = records_.record;
    scan::RecognitionRecord& rr = records_.recognition;
    if (!rescan) {
        R.rzjg = scan::kNoResult;
        {
            std::lock_guard lock(mutex_);
            flags_ = ScanFlags{};
        }
        records_.verdicts.Reset();
        rr.Clear();
        Refresh();
        Tip(kScanningTip);
        R.fpid.fill('\0');
    }
    bool restored = false;
    for (;;) {
        rr.Clear();
        records_.detail.Clear();
        doubtful_ = 0;
        int sheet = 0;
        if (params_.kind == kScanNew) {
            R.rzjg = scan::kNoResult;
            R.tjcs = R.rgjz = R.wxyy = 0;
            if (params_.source == kFromKeyboard) {
                sheet = WaitForUser(1);
                if (sheet == kEntryCancelled) return Sheet::End;
            } else {
                sheet = RecogniseSheet(restored);
            }
            if (sheet == rec::kPhotocopy && !params_.antiCopy) sheet = 0;
            if (sheet == rec::kNotDeductionCopy && !params_.veriDiko) sheet = 0;
            if (sheet == rec::kEndOfRun) {
                if (rescan) return Sheet::Next;
                // The file that was not there is the next one to read: a page added later is not
                // skipped by the next run.
                if (params_.source == kFromFile) StepImageBack();
                rr.Clear();
                return Sheet::End;
            }
            if (sheet == rec::kPhotocopy || sheet == rec::kNotDeductionCopy) {
                Box(sheet == rec::kPhotocopy
                        ? "当前扫描发票为专用发票复印件，\n发票认证要求使用增值税专用发票抵扣联原件。\n"
                        : "当前扫描发票不是专用发票抵扣联，\n发票认证要求使用增值税专用发票抵扣联原件。\n",
                    Utf8(rr.SourceImagePath()), static_cast<int>(platform::ui::Icon::Warning));
                Log(sheet == rec::kPhotocopy ? "复印件" : "非抵扣联");
                return Sheet::Next;
            }
            if (sheet != 0) {
                Box("识别系统返回无法识别的错误，可能原因如下：\n  1. 没有正确连接扫描仪或扫描仪没有开机；\n  2. "
                    "扫描仪没有正确装入发票；\n  3. 未正确设置扫描仪参数；\n  4. "
                    "由于票面打印位置乱或字迹不清等原因无法识别。\n\n请检查后按“回车”键或点“确定”继续，\n"
                    "如果是无法识别的发票，请先取出留待单独处理。",
                    "扫描识别错" + std::to_string(sheet), static_cast<int>(platform::ui::Icon::Error));
                Log("识别错");
                return Sheet::Next;
            }
        } else {
            OnMain([&] {
                if (params_.kind == kCorrectOne)
                    DbCurrentRecord(records_);
                else
                    DbNextRecord(records_);
            });
            if (R.saveResult == 2) return Sheet::End;
        }

        // Repairs and checks (all kinds).
        const std::string readBuyer(rr.BuyerId());
        const std::string readDate(rr.Date());
        scan::RepairRecognisedFields(rr, FieldText(R.taxpayerNumber));
        // A year the repair changed is a guess: the operator confirms it.
        if (rr.Date() != readDate) doubtful_ |= 1u << scan::kDateFlag;
        // A buyer number close enough to be taken as the enterprise's own is no longer in doubt.
        if (rr.BuyerId() != readBuyer && rr.BuyerId() == FieldText(R.taxpayerNumber)) doubtful_ &= ~(1u << 4);
        bool fieldsOk = false, namesOk = true;
        const bool dateOk = CheckFields(restored, fieldsOk, namesOk);

        bool direct = false;
        if (params_.kind == kScanNew && dateOk) {
            if (params_.certifyAfterScan)
                direct = fieldsOk && namesOk;
            else if (params_.autosave)
                direct = false;
            else if (params_.runSubmit)
                direct = fieldsOk && namesOk;
            else
                direct = Flags().fieldFlags[4] == 'Y';
        }
        if (!direct) {
            Tip(kConfirmTip);
            const int answer = WaitForUser(2);
            if (answer == kCorrectionCancelled) return params_.kind == kCorrectOne ? Sheet::End : Sheet::Next;
            if (answer == kRescan) {
                if (params_.kind == kCorrectOne) return Sheet::End;
                if (params_.source == kFromFile) StepImageBack();
                Box("请将与当前数据对应的发票抵扣联原件放置在扫描仪中，\n然后点确定键对该发票重新进行扫描识别...", "操作提示",
                    static_cast<int>(platform::ui::Icon::Information));
                rescan = true;
                continue;
            }
        }
        if (!StoreAndSubmit()) return Sheet::End;
        return params_.kind == kCorrectOne ? Sheet::End : Sheet::Next;
    }
}

bool ScanRun::CheckFields(bool restored, bool& fieldsOk, bool& namesOk) {
    const scan::RecognitionRecord& rr = records_.recognition;
    scan::FieldVerdicts& verdicts = records_.verdicts;
    fieldsOk = scan::BuildFieldFlags(rr, FieldText(records_.record.taxpayerNumber), verdicts) == 1;
    // A field the engine was not sure of fails its flag: drawn red, and the sheet goes to the
    // operator. A cipher restored from the codes is no longer the one read from print.
    const unsigned doubtful = restored ? doubtful_ & ~1u : doubtful_;
    for (std::size_t i = 0; i < 8; ++i)
        if ((doubtful >> i & 1u) != 0) {
            verdicts.fieldFlags[i] = 'N';
            fieldsOk = false;
        }
    // The machine number has no flag of its own: one the engine was not sure of sends the sheet to
    // the operator all the same.
    verdicts.machineDoubtful = (doubtful >> 8 & 1u) != 0;
    if (verdicts.machineDoubtful) fieldsOk = false;
    // Only a sheet restored from its codes has decoded names to check.
    namesOk = restored ? scan::CheckCodeNames(records_.detail, verdicts) == 1 : true;
    {
        std::lock_guard lock(mutex_);
        flags_ = ScanFlags{verdicts.fieldFlags, verdicts.codeNameFlags};
    }
    Refresh();
    // The issue date: valid and not after today (the check shows its own box).
    return scan::CheckInvoiceDate(rr.Date());
}

int ScanRun::WaitForUser(int mode) {
    {
        std::lock_guard lock(mutex_);
        if (detached_) return mode == 1 ? kEntryCancelled : kCorrectionCancelled;
        handOverWaiting_ = true;
        answer_.reset();
    }
    inputMode_ = mode;
    const bool shown = OnWindow([&] { view_->SetInputMode(mode); });
    std::unique_lock lock(mutex_);
    if (!shown && !answer_) answer_ = mode == 1 ? kEntryCancelled : kCorrectionCancelled;
    answered_.wait(lock, [&] { return answer_.has_value(); });
    handOverWaiting_ = false;
    inputMode_ = 0;
    return *answer_;
}

bool ScanRun::StoreAndSubmit() {
    scan::ScanInvoiceRecord& R = records_.record;
    records_.replyTimeText.clear();
    int mark = 0;
    // Whether the data module took the invoice: 2 is its own refusal of an invoice already stored
    // with a result (it has said so and marked it), anything else but 0 a write that failed.
    auto stored = [this] {
        int result = 4;
        OnMain([&] { result = DbSaveScanRunRecord(records_); });
        return result == 0 || result == 2;
    };
    if (params_.intime) {
        // Only a stored invoice is sent: one the database did not take is neither stored nor certified.
        if (!stored()) return StoreFailure(false);
        mark = Sys().DuplicateState;
        // An anti-counterfeit invoice's request carries its goods lines.
        if (records_.recognition.Flags() >= 1) scan::SetGoodsListText(R);
        if (mark == 0) {
            const int loadedTjcs = R.tjcs;
            if (!certifyingOff_) SubmitCurrentInvoice();
            if (R.rzjg == scan::kNoResult) {
                // A submission that never reached the service keeps the invoice's earlier count.
                R.tjcs = loadedTjcs;
                records_.replyTimeText.clear();
            }
        } else {
            R.rzjg = mark == 1 ? 1 : 0;
        }
    }
    // An invoice already stored with a result is never stored again over it.
    if (mark == 0) {
        if (!stored()) return StoreFailure(params_.intime && R.rzjg != scan::kNoResult);
        // Scanned without certifying, such an invoice is listed with the result it has, not as waiting.
        if (!params_.intime && Sys().DuplicateState != 0) R.rzjg = Sys().DuplicateState == 1 ? 1 : 0;
    }
    Log(R.rzjg == 0 ? "通过" : R.rzjg == scan::kNoResult ? "待认证" : "未通过");
    ++storedCount_;
    return true;
}

// The run stops at an invoice the database did not take, and the operator hears what became of it.
bool ScanRun::StoreFailure(bool certifiedBefore) {
    const scan::RecognitionRecord& rr = records_.recognition;
    const std::string invoice = "发票（代码 " + Utf8(rr.Code()) + "，号码 " + Utf8(rr.Number()) + "）";
    const std::string text =
        certifiedBefore
            ? invoice + "已提交认证（" + (records_.record.rzjg == 0 ? "认证通过" : "认证未通过") +
                  "），但认证结果未能保存到数据库。\n扫描已停止，请排除故障后查询该发票的认证结果。"
            : invoice + "未能保存到数据库，既未保存也未认证。\n扫描已停止，请排除故障后重新扫描该发票。";
    Box(text, "保存失败", static_cast<int>(platform::ui::Icon::Error));
    Log(certifiedBefore ? "已认证未保存" : "未保存");
    storeFailed_ = true;
    running_ = false;
    return false;
}

void ScanRun::SubmitCurrentInvoice() {
    scan::ScanInvoiceRecord& R = records_.record;
    records_.replyTimeText.clear();
    Sys().InvoiceKind = 0;
    if (!session_) return;
    const int c = session_->rzSubmit(&R);
    records_.replyTimeText = session_->ReplyTimeText();
    if (!session_->ReplyMessageText().empty()) {
        R.rzjg = scan::kNoResult;
        return;
    }
    ++R.tjcs;
    Tip("");
    if (c == 0) {
        R.rzjg = 0;
        Refresh();
    } else if (c == 1) {
        R.rzjg = 5;
    } else {
        // No answer from the service: nothing was certified, whatever the stored row said before
        // (a failed invoice of a correction run becomes pending again, not failed once more).
        R.rzjg = scan::kNoResult;
        if (!session_->LastSubmitFailure().empty()) ServiceUnreachable();
    }
}

// The first exchange that got no usable answer (no connection, no reply within the time-out, a reply
// that is not the service's): the operator decides whether the run goes on storing without
// certifying, so a hung service costs one time-out, not one per sheet.
void ScanRun::ServiceUnreachable() {
    const std::string number = Utf8(records_.recognition.Number());
    const int answer =
        Box("无法连接服务器，发票（号码 " + number + "）未认证，保存为待认证。\n"
            "是否继续扫描，只保存发票而不认证？\n"
            "（选“是”：以后的发票只保存为待认证，可稍后认证；选“否”：本张发票保存后停止扫描。）",
            "无法连接服务器", static_cast<int>(platform::ui::Icon::Question), static_cast<int>(platform::ui::Buttons::YesNo));
    if (answer == platform::ui::IdNo)
        running_ = false;
    else
        certifyingOff_ = true;
}

void ScanRun::StepImageBack() {
    OnMain([] {
        std::string previous = Sys().FpImage.str();
        scan::PrevImageFileName(previous);
        Sys().FpImage = previous;
    });
}

void ScanRun::EndSteps() {
    running_ = false;
    // No recognition call is going once the run ends: the automatic scan command may start again even
    // when this run never called the engine (a keyboard run the command found busy).
    Sys().ScanIdle = 1;
    Tip(params_.kind == kCorrectOne ? "修改发票结束，请按“返回”键返回主窗口。" : "扫描结束，请按“返回”键返回主窗口。");
    const int count = storedCount_;
    OnMain([count] {
        if (count > 0) WriteOperationLog("成功扫描录入发票 " + std::to_string(count) + " 份。");
    });
    OnWindow([&] { view_->EndScanRun(); });
}

bool EngineCipherCheck(const std::string& cipher) { return scan::CheckCipherText(cipher) == 1; }

}  // namespace velto
