// The table of the 84 Han Xin versions x 4 error-correction levels, built once from the raw rows
// and read-only afterwards.
#pragma once

#include <vector>

#include "hanxin/VersionInfo.h"

namespace hanxin {

class VersionLib {
public:
    virtual ~VersionLib() = default;

    // The process-wide table; built on first use, safely from any thread.
    static const VersionLib& Instance();

    // The record of (version, level), or null when either is outside the table.
    const VersionInfo* Find(int version, int level) const;
    int VersionCount() const { return versionCount_; }

    // Size, alignment parameters and interval count of a version, the same for all its levels.
    static void SetGeometry(VersionInfo& info);

private:
    VersionLib();
    void Build();

    std::vector<VersionInfo> records_;  // index (version - 1) x 4 + level
    int versionCount_ = 0;
};

}  // namespace hanxin
