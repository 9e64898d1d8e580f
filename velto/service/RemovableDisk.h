// Copying a transfer file to a removable disk. The drives A: and B: of a target path stand for a
// configured removable-media folder (a mounted stick or card); other targets are ordinary paths.
#pragma once

#include <functional>
#include <string>

namespace velto {

// The prompt shown while the removable disk is not there.
inline constexpr char kInsertDiskText[] = "请插入有足够空闲空间的软盘，然后按“确定”键继续。";
inline constexpr char kInsertDiskCaption[] = "插入软盘";

struct RemovableMedia {
    // The folder that A: and B: stand for; empty when none is configured.
    std::string folder;
    // Shows kInsertDiskText with caption kInsertDiskCaption, an information icon and OK and Cancel;
    // true for OK. Without one, the prompt counts as cancelled.
    std::function<bool()> promptInsertDisk;
};

// The path a target names: on A: or B: (either case) the rest of the path below media.folder, with
// "\" read as "/"; any other target unchanged.
std::string RemovableTargetPath(const std::string& target, const RemovableMedia& media);

// Copies source to target, replacing an existing file. For a target on A: or B:, while the media
// folder is not accessible the operator is prompted, at most three times: Cancel gives false, and so
// does the third OK without another look at the folder. Returns whether the copy succeeded.
bool CopyToRemovableDisk(const std::string& source, const std::string& target, const RemovableMedia& media);

}  // namespace velto
