// Enterprise databases of a given number of invoices, filled once per benchmark program and removed
// when it ends, with rows as a clerk's database holds them: anti-counterfeit invoices with their
// 672-character goods payload (HZMW), buyer and seller names, a 112-character cipher text. Invoice i
// is certified in month 1 + i % 12 of 2019, except every tenth, which is pending (no certification
// time, entered on 2019-07-30).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/FreshProcess.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/Tdbm.h"

namespace bench {

inline constexpr char kStorePassword[] = "bench-password";

inline bool Pending(int i) { return i % 10 == 0; }
inline int Month(int i) { return 1 + i % 12; }
// The amount and tax of invoice i, so that a sum can be checked against its own count.
inline double Amount(int i) { return 1000.0 + i % 100; }
inline double Tax(int i) { return 130.0 + i % 10; }

struct Store {
    std::string folder;  // the enterprise folder, with a trailing "/"
    std::string path;    // its database
};

namespace detail {
struct Stores : std::map<int, Store> {
    ~Stores() {
        for (const auto& [invoices, store] : *this) {
            std::error_code ignored;
            std::filesystem::remove_all(store.folder, ignored);
        }
    }
};
}  // namespace detail

// One database file of `invoices` invoices in a folder of its own.
inline const Store& FilledStore(int invoices) {
    static detail::Stores stores;
    if (auto found = stores.find(invoices); found != stores.end()) return found->second;
    Store store;
    store.folder = std::filesystem::temp_directory_path() /
                   ("bench_store_" + std::to_string(getpid()) + "_" + std::to_string(invoices)) / "";
    std::filesystem::remove_all(store.folder);
    std::filesystem::create_directories(store.folder);
    store.path = store.folder + velto::kEnterpriseDatabaseName;
    velto::Tdbm module;
    module.SetDatabasePassword(kStorePassword);
    module.CreateDatabaseFile(store.path);
    module.ConnectDatabase(store.path);
    platform::db::Database& db = *module.DAODatabase1();
    platform::db::Transaction run(db);
    platform::db::Statement insert = db.Prepare(
        "INSERT INTO RZ_FPDKL_MX (FPID, RZBM, RZYF, RZSJ, TJCS, RZJG, FPDM, FPHM, FPRQ, FPGF, FPXF, FPJE, FPSL, FPSE, FPMW,"
        " LRSJ, QD_BZ, HZMW, XF_QYMC, GF_QYMC, FPLX, JMBB, YHID) VALUES (?, '0101', ?, ?, 1, ?, '4400191130', ?,"
        " '2019-07-15 00:00:00', '91440300MA5ABCDE1X', '91110108MA0000000K', ?, 13, ?, ?, '2019-07-30 08:00:00', 'Y', ?,"
        " '深圳市某某电子科技有限公司', '广州市某某贸易有限公司', 'Z', '01', 'czy01')");
    std::string goods(672, '0');
    for (int i = 0; i < invoices; ++i) {
        char number[16], time[32];
        std::snprintf(number, sizeof number, "%08d", i);
        std::snprintf(time, sizeof time, "2019-%02d-%02d 10:00:00", Month(i), 1 + i % 28);
        for (std::size_t c = 0; c < goods.size(); ++c) goods[c] = "0123456789ABCDEF"[(c * 7 + static_cast<std::size_t>(i)) % 16];
        insert.Reset();
        insert.Bind(1, "key" + std::string(number) + "00000");
        insert.Bind(2, Pending(i) ? platform::db::DbValue{}
                                  : platform::db::DbValue{std::int64_t{(2019 - 1900) * 16 + Month(i)}});
        insert.Bind(3, Pending(i) ? platform::db::DbValue{} : platform::db::DbValue{std::string(time)});
        insert.Bind(4, std::int64_t{Pending(i) ? 255 : 0});
        insert.Bind(5, std::string(number));
        insert.Bind(6, Amount(i));
        insert.Bind(7, Tax(i));
        std::string cipher = "0" + std::string(number) + "<+-*/>";
        cipher.resize(112, static_cast<char>('0' + i % 10));
        insert.Bind(8, cipher);
        insert.Bind(9, goods);
        insert.Step();
    }
    run.Commit();
    return stores.emplace(invoices, store).first->second;
}

}  // namespace bench
