// Entry points of the Han Xin symbology module over matrices, and the static descriptor.
#include <algorithm>
#include "hanxin/SymbologyModule.h"

#include <cstring>
#include <limits>
#include <new>

#include "hanxin/HSCodeRecognition.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/SymbolDecoder.h"

namespace hanxin {

namespace {

constexpr char kSymbologyName[] = "Chinese Information Code";

int ReservedEntry(int, void*) { return -1; }

// One result record holding a copy of the decoded bytes plus a zero byte, or null without memory.
SymbolResult* NewResult(const uint8_t* data, int length) {
    // Allocated as an array of one because FreeSymbolResults releases records with delete[].
    auto* record = new (std::nothrow) SymbolResult[1];
    if (record == nullptr) return nullptr;
    // Zeroing leaves the corners at (0, 0) for matrix decoding, which never sets them.
    std::memset(record, 0, sizeof(SymbolResult));
    // The extra byte holds the terminating zero: 5 decoded bytes take 6, and an empty result still
    // gets a valid one-byte buffer.
    record->data = new (std::nothrow) uint8_t[static_cast<std::size_t>(length) + 1];
    if (record->data == nullptr) {
        // The caller sees just null, so the half-built record has to be released here.
        delete[] record;
        return nullptr;
    }
    // memcpy needs valid pointers even for zero bytes, so an empty result skips it.
    if (length > 0) std::memcpy(record->data, data, static_cast<std::size_t>(length));
    record->data[length] = 0;
    record->magic = kSymbolResultMagic;
    record->version = kResultVersion;
    record->length = length;
    record->extra = nullptr;
    record->symbologyId = kHanXinSymbologyId;
    return record;
}

// Magic and version are checked before the other fields are relied on. Failures up to the
// zero-size check leave *out untouched; later ones leave it null.
int DecodeMatrix(SymbolMatrixParams* params, SymbolResult** out) {
    if (params == nullptr || out == nullptr) return kNullPointer;
    if (params->magic != kSymbolMatrixParamsMagic) return kBadMagic;
    if (params->version != kParamsVersion) return kBadRecordVersion;
    if (params->width == 0 || params->height == 0) return kBadArgument;
    *out = nullptr;
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    // The decoder takes int sizes; a larger unsigned value would not survive the casts below.
    if (params->width > kLargest || params->height > kLargest) return kBadArgument;
    SymbolDecoder decoder;
    int result = decoder.Decode(params->matrix, static_cast<int>(params->width), static_cast<int>(params->height));
    if (result != kOk) return result;
    SymbolResult* record = NewResult(decoder.Data(), decoder.Length());
    if (record == nullptr) return kNoMemory;
    *out = record;
    // Written last, so a failed decode leaves the caller's id as it was.
    params->symbologyId = kHanXinSymbologyId;
    return kOk;
}

int DecodeImage(SymbolImageParams* params, SymbolResult** out, int* count) {
    if (params == nullptr || out == nullptr) return kNullPointer;
    if (params->magic != kSymbolImageParamsMagic) return kBadMagic;
    if (params->version != kParamsVersion) return kBadRecordVersion;
    if (params->width == 0 || params->height == 0) return kBadArgument;
    // Changes the caller's own record: width 640 with stride 0 goes on with stride 640. It must
    // precede the size checks, which use the final stride.
    if (params->stride < params->width) params->stride = params->width;
    *out = nullptr;
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    // The product is formed in 64 bits because 65536 * 65536 would wrap to 0 in 32 bits and pass.
    // Keeping it within int also bounds the byte offsets into the image.
    if (params->image == nullptr || params->width > kLargest || params->height > kLargest ||
        params->stride > kLargest || static_cast<uint64_t>(params->stride) * params->height > kLargest)
        return kBadArgument;
    HSCodeRecognition recognition(params->image, static_cast<int>(params->width), static_cast<int>(params->height),
                                  static_cast<int>(params->stride));
    recognition.SetGreyImage(params->greyImage);
    const int result = recognition.Run();
    if (result != kOk) return result;
    SymbolResult* record = NewResult(recognition.GetData(), recognition.GetDataLength());
    if (record == nullptr) return kNoMemory;
    // Corners are fetched after a successful Run and copied into the record, which outlives the
    // local recognition object.
    Point corners[4];
    recognition.GetCorners(corners);
    for (int i = 0; i < 4; ++i) record->corners[i] = SymbolPoint{corners[i].x, corners[i].y};
    *out = record;
    params->symbologyId = kHanXinSymbologyId;
    if (count != nullptr) *count = 1;
    return kOk;
}

// The initialisers are positional and must follow the member order of SymbologyModule; the closing
// null fills its end member.
const SymbologyModule kModule = {
    kSymbologyModuleMagic,
    {1, 2, 2},
    kHanXinSymbologyId,
    SymbologyNameOfId,
    {ReservedEntry, ReservedEntry},
    OpenSymbologyModule,
    CloseSymbologyModule,
    DecodeSymbolMatrix,
    DecodeSymbolImage,
    FreeSymbolResults,
    nullptr,
};

}  // namespace

const SymbologyModule* GetSymbologyModule() { return &kModule; }

// The returned name has static storage, so callers may keep the pointer and must not free it.
const char* SymbologyNameOfId(uint8_t id) { return id == kHanXinSymbologyId ? kSymbologyName : nullptr; }

// The handle carries no state: the other entries ignore it, and closing does nothing.
int OpenSymbologyModule(int) { return 1; }

int CloseSymbologyModule(int) { return 0; }

// Callers reach this through a function pointer and expect a code, so exceptions become return
// values here. The bad_alloc handler must come first, or the catch-all would report memory failure
// as kInternalError.
int DecodeSymbolMatrix(int, SymbolMatrixParams* params, SymbolResult** out) {
    try {
        return DecodeMatrix(params, out);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kInternalError;
    }
}

int DecodeSymbolImage(int, int, SymbolImageParams* params, SymbolResult** out, int* count) {
    try {
        return DecodeImage(params, out, count);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kInternalError;
    }
}

// The records must form one array from new[], since a single delete[] releases it after the loop.
// Clearing each data pointer lets a call that stopped at a bad record be repeated without freeing
// the same buffer twice.
int FreeSymbolResults(SymbolResult* records, int count) {
    if (records == nullptr) return kOk;
    for (int i = 0; i < count; ++i) {
        if (records[i].magic != kSymbolResultMagic) return kBadMagic;
        if (records[i].version != kResultVersion) return kBadArgument;
        delete[] records[i].data;
        records[i].data = nullptr;
        // `extra` is never set by this module; a foreign pointer there is not ours to release.
    }
    delete[] records;
    return kOk;
}

int DecodeSymbolWindow(const std::uint8_t* window, int width, int height, int stride, const std::uint8_t* grey,
                       DecodedSymbol& out, const SymbologyModule* module) {
    out = DecodedSymbol{};
    if (module == nullptr) module = GetSymbologyModule();
    if (module->decodeImage == nullptr) return kNothingFound;
    // A module without an open entry is called with handle 0.
    const int handle = module->open != nullptr ? module->open(0) : 0;
    SymbolImageParams params{};
    params.magic = kSymbolImageParamsMagic;
    params.version = kParamsVersion;
    // Negative sizes become 0, which this module's image entry refuses; cast directly, -1 would
    // turn into 4294967295.
    params.width = static_cast<std::uint32_t>(std::max(width, 0));
    params.stride = static_cast<std::uint32_t>(std::max(stride, 0));
    params.height = static_cast<std::uint32_t>(std::max(height, 0));
    params.image = window;
    params.greyImage = grey;
    SymbolResult* result = nullptr;
    const int status = module->decodeImage(handle, 0, &params, &result, nullptr);
    if (status == kOk && result != nullptr) {
        // The bytes are copied into the payload because the record's buffer is released below.
        if (result->data != nullptr && result->length > 0)
            out.payload.assign(result->data, result->data + result->length);
        for (int i = 0; i < 4; ++i) out.corners[i] = result->corners[i];
    }
    // Runs whatever the status, so a record handed out along with an error code is released too.
    // The module frees its own allocation, and does so before it is closed.
    if (result != nullptr && module->freeResults != nullptr) module->freeResults(result, 1);
    if (module->close != nullptr) module->close(handle);
    return status;
}

}  // namespace hanxin
