// Rules of the print page setup dialog: the seven page settings of "DySetup" (paper width and height,
// half-page printing, four margins), the two paper types, the margin range, and the reload of only
// these keys from the settings file when the dialog opens (every other setting in memory stays).
#pragma once

#include <string>

namespace velto {
struct SysParams;
}

namespace velto::results {

struct PageSettings {
    int paperWidth = 210, paperHight = 297, paperSplit = 0;
    int leftMargin = 20, rghtMargin = 10, toptMargin = 8, botmMargin = 5;
    friend bool operator==(const PageSettings&, const PageSettings&) = default;
};

enum class PaperType { None = -1, A4 = 0, Narrow80 = 1 };
inline constexpr const char* kPaperTypeNames[] = {"A4普通复印纸", "80列窄行打印纸"};

PaperType PaperTypeOf(int width, int height);
// The size of a paper type; None leaves the size as it is.
void ApplyPaperType(PaperType type, int& width, int& height);
// A margin held to 5..80 mm.
int ClampMargin(int millimetres);

PageSettings PageSettingsOf(const SysParams& sys);
void StorePageSettings(const PageSettings& page, SysParams& sys);
// Reads the seven keys of "DySetup" from the settings file into the record; a key the file lacks
// keeps the value in memory.
void LoadPageSettings(SysParams& sys, const std::string& settingsFile);
// Writes the seven keys of "DySetup" into the settings file; nothing else in it changes. False when
// the file cannot be written.
bool SavePageSettings(const SysParams& sys, const std::string& settingsFile);

}  // namespace velto::results
