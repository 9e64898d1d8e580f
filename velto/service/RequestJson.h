// The JSON request of the certification service: {"requestId":...,"encode":...}, printed without
// whitespace, with the GBK bytes of the texts passed through unchanged.
#pragma once

#include <string>

namespace velto {

// Writes the printed object into *out and returns 1; returns 0, logs the reason and leaves *out as it
// was when the object cannot be composed (a text holding a NUL byte, no memory).
int ComposeRequestJson(const std::string& text, const std::string& requestId, std::string* out);

}  // namespace velto
