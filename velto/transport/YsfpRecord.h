// The transport invoice on screen in an entry window: the text slots every entry window fills from
// its editors or from a stored row, each holding at most its width less one GBK byte, cut at a
// character boundary. Texts are kept in UTF-8; the widths are GBK bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto::transport {

enum class YsSlot : std::size_t {
    Skm,       // cipher text (tax-control code)
    Fpdm,      // invoice code
    Fphm,      // invoice number
    Jqbh,      // machine number
    Kprq,      // issue date as YYMMDD
    Cyr,       // carrier (freight) or seller (motor vehicle)
    Zgsw,      // competent tax authority
    PartyA,    // receiver (freight) or buyer (motor vehicle)
    PartyB,    // shipper (freight) or rate (motor vehicle)
    SlotC,     // agent issuer (freight) or vehicle identification number (motor vehicle)
    Yfxj,      // freight subtotal or total
    Kjse,      // tax amount
    Fplx,      // type code
    Image,     // path of the stored image
    Reserved,  // "c:\" after a reset; nothing reads it
    TypeCopy,  // second copy of the type code
    Fpid,      // invoice key
    Count
};

inline constexpr std::size_t kYsSlotCount = static_cast<std::size_t>(YsSlot::Count);

// Width of each slot in bytes, terminator included.
inline constexpr std::array<std::size_t, kYsSlotCount> kYsSlotWidths = {200, 16, 16, 16, 16, 24, 16, 24, 24,
                                                                       24,  32, 32, 8,  256, 256, 8, 20};

class YsfpRecord {
public:
    const std::string& Get(YsSlot slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    // Stores the UTF-8 text cut to the slot's width. The image path is kept whole: a cut path would
    // name another file.
    void Set(YsSlot slot, std::string_view utf8);
    void Clear(YsSlot slot) { slots_[static_cast<std::size_t>(slot)].clear(); }
    // Every slot empty, the reserved slot "c:\".
    void Reset();

    friend bool operator==(const YsfpRecord&, const YsfpRecord&) = default;

private:
    std::array<std::string, kYsSlotCount> slots_;
};

// An invoice of a window's loaded list: the window's position counter when it was made and a copy of
// the record, with the stored row's result and submission count.
struct YsfpListItem {
    std::int32_t position = 0;
    YsfpRecord record;
    std::int64_t rzjg = 0;
    std::int64_t tjcs = 0;
};

}  // namespace velto::transport
