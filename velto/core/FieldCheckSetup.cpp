// The field checks' boxes and log lines through the program's handlers.
#include "velto/core/FieldCheckSetup.h"

#include "velto/core/DailyLog.h"
#include "velto/records/CheckHooks.h"

namespace velto {

void InstallFieldCheckHooks(std::function<void(const std::string& text, const std::string& caption)> showError) {
    velto::scan::FieldCheckHooks hooks;
    hooks.errorBox = std::move(showError);
    hooks.folderLog = [](const std::string& folder, const std::string& category, const std::string& text) {
        WriteFolderLog(text, folder, category);
    };
    velto::scan::SetFieldCheckHooks(std::move(hooks));
}

}  // namespace velto
