// Copies to A: and B: land in the removable-media folder, with at most three insert-disk prompts;
// other targets are copied without a prompt.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/velto/service/transfer/KeyFixture.h"
#include "velto/service/RemovableDisk.h"

using namespace velto;

using testsupport::TempDir;
using transfertest::ReadFileBytes;

namespace fs = std::filesystem;

// Copies a source file to targets written as drive paths or ordinary paths, and checks the result,
// the number of prompts and where the bytes arrive. RemovableMedia carries the folder used for
// drives A: and B: and a callback that asks the operator, true meaning OK. The folder is looked
// for before each prompt, so a disk already present causes none; Cancel or the third prompt ends
// the attempt. Disk changes are played by creating the folder inside the callback.
TEST(RemovableDiskTest, PromptsWhileTheDiskIsMissing) {
    TempDir dir;
    std::string source = dir.Write("RZ00100.DAT", "transfer file");
    std::string media = dir.Path() + "/media";
    struct Case {
        const char* name;
        std::string target;
        bool mediaPresent;
        std::vector<bool> answers;  // the operator's OK (true) or Cancel for each prompt
        int insertAfterPrompt;      // the disk appears after this prompt (0: never)
        bool expected;
        int expectedPrompts;
        std::string copiedTo;
    } cases[] = {
        {"disk present", "a:\\RZ00100.DAT", true, {}, 0, true, 0, "media/RZ00100.DAT"},
        {"drive B: in capitals, with a folder", "B:\\OUT\\X.DAT", true, {}, 0, true, 0, "media/OUT/X.DAT"},
        {"no disk: three prompts, then false", "a:\\RZ00100.DAT", false, {true, true, true, true}, 0, false, 3, ""},
        {"no disk: cancel", "A:\\RZ00100.DAT", false, {false}, 0, false, 1, ""},
        {"disk inserted after the first prompt", "a:\\RZ00100.DAT", false, {true, true}, 1, true, 1, "media/RZ00100.DAT"},
        {"inserted at the third prompt: not looked at again", "a:\\RZ00100.DAT", false, {true, true, true}, 3, false, 3, ""},
        {"other target: no prompt", dir.Path() + "/c/RZ00100.DAT", false, {}, 0, true, 0, "c/RZ00100.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have created the folder from its prompt, which would make the disk
        // look present in this one.
        fs::remove_all(media);
        // A copy does not create missing folders, so the ordinary target needs its own in advance,
        // as does OUT on the medium.
        fs::create_directories(dir.Path() + "/c");
        if (c.mediaPresent) fs::create_directories(media + "/OUT");
        int prompts = 0;
        RemovableMedia m{media, [&] {
                             ++prompts;
                             // The folder appears before the answer is returned, so an OK at the
                             // first prompt finds it at the next look. At the third prompt it
                             // comes too late, because no look follows.
                             if (prompts == c.insertAfterPrompt) fs::create_directories(media);
                             // A prompt beyond the listed answers counts as Cancel. The bound is
                             // tested first, which keeps the index inside the vector; prompts
                             // start at 1, hence the minus one.
                             return prompts <= static_cast<int>(c.answers.size()) && c.answers[prompts - 1];
                         }};
        EXPECT_EQ(CopyToRemovableDisk(source, c.target, m), c.expected);
        EXPECT_EQ(prompts, c.expectedPrompts);
        if (!c.copiedTo.empty()) {
            EXPECT_EQ(ReadFileBytes(dir.Path() + "/" + c.copiedTo), "transfer file");
        }
    }
}

TEST(RemovableDiskTest, CopyReplacesAndReportsFailure) {
    TempDir dir;
    std::string source = dir.Write("RZ00100.DAT", "new");
    // Longer than the new contents, so a copy that overwrote without truncating would leave a tail
    // and fail the comparison.
    std::string target = dir.Write("out/RZ00100.DAT", "old contents");
    // No folder and no callback, which is enough for targets outside A: and B:.
    RemovableMedia none;
    EXPECT_TRUE(CopyToRemovableDisk(source, target, none));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_FALSE(CopyToRemovableDisk(dir.Path() + "/missing.DAT", target, none));
    EXPECT_FALSE(CopyToRemovableDisk(source, dir.Path() + "/no/such/folder/x.DAT", none));
    EXPECT_FALSE(CopyToRemovableDisk(source, "a:\\x.DAT", none)) << "no media folder and no prompt: cancelled";
    // Other drives come back unchanged, backslashes included.
    EXPECT_EQ(RemovableTargetPath("c:\\x.DAT", RemovableMedia{"/m", {}}), "c:\\x.DAT");
    // A drive path without a backslash after the colon is accepted, and a folder that already ends
    // in a slash gets no second one.
    EXPECT_EQ(RemovableTargetPath("a:x.DAT", RemovableMedia{"/m/", {}}), "/m/x.DAT");
}
