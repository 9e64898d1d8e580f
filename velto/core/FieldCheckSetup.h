// The invoice field checks wired to the program: their error boxes go to the given handler (the
// window layer, on the main thread), their log lines to the folder logs.
#pragma once

#include <functional>
#include <string>

namespace velto {

void InstallFieldCheckHooks(std::function<void(const std::string& text, const std::string& caption)> showError);

}  // namespace velto
