// One invoice of a real-time run end to end: stored before the request, certified by the loopback
// certification service over HTTP through a session made from the settings record, and stored again
// with the outcome, as the scan run does it. The stored row shows what the service's reply became.
#include <gtest/gtest.h>

#include "tests/peers/CertificationPeer.h"
#include "tests/velto/core/StoreFixture.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/ScanStoreCalls.h"

using namespace velto;
using namespace platform::db;

using namespace storetest;
using testpeers::PeerFault;

namespace {

class CertificationStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(peer.Start());
        peer.SetCertificationTime("2019-08-27 09:05:00");
        InstallCertificationHooks([this](const std::string& text, const std::string&, MessageIcon) { shown.push_back(text); });
        Sys().NSRSBH = kTaxpayer;
        Sys().RzServerUrl = peer.Url();
        Sys().AppFolder = Folder();
        Sys().IntimeMode = 1;
    }
    void TearDown() override {
        InstallCertificationHooks({});
        SetServiceLogSink({});
        Sys().NSRSBH = "";
        Sys().RzServerUrl = std::string(kDefaultCertificationUrl);
        Sys().AppFolder = "";
        Sys().IntimeMode = 0;
        Sys().CipherLength = 84;
        Sys().CipherShortForm = 1;
        StoreTest::TearDown();
    }

    // The run's handling of one invoice: store, submit, store the outcome. Returns rzSubmit's result.
    int StoreSubmitStore() {
        session.record.rzjg = velto::scan::kNoResult;
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        CertificationSession client(CertificationSettingsNow());
        int c = client.rzSubmit(&session.record);
        StoreSubmitForm(client);
        session.replyTimeText = client.ReplyTimeText();
        if (client.ReplyMessageText().empty()) {
            ++session.record.tjcs;
            if (c == 0) session.record.rzjg = 0;
            if (c == 1) session.record.rzjg = 5;
        }
        if (session.record.rzjg == velto::scan::kNoResult) session.record.tjcs = 0;
        EXPECT_EQ(DbSaveScannedRecord(session), 0);
        return c;
    }

    std::string Row() {
        return Text("SELECT RZJG || '|' || TJCS || '|' || ifnull(RZSJ, 'NULL') || '|' || ifnull(RZYF, 'NULL') || '|' || "
                    "MYTX FROM RZ_FPDKL_MX");
    }

    testpeers::CertificationPeer peer;
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(CertificationStoreTest, ReplyOutcomesReachTheStoredRow) {
    // August 2019: month code (2019 - 1900) * 16 + 8 = 1912.
    struct Case {
        const char* name;
        std::optional<PeerFault> fault;
        std::string cipher;
        int c;
        std::string row;
    } cases[] = {
        {"certified", std::nullopt, Cipher(1), 0, "0|1|2019-08-27 09:05:00|1912|01"},
        {"certified, 112 characters", std::nullopt, Cipher(2) + Cipher(2).substr(0, 28), 0, "0|1|2019-08-27 09:05:00|1912|02"},
        {"GBK reply", PeerFault::Of(PeerFault::GbkReply), Cipher(3), 0, "0|1|2019-08-27 09:05:00|1912|01"},
        {"refused", PeerFault::Result("30020101", "x"), Cipher(4), 1, "5|1|NULL|NULL|01"},
        {"CODE not 0", PeerFault::Refusal("9", "纳税人未开通网络认证"), Cipher(5), -1, "255|0|NULL|NULL|01"},
        {"cut reply", PeerFault::Of(PeerFault::CutReply), Cipher(6), -1, "255|0|NULL|NULL|01"},
        {"no RZSJ", PeerFault::Of(PeerFault::NoRzsj), Cipher(7), 0, "0|1|NULL|NULL|01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("DELETE FROM RZ_FPDKL_MX");
        NewSheet(session, c.cipher);
        if (c.fault) peer.InjectFault(*c.fault);
        EXPECT_EQ(StoreSubmitStore(), c.c);
        EXPECT_EQ(Count("RZ_FPDKL_MX"), 1);
        EXPECT_EQ(Row(), c.row);
    }
}

TEST_F(CertificationStoreTest, ACertifiedInvoiceStaysCertified) {
    NewSheet(session, Cipher(11));
    ASSERT_EQ(StoreSubmitStore(), 0);
    const std::string key = Key(session);
    shown.clear();
    // The same invoice once more, as the service sees it (the store knows it by its key).
    peer.SetCertificationTime("2019-09-02 10:00:00");
    CertificationSession client(CertificationSettingsNow());
    EXPECT_EQ(client.rzSubmit(&session.record), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"当前发票已认证，不得重复认证!"});
    EXPECT_EQ(client.ReplyTimeText(), "2019-08-27 09:05:00");
    EXPECT_EQ(DbSaveScannedRecord(session), 2) << "already certified: the row is left as it is";
    EXPECT_EQ(Row(), "0|1|2019-08-27 09:05:00|1912|01");
    EXPECT_EQ(peer.Certified().size(), 1u);
}
