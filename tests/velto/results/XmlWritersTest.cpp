// Every GBK XML file the program writes, over a table of names: what is written reads back to the
// same value through xmllint and through our own reader, the file keeps its "GBK" declaration, and a
// value no XML file can carry is refused with the invoice named.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text/XmlText.h"
#include "platform/xml/XmlDocument.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/query/rules/QueryExports.h"
#include "velto/results/files/Rz00100File.h"
#include "velto/results/files/Rz00102File.h"
#include "velto/results/files/RzBackupFile.h"
#include "velto/results/files/RzDataFile.h"
#include "velto/transport/batch/YsBatchDocuments.h"
#include "velto/transport/query/YsExports.h"
#include "velto/transport/query/YsResultList.h"

namespace {

// The refusal test looks for this code and kNumber joined by one space, "4400191130 00000017", in
// the error text, so each writer below has to put both into its invoice.
constexpr char kCode[] = "4400191130";
constexpr char kNumber[] = "00000017";

// Pairs a document builder with the place where its value must reappear. The path is read twice,
// as XPath by xmllint and as plain text by OwnReader, which understands simple steps with an
// optional [n], so other XPath syntax can't be used here.
struct Writer {
    const char* name;
    // The file's bytes with `value` in one invoice's name field.
    std::function<std::string(const std::string& value)> write;
    const char* path;  // XPath of that field
};

// Both writer tests loop over this table, so a new entry is covered by both. An entry fills a
// single invoice with the code, the number and one name, and returns the whole document. The
// element in the path may be named differently from the field set: XF_QYMC comes back as xm, and
// carrier as sh in one document and cyr in another.
std::vector<Writer> Writers() {
    using namespace velto;
    return {
        {"RZ00100",
         [](const std::string& v) {
             results::BatchInvoice invoice;
             invoice.fpdm = kCode, invoice.fphm = kNumber, invoice.qdBz = "Y", invoice.xfmc = v;
             return results::WriteRz00100({"91440300MA5ABCDE1X", "测试公司", 2026, 12, 14, 1}, {invoice});
         },
         "/body/data/row[1]/xfmc"},
        {"RZ00102",
         [](const std::string& v) {
             results::DeclarationRow row{kCode, kNumber, "91440300MA5ABCDE1X", v, 2019, 8, 27, "1.00", "0.13", 2019, 9, 1};
             return results::WriteRz00102(results::DeclarationHead{}, {row});
         },
         "/body/data/row[1]/xf"},
        {"RZ_Data",
         [](const std::string& v) {
             results::ResultListRow row;
             row.dm = kCode, row.hm = kNumber, row.xf = v;
             return results::WriteRzData(results::ResultListHead{}, {row});
         },
         "/body/data/row[1]/xf"},
        {"RZBACKUP",
         [](const std::string& v) {
             results::RzBackupWriter writer;
             results::BackupRow row{{{"FPDM", kCode}, {"FPHM", kNumber}, {"XF_QYMC", v}}, {}};
             return writer.Head(results::BackupHead{}) + writer.Row(1, row) + writer.Tail();
         },
         "/body/data/row[1]/xm"},
        {"query export",
         [](const std::string& v) {
             query::ExportRow row;
             row.code = kCode, row.number = kNumber, row.sellerName = v;
             return query::QueryXmlExport({"91440300MA5ABCDE1X", "测试公司", 2026, 12, 14}, {row});
         },
         "/body/data/row[1]/xfmc"},
        {"transport export",
         [](const std::string& v) {
             transport::YsExportRow row;
             row.code = kCode, row.number = kNumber, row.carrier = v;
             return transport::YsXmlExport({"91440300MA5ABCDE1X", "测试公司", 2026, 12, 14}, {row});
         },
         "/body/data/row[1]/sh"},
        {"transport result list",
         [](const std::string& v) {
             transport::YsListRow row;
             row.code = kCode, row.number = kNumber, row.carrier = v;
             return transport::YsResultListDocument(transport::YsListHead{}, {row});
         },
         "/body/data/row[1]/cyr"},
        {"platform upload",
         [](const std::string& v) {
             transport::YsBatchInvoice invoice;
             invoice.fplx = "01", invoice.fpdm = kCode, invoice.fphm = kNumber, invoice.cyr = v;
             // The call needs a lists object, but the tests look at the returned bytes alone.
             transport::YsUploadedLists lists;
             return transport::BuildYsUploadXml(transport::YsKind::Hy, {invoice}, "91440300MA5ABCDE1X", lists).bytes;
         },
         "/fpmxs/fpmx[1]/cyrsbh"},
        {"posting upload",
         [](const std::string& v) {
             transport::YsBatchInvoice invoice;
             invoice.fplx = "01", invoice.fpdm = kCode, invoice.fphm = kNumber, invoice.cyr = v;
             return transport::BuildYsfpUploadXml({invoice}).bytes;
         },
         "/invoice/fpxx/row[1]/cyr"},
        {"posting result query",
         [](const std::string& v) {
             transport::YsBatchInvoice invoice;
             invoice.fplx = "01", invoice.fpdm = kCode, invoice.fphm = kNumber, invoice.cyr = v;
             return transport::BuildYsfpResultQueryXml({invoice}).bytes;
         },
         "/invoice/cxxx/row[1]/cyr"},
    };
}

// The text of the element at a simple "/a/b[n]/c" path, read with our own reader.
std::string OwnReader(const std::string& bytes, const std::string& path) {
    platform::xml::XmlDoc doc = platform::xml::ParseXml(bytes);
    // A walk that fails returns a text in parentheses, so the caller's comparison fails and shows
    // where the path stopped.
    if (!doc) return "(not read)";
    xmlNode* node = nullptr;
    // Starts behind the leading slash. In "/body/data/row[1]/xf" the next slash is at 5, so the
    // first step is characters 1 to 4, "body", and the second starts at 6.
    std::size_t at = 1;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        std::string step = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? path.size() : end + 1;
        std::size_t index = 1;
        if (std::size_t open = step.find('['); open != std::string::npos) {
            // stoul stops at the closing bracket, so "1]" gives 1. The number has to be taken
            // before the resize cuts it off the step.
            index = std::stoul(step.substr(open + 1));
            step.resize(open);
        }
        // The first step must match the root itself; the later ones search among the children of
        // the node reached so far.
        if (!node) {
            node = platform::xml::RootElement(doc);
            if (platform::xml::ElementName(node) != step) return "(no root)";
            continue;
        }
        xmlNode* found = nullptr;
        // The && counts index down just for children whose name matches. For row[2] the first row
        // takes it from 2 to 1 and the second to 0, while other elements between them don't count.
        for (xmlNode* child : platform::xml::ChildElements(node))
            if (platform::xml::ElementName(child) == step && --index == 0) {
                found = child;
                break;
            }
        if (!found) return "(no " + step + ")";
        node = found;
    }
    return platform::xml::ElementText(node);
}

}  // namespace

// Ten writers times seven names give 70 documents. Without xmllint the whole test is skipped,
// including the check through OwnReader.
TEST(XmlWriters, EveryNameReadsBackAsWritten) {
    if (!testsupport::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    // The ampersand and angle brackets need escaping. An XML parser turns a raw CR LF or a lone CR
    // into LF, so a CR comes back just when it was written as a character reference. Tab and LF
    // survive as they are in element text.
    struct Name {
        const char* what;
        std::string value;
    } names[] = {
        {"plain GBK", "深圳市测试&<有限>公司"},
        {"GB18030 only", "\xE4\xB6\xAE科技有限公司"},  // U+4DAE
        {"outside the BMP", "\xF0\xA0\x80\x80\xF0\xAA\x9A\xA5公司"},  // U+20000, U+2A6A5
        {"CR LF inside", "甲公司\r\n乙分公司"},
        {"CR alone inside", "甲\r乙"},
        {"tab and LF", "甲\t乙\n丙"},
        {"C1 control", "甲\xC2\x85乙"},
    };
    testsupport::TempDir dir;
    for (const Writer& writer : Writers()) {
        for (const Name& name : names) {
            SCOPED_TRACE(std::string(writer.name) + ", " + name.what);
            const std::string bytes = writer.write(name.value);
            ASSERT_FALSE(bytes.empty());
            EXPECT_NE(bytes.find("encoding=\"GBK\""), std::string::npos);
            const std::string path = dir.Write("f.xml", bytes);
            // Single quotes keep the shell from reading the brackets and parentheses. string()
            // gives the decoded text without markup and xmllint ends it with a newline, hence the
            // "\n" in the expected output.
            const auto lint = testsupport::RunCommand("xmllint --xpath 'string(" + std::string(writer.path) + ")' " + path);
            EXPECT_EQ(lint.exitCode, 0);
            EXPECT_EQ(lint.out, name.value + "\n");
            EXPECT_EQ(OwnReader(bytes, writer.path), name.value);
        }
    }
}

TEST(XmlWriters, ControlCharactersAreRefusedNamingTheInvoice) {
    // These hold U+0001, U+0000, ESC and U+FFFF, which XML 1.0 doesn't allow even as character
    // references. The second value states its length, 3 + 1 + 3 = 7 bytes, because a string built
    // from the bare literal would end at the NUL.
    const std::string values[] = {"甲\x01乙", std::string("甲\0乙", 7), "a\x1B[0m", "甲\xEF\xBF\xBF"};
    for (const Writer& writer : Writers()) {
        for (const std::string& value : values) {
            SCOPED_TRACE(std::string(writer.name) + ", " + testsupport::ToHex(value));
            try {
                (void)writer.write(value);
                // Reached just when the writer returned a document instead of throwing. An
                // exception of another type isn't caught here and fails the test through gtest.
                ADD_FAILURE() << "written";
            } catch (const platform::text::XmlCharacterError& error) {
                EXPECT_NE(std::string(error.what()).find(std::string(kCode) + " " + kNumber), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(XmlWriters, BackupRoundTripKeepsEveryName) {
    // What a restore reads is what "delete after backup" removed: the values must come back unchanged.
    const std::string names[] = {"甲公司\r\n乙", "\xE4\xB6\xAE记", "\xF0\xA0\x80\x80", "A&B <C>", "尾\r"};
    velto::results::RzBackupWriter writer;
    std::string bytes = writer.Head(velto::results::BackupHead{});
    int id = 0;
    for (const std::string& name : names) bytes += writer.Row(++id, {{{"FPDM", kCode}, {"XF_QYMC", name}, {"GF_QYMC", name}}, {}});
    bytes += writer.Tail();
    std::vector<velto::results::BackupRow> rows;
    ASSERT_TRUE(velto::results::ReadRzBackup(bytes, rows));
    // Stops on a wrong count, because the loop below indexes names by row and could run past its
    // end.
    ASSERT_EQ(rows.size(), std::size(names));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // at() throws for a missing column, so a column lost on the way fails the test rather than
        // reading as an empty value.
        EXPECT_EQ(rows[i].columns.at("XF_QYMC"), names[i]);
        EXPECT_EQ(rows[i].columns.at("GF_QYMC"), names[i]);
    }
}
