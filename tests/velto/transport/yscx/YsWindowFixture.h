// The transport windows on Qt's offscreen platform inside a recording frame, over a fresh enterprise
// database the test fills, with the transport service played by the loopback peer and every box
// scripted.
#pragma once


#include "tests/support/WindowFixture.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace ystest {

inline constexpr const char* kTaxpayer = testsupport::kWindowTaxpayer;

class YsWindowTest : public testsupport::WindowTest<querytest::QueryDatabaseTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(peer.Start());
        velto::Sys().NSRSBH = kTaxpayer;
        velto::Sys().NSRMC = "深圳市测试&运输有限公司";
        velto::Sys().AppFolder = Folder();
        velto::Sys().YsServerUrl = peer.Url();
        velto::Sys().YsIntime = 1;
        velto::Sys().YsIsAcceptVersion = 0;
        saved = velto::transport::YsServices();
        velto::transport::YsWindowServices& services = velto::transport::YsServices();
        QuietServices(services);
        platform::ui::DocumentHost::SetMain(&host);
    }
    void TearDown() override {
        platform::ui::DocumentHost::SetMain(nullptr);
        velto::transport::YsServices() = saved;
        velto::Sys().NSRSBH = "";
        velto::Sys().AppFolder = "";
        velto::Sys().YsServerUrl = "";
        velto::Sys().YsIntime = 0;
        WindowTest::TearDown();
    }

    // A transport row; `changes` override the defaults (a passed freight invoice of 2019-08-01).
    void AddRow(const std::string& number, querytest::Row changes = {}) {
        querytest::Row row = {{"FPID", "ys" + number}, {"fpdm", std::string("144001900111")}, {"fphm", number},
                              {"fplx", std::string("01")}, {"rzjg", std::int64_t{0}}, {"tjcs", std::int64_t{1}},
                              {"rzsj", std::string("2019-08-01 09:00:00")}, {"rzyf", std::int64_t{1912}},
                              {"lrsj", std::string("2019-07-30 08:00:00")}, {"kprq", std::string("2019-07-15 00:00:00")},
                              {"yfxj", 12.5}, {"kjse", 0.88}, {"fhr", std::string("发货人")}, {"cyr", std::string("承运人")},
                              {"skm", "SKM" + number}};
        for (auto& [k, v] : changes) row[k] = v;
        std::string columns, marks;
        std::vector<platform::db::DbValue> values;
        for (auto& [name, value] : row) {
            columns += (columns.empty() ? "" : ",") + name;
            marks += marks.empty() ? "?" : ",?";
            values.push_back(value);
        }
        Db().Execute("INSERT INTO RZ_YSFP_MX (" + columns + ") VALUES (" + marks + ")", values);
    }
    std::vector<std::string> StoredNumbers(const std::string& where = "1 = 1") {
        std::vector<std::string> out;
        auto s = Db().Prepare("SELECT fphm FROM RZ_YSFP_MX WHERE " + where + " ORDER BY fphm");
        while (s.Step()) out.push_back(platform::db::DbValueText(s.Column(0)));
        return out;
    }

    testpeers::CertificationPeer peer;
    velto::transport::YsWindowServices saved;
};

}  // namespace ystest
