// A text that the scan worker writes while the main thread reads it: every access takes a lock, so
// a reader never sees half a value.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velto {

class SharedText {
public:
    explicit SharedText(std::string_view initial = {}) : value_(initial) {}

    SharedText& operator=(std::string_view value) {
        std::lock_guard<std::mutex> guard(lock_);
        value_ = value;
        return *this;
    }
    std::string get() const {
        std::lock_guard<std::mutex> guard(lock_);
        return value_;
    }

private:
    mutable std::mutex lock_;
    std::string value_;
};

}  // namespace velto
