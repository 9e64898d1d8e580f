// The program entry of Velto: takes the launcher's one parameter, creates the main window and runs
// the window loop.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/ui/MessageBox.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

namespace {

// The program folder: $VELTO_HOME when set, else the executable's folder when writable, else the
// user's data folder. Always with a trailing slash.
QString ProgramFolder() {
    QString folder;
    if (const char* home = std::getenv("VELTO_HOME"); home != nullptr && *home != '\0')
        folder = QString::fromLocal8Bit(home);
    else if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QDir::homePath() + "/.local/share/Velto";
    QDir().mkpath(folder);
    folder = QDir(folder).absolutePath();
    return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace

int main(int argc, char** argv) {
    // The launcher's parameters are counted before Qt takes its own options out of the list.
    const int parameterCount = argc - 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setApplicationDisplayName(QStringLiteral("扫描认证"));

    if (parameterCount != 1) {
        platform::ui::MessageBox(nullptr, QStringLiteral("请使用“Pemlux”桌面图标进入。"), QStringLiteral("系统提示"),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return 0;
    }

    MainWindowParams params;
    params.programFolder = ProgramFolder().toStdString();
    params.appFolder = params.programFolder;
    // Until the operator login runs here, the window works for an enterprise operator signed in by
    // the launcher, with the rights such an operator is given.
    params.operatorRights = "YYYYYYYY";
    OnlineFlag = true;

    TfrmQoTessimor window(params);
    window.FormCreate();
    window.show();
    window.activateWindow();
    app.exec();
    return 0;
}
