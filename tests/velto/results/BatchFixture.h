// A fresh encrypted enterprise database in a private program folder, pointed at by the data module
// and the settings record, with invoices added by the test; the loopback batch-transfer service; and
// the messages of a batch run captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "tests/support/Oracle.h"
#include "tests/peers/BatchTransferPeer.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/rules/BatchSubmission.h"
#include "velto/results/rules/PilaxRules.h"

namespace batchtest {

// Gives each batch test its own enterprise database, settings, transfer service and message list.
// SetUp creates and opens the database, saves the global settings, replaces them and starts the
// loopback service; TearDown stops it and puts the settings back. A test adds invoices with Add
// and AddLine, calls QueryPending to open the query, and then Run, which passes that query to
// WriteBatchFile. Messages from the data module and from the run both land in shown.
inline constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";
inline constexpr char kPassword[] = "qy-secret-1";

// A captured message; they are kept in order of arrival, so the latest is shown.back().
struct Shown {
    std::string text, caption;
    velto::MessageIcon icon;
};

// An invoice that needs just a key and a number. The defaults make it a pending one: result 255,
// no submissions, no certification time and goods mark N.
struct InvoiceRow {
    InvoiceRow(std::string key, std::string number, int result = 255, int submissions = 0,
               std::string entered = "2026-12-01 09:00:00", std::string certified = "", std::string department = "0101",
               std::string goodsMark = "N")
        : fpid(std::move(key)), fphm(std::move(number)), rzjg(result), tjcs(submissions), lrsj(std::move(entered)),
          rzsj(std::move(certified)), rzbm(std::move(department)), qdBz(std::move(goodsMark)) {}
    std::string fpid, fphm;
    int rzjg;
    int tjcs;
    std::string lrsj;
    std::string rzsj;
    std::string rzbm;
    std::string qdBz;
};

// Standard output of an oracle without its final line end.
inline std::string Out(const testsupport::CommandResult& result) {
    std::string out = result.out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Password and reporter are set before the database file is created and opened, so both
        // are in place for those steps.
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                            [](const std::string&) {}});
        std::filesystem::create_directories(Folder() + "DATA");
        module.CreateDatabaseFile(Folder() + velto::kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
        // The order follows the members of Saved. The values are taken before the lines below
        // replace them, since sys refers to an object that outlives the fixture.
        saved = {sys.AppFolder.str(), sys.NSRSBH.str(), sys.NSRMC.str(), sys.RzServerUrl, sys.UsekeydatAsUp,
                 sys.ZzsIsAcceptVersion, sys.AreaGD, sys.BMDM.str(), sys.OperatorCode.str()};
        sys.AppFolder = Folder();
        sys.NSRSBH = kTaxpayer;
        sys.NSRMC = "深圳市测试有限公司";
        sys.UsekeydatAsUp = 0;
        sys.ZzsIsAcceptVersion = 0;
        sys.AreaGD = 0;
        sys.BMDM = "0101";
        sys.OperatorCode = "czy01";
        ASSERT_TRUE(peer.Start());
        peer.AddEnterprise(kTaxpayer, kPassword);
        // The address is read after Start, and ClientSettings later hands it to the client.
        sys.RzServerUrl = peer.Url();
    }
    void TearDown() override {
        peer.Stop();
        sys.AppFolder = saved.appFolder;
        sys.NSRSBH = saved.nsrsbh;
        sys.NSRMC = saved.nsrmc;
        sys.RzServerUrl = saved.url;
        sys.UsekeydatAsUp = saved.usekey;
        sys.ZzsIsAcceptVersion = saved.accept;
        sys.AreaGD = saved.gd;
        sys.BMDM = saved.bmdm;
        sys.OperatorCode = saved.op;
    }

    std::string Folder() const { return home.Folder() + "QY/"; }
    platform::db::Database& Db() { return *module.DAODatabase1(); }

    // Takes the columns that tests vary from the row and fixes the rest: FPJE 100, FPSE 13, and a
    // cipher and seller name with characters that XML has to escape. An empty certification time
    // is stored as NULL.
    void Add(const InvoiceRow& row) {
        Db().Execute(
            "INSERT INTO RZ_FPDKL_MX (FPID, RZBM, RZJG, TJCS, LRSJ, RZSJ, FPDM, FPHM, FPRQ, FPGF, FPXF, FPJE, FPSE, FPMW, "
            "QD_BZ, HZMW, XF_QYMC, GF_QYMC, MYTX, JQBH) VALUES (?, ?, ?, ?, ?, ?, '4400191130', ?, '2019-08-27 00:00:00', "
            "?, '91110108MA0000000K', 100, 13, '12+3-4*5/6<7>8', ?, 'ABCD', '销方&公司', NULL, '01', '')",
            {row.fpid, row.rzbm, std::int64_t{row.rzjg}, std::int64_t{row.tjcs}, row.lrsj,
             row.rzsj.empty() ? platform::db::DbValue{} : platform::db::DbValue{row.rzsj}, row.fphm, std::string(kTaxpayer),
             row.qdBz});
    }
    void AddLine(const std::string& fpid, const std::string& fphm, int id, const std::string& name, double quantity) {
        Db().Execute("INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, WP_DW, SL, FPID) VALUES ('4400191130', ?, ?, ?, '个', ?, ?)",
                     {fphm, std::int64_t{id}, name, quantity, fpid});
    }
    std::int64_t Int(const std::string& sql, const std::vector<platform::db::DbValue>& params = {}) {
        return platform::db::DbValueInteger(Db().QueryValue(sql, params));
    }

    // Opens the window's query over the pending invoices of every department.
    void QueryPending() {
        velto::results::PilaxCriteria criteria;
        criteria.allData = true;
        auto query = velto::results::BuildPilaxQuery(criteria);
        // Run reads the query opened here, so tests call this again after changing rows.
        module.fpQuery.SetSql(query.sql);
        module.fpQuery.SetParams(query.params);
        module.fpQuery.Open();
    }

    // The time is a parameter because the file name and the marks on the rows are made from it;
    // two runs in one test need different times to get different names.
    velto::results::BatchSubmitResult Run(velto::BatchTransferClient& client, velto::results::BatchSubmitRequest request,
                                          platform::db::DbDateTime now = {2026, 12, 14, 10, 20, 30}) {
        velto::results::BatchSubmitEnvironment env{module, sys, client, nullptr,
                                                   [this](const std::string& t, const std::string& c, velto::MessageIcon i) {
                                                       shown.push_back({t, c, i});
                                                   },
                                                   nullptr, media, now};
        return velto::results::WriteBatchFile(request, env, module.fpQuery);
    }

    velto::BatchTransferSettings ClientSettings(const std::string& password = kPassword) {
        velto::BatchTransferSettings settings;
        settings.serverUrl = sys.RzServerUrl;
        settings.nsrsbh = kTaxpayer;
        settings.password = password;
        // Short limits end a test quickly when the service does not answer: two seconds to
        // connect, five in all.
        settings.http.connectTimeoutMs = 2000;
        settings.http.totalTimeoutMs = 5000;
        return settings;
    }

    ProgramHome home;
    velto::Tdbm module;
    velto::SysParams& sys = velto::Sys();
    testpeers::BatchTransferPeer peer;
    // Tests point its folder at a temporary directory to play the removable disk.
    velto::RemovableMedia media;
    std::vector<Shown> shown;

private:
    struct Saved {
        std::string appFolder, nsrsbh, nsrmc, url;
        int usekey, accept;
        std::uint8_t gd;
        std::string bmdm, op;
    } saved;
};

}  // namespace batchtest
