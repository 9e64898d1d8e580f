// The transport batch window in the command table.
#include "velto/app/transportbatch/TransportBatchWiring.h"

#include "platform/ui/CommandTable.h"
#include "velto/core/ShowFunctions.h"
#include "velto/transport/batch/TYSUpForm.h"

namespace velto {

void RegisterTransportBatchWindows(platform::ui::CommandTable& commands, QWidget* owner) {
    // The mode is YsUpMode: 1 from "批量上传", 2 from "批量下载".
    commands.Register(show::kYsUpForm, [owner](int mode) { transport::ShowYsUpForm(owner, mode); });
}

}  // namespace velto
