// The plain exports of the service library Pelgo, for outside host programs (C linkage, 32-bit
// results). Every output buffer comes with its size: the library never writes past it and always
// ends what it writes with a zero byte (a text longer than the buffer is cut at a GBK character).
#pragma once

#include <cstdint>

extern "C" {

// Decodes the Base64 text `in` (only whole groups of four characters) into `out`: 1 with the decoded
// text, 0 with an error message. Texts are GBK bytes.
std::int32_t Pelgo(const char* in, char* out, std::int32_t outSize);

// Posts the JSON text `body` to `url`: 1 when the request succeeded, 0 when it failed (logged in
// "JXLog" of the current folder when that folder exists).
std::int32_t postfile(const char* url, const char* body);

// Sends the technical message of `techMsgFile` with the request of `dataFile` through the acceptance
// framework; the reply goes to `outFile`. Returns the framework's result (0 success) and its message
// in `errOut`.
std::int32_t NBpostfile(const char* techMsgFile, const char* dataFile, const char* outFile, char* errOut,
                        std::int32_t errOutSize);

// Where the library's notices and questions go (the library has no window of its own): `kind` 0
// information, 1 error, 2 question; a question's answer is 1 for OK and 2 for Cancel. Without a
// handler notices go to standard error and questions are answered Cancel.
typedef std::int32_t (*PelgoNoticeHandler)(const char* textGbk, const char* captionGbk, std::int32_t kind);
void PelgoSetNoticeHandler(PelgoNoticeHandler handler);

}
