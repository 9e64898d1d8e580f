// A fresh program folder with one taxpayer database, and a helper that stores invoices in it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "tests/quarn/app/QuarnFixture.h"

namespace quarntest {

// Gives tests an open taxpayer database and a short way to fill and inspect its invoice table.
// SetUp points the program's globals at a new file, creates it and opens it; Add turns an
// InvoiceFixture into a row, and Column reads a field back as text.
struct InvoiceFixture {
    // Every member has its default here, so cases name only what they change.
    std::string fpdm = "", fphm = "", kprq = "2024-05-06";
    double je = 100, se = 13;
    std::string fpzt = "00";
    int dkgxbz = 0, quarnbz = 0;
    std::string scbz = "1", rzzt = "00", skssq = "", spbz = "0", spsj = "", ptgxsj = "";
    int tpbz = 0;
};

class TaxpayerDb : public QuarnFolder {
protected:
    void SetUp() override {
        QuarnFolder::SetUp();
        quarn::F_Nsrsbh = "110105123456789";
        quarn::ShDbPath = dir_.Path() + "/taxpayer.mdb";
        // Creation must succeed before the open below; on failure the assertion leaves SetUp with
        // db_ still null.
        ASSERT_TRUE(quarn::CreateTaxpayerDatabase(quarn::ShDbPath));
        db_ = platform::db::Database::Open(quarn::ShDbPath, quarn::DatabasePassword());
    }
    void TearDown() override { db_.reset(); }

    std::int64_t Add(const InvoiceFixture& f) {
        using platform::db::DbValue;
        // Empty text in these three date or period fields is stored as a default DbValue, not as
        // an empty string.
        auto optional = [](const std::string& text) { return text.empty() ? DbValue{} : DbValue{text}; };
        db_->Execute(
            "INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, SCBZ, RZZT, SKSSQ, SPBZ, SPSJ,"
            " PTGXSJ, TPBZ, XF_MC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'seller')",
            {f.fpdm, f.fphm, f.kprq, f.je, f.se, f.fpzt, static_cast<std::int64_t>(f.dkgxbz),
             static_cast<std::int64_t>(f.quarnbz), f.scbz, f.rzzt, optional(f.skssq), f.spbz, optional(f.spsj),
             optional(f.ptgxsj), static_cast<std::int64_t>(f.tpbz)});
        return db_->LastInsertRowId();
    }
    // The column name is spliced in because SQL cannot bind identifiers. Rows are found by FPHM
    // alone, so invoices to be told apart need different numbers.
    std::string Column(const std::string& column, const std::string& fphm) {
        return platform::db::DbValueText(
            db_->QueryValue("SELECT " + column + " FROM dzdz_fpxxb WHERE FPHM = ?", {fphm}));
    }

    std::shared_ptr<platform::db::Database> db_;
};

}  // namespace quarntest
