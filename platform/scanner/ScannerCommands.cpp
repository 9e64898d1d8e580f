/*
 * Backs the check, choose and test commands, which each list the SANE devices first and stop with
 * an error box when none is found. Choosing a source hands the list and the kept choice to a
 * picker and stores a non-empty answer. A test scan deletes the previous test page, reserves a
 * unique file in an owner-only folder, scans into it by path and opens the result. The path of the
 * last test page and the flag that a scanner was found are process-wide state shared between
 * calls.
 */
#include "platform/scanner/ScannerCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <atomic>
#include <filesystem>

#include "platform/scanner/ScannerSourceDialog.h"
#include "platform/ui/MessageBox.h"

namespace platform::scanner {
namespace {

std::atomic<bool> g_identityRegistered{false};

// The test page of the last test scan, removed before the next one.
std::string& LastTestPage() {
    static std::string path;
    return path;
}

std::vector<ScannerDevice> AvailableDevices(const ScannerCommandContext& context) {
    // A failed listing and an empty one end in the same box, so callers need to test just for an
    // empty vector.
    auto devices = ListScanners(context.deviceListTimeout);
    if (!devices || devices->empty()) {
        platform::ui::MessageBox(context.owner, QStringLiteral("您没有安装扫描仪或扫描仪没有开机!"), QString(),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return {};
    }
    // Set after the first listing that finds a device and not reset here, so it stays true when
    // the scanner is unplugged later.
    g_identityRegistered = true;
    return *devices;
}

}  // namespace

bool CheckScannerAvailable(const ScannerCommandContext& context) { return !AvailableDevices(context).empty(); }

void SelectScannerSource(const ScannerCommandContext& context) {
    const std::vector<ScannerDevice> devices = AvailableDevices(context);
    if (devices.empty()) return;
    const std::string current = context.chosenDevice ? context.chosenDevice() : std::string();
    const std::string choice = context.chooseDevice ? context.chooseDevice(devices, current)
                                                    : ScannerSourceDialog::Choose(devices, current, context.owner);
    // An empty choice means the operator cancelled, and the choice kept earlier stays in force.
    if (!choice.empty() && context.keepChoice) context.keepChoice(choice);
}

std::string TestScanToFile(const ScannerCommandContext& context) {
    if (AvailableDevices(context).empty()) return {};
    std::error_code ignored;
    if (!LastTestPage().empty()) std::filesystem::remove(LastTestPage(), ignored);
    // Cleared before the steps that can fail, so a failed scan does not leave the path of a
    // deleted page behind.
    LastTestPage().clear();
    const std::string folder = PrivateScanFolder("velto");
    if (folder.empty()) {
        platform::ui::MessageBox(context.owner, context.acquireErrorText);
        return {};
    }
    QTemporaryFile reserved(QString::fromStdString(folder) + QStringLiteral("/RZFPIMG-XXXXXX.BMP"));
    // The page must outlive this object, which would otherwise delete it on return. In exchange,
    // the failure branch after the scan has to remove the file itself.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        platform::ui::MessageBox(context.owner, context.acquireErrorText);
        return {};
    }
    const std::string path = reserved.fileName().toStdString();
    reserved.close();
    const std::string device = context.chosenDevice ? context.chosenDevice() : std::string();
    const ScanOutcome outcome = AcquirePage(device, {PageFile::Bmp, 8, 200}, path);
    if (outcome.status != ScanStatus::Ok) {
        std::filesystem::remove(path, ignored);
        if (outcome.status != ScanStatus::Cancelled) platform::ui::MessageBox(context.owner, context.acquireErrorText);
        return {};
    }
    LastTestPage() = path;
    if (context.openFile)
        context.openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    // The page lies in a private folder the clerk would not find alone.
    platform::ui::MessageBox(context.owner, TestPageText(path), QStringLiteral("系统提示"), platform::ui::Buttons::Ok,
                             platform::ui::Icon::Information);
    return path;
}

QString TestPageText(const std::string& path) {
    return QStringLiteral("测试扫描的图像已保存到：\n") + QString::fromStdString(path) +
           QStringLiteral("\n（下次测试扫描时该文件会被新的图像替换）");
}

bool ScannerIdentityRegistered() { return g_identityRegistered; }

std::string PrivateScanFolder(const std::string& name) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const std::string folder = base.toStdString() + "/" + name + "-scans";
    // EEXIST is accepted because the folder remains from earlier calls, which is why its owner and
    // mode are checked next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // lstat describes a symbolic link itself, so a link to a folder fails S_ISDIR. For the mode,
    // 0755 & 077 gives 055 and is refused, while 0700 gives 0.
    struct stat info {};
    // Only a folder of our own that nobody else can read is used.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

}  // namespace platform::scanner
