// Restoring the cipher of an anti-counterfeit invoice from fixture pages: four zint version 11
// symbols carrying a known cipher area, the page written as TIFF by ImageMagick. The restored cipher,
// HZMW, names and goods lines are checked against the area; the engine's own area reads no file;
// failures keep the recognised cipher and log one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/ProgramHome.h"
#include "tests/hanxin/CipherPage.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/CipherAreaDecoder.h"
#include "velto/records/CipherText.h"
#include "velto/scan/restore/CipherRestore.h"

using namespace velto::scan;
using hanxin_test::Matrix;
using hanxin_test::PageLayout;
using hanxin_test::Picture;

namespace {

// A cipher area of random bytes whose last three stay 0, and the four payloads that carry it: a
// leading byte that is not part of the area, then 109 bytes of the area and, for codes 0 to 2, one
// more byte that the next code's bytes overwrite.
struct Fixture {
    std::array<std::uint8_t, 440> area{};
    std::array<std::string, 4> payloads;

    explicit Fixture(unsigned seed) {
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < 437; ++i) area[i] = static_cast<std::uint8_t>(random());
        for (int k = 0; k < 4; ++k) {
            std::string p(1, static_cast<char>(0xE0 + k));
            p.append(reinterpret_cast<const char*>(area.data()) + 109 * k, k < 3 ? 109 : 110);
            if (k < 3) p += static_cast<char>(0xC0 + k);
            payloads[k] = p;
        }
    }
    std::string Cipher() const {
        return std::string(CipherBytesToText(area.data(), 54));
    }
    std::string Hzmw() const {
        std::string hex = testsupport::ToHex(std::string(reinterpret_cast<const char*>(area.data()) + 54, 336));
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return hex;
    }
};

std::string PgmBytes(const Picture& page) {
    std::string out = "P5\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n255\n";
    out.append(reinterpret_cast<const char*>(page.pixels.data()), page.pixels.size());
    return out;
}

// The page as the engine leaves it: a grey TIFF written by ImageMagick.
std::string PageFile(const ProgramHome& home, const std::string& name, const Picture& page) {
    const std::string pgm = home.Write(name + ".pgm", PgmBytes(page));
    const std::string tif = home.Folder() + name + ".tif";
    const auto r = testsupport::RunCommand("convert " + testsupport::ShellQuote(pgm) + " -compress LZW " +
                                           testsupport::ShellQuote(tif));
    return r.exitCode == 0 ? tif : std::string();
}

// The engine's reading of names and goods lines: checks the block it is given and answers fixed texts.
struct FakeEngine {
    std::array<std::uint8_t, 50> expectedBlock{};
    int result = 0;
    int calls = 0;
    bool blockSeen = false;
    int operator()(const RecognitionRecord&, InvoiceDetailRecord& out, const std::uint8_t* block, int kind) {
        ++calls;
        blockSeen = kind == 3 && std::equal(expectedBlock.begin(), expectedBlock.end(), block);
        out.SetBuyerName(u"购方有限公司");
        out.SetSellerName(u"销方有限公司");
        for (std::size_t i = 0; i < 9; ++i) {
            out.SetLineName(i, u"货物" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            out.SetLineUnit(i, u"件");
            out.SetLineQuantity(i, "1,2" + std::to_string(i) + ".5kg");
        }
        return result;
    }
};

class CipherRestore : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ZINT();
        Recognised(1);
        engine.expectedBlock = [&] {
            std::array<std::uint8_t, 50> b{};
            std::copy(fixture.area.begin() + 390, fixture.area.end(), b.begin());
            return b;
        }();
    }

    // A freshly recognised anti-counterfeit sheet with the given flags word.
    void Recognised(int flags) {
        session.recognition.Clear();
        session.detail.Clear();
        session.record.hzmw.fill('\0');
        engine.calls = 0;
        engine.blockSeen = false;
        session.recognition.SetCipher(std::string(112, '7'));  // what ordinal 6 recognised
        session.recognition.SetCode("1100041130");
        session.recognition.SetNumber("01234567");
        session.recognition.SetFlags(flags);
    }

    std::array<Matrix, 4> Symbols(const Fixture& f) const {
        std::array<Matrix, 4> s;
        for (int k = 0; k < 4; ++k) s[k] = hanxin_test::ZintSymbol(f.payloads[k], 11, 0, k, "--binary");
        return s;
    }

    CipherRestoreInputs Inputs(const std::string& page) {
        CipherRestoreInputs in;
        in.pageImagePath = page;
        in.scannerClass = 3;
        in.enterpriseFolder = home.Folder() + "110101123456789/";
        in.details = std::ref(engine);
        in.showTip = [this](const std::string& tip) { tips.push_back(tip); };
        return in;
    }

    std::string ErrorLog() const {
        std::string all;
        for (const std::string& file : home.Files())
            if (file.find("错误日志") != std::string::npos) all += platform::text::GbkToUtf8(ProgramHome::Read(file));
        return all;
    }

    void ExpectRestored(const CipherRestoreOutcome& outcome, int sheetResult) {
        EXPECT_EQ(outcome.sheetResult, sheetResult);
        EXPECT_TRUE(outcome.restored);
        EXPECT_EQ(outcome.cipherTypeCode, "01");
        EXPECT_EQ(session.recognition.Cipher(), fixture.Cipher());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(session.recognition.Data()) + 108, 16), std::string(16, '\0'))
            << "the recognised cipher's last characters are gone";
        EXPECT_EQ(FieldText(session.record.hzmw), fixture.Hzmw());
        EXPECT_TRUE(engine.blockSeen) << "the engine reads the area's last 50 bytes";
        EXPECT_EQ(session.detail.BuyerName(), u"购方有限公司");
        EXPECT_EQ(session.detail.SellerName(), u"销方有限公司");
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(session.detail.LineName(i), u"货物" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            EXPECT_EQ(session.detail.LineQuantity(i), "12" + std::to_string(i) + ".5") << "cleaned";
        }
        EXPECT_TRUE(session.detail.LineEmpty(8)) << "eight lines are taken over";
    }

    void ExpectCipherKept(const CipherRestoreOutcome& outcome) {
        EXPECT_EQ(outcome.sheetResult, kRestorationFailed);
        EXPECT_FALSE(outcome.restored);
        EXPECT_EQ(outcome.cipherTypeCode, "") << "the recognised cipher keeps its type";
        EXPECT_EQ(session.recognition.Cipher(), std::string(112, '7'));
        EXPECT_EQ(FieldText(session.record.hzmw), "");
        EXPECT_EQ(engine.calls, 0);
    }

    ProgramHome home;
    Fixture fixture{2604};
    FakeEngine engine;
    ScanSession session;
    std::vector<std::string> tips;
};

}  // namespace

TEST_F(CipherRestore, FixturePageRestoresTheExactArea) {
    const std::string page = PageFile(home, "page", ComposePage(Symbols(fixture), PageLayout{}));
    ASSERT_FALSE(page.empty()) << "ImageMagick could not write the page";
    ExpectRestored(RestoreCipherArea(session, Inputs(page)), 0);
    EXPECT_EQ(tips, (std::vector<std::string>{"此发票为汉字防伪发票，正在进行还原。根据图像质量不同，还原需要一定时间，请耐心等待。",
                                              "还原结束。"}));
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(CipherRestore, ScannedAndInvertedPages) {
    struct Case { const char* name; PageLayout layout; int flags; } cases[] = {
        {"scanned-like page", {.degrees = 1.0, .blur = 0.6, .noise = 4.0}, 1},
        {"light codes on a dark page, mode 2", {.inverted = true}, 2},
    };
    for (const Case& c : cases) {
        Recognised(c.flags);
        const std::string page = PageFile(home, c.flags == 2 ? "inverted" : "scanned", ComposePage(Symbols(fixture), c.layout));
        ASSERT_FALSE(page.empty());
        ExpectRestored(RestoreCipherArea(session, Inputs(page)), 0);
    }
}

TEST_F(CipherRestore, TheEnginesOwnAreaReadsNoFile) {
    session.recognition.SetFlagByte(RecognitionRecord::kEngineAreaFlag, 1);
    CipherArea area;
    std::copy(fixture.area.begin(), fixture.area.end(), area.bytes.begin());
    CipherRestoreInputs in = Inputs(home.Folder() + "no-such-page.tif");
    in.engineArea = &area;
    ExpectRestored(RestoreCipherArea(session, in), 0);
    EXPECT_TRUE(tips.empty()) << "no tip without decoding";
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(CipherRestore, EngineFailureOnNamesStillRestoresTheCipher) {
    const std::string page = PageFile(home, "page", ComposePage(Symbols(fixture), PageLayout{}));
    engine.result = 17;
    ExpectRestored(RestoreCipherArea(session, Inputs(page)), 17);
}

TEST_F(CipherRestore, FailuresKeepTheRecognisedCipherAndLogOneLine) {
    // Code 0's data wiped: three of four codes read, mask 7.
    std::array<Matrix, 4> symbols = Symbols(fixture);
    hanxin_test::BlotModules(symbols[0], 9, 9, 34, 34);
    const std::string threeCodes = PageFile(home, "three", ComposePage(symbols, PageLayout{}));
    const std::string notAnImage = home.Write("garbage.tif", "II*\0garbage");
    struct Case { const char* name; std::string page; std::string line; bool tips; } cases[] = {
        {"three codes", threeCodes, "二维码解密失败,错误号：7 [1100041130][01234567]", true},
        {"missing page", home.Folder() + "none.tif",
         "ximage->Load错误。图像路径：" + home.Folder() + "none.tif [1100041130][01234567]", false},
        {"damaged page", notAnImage, "ximage->Load错误。图像路径：" + notAnImage + " [1100041130][01234567]", false},
    };
    for (const Case& c : cases) {
        Recognised(1);
        tips.clear();
        const std::string before = ErrorLog();
        ExpectCipherKept(RestoreCipherArea(session, Inputs(c.page)));
        const std::string added = ErrorLog().substr(before.size());
        EXPECT_NE(added.find(c.line), std::string::npos) << c.name << ": " << added;
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << c.name;
        EXPECT_EQ(tips.size(), c.tips ? 2u : 0u) << c.name;
    }
}

// The engine reads a page's codes with a budget of attempts and leaves the page to the restoration
// when that reading fails; the restoration then searches every threshold. A page whose data modules
// (98 on 101) read only at the scanner table's threshold 100, with a grey ramp in the cipher area
// that makes every threshold binarise it differently: the budget's spread of thresholds misses it.
TEST_F(CipherRestore, APageTheBudgetedReadingMissesIsRestored) {
    PageLayout layout;
    layout.inks.fill(hanxin_test::Ink{98, 101});
    Picture picture = ComposePage(Symbols(fixture), layout);
    const int rampLeft = layout.symbolLeft, rampTop = 570;
    for (int y = rampTop; y < rampTop + 30; ++y)
        for (int x = rampLeft; x < rampLeft + 3 * 256; ++x)
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>((x - rampLeft) / 3);
    auto read = [&picture](int budget) {
        std::vector<std::uint8_t> payloads(2000, 0);
        std::int32_t lengths[4] = {};
        hanxin::Point corners[4] = {};
        return hanxin::DecodeCipherAreaCodesOnThreads(picture.pixels.data(), picture.width, picture.height, picture.width,
                                                      payloads.data(), lengths, corners, 1, 3, 0, budget);
    };
    ASSERT_NE(read(kCipherAttemptBudget), hanxin::kAllCodesRead) << "the engine's budgeted reading fails on it";
    ASSERT_EQ(read(0), hanxin::kAllCodesRead) << "every threshold read";
    const std::string page = PageFile(home, "late", picture);
    ASSERT_FALSE(page.empty()) << "ImageMagick could not write the page";
    ExpectRestored(RestoreCipherArea(session, Inputs(page)), 0);
    EXPECT_EQ(ErrorLog(), "");
}

// The restoration gives up early on a page whose codes are found but read at no threshold; it must
// still read every page that the reading through all attempts in order reads, and the same bytes.
// Scanned pages (blur and noise, so that every threshold binarises differently) with the codes'
// data printed in different ink windows: dark modules on light grey read only at the scanner
// table's lowest threshold, which comes last in the table. One case a test, as each reads its page
// through all 46 attempts in order.
struct InkCase {
    const char* name;
    std::array<hanxin_test::Ink, 4> inks;
    bool unreadable = false;
};

class CipherRestoreInkWindows : public CipherRestore, public ::testing::WithParamInterface<InkCase> {};

TEST_P(CipherRestoreInkWindows, ReadsWhatTheReadingInOrderReads) {
    const InkCase& c = GetParam();
    std::array<Matrix, 4> symbols = Symbols(fixture);
    if (c.unreadable)
        for (Matrix& m : symbols) hanxin_test::BlotModules(m, 9, 9, 34, 34);
    PageLayout layout{.blur = 0.6, .noise = 4.0};
    layout.inks = c.inks;
    const Picture picture = ComposePage(symbols, layout);
    std::vector<std::uint8_t> payloads(2000, 0);
    std::int32_t lengths[4] = {};
    hanxin::Point corners[4] = {};
    const int inOrder = hanxin::DecodeCipherAreaCodes(picture.pixels.data(), picture.width, picture.height,
                                                      picture.width, payloads.data(), lengths, corners, 1, 3);
    EXPECT_EQ(inOrder == hanxin::kAllCodesRead, !c.unreadable) << "in order: " << inOrder;
    const std::string page = PageFile(home, "ink", picture);
    ASSERT_FALSE(page.empty()) << "ImageMagick could not write the page";
    const CipherRestoreOutcome outcome = RestoreCipherArea(session, Inputs(page));
    if (inOrder == hanxin::kAllCodesRead) {
        const CipherArea area = AssembleCipherArea(payloads.data());
        ExpectRestored(outcome, 0);
        EXPECT_EQ(session.recognition.Cipher(), std::string(CipherBytesToText(area.bytes.data(), 54)));
        std::string hex = testsupport::ToHex(std::string(reinterpret_cast<const char*>(area.bytes.data()) + 54, 336));
        for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(FieldText(session.record.hzmw), hex);
    } else {
        ExpectCipherKept(outcome);
        EXPECT_NE(ErrorLog().find("二维码解密失败,错误号：" + std::to_string(inOrder) + " ["), std::string::npos)
            << "the same answer as in order";
    }
}

using hanxin_test::Ink;
INSTANTIATE_TEST_SUITE_P(
    Pages, CipherRestoreInkWindows,
    ::testing::Values(InkCase{"FullRange", {Ink{0, 255}, Ink{0, 255}, Ink{0, 255}, Ink{0, 255}}},
                      InkCase{"Dark40To100", {Ink{40, 100}, Ink{40, 100}, Ink{40, 100}, Ink{40, 100}}},
                      InkCase{"Dark50To100", {Ink{50, 100}, Ink{50, 100}, Ink{50, 100}, Ink{50, 100}}},
                      InkCase{"Dark0To100", {Ink{0, 100}, Ink{0, 100}, Ink{0, 100}, Ink{0, 100}}},
                      InkCase{"Light170To255", {Ink{170, 255}, Ink{170, 255}, Ink{170, 255}, Ink{170, 255}}},
                      InkCase{"Faded110To170", {Ink{110, 170}, Ink{110, 170}, Ink{110, 170}, Ink{110, 170}}},
                      InkCase{"DarkAndLightCodes", {Ink{40, 100}, Ink{0, 255}, Ink{170, 255}, Ink{40, 100}}},
                      InkCase{"NoCodeReadable", {Ink{0, 255}, Ink{0, 255}, Ink{0, 255}, Ink{0, 255}}, true}),
    [](const ::testing::TestParamInfo<InkCase>& info) { return std::string(info.param.name); });

TEST(CipherAreaAssembly, BytesOneTo109OfEachCodeAndOneTo110OfTheLast) {
    std::vector<std::uint8_t> payloads(2000, 0xEE);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 500; ++i) payloads[500 * k + i] = static_cast<std::uint8_t>(k * 64 + i % 64);
    const CipherArea area = AssembleCipherArea(payloads.data());
    for (std::size_t at = 0; at < 437; ++at) {
        const std::size_t k = std::min<std::size_t>(at / 109, 3);
        const std::size_t i = at - 109 * k + 1;  // byte of payload k
        ASSERT_EQ(area.bytes[at], payloads[500 * k + i]) << at;
    }
    EXPECT_EQ(area.bytes[437], 0);
    EXPECT_EQ(area.bytes[438], 0);
    EXPECT_EQ(area.bytes[439], 0);
    EXPECT_EQ(area.bytes[109], payloads[500 + 1]) << "code 0's 110th byte is not kept";
}
