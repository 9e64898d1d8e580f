// The upload and receipt runs: on the acceptance platform through scripted transports (which calls
// are made, with which documents, which boxes follow, what is imported, the commit button), and on
// the posting library against the loopback certification service.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/peers/CertificationPeer.h"
#include "tests/velto/service/FakeAcceptFramework.h"
#include "tests/velto/transport/batch/BatchInvoices.h"
#include "velto/service/RequestEncoding.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/batch/YsBatchRun.h"

namespace velto::transport {
namespace {

using batchtest::Golden;
using batchtest::Ymd;

// Answers of the scripted platform per service: a code and, for 0, the reply file's bytes.
struct ScriptedPlatform {
    // A default answer is code 0 with an empty reply, so a service that a test leaves unscripted
    // still succeeds and gets an empty reply file.
    struct Answer {
        int code = 0;
        std::string reply;
        std::string errorText;
    };
    std::map<std::string, Answer> answers;
    // Kept in call order, so a test can check that freight comes before motor vehicles as well as
    // that both were called.
    std::vector<std::string> calls;            // "upload kvz_rz_hyfp", ...
    std::map<std::string, std::string> sent;   // service -> request bytes
    std::vector<std::string> addresses;

    // The returned functions hold a pointer to this object, so it must outlive the run that uses
    // them. Assigning a fresh ScriptedPlatform to the same variable is fine, because its address
    // stays the same.
    YsBatchTransports Transports() {
        auto call = [this](const char* direction) {
            return [this, direction](const std::string& request, const std::string& reply, std::string& error,
                                     const std::string& address, const std::string& service) {
                calls.push_back(std::string(direction) + " " + service);
                addresses.push_back(address);
                // The request argument is a file path. Its bytes are copied during the call, so a
                // test can compare the document after the run whatever happens to the file. A
                // second call for the same service replaces the first copy.
                sent[service] = testsupport::ReadFileBytes(request);
                // The map's operator[] inserts a default answer for an unknown service instead of
                // failing.
                const Answer& a = answers[service];
                // A non-zero code sets the error text and leaves the reply file unwritten, so
                // reply text scripted beside a failing code never reaches the importer.
                if (a.code != 0) {
                    error = a.errorText;
                    return a.code;
                }
                std::ofstream(reply, std::ios::binary) << a.reply;
                return 0;
            };
        };
        return {call("upload"), call("download")};
    }
};

// The header declares GBK, but the rows built here are plain ASCII, so the bytes are valid GBK
// without any conversion. A row with Chinese text would have to be converted first.
std::string FpmxReply(const std::string& rows) { return "<?xml version=\"1.0\" encoding=\"GBK\"?><fpmxs>" + rows + "</fpmxs>"; }
// An upload row carries no invoice code or number, so it can be tied to an invoice only by
// position: the second row answers the second invoice of that service's document. The order of the
// rows in a script therefore matters.
std::string UploadRow(int rkjg) {
    return "<fpmx><rkjg>" + std::to_string(rkjg) + "</rkjg><rzsj>2019-08-27</rzsj><rkjgsm>ok</rkjgsm></fpmx>";
}
// A result row does name its invoice by fpdm and fphm, so receipt answers do not depend on
// position. Its rzsj lies in September 2019, from which the import derives the rzyf value 1913.
std::string ResultRow(const std::string& fpdm, const std::string& fphm, int code) {
    return "<fpmx><fpdm>" + fpdm + "</fpdm><fphm>" + fphm + "</fphm><rzjgdm>" + std::to_string(code) +
           "</rzjgdm><rzsj>2019-09-01 10:00:00</rzsj><rzjgsm>x</rzjgsm></fpmx>";
}

class YsBatchRunTest : public ::testing::Test {
protected:
    // The stored golden invoices are the starting point of the expectations: 00000001 begins with
    // rzjg 255 and 00000003 with 4, and tests of failed calls expect just these values to survive.
    // The scripted transports merely record the address, so nothing has to listen there.
    void SetUp() override {
        b.InsertGolden();
        settings.taxpayerNumber = batchtest::kTaxpayer;
        settings.transportUrl = "http://127.0.0.1:9";
        settings.acceptFramework = true;
    }
    // The condition is pasted into the statement, so it must bring its own "where". Sorting by
    // LRSJ fixes the order of the invoices, on which both the golden documents and the positional
    // upload rows rely.
    std::vector<YsBatchInvoice> Listed(const std::string& where = "") {
        platform::db::DataSet d;
        d.SetDatabase(b.db);
        d.SetSql("select * from RZ_YSFP_MX " + where + " order by LRSJ");
        d.Open();
        return ReadBatchInvoices(d);
    }
    // The day is fixed so that the outcome does not change with the calendar. The scripted
    // transports are passed in the posting tests too, which lets those check that they stay
    // unused.
    YsBatchRunOutcome Run(int mode, const std::vector<YsBatchInvoice>& invoices) {
        return RunYsBatch(*b.db, mode, invoices, settings, platform.Transports(), Ymd(2024, 5, 17));
    }
    static std::vector<std::string> Captions(const YsBatchRunOutcome& out) {
        std::vector<std::string> captions;
        for (const Notice& n : out.notices) captions.push_back(n.caption + ": " + n.text);
        return captions;
    }

    batchtest::BatchDatabase b;
    TransportSettings settings;
    ScriptedPlatform platform;
};

TEST_F(YsBatchRunTest, PlatformUploadOfMotorVehiclesOnly) {
    platform.answers[kJdcService] = {0, FpmxReply(UploadRow(1) + UploadRow(4)), ""};
    YsBatchRunOutcome out = Run(kYsUpUpload, Listed("where fplx = '04'"));
    EXPECT_EQ(platform.calls, std::vector<std::string>{"upload kvz_rz_jdcfp"});
    EXPECT_EQ(platform.sent[kJdcService], Golden("upload_jdc.xml"));
    // The streamed text is evaluated only when the expectation fails, which means there is at
    // least one notice; front() is therefore not reached on an empty list.
    EXPECT_TRUE(out.notices.empty()) << Captions(out).front();
    EXPECT_TRUE(out.disableCommit);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 100);
    // The scripted rows carry rkjg 1 and 4, and tjcs is expected to take the value of the row at
    // the same position: 1 for the first invoice and 4 for the second. That shows the rows were
    // not swapped.
    EXPECT_EQ(b.Int("00000003", "tjcs"), 1);
    EXPECT_EQ(b.Int("00000004", "tjcs"), 4);
    ASSERT_TRUE(out.grid);
    EXPECT_EQ(b.Listed(*out.grid), (std::vector<std::string>{"00000003", "00000004"}));
}

// A failed freight call must not stop the motor-vehicle call or its import. It does keep the
// commit button enabled, and the grid still lists the two freight invoices next to the imported
// ones.
TEST_F(YsBatchRunTest, PlatformUploadFreightFailingMotorVehiclesImported) {
    platform.answers[kHyService] = {-3, "", "网络不通错误代码：-3"};
    platform.answers[kJdcService] = {0, FpmxReply(UploadRow(2) + UploadRow(2)), ""};
    YsBatchRunOutcome out = Run(kYsUpUpload, Listed());
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"upload kvz_rz_hyfp", "upload kvz_rz_jdcfp"}));
    EXPECT_EQ(platform.sent[kHyService], Golden("upload_hy.xml"));
    EXPECT_EQ(Captions(out), std::vector<std::string>{"受理平台版货运发票上传出错: 网络不通错误代码：-3"});
    EXPECT_EQ(out.notices.front().icon, MessageIcon::Error);
    EXPECT_FALSE(out.disableCommit);
    EXPECT_EQ(b.Int("00000001", "rzjg"), 255);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 100);
    ASSERT_TRUE(out.grid);
    EXPECT_EQ(b.Listed(*out.grid), (std::vector<std::string>{"00000001", "00000002", "00000003", "00000004"}));
}

// The mirror case: freight is imported although the later motor-vehicle call fails. The 4 expected
// for 00000003 is its stored value, so it stands for "unchanged" and not for a new result.
TEST_F(YsBatchRunTest, PlatformUploadMotorVehiclesFailingFreightImported) {
    platform.answers[kHyService] = {0, FpmxReply(UploadRow(1) + UploadRow(1)), ""};
    platform.answers[kJdcService] = {-5, "", "服务不可用错误代码：-5"};
    YsBatchRunOutcome out = Run(kYsUpUpload, Listed());
    EXPECT_EQ(Captions(out), std::vector<std::string>{"受理平台版机动车发票上传出错: 服务不可用错误代码：-5"});
    EXPECT_FALSE(out.disableCommit);
    EXPECT_EQ(b.Int("00000001", "rzjg"), 100);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 4);
}

// Three rows answer two freight invoices. The whole reply is refused, including the two rows that
// do have an invoice, so a reply is imported completely or not at all. The commit button is
// disabled even so, because both calls succeeded; a failed call is what keeps it enabled in the
// tests above.
TEST_F(YsBatchRunTest, ARowBeyondTheUploadedInvoicesIsRefusedAndTheRunGoesOn) {
    const int before = b.Count();
    platform.answers[kHyService] = {0, FpmxReply(UploadRow(1) + UploadRow(1) + UploadRow(1)), ""};
    platform.answers[kJdcService] = {0, FpmxReply(UploadRow(1) + UploadRow(1)), ""};
    YsBatchRunOutcome out = Run(kYsUpUpload, Listed());
    EXPECT_EQ(Captions(out), std::vector<std::string>{"系统提示: 解析运输发票批量上传的返回文件时出错"});
    EXPECT_EQ(b.Count(), before);
    // The freight reply changed nothing; the motor-vehicle reply was imported.
    EXPECT_EQ(b.Int("00000001", "rzjg"), 255);
    // 1 is the value 00000002 was stored with; an accepted upload row would have made it 100.
    EXPECT_EQ(b.Int("00000002", "rzjg"), 1);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 100);
    EXPECT_TRUE(out.disableCommit);
}

TEST_F(YsBatchRunTest, EmptyServerAddressTakesTheCertificationServers) {
    SysParams params;
    params.RzServerUrl = "http://127.0.0.1:7001";
    params.YsServerUrl = "";
    params.YsIsAcceptVersion = 1;
    // This replaces the fixture's settings as a whole, including the taxpayer number, so the test
    // looks at the address and not at the document. YsIsAcceptVersion 1 sends the run to the
    // scripted platform.
    settings = TransportSettingsNow(params);
    // The fallback is also written back into the parameters passed in, not just into the returned
    // settings.
    EXPECT_EQ(params.YsServerUrl, "http://127.0.0.1:7001");
    platform.answers[kJdcService] = {0, FpmxReply(UploadRow(1) + UploadRow(1)), ""};
    Run(kYsUpUpload, Listed("where fplx = '04'"));
    EXPECT_EQ(platform.addresses, std::vector<std::string>{"http://127.0.0.1:7001"});
}

TEST_F(YsBatchRunTest, PlatformReceiptAsksBothServicesWithOneDocument) {
    platform.answers[kHyService] = {0, FpmxReply(ResultRow("137021620001", "00000001", 1)), ""};
    platform.answers[kJdcService] = {0, FpmxReply(ResultRow("137001920001", "00000003", 3)), ""};
    // The list holds no motor vehicles, yet the motor-vehicle service is asked as well, and its
    // answer updates 00000003, which was not in the list. Receipt results are thus applied by code
    // and number to stored invoices, not to the listed ones.
    auto invoices = Listed("where fplx <> '04'");
    YsBatchRunOutcome out = Run(kYsUpReceipt, invoices);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"download kvz_rz_hyfp", "download kvz_rz_jdcfp"}));
    EXPECT_EQ(platform.sent[kHyService], platform.sent[kJdcService]);
    EXPECT_EQ(platform.sent[kHyService], BuildYsResultQueryXml(invoices).bytes);
    EXPECT_TRUE(out.notices.empty());
    EXPECT_TRUE(out.disableCommit);
    // The service's codes are not the stored ones: rzjgdm 1 is stored as rzjg 0, and 3 as 4.
    EXPECT_EQ(b.Int("00000001", "rzjg"), 0);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 4);
    // 00000003 already had rzjg 4 before the run, so the month code is what proves the import:
    // September 2019 gives 19 followed by 9 + 4, hence 1913.
    EXPECT_EQ(b.Int("00000003", "rzyf"), 1913);
    ASSERT_TRUE(out.grid);
    EXPECT_EQ(b.Listed(*out.grid), std::vector<std::string>{"00000003"});
}

TEST_F(YsBatchRunTest, PlatformReceiptFailures) {
    struct Case {
        const char* name;
        // The transport codes returned by the freight and the motor-vehicle service; 0 is success.
        int hy, jdc;
        std::vector<std::string> captions;
        int rzjg1, rzjg3;
        bool disable;
    };
    // Both services are called in either case, but a freight failure also discards the good
    // motor-vehicle reply. When the second call fails, the freight result stays stored. 00000003
    // keeps its stored 4 in both cases because its reply is not imported in either.
    const Case cases[] = {
        {"freight fails: nothing imported", -1, 0, {"受理平台版，货运发票批量接收认证结果失败: hy down"}, 255, 4, false},
        {"motor vehicle fails: freight stays imported", 0, -1, {"受理平台版，机动车发票批量接收认证结果失败: jdc down"}, 0, 4,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the freight invoice is put back to 255 to give each
        // case the same start.
        b.db->Execute("update RZ_YSFP_MX set rzjg = 255 where fphm = '00000001'");
        // Clears the recorded calls along with the answers; otherwise the count of two would add
        // up across the cases.
        platform = {};
        platform.answers[kHyService] = {c.hy, FpmxReply(ResultRow("137021620001", "00000001", 1)), "hy down"};
        platform.answers[kJdcService] = {c.jdc, FpmxReply(ResultRow("137001920001", "00000003", 9)), "jdc down"};
        YsBatchRunOutcome out = Run(kYsUpReceipt, Listed());
        EXPECT_EQ(platform.calls.size(), 2u);
        EXPECT_EQ(Captions(out), c.captions);
        EXPECT_EQ(b.Int("00000001", "rzjg"), c.rzjg1);
        EXPECT_EQ(b.Int("00000003", "rzjg"), c.rzjg3);
        EXPECT_EQ(out.disableCommit, c.disable);
    }
}

TEST_F(YsBatchRunTest, ADatabaseErrorShowsItsMessageThenTheImportersAndTheRunGoesOn) {
    // The trigger makes the database itself refuse updates of invoices whose fplx is not 04, so
    // the freight import fails inside its update while the motor-vehicle import can still write.
    b.db->Execute("create trigger refuse_freight before update on RZ_YSFP_MX when old.fplx <> '04' "
                  "begin select raise(abort, 'disk refused'); end");
    platform.answers[kHyService] = {0, FpmxReply(UploadRow(1) + UploadRow(1)), ""};
    platform.answers[kJdcService] = {0, FpmxReply(UploadRow(1) + UploadRow(1)), ""};
    YsBatchRunOutcome out = Run(kYsUpUpload, Listed());
    ASSERT_EQ(out.notices.size(), 2u);
    // The database's own message comes first and has no caption; the importer's message follows.
    // The text is searched and not compared whole, since the database layer may add words around
    // it.
    EXPECT_EQ(out.notices[0].caption, "");
    EXPECT_NE(out.notices[0].text.find("disk refused"), std::string::npos) << out.notices[0].text;
    EXPECT_EQ(out.notices[1].caption + ": " + out.notices[1].text, "系统提示: 解析运输发票批量上传的返回文件时出错");
    EXPECT_EQ(b.Int("00000001", "rzjg"), 255);
    EXPECT_EQ(b.Int("00000003", "rzjg"), 100);
}

TEST_F(YsBatchRunTest, ABadResultReplyShowsTheReceiptMessage) {
    // The call succeeds, but the XML breaks off with fpmx and fpmxs still open. The motor-vehicle
    // reply is well formed without rows and raises no notice, so exactly one message is expected,
    // in the receipt wording and not the upload one.
    platform.answers[kHyService] = {0, "<fpmxs><fpmx><fpdm>1</fpdm>", ""};
    platform.answers[kJdcService] = {0, FpmxReply(""), ""};
    YsBatchRunOutcome out = Run(kYsUpReceipt, Listed());
    EXPECT_EQ(Captions(out), std::vector<std::string>{"系统提示: 解析运输发票批量接收的返回文件时出错"});
}

// The program's own platform calls: the document reaches the framework Base64-encoded inside its
// envelope, and the decoded reply is imported.
TEST_F(YsBatchRunTest, DefaultTransportsCarryTheDocumentThroughTheFramework) {
    // The test keeps its own shared pointer, so the recorded calls can still be read after the
    // framework has been taken out again.
    auto fake = std::make_shared<FakeAcceptFramework>();
    SetAcceptFramework(fake);
    std::string reply = FpmxReply(UploadRow(2) + UploadRow(-2));
    // With -w0 the Base64 text stays on one line instead of being wrapped, so the envelope's
    // context holds no line breaks.
    fake->script.reply = "<root><context>" + testsupport::RunCommand("base64 -w0", reply).out + "</context></root>";
    YsBatchRunOutcome out = RunYsBatch(*b.db, kYsUpUpload, Listed("where fplx = '04'"), settings,
                                       YsBatchTransports::Default(), Ymd(2024, 5, 17));
    // The framework is set for the whole process. It is removed before the assertions because an
    // ASSERT that fails leaves the test at once and would otherwise leave the fake in place for
    // later tests.
    SetAcceptFramework(nullptr);
    EXPECT_TRUE(out.notices.empty()) << Captions(out).front();
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].entry, "SendContentFile");
    std::string context = testsupport::RunCommand("xmllint --xpath 'string(/*/context)' -", fake->calls[0].data).out;
    EXPECT_EQ(testsupport::RunCommand("base64 -d", context).out, Golden("upload_jdc.xml"));
    // The rows carry rkjg 2 and -2: the first is expected to give rzjg 100 with tjcs 2, the second
    // rzjg 0.
    EXPECT_EQ(b.Int("00000003", "rzjg"), 100);
    EXPECT_EQ(b.Int("00000003", "tjcs"), 2);
    EXPECT_EQ(b.Int("00000004", "rzjg"), 0);
    EXPECT_TRUE(out.disableCommit);
}

// Switches the fixture from the platform to the posting library and a local peer. Run still hands
// over the scripted platform, so a run that took the wrong route would show in its calls.
class YsBatchPostingTest : public YsBatchRunTest {
protected:
    void SetUp() override {
        // The base set-up must come first, because it sets acceptFramework and an address that are
        // replaced below.
        YsBatchRunTest::SetUp();
        ASSERT_TRUE(peer.Start());
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        // The program gets the public half of the peer's key, so that both ends work with the same
        // key pair.
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        settings.acceptFramework = false;
        settings.transportUrl = peer.Url();
    }
    testpeers::CertificationPeer peer;
};

TEST_F(YsBatchPostingTest, UploadThenReceipt) {
    auto invoices = Listed();
    YsBatchRunOutcome up = Run(kYsUpUpload, invoices);
    EXPECT_TRUE(up.notices.empty()) << Captions(up).front();
    EXPECT_TRUE(up.disableCommit);
    EXPECT_TRUE(platform.calls.empty());
    // Unlike the platform, which is called once per service, posting sends freight and motor
    // vehicles together in a single request.
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].path, "/WlrzYsfpControlServlet");
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // check.
    EXPECT_EQ(peer.Requests()[0].body.rfind("ENCODE=", 0), 0u);
    EXPECT_EQ(peer.Requests()[0].query, Golden("upload_ysfp.xml"));
    for (const char* fphm : {"00000001", "00000002", "00000003", "00000004"}) {
        SCOPED_TRACE(fphm);
        EXPECT_EQ(b.Int(fphm, "rzjg"), 100);
        EXPECT_EQ(b.Int(fphm, "tjcs"), 1);
    }
    // Just one invoice gets a scripted result. 00000004 with result 0 ends as rzjg 4, while
    // 00000001, for which nothing is scripted, comes back as passed with 0.
    peer.SetTransportBatchResult("137001920001", "00000004", 0);
    // The invoices are read again because the upload has changed their rzjg and tjcs.
    YsBatchRunOutcome down = Run(kYsUpReceipt, Listed());
    EXPECT_TRUE(down.notices.empty());
    EXPECT_TRUE(down.disableCommit);
    EXPECT_EQ(b.Int("00000001", "rzjg"), 0);
    EXPECT_EQ(b.Int("00000004", "rzjg"), 4);
    ASSERT_TRUE(down.grid);
    EXPECT_EQ(b.Listed(*down.grid).size(), 4u);
}

TEST_F(YsBatchPostingTest, FailedPostsShowTheirCaptionAndImportNothing) {
    for (int mode : {kYsUpUpload, kYsUpReceipt}) {
        SCOPED_TRACE(mode);
        // The fault is injected anew for each mode, so the receipt request fails as well as the
        // upload. The 255 checked at the end must survive both passes.
        peer.InjectFault(testpeers::PeerFault::Status(500));
        YsBatchRunOutcome out = Run(mode, Listed());
        ASSERT_EQ(out.notices.size(), 1u);
        EXPECT_EQ(out.notices[0].caption, mode == kYsUpUpload ? kPostingUploadFailed : kPostingReceiptFailed);
        EXPECT_FALSE(out.notices[0].text.empty());
        EXPECT_FALSE(out.disableCommit);
        EXPECT_EQ(b.Int("00000001", "rzjg"), 255);
    }
}

}  // namespace
}  // namespace velto::transport
