// KEY.DAT, the enterprise's certificate: the bounded DER walk to the RSA modulus and exponent takes
// any bytes, and what it hands on fits the RSA layer's key records.
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/service/Certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velto::TBytes modulus, exponent;
    if (velto::ReadRsaPublicKeyFromCertificate(fuzzsupport::AsText(data, size), modulus, exponent) ==
        velto::KeyFileStatus::Ok) {
        if (modulus.empty() || exponent.empty()) std::abort();
    }
    return 0;
}
