// The symbology module's records and entries over module matrices: checks in their order, the
// result record, and its release.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/hanxin/ZintFixture.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/SymbologyModule.h"

using hanxin_test::Matrix;
using hanxin_test::ZintSymbol;

namespace {

// The record points into the matrix and does not copy it, so m must outlive the record.
// symbologyId starts at 0 so that tests can see whether a call wrote it: it stays 0 after a
// refusal and becomes 37 after success.
hanxin::SymbolMatrixParams Params(const Matrix& m) {
    hanxin::SymbolMatrixParams p{};
    p.magic = hanxin::kSymbolMatrixParamsMagic;
    p.version = hanxin::kParamsVersion;
    p.symbologyId = 0;
    p.width = static_cast<uint32_t>(m.n);
    p.height = static_cast<uint32_t>(m.n);
    p.matrix = m.modules.data();
    return p;
}

}  // namespace

TEST(HanxinSymbologyModule, Descriptor) {
    const hanxin::SymbologyModule* module = hanxin::GetSymbologyModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->magic, 0x0AACCAEFu);
    EXPECT_EQ(module->versions[0], 1);
    EXPECT_EQ(module->versions[1], 2);
    EXPECT_EQ(module->versions[2], 2);
    // '%' is character 37, the one id that nameOfId is expected to name below; its neighbours 36
    // and 38 must give null.
    EXPECT_EQ(module->symbologyId, '%');
    EXPECT_STREQ(module->nameOfId(37), "Chinese Information Code");
    EXPECT_EQ(module->nameOfId(36), nullptr);
    EXPECT_EQ(module->nameOfId(38), nullptr);
    int dummy = 0;
    // The reserved entries must be callable and answer -1, with or without a pointer argument.
    EXPECT_EQ(module->reserved[0](0, nullptr), -1);
    EXPECT_EQ(module->reserved[1](7, &dummy), -1);
    EXPECT_EQ(module->open(5), 1);
    EXPECT_EQ(module->close(1), 0);
    // The table must hold the very functions that the other tests call directly, so what those
    // tests show applies to calls through the descriptor too.
    EXPECT_EQ(module->decodeMatrix, &hanxin::DecodeSymbolMatrix);
    EXPECT_EQ(module->freeResults, &hanxin::FreeSymbolResults);
    EXPECT_EQ(module->end, nullptr);
}

// The base record is an all-light 23 x 23 matrix, which passes every parameter check and fails
// only at decoding. Each case then spoils part of it.
TEST(HanxinSymbologyModule, ParameterChecksInOrder) {
    Matrix m;
    m.n = 23;
    m.modules.assign(23 * 23, 0);
    hanxin::SymbolResult* out = reinterpret_cast<hanxin::SymbolResult*>(&m);  // must be reset or left alone
    // The first case spoils magic and version together and expects kBadMagic, which fixes the
    // order of those two checks. The size 0x80000000 is one more than the largest 32-bit int, and
    // it is set for both sides so that the matrix is still square and the range alone is at fault.
    struct Case { const char* name; void (*change)(hanxin::SymbolMatrixParams&); int expected; } cases[] = {
        {"wrong magic and version", [](hanxin::SymbolMatrixParams& p) { p.magic = 1; p.version = 3; }, hanxin::kBadMagic},
        {"version 3", [](hanxin::SymbolMatrixParams& p) { p.version = 3; }, hanxin::kBadRecordVersion},
        {"width 0", [](hanxin::SymbolMatrixParams& p) { p.width = 0; }, hanxin::kBadArgument},
        {"height 0", [](hanxin::SymbolMatrixParams& p) { p.height = 0; }, hanxin::kBadArgument},
        {"not square", [](hanxin::SymbolMatrixParams& p) { p.height = 22; }, hanxin::kBadArgument},
        {"too large for an int", [](hanxin::SymbolMatrixParams& p) { p.width = p.height = 0x80000000u; }, hanxin::kBadArgument},
        {"null matrix", [](hanxin::SymbolMatrixParams& p) { p.matrix = nullptr; }, hanxin::kBadArgument},
        {"nothing decodable", [](hanxin::SymbolMatrixParams&) {}, hanxin::kNothingFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so one change does not carry over into the next.
        hanxin::SymbolMatrixParams p = Params(m);
        c.change(p);
        hanxin::SymbolResult* result = nullptr;
        EXPECT_EQ(hanxin::DecodeSymbolMatrix(1, &p, &result), c.expected);
        EXPECT_EQ(result, nullptr);
        // A refused call must not write the symbology id back into the caller's record.
        EXPECT_EQ(p.symbologyId, 0);
    }
    hanxin::SymbolMatrixParams p = Params(m);
    EXPECT_EQ(hanxin::DecodeSymbolMatrix(1, nullptr, &out), hanxin::kNullPointer);
    EXPECT_EQ(hanxin::DecodeSymbolMatrix(1, &p, nullptr), hanxin::kNullPointer);
}

TEST(HanxinSymbologyModule, ResultRecordAndRelease) {
    REQUIRE_ZINT();
    // 22 bytes, the length of the hidden trigger this module does not have: returned as they are.
    const std::string payload = "0123456789abcdefghijkl";
    Matrix m = ZintSymbol(payload, 11, 1, 1);
    ASSERT_FALSE(m.Empty());
    hanxin::SymbolMatrixParams p = Params(m);
    hanxin::SymbolResult* result = nullptr;
    ASSERT_EQ(hanxin::DecodeSymbolMatrix(1, &p, &result), hanxin::kOk);
    ASSERT_NE(result, nullptr);
    // On success the id is written into the parameter record as well as into the result.
    EXPECT_EQ(p.symbologyId, 37);
    EXPECT_EQ(result->magic, 0x3616AA3Cu);
    EXPECT_EQ(result->version, 1);
    EXPECT_EQ(result->symbologyId, 37);
    EXPECT_EQ(result->extra, nullptr);
    // Asserted rather than expected, because the next lines read 22 bytes and the one after them.
    ASSERT_EQ(result->length, 22);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result->data), 22), payload);
    // A zero byte follows the payload and is not counted in length.
    EXPECT_EQ(result->data[22], 0);

    // a record with a wrong magic or version stops the release there
    result->magic = 0;
    // A refused release must leave the record alive, since the test goes on to use it. Magic and
    // version have to be put back before the final call, or the record would never be freed.
    EXPECT_EQ(hanxin::FreeSymbolResults(result, 1), hanxin::kBadMagic);
    result->magic = hanxin::kSymbolResultMagic;
    result->version = 2;
    EXPECT_EQ(hanxin::FreeSymbolResults(result, 1), hanxin::kBadArgument);
    result->version = 1;
    EXPECT_EQ(hanxin::FreeSymbolResults(result, 1), hanxin::kOk);
    // A null list counts as released, even with a count of 3.
    EXPECT_EQ(hanxin::FreeSymbolResults(nullptr, 3), hanxin::kOk);
}

TEST(HanxinSymbologyModule, DataErrorsPassThrough) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("damaged beyond repair", 4, 0, 2);  // t = 4
    ASSERT_FALSE(m.Empty());
    // invert the whole lower half of the data area: far more than t wrong codewords
    for (int row = m.n / 2; row < m.n - 9; ++row)
        for (int column = 9; column < m.n - 9; ++column) m.At(column, row) ^= 1;
    hanxin::SymbolMatrixParams p = Params(m);
    hanxin::SymbolResult* result = nullptr;
    EXPECT_EQ(hanxin::DecodeSymbolMatrix(1, &p, &result), hanxin::kUnreadable);
    EXPECT_EQ(result, nullptr);
    hanxin::FreeSymbolResults(result, 1);
}
