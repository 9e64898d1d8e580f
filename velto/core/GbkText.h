// A text member of fixed capacity as the settings record keeps it: N bytes in GBK with the NUL, so
// at most N-1 GBK bytes. Held in UTF-8; a longer value is cut at a character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/TextCodec.h"

namespace velto {

template <std::size_t N>
class GbkText {
public:
    static constexpr std::size_t kCapacity = N;  // bytes, terminator included

    GbkText() = default;
    GbkText(std::string_view utf8) { Assign(utf8); }  // NOLINT: assigned like the text it holds
    GbkText& operator=(std::string_view utf8) {
        Assign(utf8);
        return *this;
    }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }  // NOLINT
    bool empty() const { return value_.empty(); }
    bool operator==(std::string_view other) const { return value_ == other; }

private:
    std::string value_;

    void Assign(std::string_view utf8) { value_ = platform::text::CutUtf8ForGbk(utf8, N - 1); }
};

}  // namespace velto
