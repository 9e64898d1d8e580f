// The save question for unsaved refund selections.
#include "quarn/window/ShouGongGouXuan.h"

#include "quarn/app/PendingSelection.h"
#include "quarn/window/TfrmTkts.h"

namespace quarn {

bool ShouGongGouXuan(platform::db::Database& db) {
    try {
        if (ShowMyMsgbox_XZTS(QStringLiteral("未勾选保存"),
                              QStringLiteral("存在未提交【勾选保存】的发票，\n立即提交请选【是】，放弃勾选操作请选【否】。"),
                              QStringLiteral("是"), QStringLiteral("否")))
            return true;
        DiscardPendingChanges(db);
    } catch (...) {
        // A failure of the notice or of the database answers "not saved".
    }
    return false;
}

}  // namespace quarn
