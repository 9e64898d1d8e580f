// libxml2's and libxslt's reports of bad input: a parse that fails says why in its error, and nothing
// reaches standard error, however badly the input is encoded; the handlers of the thread are given back
// afterwards.
#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <string>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlErrors.h"
#include "platform/xml/Xslt.h"
#include "tests/support/TempDir.h"

using platform::xml::ParseXml;
using platform::xml::ParseXmlFile;
using namespace std::string_literals;

// Feeds malformed XML and a faulty style sheet to the parser and the transformer and checks where
// the complaints end up. The first two tests capture standard error around the call, expect it to
// stay empty and expect the error string to be filled when the call fails. The last test works one
// level lower, putting XmlErrorScope around raw libxml2 calls and comparing the structured error
// handler before and after.
TEST(XmlErrors, BadInputIsReportedInTheErrorNotOnStandardError) {
    struct Case {
        const char* name;
        std::string bytes;
        bool parses;
    };
    std::string manyBadLines = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<body>";
    // In GBK 0x81 opens a two-byte character whose second byte starts at 0x40, so the 0x20 after
    // it cannot be converted in any row.
    for (int i = 0; i < 500; ++i) manyBadLines += "<row>\x81\x20\xff\xfe</row>\r\n"s;
    const Case cases[] = {
        {"GBK declared, bytes that are no GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><body>\x81\x20\xff\xfe</body>"s, false},
        {"GB2312 declared, a cut character", "<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xb0</a>"s, false},
        {"an encoding that does not exist", "<?xml version=\"1.0\" encoding=\"NO-SUCH\"?><a/>", false},
        {"a backup of many badly encoded rows", manyBadLines + "</body>", false},
        {"UTF-8 declared, Latin-1 bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xe9t\xe9</a>"s, false},
        {"not closed", "<a><b></a>", false},
        {"GBK, well formed", "<?xml version=\"1.0\" encoding=\"GBK\"?><a>\xd6\xd0\xce\xc4</a>"s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        testing::internal::CaptureStderr();
        platform::xml::XmlDoc doc = ParseXml(c.bytes, &error);
        // Ends this case's capture; gtest allows one stderr capture at a time, so the next round
        // could not start its own otherwise.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(doc != nullptr, c.parses) << error;
        EXPECT_EQ(error.empty(), c.parses);
        EXPECT_EQ(printed, "");
    }
}

TEST(XmlErrors, StyleSheetFaultsStayOffStandardError) {
    testsupport::TempDir dir;
    const std::string xml = dir.Write("rows.xml", "<rows><row>1</row></rows>");
    // The sheet is well-formed XML; only its XPath expression is left unclosed, so the failure
    // comes from libxslt's side and not from parsing.
    const std::string broken = dir.Write("broken.xsl",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:value-of select=\"count(((\"/></xsl:template></xsl:stylesheet>");
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::xml::ApplyXsltFile(xml, broken, &error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(error.empty());
}

// A scope keeps the first report, counts them all, and hands the thread's handlers back as they were,
// nested scopes included.
TEST(XmlErrors, ScopesNestAndRestoreTheHandlers) {
    const xmlStructuredErrorFunc before = xmlStructuredError;
    const std::string bad = "<?xml version=\"1.0\" encoding=\"GBK\"?><body>\x81\x20</body>"s;
    {
        platform::xml::XmlErrorScope outer;
        {
            platform::xml::XmlErrorScope inner;
            xmlFreeDoc(xmlReadMemory(bad.data(), static_cast<int>(bad.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
            EXPECT_GE(inner.Count(), 1);
            EXPECT_NE(inner.FirstMessage().find("conversion"), std::string::npos) << inner.FirstMessage();
            // libxml2 ends its messages with a line break, so this holds only if the scope leaves
            // it out.
            EXPECT_EQ(inner.FirstMessage().find('\n'), std::string::npos);
        }
        EXPECT_EQ(outer.Count(), 0);
        // The same bytes again, now with the inner scope gone: the outer count rises only if the
        // inner one gave the outer's handler back.
        xmlFreeDoc(xmlReadMemory(bad.data(), static_cast<int>(bad.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        EXPECT_GE(outer.Count(), 1);
    }
    EXPECT_EQ(xmlStructuredError, before);
}
