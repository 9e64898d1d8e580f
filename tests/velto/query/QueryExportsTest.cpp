// The query window's XML and text exports against golden files: the bytes are read back by iconv
// from GBK, every line must end in CR LF (the XML's last line in none), and xmllint must accept the
// XML, names with "&" and "<" included.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/query/rules/QueryExports.h"

namespace {

using namespace velto::query;
using testsupport::RunCommand;
using testsupport::ShellQuote;

std::string Golden(const std::string& name) {
    return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/velto/query/golden/" + name);
}

// The GBK bytes as UTF-8 through iconv, with every CR LF made LF; fails on a lone LF or CR.
std::string FromGbkLines(const std::string& bytes) {
    testsupport::TempDir dir;
    auto result = RunCommand("iconv -f GBK -t UTF-8 " + ShellQuote(dir.Write("export", bytes)));
    EXPECT_EQ(result.exitCode, 0);
    std::string lines;
    for (std::size_t i = 0; i < result.out.size(); ++i) {
        if (result.out[i] == '\r') {
            EXPECT_TRUE(i + 1 < result.out.size() && result.out[i + 1] == '\n') << "CR without LF at " << i;
            continue;
        }
        if (result.out[i] == '\n') {
            EXPECT_TRUE(i > 0 && result.out[i - 1] == '\r') << "LF without CR at " << i;
        }
        lines += result.out[i];
    }
    return lines;
}

std::vector<ExportRow> Rows() {
    ExportRow passed{"4400191130", "00000001", "91440300MA5ABCDE1X", "", "91110108MA0000000K", "北京<销方>有限公司",
                     2019, 7, 15, 1234.50, 160.49, "2019-08-01"};
    ExportRow pending{"4400191130", "00000002", "91440300MA5ABCDE1X", "深圳市购方有限公司", "91110108MA0000000K", "",
                      2019, 7, 2, 100.00, 13.00, ""};
    return {passed, pending};
}

TEST(QueryExports, XmlMatchesTheGoldenFileAndIsWellFormed) {
    ExportHeader header{"91440300MA5ABCDE1X", "深圳市甲&乙贸易有限公司", 2019, 8, 20};
    const std::string bytes = QueryXmlExport(header, Rows());
    EXPECT_EQ(FromGbkLines(bytes), Golden("query-export.xml"));
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "</body>");
    testsupport::TempDir dir;
    auto lint = RunCommand("xmllint --noout " + ShellQuote(dir.Write("a.xml", bytes)) + " 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << lint.out;
    // The names come back as they were stored.
    auto names = RunCommand("xmllint --xpath 'string(/body/head/qymc)' " + ShellQuote(dir.Path() + "/a.xml"));
    EXPECT_EQ(names.out, "深圳市甲&乙贸易有限公司\n");
}

TEST(QueryExports, TextMatchesTheGoldenFile) {
    const std::string bytes = QueryTextExport(Rows());
    EXPECT_EQ(FromGbkLines(bytes), Golden("query-export.txt"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(QueryExports, OneRecordAndAmountForms) {
    ExportHeader header{"1", "企业", 2020, 1, 2};
    std::vector<ExportRow> one = {Rows()[0]};
    const std::string xml = FromGbkLines(QueryXmlExport(header, one));
    EXPECT_NE(xml.find("  <rows>1</rows>\n"), std::string::npos);
    EXPECT_NE(xml.find("  <row id=\"1\">\n"), std::string::npos);
    EXPECT_EQ(xml.find("<row id=\"2\">"), std::string::npos);
    EXPECT_NE(xml.find("<scrq>20200102</scrq>"), std::string::npos);
    const std::pair<double, const char*> amounts[] = {{1234.50, "1234.5"}, {100.00, "100"}, {0.1, "0.1"},
                                                      {-5.25, "-5.25"},    {0, "0"},        {123456789012.34, "123456789012.34"}};
    for (auto [value, text] : amounts) EXPECT_EQ(ExportAmountText(value), text);
    EXPECT_EQ(ExportDoneMessage("/tmp/a.xml", 150), "认证数据已传出到文件/tmp/a.xml，\n共传出相符的专用发票认证数据 150 条。");
}

}  // namespace
