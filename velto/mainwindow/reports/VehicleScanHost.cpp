// The outside transport scanning program.
#include "velto/mainwindow/reports/VehicleScanHost.h"

#include <QFileInfo>

#include "platform/ui/MessageBox.h"
#include "platform/win/Registry.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/reportrules/VehicleScanProgram.h"

namespace velto {

namespace {

// Starts the transport scanning program as a child process and ends it again. Run passes the
// folder and invoice kind through the registry, checks scanner and program file, and keeps the
// process in child_ only once it has started. EndChild serves both the replacement of an older
// child and the destructor.
constexpr int kEndWaitMs = 3000;

void Tell(QWidget* owner, const QString& text) {
    platform::ui::MessageBox(owner, text, QString(), platform::ui::Buttons::Ok, platform::ui::Icon::Error);
}

}  // namespace

VehicleScanHost::VehicleScanHost(std::string programFolder, QObject* parent)
    : QObject(parent), programFolder_(std::move(programFolder)) {}

VehicleScanHost::~VehicleScanHost() { EndChild(); }

bool VehicleScanHost::Run(QWidget* owner, int kind) {
    SysParams& sys = Sys();
    platform::win::RegistryWriteString(kMirrorRegistryKey, "Path", sys.AppFolder.str());
    // Kinds other than 0 and 1 are written as 2, so a kind of 5 becomes "2".
    platform::win::RegistryWriteString(kMirrorRegistryKey, "YsfpType", std::to_string(kind == 0 || kind == 1 ? kind : 2));
    if (sys.ScannerUnavailable == 1) {
        Tell(owner, QStringLiteral("运行认证扫描程序认证前，请先安装扫描仪驱动程序并接通扫描仪!"));
        return false;
    }
    VehicleScanStart start = VehicleScanCommand(programFolder_, sys.AppFolder.str());
    const QString program = QString::fromStdString(start.program);
    if (!QFileInfo(program).isExecutable()) {
        Tell(owner, QStringLiteral("找不到运输发票扫描程序：%1").arg(program));
        return false;
    }
    QStringList arguments;
    // Passed as separate arguments, so a folder name with spaces stays one argument.
    for (const std::string& a : start.arguments) arguments << QString::fromStdString(a);
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted(startTimeoutMs_)) {
        // Killed and waited for before the delete, so a start that comes too late leaves no
        // process behind.
        process->kill();
        process->waitForFinished(kEndWaitMs);
        delete process;
        Tell(owner, QStringLiteral("运输发票扫描程序未能在%1秒内启动。").arg(startTimeoutMs_ / 1000));
        return false;
    }
    // An earlier start of ours that still runs stays this program's child too; the newest is the one
    // ended with the main window, the older one when it is replaced here.
    if (child_ != nullptr) EndChild();
    child_ = process;
    return true;
}

void VehicleScanHost::EndChild() {
    if (child_ == nullptr) return;
    if (child_->state() != QProcess::NotRunning) {
        // A polite request first; after three seconds the process is killed, so ending it takes
        // about six seconds at most.
        child_->terminate();
        if (!child_->waitForFinished(kEndWaitMs)) {
            child_->kill();
            child_->waitForFinished(kEndWaitMs);
        }
    }
    delete child_;
    child_ = nullptr;
}

// A child that has exited by itself stays in child_ until the next EndChild, so its state is asked
// too.
bool VehicleScanHost::ChildRunning() const { return child_ != nullptr && child_->state() == QProcess::Running; }

qint64 VehicleScanHost::ChildPid() const { return child_ != nullptr ? child_->processId() : 0; }

}  // namespace velto
