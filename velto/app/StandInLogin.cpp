// The stand-in login over the launcher's texts.
#include "velto/app/StandInLogin.h"

#include <QDir>
#include <QString>
#include <filesystem>

#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/MainWindowGlobals.h"

namespace velto {

namespace {

// The rights of an enterprise row that the login creates from the launcher's data.
constexpr char kEnterpriseRights[] = "YYYYYYYY";
constexpr const char* kEnterpriseFolders[] = {"SEND", "update", "DATA", "DATA/RECV", "DATA/Temp", "BKUP", "XML"};

}  // namespace

bool UsableTaxpayerFolderName(const std::string& nsrsbh) {
    if (nsrsbh.size() < 15 || nsrsbh.size() > 20) return false;
    for (char c : nsrsbh)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool StandInLogin(Tdbm& module) {
    const LaunchFields& launch = Launch();
    SysParams& sys = Sys();
    // The taxpayer number names a folder of the program: it must not lead anywhere else.
    if (!UsableTaxpayerFolderName(launch.F_Nsrsbh)) {
        platform::ui::MessageBox(nullptr, QStringLiteral("请使用“Pemlux”桌面图标进入。"), QStringLiteral("系统提示"),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return false;
    }
    sys.OperatorCode = launch.F_Czyid;
    sys.ServerPassword = launch.F_szPasswd;
    sys.OperatorName = launch.F_Qymc;
    sys.NSRSBH = launch.F_Nsrsbh;
    sys.NSRMC = launch.F_Qymc;
    sys.OperatorRights = kEnterpriseRights;

    const std::string folder = platform::win::ProgramFolder() + launch.F_Nsrsbh + "/";
    QDir enterprise(QString::fromStdString(folder));
    enterprise.mkpath(QStringLiteral("."));
    for (const char* sub : kEnterpriseFolders) enterprise.mkpath(QString::fromUtf8(sub));
    sys.AppFolder = folder;

    const std::string database = folder + kEnterpriseDatabaseName;
    try {
        if (!std::filesystem::exists(database)) module.CreateDatabaseFile(database);
    } catch (const std::exception&) {
        return false;  // the start-up's own open reports the database that cannot be had
    }
    if (!module.OpenDatabaseFile(folder)) return false;
    OnlineFlag = true;
    WriteOperationLog("登录成功");
    return true;
}

}  // namespace velto
