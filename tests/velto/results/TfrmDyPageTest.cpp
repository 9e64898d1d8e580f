// The print page setup dialog offscreen: what it shows from the settings file, OK writing only the
// seven page keys, cancel changing nothing, and the preview drawn when the half-page box changes.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/results/TfrmDyPage.h"

namespace {

using velto::results::PageSettings;

class DyPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        velto::ResetSysParams();
        velto::Sys().FromFile = 0;
        velto::Sys().FpImage = "C:\\VAVER\\FIMG\\A0007.tif";
        velto::results::StorePageSettings(PageSettings{}, velto::Sys());
    }
    void TearDown() override { velto::ResetSysParams(); }
    void WriteSettings(const std::string& pageKeys) {
        home.Write("Tessimor.ini", "[RzSetup]\r\nFromFile=1\r\nFpImage=C:\\other.tif\r\n[DySetup]\r\n" + pageKeys);
    }
    // Black pixels of the preview as drawn.
    static bool Black(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

    ProgramHome home;
};

TEST_F(DyPageTest, OpensWithTheStoredValues) {
    struct Case {
        const char* name;
        std::string keys;
        int paperIndex;
        int width, height;
        bool split;
        int left;
    } cases[] = {
        {"A4", "PaperWidth=210\r\nPaperHight=297\r\nLeftMargin=25\r\n", 0, 210, 297, false, 25},
        {"narrow", "PaperWidth=240\r\nPaperHight=280\r\nPaperSplit=1\r\n", 1, 240, 280, true, 20},
        {"neither type", "PaperWidth=210\r\nPaperHight=300\r\n", -1, 210, 300, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velto::Sys().LeftMargin = 20;
        velto::Sys().PaperSplit = 0;
        WriteSettings(c.keys);
        velto::TfrmDyPage dialog(nullptr);
        EXPECT_EQ(dialog.cbxPaper->currentIndex(), c.paperIndex);
        EXPECT_EQ(dialog.edtWdtPaper->value(), c.width);
        EXPECT_EQ(dialog.edtHgtPaper->value(), c.height);
        EXPECT_EQ(dialog.ckbBanye->isChecked(), c.split);
        EXPECT_EQ(dialog.edtLftm->value(), c.left);
        EXPECT_TRUE(dialog.edtWdtPaper->isReadOnly());
        // The preview draws only after the half-page box changed, which a stored split does at opening.
        EXPECT_EQ(dialog.imgDyPage->Drawn(), c.split);
    }
    // Only the page keys were read: the other settings in memory stay.
    EXPECT_EQ(velto::Sys().FromFile, 0);
    EXPECT_EQ(velto::Sys().FpImage.str(), "C:\\VAVER\\FIMG\\A0007.tif");
}

TEST_F(DyPageTest, OkSavesThePageKeysAndCancelNothing) {
    WriteSettings("PaperWidth=210\r\nPaperHight=297\r\n");
    {
        velto::TfrmDyPage dialog(nullptr);
        dialog.cbxPaper->setCurrentIndex(1);
        EXPECT_EQ(dialog.edtWdtPaper->value(), 240);
        EXPECT_EQ(dialog.edtHgtPaper->value(), 280);
        dialog.edtTopm->setValue(12);
        dialog.edtBotm->setValue(200);  // held to 80
        dialog.ckbBanye->setChecked(true);
        dialog.BitBtn1->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(velto::results::PageSettingsOf(velto::Sys()), (PageSettings{210, 297, 0, 20, 10, 8, 5}));

    {
        velto::TfrmDyPage dialog(nullptr);
        dialog.cbxPaper->setCurrentIndex(1);
        dialog.edtLftm->setValue(30);
        dialog.edtTopm->setValue(12);
        dialog.edtBotm->setValue(200);
        dialog.ckbBanye->setChecked(true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const PageSettings chosen{240, 280, 1, 30, 10, 12, 80};
    EXPECT_EQ(velto::results::PageSettingsOf(velto::Sys()), chosen);
    // In the file at once, beside the other keys untouched.
    velto::SysParams reread;
    velto::results::LoadPageSettings(reread, velto::SettingsFilePath());
    EXPECT_EQ(velto::results::PageSettingsOf(reread), chosen);
    const std::string text = testsupport::ReadFileBytes(velto::SettingsFilePath());
    EXPECT_NE(text.find("FromFile=1"), std::string::npos);
    EXPECT_NE(text.find("FpImage=C:\\other.tif"), std::string::npos);

    // Reopened, the dialog shows what was chosen.
    velto::TfrmDyPage again(nullptr);
    EXPECT_EQ(again.Shown(), chosen);
    EXPECT_EQ(again.cbxPaper->currentIndex(), 1);
}

TEST_F(DyPageTest, PreviewFollowsTheHalfPageBox) {
    WriteSettings("");
    velto::TfrmDyPage dialog(nullptr);
    auto grab = [&] { return dialog.imgDyPage->grab().toImage(); };
    QImage blank = grab();
    EXPECT_FALSE(Black(blank, 10, 50));
    EXPECT_FALSE(Black(blank, 77, 5));

    dialog.ckbBanye->setChecked(true);
    QImage halves = grab();
    EXPECT_TRUE(Black(halves, 10, 50));    // left edge of the upper half page
    EXPECT_TRUE(Black(halves, 77, 85));    // bottom of the upper half page
    EXPECT_TRUE(Black(halves, 77, 95));    // top of the lower half page
    EXPECT_TRUE(Black(halves, 145, 175));  // bottom right corner of the lower half page
    EXPECT_FALSE(Black(halves, 77, 120));  // inside the lower half page
    int dotted = 0;
    for (int x = 0; x < 150; ++x) dotted += Black(halves, x, 89);
    EXPECT_GT(dotted, 10);
    EXPECT_LT(dotted, 140);  // dotted, not solid

    dialog.ckbBanye->setChecked(false);
    QImage whole = grab();
    EXPECT_TRUE(Black(whole, 10, 100));
    EXPECT_TRUE(Black(whole, 77, 175));
    EXPECT_FALSE(Black(whole, 77, 85));
    EXPECT_FALSE(Black(whole, 77, 95));
}

}  // namespace
