// Zip archives made here are read by Python's zipfile, and archives made by zipfile are extracted
// here; damaged, empty and missing archives give their own result codes and leave the target alone.
// An entry read by the caller makes the archive its file's path makes, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/zip/ZipFile.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using platform::zip::UnzipOneFile;
using platform::zip::ZipOneFile;
using platform::zip::ZipResult;
using testsupport::CommandResult;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

std::string SomeBytes(std::size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Runs a Python script with the given arguments (sys.argv[1:]).
CommandResult Python(const std::string& script, std::initializer_list<std::string> args) {
    std::string command = "python3 -c " + ShellQuote(script);
    for (const auto& a : args) command += " " + ShellQuote(a);
    return RunCommand(command);
}

// Writes a zip with Python: one entry per (name, bytes) pair, in order, compressed as given.
void PythonZip(const std::string& archive, const std::string& compression,
               std::initializer_list<std::pair<std::string, std::string>> entries) {
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile." + compression + ")\n";
    for (const auto& [name, bytes] : entries)
        script += "z.writestr('" + name + "', bytes.fromhex('" + testsupport::ToHex(bytes) + "'))\n";
    script += "z.close()\n";
    ASSERT_EQ(Python(script, {archive}).exitCode, 0);
}

}  // namespace

TEST(ZipFileTest, ArchiveReadsBackWithPythonZipfile) {
    TempDir dir;
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"text", "<?xml version=\"1.0\"?><a>RZ</a>\n"},
        {"binary 70000", SomeBytes(70000)},
    };
    std::string archive = dir.Write("sub/RZ00100.zip", "not a zip: replaced by the new archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = dir.Write("RZ00100.xml", c.bytes);
        ASSERT_EQ(ZipOneFile(source, archive), ZipResult::Ok);
        auto r = Python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                        "assert z.namelist()==['RZ00100.xml'],z.namelist()\n"
                        "sys.stdout.buffer.write(z.read('RZ00100.xml'))",
                        {archive});
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.bytes);
    }
}

TEST(ZipFileTest, ExtractsTheFirstFileOfPythonArchives) {
    TempDir dir;
    std::string payload = SomeBytes(9000);
    struct Case { const char* name; const char* compression; bool folderFirst; } cases[] = {
        {"deflated", "ZIP_DEFLATED", false},
        {"stored", "ZIP_STORED", false},
        {"folder entry before the file", "ZIP_DEFLATED", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = dir.Path() + "/in.zip";
        if (c.folderFirst)
            PythonZip(archive, c.compression, {{"DATA/", ""}, {"DATA/RZ00101.xml", payload}, {"second.xml", "x"}});
        else
            PythonZip(archive, c.compression, {{"../../escape.xml", payload}, {"second.xml", "x"}});
        std::string target = dir.Write("out/RZ00101.xml", "old contents");
        ASSERT_EQ(UnzipOneFile(archive, target), ZipResult::Ok);
        EXPECT_EQ(testsupport::ReadFileBytes(target), payload);
    }
    // Nothing but the target is left in its folder: no temporary file, no entry-named file.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path() + "/out")) ++files;
    EXPECT_EQ(files, 1);
}

TEST(ZipFileTest, FailuresHaveTheirOwnResultAndLeaveTheTargetAlone) {
    TempDir dir;
    std::string good = dir.Path() + "/good.zip";
    PythonZip(good, "ZIP_DEFLATED", {{"a.xml", SomeBytes(5000)}});
    std::string goodBytes = testsupport::ReadFileBytes(good);

    // A flipped byte inside the deflated data fails inflation or the checksum.
    std::string damagedBytes = goodBytes;
    damagedBytes[30 + 5 + 100] ^= 0x55;
    std::string damaged = dir.Write("damaged.zip", damagedBytes);
    std::string empty = dir.Path() + "/empty.zip";
    PythonZip(empty, "ZIP_DEFLATED", {});
    std::string onlyFolder = dir.Path() + "/folder.zip";
    PythonZip(onlyFolder, "ZIP_DEFLATED", {{"DATA/", ""}});
    std::string garbage = dir.Write("garbage.zip", SomeBytes(300));
    std::string truncated = dir.Write("truncated.zip", goodBytes.substr(0, goodBytes.size() / 2));

    struct Case { const char* name; std::string archive; std::string target; ZipResult expected; } cases[] = {
        {"missing archive", dir.Path() + "/missing.zip", "t.xml", ZipResult::ArchiveUnreadable},
        {"garbage", garbage, "t.xml", ZipResult::ArchiveUnreadable},
        {"truncated", truncated, "t.xml", ZipResult::ArchiveUnreadable},
        {"no entries", empty, "t.xml", ZipResult::NoEntry},
        {"only a folder", onlyFolder, "t.xml", ZipResult::NoEntry},
        {"damaged data", damaged, "t.xml", ZipResult::EntryDamaged},
        {"target folder missing", good, "missing/t.xml", ZipResult::TargetUnwritable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = dir.Path() + "/" + c.target;
        if (c.expected != ZipResult::TargetUnwritable) dir.Write(c.target, "previous");
        EXPECT_EQ(UnzipOneFile(c.archive, target), c.expected);
        if (c.expected != ZipResult::TargetUnwritable) {
            EXPECT_EQ(testsupport::ReadFileBytes(target), "previous");
        }
    }

    // The size cap: an entry of exactly the allowed size is extracted, one byte more is refused and
    // leaves the target as it was; a 100 MB entry deflated to a small archive meets the default cap
    // only as far as it goes (the cap is checked before and while inflating).
    std::string sized = dir.Path() + "/sized.zip";
    PythonZip(sized, "ZIP_DEFLATED", {{"a.xml", std::string(10000, 'x')}});
    std::string target = dir.Write("capped.xml", "previous");
    EXPECT_EQ(UnzipOneFile(sized, target, 9999), ZipResult::TooLarge);
    EXPECT_EQ(testsupport::ReadFileBytes(target), "previous");
    EXPECT_EQ(UnzipOneFile(sized, target, 10000), ZipResult::Ok);
    EXPECT_EQ(testsupport::ReadFileBytes(target), std::string(10000, 'x'));
    std::string bomb = dir.Path() + "/bomb.zip";
    ASSERT_EQ(Python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                     "z.writestr('a.xml', bytes(100*1024*1024))\nz.close()\n",
                     {bomb})
                  .exitCode,
              0);
    EXPECT_LT(std::filesystem::file_size(bomb), 200u * 1024);
    EXPECT_EQ(UnzipOneFile(bomb, target, 64 * 1024 * 1024), ZipResult::TooLarge);
    EXPECT_EQ(testsupport::ReadFileBytes(target), std::string(10000, 'x'));

    EXPECT_EQ(ZipOneFile(dir.Path() + "/missing.xml", dir.Path() + "/x.zip"), ZipResult::SourceUnreadable);
    EXPECT_EQ(ZipOneFile(dir.Write("s.xml", "abc"), dir.Path() + "/no/such/folder/x.zip"), ZipResult::ArchiveUnwritable);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/x.zip"));
}

// An entry whose bytes the caller reads (a file another layer holds open) makes the very archive the
// file's own path makes, stored or deflated; a read that fails halfway leaves no archive at all.
TEST(ZipFileTest, AnEntryReadByTheCallerIsTheArchiveOfItsFile) {
    TempDir dir;
    const std::string bytes = SomeBytes(300000);
    const std::string file = dir.Write("RuRid9a.mdb", bytes);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    auto entry = [&](std::size_t failAt) {
        platform::zip::ZipEntrySource source;
        source.name = "RuRid9a.mdb";
        source.size = bytes.size();
        source.modified = info.st_mtime;
        source.mode = info.st_mode;
        source.read = [&bytes, failAt](std::uint64_t offset, void* data, std::size_t size) {
            if (offset + size > failAt) return false;
            std::memcpy(data, bytes.data() + offset, size);
            return true;
        };
        return source;
    };
    struct Case { const char* name; bool stored; int level; } cases[] = {
        {"stored", true, 0}, {"fastest deflate", false, 1}, {"default deflate", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::zip::ZipOptions options;
        options.stored = c.stored;
        options.level = c.level;
        const std::string byPath = dir.Path() + "/by-path.zip", byReads = dir.Path() + "/by-reads.zip";
        ASSERT_EQ(ZipOneFile(file, byPath, options), ZipResult::Ok);
        ASSERT_EQ(platform::zip::ZipOneEntry(entry(bytes.size()), byReads, options), ZipResult::Ok);
        EXPECT_EQ(testsupport::ReadFileBytes(byReads), testsupport::ReadFileBytes(byPath));
        auto read = Python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nprint(z.namelist(), len(z.read('RuRid9a.mdb')))",
                           {byReads});
        EXPECT_EQ(read.out, "['RuRid9a.mdb'] 300000\n");

        options.ownerOnly = true;
        const std::string failed = dir.Path() + "/failed.zip";
        EXPECT_NE(platform::zip::ZipOneEntry(entry(bytes.size() / 2), failed, options), ZipResult::Ok);
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"RuRid9a.mdb", "by-path.zip", "by-reads.zip"}));
    }
}
