// One request of the transport windows to the certification server.
#include "velto/transport/yscx/YsRemoteCall.h"

#include "platform/ui/MessageBox.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto::transport {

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
        if (!settings.acceptFramework) services.setStatusText("网络连接错误：" + sent.reply);
        return std::nullopt;
    }
    return sent.reply;
}

}  // namespace velto::transport
