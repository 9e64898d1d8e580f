// The Han Xin decoder as one module of the multi-symbology decoding interface: the descriptor with
// its entry points and the records that cross it. Entries never let an exception out.
#pragma once

#include <cstdint>
#include <vector>

namespace hanxin {

constexpr uint32_t kSymbologyModuleMagic = 0x0AACCAEF;
constexpr uint32_t kSymbolImageParamsMagic = 0xEEEDFFBE;
constexpr uint32_t kSymbolMatrixParamsMagic = 0x2B128288;
constexpr uint32_t kSymbolResultMagic = 0x3616AA3C;
constexpr int32_t kParamsVersion = 2;
constexpr int32_t kResultVersion = 1;
constexpr uint8_t kHanXinSymbologyId = 37;  // '%'

// Filled by the caller of the image entry.
struct SymbolImageParams {
    uint32_t magic;
    int32_t version;
    uint8_t symbologyId;  // input ignored; set to 37 by a successful decode
    uint32_t width;       // pixels, not 0
    uint32_t stride;      // bytes a row; raised to the width (and written back) when smaller
    uint32_t height;      // pixels, not 0
    const uint8_t* image;      // binarised: 0 dark, 255 light
    const uint8_t* greyImage;  // optional grey image of the same geometry, or null
};

struct SymbolMatrixParams {
    uint32_t magic;
    int32_t version;
    uint8_t symbologyId;  // set to 37 by a successful decode
    uint32_t width;       // modules, not 0
    uint32_t height;      // modules, not 0
    const uint8_t* matrix;  // one byte a module, rows in order, 1 dark, 0 light
};

struct SymbolPoint {
    int32_t x;
    int32_t y;
};

struct SymbolResult {
    uint32_t magic;
    int32_t version;
    uint8_t* data;   // decoded bytes followed by one zero byte
    int32_t length;  // decoded bytes without the zero byte
    void* extra;     // always null
    uint8_t symbologyId;
    SymbolPoint corners[4];  // image decoding only
};

struct SymbologyModule {
    uint32_t magic;
    int32_t versions[3];
    int32_t symbologyId;
    const char* (*nameOfId)(uint8_t id);
    int (*reserved[2])(int, void*);
    int (*open)(int);
    int (*close)(int handle);
    int (*decodeMatrix)(int handle, SymbolMatrixParams* params, SymbolResult** out);
    int (*decodeImage)(int handle, int reserved, SymbolImageParams* params, SymbolResult** out, int* count);
    int (*freeResults)(SymbolResult* records, int count);
    void* end;
};

const SymbologyModule* GetSymbologyModule();
// "Chinese Information Code" for 37, else null.
const char* SymbologyNameOfId(uint8_t id);
int OpenSymbologyModule(int);
int CloseSymbologyModule(int handle);
// 0 with *out holding one result record; -3 null record or out pointer, -6 wrong magic, -8 record
// version not 2, -5 a zero or unusable size, -2 nothing decodable, -4 memory, or a data error
// (-9 uncorrectable block, -10 bad data stream).
int DecodeSymbolMatrix(int handle, SymbolMatrixParams* params, SymbolResult** out);
// Reads one symbol from a binarised window. 0 with *out holding one result record (its corners the
// symbol's reference points 0..3) and *count 1 when count is given; -3 null record or out pointer, -6
// wrong magic, -8 record version not 2, -5 a zero or unusable size or no image, -2 no symbol found or
// none decodable, -4 memory.
int DecodeSymbolImage(int handle, int reserved, SymbolImageParams* params, SymbolResult** out, int* count);
// Releases `count` result records and their array: 0, or -6 / -5 at the first record with a wrong
// magic or version (nothing further is released then).
int FreeSymbolResults(SymbolResult* records, int count);

// One symbol read from a window through a module's image entry, its result records already released.
struct DecodedSymbol {
    std::vector<std::uint8_t> payload;
    SymbolPoint corners[4] = {};  // reference points 0..3
};

// The one call of a module's image entry: fills the parameter record for a binarised window (0 dark,
// 255 light; `grey` the optional grey window of the same geometry), opens and closes the module,
// copies the result out and frees the module's records. Returns the entry's code (0 with `out`
// filled; `out` is left empty otherwise). `module` null means this decoder's own; a module without
// an image entry answers -2.
int DecodeSymbolWindow(const std::uint8_t* window, int width, int height, int stride, const std::uint8_t* grey,
                       DecodedSymbol& out, const SymbologyModule* module = nullptr);

}  // namespace hanxin
