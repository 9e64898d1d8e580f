// The container of binary workbooks (the compound file: a header, a sector allocation table, a
// directory of named streams). Its structure is checked here before any library reads the file, since
// a directory entry with an impossible name length or a sector chain that leaves the file makes the
// binary workbook library read past its buffers.
#pragma once

#include <string>
#include <string_view>

namespace platform::sheet {

// True when the bytes are a compound file whose header, allocation tables and directory hold
// together: a sector size of 512 or 4096 bytes; every table and directory sector inside the file;
// every directory entry's name length even and at most 64 bytes; every stream's sector chain inside
// the file (or the mini stream), free of loops and long enough for the stream's size. Otherwise false
// with the reason in `error`.
bool CheckCompoundFile(std::string_view bytes, std::string& error);

}  // namespace platform::sheet
