/*
 * Reads back what a service run left behind, from the log file and the dzdz_fpxxb table instead of
 * the service's own variables. The row helpers go through Db(), which opens the taxpayer database
 * anew on each call. InsertLocal prepares rows that Column and Rows can later inspect.
 */
#include "tests/quarn/service/ServiceFixture.h"

#include "platform/db/DbValue.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnLog.h"

namespace quarntest {

std::string ServiceTest::LogText() const {
    // The path follows the real clock, not the fixed time given to SetServiceClock.
    std::string bytes = testsupport::ReadFileBytes(quarn::LogFilePath(std::time(nullptr)));
    // The log is GBK on disk, while the tests search with UTF-8 literals.
    return platform::text::GbkToUtf8(bytes);
}

std::string ServiceTest::Column(const std::string& fpdm, const std::string& fphm, const std::string& column) const {
    auto db = Db();
    // A column name cannot be a bound parameter, so it is quoted into the SQL, while the invoice
    // key is bound.
    auto statement = db->Prepare("SELECT " + platform::db::Database::QuoteIdentifier(column) +
                                 " FROM dzdz_fpxxb WHERE FPDM = ? AND FPHM = ?");
    statement.BindAll({fpdm, fphm});
    if (!statement.Step()) return "<none>";
    auto value = statement.Column(0);
    if (platform::db::DbIsNull(value)) return "<null>";
    return platform::db::DbValueText(value);
}

int ServiceTest::Rows() const {
    return static_cast<int>(platform::db::DbValueInteger(Db()->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb")));
}

void ServiceTest::InsertLocal(const std::string& fpdm, const std::string& fphm, const std::string& kprq,
                              const std::string& fpzt, const std::string& rzzt, const std::string& skssq, int quarnbz,
                              const std::string& gxsj) {
    // Amounts are fixed at 100 and 13. An empty gxsj is bound as a default DbValue, not as empty
    // text.
    Db()->Execute(
        "INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, RZZT, SKSSQ, SCBZ, SPBZ, GXSJ, FPLX)"
        " VALUES (?, ?, ?, 100, 13, ?, 0, ?, ?, ?, '1', '0', ?, '01')",
        {fpdm, fphm, kprq, fpzt, std::int64_t{quarnbz}, rzzt, skssq,
         gxsj.empty() ? platform::db::DbValue{} : platform::db::DbValue{gxsj}});
}

}  // namespace quarntest
