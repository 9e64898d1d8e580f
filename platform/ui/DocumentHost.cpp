// The process-wide pointer to the main frame.
#include "platform/ui/DocumentHost.h"

namespace platform::ui {
namespace {
DocumentHost* mainHost = nullptr;
}

DocumentHost* DocumentHost::Main() { return mainHost; }
void DocumentHost::SetMain(DocumentHost* host) { mainHost = host; }

}  // namespace platform::ui
