// An encrypted enterprise database holding the four invoices of the golden batch documents (two
// freight, two motor vehicle), with helpers to read rows back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/EnterpriseSchema.h"
#include "velto/transport/batch/YsUpSelection.h"

namespace batchtest {

using platform::db::Database;
using platform::db::DbValue;

// Gives the batch tests a real database to work on instead of a mock. BatchDatabase creates the
// file in a temporary program home and makes sure the one invoice table exists; tests then insert
// rows, run the code under test against db, and read single fields back by invoice number or run a
// selection to see its order. Golden fetches the expected documents, which fit only the rows of
// GoldenInvoices and this taxpayer number.
inline const std::string kTaxpayer = "370203163562133";

// A default row has result 255 and no submissions. An empty rzsj stands for a row without a
// certification date.
struct StoredInvoice {
    std::string fplx, fpdm, fphm, jqbh, kprq, zgsw, skm, cyr, sjspr, dkdw, clsbh, zsl;
    double yfxj = 0, kjse = 0;
    int tjcs = 0, rzjg = 255;
    std::string lrsj, rzsj;
};

// The invoices of tests/fixtures/transport_batch/make_documents.py, entered in this order.
inline std::vector<StoredInvoice> GoldenInvoices() {
    // The lrsj values rise by a day from row to row, so sorting by that column gives the order
    // shown here. Tests rely on the starting rzjg and tjcs, such as 1 and 2 for number 00000002.
    return {
        {"01", "137021620001", "00000001", "499000101010", "2019-08-03 00:00:00", "13702000000", "3<>+1-*/",
         "370211000000001", "", "1370200", "", "0.03", 117.5, 3.53, 0, 255, "2019-08-10 09:00:00", ""},
        {"08", "3700171130", "00000002", "661000101011", "2019-08-04 00:00:00", "13702000001", "0123<>45",
         "370211000000002", "370200999999999", "代开&单位", "", "0.11", 1110, 110, 2, 1, "2019-08-11 09:00:00", ""},
        {"04", "137001920001", "00000003", "111111111111", "2019-08-05 00:00:00", "13702000002", "998877<66>",
         "370211000000003", "", "", "LSVAU2180N2184849", "13", 113000, 13000, 1, 4, "2019-08-12 09:00:00", ""},
        {"04", "137001920001", "00000004", "111111111111", "2019-08-06 00:00:00", "13702000003", "55443322",
         "370211000000004", "", "", "LSVAU2180N2184850", "**", 50000.25, 0, 3, 255, "2019-08-13 09:00:00", ""},
    };
}

class BatchDatabase {
public:
    BatchDatabase() {
        // home is declared before db, so its folder exists here, and db is released before home
        // when the object is destroyed.
        db = Database::Open(home.Folder() + "RuRid9a.mdb", "pw-123456", Database::OpenMode::Create);
        velto::enterprise_schema::EnsureTable(*db, *velto::enterprise_schema::FindTable("RZ_YSFP_MX"));
    }

    void Insert(const StoredInvoice& i) {
        // The key is k, the code and the number, so two rows with equal numbers also share their
        // FPID. An empty rzsj is stored as null, not as empty text.
        db->Execute(
            "insert into RZ_YSFP_MX (FPID, fplx, fpdm, fphm, jqbh, kprq, zgsw, skm, cyr, sjspr, dkdw, clsbh, zsl, yfxj, "
            "kjse, tjcs, rzjg, lrsj, rzsj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {"k" + i.fpdm + i.fphm, i.fplx, i.fpdm, i.fphm, i.jqbh, i.kprq, i.zgsw, i.skm, i.cyr, i.sjspr, i.dkdw,
             i.clsbh, i.zsl, i.yfxj, i.kjse, std::int64_t{i.tjcs}, std::int64_t{i.rzjg}, i.lrsj,
             i.rzsj.empty() ? DbValue{} : DbValue{i.rzsj}});
    }
    void InsertGolden() {
        for (const StoredInvoice& i : GoldenInvoices()) Insert(i);
    }
    int Count() { return static_cast<int>(platform::db::DbValueInteger(db->QueryValue("select count(*) from RZ_YSFP_MX"))); }
    // nth counts from 0 in rowid order and picks among rows with the same number. The field name
    // is joined into the statement, so it must be a column name; the number is bound as a
    // parameter.
    DbValue Field(const std::string& fphm, const std::string& field, int nth = 0) {
        return db->QueryValue("select " + field + " from RZ_YSFP_MX where fphm = ? order by rowid limit 1 offset ?",
                              {fphm, std::int64_t{nth}});
    }
    std::int64_t Int(const std::string& fphm, const std::string& field, int nth = 0) {
        return platform::db::DbValueInteger(Field(fphm, field, nth));
    }
    // The invoice numbers a selection lists, in its order.
    std::vector<std::string> Listed(const velto::transport::YsSelection& selection) {
        // Runs the selection with its own parameters, so both its filter and its order are tested.
        platform::db::DataSet d;
        d.SetDatabase(db);
        d.SetSql(selection.sql);
        d.SetParams(selection.params);
        d.Open();
        std::vector<std::string> numbers;
        for (d.First(); !d.Eof(); d.Next()) numbers.push_back(d.AsString("fphm"));
        return numbers;
    }

    ProgramHome home;
    std::shared_ptr<Database> db;
};

// The bytes are returned without conversion, so GBK documents can be compared byte for byte.
inline std::string Golden(const std::string& name) {
    return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/fixtures/transport_batch/" + name);
}

inline std::chrono::year_month_day Ymd(int y, unsigned m, unsigned d) {
    return {std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

}  // namespace batchtest
