// A well-formed transfer file around fuzz bytes: a correct header and wrapped key, and the input as
// the zip archive inside, DES-encrypted with the file key. This reaches the zip reader and the
// extracted-size cap, which the raw harness seldom gets past the encryption to.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/TransferFixture.h"
#include "velto/service/Des.h"
#include "velto/service/TransferFile.h"

namespace {

std::string gKeyFile;

std::string TransferFileAround(std::string_view archive) {
    std::string body(archive);
    body.resize((body.size() + 7) / 8 * 8, '\0');
    velto::DesContext des{};
    velto::DesContextSetKey(&des, reinterpret_cast<const unsigned char*>(fuzzsupport::kTransferFileKey.data()));
    velto::DesContextEncrypt(&des, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(body.size() / 8));

    velto::TransferFileHeader header{};
    std::memcpy(header.Magic, "RZ", 2);
    header.Version = velto::kTransferVersion;
    header.KeyTag = velto::kTransferKeyTag;
    header.WrappedKeyLength = static_cast<std::uint16_t>(fuzzsupport::kTransferWrappedKey.size());
    header.BodyTag = velto::kTransferBodyTag;
    header.ZipLength = static_cast<std::uint32_t>(archive.size());
    header.TotalLength = static_cast<std::uint32_t>(sizeof header + fuzzsupport::kTransferWrappedKey.size() + body.size());
    std::memcpy(header.TaxpayerId, "91110108MA01DEMO8X", 18);

    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    file += fuzzsupport::kTransferWrappedKey;
    file += body;
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gKeyFile = fuzzsupport::WriteScratchFile("KEY.DAT", fuzzsupport::kTransferKeyFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string transfer =
        fuzzsupport::WriteScratchFile("RZ00101.DAT", TransferFileAround(fuzzsupport::AsText(data, size)));
    std::string target = fuzzsupport::ScratchFolder() + "/RZ00101.xml";
    std::filesystem::remove(target);
    velto::TransferError error = velto::TransferError::None;
    const std::int32_t length = velto::UnpackTransferFile(transfer, target, gKeyFile, &error);
    if (length >= 0 && (static_cast<std::size_t>(length) != size || !std::filesystem::exists(target))) std::abort();
    if (length < 0 && std::filesystem::exists(target)) std::abort();
    return 0;
}
