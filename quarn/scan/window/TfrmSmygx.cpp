// The scanner selection window.
#include "quarn/scan/window/TfrmSmygx.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "platform/recognition/RecognitionEngine.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerCommands.h"
#include "platform/scanner/ScannerModels.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/scan/ScanChecks.h"
#include "quarn/ui/QuarnNotices.h"

namespace quarn {

std::string GetDateSeparator() {
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Writing the bound as i + 1 keeps it right for an empty text, where size() - 1 would wrap
    // round. With 2024-05-17 the loop stops at index 4 and returns "-".
    for (std::size_t i = 0; i + 1 < today.size(); ++i)
        if (today[i] < '0' || today[i] > '9') return std::string(1, today[i]);
    return {};
}

TfrmSmygx::TfrmSmygx(QWidget* owner)
    : ScanWindowBase(QStringLiteral("扫描仪勾选"), QStringLiteral("请通过扫描仪对发票进行扫描勾选"), "smy_gxbc", owner),
      engine_(platform::recognition::CurrentRecognitionEngine()) {
    scanButton_ = new QPushButton(QStringLiteral("扫描"), this);
    scanButton_->setObjectName(QStringLiteral("lbl_sm"));
    scanButton_->setAutoDefault(false);
    settings_ = new QComboBox(this);
    settings_->setObjectName(QStringLiteral("cbb_smysz"));
    settings_->setPlaceholderText(QStringLiteral("扫描仪设置"));
    settings_->addItems({QStringLiteral("选择扫描仪"), QStringLiteral("设置扫描仪参数")});
    // Index -1 means no current entry, so the box shows its placeholder text and works like a
    // menu.
    settings_->setCurrentIndex(-1);
    ButtonRow()->insertWidget(0, scanButton_);
    ButtonRow()->insertWidget(ButtonRow()->count() - 1, settings_);
    connect(scanButton_, &QPushButton::clicked, this, &TfrmSmygx::lbl_SMClick);
    connect(settings_, qOverload<int>(&QComboBox::activated), this, &TfrmSmygx::SettingChosen);

    // The gate hands a worker's calls to the window's own thread. A queued call returns at once
    // here and runs later from that thread's event loop.
    gate_ = std::make_unique<MainThreadGate>([this](std::function<void()> call) {
        // Dropped by Qt when the window is gone; the gate is closed before that, so no worker waits.
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    });
    ScanRunSteps steps;
    steps.clearRecord = [] {};
    // The marking target is fetched anew for each record, and dateSeparator_ is read when the
    // record arrives. It is still empty during construction and is filled by showEvent.
    steps.handleRecord = [this](const std::uint8_t* record) {
        MarkingTarget target = Selection().Target();
        HandleScanRecord(Dialogs(), target, RecognisedValues(record, dateSeparator_));
        RefreshScanList();
    };
    steps.askInsert = [this] { return AskQuestion(this, "识别失败", "扫描识别失败，请手动插入！", "插入", "取消"); };
    steps.insertManually = [this] {
        MarkingTarget target = Selection().Target();
        RunInsertDialog(Dialogs(), target, ScannerCorrectionTexts(), {}, "");
        RefreshScanList();
    };
    steps.jamNotice = [this] {
        ShowNotice(this, "识别失败", "本张卡纸的发票和前一张发票（批量\n扫描时）未返回识别结果，请重新扫描！", "确定");
    };
    steps.log = [](const std::string& text) { WriteLog(text, "Execute"); };
    // The run keeps references to the engine and the gate, and its steps capture this window.
    // gate_ is declared before run_, so it is destroyed after it; keep that order of members.
    run_ = std::make_unique<FpScanRun>(engine_, *gate_, std::move(steps));
}

// The run is stopped before the engine is released, since the worker uses the engine. This also
// covers a window destroyed without going through BeforeClose.
TfrmSmygx::~TfrmSmygx() {
    run_->Stop();
    ReleaseEngine();
}

void TfrmSmygx::showEvent(QShowEvent* event) {
    ScanWindowBase::showEvent(event);
    // A window can be shown more than once. The flag limits the device search, the notices and the
    // engine start to the first time.
    if (prepared_) return;
    prepared_ = true;
    dateSeparator_ = GetDateSeparator();
    std::vector<std::string> models;
    // A failed listing leaves models empty, and the check below is then made on an empty list.
    if (auto devices = platform::scanner::ListScanners())
        for (const auto& device : *devices) models.push_back(platform::scanner::ModelText(device));
    scannerFound_ = HasSupportedScanner(F_Nsrsbh, models);
    // Without a supported scanner just the scan button and the settings box are disabled. The
    // engine is still started below, and manual insertion stays available.
    if (!scannerFound_) {
        ShowNotice(this, "连接失败", "请先安装扫描仪驱动并连通扫描仪！", "确定");
        scanButton_->setEnabled(false);
        settings_->setEnabled(false);
    }
    if (engine_.Start() == 0) {
        engine_.SetMode(2);
        engineStarted_ = true;
    } else {
        ShowNotice(this, "扫描识别程序初始化失败。", "", "");
    }
}

std::string TfrmSmygx::NewImagePath() const {
    // Each run's page image goes to a fresh file of the user's private scan folder.
    const std::string folder = platform::scanner::PrivateScanFolder("quarn");
    if (folder.empty()) return {};
    // Opening the QTemporaryFile creates the file under a unique name, which reserves it.
    // Auto-removal is off so that the file outlives this object and the path stays taken after the
    // return. An empty result means that no folder or no file could be had.
    QTemporaryFile reserved(QString::fromStdString(folder) + QStringLiteral("/HanXinImage-XXXXXX.tif"));
    reserved.setAutoRemove(false);
    if (!reserved.open()) return {};
    return reserved.fileName().toStdString();
}

void TfrmSmygx::lbl_SMClick() {
    // The method is public and can be called without a click, so it checks the button's state
    // itself.
    if (!scanButton_->isEnabled() || run_->Running()) return;
    WriteLog("开始扫描发票", "lbl_SMClick");
    run_->Start(NewImagePath());
}

void TfrmSmygx::InsertClicked() {
    MarkingTarget target = Selection().Target();
    RunInsertDialog(Dialogs(), target, ScannerInsertTexts(), {}, "");
    RefreshScanList();
}

void TfrmSmygx::SettingChosen(int index) {
    platform::scanner::ScannerCommandContext context;
    context.owner = this;
    context.acquireErrorText = QStringLiteral("请先选择使用的扫描仪。");
    if (index == 0) platform::scanner::SelectScannerSource(context);
    if (index == 1) platform::scanner::TestScanToFile(context);
    // Going back to no entry restores the placeholder after each command. It does not call this
    // slot again, because activated is emitted for the user's choices and not for setCurrentIndex.
    settings_->setCurrentIndex(-1);
}

void TfrmSmygx::BeforeClose() {
    // A run still active is stopped and its worker joined before anything else.
    run_->Stop();
}

// The flag is set only after a successful Start and cleared before the release, so a second call
// does nothing and an engine that failed to start is not released.
void TfrmSmygx::ReleaseEngine() {
    if (!engineStarted_) return;
    engineStarted_ = false;
    engine_.Release(0);
}

void ShowSmygx(QWidget* owner) {
    TfrmSmygx window(owner);
    window.exec();
}

}  // namespace quarn
