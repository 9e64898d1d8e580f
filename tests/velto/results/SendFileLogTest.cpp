// The sent-file log: created, appended, read back by xmllint and by the reader, entries removed;
// foreign and hostile files refused.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/results/files/SendFileLog.h"

using velto::results::SendFileLog;
using testsupport::ReadFileBytes;

// A log is created, loaded, extended and saved, then checked from outside with xmllint and from
// inside with a second object. Append and Remove work on the loaded document, and Save brings the
// change to disk, so the order is Load, change, Save. Each sent file is an element under rootrec
// whose tag is the file name itself, which is why a name must also be a valid XML name. The other
// tests cover key parsing, files that Load refuses and names that Append refuses.
TEST(SendFileLog, AppendedEntriesCarryNameTimeAndKeys) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/SendFileLog.xml";
    ASSERT_TRUE(SendFileLog::CreateEmpty(path));
    EXPECT_NE(ReadFileBytes(path).find("encoding=\"GB2312\" standalone=\"no\""), std::string::npos);

    SendFileLog log;
    ASSERT_TRUE(log.Load(path));
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_TRUE(log.Append("RZ00100914403002026121410000.zip", "20261214", {"0123456789abcdef", "fedcba9876543210"}));
    // An entry without keys is valid and must come back with an empty list, not be lost.
    ASSERT_TRUE(log.Append("RZ00100914403002026121410001.DAT", "20261215", {}));
    ASSERT_TRUE(log.Save(path));

    ASSERT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    auto names = testsupport::RunCommand("xmllint --xpath 'name(/rootrec/*[1])' " + path);
    EXPECT_EQ(names.out, "RZ00100914403002026121410000.zip\n");
    auto time = testsupport::RunCommand("xmllint --xpath 'string(/rootrec/*[2]/@Time)' " + path);
    EXPECT_EQ(time.out, "20261215\n");

    // A fresh object, so the entries below can only come from the saved file.
    SendFileLog again;
    ASSERT_TRUE(again.Load(path));
    auto entries = again.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "RZ00100914403002026121410000.zip");
    EXPECT_EQ(entries[0].time, "20261214");
    EXPECT_EQ(entries[0].keys, (std::vector<std::string>{"0123456789abcdef", "fedcba9876543210"}));
    EXPECT_TRUE(entries[1].keys.empty());

    EXPECT_TRUE(again.Remove("RZ00100914403002026121410000.zip"));
    // The first call took the entry out, so the same name is no longer found and the result is
    // false.
    EXPECT_FALSE(again.Remove("RZ00100914403002026121410000.zip"));
    ASSERT_TRUE(again.Save(path));
    SendFileLog third;
    ASSERT_TRUE(third.Load(path));
    ASSERT_EQ(third.Entries().size(), 1u);
    EXPECT_EQ(third.Entries()[0].name, "RZ00100914403002026121410001.DAT");
}

// Parsing is all or nothing. Two keys with a comma and a blank between them give 2, but two good
// keys around an empty part give 0, not 2.
TEST(SendFileLog, AStatementInTheTextGivesNoKeys) {
    // Logs of earlier editions hold a SELECT statement; it is never run and selects nothing.
    struct Case {
        const char* name;
        const char* text;
        std::size_t keys;
    } cases[] = {
        {"statement", "select * from RZ_FPDKL_MX where TJCS = 0", 0},
        {"injection", "0123456789abcdef') or 1=1 --", 0},
        {"keys", "0123456789abcdef, 0123456789abcde0", 2},
        {"empty", "", 0},
        {"empty key", "0123456789abcdef,,0123456789abcde0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SendFileLog::ParseKeys(c.text).size(), c.keys) << c.name;
}

// Load must fail and also fill the error text in each case. The nested entities expand to only
// twelve characters, so the refusal cannot depend on a large expansion.
TEST(SendFileLog, ForeignAndHostileFilesAreRefused) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"not xml", "hello"},
        {"other root", "<?xml version=\"1.0\"?><other/>"},
        {"cut", "<?xml version=\"1.0\"?><rootrec><a Time=\"1\">"},
        {"entities", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><rootrec><x>&b;</x></rootrec>"},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><rootrec><x>&e;</x></rootrec>"},
    };
    for (const auto& c : cases) {
        // A new log and error string for each case, so nothing left from the previous one can
        // satisfy the checks.
        SendFileLog log;
        std::string error;
        EXPECT_FALSE(log.Load(dir.Write("log.xml", c.bytes), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    SendFileLog missing;
    // The error argument may be left out; a missing file is still reported by the return value.
    EXPECT_FALSE(missing.Load(dir.Path() + "/none.xml"));
}

TEST(SendFileLog, NamesThatCannotBeElementsAreNotAppended) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/SendFileLog.xml";
    ASSERT_TRUE(SendFileLog::CreateEmpty(path));
    SendFileLog log;
    ASSERT_TRUE(log.Load(path));
    EXPECT_FALSE(log.Append("", "20261214", {}));
    // An XML name cannot start with a digit, and the next one fails because of its blank.
    EXPECT_FALSE(log.Append("1RZ.zip", "20261214", {}));
    EXPECT_FALSE(log.Append("a b", "20261214", {}));
    // A refused Append leaves nothing behind in the document.
    EXPECT_TRUE(log.Entries().empty());
}
