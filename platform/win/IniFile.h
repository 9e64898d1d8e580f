// One INI file in memory with the rules of the Windows private-profile functions: section and key
// names compared without regard to case, blanks around names and values ignored, GBK on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty one (every key missing).
    static IniFile Load(const std::string& path);

    // The value (UTF-8) of the key, without surrounding blanks and one pair of enclosing quotes.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Sets the key, adding the section and the key when missing; other lines keep their place. A
    // section, key or value holding a line break (CR or LF) would cut its line and leave a stray one:
    // it is refused (false) and the file stays as it was.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key when present.
    void Remove(std::string_view section, std::string_view key);

    // Writes the file in GBK with CR LF line ends, replacing it in one step (a reader never sees a
    // half-written file). Returns false when the file cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<std::string> lines_;  // UTF-8, without line ends

    // Index of the section header line, or lines_.size() when absent.
    std::size_t FindSection(std::string_view section) const;
    // End of the section that starts at `header` (the next header or the end).
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindKey(std::string_view section, std::string_view key) const;
};

}  // namespace platform::win
