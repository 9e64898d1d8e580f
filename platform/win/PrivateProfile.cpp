// Private-profile calls over IniFile. One process-wide lock keeps a read-change-write of one call
// from interleaving with another thread's; other processes are not locked out, as on Windows.
#include "platform/win/PrivateProfile.h"

#include <climits>
#include <mutex>

#include "platform/text/TextCodec.h"

namespace platform::win {
namespace {

// Reads and changes INI files by path, loading the file afresh on each call, so changes made by
// other programs are seen. The two readers take the lock just for loading and looking up, and
// convert the result after releasing it. WriteProfileString goes through UpdateProfile, which
// holds the lock from load to save.
std::mutex& ProfileLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::size_t maxBytes, const std::string& path) {
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> guard(ProfileLock());
        value = IniFile::Load(path).Get(section, key);
    }
    // The default passes through the same byte limit as a found value.
    return text::CutUtf8ForGbk(value ? *value : std::string(defaultValue), maxBytes);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path) {
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> guard(ProfileLock());
        value = IniFile::Load(path).Get(section, key);
    }
    // The default applies to a missing or empty value; text without leading digits, such as "abc",
    // gives 0, and "12ab" gives 12.
    if (!value || value->empty()) return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if ((*value)[i] == '-' || (*value)[i] == '+') negative = (*value)[i++] == '-';
    long long n = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        n = n * 10 + ((*value)[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so the sum cannot overflow however many digits
        // follow and "-2147483648" still comes out exactly. A positive result is cut to INT_MAX
        // below.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    bool set = false;
    // UpdateProfile reports just the saving, so the outcome of Set is carried out through the
    // captured flag.
    const bool saved = UpdateProfile(path, [&](IniFile& file) { set = file.Set(section, key, value); });
    return saved && set;
}

bool UpdateProfile(const std::string& path, const std::function<void(IniFile&)>& change) {
    std::lock_guard<std::mutex> guard(ProfileLock());
    IniFile file = IniFile::Load(path);
    // Runs with the lock held. The mutex is not recursive, so the callback must not call the
    // profile functions of this file; it works on the IniFile it is given.
    change(file);
    return file.Save(path);
}

}  // namespace platform::win
