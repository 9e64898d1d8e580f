// Fuzz harness: the code line of a batch-transfer answer on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "velto/service/BatchTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string rest;
    velto::BatchReplyCode(std::string_view(reinterpret_cast<const char*>(data), size), &rest);
    return 0;
}
