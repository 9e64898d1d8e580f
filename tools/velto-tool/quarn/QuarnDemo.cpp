// quarn-demo-invoices: a demo taxpayer workspace for Quarn in a program folder, filled with invoices
// of every state the main window tells apart (not selected, selected and saved, selected and not yet
// saved, confirmed this month, received or not, near and past the certification deadline). Used by
// scripts/demo; an existing workspace that holds invoices is left as it is.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"
#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {
namespace {

// "yyyymm" with a month 1 to 12.
bool IsPeriod(const std::string& text) {
    // The length and digit checks come first so that substr and stoi below cannot throw. "202413"
    // passes both and is refused for month 13.
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int month = std::stoi(text.substr(4, 2));
    return month >= 1 && month <= 12;
}

int QuarnDemoInvoices(const Args& args) {
    if (args.size() != 4) return Usage("quarn-demo-invoices");
    const std::string& folder = args[0];
    const std::string& nsrsbh = args[1];
    const std::string& name = args[2];
    const std::string& period = args[3];  // yyyymm, the selection month the demo shows
    if (!IsPeriod(period)) return Fail("the period must be YYYYMM with a month 01 to 12, not \"" + period + "\"");
    // Each cause is said as what it is; the workspace's own notices name only the step that failed.
    std::error_code ec;
    // An existing folder is no error here, and the error_code form reports failure without
    // throwing.
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot create the program folder " + folder + ": " + ec.message());
    const std::string config = (std::filesystem::path(folder) / "config.xml").string();
    if (!std::filesystem::is_regular_file(config, ec))
        return Fail(config + " is missing: it must name province 11's service address, e.g. "
                             "<provinces><province xh=\"11\" url=\"URL\" backup=\"URL\"/></provinces>");
    // The program folder is set before the address lookup, so that the lookup concerns the
    // config.xml just checked.
    quarn::SetProgramFolder(folder);
    if (!quarn::GetSFUrl("11"))
        return Fail(config + " names no province 11 with both a url and a backup address (or is not XML)");
    quarn::bJCDY = true;
    int opened = quarn::ShuiHaoDengLu("11", nsrsbh, name, "", "1", "0");
    if (opened != quarn::kWorkspaceOpen) {
        std::string cause = quarn::WorkspaceNotice(opened);
        if (opened == quarn::kWorkspaceBadNumber) cause = "\"" + nsrsbh + "\" is no taxpayer number (15 to 20 characters)";
        if (opened == quarn::kWorkspaceCreateFailed)
            cause = "the databases of the workspace could not be made in " + folder + " (" + cause + ")";
        return Fail("the workspace could not be opened: " + cause);
    }
    quarn::ShDbPath = quarn::TaxpayerDatabasePath(nsrsbh);
    quarn::UpgradeSchema();
    auto db = platform::db::Database::Open(quarn::ShDbPath, quarn::DatabasePassword());
    // Any stored invoice ends the run before the inserts and the period update, so a second run
    // with another YYYYMM changes neither the invoices nor the stored period.
    if (platform::db::DbValueInteger(db->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb")) > 0) {
        std::cout << "demo workspace " << quarn::ShDbPath << " (kept)\n";
        return 0;
    }
    const char* sellers[][2] = {{"北京远景商贸有限公司", "91110105MA00AAAA1X"},
                                {"上海和丰国际贸易有限公司", "91310115MA1KBBBB2Y"},
                                {"广州南方电子材料有限公司", "91440101MA5CCCCC3Z"},
                                {"O'Neil 外贸服务（深圳）有限公司", "91440300MA5DDDDD4W"},
                                {"杭州西子纺织品进出口有限公司", "91330100MA2EEEEE5V"}};
    const std::string year = period.substr(0, 4);
    const std::string month = period.substr(4, 2);
    // All 36 rows are committed together. A run broken off midway therefore leaves no partial set,
    // which the count above would make the next run keep.
    platform::db::Transaction transaction(*db);
    for (int i = 0; i < 36; ++i) {
        const auto& seller = sellers[i % 5];
        // The day stays within 1 to 27, so it exists in every month, February included.
        int day = 1 + (i * 7) % 27;
        int monthsBack = i % 4;
        int m = std::stoi(month) - monthsBack;
        int y = std::stoi(year);
        // Borrows a year when the month falls below 1: for period 202402 and i = 3, 2 - 3 = -1
        // becomes month 11 of 2023.
        if (m <= 0) {
            m += 12;
            --y;
        }
        char kprq[32];
        std::snprintf(kprq, sizeof kprq, "%04d-%02d-%02d", y, m, day);
        // Multiplication and remainder run left to right, giving whole amounts from 1000 to 90999:
        // i = 12 gives 95028 % 90000 = 5028, so 6028.
        double je = 1000.0 + (i * 7919 % 90000) / 1.0;
        // 13 percent tax rounded to cents: je * 13 is the tax in cents, so 8919 gives 115947 and
        // then 1159.47.
        double se = static_cast<double>(static_cast<long long>(je * 13.0 + 0.5)) / 100.0;
        std::string fpzt = i % 11 == 10 ? "02" : "00";
        std::string rzzt = i % 9 == 4 ? "01" : "00";
        // Every row with rzzt "01" also gets -1, as does every third row, 16 rows in all. PTGXSJ
        // is filled for exactly these.
        long long quarnbz = (rzzt == "01" || i % 3 == 0) ? -1 : 0;
        // The remainder 3 of 6 falls only on multiples of 3, so each "0" row also has quarnbz -1
        // and none of them has rzzt "01".
        std::string scbz = i % 6 == 3 ? "0" : "1";
        std::string spbz = i % 2 == 0 ? "1" : "0";
        std::string spsj = spbz == "1" ? std::string(kprq) + " 10:30:00" : std::string();
        char fphm[32];
        // The step of 37 makes each number distinct, which matters because invoice codes repeat; i
        // = 1 gives "00010037".
        std::snprintf(fphm, sizeof fphm, "%08d", 10000 + i * 37);
        // Values must follow the column order, skipping DKGXBZ and FPLX, which are literals in the
        // SQL; the seller's number therefore comes before the name. Binding also lets the
        // apostrophe in "O'Neil" through unescaped. Times that do not apply are bound as an empty
        // DbValue, not as empty text.
        db->Execute(
            "INSERT INTO dzdz_fpxxb (FPDM, FPHM, XFSBH, XF_MC, GFSBH, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, FPLX, SPBZ,"
            " SPSJ, SCBZ, SKSSQ, RZZT, PTGXSJ, QRSJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '01', ?, ?, ?, ?, ?, ?, ?)",
            {std::string(i % 2 ? "4403191130" : "1100191130") + std::to_string(10 + i % 7), std::string(fphm),
             std::string(seller[1]), std::string(seller[0]), nsrsbh, std::string(kprq), je, se, fpzt, quarnbz,
             spbz, spsj.empty() ? platform::db::DbValue{} : platform::db::DbValue{spsj}, scbz,
             rzzt == "01" ? platform::db::DbValue{period} : platform::db::DbValue{}, rzzt,
             quarnbz == -1 ? platform::db::DbValue{std::string(kprq) + " 15:00:00"} : platform::db::DbValue{},
             rzzt == "01" ? platform::db::DbValue{year + "-" + month + "-05 09:00:00"} : platform::db::DbValue{}});
    }
    transaction.Commit();
    // Called after the commit, when the new rows are visible to other connections too.
    quarn::UpdateRzqx();
    // The stored invoice-date range starts three months back, so every demo invoice is in it.
    int startMonth = std::stoi(month) - 3;
    int startYear = std::stoi(year);
    // Same year borrow as in the loop: 202402 gives 2023-11-01. The 3 subtracted here must match
    // the largest monthsBack, or the oldest invoices fall outside the range.
    if (startMonth <= 0) {
        startMonth += 12;
        --startYear;
    }
    char start[32];
    std::snprintf(start, sizeof start, "%04d-%02d-01", startYear, startMonth);
    quarn::UpdateNsrSsq(period, "", start, "", period, nsrsbh);
    std::cout << "demo workspace " << quarn::ShDbPath << " with 36 invoices\n";
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("quarn-demo-invoices", "FOLDER NSRSBH NAME YYYYMM (a demo taxpayer workspace for Quarn)",
                   QuarnDemoInvoices);

}  // namespace velto_tool
