// The page setup rules: paper types, the margin range, and the reload of only the page keys.
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "velto/core/SysParams.h"
#include "velto/results/rules/PageSetup.h"

using namespace velto::results;

TEST(PageSetup, PaperTypesAndMargins) {
    struct Case {
        int width, height;
        PaperType type;
    } cases[] = {{210, 297, PaperType::A4}, {240, 280, PaperType::Narrow80}, {210, 300, PaperType::None}};
    for (const Case& c : cases) EXPECT_EQ(PaperTypeOf(c.width, c.height), c.type) << c.width << "x" << c.height;
    int w = 210, h = 300;
    // None stands for a size the user chose, so it leaves width and height alone. Narrow80 then
    // overwrites both.
    ApplyPaperType(PaperType::None, w, h);
    EXPECT_EQ(h, 300);
    ApplyPaperType(PaperType::Narrow80, w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 280);
    // Margins are held within 5 to 80: 2 rises to 5, 81 falls to 80, and 20 passes unchanged.
    EXPECT_EQ(ClampMargin(2), 5);
    EXPECT_EQ(ClampMargin(81), 80);
    EXPECT_EQ(ClampMargin(20), 20);
}

TEST(PageSetup, ReloadTakesOnlyThePageKeys) {
    testsupport::TempDir dir;
    const std::string file = dir.Write("Tessimor.ini", "[RzSetup]\r\nFromFile=1\r\nFpImage=C:\\other.tif\r\n"
                                                       "[DySetup]\r\nPaperWidth=240\r\nPaperHight=280\r\nLeftMargin=15\r\n");
    velto::SysParams sys;
    sys.FromFile = 0;
    sys.FpImage = "C:\\VAVER\\FIMG\\A0007.tif";  // stepped by a scan run in memory
    // The file has no right margin, so this value must survive the reload.
    sys.RghtMargin = 33;
    LoadPageSettings(sys, file);
    // 240, 280 and 15 come from the file and 33 from memory. The split and the last two values are
    // not in the file either, and stay as sys had them.
    EXPECT_EQ(PageSettingsOf(sys), (PageSettings{240, 280, 0, 15, 33, 8, 5}));
    EXPECT_EQ(sys.FromFile, 0);
    EXPECT_EQ(sys.FpImage.str(), "C:\\VAVER\\FIMG\\A0007.tif");
    PageSettings page = PageSettingsOf(sys);
    page.paperSplit = 1;
    StorePageSettings(page, sys);
    EXPECT_EQ(sys.PaperSplit, 1);
}

TEST(PageSetup, SaveWritesOnlyThePageKeys) {
    testsupport::TempDir dir;
    const std::string file = dir.Write("Tessimor.ini", "[RzSetup]\r\nFromFile=1\r\ndybd=0\r\n[DySetup]\r\nPaperWidth=210\r\n");
    velto::SysParams sys;
    sys.FromFile = 0;  // differs from the file: must not be written
    sys.PrintCompare = 0;
    // The last five values differ from one another, so two keys swapped on writing or reading
    // would show.
    StorePageSettings({240, 280, 1, 15, 16, 17, 18}, sys);
    ASSERT_TRUE(SavePageSettings(sys, file));
    // A fresh object, so the values compared below must have come from the file.
    velto::SysParams reread;
    LoadPageSettings(reread, file);
    EXPECT_EQ(PageSettingsOf(reread), (PageSettings{240, 280, 1, 15, 16, 17, 18}));
    const std::string text = testsupport::ReadFileBytes(file);
    EXPECT_NE(text.find("FromFile=1"), std::string::npos) << text;
    EXPECT_NE(text.find("dybd=0"), std::string::npos) << text;
    EXPECT_FALSE(SavePageSettings(sys, dir.Path() + "/no/such/folder/Tessimor.ini"));
}
