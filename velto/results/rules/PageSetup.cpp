// Rules of the print page setup dialog.
#include "velto/results/rules/PageSetup.h"

#include <algorithm>
#include <utility>

#include "platform/win/PrivateProfile.h"
#include "velto/core/SysParams.h"

namespace velto::results {

// The match is exact and depends on orientation: 210 x 297 is A4, but 297 x 210 or 211 x 297 gives
// None.
PaperType PaperTypeOf(int width, int height) {
    if (width == 210 && height == 297) return PaperType::A4;
    if (width == 240 && height == 280) return PaperType::Narrow80;
    return PaperType::None;
}

// The comma joins both assignments under one condition, so width and height change together. These
// sizes must agree with those in PaperTypeOf, or a type applied here is not recognised there.
void ApplyPaperType(PaperType type, int& width, int& height) {
    if (type == PaperType::A4) width = 210, height = 297;
    if (type == PaperType::Narrow80) width = 240, height = 280;
}

// Values outside the range move to its nearer end: 3 becomes 5 and 100 becomes 80.
int ClampMargin(int millimetres) { return std::clamp(millimetres, 5, 80); }

PageSettings PageSettingsOf(const SysParams& s) {
    // The values are positional and must follow the field order of PageSettings; all are integers
    // there, so a swapped pair would still compile.
    return {s.PaperWidth, s.PaperHight, s.PaperSplit, s.LeftMargin, s.RghtMargin, s.ToptMargin, s.BotmMargin};
}

void StorePageSettings(const PageSettings& p, SysParams& s) {
    s.PaperWidth = p.paperWidth;
    s.PaperHight = p.paperHight;
    s.PaperSplit = p.paperSplit;
    s.LeftMargin = p.leftMargin;
    s.RghtMargin = p.rghtMargin;
    s.ToptMargin = p.toptMargin;
    s.BotmMargin = p.botmMargin;
}

void LoadPageSettings(SysParams& s, const std::string& file) {
    // Passing the current value as the default is what keeps a setting whose key is absent from
    // the file.
    s.PaperWidth = platform::win::GetProfileInt("DySetup", "PaperWidth", s.PaperWidth, file);
    s.PaperHight = platform::win::GetProfileInt("DySetup", "PaperHight", s.PaperHight, file);
    s.PaperSplit = platform::win::GetProfileInt("DySetup", "PaperSplit", s.PaperSplit, file);
    s.LeftMargin = platform::win::GetProfileInt("DySetup", "LeftMargin", s.LeftMargin, file);
    s.RghtMargin = platform::win::GetProfileInt("DySetup", "RghtMargin", s.RghtMargin, file);
    s.ToptMargin = platform::win::GetProfileInt("DySetup", "ToptMargin", s.ToptMargin, file);
    s.BotmMargin = platform::win::GetProfileInt("DySetup", "BotmMargin", s.BotmMargin, file);
}

bool SavePageSettings(const SysParams& s, const std::string& file) {
    const std::pair<const char*, int> keys[] = {{"PaperWidth", s.PaperWidth}, {"PaperHight", s.PaperHight},
                                                {"PaperSplit", s.PaperSplit}, {"LeftMargin", s.LeftMargin},
                                                {"RghtMargin", s.RghtMargin}, {"ToptMargin", s.ToptMargin},
                                                {"BotmMargin", s.BotmMargin}};
    // The seven keys are set inside a single UpdateProfile call, whose result is handed back to
    // the caller. The names must match those read by LoadPageSettings, or a saved value is not
    // found again.
    return platform::win::UpdateProfile(file, [&](platform::win::IniFile& ini) {
        for (const auto& [key, value] : keys) ini.Set("DySetup", key, std::to_string(value));
    });
}

}  // namespace velto::results
