// The RZ00102 and RZBACKUP writers against golden GBK files made from their frames, read by xmllint,
// and the backup reader.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/results/files/Rz00102File.h"
#include "velto/results/files/RzBackupFile.h"

using namespace velto::results;
using testsupport::ReadFileBytes;

namespace {

// The fixture is read as raw bytes, so encoding, line ends and element order all count when a
// writer's output is compared with it.
std::string Golden(const char* name) { return ReadFileBytes(testsupport::SourceDir() + "/tests/fixtures/results/" + name); }

// The row is keyed by database column names, which the writer maps to the short element names of
// the file. FPMW and XF_QYMC hold <, > and & to force escaping, and several columns are empty. The
// second member, the goods lines, is empty too. A changed value here also needs a changed
// rzbackup_golden.xml.
BackupRow GoldenBackupRow() {
    return {{{"FPID", "0123456789abcdef"}, {"RZBM", "0101"}, {"RZYF", "1912"}, {"LRSJ", "2019-08-27 09:00:00"},
            {"RZJG", "0"}, {"RZSJ", "2019-08-28 10:00:00"}, {"TJCS", "1"}, {"RGJZ", "0"}, {"FPDM", "4400191130"},
            {"FPHM", "00000001"}, {"FPGF", "91440300MA5ABCDE1X"}, {"FPXF", "91110108MA0000000K"}, {"FPRQ", "20190827"},
            {"FPJE", "100.00"}, {"FPSL", "13"}, {"FPSE", "13.00"}, {"FPMW", "12+3-4*5/6<7>8"}, {"JMBB", "01"},
            {"WXYY", "0"}, {"YHID", ""}, {"HZMW", ""}, {"QD_BZ", "N"}, {"XF_QYMC", "销方&公司"}, {"GF_QYMC", ""},
            {"MYTX", "01"}, {"JQBH", ""}, {"FPLX", "Z"}, {"GDZC", ""}, {"BDJG", "000000000"}},
            {}};
}

}  // namespace

TEST(Rz00102File, EqualsTheGoldenFileAndReadsBack) {
    DeclarationHead head;
    head.nsr = "91440300MA5ABCDE1X";
    head.qymc = "深圳市测试&有限公司";
    head.year = 2026, head.month = 12, head.day = 14;
    // The head's row count is set by hand and has to agree with the rows passed beside it.
    head.rows = 2;
    // The second row leaves the buyer number and the amount empty, to show how missing values are
    // written.
    std::vector<DeclarationRow> rows = {
        {"4400191130", "00000001", "91440300MA5ABCDE1X", "91110108MA0000000K", 2019, 8, 27, "100.00", "13.00", 2019, 9, 1},
        {"4400191130", "00000002", "", "91110108MA0000000K", 2019, 8, 28, "", "0.00", 2019, 9, 30}};
    const std::string bytes = WriteRz00102(head, rows);
    EXPECT_EQ(bytes, Golden("rz00102_golden.xml"));
    testsupport::TempDir dir;
    const std::string path = dir.Write("d.xml", bytes);
    // XPath's string() gives an empty text for an element that is absent, so "(null)" proves that
    // the element is there and holds this literal. The line feed is added by xmllint.
    auto gf = testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[2]/gf)' " + path);
    EXPECT_EQ(gf.out, "(null)\n");
}

TEST(RzBackupFile, EqualsTheGoldenFileAndRoundTrips) {
    RzBackupWriter writer;
    // By position: taxpayer, file name, first year and month, last year and month, the date of
    // writing, and the number of rows.
    BackupHead head{"91440300MA5ABCDE1X", "BAK201908.xml", 2019, 8, 2019, 8, 2026, 12, 14, 1};
    // The writer hands out the file in pieces that the caller joins in this order. Row ids start
    // at 1.
    const std::string bytes = writer.Head(head) + writer.Row(1, GoldenBackupRow()) + writer.Tail();
    EXPECT_EQ(bytes, Golden("rzbackup_golden.xml"));
    testsupport::TempDir dir;
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + dir.Write("b.xml", bytes)).exitCode, 0);

    std::vector<BackupRow> rows;
    ASSERT_TRUE(ReadRzBackup(bytes, rows));
    ASSERT_EQ(rows.size(), 1u);
    // The whole row is compared, so the reader has to undo the GBK encoding and the escaping and
    // also return the empty columns.
    EXPECT_EQ(rows[0], GoldenBackupRow());
}

TEST(RzBackupFile, EarlierNullTextsReadAsEmptyAndForeignFilesAreRefused) {
    std::vector<BackupRow> rows;
    // A row may lack most of its elements. Here id becomes FPID, sj RZSJ and yh YHID, and the
    // "(null)" literal must not survive as text.
    ASSERT_TRUE(ReadRzBackup("<?xml version=\"1.0\"?><body><head><code>RZBACKUP</code></head><data><row id=\"1\">"
                             "<id>k</id><sj>(null)</sj><bb>(null)</bb><yh>(null)</yh></row></data></body>",
                             rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columns.at("RZSJ"), "");
    EXPECT_EQ(rows[0].columns.at("YHID"), "");
    EXPECT_EQ(rows[0].columns.at("FPID"), "k");
    EXPECT_TRUE(rows[0].goodsLines.empty());
    // This one is well-formed XML, so the refusal rests on the code in its head; the next input
    // already fails to parse.
    EXPECT_FALSE(ReadRzBackup("<?xml version=\"1.0\"?><body><head><code>RZ00102</code></head></body>", rows));
    EXPECT_FALSE(ReadRzBackup("not xml", rows));
}

TEST(RzBackupFile, GoodsLinesFollowTheRowAndReadBack) {
    BackupRow row = GoldenBackupRow();
    row.columns["QD_BZ"] = "Y";
    // ID numbers the lines within one invoice. The quantity 2.5e-05 has to come back in the same
    // spelling, and the empty unit as an empty value, because the rows are compared as a whole
    // below.
    row.goodsLines = {{{"FPDM", "4400191130"}, {"FPHM", "00000001"}, {"ID", "1"}, {"WP_MC", "螺丝<M8>&垫圈"}, {"WP_DW", "个"}, {"SL", "3"}},
                      {{"FPDM", "4400191130"}, {"FPHM", "00000001"}, {"ID", "2"}, {"WP_MC", "垫圈"}, {"WP_DW", ""}, {"SL", "2.5e-05"}}};
    RzBackupWriter writer;
    BackupHead head{"91440300MA5ABCDE1X", "BAK201908.xml", 2019, 8, 2019, 8, 2026, 12, 14, 1};
    const std::string bytes = writer.Head(head) + writer.Row(1, row) + writer.Tail();
    testsupport::TempDir dir;
    const std::string path = dir.Write("b.xml", bytes);
    EXPECT_EQ(testsupport::RunCommand("xmllint --noout " + path).exitCode, 0);
    EXPECT_EQ(testsupport::RunCommand("xmllint --xpath 'count(/body/data/row[1]/wp)' " + path).out, "2\n");
    EXPECT_EQ(testsupport::RunCommand("xmllint --xpath 'string(/body/data/row[1]/wp[1]/mc)' " + path).out, "螺丝<M8>&垫圈\n");
    // The plain row block is unchanged in front of the goods lines.
    EXPECT_NE(bytes.find("<bd>000000000</bd>\r\n    <wp><dm>4400191130</dm><hm>00000001</hm><id>1</id>"), std::string::npos);
    std::vector<BackupRow> rows;
    ASSERT_TRUE(ReadRzBackup(bytes, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], row);
}

// A backup of a busy month (10,000 invoices with their goods payload, above 10 MB) reads back whole,
// like a small one: every row, the last one's payload intact. xmllint reads the same file.
TEST(RzBackupFile, ALargeBackupReadsBackWhole) {
    // The payload alone gives 672 * 10,000 = 6.72 million bytes; the other elements of each row
    // carry the file over 10 million, which the size check below makes certain.
    constexpr int kRows = 10000;
    RzBackupWriter writer;
    BackupHead head;
    head.nsr = "91440300MA5ABCDE1X", head.file = "BAK201908.xml", head.rows = kRows;
    std::string bytes = writer.Head(head);
    for (int i = 0; i < kRows; ++i) {
        BackupRow row;
        // Every column the format knows gets a value first, so no element is empty; the three
        // columns of interest are then overwritten.
        for (const auto& [element, column] : BackupElements()) row.columns[column] = "1";
        row.columns["FPID"] = "key" + std::to_string(i);
        // The last digit varies with the row: i = 9999 ends in 9, which is what the last row is
        // checked for after reading.
        row.columns["HZMW"] = std::string(671, 'A') + std::to_string(i % 10);
        row.columns["XF_QYMC"] = "深圳市某某电子科技有限公司";
        bytes += writer.Row(i + 1, row);
    }
    bytes += writer.Tail();
    ASSERT_GT(bytes.size(), 10'000'000u);
    std::vector<BackupRow> rows;
    std::string error;
    ASSERT_TRUE(ReadRzBackup(bytes, rows, &error)) << error;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(rows.back().columns["FPID"], "key9999");
    EXPECT_EQ(rows.back().columns["HZMW"], std::string(671, 'A') + "9");
    testsupport::TempDir dir;
    // xmllint needs --huge to lift the parser's built-in size limits.
    EXPECT_EQ(testsupport::RunCommand("xmllint --huge --noout " + dir.Write("BAK201908.xml", bytes)).exitCode, 0);
}
