// Cipher symbols and bytes, the check byte of each cipher layout and the agent-issued mark, against
// a Python re-implementation on random and constructed ciphers, and the edge cases one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/velto/records/ScanOracle.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"

using namespace velto::scan;

namespace {

// A symbol's position is its value: '+' is 10 and '>' is 15.
constexpr char kSymbols[] = "0123456789+-*/<>";

std::string Text(const std::vector<std::uint8_t>& bytes) { return CipherBytesToText(bytes.data(), bytes.size()); }

// Counts the call-log lines of the checks while alive.
class LogCapture {
public:
    // The hook holds a pointer to this object, so the destructor has to clear it before the vector
    // goes away. The error box is left empty.
    LogCapture() {
        SetFieldCheckHooks({.errorBox = {}, .folderLog = [this](const std::string& folder, const std::string& category,
                                                                 const std::string& text) {
                                lines.push_back(folder + "|" + category + "|" + text);
                            }});
    }
    ~LogCapture() { SetFieldCheckHooks({}); }
    std::vector<std::string> lines;
};

// A cipher of the given layout whose check byte is right or wrong.
std::string MakeCipher(std::mt19937& random, std::size_t length, bool newLayout, bool valid) {
    // Two symbols make one byte, so 84 characters are 42 bytes and 108 are 54. A length with no
    // branch below, such as 112, stays purely random and ignores valid.
    std::vector<std::uint8_t> b(length / 2);
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    if (length == 84) {
        // The last byte of the short layout is the low eight bits of the sum of the 41 bytes
        // before it.
        unsigned sum = 0;
        for (int i = 0; i < 41; ++i) sum += b[i];
        // The offset of a wrong byte is between 1 and 255, so it can never wrap round to the right
        // value.
        b[41] = static_cast<std::uint8_t>(sum + (valid ? 0 : 1 + random() % 255));
    } else if (length == 108) {
        // The layout is told by bit 0x20 of bytes 23 and 52: equal means old, different means new.
        // If byte 23 has the bit set, a new-layout cipher has it clear in byte 52. This must be
        // settled before summing, because byte 52 is part of the sum.
        b[52] = static_cast<std::uint8_t>((b[52] & ~0x20) | ((b[23] & 0x20) ^ (newLayout ? 0x20 : 0)));
        unsigned sum = 0;
        for (int i = 0; i < 53; ++i) sum += b[i];
        if (newLayout) {
            // In the new layout only the upper half of the last byte checks, and the random lower
            // half counts towards the sum. With a sum of 300 and a low half of 5, 305 % 16 = 1
            // gives the byte 0x15. A wrong one is off by 1 to 15, which never wraps to the right
            // half.
            const unsigned low = random() % 16;
            const unsigned high = (sum + low + (valid ? 0 : 1 + random() % 15)) % 16;
            b[53] = static_cast<std::uint8_t>(high << 4 | low);
        } else {
            // The old layout uses the whole byte as the check, like the short cipher but over 53
            // bytes.
            b[53] = static_cast<std::uint8_t>(sum + (valid ? 0 : 1 + random() % 255));
        }
    }
    return Text(b);
}

}  // namespace

TEST(CipherText, SymbolValuesAndHexDigits) {
    for (int v = 0; v < 16; ++v) EXPECT_EQ(CipherCharValue(kSymbols[v]), v) << kSymbols[v];
    // The explicit length keeps the closing NUL in the string, so it is tested too. Hex letters
    // are no cipher symbols, although the next function produces them.
    for (char c : std::string("?A aF.=\0", 8)) EXPECT_EQ(CipherCharValue(c), -1) << int(c);
    struct Case { char c; int value; } digits[] = {{'7', 7}, {'b', 11}, {'F', 15}, {'0', 0}, {'a', 10}, {'9', 9}};
    for (const Case& d : digits) EXPECT_EQ(HexDigitValue(d.c), d.value) << d.c;

    std::string text = "12+3-4*5/6<7>8?";
    // Symbols worth 10 to 15 turn into A to F in place; digits and the unreadable '?' are left
    // alone.
    CipherToHexDigits(text);
    EXPECT_EQ(text, "12A3B4C5D6E7F8?");
}

TEST(CipherText, BytesToTextAgreesWithTheOracle) {
    std::mt19937 random(5101);
    std::vector<scan_test::Query> queries;
    std::vector<std::string> ours;
    for (int n = 0; n < 40; ++n) {
        std::string bytes(54, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        // The first sample is fixed, so the last expectation of the test can be stated without the
        // oracle: 54 bytes of 0xff are 108 times '>'.
        if (n == 0) bytes.assign(54, '\xff');
        queries.push_back({"text", bytes});
        char out[109];
        // Filling the buffer with 'x' proves that the function writes the terminator itself at
        // index 108.
        std::memset(out, 'x', sizeof out);
        CipherBytesToText(reinterpret_cast<const std::uint8_t*>(bytes.data()), out);
        EXPECT_EQ(out[108], '\0');
        ours.emplace_back(out);
        // Without a length argument the string version must cover the same 54 bytes as the buffer
        // version.
        EXPECT_EQ(CipherBytesToText(reinterpret_cast<const std::uint8_t*>(bytes.data())), ours.back());
    }
    const auto answers = scan_test::AskOracle(queries);
    // The answers are matched by index, so a missing one has to stop the test before the loop.
    ASSERT_EQ(answers.size(), queries.size()) << "python3 oracle failed";
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(ours[i], answers[i]) << i;
    EXPECT_EQ(ours[0], std::string(108, '>'));
}

TEST(CipherText, CheckEdgeCases) {
    LogCapture log;
    // An all-zero cipher has the sum 0 and therefore the check byte "00", which makes texts that
    // pass or fail by a single changed character.
    const std::string zeros82(82, '0');
    std::string valid108Old = std::string(106, '0') + "00";
    std::string withQuestion = zeros82 + "00";
    // The question mark takes the place of a zero, so the other symbols still add up; the text has
    // to fail because one symbol cannot be read.
    withQuestion[40] = '?';
    std::string old108BadFirst = valid108Old;
    old108BadFirst[0] = 'x';
    struct Case {
        const char* name;
        std::string text;
        int expected;
    } cases[] = {
        {"112 characters of anything", std::string(112, '?'), 1},
        {"84: 82 zeros and 00", zeros82 + "00", 1},
        {"84: 82 zeros and 01", zeros82 + "01", 0},
        {"84 with a question mark", withQuestion, 0},
        {"108 old layout of zeros", valid108Old, 1},
        {"108 old layout, first character outside the alphabet", old108BadFirst, 0},
        {"empty", "", 0},
        {"107 characters", std::string(107, '0'), 0},
        {"one character", "0", 0},
        {"120 characters judged by their first 108", valid108Old + "????????????", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckCipherText(c.text), c.expected) << c.name;
    // None of the failures above may reach the log, since a line is written for a new-layout
    // mismatch alone.
    EXPECT_TRUE(log.lines.empty());
}

TEST(CipherText, NewLayoutMismatchWritesOneLogLinePerCheck) {
    LogCapture log;
    std::mt19937 random(23);
    const std::string bad = MakeCipher(random, 108, true, false);
    // If the generated cipher were taken for the old layout, the log expectations below would fail
    // for the wrong reason.
    ASSERT_TRUE(IsNewCipherLayout(bad));
    EXPECT_EQ(CheckCipherText(bad), 0);
    // Repeating the check on the same text must write a second line: reports are not merged.
    EXPECT_EQ(CheckCipherText(bad), 0);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "C:\\rz|调用日志|新108密文校验不过！");
    const std::string good = MakeCipher(random, 108, true, true);
    EXPECT_EQ(CheckCipherText(good), 1);
    EXPECT_EQ(log.lines.size(), 2u) << "a passing new-layout cipher writes nothing";
}

TEST(CipherText, CheckAgreesWithTheOracle) {
    LogCapture log;
    std::mt19937 random(5109);
    std::vector<scan_test::Query> queries;
    std::vector<std::string> ours;
    struct Shape { std::size_t length; bool newLayout; } shapes[] = {{84, false}, {108, false}, {108, true}, {112, false}};
    // 400 rounds give 100 ciphers of each shape, about half of them built with a right check byte.
    for (int n = 0; n < 400; ++n) {
        const Shape& shape = shapes[n % 4];
        std::string text = MakeCipher(random, shape.length, shape.newLayout, random() % 2 == 0);
        // Three values in eight damage the text, so most samples keep the verdict they were built
        // for while the rest cover bad symbols, short texts and surplus characters.
        switch (random() % 8) {
            case 0: text[random() % text.size()] = "?A x"[random() % 4]; break;  // a misread symbol
            case 1: text.resize(random() % text.size()); break;                  // cut short
            case 2: text += std::string(1 + random() % 20, kSymbols[random() % 16]); break;
            default: break;
        }
        // The log count is taken around a single call, so each sample is compared as the verdict
        // plus the lines it wrote, "0 1" for a failure that was logged.
        const std::size_t before = log.lines.size();
        const int verdict = CheckCipherText(text);
        ours.push_back(std::to_string(verdict) + " " + std::to_string(log.lines.size() - before));
        queries.push_back({"check", text});
    }
    const auto answers = scan_test::AskOracle(queries);
    ASSERT_EQ(answers.size(), queries.size()) << "python3 oracle failed";
    int passed = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(ours[i], answers[i]) << queries[i].second;
        passed += ours[i][0] == '1';
    }
    // Guards the samples themselves: agreement would mean little if nearly all ciphers passed or
    // nearly all failed.
    EXPECT_GT(passed, 100);
    EXPECT_LT(passed, 300);
}

namespace {

// An 84-character cipher whose agent mark is set or not, plainly (chars 64..66, pair 70/71) or hidden
// under the XOR of bytes 29..39 (chars 60..62, pair 66/67, with ">>" at 80 and kind 4 at 72).
std::string AgentCipher(std::mt19937& random, bool hidden, bool marked) {
    std::string t(84, '0');
    for (char& c : t) c = kSymbols[random() % 16];
    // Writes the three mark characters, but spoils them now and then: a wrong second or third
    // symbol in one case of eight each, or ">>" at the pair in one of six. A text built as marked
    // is therefore not certain to be recognised, and the oracle decides.
    auto markAt = [&](std::string& s, std::size_t at, std::size_t pair) {
        s[at] = "15/9+"[random() % 5];  // values 1, 5, 13, 9, 10 (the last has low bits 2)
        s[at + 1] = random() % 8 ? '-' : '+';
        s[at + 2] = random() % 8 ? '3' : '4';
        if (random() % 6 == 0) s[pair] = s[pair + 1] = '>';
    };
    if (!hidden) {
        // ">>" at 80 is what selects the hidden form, so a pair that arises by chance is broken up
        // to keep this sample plain.
        if (t[80] == '>' && t[81] == '>') t[81] = '0';
        if (marked) markAt(t, 64, 70);
        return t;
    }
    t[80] = t[81] = '>';
    t[72] = "4567<"[random() % 5];  // kinds 4..7 and one whose bits 2 and 3 are 12
    if (!marked) return t;
    std::vector<std::uint8_t> b;
    ReadCipherBytes(t, 42, b);
    // XOR undoes itself, so the same loop uncovers and hides. Byte 30, which holds characters 60
    // and 61, is combined with bytes 1 and 12. The mark and its pair lie in bytes 30, 31 and 33,
    // so writing them leaves the key bytes 0 to 21 untouched and the second pass restores the rest
    // exactly.
    for (int i = 0; i <= 10; ++i) b[29 + i] ^= b[i] ^ b[11 + i];  // the plain bytes
    std::string plain = CipherBytesToText(b.data(), b.size());
    markAt(plain, 60, 66);
    std::vector<std::uint8_t> p;
    ReadCipherBytes(plain, 42, p);
    for (int i = 0; i <= 10; ++i) p[29 + i] ^= p[i] ^ p[11 + i];  // hidden again
    std::string out = CipherBytesToText(p.data(), p.size());
    out[72] = t[72];
    return out;
}

}  // namespace

TEST(CipherText, AgentIssuedMarkAgreesWithTheOracle) {
    std::mt19937 random(5102);
    std::vector<scan_test::Query> queries;
    std::vector<std::string> ours;
    for (int n = 0; n < 600; ++n) {
        // Odd rounds are hidden and two rounds in three are marked, so both forms occur with and
        // without a mark.
        std::string text = AgentCipher(random, n % 2 == 1, n % 3 != 0);
        if (n % 25 == 0) text[random() % 84] = '?';
        if (n % 40 == 0) text += std::string(24, '1');  // a 108- or 112-character text reads its first 84
        // Done after the lengthening, so these texts end up one character short whatever came
        // before.
        if (n % 97 == 0) text.resize(83);
        queries.push_back({"classify", text});
        ours.push_back(ClassifyCipherText(text) ? "1" : "0");
    }
    const auto answers = scan_test::AskOracle(queries);
    ASSERT_EQ(answers.size(), queries.size()) << "python3 oracle failed";
    // Indexed by the parity of the round, which is the hidden flag: 0 for plain, 1 for hidden.
    int marked[2] = {0, 0}, total[2] = {0, 0};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(ours[i], answers[i]) << queries[i].second;
        total[i % 2]++;
        marked[i % 2] += ours[i] == "1";
    }
    for (int hidden = 0; hidden < 2; ++hidden) {
        // With 300 samples of each form, more than 30 and fewer than 270 must be marked, so
        // neither form can agree with the oracle by giving one constant answer.
        EXPECT_GT(marked[hidden], total[hidden] / 10) << "hidden " << hidden;
        EXPECT_LT(marked[hidden], total[hidden] * 9 / 10) << "hidden " << hidden;
    }
}

TEST(CipherText, AgentIssuedMarkCases) {
    std::string plain(84, '0');
    // The smallest plain mark: '1' has low bits 1, followed by '-' and '3', with zeros elsewhere.
    // Each variant below spoils one condition; the 83-character text keeps the whole mark and
    // fails on length alone.
    plain.replace(64, 3, "1-3");
    std::string filler = plain;
    filler[70] = filler[71] = '>';
    std::string threeBits = plain;
    threeBits[64] = '3';
    struct Case { const char* name; std::string text; bool expected; } cases[] = {
        {"mark at 64", plain, true},
        {"mark with >> at 70", filler, false},
        {"low bits 3", threeBits, false},
        {"empty", "", false},
        {"83 characters", plain.substr(0, 83), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyCipherText(c.text), c.expected) << c.name;

    // Kind 8 at character 72 with ">>" at 80: not an agent invoice whatever follows.
    std::string kind8 = plain;
    // The plain mark at 64 is still there, so the false result shows that ">>" at 80 takes the
    // text away from the plain rule.
    kind8[72] = '8';
    kind8[80] = kind8[81] = '>';
    EXPECT_FALSE(ClassifyCipherText(kind8));
    // The classification reads a copy: the text passed is not rewritten.
    std::string hidden(84, '1');
    // Kind 4 with ">>" selects the hidden form, the one whose bytes are changed by the XOR, so
    // this is where a rewritten input would show. The verdict itself is not looked at.
    hidden[72] = '4';
    hidden[80] = hidden[81] = '>';
    const std::string copy = hidden;
    ClassifyCipherText(hidden);
    EXPECT_EQ(hidden, copy);
}
