// The import of the server's records through the result store: the server's values replace the local
// ones, but a record without goods-list mark, names or lines never erases what the invoice has
// stored, and the kind and fixed-asset switches of the settings record are left as they were.
#include "tests/velto/query/QueryFixture.h"
#include "velto/core/ServerRecordImport.h"

namespace {

using namespace querytest;
using platform::db::DbValue;

class ServerImport : public QueryDatabaseTest {};

velto::ServerRecord Record(const std::string& number, const std::string& cipher) {
    velto::ServerRecord r;
    r.monthText = "1912", r.taxpayer = "91440300MA5ABCDE1X", r.time = "2019-08-05 10:00:00", r.code = "4400191130";
    r.number = number, r.date = "190715", r.buyerId = "91440300MA5ABCDE1X", r.sellerId = "91110108MA0000000K";
    r.amount = "100.00", r.tax = "13.00", r.cipher = cipher;
    return r;
}

TEST_F(ServerImport, AStoredGoodsListAndNamesSurviveTheServersRecord) {
    Row row = Invoice("00000001");
    row["QD_BZ"] = std::string("Y"), row["XF_QYMC"] = std::string("销方"), row["GF_QYMC"] = std::string("购方");
    row["RZJG"] = std::int64_t{255};
    Insert(row);
    const std::string key = "fpid0000000100000000";
    InsertGoodsLine(key, 1, "货物一");
    InsertGoodsLine(key, 2, "货物二");

    EXPECT_EQ(velto::ImportServerRecords(module, {Record("00000001", "cipher00000001")}), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE FPID = ?", {key}), 2);
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT QD_BZ || XF_QYMC || GF_QYMC || RZJG || RZYF FROM RZ_FPDKL_MX")),
              "Y销方购方01912");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerImport, KindAndFixedAssetMarksComeFromTheRecordOnly) {
    velto::Sys().InvoiceKind = 0;
    velto::Sys().FixedAssetMode = 0;
    velto::ServerRecord scrap = Record("00000009", "cipher00000009");
    scrap.invoiceKind = 1, scrap.fixedAsset = true, scrap.sellerName = "回收公司", scrap.goodsMark = "N";
    velto::ServerRecord plain = Record("00000010", "cipher00000010");
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    EXPECT_EQ(velto::ImportServerRecords(module, {scrap, plain}, [&](std::size_t i, std::size_t n) { progress.emplace_back(i, n); }), 2);
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT FPLX || GDZC FROM RZ_FPDKL_MX WHERE FPHM = '00000009'")), "F是");
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT FPLX FROM RZ_FPDKL_MX WHERE FPHM = '00000010'")), "Z");
    EXPECT_TRUE(platform::db::DbIsNull(Db().QueryValue("SELECT GDZC FROM RZ_FPDKL_MX WHERE FPHM = '00000010'")));
    // The switches the scan run stores its own invoices with are as they were.
    EXPECT_EQ(velto::Sys().InvoiceKind, 0);
    EXPECT_EQ(velto::Sys().FixedAssetMode, 0);
    // Keys are made by the store; the operator is the logged-in one.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE length(FPID) = 16 AND YHID = 'czy01'"), 2);
}

}  // namespace
