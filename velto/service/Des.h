// Single DES (FIPS 46) in ECB mode over whole 8-byte blocks, in place. Requests to the certification
// service and the bodies of transfer files are encrypted with it; padding is the callers' business.
#pragma once

#include <cstdint>

namespace velto {

struct DesContext {
    std::uint32_t schedule[32];  // per round: the two packed round-key words
    unsigned char key[8];
};

// Each call works only on the context it is given.
int DesContextSetKey(DesContext* context, const unsigned char key[8]);
int DesContextEncrypt(DesContext* context, unsigned char* data, int blocks);
int DesContextDecrypt(DesContext* context, unsigned char* data, int blocks);

// The same on the calling thread's own context: a key set on one thread is never used by another.
// Return 1, or 0 (data untouched) when data or key is null or blocks < 1.
int DesSetKey(const unsigned char key[8]);
int DesEncrypt(unsigned char* data, int blocks);
int DesDecrypt(unsigned char* data, int blocks);

}  // namespace velto
