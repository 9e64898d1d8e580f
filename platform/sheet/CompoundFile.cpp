// Structure checks of compound files.
#include "platform/sheet/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::sheet {
namespace {

// Ends a sector chain. Chain compares with it before the range test, which this value would fail.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
// As the start of the mini allocation table's chain, this means the file has no such table.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kDirectoryEntryBytes = 128;
// The header's list starts at 0x4C and fills the header exactly: 76 + 109 * 4 = 512.
constexpr std::size_t kHeaderDifatEntries = 109;

// Reads four bytes without a range check, so the caller must ensure that at + 3 lies inside. Each
// byte is widened to 32 unsigned bits first, as shifting a promoted int by 24 could reach its sign
// bit.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Maps sector numbers to byte ranges of the file. Sector 0 follows the header, and a part sector
// at the end is not counted: 2,100 bytes with 512-byte sectors give (2100 - 512) / 512 = 3.
class Reader {
public:
    Reader(std::string_view bytes, std::size_t sectorSize)
        : bytes_(bytes), sectorSize_(sectorSize),
          sectors_(bytes.size() > sectorSize ? (bytes.size() - std::max(sectorSize, kHeaderBytes)) / sectorSize : 0) {}

    std::size_t Sectors() const { return sectors_; }
    bool Inside(std::uint32_t sector) const { return sector < sectors_; }
    // With 4096-byte sectors the header takes a whole sector, so sector 0 starts at 4096 and not
    // at 512. Call this with a number that Inside or Chain has accepted.
    std::string_view Sector(std::uint32_t sector) const {
        return bytes_.substr(std::max(sectorSize_, kHeaderBytes) + std::size_t{sector} * sectorSize_, sectorSize_);
    }

    // The chain from `start` through `table`: every link inside `limit`, no loop. False otherwise.
    static bool Chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t limit,
                      std::vector<std::uint32_t>& chain) {
        chain.clear();
        std::vector<bool> seen(limit, false);
        for (std::uint32_t at = start; at != kEndOfChain;) {
            // The table may be shorter than the limit or, being padded to whole sectors, longer,
            // so both bounds are tested before the lookup. A sector seen twice is a loop.
            if (at >= limit || at >= table.size() || seen[at]) return false;
            seen[at] = true;
            chain.push_back(at);
            at = table[at];
        }
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t sectorSize_;
    std::size_t sectors_;
};

bool Fail(std::string& error, const char* reason) {
    error = std::string("damaged compound file: ") + reason;
    return false;
}

}  // namespace

// The stages build on each other: header fields give the sector size, the allocation table is then
// loaded, and the directory, mini stream and streams are followed through it. Each number read
// from the file is bounded before it is used as an index.
bool CheckCompoundFile(std::string_view bytes, std::string& error) {
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The size test comes first because the fixed header reads below reach up to byte 511.
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 8) != std::string_view(kSignature, 8))
        return Fail(error, "no compound file header");
    const std::uint16_t shift = Le16(bytes, 0x1E);
    if (shift != 9 && shift != 12) return Fail(error, "sector size");
    if (Le16(bytes, 0x20) != 6) return Fail(error, "mini sector size");
    const std::size_t sectorSize = std::size_t{1} << shift;
    const std::size_t entriesPerSector = sectorSize / 4;
    Reader file(bytes, sectorSize);
    if (file.Sectors() == 0) return Fail(error, "no sectors");

    // The allocation table's own sectors: the header's list, then the chain of list sectors.
    const std::uint32_t fatSectors = Le32(bytes, 0x2C);
    // Bounds the count taken from the file before it drives the loops and the reserve below.
    if (fatSectors > file.Sectors()) return Fail(error, "allocation table larger than the file");
    std::vector<std::uint32_t> fatList;
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
        fatList.push_back(Le32(bytes, 0x4C + 4 * i));
    std::uint32_t difat = Le32(bytes, 0x44);
    std::vector<bool> seenDifat(file.Sectors(), false);
    // Runs when the table has more than the header's 109 sectors. In each list sector the last
    // entry links to the next one, so a 512-byte sector yields 127 numbers and one link.
    while (fatList.size() < fatSectors) {
        if (!file.Inside(difat) || seenDifat[difat]) return Fail(error, "allocation table list");
        seenDifat[difat] = true;
        const std::string_view sector = file.Sector(difat);
        for (std::size_t i = 0; i + 1 < entriesPerSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(Le32(sector, 4 * i));
        difat = Le32(sector, 4 * (entriesPerSector - 1));
    }
    std::vector<std::uint32_t> fat;
    fat.reserve(fatList.size() * entriesPerSector);
    for (std::uint32_t sectorId : fatList) {
        if (!file.Inside(sectorId)) return Fail(error, "allocation table sector outside the file");
        const std::string_view sector = file.Sector(sectorId);
        for (std::size_t i = 0; i < entriesPerSector; ++i) fat.push_back(Le32(sector, 4 * i));
    }

    // The directory.
    std::vector<std::uint32_t> chain;
    // An empty chain is refused too, since entries.front() below needs at least one directory
    // sector.
    if (!Reader::Chain(fat, Le32(bytes, 0x30), file.Sectors(), chain) || chain.empty())
        return Fail(error, "directory chain");
    std::vector<std::string_view> entries;
    for (std::uint32_t sectorId : chain) {
        const std::string_view sector = file.Sector(sectorId);
        for (std::size_t at = 0; at + kDirectoryEntryBytes <= sector.size(); at += kDirectoryEntryBytes)
            entries.push_back(sector.substr(at, kDirectoryEntryBytes));
    }
    for (std::string_view entry : entries) {
        const std::uint16_t nameBytes = Le16(entry, 0x40);
        // The name field is 64 bytes of two-byte characters, so a larger or odd length cannot be
        // right.
        if (nameBytes > 64 || nameBytes % 2 != 0) return Fail(error, "directory entry name length");
    }
    const std::string_view root = entries.front();
    if (root[0x42] != 5) return Fail(error, "no root entry");

    // The mini stream (held by the root entry) and its allocation table.
    const std::uint32_t cutoff = Le32(bytes, 0x38);
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> miniFatChain;
    // Chain clears its result before it fails on the free marker, so a file without a mini table
    // goes on with an empty one.
    if (!Reader::Chain(fat, Le32(bytes, 0x3C), file.Sectors(), miniFatChain) &&
        Le32(bytes, 0x3C) != kFreeSector)
        return Fail(error, "mini allocation table chain");
    for (std::uint32_t sectorId : miniFatChain) {
        const std::string_view sector = file.Sector(sectorId);
        for (std::size_t i = 0; i < entriesPerSector; ++i) miniFat.push_back(Le32(sector, 4 * i));
    }
    std::vector<std::uint32_t> rootChain;
    const std::uint64_t rootSize = Le32(root, 0x78);
    // A root size of 0 leaves the chain empty and its start unread. There are then no mini
    // sectors, and a non-empty stream below the cutoff is refused later.
    if (rootSize > 0 && !Reader::Chain(fat, Le32(root, 0x74), file.Sectors(), rootChain))
        return Fail(error, "mini stream chain");
    if (rootChain.size() * sectorSize < rootSize) return Fail(error, "mini stream shorter than its size");
    // Mini sectors are 64 bytes, so a 512-byte sector holds 8. This count is the limit for mini
    // chains, which are numbered within the mini stream and not within the file.
    const std::size_t miniSectors = rootChain.size() * (sectorSize / 64);

    for (std::string_view entry : entries) {
        if (entry[0x42] != 2) continue;  // only streams hold data of their own
        const std::uint64_t size =
            shift == 9 ? Le32(entry, 0x78) : (std::uint64_t{Le32(entry, 0x7C)} << 32 | Le32(entry, 0x78));
        if (size > bytes.size()) return Fail(error, "stream larger than the file");
        if (size == 0) continue;
        const std::uint32_t start = Le32(entry, 0x74);
        // Streams below the cutoff lie in the mini stream, the others in ordinary sectors. The
        // chain must cover the size: 100 bytes need two mini sectors, because 64 < 100 fails and
        // 128 is enough.
        if (size < cutoff) {
            if (!Reader::Chain(miniFat, start, miniSectors, chain) || chain.size() * 64 < size)
                return Fail(error, "mini stream sector chain");
        } else if (!Reader::Chain(fat, start, file.Sectors(), chain) || chain.size() * sectorSize < size) {
            return Fail(error, "stream sector chain");
        }
    }
    return true;
}

}  // namespace platform::sheet
