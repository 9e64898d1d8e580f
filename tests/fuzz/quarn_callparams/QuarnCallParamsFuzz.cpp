// Quarn's launcher parameter: whatever the command line holds, parsing ends cleanly, writes no file
// (no program folder is set) and accepts only what names a taxpayer and a province.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quarn/app/CallParams.h"
#include "quarn/app/QuarnShared.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    quarn::appPath.clear();
    if (quarn::GetCallParams(text) && (quarn::F_Nsrsbh.empty() || quarn::F_Sfxh.empty())) std::abort();
    const std::string decoded = quarn::Base64DecodeStr(text);
    if (decoded.size() > text.size()) std::abort();
    return 0;
}
