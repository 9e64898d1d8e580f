// Digest, cipher and request-encoding commands: md5, des-encrypt, des-decrypt, rsa, encode.
#include <iostream>

#include "tools/velto-tool/ToolCommand.h"
#include "velto/service/Des.h"
#include "velto/service/Md5.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/Rsa.h"

using namespace velto;

namespace velto_tool {
namespace {

// Checks the arguments, turns hexadecimal text into raw bytes, calls the matching velto service
// routine and writes the result to standard output. Encryption and decryption share one function
// that takes the direction as a flag. Wrong arguments end in Usage and unusable input in Fail, in
// both cases before any result is written.
int Md5Command(const Args& args) {
    if (args.size() != 1) return Usage("md5");
    std::string bytes;
    if (!ReadFile(args[0], bytes)) return Fail("cannot read " + args[0]);
    std::cout << Md5Hex(bytes) << '\n';
    return 0;
}

int DesCommand(const Args& args, bool decrypt) {
    const char* name = decrypt ? "des-decrypt" : "des-encrypt";
    if (args.size() != 1) return Usage(name);
    std::string key;
    // Two digits make one byte, so 16 digits give the 8 bytes of a DES key.
    if (!HexToBytes(args[0], key) || key.size() != 8) return Fail("the key must be 16 hexadecimal digits");
    std::string data = ReadStdin();
    // No padding is added or removed: 16 bytes make two blocks, while 20 leave a remainder of 4
    // and are refused.
    if (data.size() % 8 != 0) return Fail("input must be whole 8-byte blocks (" + std::to_string(data.size()) + " bytes read)");
    // Empty input is valid; it skips the cipher and writes nothing.
    if (!data.empty()) {
        DesContext context;
        DesContextSetKey(&context, reinterpret_cast<const unsigned char*>(key.data()));
        // The blocks are converted in place, so the same string is both input and output.
        auto* p = reinterpret_cast<unsigned char*>(data.data());
        int blocks = static_cast<int>(data.size() / 8);
        if (decrypt)
            DesContextDecrypt(&context, p, blocks);
        else
            DesContextEncrypt(&context, p, blocks);
    }
    // Raw bytes with no newline added, so the output keeps its whole blocks and can be piped into
    // the opposite command.
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    return 0;
}

int DesEncryptCommand(const Args& args) { return DesCommand(args, false); }
int DesDecryptCommand(const Args& args) { return DesCommand(args, true); }

int RsaCommand(const Args& args) {
    if (args.size() != 3) return Usage("rsa");
    std::string n, e, m;
    for (auto [hex, out] : {std::pair{&args[0], &n}, {&args[1], &e}, {&args[2], &m}}) {
        std::string h = *hex;
        // Whole bytes need an even digit count, so 10001 becomes 010001, the bytes 01 00 01.
        if (h.size() % 2) h.insert(h.begin(), '0');
        if (!HexToBytes(h, *out)) return Fail("not a hexadecimal number: " + *hex);
    }
    // The routine takes message, exponent, modulus, the reverse of the command line's order.
    TBytes result = RsaPowerMod(TBytes(m.begin(), m.end()), TBytes(e.begin(), e.end()), TBytes(n.begin(), n.end()));
    if (result.empty()) return Fail("the modulus is zero");
    std::cout << BytesToHex(std::string(result.begin(), result.end())) << '\n';
    return 0;
}

int EncodeCommand(const Args& args) {
    std::string n, e;
    // Options are read in pairs in either order; an odd last argument is left to the count check
    // below.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--n") n = args[i + 1];
        else if (args[i] == "--e") e = args[i + 1];
        else return Usage("encode");
    }
    // Requiring exactly four arguments refuses a fifth one that the loop skipped. Giving --n twice
    // leaves e empty and is refused as well.
    if (n.empty() || e.empty() || args.size() != 4) return Usage("encode");
    ServiceKey key;
    if (!ServiceKeyFromHex(n, e, key)) return Fail("the key must be hexadecimal bytes, 1 to 33 bytes each");
    std::string text = ReadStdin();
    std::string encoded = EncodeRequestWith(text, key, NewRequestKey());
    // An empty string is how the encoder reports failure, so it is never printed as a result.
    if (encoded.empty()) return Fail("the key cannot wrap a request key (modulus too small?)");
    std::cout << encoded << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("md5", "FILE  (prints the 32 hexadecimal digits of the file's MD5)", Md5Command);
VELTO_TOOL_COMMAND("des-encrypt", "KEYHEX  (stdin -> stdout, DES-ECB, whole 8-byte blocks)", DesEncryptCommand);
VELTO_TOOL_COMMAND("des-decrypt", "KEYHEX  (stdin -> stdout, DES-ECB, whole 8-byte blocks)", DesDecryptCommand);
VELTO_TOOL_COMMAND("rsa", "NHEX EHEX MHEX  (prints M^E mod N as big-endian hexadecimal bytes)", RsaCommand);
VELTO_TOOL_COMMAND("encode", "--n NHEX --e EHEX  (request text on stdin as GBK bytes; prints the encoded request)", EncodeCommand);

}  // namespace velto_tool
