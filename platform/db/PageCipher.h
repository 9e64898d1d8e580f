// The engine's cipher layer encrypts and authenticates every page on its own: AES-256 in CBC mode
// and an HMAC-SHA1 per page, keyed from the password. Its OpenSSL code sets up the block cipher and
// the message code afresh for every page (a fresh context, the key schedule, the algorithm looked up
// by name under locks), which is most of the processor time of a whole-file read such as the integrity
// check at exit (half a million 1 KiB pages for 300,000 invoices). The prepared page cipher keeps the
// keyed contexts of the last key per thread and computes the same bytes: files written with it read
// without it and the other way round (the file format, page size and key derivation are the engine's).
#pragma once

namespace platform::db {

// Puts the prepared page cipher in place for the connections opened from then on (once a process;
// connections already open keep the engine's own). False, and the engine's own per-page work is
// kept, where the cipher layer is not the version it was made for or its functions do not give the
// results they should.
bool UsePreparedPageCipher();

// Whether the prepared page cipher is in place.
bool PreparedPageCipherInUse();

}  // namespace platform::db
