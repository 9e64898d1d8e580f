// The receipt of RZ00101 result files (.xml, .zip made by Python's zipfile, .dat made by the
// service-side transfer oracle) into a fixture database, and the download over the sent-file log
// against the loopback batch-transfer service.
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/results/BatchFixture.h"
#include "tests/velto/service/transfer/KeyFixture.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/results/rules/ResultReceipt.h"

using namespace velto::results;
using batchtest::kTaxpayer;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

namespace fs = std::filesystem;

// The extension is left off, because it decides how a file is read and each test adds its own. The
// prefix and the taxpayer number make it a result of this enterprise.
const std::string kName = std::string("RZ00101") + kTaxpayer + "20261214102030";

// Builds one result row. The values go in as markup without escaping, so extra can add whole
// elements, but must be well formed. An empty mw is replaced by a cipher text with escaped angle
// brackets that ends in the invoice number, so it differs from row to row.
std::string Row(const std::string& jg, const std::string& sy, const std::string& hm, const std::string& extra = "",
                const std::string& se = "13.00", const std::string& mw = "") {
    return "<row><jg>" + jg + "</jg><sy>" + sy + "</sy><dm>4400191130</dm><hm>" + hm +
           "</hm><kr>20190827</kr><gf>91440300MA5ABCDE1X</gf><xf>91110108MA0000000K</xf><je>100.00</je><se>" + se +
           "</se><mw>" + (mw.empty() ? "12+3-4*5/6&lt;7&gt;" + hm : mw) + "</mw><rq>2026-12-14 10:30:00</rq>" + extra + "</row>";
}

// A result document as the service writes it: GBK, rows under data.
std::string ResultDocument(const std::string& rows) {
    // The text is converted to GBK as a whole, so that the bytes agree with the encoding the
    // declaration names.
    return platform::text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<body><head><code>RZ00101</code></head><data>" +
                                     rows + "</data></body>");
}

// Six rows, one for each path through the receipt: passed with goods lines, passed after
// correction, failed with goods lines, skipped, zero tax, and a code that does not begin with a
// digit. The last also has a small y where the flag needs a capital.
std::string StandardRows() {
    return Row("0", "a000000000000001", "00000001",
               "<hzfw>Y</hzfw><xfmc>销方公司</xfmc><gfmc>购方公司</gfmc><wphs>2</wphs>"
               "<wpxx><wpmc>螺丝</wpmc><wpdw>个</wpdw><wpsl>3</wpsl></wpxx><wpxx><wpmc>垫圈</wpmc><wpsl>0.5</wpsl></wpxx>") +
           Row("1", "a000000000000002", "00000002") +
           Row("2", "a000000000000003", "00000003", "<hzfw>Y</hzfw><xfmc>销方二</xfmc><wpxx><wpmc>不存</wpmc></wpxx>") +
           Row("7", "a000000000000004", "00000004") + Row("4", "a000000000000005", "00000005", "", "0.00") +
           Row("x6", "a000000000000006", "00000006", "<hzfw>y</hzfw><xfmc>小写</xfmc>");
}

class ResultReceiptTest : public batchtest::BatchTest {
protected:
    // Builds the environment anew for each call. Messages and progress positions end up in the
    // fixture, so a test can read them after the call.
    ReceiptEnvironment Env() {
        return {module, sys, [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                [this](int p) { positions.push_back(p); }};
    }
    // Returns 1 for a file that was loaded and 0 for one refused. Mode 1 is the download mode, in
    // which a .dat must also carry this enterprise in its header. Loading fills the rows; nothing
    // is stored until Receive is given the same file.
    int Load(const std::string& path, int mode, LoadedResultFile& file) {
        ReceiptEnvironment env = Env();
        return LoadResultFile(path, mode, env, file);
    }
    ReceiptCounts Receive(const LoadedResultFile& file) {
        ReceiptEnvironment env = Env();
        return ReceiveResults(file, env);
    }
    // One value as text, with any parameters bound, for columns that are not compared as integers.
    std::string Text(const std::string& sql, const std::vector<platform::db::DbValue>& params = {}) {
        return platform::db::DbValueText(Db().QueryValue(sql, params));
    }
    // A zip holding the document under a hostile entry name, made by Python's zipfile.
    std::string Zip(const std::string& path, const std::string& document) {
        testsupport::TempDir dir;
        const std::string source = dir.Write("doc.xml", document);
        // The second argument of z.write is the name stored in the archive. It points two folders
        // up, so unpacking by entry name would write outside the working folder. Script and
        // archive path are quoted for the shell, since the script holds quotes and line breaks.
        auto r = RunCommand("python3 -c " +
                            ShellQuote("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                       "z.write(sys.argv[2],'../../outside.xml')\nz.close()") +
                            " " + ShellQuote(path) + " " + source);
        EXPECT_EQ(r.exitCode, 0);
        return path;
    }
    // The working copy of a result holds invoices in clear: its owner alone may read it.
    bool WorkingCopyIsPrivate() {
        const fs::path working = Folder() + "DATA/RZ00101.XML";
        // The mode must be exactly read and write for the owner. Masking with all keeps the group
        // and other bits in the comparison, so one extra right fails the check.
        return fs::exists(working) &&
               (fs::status(working).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
    }
    // The progress reported during a receipt, in order.
    std::vector<int> positions;
};

}  // namespace

TEST_F(ResultReceiptTest, AnXmlResultIsStoredRowByRow) {
    const std::string path = home.Write("in/" + kName + ".xml", ResultDocument(StandardRows()));
    LoadedResultFile file;
    ASSERT_EQ(Load(path, 2, file), 1);
    EXPECT_TRUE(WorkingCopyIsPrivate());
    ASSERT_EQ(file.rows.size(), 6u);
    ReceiptCounts counts = Receive(file);
    // The total covers each row of the file: 5 stored, 1 skipped and 0 failed make 6.
    EXPECT_EQ(counts.total, 6);
    EXPECT_EQ(counts.stored, 5);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_EQ(shown.back().text, "认证结果已保存到本地数据库中。\n认证结果记录数合计6条，成功导入5条，跳过1条，失败0条。");
    // The last report is -1, which is not a row position and marks the end of the progress.
    EXPECT_EQ(positions.back(), -1);

    // The stored result is not the code of the file: 2 becomes 4, 4 becomes 8, and 1 becomes 0
    // with RGJZ set. The tax of 0.00 makes the kind F, where the others are Z. The code x6 counts
    // as 0, and its small y leaves QD_BZ at N.
    struct Expect {
        const char* key;
        int rzjg, rgjz;
        const char* fplx;
        const char* qdBz;
    } expected[] = {{"a000000000000001", 0, 0, "Z", "Y"}, {"a000000000000002", 0, 1, "Z", "N"},
                    {"a000000000000003", 4, 0, "Z", "Y"}, {"a000000000000005", 8, 0, "F", "N"},
                    {"a000000000000006", 0, 0, "Z", "N"}};
    for (const Expect& e : expected) {
        EXPECT_EQ(Int("SELECT RZJG FROM RZ_FPDKL_MX WHERE FPID = ?", {e.key}), e.rzjg) << e.key;
        EXPECT_EQ(Int("SELECT RGJZ FROM RZ_FPDKL_MX WHERE FPID = ?", {e.key}), e.rgjz) << e.key;
        EXPECT_EQ(Text("SELECT FPLX FROM RZ_FPDKL_MX WHERE FPID = ?", {e.key}), e.fplx) << e.key;
        EXPECT_EQ(Text("SELECT QD_BZ FROM RZ_FPDKL_MX WHERE FPID = ?", {e.key}), e.qdBz) << e.key;
    }
    // The row with code 7 was skipped, so it must have left no invoice behind.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPID = 'a000000000000004'"), 0);
    // The file gives the invoice date as 20190827; it is stored as a full date and time at
    // midnight.
    EXPECT_EQ(Text("SELECT FPRQ FROM RZ_FPDKL_MX WHERE FPID = 'a000000000000001'"), "2019-08-27 00:00:00");
    EXPECT_EQ(Text("SELECT RZSJ FROM RZ_FPDKL_MX WHERE FPID = 'a000000000000001'"), "2026-12-14 10:30:00");
    // The entities of the XML are decoded before storing, so the database holds real angle
    // brackets.
    EXPECT_EQ(Text("SELECT FPMW FROM RZ_FPDKL_MX WHERE FPID = 'a000000000000001'"), "12+3-4*5/6<7>00000001");
    // The failed invoice keeps its company name, although its goods lines are dropped.
    EXPECT_EQ(Text("SELECT XF_QYMC FROM RZ_FPDKL_MX WHERE FPID = 'a000000000000003'"), "销方二");
    // Goods lines only for the passed anti-counterfeit invoice, in order.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE FPID = 'a000000000000003'"), 0);
    // The inner query sorts by ID, so the joined text shows the order in which the goods lines
    // were stored.
    EXPECT_EQ(Text("SELECT group_concat(WP_MC, '|') FROM (SELECT WP_MC FROM RZ_FPDKL_MX_QD WHERE FPID = 'a000000000000001' ORDER BY ID)"),
              "螺丝|垫圈");

    // Received whole: moved into RECV, and the same name is refused afterwards.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(Folder() + "RECV/" + kName + ".xml"));
    // The file is written anew under the same name, since the first was moved away. The refusal
    // therefore goes by the name already received, not by a missing file.
    home.Write("in/" + kName + ".xml", ResultDocument(StandardRows()));
    LoadedResultFile again;
    EXPECT_EQ(Load(path, 2, again), 0);
    EXPECT_EQ(shown.back().text, "当前认证结果文件已接收到本地数据库中，不能重复接收。");
    // One entry in the operation log for the receipt; the refused second attempt adds none.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_CZRZ WHERE CZ = ?", {"接收认证结果(" + path + ")"}), 1);
}

TEST_F(ResultReceiptTest, AZipResultIsReadWhateverItsEntryIsCalled) {
    fs::create_directories(Folder() + "in");
    const std::string path = Zip(Folder() + "in/" + kName + ".zip", ResultDocument(StandardRows()));
    LoadedResultFile file;
    // A zip result passes in the download mode too: it has no transfer header to check.
    ASSERT_EQ(Load(path, 1, file), 1);
    EXPECT_TRUE(WorkingCopyIsPrivate());
    EXPECT_EQ(file.rows.size(), 6u);
    // Two places are checked where an entry called ../../outside.xml could have landed.
    EXPECT_FALSE(fs::exists(home.Folder() + "outside.xml"));
    EXPECT_FALSE(fs::exists(Folder() + "outside.xml"));
}

TEST_F(ResultReceiptTest, ADatResultFromTheServiceIsUnpackedWithTheKeyFile) {
    // The key file belongs to this taxpayer and lies in the program folder. Its n and d go to the
    // oracle, so that the packed file fits the key the loader will find.
    auto key = transfertest::MakeKeyFile(Folder() + "KEY.DAT", "--nsrsbh " + std::string(kTaxpayer));
    const std::string document = home.Write("doc.xml", ResultDocument(StandardRows()));
    fs::create_directories(Folder() + "in");
    const std::string path = Folder() + "in/" + kName + ".dat";
    auto packed = transfertest::TransferOracle("encode " + document + " " + path + " --n " + key.n + " --d " + key.d +
                                               " --nsrsbh " + kTaxpayer);
    ASSERT_EQ(packed.exitCode, 0) << packed.out;
    LoadedResultFile file;
    ASSERT_EQ(Load(path, 1, file), 1);
    EXPECT_TRUE(WorkingCopyIsPrivate());
    EXPECT_EQ(file.rows.size(), 6u);

    // The same file with another enterprise in its header is refused in the download mode.
    const std::string other = Folder() + "in/" + kName + "9.dat";
    ASSERT_EQ(transfertest::TransferOracle("encode " + document + " " + other + " --n " + key.n + " --d " + key.d +
                                           " --nsrsbh 91110000000000000X").exitCode, 0);
    LoadedResultFile refused;
    EXPECT_EQ(Load(other, 1, refused), 0);
    EXPECT_EQ(shown.back().text, "不是本企业的认证结果文件。");
}

TEST_F(ResultReceiptTest, RefusedFilesAndStaleWorkingFiles) {
    LoadedResultFile file;
    // The content is good and the name alone carries another taxpayer number, so the refusal rests
    // on the name.
    const std::string foreign = home.Write("in/RZ0010191110000000000000X20261214102030.xml", ResultDocument(StandardRows()));
    EXPECT_EQ(Load(foreign, 2, file), 0);
    EXPECT_EQ(shown.back().text, "不是本企业的认证结果文件。");

    // A good load leaves the working file; a broken archive afterwards must not import it again.
    ASSERT_EQ(Load(home.Write("in/" + kName + ".xml", ResultDocument(StandardRows())), 2, file), 1);
    ASSERT_TRUE(fs::exists(Folder() + "DATA/RZ00101.XML"));
    // A fresh object, so rows found in it could only come from the working file the good load left
    // behind.
    LoadedResultFile broken;
    EXPECT_EQ(Load(home.Write("in/" + kName + "b.zip", "PK not a zip"), 2, broken), 0);
    EXPECT_TRUE(broken.rows.empty());
    EXPECT_EQ(shown.back().text.rfind("无法读取认证结果文件", 0), 0u);

    // One name ends in .txt and the other has no extension. Both hold a good document, so the kind
    // of file is what refuses them.
    for (const char* name : {"b.txt", "c"}) {
        LoadedResultFile other;
        EXPECT_EQ(Load(home.Write("in/" + kName + name, ResultDocument(StandardRows())), 2, other), 0) << name;
    }
    LoadedResultFile hostile;
    // The document declares an entity that stands for a local file and uses it in a row. It must
    // be refused as a whole, so no such text can reach the database.
    EXPECT_EQ(Load(home.Write("in/" + kName + "e.xml",
                              "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><body><data><row><sy>&e;</sy></row></data></body>"),
                   2, hostile), 0);
    LoadedResultFile noKey;
    // No KEY.DAT was made in this test. The missing key is reported, and not the two-byte content.
    EXPECT_EQ(Load(home.Write("in/" + kName + ".dat", "RZ"), 2, noKey), 0);
    EXPECT_EQ(shown.back().text, "没有找到传输加解密密钥文件KEY.DAT。");
}

TEST_F(ResultReceiptTest, AFailedRowKeepsTheFileForAnotherReceipt) {
    // The trigger refuses one invoice by its number and lets the others in, so a failure in the
    // middle of a file can be watched.
    Db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON RZ_FPDKL_MX WHEN NEW.FPHM = '00000002' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::string path = home.Write("in/" + kName + ".xml", ResultDocument(StandardRows()));
    LoadedResultFile file;
    ASSERT_EQ(Load(path, 2, file), 1);
    ReceiptCounts counts = Receive(file);
    // Six rows less one skipped and one refused leave four: the rows after the failed one are
    // still stored.
    EXPECT_EQ(counts.stored, 4);
    EXPECT_EQ(counts.failed, 1);
    // The file stays where it was and is not moved to RECV. Otherwise its name would count as
    // received and the missing row could not be fetched.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(Folder() + "RECV/" + kName + ".xml"));
    Db().Execute("DROP TRIGGER refuse");
    LoadedResultFile again;
    ASSERT_EQ(Load(path, 2, again), 1);
    // The second receipt meets four invoices that are already stored, and these must not count as
    // failures.
    EXPECT_EQ(Receive(again).failed, 0);
}

TEST(ResultReceiptRules, CodesNamesAndExpiry) {
    // Code 7 is the one marked as skipped, so its two numbers are never stored. Codes 2, 6, 9 and
    // the unknown 300 share one text but not one stored result: 300 is treated like 2 and stored
    // as 4.
    struct Code {
        long jg;
        const char* text;
        bool skipped;
        int rzjg, rgjz;
    } codes[] = {{0, "自动通过", false, 0, 0}, {1, "校正通过", false, 0, 1}, {2, "认证未通过", false, 4, 0},
                 {3, "当月已认证", false, 0, 0}, {4, "认定前发票", false, 8, 0}, {5, "过期发票", false, 9, 0},
                 {6, "认证未通过", false, 6, 0}, {7, "认证未通过", true, 0, 0},  {9, "认证未通过", false, 9, 0},
                 {300, "认证未通过", false, 4, 0}};
    for (const Code& c : codes) {
        ResultCodeMapping m = MapResultCode(c.jg);
        EXPECT_EQ(m.text, c.text) << c.jg;
        EXPECT_EQ(m.skipped, c.skipped) << c.jg;
        EXPECT_EQ(m.rzjg, c.rzjg) << c.jg;
        EXPECT_EQ(m.rgjz, c.rgjz) << c.jg;
    }
    EXPECT_EQ(ReceiptResultCell(9).text, "认证未通过");
    EXPECT_EQ(ReceiptResultCell(4).colour, ResultColour::Grey);
    // Reads the digits at the start and stops at the first other character. Without a leading
    // digit the result is 0, which as a result code means passed, as with the row x6.
    EXPECT_EQ(LeadingInteger("12ab"), 12);
    EXPECT_EQ(LeadingInteger("x6"), 0);
    // Only the prefix changes from RZ00100 to RZ00101; the rest of the name ties the result to its
    // batch.
    EXPECT_EQ(ResultFileName("RZ00100abc.zip"), "RZ00101abc.zip");
    EXPECT_TRUE(IsOwnResultFileName("RZ00101" + std::string(kTaxpayer) + "1.xml", kTaxpayer));
    // The prefix alone is not enough: the taxpayer number must follow it.
    EXPECT_FALSE(IsOwnResultFileName("RZ00101", kTaxpayer));

    // An entry lasts until the same day of the next month, that day included: sent on 10 May, it
    // is kept on 10 June and expired on 11 June. Where the next month is shorter, its last day is
    // the limit: 31 January lasts until 28 February, or 29 February in 2024, and is expired on 1
    // March. December runs on into January of the next year.
    struct Age {
        int sent, today;
        bool expired;
    } ages[] = {{20260510, 20260610, false}, {20260510, 20260611, true},  {20261231, 20270101, false},
                {20261231, 20270131, false}, {20261231, 20270201, true},  {20260131, 20260228, false},
                {20260131, 20260301, true},  {20240131, 20240229, false}, {20261130, 20261230, false}};
    for (const Age& a : ages) EXPECT_EQ(IsSentEntryExpired(a.sent, a.today), a.expired) << a.sent << " " << a.today;
}
