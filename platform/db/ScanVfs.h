// The file layer under connections that read a whole database file once (the integrity checks of the
// exit backup and of the watch after login). The engine reads an encrypted file one page at a time,
// each page one read call (a large enterprise's file is half a million of them); here a page is
// copied out of the engine's own memory map of the file instead, and the bytes read are counted, so
// that a clerk waiting for the check sees how far it is.
#pragma once

#include <atomic>
#include <cstdint>

struct sqlite3;

namespace platform::db {

// The name the file layer is registered under (once, on first use).
const char* ScanVfsName();

// Counts into `bytesRead` the bytes the connection's main file gives from now on. The counter must
// outlive the connection. False when the connection does not read through this file layer.
bool CountScanReads(sqlite3* connection, std::atomic<std::int64_t>* bytesRead);

}  // namespace platform::db
