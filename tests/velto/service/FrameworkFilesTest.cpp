// The transport's file routines, the private folder of reply files and the redaction of logged
// request bodies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/support/TempDir.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/LogRedaction.h"
#include "velto/service/PrivateFile.h"

using namespace velto;

namespace {

// Pins down what the transport's file helpers return, leave alone or throw, working on real files
// in a temporary folder per test. The reading tests separate a missing file, which ReadFileText
// passes over quietly, from a folder, which makes it throw; ReadXmlNodeText throws for a missing
// file as well. The later tests cover the lifetime and access rights of private files and the
// masking of secrets in request bodies. In this first test, length counts all bytes while text
// stops at the first NUL: the five bytes of the "nul inside" case give length 5 and text "ab".
TEST(ReadFileTextTest, ReadsUpToTheFirstNulAndReportsTheFileSize) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"text", "<a>\r\n中</a>", "<a>\r\n中</a>"},
        {"empty", "", ""},
        {"nul inside", std::string("ab\0cd", 5), "ab"},
        {"large", std::string(200000, 'z'), std::string(200000, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("f", c.bytes);
        // Starting values that match no case prove that the call sets both, even for an empty
        // file, where they must become 0 and "".
        std::size_t length = 99;
        std::string text = "old";
        ReadFileText(path, length, text);
        EXPECT_EQ(length, c.bytes.size());
        EXPECT_EQ(text, c.text);
    }
}

TEST(ReadFileTextTest, MissingFileLeavesBothAsTheCallerSetThem) {
    testsupport::TempDir dir;
    std::size_t length = 7;
    std::string text = "kept";
    ReadFileText(dir.Path() + "/missing", length, text);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(text, "kept");
    // A folder can be opened on some platforms and fails only at the read, so this covers a
    // different path from the missing file.
    EXPECT_THROW(ReadFileText(dir.Path(), length, text), std::system_error) << "a folder cannot be read";
}

TEST(WriteBufferToFileTest, TruncatesAndReturnsTheCount) {
    testsupport::TempDir dir;
    // The old content is longer than the new, so leftover bytes would show if the file weren't
    // truncated.
    std::string path = dir.Write("out", std::string(100, 'o'));
    // The NUL in the middle shows that the count, not a terminator, decides how much is written.
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(WriteBufferToFile(path, bytes, 3), 3u);
    std::ifstream f(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), std::string(bytes, 3));
    // Writing zero bytes still empties the file, which held 3 bytes until now.
    EXPECT_EQ(WriteBufferToFile(path, bytes, 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_THROW(WriteBufferToFile(dir.Path() + "/no/such/folder/f", bytes, 3), std::system_error);
}

TEST(ReadXmlNodeTextTest, ChildOfTheDocumentElement) {
    testsupport::TempDir dir;
    std::string path = dir.Write("r.xml",
                                 "<?xml version=\"1.0\"?><root><a>x</a><context>QUJ&amp;D</context><b><context>deep</context></b></root>");
    // The nested context element holding "deep" must not be picked up, and the &amp; entity comes
    // back as a plain &.
    EXPECT_EQ(ReadXmlNodeText(path, "context"), "QUJ&D");
    EXPECT_EQ(ReadXmlNodeText(path, "a"), "x");
    EXPECT_THROW(ReadXmlNodeText(path, "missing"), std::runtime_error);
    // Malformed XML raises the same exception type as an absent node or file, so callers can
    // handle all three in one place.
    EXPECT_THROW(ReadXmlNodeText(dir.Write("bad.xml", "<root><context>"), "context"), std::runtime_error);
    EXPECT_THROW(ReadXmlNodeText(dir.Path() + "/none.xml", "context"), std::runtime_error);
}

TEST(FileNamePartTest, BothSeparators) {
    EXPECT_EQ(FileNamePart("/a/b/ysmx.xml"), "ysmx.xml");
    EXPECT_EQ(FileNamePart("c:\\rz\\ysmx.xml"), "ysmx.xml");
    EXPECT_EQ(FileNamePart("ysmx.xml"), "ysmx.xml");
    // A path ending in a separator has no name part, so the result is empty and not "a".
    EXPECT_EQ(FileNamePart("/a/"), "");
}

TEST(PrivateFileTest, UniqueOwnerOnlyAndRemovedAfterUse) {
    struct stat st {};
    // Runs before this test creates any PrivateFile, so Folder() must return a folder that already
    // exists.
    ASSERT_EQ(::stat(PrivateFile::Folder().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    std::string kept;
    {
        // Both objects are alive at once with the same prefix, so the paths can differ only
        // through what follows it.
        PrivateFile a("RzSub"), b("RzSub");
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(std::filesystem::path(a.Path()).parent_path(), PrivateFile::Folder());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::filesystem::path(a.Path()).filename().string().rfind("RzSub-", 0), 0u);
        EXPECT_TRUE(std::filesystem::exists(a.Path()));
        // The path is copied because the object is destroyed at the end of the block, and its file
        // must be gone by then.
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(RedactRequestBodyTest, SecretsBecomeAsterisks) {
    // Names must match whole and in any case: PassWord is masked, mypasswd is not, and newpwd is
    // masked as a name of its own. A value ends at the next & or at the closing quote of the JSON
    // string, so the text after it survives. An empty value turns into *** too.
    struct Case {
        const char *body, *logged;
    } cases[] = {
        {"ENCODE=VQ00000020abcdef", "ENCODE=***"},
        {"nsrsbh=1&czydm=01&passwd=s3cret&action=login", "nsrsbh=1&czydm=01&passwd=***&action=login"},
        {"nsrsbh=1&pwd=old&newpwd=new&action=pwd", "nsrsbh=1&pwd=***&newpwd=***&action=pwd"},
        {"{\"requestId\":\"x\",\"encode\":\"a=1&PassWord=p&b=2\"}", "{\"requestId\":\"x\",\"encode\":\"a=1&PassWord=***&b=2\"}"},
        {"passwd=", "passwd=***"},
        {"{\"requestId\":\"authInvoice\",\"encode\":\"nsrsbh=1&fpdm=2\"}",
         "{\"requestId\":\"authInvoice\",\"encode\":\"nsrsbh=1&fpdm=2\"}"},
        {"mypasswd=visible&x=1", "mypasswd=visible&x=1"},
        {"no pairs at all", "no pairs at all"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RedactRequestBody(c.body), c.logged) << c.body;
}

}  // namespace
