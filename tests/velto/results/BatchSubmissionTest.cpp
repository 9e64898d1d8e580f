// The batch transfer end to end over a fixture database and the loopback batch-transfer service: the
// uploaded zip read by Python's zipfile and xmllint, the archive, the sent-file log with the batch's
// keys, the marks; every upload code; disk transfers; key-file and packing failures.
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/files/SendFileLog.h"

using namespace velto::results;
using batchtest::kTaxpayer;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

namespace fs = std::filesystem;

// Runs whole batch transfers and checks what each leaves behind: the uploaded zip, the files in
// DATA and SEND, the sent-file log, the submission counts and the messages. SetUp adds two pending
// invoices and one that is not, so a full batch has two rows. kBase is the file name without its
// ending: a prefix, the taxpayer number and the default time of Run, 2026-12-14 10:20:30. Tests
// that write more than one batch pass other times, which keeps the names apart. Failures are
// judged by what must not have changed, above all the TJCS counts of 0 and 3.
constexpr char kBase[] = "RZ00100" "91440300MA5ABCDE1X" "20261214102030";

class BatchSubmissionTest : public batchtest::BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        Add({"0123456789abcdef", "00000001"});
        // Starts with three earlier submissions, so a count raised by one gives 4 and cannot be
        // mistaken for one set to 1.
        Add({"0123456789abcde0", "00000002", 255, 3, "2026-12-02 09:00:00", "", "0101", "Y"});
        // Id 2 is added before id 1, so finding id 1 first in the XML shows that the order comes
        // from the id.
        AddLine("0123456789abcde0", "00000002", 2, "垫圈", 2.5e-05);
        AddLine("0123456789abcde0", "00000002", 1, "螺丝<M8>", 3);
        Add({"0123456789abcde1", "00000003", 6, 1, "2026-11-02 09:00:00"});  // not pending: not selected
        QueryPending();
    }
    BatchSubmitRequest Network() { return {PilaxTransfer::Network, Folder() + "DATA", false}; }
    std::int64_t Submissions(const std::string& fpid) { return Int("SELECT TJCS FROM RZ_FPDKL_MX WHERE FPID = ?", {fpid}); }
    // A log that cannot be loaded, for example because none was written yet, counts as having no
    // entries, so tests can ask after failed runs too.
    std::vector<velto::results::SentFileEntry> LogEntries() {
        SendFileLog log;
        if (!log.Load(Folder() + "DATA/SendFileLog.xml")) return {};
        return log.Entries();
    }
    // The single entry of a zip archive's bytes, read by Python's zipfile (which also checks CRCs).
    std::string ZipEntry(const std::string& zipBytes, std::string* name = nullptr) {
        testsupport::TempDir dir;
        const std::string zip = dir.Write("a.zip", zipBytes);
        // The entry's bytes go through a binary file and just its name through standard output, so
        // line ends in the XML reach the checks unchanged.
        auto r = RunCommand("python3 -c " +
                            ShellQuote("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                                       "n=z.namelist()\nassert len(n)==1\nopen(sys.argv[2],'wb').write(z.read(n[0]))\nprint(n[0])") +
                            " " + zip + " " + dir.Path() + "/entry");
        // EXPECT instead of ASSERT, since ASSERT would return without a value from this function.
        EXPECT_EQ(r.exitCode, 0);
        if (name) *name = r.out.substr(0, r.out.find('\n'));
        return ReadFileBytes(dir.Path() + "/entry");
    }
    // Looks through all messages, because a successful run shows more than one.
    bool Shows(const std::string& text) const {
        for (const auto& box : shown)
            if (box.text == text) return true;
        return false;
    }
};

}  // namespace

TEST_F(BatchSubmissionTest, AnAcceptedUploadIsArchivedLoggedAndMarked) {
    velto::HttpBatchTransferClient client(ClientSettings());
    BatchSubmitResult result = Run(client, Network());
    ASSERT_EQ(result.outcome, BatchSubmitOutcome::Done);
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(result.sentFileName, std::string(kBase) + ".zip");

    auto uploads = peer.Uploads();
    // Stops before the lookup below, where operator[] would add an empty entry for a missing name.
    ASSERT_EQ(uploads.count(result.sentFileName), 1u);
    std::string entryName;
    const std::string xml = ZipEntry(uploads[result.sentFileName], &entryName);
    EXPECT_EQ(entryName, std::string(kBase) + ".xml");
    testsupport::TempDir dir;
    const std::string xmlPath = dir.Write("batch.xml", xml);
    ASSERT_EQ(RunCommand("xmllint --noout " + xmlPath).exitCode, 0);
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/head/rows)' " + xmlPath)), "2");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/head/scrq)' " + xmlPath)), "20261214");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[2]/sy)' " + xmlPath)), "0123456789abcde0");
    // The stored name holds angle brackets; getting them back from a well-formed file means they
    // were escaped in the XML.
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[2]/wpxx[1]/wpmc)' " + xmlPath)), "螺丝<M8>");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[2]/wpxx[2]/wpsl)' " + xmlPath)), "0.000025");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[1]/je)' " + xmlPath)), "100.00");
    EXPECT_EQ(xml.find("\n\n"), std::string::npos);
    EXPECT_NE(xml.find("</row>\r\n</data>\r\n</body>"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 7), "</body>");

    // Archived under SEND, nothing left in DATA but the log.
    EXPECT_TRUE(fs::exists(Folder() + "SEND/" + result.sentFileName));
    EXPECT_FALSE(fs::exists(Folder() + "DATA/" + kBase + ".zip"));
    EXPECT_FALSE(fs::exists(Folder() + "DATA/" + kBase + ".xml"));

    auto entries = LogEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, result.sentFileName);
    EXPECT_EQ(entries[0].time, "20261214");
    EXPECT_EQ(entries[0].keys, (std::vector<std::string>{"0123456789abcdef", "0123456789abcde0"}));

    // Counts go from 0 to 1 and from 3 to 4; the invoice outside the batch stays at 1.
    EXPECT_EQ(Submissions("0123456789abcdef"), 1);
    EXPECT_EQ(Submissions("0123456789abcde0"), 4);
    EXPECT_EQ(Submissions("0123456789abcde1"), 1);
    // With AreaGD at 0 the result stays at 255 after sending; the test with AreaGD at 1 shows the
    // other case.
    EXPECT_EQ(Int("SELECT RZJG FROM RZ_FPDKL_MX WHERE FPID = '0123456789abcdef'"), 255);
    // The entry names the path in DATA where the zip was written, although the file is in SEND by
    // now.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_CZRZ WHERE CZ = ?", {"待认证数据输出(" + Folder() + "DATA/" + kBase + ".zip)"}), 1);
    EXPECT_TRUE(Shows("文件上传成功"));
    EXPECT_TRUE(Shows("抵扣联信息企业采集待认证数据已传出到文件\n\n" + Folder() + "DATA/" + kBase +
                      ".zip\n\n共传出专用发票待认证数据 2 条。"));
}

TEST_F(BatchSubmissionTest, ARowWithoutAnIssueDateIsLeftOutAndNamedAndAmountsAreCut) {
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPRQ = NULL WHERE FPID = '0123456789abcdef'");
    // Amounts are cut to two decimals: 12.567 becomes 12.56, where rounding would give 12.57, and
    // 1.005 becomes 1.00.
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPJE = 12.567, FPSE = 1.005 WHERE FPID = '0123456789abcde0'");
    QueryPending();
    velto::HttpBatchTransferClient client(ClientSettings());
    BatchSubmitResult result = Run(client, Network());
    ASSERT_EQ(result.outcome, BatchSubmitOutcome::Done);
    EXPECT_EQ(result.rows, 1);
    auto uploads = peer.Uploads();
    ASSERT_EQ(uploads.count(result.sentFileName), 1u);
    testsupport::TempDir dir;
    const std::string xmlPath = dir.Write("batch.xml", ZipEntry(uploads[result.sentFileName]));
    ASSERT_EQ(RunCommand("xmllint --noout " + xmlPath).exitCode, 0);
    // The row count in the head and the rows present have to agree, so a row left out must not be
    // counted.
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/head/rows)' " + xmlPath)), "1");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'count(/body/data/row)' " + xmlPath)), "1");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[1]/sy)' " + xmlPath)), "0123456789abcde0");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[1]/je)' " + xmlPath)), "12.56");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[1]/se)' " + xmlPath)), "1.00");
    EXPECT_EQ(batchtest::Out(RunCommand("xmllint --xpath 'string(/body/data/row[1]/kr)' " + xmlPath)), "20190827");
    EXPECT_TRUE(Shows("以下发票没有开票日期，未写入传出文件：\n发票代码 4400191130 发票号码 00000001"));
    EXPECT_EQ(LogEntries().at(0).keys, std::vector<std::string>{"0123456789abcde0"});
    EXPECT_EQ(Submissions("0123456789abcdef"), 0);
    EXPECT_EQ(Submissions("0123456789abcde0"), 4);

    // Nothing dated at all: nothing is sent and nothing marked.
    Db().Execute("UPDATE RZ_FPDKL_MX SET FPRQ = NULL");
    QueryPending();
    BatchSubmitResult none = Run(client, Network(), {2026, 12, 14, 11, 0, 0});
    EXPECT_EQ(none.outcome, BatchSubmitOutcome::Stopped);
    // The one upload is from the first run, and so is the count of 4 below.
    EXPECT_EQ(peer.Uploads().size(), 1u);
    EXPECT_EQ(Submissions("0123456789abcde0"), 4);
}

TEST_F(BatchSubmissionTest, OnlyCodeZeroCountsAsSent) {
    // Codes 1 to 6 have a text of their own and a warning icon; 7 and a negative number share the
    // general text, which carries the code, and an error icon.
    struct Case {
        int code;
        const char* text;
        velto::MessageIcon icon;
    } cases[] = {
        {1, "首次登录，请及时修改密码", velto::MessageIcon::Warning},
        {2, "用户不存在！！！", velto::MessageIcon::Warning},
        {3, "密码有误！！！", velto::MessageIcon::Warning},
        {4, "数据文件接收异常！！！", velto::MessageIcon::Warning},
        {5, "数据库连接错误！！！", velto::MessageIcon::Warning},
        {6, "客户端参数传递错误", velto::MessageIcon::Warning},
        {7, "文件上传失败，服务器返回代码：7", velto::MessageIcon::Error},
        {-960016079, "文件上传失败，服务器返回代码：-960016079", velto::MessageIcon::Error},
    };
    velto::HttpBatchTransferClient client(ClientSettings());
    int second = 30;
    for (const Case& c : cases) {
        // Without clearing, a message from an earlier case could satisfy the check on the last
        // one.
        shown.clear();
        peer.QueueCode(c.code);
        // Seconds 31 to 38 give each case its own file name, so the file found below is from this
        // run.
        BatchSubmitResult result = Run(client, Network(), {2026, 12, 14, 10, 20, ++second});
        EXPECT_EQ(result.outcome, BatchSubmitOutcome::UploadFailed) << c.code;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, c.text);
        EXPECT_EQ(shown.back().caption, "系统提示");
        EXPECT_EQ(shown.back().icon, c.icon);
        EXPECT_TRUE(fs::exists(result.finalPath)) << "the file stays where it was written";
        // Nothing may be recorded for a refused upload: a log entry or a raised count would make
        // the invoice look sent.
        EXPECT_TRUE(LogEntries().empty());
        EXPECT_EQ(Submissions("0123456789abcdef"), 0);
        EXPECT_FALSE(fs::exists(Folder() + "SEND"));
    }
}

TEST_F(BatchSubmissionTest, TheServiceAnswersFromItsOwnAccounts) {
    struct Case {
        const char* name;
        std::string password;
        bool firstLogin;
        const char* text;
    } cases[] = {
        {"wrong password", "wrong", false, "密码有误！！！"},
        {"first log-in", batchtest::kPassword, true, "首次登录，请及时修改密码"},
    };
    int second = 40;
    for (const Case& c : cases) {
        // Registers the taxpayer with the first-login state of the case, while the client below
        // takes the password of the case. The first case is off in the password alone, the second
        // in the state alone.
        peer.AddEnterprise(kTaxpayer, batchtest::kPassword, c.firstLogin);
        velto::HttpBatchTransferClient client(ClientSettings(c.password));
        BatchSubmitResult result = Run(client, Network(), {2026, 12, 14, 10, 20, ++second});
        EXPECT_EQ(result.outcome, BatchSubmitOutcome::UploadFailed) << c.name;
        EXPECT_EQ(shown.back().text, c.text) << c.name;
    }
    // With the service stopped nothing answers at its address, so the client fails to connect
    // instead of getting a code.
    peer.Stop();
    velto::HttpBatchTransferClient client(ClientSettings());
    BatchSubmitResult result = Run(client, Network(), {2026, 12, 14, 10, 21, 0});
    EXPECT_EQ(result.outcome, BatchSubmitOutcome::UploadFailed);
    EXPECT_EQ(shown.back().text, "无法连接服务器");
    EXPECT_EQ(shown.back().icon, velto::MessageIcon::Error);
    EXPECT_EQ(Submissions("0123456789abcde0"), 3);
}

TEST_F(BatchSubmissionTest, GuangdongAreasMarkSubmittedRowsAsFailedNow) {
    sys.AreaGD = 1;
    velto::HttpBatchTransferClient client(ClientSettings());
    ASSERT_EQ(Run(client, Network()).outcome, BatchSubmitOutcome::Done);
    // Both sent rows get result 4 and the time passed to Run; the row outside the batch keeps its
    // 6.
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX WHERE RZJG = 4 AND RZSJ = '2026-12-14 10:20:30'"), 2);
    EXPECT_EQ(Int("SELECT RZJG FROM RZ_FPDKL_MX WHERE FPID = '0123456789abcde1'"), 6);
}

TEST_F(BatchSubmissionTest, AFloppyIsRefusedForTheNetwork) {
    velto::HttpBatchTransferClient client(ClientSettings());
    // The lower-case a: is recognised as a floppy, and the result offers DATA as the folder to use
    // instead.
    BatchSubmitResult result = Run(client, {PilaxTransfer::Network, "a:", false});
    EXPECT_EQ(result.outcome, BatchSubmitOutcome::Stopped);
    EXPECT_EQ(result.replacementFolder, Folder() + "DATA");
    EXPECT_EQ(shown.back().text, "网络传输方式请不要使用软盘作为临时文件写入目录。");
    EXPECT_TRUE(peer.RequestPaths().empty());
    EXPECT_TRUE(Run(client, {PilaxTransfer::Network, "", false}).outcome == BatchSubmitOutcome::Stopped);
}

TEST_F(BatchSubmissionTest, DiskTransfersToAFolderAndToTheRemovableDisk) {
    velto::HttpBatchTransferClient client(ClientSettings());
    testsupport::TempDir chosen;
    BatchSubmitResult toFolder = Run(client, {PilaxTransfer::Disk, chosen.Path(), false});
    ASSERT_EQ(toFolder.outcome, BatchSubmitOutcome::Done);
    // The zip is in the chosen folder and also stays in DATA; the XML is not left beside it.
    EXPECT_EQ(toFolder.finalPath, chosen.Path() + "/" + kBase + ".zip");
    EXPECT_FALSE(fs::exists(chosen.Path() + "/" + kBase + ".xml"));
    EXPECT_TRUE(fs::exists(Folder() + "DATA/" + kBase + ".zip"));
    EXPECT_NE(ZipEntry(ReadFileBytes(toFolder.finalPath)).find("<rows>2</rows>"), std::string::npos);
    // A disk transfer does not contact the service and writes no sent-file log, but the submission
    // count still goes up.
    EXPECT_TRUE(peer.RequestPaths().empty());
    EXPECT_FALSE(fs::exists(Folder() + "DATA/SendFileLog.xml"));
    EXPECT_EQ(Submissions("0123456789abcdef"), 1);

    testsupport::TempDir stick;
    // The drive letter A: is served from this folder, so the test needs no real disk.
    media.folder = stick.Path();
    QueryPending();
    BatchSubmitResult toDisk = Run(client, {PilaxTransfer::Disk, "A:", false}, {2026, 12, 14, 11, 0, 0});
    ASSERT_EQ(toDisk.outcome, BatchSubmitOutcome::Done);
    const std::string base = std::string("RZ00100") + kTaxpayer + "20261214110000";
    EXPECT_TRUE(fs::exists(stick.Path() + "/" + base + ".zip"));
    EXPECT_FALSE(fs::exists(Folder() + "DATA/" + base + ".xml"));
    EXPECT_EQ(Submissions("0123456789abcdef"), 2);

    // A folder that does not exist plays a drive without a disk. The run stops, and the count
    // stays at the 2 of the successful transfers.
    media.folder = (fs::path(stick.Path()) / "absent").string();
    QueryPending();
    BatchSubmitResult missing = Run(client, {PilaxTransfer::Disk, "B:", false}, {2026, 12, 14, 12, 0, 0});
    EXPECT_EQ(missing.outcome, BatchSubmitOutcome::Stopped);
    EXPECT_EQ(shown.back().text, "传出待认证数据文件出现错误，请检查后重试。");
    EXPECT_EQ(Submissions("0123456789abcdef"), 2);
}

TEST_F(BatchSubmissionTest, KeyFileAndPackingFailuresStopBeforeAnyUpload) {
    sys.UsekeydatAsUp = 1;
    velto::HttpBatchTransferClient client(ClientSettings());
    BatchSubmitResult noKey = Run(client, Network());
    EXPECT_EQ(noKey.outcome, BatchSubmitOutcome::Stopped);
    EXPECT_EQ(shown.back().text, "没有找到传输加解密密钥文件KEY.DAT。");

    // A key file of another enterprise: the batch XML stays, nothing is sent.
    home.Write("QY/KEY.DAT", std::string(300, 'x') + "91110000000000000X" + std::string(300, 'x'));
    BatchSubmitResult foreign = Run(client, Network(), {2026, 12, 14, 10, 20, 31});
    EXPECT_EQ(foreign.outcome, BatchSubmitOutcome::Stopped);
    EXPECT_EQ(shown.back().text, "目前使用的Key.dat加密私钥文件不是本企业的开户密钥文件。");
    EXPECT_TRUE(fs::exists(Folder() + "DATA/RZ00100" + kTaxpayer + "20261214102031.xml"));

    // A key file that names the enterprise but holds no key: packing fails and stops the transfer.
    home.Write("QY/KEY.DAT", std::string(300, 'x') + kTaxpayer + std::string(300, 'x'));
    BatchSubmitResult unpackable = Run(client, Network(), {2026, 12, 14, 10, 20, 32});
    EXPECT_EQ(unpackable.outcome, BatchSubmitOutcome::Stopped);
    // The message is compared by its beginning, so any detail that follows does not matter.
    EXPECT_EQ(shown.back().text.rfind("无法生成传出数据文件", 0), 0u) << shown.back().text;
    // Checked once for all three runs: no request, no log entry and no raised count.
    EXPECT_TRUE(peer.RequestPaths().empty());
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_EQ(Submissions("0123456789abcdef"), 0);
}
