// Registration of the query window's commands.
#include "velto/query/QueryCommands.h"

#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/query/TfrmQuery.h"
#include "velto/query/rules/QueryModes.h"

namespace velto {

// Opens the certification query window from four main-window commands, each with a mode of its
// own, once the enterprise database is connected; otherwise the user gets a warning and no window.
// The remote command tests the certification mode first, so in batch mode its own refusal appears
// even when no database is open.
void OpenQueryWindow(QWidget* owner, int mode) {
    if (dbm == nullptr || !dbm->Connected()) {
        platform::ui::MessageBox(owner, QStringLiteral("企业数据库尚未打开。"), QStringLiteral("系统提示"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning);
        return;
    }
    ShowQueryForm(owner, mode);
}

namespace {

void Open(QWidget* owner, int mode) { OpenQueryWindow(owner, mode); }

}  // namespace

// The handlers keep the bare owner pointer, so that widget has to live as long as they can run.
void RegisterQueryCommands(const CommandRegistrar& registrar, QWidget* owner) {
    registrar(QStringLiteral("dxBarButton11"), [owner] { Open(owner, query::kModeQuery); });
    registrar(QStringLiteral("dxBarButton4"), [owner] { Open(owner, query::kModeCorrection); });
    registrar(QStringLiteral("DelButton"), [owner] { Open(owner, query::kModeDeletion); });
    registrar(QStringLiteral("dxBarButton30"), [owner] {
        // Read at each click and not at registration, so a changed setting counts from the next
        // click.
        if (Sys().IntimeMode != 1) {
            platform::ui::MessageBox(owner, QStringLiteral("批量认证无此功能，请切换实时认证后，再查询。"), QStringLiteral("系统提示"),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
            return;
        }
        Open(owner, query::kModeRemote);
    });
}

}  // namespace velto
