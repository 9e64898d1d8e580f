// One set of program hooks into the three users.
#include "velto/core/ProgramHooks.h"

#include "velto/core/AcceptTransportWiring.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/Tdbm.h"

namespace velto {

void InstallProgramHooks(const ProgramHooks& hooks, Tdbm* module) {
    // The lambdas below capture a copy of the box, so they hold no reference to hooks once this
    // call has returned. Each tests it before use: with an empty box the texts are dropped.
    auto box = hooks.messageBox;
    if (module != nullptr) module->SetReporter({box, hooks.statusText});
    InstallCertificationHooks(box);
    InstallAcceptTransportHooks(
        [box](const std::string& text, const std::string& caption) {
            if (box) box(text, caption, MessageIcon::Error);
        },
        [box](const std::string& text) {
            if (box) box(text, "", MessageIcon::None);
        });
}

}  // namespace velto
