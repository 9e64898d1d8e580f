// The main window's commands that open the certification query window, for the program to register
// in its command table.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace velto {

using CommandRegistrar = std::function<void(const QString& name, std::function<void()> handler)>;

// "增值税发票本地查询" mode 0, "增值税通过发票金额税额修正" mode 2 (its right is tested by the command table),
// "认证通过发票删除" mode 3, "增值税发票远程查询" mode 8 in real-time certification only.
void RegisterQueryCommands(const CommandRegistrar& registrar, QWidget* owner);

// Opens the query window in `mode`, or says that no enterprise database is open.
void OpenQueryWindow(QWidget* owner, int mode);

}  // namespace velto
