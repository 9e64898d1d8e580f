// What the main window needs beyond the live settings record: where the program lies (pictures,
// "welcome.txt", the working folders) and the application title in force.
#pragma once

#include <string>

namespace velto {

struct MainWindowParams {
    std::string programFolder;          // folder of the program, trailing slash
    std::string appTitle = "扫描认证";  // application title (replaced from the settings file)
};

}  // namespace velto
