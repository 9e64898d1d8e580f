// A received .DAT transfer file, byte for byte from outside: the header's lengths, the wrapped key,
// the DES body and the zip archive inside are all checked before anything is written, and a refused
// file leaves no target behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/TransferFixture.h"
#include "velto/service/TransferFile.h"

namespace {
std::string gKeyFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gKeyFile = fuzzsupport::WriteScratchFile("KEY.DAT", fuzzsupport::kTransferKeyFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string transfer = fuzzsupport::WriteScratchFile("RZ00101.DAT", fuzzsupport::AsText(data, size));
    std::string target = fuzzsupport::ScratchFolder() + "/RZ00101.xml";
    std::filesystem::remove(target);
    velto::TransferError error = velto::TransferError::None;
    const std::int32_t length = velto::UnpackTransferFile(transfer, target, gKeyFile, &error);
    const bool written = std::filesystem::exists(target);
    if ((length >= 0) != written || (length >= 0) != (error == velto::TransferError::None)) std::abort();
    return 0;
}
