// The engine's scanner, Han Xin and glyph side, driven through the tests' stand-in engine over invoice
// pages drawn with zint's Han Xin symbols: the fields from the result file, the cipher area decoded
// from the codes and equal to the one drawn, the names, the glyphs of a printed cipher, the pages it
// cannot read, and sheets taken from SANE's test backend.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/ResultFile.h"
#include "platform/text/TextCodec.h"
#include "tests/platform/recognition/GlyphCheck.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/ResultFileEngine.h"

using namespace platform::recognition;
namespace rr = platform::recognition::recognition_record;

namespace {

// Fixture shared by the tests below, ScannedSheet included. GoogleTest builds a new one for each
// test, so each gets its own directory and engine and no page or decoded area carries over.
class Engine : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running. It applies to each test on this fixture,
    // even those that draw no symbols.
    void SetUp() override {
        if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    }

    // A request record for the image (empty: the scanner) with its temporary page path.
    std::vector<std::uint8_t> Request(const std::string& image) {
        std::vector<std::uint8_t> record(kRecognitionRecordSize, 0);
        PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(image));
        PutText(record.data(), rr::kTempPath, dir.Path() + "/page-temp.tif");
        // The seal goes in last because SealWord is computed from the record, paths included.
        // Recognise reuses the field: the tests read its first two bytes back as result flags.
        PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(SealWord(record.data())));
        return record;
    }
    // Record text is GBK while the page's values are UTF-8, so it is converted before comparing.
    std::string Field(const std::vector<std::uint8_t>& record, Field f) {
        return platform::text::GbkToUtf8(GetText(record.data(), f));
    }
    // Takes the page by value, so setting resultFile leaves the caller's copy alone. The check is
    // EXPECT because ASSERT macros need a function returning void.
    std::string Page(invoicepages::InvoicePage page, const std::string& name = "A0001.tif", bool resultFile = true) {
        page.resultFile = resultFile;
        std::string error;
        const std::string path = dir.Path() + "/" + name;
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        return path;
    }

    testsupport::TempDir dir;
    invoicepages::ResultFileEngine engine{EngineOptions{{}, {}, [](const std::string& p) { return p; }, {}, {}}};
};

TEST_F(Engine, AnAntiCounterfeitPageGivesItsFieldsAndItsCipherArea) {
    invoicepages::InvoicePage page;
    page.cipherArea = invoicepages::MakeCipherArea(7);
    auto record = Request(Page(page));
    ASSERT_EQ(engine.Recognise(record.data()), kRecognised) << engine.LastError();
    EXPECT_EQ(Field(record, rr::kCode), page.code);
    EXPECT_EQ(Field(record, rr::kNumber), page.number);
    EXPECT_EQ(Field(record, rr::kDate), page.date);
    EXPECT_EQ(Field(record, rr::kBuyerId), page.buyerId);
    EXPECT_EQ(Field(record, rr::kAmount), page.amount);
    // The first byte says the page carries codes, the second that they were decoded. Here they are
    // 1 and 1; a damaged code gives 1 and 0, an ordinary page 0 and 0.
    EXPECT_EQ(record[rr::kFlags], 1);
    EXPECT_EQ(record[rr::kFlags + 1], 1);
    std::array<std::uint8_t, kCipherAreaSize> area{};
    ASSERT_TRUE(engine.DecodedCipherArea(area.data()));
    EXPECT_EQ(area, page.cipherArea);
    // Filled with 0xEE so that a zero found later must have been written by Details, not left over
    // from the buffer's creation.
    std::vector<std::uint8_t> detail(kDetailRecordSize, 0xEE);
    // The third argument points into the area filled by DecodedCipherArea, so that call has to
    // come first.
    EXPECT_EQ(engine.Details(record.data(), detail.data(), area.data() + 390, 3), 0);
    EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data(), detail_record::kBuyerName)), page.buyerName);
    EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data(), detail_record::kSellerName)), page.sellerName);
    // Line offsets such as kLineName count from the start of a line; line n, from zero, begins at
    // kLines + n * kLineSize.
    EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data() + detail_record::kLines, detail_record::kLineName)), "办公用品");
    EXPECT_EQ(detail[detail_record::kLines + detail_record::kLineSize], 0) << "the second line is empty";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/page-temp.tif")) << "nothing left for the caller to decode";
}

// The text fields come from the result file and stay empty without it, while both flags are still
// 1 because the codes are read from the image.
TEST_F(Engine, APageWithoutResultFileIsReadForItsCodesAlone) {
    invoicepages::InvoicePage page;
    page.cipherArea = invoicepages::MakeCipherArea(8);
    auto record = Request(Page(page, "A0001.tif", false));
    ASSERT_EQ(engine.Recognise(record.data()), kRecognised);
    EXPECT_EQ(Field(record, rr::kCode), "");
    EXPECT_EQ(Field(record, rr::kAmount), "");
    EXPECT_EQ(record[rr::kFlags], 1);
    EXPECT_EQ(record[rr::kFlags + 1], 1);
}

TEST_F(Engine, AnOrdinaryPageGivesItsPrintedCipherAndGlyphs) {
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(3);
    page.confidence = 9;
    auto record = Request(Page(page));
    ASSERT_EQ(engine.Recognise(record.data()), kRecognised);
    EXPECT_EQ(Field(record, rr::kCipher), page.cipher);
    EXPECT_EQ(record[rr::kFlags], 0);
    EXPECT_EQ(record[rr::kFlags + 1], 0);
    std::array<std::uint8_t, kCipherAreaSize> area{};
    EXPECT_FALSE(engine.DecodedCipherArea(area.data()));

    // Cells count from zero, so 0 and 83 are the ends of the 84-character cipher and 84, tried
    // after the loop, is the first one outside it.
    for (int cell : {0, 20, 21, 83}) {
        const auto glyph = recognitiontest::CellGlyph(engine, cell);
        // Must be fatal: the lines below index into the glyph, which is empty when the cell has
        // none.
        ASSERT_FALSE(glyph.empty()) << cell;
        EXPECT_EQ(glyph[glyph_record::kCharacter], static_cast<std::uint8_t>(page.cipher[static_cast<std::size_t>(cell)]));
        EXPECT_EQ(glyph[glyph_record::kCharacter + 1], 9);
        EXPECT_EQ(GetInt32(glyph.data(), glyph_record::kConfident), 1);
    }
    EXPECT_TRUE(recognitiontest::CellGlyph(engine, 84).empty()) << "past the cipher";
}

TEST_F(Engine, TheResultFilesVerdictIsTheSheetResult) {
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(4);
    page.result = kPhotocopy;
    auto record = Request(Page(page));
    EXPECT_EQ(engine.Recognise(record.data()), kPhotocopy);
}

TEST_F(Engine, UnreadableCodesLeaveThePageForTheCaller) {
    invoicepages::InvoicePage page;
    page.cipherArea = invoicepages::MakeCipherArea(9);
    const std::string path = Page(page);
    // Blot out the middle of the second code.
    ASSERT_EQ(testsupport::RunCommand("convert " + path + " -fill white -draw 'rectangle 1600,350 1750,480' " + path).exitCode, 0);
    auto record = Request(path);
    // A damaged code doesn't fail the sheet. Recognise still succeeds, and only the second flag
    // drops to 0.
    ASSERT_EQ(engine.Recognise(record.data()), kRecognised);
    EXPECT_EQ(record[rr::kFlags], 1);
    EXPECT_EQ(record[rr::kFlags + 1], 0);
    // The whole page is left at the temporary path, whereas a page whose codes were decoded leaves
    // no file there.
    EXPECT_EQ(testsupport::RunCommand("identify -format '%m %w %h' " + dir.Path() + "/page-temp.tif").out, "TIFF 2400 1400");
}

TEST_F(Engine, RefusesABadSealAndUnreadableFiles) {
    auto record = Request(dir.Path() + "/none.tif");
    // Flipping one bit after sealing breaks the match. The image is missing too, so kRefused
    // rather than kEndOfRun shows that the seal is checked first.
    record[rr::kFlags] ^= 1;
    EXPECT_EQ(engine.Recognise(record.data()), kRefused);
    record = Request(dir.Path() + "/none.tif");
    EXPECT_EQ(engine.Recognise(record.data()), kEndOfRun) << "the series of images has ended";
    // This file exists but holds no image, which gives kUnreadable; only a missing file ends the
    // run.
    record = Request(dir.Write("broken.tif", "II*\0 not a page"));
    EXPECT_EQ(engine.Recognise(record.data()), kUnreadable);
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(5);
    const std::string path = Page(page);
    // Has to follow Page, which writes a result file of its own. The valid first line doesn't save
    // the page: one unknown key makes it unreadable.
    dir.Write("A0001.rec", "result=0\nnonsense=1\n");
    record = Request(path);
    EXPECT_EQ(engine.Recognise(record.data()), kUnreadable);
    EXPECT_NE(engine.LastError().find("unknown key"), std::string::npos);
}

// One scanner outcome: the name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores; readStatus configures the backend, and expected is Recognise's
// return value.
struct ScanCase {
    const char* name;
    const char* readStatus;
    int expected;
};

class ScannedSheet : public Engine, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScannedSheet, ComesFromTheScannerLayer) {
    // The fixture has already built the engine by now, so the scanner setup must take effect when
    // Recognise runs. The backend stays alive until the test ends.
    scannertest::SaneTestBackend backend(scannertest::SaneTestBackend::Conf("Solid white", GetParam().readStatus));
    auto record = Request("");
    EXPECT_EQ(engine.Recognise(record.data()), GetParam().expected) << engine.LastError();
    const bool scanned = GetParam().expected == kRecognised;
    // Checks both directions: a successful scan leaves its page at the temporary path, and a
    // failed one must leave no file there.
    EXPECT_EQ(std::filesystem::exists(dir.Path() + "/page-temp.tif"), scanned);
    if (scanned) {
        EXPECT_EQ(record[rr::kFlags], 0) << "a white sheet holds no codes";
    }
}

// An empty feeder and a cancelled scan both count as the normal end of a run, while a jam and a
// device error each keep a result of their own.
INSTANTIATE_TEST_SUITE_P(Statuses, ScannedSheet,
                         ::testing::Values(ScanCase{"Page", "Default", kRecognised},
                                           ScanCase{"FeederEmpty", "SANE_STATUS_NO_DOCS", kEndOfRun},
                                           ScanCase{"Cancelled", "SANE_STATUS_CANCELLED", kEndOfRun},
                                           ScanCase{"Jammed", "SANE_STATUS_JAMMED", kPaperJam},
                                           ScanCase{"DeviceError", "SANE_STATUS_IO_ERROR", kScannerFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
