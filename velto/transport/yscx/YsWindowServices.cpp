// Defaults of the transport windows' services.
#include "velto/transport/yscx/YsWindowServices.h"

#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto::transport {

// Holds the one set of services, built on first call and returned by reference, so a replaced
// member serves every later caller.
YsWindowServices& YsServices() {
    static YsWindowServices services{
        platform::ui::QuietListWindowServices([](const std::string& text) {
            // Tested at each call: text is dropped while dbm is null.
            if (dbm != nullptr) dbm->SetStatusText(text);
        }),
        [] { return false; },
        [] { SaveSettings(Sys()); },
    };
    return services;
}

}  // namespace velto::transport
