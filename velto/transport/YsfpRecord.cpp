// Slots of the transport invoice record.
#include "velto/transport/YsfpRecord.h"

#include "platform/text/TextCodec.h"

namespace velto::transport {

// Cuts a text to its slot's width less one GBK byte, so a 16-byte slot keeps at most 15, but
// stores an Image path whole.
void YsfpRecord::Set(YsSlot slot, std::string_view utf8) {
    auto at = static_cast<std::size_t>(slot);
    slots_[at] = slot == YsSlot::Image ? std::string(utf8) : platform::text::CutUtf8ForGbk(utf8, kYsSlotWidths[at] - 1);
}

void YsfpRecord::Reset() {
    for (std::string& slot : slots_) slot.clear();
    Set(YsSlot::Reserved, "c:\\");
}

}  // namespace velto::transport
