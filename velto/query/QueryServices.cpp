// Defaults of the query windows' services.
#include "velto/query/QueryServices.h"

#include "velto/core/CertificationWiring.h"
#include "velto/core/Tdbm.h"
#include "velto/service/CertificationSession.h"

namespace velto {

// Holds the one shared set of services, built at the first call. The defaults send status text to
// the data module if there is one, ignore requests for the scan window, and build each session
// from the settings of that moment.
QueryServices& QueryWindowServices() {
    static QueryServices services{
        platform::ui::QuietListWindowServices([](const std::string& text) {
            if (dbm != nullptr) dbm->SetStatusText(text);
        }),
        [](int) {},
        [] { return std::make_unique<CertificationSession>(CertificationSettingsNow()); },
    };
    return services;
}

}  // namespace velto
