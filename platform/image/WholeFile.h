// Image files written whole or not at all: the bytes go under a temporary name beside the target and
// are renamed over it, so that a failed write never leaves a half-written page under the target's name
// (nor takes away the page that was there).
#pragma once

#include <string>

namespace platform::image {

// A unique name beside `path`, in the same folder so that the rename stays on one file system.
std::string TemporaryBeside(const std::string& path);
// Renames the finished temporary file over `path`; false (the temporary removed) when it cannot.
bool ReplaceWithTemporary(const std::string& temporary, const std::string& path);
// Removes a temporary file that was not finished.
void DropTemporary(const std::string& temporary);
// Writes `bytes` as the whole of `path` that way.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace platform::image
