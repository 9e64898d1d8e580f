// The transport windows' steps with the certification server, with the progress box up. A request:
// the reply when the server answered; otherwise nothing, the operator having been told (a box when
// the request could not be made, the status line when the post failed outside the acceptance
// framework, which shows its own message). The server's rows replacing the local rows of a selection.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "velto/transport/TransportCertification.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/TransportSetup.h"

class QWidget;

namespace platform::db {
class DataSet;
class Database;
}

namespace velto::transport {

struct YsCallTexts {
    QString downloading;  // the progress box's text
    QString failed;       // the box when the request could not be made
};

std::optional<std::string> CallYsServer(QWidget* owner, const TransportSettings& settings, const std::string& requestId,
                                        const std::string& text, const FreightTransport& transport, const YsCallTexts& texts);

// Closes the shared dataset and replaces the rows of the selection by the server's in one transaction.
YsReplaceResult StoreYsRows(QWidget* owner, platform::db::DataSet& shown, platform::db::Database& db, const YsQuery& selection,
                            bool motorVehicleOnly, const std::vector<YsServerRow>& rows);
// The boxes for a server row that a local row keeps from being stored.
void ShowYsRowInTheWay(QWidget* owner, const YsReplaceResult& result);

}  // namespace velto::transport
