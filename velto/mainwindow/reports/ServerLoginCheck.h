// The certification-server login the report windows need: they ask the service only while it holds.
#pragma once

class QWidget;

namespace velto {

// 1 when ServerLoggedIn is 1; otherwise "请先建立网络连接并登录到税局网络认证服务器。" (error icon, no
// caption of its own) and 0. It starts no login.
int CheckServerLogin(QWidget* owner);

}  // namespace velto
