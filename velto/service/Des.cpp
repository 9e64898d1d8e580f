// DES with the permutations of FIPS 46 turned into lookup tables once: initial and final permutation
// by byte, and S-box with P combined into eight 64-entry tables indexed by the key-mixed six bits.
#include "velto/service/Des.h"

#include <array>
#include <cstring>

namespace velto {

namespace {

// FIPS 46 tables; bit 1 is the most significant bit of the block.
constexpr int kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Applied once, while the sp tables are built, so the rounds never permute single bits.
constexpr int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Chooses 56 of the 64 key bits. The multiples of 8, the low bit of each key byte, do not occur,
// so two keys that differ only there give the same schedule.
constexpr int kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries lie in 1 to 28 and draw on C, the last 24 lie in 29 to 56 and draw on D.
constexpr int kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn of each 28-bit half.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values stored row after row, so an entry's index is row * 16 +
// column.
constexpr unsigned char kSbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7, 2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5, 1,  13, 12, 7,  11, 4, 2,  8,  13, 7,  0, 9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9, 8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1, 2, 8, 5,  11, 12, 4,  15, 13, 8, 11, 5,  6, 15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4, 7,
     13, 1,  5, 0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5, 11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1, 7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5, 10, 6,  1, 13, 0,  11, 7, 4, 9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1, 15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2, 0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5, 6,  11}};

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Applies a FIPS permutation table (1-based source bit numbers, MSB first) to a value of `inBits` bits.
template <std::size_t N>
u64 Permute(u64 in, int inBits, const int (&table)[N]) {
    u64 out = 0;
    // Each pass appends one bit at the bottom, so table[0] ends up as the top bit of an N-bit
    // result. With inBits 64 and table[0] = 58, the source bit is reached by a right shift of 6.
    for (std::size_t i = 0; i < N; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

struct Tables {
    u64 ip[8][256];
    u64 fp[8][256];
    // sp[i][six bits] = P(S_i output placed at its 4-bit position).
    u32 sp[8][64];

    // Fills all lookup tables from the constants above, so a change to one of those constants
    // needs no matching change here.
    Tables() {
        int fpTable[64];
        // Inverts kIp: kIp[0] is 58, so fpTable[57] becomes 1, and output bit 58 of the final
        // permutation takes input bit 1 back to its old place.
        for (int i = 0; i < 64; ++i) fpTable[kIp[i] - 1] = i + 1;
        for (int byte = 0; byte < 8; ++byte) {
            for (int v = 0; v < 256; ++v) {
                // A permutation moves every bit independently, so each byte value can be permuted
                // alone at its own position and the eight results ORed later. Byte 0 is the most
                // significant.
                u64 in = u64(v) << (56 - 8 * byte);
                ip[byte][v] = Permute(in, 64, kIp);
                fp[byte][v] = Permute(in, 64, fpTable);
            }
        }
        for (int box = 0; box < 8; ++box) {
            for (int six = 0; six < 64; ++six) {
                // The outer two of the six bits choose the row, the middle four the column. For
                // six = 45 (binary 101101) the row is 3 and the column 6, which is index 54 and
                // gives 1 in the first box.
                int row = ((six >> 4) & 2) | (six & 1);
                int col = (six >> 1) & 0xF;
                // Box 0 fills the top four bits and box 7 the lowest four. P then spreads them,
                // but the outputs of different boxes never share a bit.
                u64 s = u64(kSbox[box][row * 16 + col]) << (28 - 4 * box);
                sp[box][six] = static_cast<u32>(Permute(s, 32, kP));
            }
        }
    }
};

const Tables& DesTables() {
    static const Tables tables;  // thread-safe one-time build
    return tables;
}

// The mask on the right shift keeps n = 0 defined, since shifting a 32-bit value by 32 is not.
inline u32 RotateLeft(u32 x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }

inline u64 PermuteBytes(const u64 (&t)[8][256], u64 v) {
    // The eight entries occupy different bits, so OR puts the permuted block together.
    return t[0][v >> 56] | t[1][(v >> 48) & 0xFF] | t[2][(v >> 40) & 0xFF] | t[3][(v >> 32) & 0xFF] |
           t[4][(v >> 24) & 0xFF] | t[5][(v >> 16) & 0xFF] | t[6][(v >> 8) & 0xFF] | t[7][v & 0xFF];
}

// The expansion E gives group i the six bits rotl(R, 4i+5) & 63. Groups 0, 6, 4, 2 are the four
// bytes of rotl(R, 5), groups 1, 7, 5, 3 those of rotl(R, 9); round keys are packed the same way.
inline u32 PackGroups(const int g[8], bool odd) {
    int base = odd ? 1 : 0;
    // Each group takes the low six bits of a byte and leaves the top two clear. RoundFunction
    // looks up boxes 0, 6, 4, 2 and 1, 7, 5, 3 in this same order, so the two must change
    // together.
    return u32(g[base]) | u32(g[base + 6]) << 8 | u32(g[base + 4]) << 16 | u32(g[base + 2]) << 24;
}

// Derives the sixteen round keys from the key bytes in the context and stores them in the order in
// which CryptBlocks uses them. The schedule thus holds the direction of the latest call.
void BuildSchedule(DesContext* context, bool decrypt) {
    u64 key = 0;
    // The first key byte goes to the top, which makes its high bit the bit 1 that the tables count
    // from.
    for (int i = 0; i < 8; ++i) key = (key << 8) | context->key[i];
    u64 cd = Permute(key, 64, kPc1);
    u32 c = static_cast<u32>(cd >> 28) & 0x0FFFFFFF;
    u32 d = static_cast<u32>(cd) & 0x0FFFFFFF;
    u32 rounds[16][2];
    for (int r = 0; r < 16; ++r) {
        for (int s = 0; s < kShifts[r]; ++s) {
            // Rotates within 28 bits: the bit pushed out at the top is brought back at the bottom
            // by the shift of 27, and the mask drops its old copy.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        // C and D carry their rotation over from round to round, so the keys have to be derived in
        // forward order even for decryption.
        u64 sub = Permute((u64(c) << 28) | d, 56, kPc2);
        int groups[8];
        for (int g = 0; g < 8; ++g) groups[g] = static_cast<int>((sub >> (42 - 6 * g)) & 0x3F);
        rounds[r][0] = PackGroups(groups, false);
        rounds[r][1] = PackGroups(groups, true);
    }
    for (int r = 0; r < 16; ++r) {
        // Decryption is the same computation with the round keys reversed: its first round takes
        // key 15.
        int from = decrypt ? 15 - r : r;
        context->schedule[2 * r] = rounds[from][0];
        context->schedule[2 * r + 1] = rounds[from][1];
    }
}

// Does expansion, key mixing, S-boxes and P in eight lookups. The two rotations supply the
// overlapping six-bit groups, and the 0x3F masks drop the two bits between neighbouring groups.
inline u32 RoundFunction(const Tables& t, u32 r, u32 k0, u32 k1) {
    u32 u = RotateLeft(r, 5) ^ k0;
    u32 v = RotateLeft(r, 9) ^ k1;
    return t.sp[0][u & 0x3F] | t.sp[6][(u >> 8) & 0x3F] | t.sp[4][(u >> 16) & 0x3F] | t.sp[2][(u >> 24) & 0x3F] |
           t.sp[1][v & 0x3F] | t.sp[7][(v >> 8) & 0x3F] | t.sp[5][(v >> 16) & 0x3F] | t.sp[3][(v >> 24) & 0x3F];
}

void CryptBlocks(DesContext* context, unsigned char* data, int blocks, bool decrypt) {
    // The schedule is rebuilt on each call, so a new key or a change of direction needs no further
    // step. It is written into the context, so two calls must not use one context at the same
    // time.
    BuildSchedule(context, decrypt);
    const Tables& t = DesTables();
    const u32* ks = context->schedule;
    for (int b = 0; b < blocks; ++b, data += 8) {
        u64 block = 0;
        for (int i = 0; i < 8; ++i) block = (block << 8) | data[i];
        block = PermuteBytes(t.ip, block);
        u32 l = static_cast<u32>(block >> 32);
        u32 r = static_cast<u32>(block);
        // Two rounds per pass let the halves take turns as target, which saves the swap after each
        // round. Pass round = 2 uses schedule words 4 to 7.
        for (int round = 0; round < 16; round += 2) {
            l ^= RoundFunction(t, r, ks[2 * round], ks[2 * round + 1]);
            r ^= RoundFunction(t, l, ks[2 * round + 2], ks[2 * round + 3]);
        }
        // The right half goes in first. This exchange after the last round is what lets the same
        // loop decrypt with reversed keys.
        block = PermuteBytes(t.fp, (u64(r) << 32) | l);
        // Stores from the last byte back, because the lowest byte of the value belongs at the end
        // of the block.
        for (int i = 7; i >= 0; --i) {
            data[i] = static_cast<unsigned char>(block);
            block >>= 8;
        }
    }
}

// Shared by DesSetKey, DesEncrypt and DesDecrypt, so the key has to be set on the same thread that
// then encrypts or decrypts.
thread_local DesContext tThreadContext{};

}  // namespace

// Stores the eight bytes only; the schedule is worked out when data is processed, so the caller's
// key buffer need not outlive this call.
int DesContextSetKey(DesContext* context, const unsigned char key[8]) {
    if (context == nullptr || key == nullptr) return 0;
    std::memcpy(context->key, key, 8);
    return 1;
}

// The count is in blocks, not bytes: 24 bytes are 3 blocks, and data must have room for blocks * 8
// bytes.
int DesContextEncrypt(DesContext* context, unsigned char* data, int blocks) {
    if (context == nullptr || data == nullptr || blocks < 1) return 0;
    CryptBlocks(context, data, blocks, false);
    return 1;
}

int DesContextDecrypt(DesContext* context, unsigned char* data, int blocks) {
    if (context == nullptr || data == nullptr || blocks < 1) return 0;
    CryptBlocks(context, data, blocks, true);
    return 1;
}

int DesSetKey(const unsigned char key[8]) { return DesContextSetKey(&tThreadContext, key); }
int DesEncrypt(unsigned char* data, int blocks) { return DesContextEncrypt(&tThreadContext, data, blocks); }
int DesDecrypt(unsigned char* data, int blocks) { return DesContextDecrypt(&tThreadContext, data, blocks); }

}  // namespace velto
