// A taxpayer workspace on a fresh program folder with invoice rows made by the test, for the grid's
// rules and the main window.
#pragma once

#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"
#include "tests/quarn/app/QuarnFixture.h"

namespace quarntest {

// Gives window tests an open taxpayer database, a way to put invoices into it and a way to read
// them back. The fixture fills the shared taxpayer globals, signs in, upgrades the schema and then
// opens its own handle on the database path. Add turns one InvoiceRow into a table row and returns
// its id, which Column takes to read a stored field as text.
inline constexpr char kTaxpayer[] = "91110000600037341X";

struct InvoiceRow {
    std::string fpdm = "110019113011";
    std::string fphm = "00000001";
    std::string kprq = "2019-08-10";
    std::string xfmc = "北京远景商贸有限公司";
    std::string xfsh = "91110105MA00AAAA1X";
    double je = 100.0;
    double se = 13.0;
    std::string fpzt = "00";
    std::string rzzt = "00";
    long long quarnbz = 0;
    std::string scbz = "1";
    std::string spbz = "0";
    std::string spsj;
    std::string skssq;
    long long dkgxbz = 0;
    long long rzqx = 100;
};

class TaxpayerRows : public QuarnFolder {
protected:
    void SetUp() override {
        QuarnFolder::SetUp();
        WriteProvinceTable();
        quarn::F_Nsrsbh = kTaxpayer;
        quarn::F_Qymc = "测试外贸有限公司";
        quarn::F_Sfxh = "11";
        // A fatal assertion leaves this SetUp at once, so db stays null when the workspace does
        // not open.
        ASSERT_EQ(quarn::ShuiHaoDengLu("11", kTaxpayer, quarn::F_Qymc, "cert-pw", "1", "0"), quarn::kWorkspaceOpen);
        quarn::ShDbPath = quarn::TaxpayerDatabasePath(kTaxpayer);
        quarn::UpgradeSchema();
        db = platform::db::Database::Open(quarn::ShDbPath, quarn::DatabasePassword());
    }
    void TearDown() override { db.reset(); }

    std::int64_t Add(const InvoiceRow& r) {
        using platform::db::DbValue;
        // The values follow the column list one for one, sixteen of each, so a new field needs its
        // place in both. An empty spsj or skssq is bound as a default DbValue, not as an empty
        // string.
        db->Execute(
            "INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, XF_MC, XFSBH, JE, SE, FPZT, RZZT, QuarnBZ, SCBZ, SPBZ, SPSJ,"
            " SKSSQ, DKGXBZ, RZQX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {r.fpdm, r.fphm, r.kprq, r.xfmc, r.xfsh, r.je, r.se, r.fpzt, r.rzzt, static_cast<std::int64_t>(r.quarnbz),
             r.scbz, r.spbz, r.spsj.empty() ? DbValue{} : DbValue{r.spsj}, r.skssq.empty() ? DbValue{} : DbValue{r.skssq},
             static_cast<std::int64_t>(r.dkgxbz), static_cast<std::int64_t>(r.rzqx)});
        return db->LastInsertRowId();
    }
    // The column name is joined into the SQL text because a placeholder can only carry a value;
    // pass a plain column name.
    std::string Column(std::int64_t id, const std::string& column) {
        return platform::db::DbValueText(db->QueryValue("SELECT " + column + " FROM dzdz_fpxxb WHERE ID = ?", {id}));
    }

    std::shared_ptr<platform::db::Database> db;
};

}  // namespace quarntest
