// The recognition result file: a whole file read back as written, and every kind of damage refusing
// the file with the line it is on.
#include <gtest/gtest.h>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/ResultFile.h"
#include "velto/records/ScanRecords.h"

using namespace platform::recognition;

namespace {

// The engine's offsets and the program's view of the same records must agree.
using velto::scan::RecognitionRecord;
// Compared at compile time, so moving a field on one side alone stops the build instead of showing
// up later as shifted text.
static_assert(RecognitionRecord::kSize == kRecognitionRecordSize);
static_assert(RecognitionRecord::kCodeOffset == recognition_record::kCode.offset);
static_assert(RecognitionRecord::kAmountWidth == recognition_record::kAmount.width);
static_assert(RecognitionRecord::kSourcePathOffset == recognition_record::kSourcePath.offset);
static_assert(RecognitionRecord::kTempPathOffset == recognition_record::kTempPath.offset);
static_assert(RecognitionRecord::kFlagsOffset == recognition_record::kFlags);
static_assert(velto::scan::InvoiceDetailRecord::kSize == kDetailRecordSize);
static_assert(velto::scan::InvoiceDetailRecord::kLinesOffset == detail_record::kLines);

RecognitionResult Full() {
    RecognitionResult r;
    r.result = 5;
    r.kind = 2;
    r.cipher = "0123456789+-*/<>";
    r.code = "1100192130";
    r.number = "00000001";
    r.date = "190815";
    r.buyerId = "91110108MA01DEMO8X";
    r.sellerId = "91310115MA1H7XYZ2Q";
    r.amount = "-1000.00";
    r.tax = "130.00";
    r.machine = "499099123456";
    // One entry per character of the 16-character cipher, since the parser refuses any other
    // count. The file gives each entry two hexadecimal digits, so 255 is the largest value the
    // round trip can carry.
    r.confidence = std::vector<int>(16, 0);
    r.confidence[3] = 255;
    r.cipherBox = CipherBox{10, 20, 300, 400};
    r.buyerName = "北京演示&科技有限公司";
    r.sellerName = "上海样例贸易有限公司";
    r.goods = {{"办公用品", "批", "1"}, {"纸", "箱", "2.5"}};
    return r;
}

TEST(ResultFile, ReadsBackWhatWasWritten) {
    std::string error;
    auto read = ParseRecognitionResult(FormatRecognitionResult(Full()), error);
    ASSERT_TRUE(read.has_value()) << error;
    const RecognitionResult w = Full();
    EXPECT_EQ(read->result, w.result);
    EXPECT_EQ(read->kind, w.kind);
    EXPECT_EQ(read->cipher, w.cipher);
    EXPECT_EQ(read->machine, w.machine);
    EXPECT_EQ(read->amount, w.amount);
    EXPECT_EQ(read->confidence, w.confidence);
    ASSERT_TRUE(read->cipherBox.has_value());
    // Height is the last of four different numbers, so a box written and parsed in different
    // orders would not give 400 here.
    EXPECT_EQ(read->cipherBox->height, 400);
    EXPECT_EQ(read->buyerName, w.buyerName);
    ASSERT_EQ(read->goods.size(), 2u);
    EXPECT_EQ(read->goods[1].quantity, "2.5");
}

TEST(ResultFile, CommentsBlankLinesAndCrLfAreAccepted) {
    std::string error;
    // The carriage return before each line feed has to be dropped, or the code would come back
    // with eleven characters. The keys also stand in another order than result first, and the
    // fields left out are no error.
    auto read = ParseRecognitionResult("# a page\r\n\r\ncode=3302191130\r\nresult=0\r\n", error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->code, "3302191130");
}

// The text is a std::string rather than a C string because one case carries a NUL byte in the
// middle.
struct BadCase {
    const char* name;
    std::string text;
    const char* message;
};

class RefusedFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusedFile, NamesTheFault) {
    std::string error;
    EXPECT_FALSE(ParseRecognitionResult(GetParam().text, error).has_value());
    // The message is looked for as a part of the error, so a case may leave out the line number
    // and check only the wording.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Several cases stand just past a limit: 256 for a one-byte result, 16 characters for a code with
// 15 bytes of room, six confidence digits where four cipher characters need eight. The NUL case
// passes its length, 9 + 11 + 1 + 5 = 26 bytes, because a plain literal would end at the NUL; its
// literal is split so that the zeros after \0 are not taken into the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedFile,
    ::testing::Values(
        BadCase{"UnknownKey", "result=0\ncolour=red\n", "line 2: unknown key \"colour\""},
        BadCase{"NoEquals", "result\n", "line 1: no \"=\""},
        BadCase{"TwiceTheSameKey", "code=1\ncode=2\n", "\"code\" given twice"},
        BadCase{"ResultNotANumber", "result=x\n", "bad value of \"result\""},
        BadCase{"ResultTooLarge", "result=256\n", "bad value of \"result\""},
        BadCase{"CodeLongerThanItsField", "code=1234567890123456\n", "bad value of \"code\""},
        BadCase{"ChineseDateTooLong", "date=二〇一九年\n", "bad value of \"date\""},
        BadCase{"CipherOf124Characters", "cipher=" + std::string(124, '0') + "\n", "bad value of \"cipher\""},
        BadCase{"InvalidUtf8", "buyer_name=\xff\xfe\n", "bad value of \"buyer_name\""},
        BadCase{"BuyerNameOf128Characters", "buyer_name=" + std::string(128, 'a') + "\n", "bad value of \"buyer_name\""},
        BadCase{"GoodsWithoutUnit", "goods=paper\n", "bad value of \"goods\""},
        BadCase{"GoodsLine21", [] {
                    // Goods is the key that may repeat: twenty equal lines pass and the error
                    // falls on the twenty-first, where a second "code" is refused at once.
                    std::string t;
                    for (int i = 0; i < 21; ++i) t += "goods=a|b|1\n";
                    return t;
                }(), "line 21: bad value of \"goods\""},
        BadCase{"BoxOfThreeNumbers", "cipher_box=1,2,3\n", "bad value of \"cipher_box\""},
        BadCase{"BoxOfZeroWidth", "cipher_box=1,2,0,4\n", "bad value of \"cipher_box\""},
        BadCase{"ConfidenceShort", "cipher=0123\nconfidence=000000\n", "two digits per cipher character"},
        BadCase{"ConfidenceNotHex", "cipher=01\nconfidence=0G00\n", "not hexadecimal"},
        BadCase{"TooLarge", std::string(kMaxResultFileBytes + 1, '#'), "too large"},
        BadCase{"ValueEndingInCarriageReturn", "code=1100192130\r\r\n", "line 1: control character in the value of \"code\""},
        BadCase{"NulInAField", std::string("result=0\nnumber=0000\0" "0001\n", 26), "line 2: control character in the value of \"number\""},
        BadCase{"TabInAName", "buyer_name=a\tb\n", "control character in the value of \"buyer_name\""},
        BadCase{"EscapeInAGoodsLine", "goods=a|\x1b|1\n", "control character in the value of \"goods\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultFile, SitsBesideTheImage) {
    EXPECT_EQ(ResultFilePath("/a/b/A0001.tif"), "/a/b/A0001.rec");
    // The dot in the directory name must not be taken for the start of an extension; a file
    // without one just gets .rec added.
    EXPECT_EQ(ResultFilePath("/a/b.c/page"), "/a/b.c/page.rec");
}

TEST(EngineRecords, SealWordOfAnEmptyPathIsTheStartValue) {
    std::vector<std::uint8_t> record(kRecognitionRecordSize, 0);
    // The low half is the start value and the high half its complement: ~0x1234 is 0xEDCB in 16
    // bits.
    EXPECT_EQ(SealWord(record.data(), 0x1234), 0xEDCB1234u);
    // "ab" is the little-endian word 0x6261.
    PutText(record.data(), recognition_record::kSourcePath, "ab");
    // The text word is XORed into the low half before the complement is taken: 0x1234 ^ 0x6261 =
    // 0x7055, giving 0x8FAA7055.
    EXPECT_EQ(SealWord(record.data(), 0x1234), ((~(0x1234u ^ 0x6261u) & 0xFFFFu) << 16) | (0x1234u ^ 0x6261u));
}

TEST(EngineRecords, TextsAreCutAtACharacterBoundary) {
    // Filled with 0xAA rather than zero, so that a write running over into the next field can be
    // seen.
    std::vector<std::uint8_t> record(kRecognitionRecordSize, 0xAA);
    // 15 bytes of room: seven two-byte characters fit, the eighth does not.
    PutText(record.data(), recognition_record::kCode, "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1");
    EXPECT_EQ(GetText(record.data(), recognition_record::kCode).size(), 14u);
    EXPECT_EQ(record[recognition_record::kNumber.offset], 0xAA) << "the neighbour is untouched";
}

TEST(EngineRecords, CipherAreaTakes109BytesOfThreePayloadsAnd110OfTheLast) {
    // The high four bits of each byte name its payload and the low four its position modulo 16, so
    // a byte from the wrong payload or one place off does not match.
    std::vector<std::uint8_t> payloads(2000, 0);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 500; ++i) payloads[static_cast<std::size_t>(500 * k + i)] = static_cast<std::uint8_t>(16 * k + (i % 16));
    const auto area = AssembleCipherArea(payloads.data());
    for (std::size_t j = 0; j < 437; ++j) {
        // Byte 0 of each payload is skipped. Area byte 108 is payload 0 byte 109, and byte 109 is
        // payload 1 byte 1. At 436 the division gives 4, so the cap keeps payload 3 and i becomes
        // 436 - 327 + 1 = 110.
        const std::size_t k = std::min<std::size_t>(j / 109, 3), i = j - 109 * k + 1;
        ASSERT_EQ(area[j], payloads[500 * k + i]) << "byte " << j;
    }
    EXPECT_EQ(area[437], 0);
    EXPECT_EQ(area[439], 0);
}

}  // namespace
