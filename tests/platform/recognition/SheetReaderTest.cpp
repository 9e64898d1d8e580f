// The default engine reading invoice pages drawn by the page maker, against the truth they were drawn
// from: clean pages of every kind read exactly and confidently; degraded pages read every field
// exactly or mark it doubtful, never wrong and confident; a blank page and a photo of nothing are not
// recognised; every cipher cell answers a glyph and a confidence; pages drawn from seeds (values,
// fonts, print-layer shifts, CJK-font dates) and pages with a tick or a seal across a value have no
// field wrong and sure, and the marked field is doubtful.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "tests/platform/recognition/EngineTest.h"
#include "tests/platform/recognition/GlyphCheck.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageMarks.h"
#include "platform/recognition/SheetLayout.h"
#include "velto/records/CipherText.h"

using namespace platform::recognition;
namespace rr = platform::recognition::recognition_record;

namespace {

// Pairs a printed value with the place of its reading in the record. A flag of -1 cannot be used
// as a shift count, so the degraded test skips such an entry and ScorePage puts kMachineDoubt in
// its place.
struct Truth {
    const char* name;
    std::string value;
    Field field;
    int flag;  // the field's flag position, or -1 (machine number)
};

class Reading : public recognitiontest::EngineTest {
protected:
    // The record holds GBK and the drawn pages hold UTF-8, so a reading is converted before it is
    // compared.
    static std::string Text(const std::vector<std::uint8_t>& record, Field f) {
        return platform::text::GbkToUtf8(GetText(record.data(), f));
    }
    // Uses EXPECT because the ASSERT macros work only in functions returning void. The path is
    // returned even when drawing failed, so the test goes on and its later checks may fail as
    // well.
    std::string Draw(const invoicepages::InvoicePage& page, const std::string& name = "A0001.tif") {
        std::string error;
        const std::string path = dir.Path() + "/" + name;
        EXPECT_TRUE(invoicepages::WriteInvoicePage(page, path, error)) << error;
        return path;
    }
    static std::vector<Truth> Fields(const invoicepages::InvoicePage& page) {
        std::vector<Truth> fields{{"code", page.code, rr::kCode, 1},           {"number", page.number, rr::kNumber, 2},
                                  {"date", page.date, rr::kDate, 3},           {"buyer_id", page.buyerId, rr::kBuyerId, 4},
                                  {"seller_id", page.sellerId, rr::kSellerId, 5}, {"amount", page.amount, rr::kAmount, 6},
                                  {"tax", page.tax, rr::kTax, 7}};
        // An anti-counterfeit page has no cipher text to compare; its tests check the decoded
        // cipher area instead.
        if (!page.antiCounterfeit) fields.push_back({"cipher", page.cipher, rr::kCipher, 0});
        if (!page.machine.empty()) fields.push_back({"machine", page.machine, rr::kMachine, -1});
        return fields;
    }
};

// The seed settles only the cipher. The other values stay as the page maker sets them until a test
// changes them, so two seeds alone do not give two different codes or amounts.
invoicepages::InvoicePage Ordinary(unsigned seed) {
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.goods.clear();
    page.cipher = invoicepages::Make84Cipher(seed);
    return page;
}

struct CleanCase {
    const char* name;
    invoicepages::InvoicePage page;
};

// GoogleTest finds this overload by its argument and prints the name in failure messages; without
// it the parameter would be dumped as raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

// The cases differ in what changes the form of a value: ciphers of 84, 108 and 112 characters,
// codes of 10 and 12 digits, a machine number, negative amounts, and a page whose cipher is in
// codes instead of text.
std::vector<CleanCase> CleanCases() {
    std::vector<CleanCase> cases;
    cases.push_back({"Cipher84", Ordinary(3)});
    auto p108 = Ordinary(4);
    p108.cipher = invoicepages::CipherText108(invoicepages::MakeCipherArea(4));
    p108.code = "3302181130";
    p108.amount = "56789.01";
    p108.tax = "7382.57";
    cases.push_back({"Cipher108", p108});
    auto p112 = Ordinary(5);
    std::mt19937 random(5);
    p112.cipher.clear();
    // The alphabet has exactly 16 characters, so modulo 16 reaches each of them and nothing
    // beyond. The generator starts from a fixed seed and gives the same 112 characters on every
    // run.
    for (int i = 0; i < 112; ++i) p112.cipher += "0123456789+-*/<>"[random() % 16];
    p112.machine = "499000123456";
    p112.code = "144031900111";
    p112.look.font = 1;
    cases.push_back({"Cipher112WithMachineNumber", p112});
    auto red = Ordinary(6);
    red.amount = "-2400.00";
    red.tax = "-312.00";
    red.look.font = 2;
    cases.push_back({"RedLetter", red});
    invoicepages::InvoicePage anti;
    anti.cipherArea = invoicepages::MakeCipherArea(7);
    anti.goods = {{"办公用品", "批", "1"}, {"打印纸", "箱", "20"}};
    cases.push_back({"AntiCounterfeit", anti});
    return cases;
}

class CleanPages : public Reading, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanPages, ReadExactlyAndConfidently) {
    const invoicepages::InvoicePage& page = GetParam().page;
    if (page.antiCounterfeit && !testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    auto record = Request(Draw(page));
    ASSERT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
    for (const Truth& t : Fields(page)) EXPECT_EQ(Text(record, t.field), t.value) << t.name;
    // Zero means that no bit at all is set. That covers the machine number too, which has no flag
    // position in its Truth entry.
    EXPECT_EQ(engine->DoubtfulFields(), 0u);
    SheetReading reading;
    ASSERT_TRUE(engine->LastReading(reading));
    EXPECT_EQ(reading.DoubtNames(), "");
    if (page.antiCounterfeit) {
        EXPECT_EQ(record[rr::kFlags], 1);
        EXPECT_EQ(record[rr::kFlags + 1], 1);
        std::array<std::uint8_t, kCipherAreaSize> area{};
        // The area has to be decoded before the call to Details below, which is given a pointer to
        // byte 390 of it.
        ASSERT_TRUE(engine->DecodedCipherArea(area.data()));
        EXPECT_EQ(area, page.cipherArea);
        std::vector<std::uint8_t> detail(kDetailRecordSize, 0);
        ASSERT_EQ(engine->Details(record.data(), detail.data(), area.data() + 390, 3), 0);
        // Names and units in the detail record are UTF-16 and read with GetWide, while a line's
        // quantity is narrow text read with GetText.
        EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data(), detail_record::kBuyerName)), page.buyerName);
        EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(detail.data(), detail_record::kSellerName)), page.sellerName);
        for (std::size_t i = 0; i < page.goods.size(); ++i) {
            // Goods lines lie one after another at a fixed stride, and the field offsets used
            // below count from the start of a line, not of the record.
            const std::uint8_t* line = detail.data() + detail_record::kLines + detail_record::kLineSize * i;
            EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(line, detail_record::kLineName)), page.goods[i].name) << i;
            EXPECT_EQ(platform::text::Utf16ToUtf8(GetWide(line, detail_record::kLineUnit)), page.goods[i].unit) << i;
            EXPECT_EQ(GetText(line, detail_record::kLineQuantity), page.goods[i].quantity) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CleanPages, ::testing::ValuesIn(CleanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct DegradedCase {
    const char* name;
    invoicepages::Degradation look;
    bool mustRead;  // the page's form must be found and the sheet recognised
    bool antiCounterfeit = false;
};

// Puts all settings in one positional call, so that a row of the case table fits on a line.
// Several neighbouring parameters share a type, and a swapped pair would compile without
// complaint.
invoicepages::Degradation Look(int dpi, double scale, double skew, int offsetX, int offsetY, int font, double blur,
                               double noise, double flecks, bool oneBit, unsigned seed) {
    invoicepages::Degradation d;
    d.dpi = dpi, d.scale = scale, d.skewDegrees = skew, d.printOffsetX = offsetX, d.printOffsetY = offsetY;
    d.font = font, d.blur = blur, d.noise = noise, d.flecks = flecks, d.oneBit = oneBit, d.seed = seed;
    return d;
}

void PrintTo(const DegradedCase& c, std::ostream* os) { *os << c.name; }

class DegradedPages : public Reading, public ::testing::WithParamInterface<DegradedCase> {};

TEST_P(DegradedPages, ReadEveryFieldExactlyOrMarkItDoubtful) {
    // Shifting the seed by 20 keeps these ciphers apart from those of the clean cases, which use
    // seeds 3 to 6.
    auto page = Ordinary(GetParam().look.seed + 20);
    if (GetParam().antiCounterfeit) {
        if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
        page.antiCounterfeit = true;
        page.cipher.clear();
        page.cipherArea = invoicepages::MakeCipherArea(GetParam().look.seed);
        page.goods = {{"办公用品", "批", "3"}};
    }
    page.look = GetParam().look;
    // Adding 10000000 and cutting its leading 1 keeps the zeros in front, so the number has eight
    // digits: seed 1 gives 10007919, then 0007919, then 30007919.
    page.number = "3" + std::to_string(10000000 + GetParam().look.seed * 7919).substr(1);
    auto record = Request(Draw(page));
    const int result = engine->Recognise(record.data());
    if (GetParam().mustRead) {
        ASSERT_EQ(result, kRecognised) << engine->LastError();
    }
    // Reached only by cases that need not be read, since the assertion above ends the others.
    // Giving up is allowed here, but the record must then hold no code that a caller could take
    // for a reading.
    if (result != kRecognised) {
        EXPECT_EQ(Text(record, rr::kCode), "") << "nothing is handed over for a sheet not read";
        return;
    }
    const unsigned doubt = engine->DoubtfulFields();
    // Noise and blur excuse a doubt about the large numbers. The page with flecks has neither, but
    // it is kept out by mustRead being false.
    if (GetParam().mustRead && GetParam().look.noise == 0 && GetParam().look.blur == 0) {
        // Geometry alone (resolution, scale, skew, offset) leaves the large printed numbers sure.
        EXPECT_EQ(doubt & (1u << kFieldCode | 1u << kFieldNumber), 0u) << engine->LastError();
    }
    for (const Truth& t : Fields(page)) {
        if (t.flag < 0) continue;
        // The shift binds tighter than the mask, so this takes the single bit at the field's flag
        // position.
        const bool doubtful = (doubt >> t.flag & 1u) != 0;
        // A doubtful field passes whatever its text is. Only a wrong text without its doubt bit
        // fails, because nobody would be asked to look at it.
        EXPECT_TRUE(doubtful || Text(record, t.field) == t.value)
            << t.name << " read as \"" << Text(record, t.field) << "\" and taken as sure, printed \"" << t.value << "\"";
    }
}

// Most rows change one thing, so that a failure points to its cause, while "HeavyBlur" and
// "Everything" combine several. Each row has its own seed and therefore its own number and cipher.
// Skew and print offset are tried in both directions.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DegradedPages,
    ::testing::Values(DegradedCase{"Dpi200", Look(200, 1, 0, 0, 0, 0, 0, 0, 0, false, 1), true},
                      DegradedCase{"Dpi300", Look(300, 1, 0, 0, 0, 0, 0, 0, 0, false, 2), true},
                      DegradedCase{"Scale90", Look(254, 0.9, 0, 0, 0, 1, 0, 0, 0, false, 3), true},
                      DegradedCase{"Scale110", Look(254, 1.1, 0, 0, 0, 0, 0, 0, 0, false, 4), true},
                      DegradedCase{"SkewPlus2", Look(254, 1, 2, 0, 0, 0, 0, 0, 0, false, 5), true},
                      DegradedCase{"SkewMinus2", Look(254, 1, -2, 0, 0, 2, 0, 0, 0, false, 6), true},
                      DegradedCase{"PrintOffset40", Look(254, 1, 0, 40, -40, 0, 0, 0, 0, false, 7), true},
                      DegradedCase{"PrintOffsetBack", Look(254, 1, 0, -40, 40, 1, 0, 0, 0, false, 8), true},
                      DegradedCase{"OneBit", Look(254, 1, 0, 0, 0, 0, 0, 20, 0, true, 9), true},
                      DegradedCase{"Noise", Look(254, 1, 0, 0, 0, 0, 0, 45, 0, false, 10), true},
                      DegradedCase{"Flecks", Look(254, 1, 0, 0, 0, 0, 0, 0, 0.02, false, 11), false},
                      DegradedCase{"Blur", Look(254, 1, 0, 0, 0, 0, 2, 0, 0, false, 12), true},
                      DegradedCase{"HeavyBlur", Look(200, 1, 0, 0, 0, 2, 4, 10, 0, true, 13), false},
                      DegradedCase{"Everything", Look(200, 0.92, 1.5, 30, 25, 1, 1, 25, 0.005, true, 14), false},
                      DegradedCase{"AntiCounterfeitNoise", Look(254, 1, 0, 0, 0, 0, 0, 30, 0, false, 15), true, true},
                      DegradedCase{"AntiCounterfeitOffset", Look(254, 1, 0, -30, 30, 2, 1, 0, 0, false, 16), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A unified social credit code: 17 characters of its alphabet and the check character that makes
// the weighted sum a multiple of 31.
std::string CreditCode(std::mt19937& random) {
    // The place of a character in this string is its value in the sum. I, O, S, V and Z are left
    // out, which leaves 31 characters; reordering or adding one would break the check character.
    static const std::string alphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";
    // Each weight is three times the one before, modulo 31: 27 * 3 = 81 gives 19.
    static const int weights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
    std::string id;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        // The first two characters are drawn from the digits alone, the other fifteen from the
        // whole alphabet.
        const int v = static_cast<int>(random() % (i < 2 ? 10 : 31));
        id += alphabet[static_cast<std::size_t>(v)];
        sum += v * weights[i];
    }
    // The outer modulo turns 31 into 0 when the sum is already a multiple of 31; without it the
    // index would run past the alphabet. A sum of 40 leaves 9, so the check value is 22, the
    // letter N, and 40 + 22 = 62.
    return id + alphabet[static_cast<std::size_t>((31 - sum % 31) % 31)];
}

// Returns text and not a number, because leading zeros count in codes and invoice numbers.
std::string Digits(std::mt19937& random, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
}

// Per field of a page: read exactly and sure, doubtful, or wrong and taken as sure.
struct Score {
    // Every field of a page goes into exactly one of the three counts, so together they give the
    // number of fields compared.
    int exact = 0, doubtful = 0, wrongAndSure = 0;
    std::string wrong;  // which, for the message
};

class Scored : public Reading {
protected:
    // The path comes apart from the page because marks may have been added to the file after
    // drawing, while the page still holds the values as printed. The engine keeps the doubt bits
    // of this reading, and callers ask it for them afterwards.
    Score ScorePage(const invoicepages::InvoicePage& page, const std::string& path) {
        Score score;
        auto record = Request(path);
        // A sheet that was not recognised counts as doubtful in all its fields: nothing was read,
        // but nothing was taken as sure either.
        if (engine->Recognise(record.data()) != kRecognised) {
            score.doubtful = static_cast<int>(Fields(page).size());
            return score;
        }
        const unsigned doubt = engine->DoubtfulFields();
        for (const Truth& t : Fields(page)) {
            const int bit = t.flag >= 0 ? t.flag : kMachineDoubt;
            // Doubt is looked at first, so a field that is read correctly but marked doubtful does
            // not count as exact.
            if ((doubt >> bit & 1u) != 0) ++score.doubtful;
            else if (Text(record, t.field) == t.value) ++score.exact;
            else ++score.wrongAndSure, score.wrong += std::string(t.name) + " read \"" + Text(record, t.field) + "\" for \"" + t.value + "\"; ";
        }
        return score;
    }
};

// Pages whose values, fonts and placement come from seeds the reader was not shaped on: values in
// the left part of their windows or shifted by the print layer, other fonts, the date's digits in
// a CJK font and its characters apart or close.
TEST_F(Scored, SeededPagesHaveNoFieldWrongAndSure) {
    for (unsigned seed : {101u, 303u, 505u, 606u}) {
        // One generator feeds all the values below, and each draw moves it on. Adding or removing
        // a draw changes whatever is drawn after it, and so the page that a seed stands for.
        std::mt19937 random(seed);
        auto page = Ordinary(seed);
        page.code = Digits(random, random() % 2 ? 10 : 12);
        page.number = Digits(random, 8);
        // Year 20 to 25, month 01 to 09, day 10 to 27: draws of 3, 4 and 7 give 230517. Every such
        // day exists in every month, so no calendar check is needed.
        page.date = "2" + std::to_string(random() % 6) + "0" + std::to_string(1 + random() % 9) + std::to_string(10 + random() % 18);
        page.buyerId = CreditCode(random);
        // About one seller in three gets a plain 15-digit number, which has no check character for
        // the reader to lean on.
        page.sellerId = random() % 3 == 0 ? Digits(random, 15) : CreditCode(random);
        page.amount = std::to_string(1 + random() % 99999) + "." + Digits(random, 2);
        // Drawn independently of the amount, so the two stand in no fixed ratio and the reader
        // cannot confirm one by the other.
        page.tax = std::to_string(random() % 9999) + "." + Digits(random, 2);
        page.look.font = static_cast<int>(random() % 3);
        // The range is -100 to 100 across but only -20 to 20 down. The spacing below runs from -2
        // to 6 and the scale from 0.94 to 1.06.
        page.look.printOffsetX = static_cast<int>(random() % 201) - 100;
        page.look.printOffsetY = static_cast<int>(random() % 41) - 20;
        page.look.cjkDate = random() % 2 == 0;
        page.look.dateSpacing = static_cast<int>(random() % 9) - 2;
        page.look.scale = 0.94 + (random() % 13) / 100.0;
        page.look.seed = seed;
        const Score score = ScorePage(page, Draw(page, "seed" + std::to_string(seed) + ".tif"));
        // The counts are printed because the check below also passes when every field is doubtful;
        // only this line shows how much was really read.
        std::printf("seed %u: %d exact and sure, %d doubtful, %d wrong and sure\n", seed, score.exact, score.doubtful,
                    score.wrongAndSure);
        EXPECT_EQ(score.wrongAndSure, 0) << "seed " << seed << ": " << score.wrong;
    }
}

struct MarkCase {
    const char* name;
    invoicepages::PageMark mark;
    int flag;  // the field the mark crosses
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class MarkedPages : public Scored, public ::testing::WithParamInterface<MarkCase> {};

// A tick or a seal across a value leaves it doubtful, and no field is wrong and sure.
TEST_P(MarkedPages, MakeTheMarkedFieldDoubtful) {
    auto page = Ordinary(GetParam().flag + 40);
    const std::string path = Draw(page, std::string(GetParam().name) + ".tif");
    std::string error;
    // The mark goes onto the finished image, so the page still says what was printed under it.
    ASSERT_TRUE(invoicepages::AddPageMarks(path, {GetParam().mark}, error)) << error;
    const Score score = ScorePage(page, path);
    EXPECT_EQ(score.wrongAndSure, 0) << score.wrong;
    // Asks about the sheet that ScorePage has just read; recognising another one in between would
    // replace the answer.
    EXPECT_NE(engine->DoubtfulFields() >> GetParam().flag & 1u, 0u) << "the marked field is doubtful";
}

namespace sh = platform::recognition::sheet;
// Covers the left half of the box at full height. Shrink moves only the left edge: with a width of
// 400 and a shrink of 60 the mark starts at 60 and is 140 wide, still ending at 200. Shrink must
// stay below half the width.
invoicepages::PageMark Mark(invoicepages::PageMark::Kind kind, const sh::Box& box, int shrink, int grey, int thickness) {
    return invoicepages::PageMark{kind, box.x + shrink, box.y, box.width / 2 - shrink, box.height, grey, thickness};
}

// The ticks are placed from the layout's boxes and move with them. The two seals have fixed
// coordinates, which must be adjusted by hand if the layout of the amount or the seller's number
// changes.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkedPages,
    ::testing::Values(MarkCase{"BallPenTickOnNumber", Mark(invoicepages::PageMark::Tick, sh::kNumber, 20, 40, 3), kFieldNumber},
                      MarkCase{"GreyTickOnCode", Mark(invoicepages::PageMark::Tick, sh::kCode, 60, 90, 4), kFieldCode},
                      MarkCase{"FaintTickOnBuyerId", Mark(invoicepages::PageMark::Tick, sh::kBuyerId, 120, 120, 3), kFieldBuyerId},
                      MarkCase{"SealOnAmount", invoicepages::PageMark{invoicepages::PageMark::Seal, 1560, 940, 260, 180, 100, 6}, kFieldAmount},
                      MarkCase{"SealOnSellerId", invoicepages::PageMark{invoicepages::PageMark::Seal, 560, 1100, 300, 200, 110, 6}, kFieldSellerId}),
    [](const auto& info) { return std::string(info.param.name); });

class HiddenAmount : public Scored, public ::testing::WithParamInterface<MarkCase> {};

// A tick or a seal that hides the amount from every reading leaves the tax beside it, in its own
// column, the tax still: sure on its own two readings where the taxpayer numbers print its digits and
// those they may be taken for (the buyer's number here holds a 6, which a 0 may be), while the amount
// stays doubtful.
TEST_P(HiddenAmount, LeavesTheTaxBesideItSureOnItsOwnReadings) {
    auto page = Ordinary(44);
    page.buyerId = "91110108MA01DE6N88";
    const std::string path = Draw(page, std::string(GetParam().name) + ".tif");
    std::string error;
    ASSERT_TRUE(invoicepages::AddPageMarks(path, {GetParam().mark}, error)) << error;
    const Score score = ScorePage(page, path);
    EXPECT_EQ(score.wrongAndSure, 0) << score.wrong;
    EXPECT_NE(engine->DoubtfulFields() >> kFieldAmount & 1u, 0u) << "the hidden amount is doubtful";
    // ScorePage would also accept a doubtful tax. This check is stricter and fails when doubt
    // about the amount spreads to its neighbour.
    EXPECT_EQ(engine->DoubtfulFields() >> kFieldTax & 1u, 0u) << "the tax beside it is sure";
}

// All four marks are placed relative to the amount's box and differ in height, darkness and
// stroke, so the result does not hang on one way of hiding the value.
INSTANTIATE_TEST_SUITE_P(
    Marks, HiddenAmount,
    ::testing::Values(
        MarkCase{"WideTick", {invoicepages::PageMark::Tick, sh::kAmount.x, sh::kAmount.y - 20, 200, 90, 40, 6}, kFieldAmount},
        MarkCase{"DarkTallTick", {invoicepages::PageMark::Tick, sh::kAmount.x + 20, sh::kAmount.y - 30, 160, 110, 30, 8}, kFieldAmount},
        MarkCase{"FlatTick", {invoicepages::PageMark::Tick, sh::kAmount.x, sh::kAmount.y, 240, 60, 40, 5}, kFieldAmount},
        MarkCase{"DarkSeal", {invoicepages::PageMark::Seal, sh::kAmount.x - 40, sh::kAmount.y - 60, 260, 180, 60, 8}, kFieldAmount}),
    [](const auto& info) { return std::string(info.param.name); });

// Seals hiding the code, the number and the amount of an anti-counterfeit sheet leave its codes, its
// date, its taxpayer numbers and its tax to read: the sheet is read, the hidden values go to the operator.
TEST_F(Scored, ASheetWhoseCodeNumberAndAmountAreHiddenIsStillRead) {
    if (!testsupport::HaveProgram("zint")) GTEST_SKIP() << "zint is not installed";
    invoicepages::InvoicePage page;
    page.cipherArea = invoicepages::MakeCipherArea(9);
    const std::string path = Draw(page, "hidden.tif");
    std::vector<invoicepages::PageMark> seals;
    // Each seal reaches 20 beyond its box on the left and right and 60 above and below, which is
    // why the width grows by 40 and the height by 120.
    for (const sh::Box& box : {sh::kCode, sh::kNumber, sh::kAmount})
        seals.push_back({invoicepages::PageMark::Seal, box.x - 20, box.y - 60, box.width + 40, box.height + 120, 50, 10});
    std::string error;
    ASSERT_TRUE(invoicepages::AddPageMarks(path, seals, error)) << error;
    auto record = Request(path);
    ASSERT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
    const unsigned doubt = engine->DoubtfulFields();
    for (int hidden : {kFieldCode, kFieldNumber, kFieldAmount}) EXPECT_NE(doubt >> hidden & 1u, 0u) << hidden;
    for (const Truth& t : Fields(page)) {
        // The hidden fields are doubtful by the check above and fall out here; whatever the engine
        // calls sure must match the print.
        if ((doubt >> t.flag & 1u) == 0) {
            EXPECT_EQ(Text(record, t.field), t.value) << t.name << " is sure";
        }
    }
    // Required even if the date were marked doubtful, so the test cannot pass on a sheet where
    // every field was given up.
    EXPECT_EQ(Text(record, rr::kDate), page.date);
    std::array<std::uint8_t, kCipherAreaSize> area{};
    ASSERT_TRUE(engine->DecodedCipherArea(area.data()));
    EXPECT_EQ(area, page.cipherArea);
}

TEST_F(Reading, EachCipherCellAnswersAGlyphAndAConfidence) {
    auto page = Ordinary(31);
    page.cipher = invoicepages::CipherText108(invoicepages::MakeCipherArea(31));
    auto record = Request(Draw(page));
    ASSERT_EQ(engine->Recognise(record.data()), kRecognised) << engine->LastError();
    // The whole cipher must match first: the loop compares cell by cell with the printed text, and
    // one lost character would put every later cell out of step.
    ASSERT_EQ(Text(record, rr::kCipher), page.cipher);
    for (int cell = 0; cell < 108; ++cell) {
        const auto glyph = recognitiontest::CellGlyph(*engine, cell);
        ASSERT_FALSE(glyph.empty()) << cell;
        EXPECT_EQ(glyph[glyph_record::kCharacter], static_cast<std::uint8_t>(page.cipher[static_cast<std::size_t>(cell)])) << cell;
        EXPECT_GT(glyph[glyph_record::kCharacter + 1], 5) << "a clean cell is drawn plain: " << cell;
        EXPECT_EQ(GetInt32(glyph.data(), glyph_record::kConfident), 1) << cell;
    }
    // Cells count from 0, so 107 is the last of the 108 and 108 the first that must give no glyph.
    EXPECT_TRUE(recognitiontest::CellGlyph(*engine, 108).empty()) << "past the cipher";
}

TEST_F(Reading, ABlankPageOrAPhotoOfNothingIsNotRecognised) {
    const auto blank = dir.Path() + "/blank.png";
    ASSERT_EQ(testsupport::RunCommand("convert -size 2400x1400 xc:white " + blank).exitCode, 0);
    const auto photo = dir.Path() + "/photo.png";
    // The fixed seed makes the same cloud of greys each time. Unlike the blank page it has plenty
    // of contrast, but still no form to find.
    ASSERT_EQ(testsupport::RunCommand("convert -size 2400x1400 -seed 4 plasma:gray50-gray90 -colorspace gray " + photo).exitCode, 0);
    for (const std::string& path : {blank, photo}) {
        auto record = Request(path);
        // The exact result is checked, since a general failure to open or read the image would
        // also be "not recognised".
        EXPECT_EQ(engine->Recognise(record.data()), kNoForm) << path;
        for (Field f : {rr::kCipher, rr::kCode, rr::kNumber, rr::kDate, rr::kBuyerId, rr::kAmount})
            EXPECT_EQ(Text(record, f), "") << path;
        EXPECT_EQ(record[rr::kFlags], 0);
        std::vector<std::uint8_t> glyph(kGlyphRecordSize, 0);
        // No glyph may be on offer after a failed reading, even though the engine has been asked
        // to recognise a sheet.
        EXPECT_EQ(engine->Glyph(glyph.data()), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/page-temp.tif"));
    }
}

}  // namespace
