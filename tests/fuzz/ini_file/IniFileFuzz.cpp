// INI files with the private-profile rules (Tessimor.ini, config.ini, the registry stand-in): any file
// loads, its keys read, and a key set and saved reads back from the saved file.
#include <cstdint>
#include <cstdlib>

#include "platform/win/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

using platform::win::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.ini", fuzzsupport::AsText(data, size));
    IniFile ini = IniFile::Load(path);
    for (const char* section : {"RzSetup", "DySetup", "CODE", "Setting", ""})
        for (const char* key : {"AppTitle", "XPORT", "PROXY", "ProxyYN", "mrsb", ""}) ini.Get(section, key);

    ini.Set("RzSetup", "FuzzKey", "值 1");
    ini.Remove("DySetup", "Top");
    if (!ini.Save(path)) std::abort();
    if (IniFile::Load(path).Get("rzsetup", "fuzzkey") != "值 1") std::abort();
    return 0;
}
