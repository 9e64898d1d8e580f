// One request of the transport windows to the certification server, with the progress box up: the
// reply when the server answered; otherwise nothing, the operator having been told (a box when the
// request could not be made, the status line when the post failed outside the acceptance framework,
// which shows its own message).
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "velto/transport/TransportCertification.h"
#include "velto/transport/TransportSetup.h"

class QWidget;

namespace velto::transport {

struct YsCallTexts {
    QString downloading;  // the progress box's text
    QString failed;       // the box when the request could not be made
};

std::optional<std::string> CallYsServer(QWidget* owner, const TransportSettings& settings, const std::string& requestId,
                                        const std::string& text, const FreightTransport& transport, const YsCallTexts& texts);

}  // namespace velto::transport
