// The shutdown steps over the settings file, the operation log and the exit backup.
#include "velto/mainwindow/ShutdownSteps.h"

#include "velto/core/ExitBackup.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {

void RunShutdownSteps(bool autoBackup) {
    SysParams& sys = Sys();
    sys.AUTOF1 = autoBackup ? 1 : 0;
    SaveSettings();
    WriteOperationLog("退出系统");
    if (sys.AUTOF1 != 0 && dbm != nullptr && dbm->Connected())
        BackupDatabaseOnExit({dbm->DAODatabase1()->Handle(), dbm->DatabasePassword()}, sys.AppFolder.str());
}

}  // namespace velto
