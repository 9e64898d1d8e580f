// Layouts of the recognition and detail records as the engine sees the bytes, and the field checks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
#include "velto/scan/records/ScanRecords.h"

using namespace velto::scan;

namespace {
// Takes an explicit length so that zero bytes are compared too. Nothing checks the range: offset +
// n must stay within the record.
std::string BytesAt(const unsigned char* data, std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(data) + offset, n);
}
}  // namespace

TEST(RecognitionRecord, FieldsLieAtTheirOffsets) {
    RecognitionRecord r;
    // Pointers to the setters let one loop check all the text fields against their offsets.
    struct Case { void (RecognitionRecord::*set)(std::string_view); std::size_t offset; } cases[] = {
        {&RecognitionRecord::SetCipher, 0},        {&RecognitionRecord::SetCode, 124},
        {&RecognitionRecord::SetNumber, 140},      {&RecognitionRecord::SetDate, 156},
        {&RecognitionRecord::SetBuyerId, 164},     {&RecognitionRecord::SetSellerId, 186},
        {&RecognitionRecord::SetAmount, 208},      {&RecognitionRecord::SetTax, 256},
        {&RecognitionRecord::SetMachineNumber, 320}, {&RecognitionRecord::SetSourceImagePath, 336},
        {&RecognitionRecord::SetTempImagePath, 592},
    };
    for (const Case& c : cases) {
        // Clearing first keeps text written by an earlier case from hiding a setter that writes to
        // the wrong place.
        r.Clear();
        (r.*c.set)("190801");
        // Seven bytes cover the six digits and the NUL. The expected string needs its length
        // spelled out, as a plain literal would end at the NUL.
        EXPECT_EQ(BytesAt(r.Data(), c.offset, 7), std::string("190801\0", 7)) << c.offset;
    }
    r.Clear();
    // -2 has a lowest byte that differs from the other three, fe ff ff ff, so the check fixes the
    // byte order as well as the offset 848.
    r.SetFlags(-2);
    EXPECT_EQ(BytesAt(r.Data(), 848, 4), "\xfe\xff\xff\xff");
    EXPECT_EQ(r.Flags(), -2);
    EXPECT_EQ(r.FlagByte(1), 0xff);
    EXPECT_EQ(BytesAt(r.Data(), 844, 4), std::string(4, '\0')) << "the address slot stays zero";
}

TEST(RecognitionRecord, LongTextsStopAtTheirWidthOnACharacterBoundary) {
    RecognitionRecord r;
    r.SetTax("9999999999");
    // The code field runs from 124 to 140, which leaves 15 bytes for text. Eight characters of two
    // bytes need 16, and cutting at 15 would split the last one, so seven characters (14 bytes)
    // remain.
    std::string gbk = platform::text::Utf8ToGbk("一二三四五六七八");  // 16 bytes
    r.SetCode(gbk);
    EXPECT_EQ(r.Code(), platform::text::Utf8ToGbk("一二三四五六七")) << "15 bytes and the NUL";
    r.SetNumber(std::string(40, '7'));
    EXPECT_EQ(r.Number(), std::string(15, '7'));
    EXPECT_EQ(r.Date(), "") << "the neighbour is untouched";
    std::string cipher(112, '+');
    r.SetCipher(cipher);
    EXPECT_EQ(r.Cipher(), cipher);
    // Bytes 108 to 111 held '+' from the cipher before. They must be zeroed, not just cut off by
    // one NUL, because the engine sees the raw bytes.
    r.SetCipher(std::string(108, '1'));
    EXPECT_EQ(BytesAt(r.Data(), 108, 5), std::string(5, '\0')) << "a shorter cipher leaves zeros behind it";
}

TEST(InvoiceDetailRecord, WideFieldsAndGoodsLines) {
    InvoiceDetailRecord d;
    d.SetBuyerName(u"购方企业");
    // The first two characters are U+8D2D and U+65B9, stored with the low byte first.
    EXPECT_EQ(BytesAt(d.Data(), 0, 4), "\x2d\x8d\xb9\x65") << "UTF-16LE";
    d.SetSellerName(std::u16string(200, u'销'));
    // 129 units take 258 bytes and end at 514, where the terminator fills the last two bytes
    // before the goods lines start at 516.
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
    // The 64 bytes between unit and quantity hold 31 units and the terminator.
    EXPECT_EQ(d.LineUnit(2).size(), 31u);
    EXPECT_TRUE(d.LineName(3).empty()) << "the next line is untouched";
}

TEST(ScanInvoiceRecord, StartsWithoutResultAndCutsTexts) {
    ScanInvoiceRecord r;
    EXPECT_EQ(r.rzjg, kNoResult);
    SetFieldText(r.operatorCode, std::string(30, 'a'));
    EXPECT_EQ(FieldText(r.operatorCode), std::string(15, 'a'));
    // Nine '0' characters are text, not NUL bytes, and must come back at full length.
    SetFieldText(r.bdjg, "000000000");
    EXPECT_EQ(FieldText(r.bdjg), "000000000");
}

// Lengths 15 to 20 pass, both ends included; the cases sit right on and beside the limits. A null
// pointer counts as a failure, like an empty text.
TEST(FieldChecks, TaxpayerIdLength) {
    struct Case { const char* id; int expected; } cases[] = {
        {"12345678901234", 0}, {"123456789012345", 1}, {"12345678901234567890", 1}, {"123456789012345678901", 0},
        {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(CheckTaxpayerIdLength(c.id), c.expected) << (c.id ? c.id : "null");
}

TEST(FieldChecks, AmountTextAndTheNegativeFlag) {
    struct Case { const char* text; int result; int flagAfter; } cases[] = {
        {"100.00", 1, 0},      {".50", 1, 0},         {"123456789.00", 1, 0}, {"1234567890.00", 0, 7},
        {"100.0", 0, 7},       {"100.000", 0, 7},     {"100", 0, 7},          {"1.0.0", 0, 7},
        {"1a.00", 0, 7},       {"", 0, 7},            {"-100.00", 0, 1},      {"100.-00", 0, 0},
    };
    for (const Case& c : cases) {
        // 7 is a value the check does not set, so it shows whether the flag was written: a good
        // amount sets 0, a leading minus sets 1 and still fails, and most other failures leave it
        // alone. "100.-00" fails but does set 0.
        int flag = 7;
        EXPECT_EQ(CheckAmountText(c.text, &flag), c.result) << c.text;
        EXPECT_EQ(flag, c.flagAfter) << c.text;
    }
    // The flag pointer may be left out, so the check has to cope without a place to report the
    // sign.
    EXPECT_EQ(CheckAmountText("-5.00"), 0) << "without a flag nothing else changes";
}

TEST(FieldChecks, PathHelpers) {
    testsupport::TempDir dir;
    // Only the folders in front of the last separator are created; the file name itself is not
    // turned into a folder.
    std::string file = dir.Path() + "/FPIMG/a/b/0123456789abcdef.tif";
    EXPECT_EQ(CreatePathDirectories(file.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/FPIMG/a/b"));
    EXPECT_EQ(CreatePathDirectories(file.c_str()), 1) << "existing folders are fine";
    // A plain file stands where a folder would be needed, so creation must fail and return 0.
    std::string blocked = dir.Write("plain-file", "x") + "/sub/x.tif";
    EXPECT_EQ(CreatePathDirectories(blocked.c_str()), 0);

    char out[64];
    // A trailing separator does not count as a level of its own: with or without it the parent is
    // the same. Both kinds of slash work, and a bare name has no parent.
    struct Case { const char* path; bool ok; const char* parent; } cases[] = {
        {"C:\\VUDIZI\\FPIMG\\", true, "C:\\VUDIZI"}, {"C:\\VUDIZI\\FPIMG", true, "C:\\VUDIZI"},
        {"/tmp/a/b.tif", true, "/tmp/a"},           {"name", false, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParentDirectory(c.path, out, sizeof out), c.ok) << c.path;
        if (c.ok) {
            EXPECT_STREQ(out, c.parent);
        }
    }
    // The parent needs nine characters and a NUL. With four bytes the call reports failure instead
    // of handing back a shortened path.
    char tiny[4];
    EXPECT_FALSE(ParentDirectory("C:\\VUDIZI\\x", tiny, sizeof tiny));
}
