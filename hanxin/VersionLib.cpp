// Builds the version records from the block rows and the alignment tables.
#include "hanxin/VersionLib.h"

#include "hanxin/VersionTable.h"

namespace hanxin {

// A function-local static is built once, on the first call, even when several threads arrive
// together.
const VersionLib& VersionLib::Instance() {
    static const VersionLib table;
    return table;
}

VersionLib::VersionLib() { Build(); }

void VersionLib::Build() {
    versionCount_ = kVersionCount;
    // Starts from empty records, because the block pass below adds to the totals and appends to
    // the lists.
    records_.assign(static_cast<std::size_t>(kVersionCount * kLevelCount), VersionInfo{});
    for (int v = 1; v <= kVersionCount; ++v) {
        for (int l = 0; l < kLevelCount; ++l) {
            VersionInfo& info = records_[static_cast<std::size_t>((v - 1) * kLevelCount + l)];
            info.version = v;
            info.level = static_cast<unsigned char>(l);
            SetGeometry(info);
        }
    }
    // Several rows may share a version and level; their blocks are appended in table order. A row
    // of 2 blocks with 20 codewords adds 40 to totalCodewords.
    for (std::size_t i = 0; i < kBlockRowCount; ++i) {
        const BlockRow& row = kBlockRows[i];
        VersionInfo& info = records_[static_cast<std::size_t>((row.version - 1) * kLevelCount + row.level)];
        for (int b = 0; b < row.blocks; ++b) {
            info.blocks.push_back({row.codewords, row.data, row.t});
            info.totalCodewords += row.codewords;
            info.dataCodewords += row.data;
        }
        info.blockCount += row.blocks;
    }
}

void VersionLib::SetGeometry(VersionInfo& info) {
    // Version 1 gives 23 modules, version 84 gives 23 + 2 * 83 = 189.
    info.size = 23 + 2 * (info.version - 1);
    if (info.version >= 1 && info.version <= kVersionCount) {
        info.r = kAlignmentR[info.version - 1];
        info.k = kAlignmentK[info.version - 1];
    }
    // Versions without alignment patterns have k = 0, which must not reach the division.
    info.m = info.k != 0 ? (info.size - info.r) / info.k : 0;
}

// The pointer refers into the table itself, so callers must not release it.
const VersionInfo* VersionLib::Find(int version, int level) const {
    if (version < 1 || version > versionCount_ || level < 0 || level >= kLevelCount) return nullptr;
    return &records_[static_cast<std::size_t>((version - 1) * kLevelCount + level)];
}

}  // namespace hanxin
