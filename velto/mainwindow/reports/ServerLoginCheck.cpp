// The server-login check of the report windows.
#include "velto/mainwindow/reports/ServerLoginCheck.h"

#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"

namespace velto {

int CheckServerLogin(QWidget* owner) {
    if (Sys().ServerLoggedIn == 1) return 1;
    platform::ui::MessageBox(owner, QStringLiteral("请先建立网络连接并登录到税局网络认证服务器。"), QString(),
                             platform::ui::Buttons::Ok, platform::ui::Icon::Error);
    return 0;
}

}  // namespace velto
