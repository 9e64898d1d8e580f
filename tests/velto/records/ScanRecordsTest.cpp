// Layouts of the recognition and detail records as the engine sees the bytes, and the field checks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tests/velto/records/ScanOracle.h"
#include "velto/records/ScanRecords.h"

using namespace velto::scan;

namespace {
// Pins down the byte layout of the scan records by writing through their setters and reading the
// raw bytes, and checks the routines that judge IDs, amounts, paths and glyph sizes. BytesAt
// returns a stretch of a record with any NULs in it, which lets a test see terminators, cleared
// remains and neighbouring fields. The seal word is compared with the Python oracle, which is fed
// the start value and the path as the record holds it. The offsets are a contract: moving a field
// breaks the expectations that name its place.
std::string BytesAt(const unsigned char* data, std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(data) + offset, n);
}
}  // namespace

TEST(RecognitionRecord, FieldsLieAtTheirOffsets) {
    RecognitionRecord r;
    struct Case { void (RecognitionRecord::*set)(std::string_view); std::size_t offset; } cases[] = {
        {&RecognitionRecord::SetCipher, 0},        {&RecognitionRecord::SetCode, 124},
        {&RecognitionRecord::SetNumber, 140},      {&RecognitionRecord::SetDate, 156},
        {&RecognitionRecord::SetBuyerId, 164},     {&RecognitionRecord::SetSellerId, 186},
        {&RecognitionRecord::SetAmount, 208},      {&RecognitionRecord::SetTax, 256},
        {&RecognitionRecord::SetMachineNumber, 320}, {&RecognitionRecord::SetSourceImagePath, 336},
        {&RecognitionRecord::SetTempImagePath, 592},
    };
    for (const Case& c : cases) {
        r.Clear();
        (r.*c.set)("190801");
        EXPECT_EQ(BytesAt(r.Data(), c.offset, 7), std::string("190801\0", 7)) << c.offset;
    }
    r.Clear();
    r.SetFlags(-2);
    EXPECT_EQ(BytesAt(r.Data(), 848, 4), "\xfe\xff\xff\xff");
    EXPECT_EQ(r.Flags(), -2);
    EXPECT_EQ(r.FlagByte(1), 0xff);
    EXPECT_EQ(BytesAt(r.Data(), 844, 4), std::string(4, '\0')) << "the address slot stays zero";
}

TEST(RecognitionRecord, LongTextsStopAtTheirWidthOnACharacterBoundary) {
    RecognitionRecord r;
    r.SetTax("9999999999");
    std::string gbk = platform::text::Utf8ToGbk("一二三四五六七八");  // 16 bytes
    // The code field runs from 124 to 140, leaving 15 bytes for text. The eighth character would
    // need byte 16, so seven characters, 14 bytes, are kept.
    r.SetCode(gbk);
    EXPECT_EQ(r.Code(), platform::text::Utf8ToGbk("一二三四五六七")) << "15 bytes and the NUL";
    r.SetNumber(std::string(40, '7'));
    EXPECT_EQ(r.Number(), std::string(15, '7'));
    EXPECT_EQ(r.Date(), "") << "the neighbour is untouched";
    std::string cipher(112, '+');
    r.SetCipher(cipher);
    EXPECT_EQ(r.Cipher(), cipher);
    // Four plus signs of the longer cipher would stay at 108 to 111 if the setter wrote just the
    // new text.
    r.SetCipher(std::string(108, '1'));
    EXPECT_EQ(BytesAt(r.Data(), 108, 5), std::string(5, '\0')) << "a shorter cipher leaves zeros behind it";
}

TEST(InvoiceDetailRecord, WideFieldsAndGoodsLines) {
    InvoiceDetailRecord d;
    d.SetBuyerName(u"购方企业");
    EXPECT_EQ(BytesAt(d.Data(), 0, 4), "\x2d\x8d\xb9\x65") << "UTF-16LE";
    d.SetSellerName(std::u16string(200, u'销'));
    // 129 characters fill 258 bytes; the zero unit at 514 ends the text, right before the goods
    // lines at 516.
    EXPECT_EQ(d.SellerName().size(), 129u);
    EXPECT_EQ(BytesAt(d.Data(), 514, 2), std::string(2, '\0'));
    d.SetLineName(0, u"办公用品");
    d.SetLineUnit(0, u"箱");
    d.SetLineQuantity(0, "12.5");
    d.SetLineQuantity(19, "3");
    EXPECT_EQ(BytesAt(d.Data(), 516 + 320, 5), std::string("12.5\0", 5));
    EXPECT_EQ(BytesAt(d.Data(), 516 + 256, 2), "\xb1\x7b");
    EXPECT_EQ(BytesAt(d.Data(), 516 + 19 * 344 + 320, 2), std::string("3\0", 2));
    EXPECT_FALSE(d.LineEmpty(0));
    EXPECT_TRUE(d.LineEmpty(1));
    d.SetLineUnit(2, std::u16string(40, u'x'));
    EXPECT_EQ(d.LineUnit(2).size(), 31u);
    EXPECT_TRUE(d.LineName(3).empty()) << "the next line is untouched";
}

TEST(ScanInvoiceRecord, StartsWithoutResultAndCutsTexts) {
    ScanInvoiceRecord r;
    EXPECT_EQ(r.rzjg, kNoResult);
    SetFieldText(r.operatorCode, std::string(30, 'a'));
    EXPECT_EQ(FieldText(r.operatorCode), std::string(15, 'a'));
    SetFieldText(r.bdjg, "000000000");
    EXPECT_EQ(FieldText(r.bdjg), "000000000");
}

TEST(FieldChecks, TaxpayerIdLength) {
    // Lengths 15 to 20 pass, both ends included; null gives 0 like an empty text.
    struct Case { const char* id; int expected; } cases[] = {
        {"12345678901234", 0}, {"123456789012345", 1}, {"12345678901234567890", 1}, {"123456789012345678901", 0},
        {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(CheckTaxpayerIdLength(c.id), c.expected) << (c.id ? c.id : "null");
}

TEST(FieldChecks, AmountTextAndTheNegativeFlag) {
    // Accepted texts have up to nine digits, a point and exactly two decimals; the digits before
    // the point may be missing. A leading minus is refused too but sets the flag, while a minus
    // further in leaves it 0.
    struct Case { const char* text; int result; int flagAfter; } cases[] = {
        {"100.00", 1, 0},      {".50", 1, 0},         {"123456789.00", 1, 0}, {"1234567890.00", 0, 0},
        {"100.0", 0, 0},       {"100.000", 0, 0},     {"100", 0, 0},          {"1.0.0", 0, 0},
        {"1a.00", 0, 0},       {"", 0, 0},            {"-100.00", 0, 1},      {"100.-00", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 7 shows that the flag is written in each case, also when it ends as 0.
        int flag = 7;
        EXPECT_EQ(CheckAmountText(c.text, &flag), c.result) << c.text;
        EXPECT_EQ(flag, c.flagAfter) << c.text;
    }
    EXPECT_EQ(CheckAmountText("-5.00"), 0) << "without a flag nothing else changes";
}

TEST(FieldChecks, PathHelpers) {
    testsupport::TempDir dir;
    std::string file = dir.Path() + "/FPIMG/a/b/0123456789abcdef.tif";
    EXPECT_EQ(CreatePathDirectories(file.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/FPIMG/a/b"));
    EXPECT_EQ(CreatePathDirectories(file.c_str()), 1) << "existing folders are fine";
    std::string blocked = dir.Write("plain-file", "x") + "/sub/x.tif";
    EXPECT_EQ(CreatePathDirectories(blocked.c_str()), 0);

    char out[64];
    struct Case { const char* path; bool ok; const char* parent; } cases[] = {
        {"C:\\VUDIZI\\FPIMG\\", true, "C:\\VUDIZI\\"}, {"C:\\VUDIZI\\FPIMG", true, "C:\\VUDIZI\\"},
        {"C:\\a\\b\\file.txt", true, "C:\\a\\b\\"},   {"C:\\a\\b\\", true, "C:\\a\\"},
        {"/tmp/a/b.tif", true, "/tmp/a/"},            {"name", false, ""},
        {"file.txt", false, ""},                      {"C:\\", false, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParentDirectory(c.path, out, sizeof out), c.ok) << c.path;
        if (c.ok) {
            EXPECT_STREQ(out, c.parent);
        }
    }
    char tiny[4] = "abc";
    EXPECT_FALSE(ParentDirectory("C:\\VUDIZI\\x", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "abc") << "a failure leaves the buffer untouched";
}

TEST(RecognitionRecord, SealWordAgreesWithTheOracle) {
    struct Case { const char* name; std::string path; std::uint16_t start; } cases[] = {
        {"scanner sheet: empty path", "", 0x5A3C},
        {"image file", "C:\\VAVER\\FIMG\\A0001.tif", 0x5A3C},
        {"odd length", "abc", 0x0000},
        {"GBK path", platform::text::Utf8ToGbk("D:\\扫描\\发票0001.tif"), 0xFFFF},
        {"full field", std::string(255, '\x7f'), 0x1234},
    };
    std::vector<scan_test::Query> queries;
    std::vector<std::string> ours;
    for (const Case& c : cases) {
        RecognitionRecord r;
        r.SetSourceImagePath(c.path);
        r.SetCipher("1234");
        SealRecognitionRecord(r, c.start);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<std::uint32_t>(r.Flags()));
        ours.push_back(hex);
        EXPECT_EQ(SealWordOf(r, c.start), static_cast<std::uint32_t>(r.Flags())) << c.name;
        EXPECT_EQ(r.Cipher(), "1234") << "only the word at 848 changes";
        // The oracle takes the start value low byte first, then the path as read back from the
        // record.
        std::string arg;
        arg += static_cast<char>(c.start & 0xFF);
        arg += static_cast<char>(c.start >> 8);
        queries.push_back({"seal", arg + r.SourceImagePath()});
    }
    const auto answers = scan_test::AskOracle(queries);
    ASSERT_EQ(answers.size(), queries.size()) << "python3 oracle failed";
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(ours[i], answers[i]) << cases[i].name;
    // The low half is the start value 5a3c, and the high half a5c3 is its bitwise complement.
    EXPECT_EQ(ours[0], "a5c35a3c") << "256 zero bytes leave the start value";
}

TEST(RecognitionRecord, ResultFlagBytes) {
    RecognitionRecord r;
    EXPECT_FALSE(r.IsAntiCounterfeit());
    r.SetFlagByte(RecognitionRecord::kAntiCounterfeitFlag, 2);
    EXPECT_TRUE(r.IsAntiCounterfeit());
    EXPECT_EQ(r.Flags(), 2) << "the whole word goes to the decoder as its mode";
    EXPECT_FALSE(r.EngineDecodedArea());
    r.SetFlagByte(RecognitionRecord::kEngineAreaFlag, 1);
    EXPECT_TRUE(r.EngineDecodedArea());
    r.SetFlagByte(RecognitionRecord::kEngineAreaFlag, 3);
    EXPECT_FALSE(r.EngineDecodedArea()) << "only 1 means the engine decoded the area";
}

TEST(CipherArea, PartsAndHzmwText) {
    CipherArea area;
    for (std::size_t i = 0; i < CipherArea::kSize; ++i) area.bytes[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(area.CipherBytes(), area.bytes.data());
    // i * 7 wraps at 256, so the parts can be told by their first byte: 54 * 7 = 378 leaves 122,
    // and 390 * 7 = 2730 leaves 170.
    EXPECT_EQ(area.HzmwBytes()[0], static_cast<std::uint8_t>(54 * 7));
    EXPECT_EQ(area.Block()[0], static_cast<std::uint8_t>(390 * 7));
    const std::string hzmw = area.HzmwText();
    ASSERT_EQ(hzmw.size(), 672u);
    std::string expected = testsupport::ToHex(std::string(reinterpret_cast<const char*>(area.HzmwBytes()), 336));
    for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hzmw, expected);
}

TEST(GlyphRecord, BitmapSizeFromTheEngineIsChecked) {
    // A row takes the width divided by 8, rounded up: 64 by 256 is 8 * 256 = 2048 bytes, 65 by 227
    // is 9 * 227 = 2043, and one more row makes 2052.
    struct Case { const char* name; int width, height; bool fits; } cases[] = {
        {"20 x 30", 20, 30, true},          {"exactly 2048 bytes", 64, 256, true},
        {"one row too many", 64, 257, false}, {"wide: 9 bytes a row", 65, 227, true},
        {"wide: 9 bytes a row, too tall", 65, 228, false}, {"zero width", 0, 10, false},
        {"zero height", 10, 0, false},      {"largest values", 65535, 65535, false},
    };
    for (const Case& c : cases) {
        GlyphRecord g;
        g.Prepare(3 * 21 + 4);
        // The sizes go straight into the record, past SetGlyph, as if the engine had written them.
        // Copying the first two bytes of an int takes its low half on a little-endian machine.
        std::memcpy(g.Data() + 32, &c.width, 2);
        std::memcpy(g.Data() + 34, &c.height, 2);
        EXPECT_EQ(g.BitmapFits(), c.fits) << c.name;
        if (!c.fits) {
            EXPECT_FALSE(g.Ink(0, 0)) << c.name;
        }
    }
    GlyphRecord g;
    g.Prepare(67);
    EXPECT_EQ(g.CellIndex(), 67);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Data()), 8), std::string("\0\0\0\0C\0\0\0", 8));
    // Twelve columns need two bytes a row, the highest bit being the leftmost pixel. Ink(9, 1)
    // reads byte 2 + 1 = 3, which is 0x40; Ink(12, 2) is false although its bit in the last FF is
    // set.
    const std::uint8_t bits[] = {0x80, 0x01, 0x00, 0x40, 0xFF, 0xFF};
    ASSERT_TRUE(g.SetGlyph(12, 3, bits, sizeof bits));
    EXPECT_EQ(g.Width(), 12);
    EXPECT_EQ(g.Height(), 3);
    EXPECT_TRUE(g.Ink(0, 0));
    EXPECT_FALSE(g.Ink(1, 0));
    EXPECT_TRUE(g.Ink(9, 1)) << "second row, second byte, bit 6";
    EXPECT_TRUE(g.Ink(11, 2));
    EXPECT_FALSE(g.Ink(12, 2)) << "outside the width";
    EXPECT_FALSE(g.Ink(0, 3)) << "outside the height";
    // The stated length is far beyond the six bytes of the array, so the refusal has to come
    // before anything is copied.
    EXPECT_FALSE(g.SetGlyph(64, 257, bits, 64 * 257)) << "more than the bitmap holds";
    EXPECT_FALSE(g.SetGlyph(12, 3, bits, 5)) << "short source";
    EXPECT_EQ(g.Width(), 12) << "a refused glyph leaves the record";
    g.SetCharacter('>', 90);
    EXPECT_EQ(g.Character(), '>');
    EXPECT_EQ(g.Confidence(), 90);
    EXPECT_EQ(g.Data()[12], '>');
}
