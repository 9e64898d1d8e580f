// The INI reader and writer: private-profile rules (names without regard to case, missing file gives
// defaults, integers, cuts at a GBK character boundary) and GBK files that Python's configparser reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::win;
using platform::text::Utf8ToGbk;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// Python's reading of one key (configparser, GBK).
std::string PythonValue(const std::string& path, const std::string& section, const std::string& key) {
    // Interpolation is off so that a percent sign in a value stays as it is. configparser lowers
    // key names but compares section names exactly, so callers may write "area" for Area but must
    // spell the section as the file does.
    std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1],encoding='gbk')\n"
        "sys.stdout.buffer.write(c[sys.argv[2]][sys.argv[3]].encode('utf-8'))\n";
    return RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(path) + " " + ShellQuote(section) + " " +
                      ShellQuote(key))
        .out;
}

}  // namespace

TEST(PrivateProfile, MissingFileGivesDefaults) {
    testsupport::TempDir dir;
    std::string path = dir.Path() + "/none.ini";
    EXPECT_EQ(GetProfileString("RzSetup", "AppTitle", "dflt", 255, path), "dflt");
    EXPECT_EQ(GetProfileInt("RzSetup", "Rzfs", 7, path), 7);
    // Opening an ifstream never creates a file, so the probe cannot disturb what it checks.
    EXPECT_FALSE(std::ifstream(path).good()) << "reading must not create the file";
}

TEST(PrivateProfile, NamesWithoutRegardToCaseAndGbkValues) {
    testsupport::TempDir dir;
    // Blanks around a bare value are dropped, while quotes are removed and the blanks inside them
    // kept. The same key stands in [Other] with another value, so a search running past the end of
    // its section would show.
    std::string path = dir.Write("a.ini", Utf8ToGbk("; comment\r\n[rzsetup]\r\n  APPTITLE =  发票扫描  \r\n"
                                                    "Quoted=\"  x  \"\r\n[Other]\r\napptitle=no\r\n"));
    EXPECT_EQ(GetProfileString("RzSetup", "AppTitle", "", 255, path), "发票扫描");
    EXPECT_EQ(GetProfileString("RZSETUP", "apptitle", "", 255, path), "发票扫描");
    EXPECT_EQ(GetProfileString("RzSetup", "quoted", "", 255, path), "  x  ");
    EXPECT_EQ(GetProfileString("other", "AppTitle", "", 255, path), "no");
    EXPECT_EQ(GetProfileString("RzSetup", "Missing", "d", 255, path), "d");
}

TEST(PrivateProfile, TextsAreCutAtCharacterBoundaries) {
    testsupport::TempDir dir;
    std::string path = dir.Write("a.ini", Utf8ToGbk("[S]\r\nk=扫描认证\r\nm=a扫描\r\n"));
    // Room counts GBK bytes, two for each Chinese character. Room 7 would end in the middle of the
    // fourth character, so three remain; room 4 for "a扫描" holds 1 + 2 bytes and leaves one unused;
    // room 1 is too small for "扫" and gives an empty text.
    struct Case { const char* key; std::size_t room; std::string expected; } cases[] = {
        {"k", 8, "扫描认证"}, {"k", 7, "扫描认"}, {"k", 3, "扫"}, {"k", 1, ""},
        {"m", 2, "a"}, {"m", 4, "a扫"}, {"m", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProfileString("S", c.key, "", c.room, path), c.expected) << c.key << " room " << c.room;
}

TEST(PrivateProfile, IntegersReadTheWayTheProfileCallsDo) {
    testsupport::TempDir dir;
    std::string path = dir.Write("a.ini", "[S]\r\nplain=12\r\nneg=-5\r\nword=abc\r\nlead=12abc\r\nempty=\r\n"
                                          "blank=  7  \r\nhuge=99999999999\r\n");
    // Digits are read from the front until something else comes: "12abc" gives 12 and "abc" gives
    // 0, not the default. The default 42 is for a missing key or an empty value. A number too
    // large for int stops at the maximum instead of wrapping.
    struct Case { const char* key; int expected; } cases[] = {
        {"plain", 12}, {"neg", -5}, {"word", 0}, {"lead", 12}, {"empty", 42}, {"missing", 42},
        {"blank", 7}, {"huge", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(GetProfileInt("S", c.key, 42, path), c.expected) << c.key;
}

TEST(PrivateProfile, WritesKeepOtherLinesAndPythonReadsTheFile) {
    testsupport::TempDir dir;
    std::string path = dir.Write("a.ini", "; keep me\r\n[RzSetup]\r\nAntiCopy=1\r\n\r\n[DySetup]\r\nPaperWidth=210\r\n");
    // The section is found despite its case, and the new key goes after the last entry, before the
    // blank line that separates the next section.
    ASSERT_TRUE(WriteProfileString("rzsetup", "Area", "广东", path));
    // Replacing a value keeps the file's spelling of the key, AntiCopy, and its place in the
    // section.
    ASSERT_TRUE(WriteProfileString("RzSetup", "anticopy", "0", path));
    // An unknown section is added at the end of the file, with a blank line before it.
    ASSERT_TRUE(WriteProfileString("New", "Key", "值", path));
    std::string bytes = testsupport::ReadFileBytes(path);
    EXPECT_EQ(bytes, Utf8ToGbk("; keep me\r\n[RzSetup]\r\nAntiCopy=0\r\nArea=广东\r\n\r\n[DySetup]\r\nPaperWidth=210\r\n"
                               "\r\n[New]\r\nKey=值\r\n"));
    EXPECT_EQ(PythonValue(path, "RzSetup", "area"), "广东");
    EXPECT_EQ(PythonValue(path, "New", "Key"), "值");
    EXPECT_EQ(PythonValue(path, "DySetup", "PaperWidth"), "210");
}

TEST(PrivateProfile, LineBreaksAreRefusedAndTheFileStays) {
    testsupport::TempDir dir;
    const std::string before = "[Invoice]\r\nXFMC=甲,乙\r\n";
    const std::string path = dir.Write("a.ini", Utf8ToGbk(before));
    // A line break inside a name or value would become a real line in the file: the second row
    // would add an entry GXZT=1 of its own. Each row is tried on a loaded IniFile and through
    // WriteProfileString, and both have to refuse it.
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"LF in a value", "Invoice", "XFMC", "甲\n乙"},         {"CR LF in a value", "Invoice", "XFMC", "甲\r\nGXZT=1"},
        {"CR at the end", "Invoice", "XFMC", "甲\r"},           {"LF in a new key's value", "Invoice", "JE", "1\n2"},
        {"LF in a key", "Invoice", "X\nY", "1"},                {"LF in a section", "In\nvoice", "XFMC", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::win::IniFile ini = platform::win::IniFile::Load(path);
        EXPECT_FALSE(ini.Set(c.section, c.key, c.value));
        EXPECT_EQ(ini.Get("Invoice", "XFMC").value_or("(none)"), "甲,乙");
        // The JE row brings a key the file lacks, so a refused Set must not leave a new entry
        // behind either.
        EXPECT_FALSE(ini.Get("Invoice", "JE"));
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, path));
        EXPECT_EQ(testsupport::ReadFileBytes(path), Utf8ToGbk(before));
    }
}

TEST(PrivateProfile, WriteCreatesAMissingFile) {
    testsupport::TempDir dir;
    std::string path = dir.Path() + "/new.ini";
    ASSERT_TRUE(WriteProfileString("RzSetup", "Rzfs", "2", path));
    // In a new file the section header comes first, without the blank line that goes before an
    // added section.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "[RzSetup]\r\nRzfs=2\r\n");
    // Missing folders are not created; the write reports failure.
    EXPECT_FALSE(WriteProfileString("RzSetup", "Rzfs", "2", dir.Path() + "/no/such/folder/x.ini"));
}
