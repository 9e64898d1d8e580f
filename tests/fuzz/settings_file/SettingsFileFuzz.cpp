// Tessimor.ini read into the settings record: any file content loads without a fault (numbers out of
// range, broken protected passwords, bad service keys), in a program folder of the harness's own.
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("VELTO_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteScratchFile("Tessimor.ini", fuzzsupport::AsText(data, size));
    velto::SysParams params;
    velto::LaunchFields launch;
    velto::LoadSettings(params, launch);
    return 0;
}
