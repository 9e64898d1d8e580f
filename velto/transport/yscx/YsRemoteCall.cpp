// One request of the transport windows to the certification server.
#include "velto/transport/yscx/YsRemoteCall.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto::transport {

// Runs the transport windows' exchanges with the server, each under a progress box, and reports
// what went wrong. A request yields a reply only if sending neither throws nor comes back as not
// ok. Rows taken from the server are then stored by a separate step, whose result also feeds the
// boxes naming an invoice that blocks it.
std::optional<std::string> CallYsServer(QWidget* owner, const TransportSettings& settings, const std::string& requestId,
                                        const std::string& text, const FreightTransport& transport, const YsCallTexts& texts) {
    YsWindowServices& services = YsServices();
    services.StartProgress(owner, texts.downloading);
    services.setProgressPos(40);
    YsSent sent;
    try {
        sent = SendYsRequest(settings, requestId, text, transport);
    } catch (const std::exception&) {
        services.closeProgress();
        platform::ui::MessageBox(owner, texts.failed, QStringLiteral("系统提示"), platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return std::nullopt;
    }
    services.EndProgress();
    if (!sent.ok) {
        // When sent.ok is false, the reply field holds the error text, not an answer, so it goes
        // to the status line and never to the caller.
        if (!settings.acceptFramework) services.setStatusText("网络连接错误：" + sent.reply);
        return std::nullopt;
    }
    return sent.reply;
}

YsReplaceResult StoreYsRows(QWidget* owner, platform::db::DataSet& shown, platform::db::Database& db, const YsQuery& selection,
                            bool motorVehicleOnly, const std::vector<YsServerRow>& rows) {
    YsWindowServices& services = YsServices();
    services.StartProgress(owner, QStringLiteral("正在更新本地数据，请稍等......"));
    // Nothing here opens the dataset again, so the caller has to do that before showing the new
    // rows.
    if (shown.Active()) shown.Close();
    const YsReplaceResult result = ReplaceYsRows(db, selection, motorVehicleOnly, rows, [&](std::size_t i, std::size_t n) {
        services.setProgressText(QStringLiteral("正在更新本地数据( %1/%2条 )").arg(i).arg(n));
        // Whole percent, rounded down: row 3 of 8 gives 300 / 8 = 37. The lower bound of 1 avoids
        // dividing by zero when n is 0.
        services.setProgressPos(static_cast<int>(i * 100 / std::max<std::size_t>(n, 1)));
    });
    services.EndProgress();
    return result;
}

void ShowYsRowInTheWay(QWidget* owner, const YsReplaceResult& result) {
    using platform::ui::Buttons;
    using platform::ui::Icon;
    // The store's own error comes first; the second box then names the invoice to delete before
    // trying again.
    platform::ui::MessageBox(owner, QString::fromStdString(result.error), {}, Buttons::Ok, Icon::Warning);
    platform::ui::MessageBox(
        owner,
        QString::fromStdString("请将机打代码为:" + result.failedCode + ",机打号码为:" + result.failedNumber + "的发票删除后再进行本操作"),
        QStringLiteral("系统提示"), Buttons::Ok, Icon::Warning);
}

}  // namespace velto::transport
