// Results windows in the command table.
#include "velto/app/results/ResultsWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"

namespace velto {

void RegisterResultsWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    (void)commands;
    (void)owner;
}

}  // namespace velto
