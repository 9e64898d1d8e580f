// Quarn's local databases: the shared database "Zede.mdb" (table nsrxxb, a row per taxpayer) and one
// database per taxpayer made from the template "Nsrsbh.mdb" (dzdz_fpxxb, drb, sd_fpxxb); both are
// SQLCipher files under the installation's database key (DatabasePassword). The template and the
// shared database are created from the schema below on first use, never shipped.
//
// Column conventions: dates are "yyyy-mm-dd" text, date-times "yyyy-mm-dd hh:mm:ss"; amounts REAL;
// yes/no columns (DKGXBZ, QuarnBZ, TPBZ) hold -1 for yes and 0 for no, the values the selection lists
// and the import's staging rows carry.
#pragma once

#include <string>
#include <vector>

#include "platform/db/DbValue.h"

namespace quarn {

using platform::db::DbValue;

// True for the yes/no columns (DKGXBZ, QuarnBZ, TPBZ), whatever the letter case of `name`.
bool IsYesNoColumn(const std::string& name);

// The five general database functions. `database` is a file path; every value is a bound parameter.
// None throws and none shows a message: failures are false, 0 or an empty text.
bool ExecSql(const std::string& statement, const std::string& database, const std::vector<DbValue>& params = {});
// All statements in order in one transaction; false (after a rollback) when any fails.
bool ExecSqlList(const std::vector<std::string>& statements, const std::string& database,
                 const std::vector<std::vector<DbValue>>& params = {});
int QuerySqlInt(const std::string& statement, const std::string& database, const std::vector<DbValue>& params = {});
void QuerySqlText(const std::string& statement, const std::string& database, std::string& text,
                  const std::vector<DbValue>& params = {});
// Appends the text of every column of every row, row by row; false when the statement or the path is
// empty, when there is no row, or on an error before the first row.
bool QuerySqlList(const std::string& statement, const std::string& database, std::vector<std::string>& list,
                  const std::vector<DbValue>& params = {});

// Creates the shared database (when missing) and the template (when missing) in appPath; false when
// either cannot be made.
bool EnsureShippedDatabases();
// Creates an empty taxpayer database at `path` with the template's schema; false when it cannot.
bool CreateTaxpayerDatabase(const std::string& path);

// Functions on nsrxxb (shared database DbPath).
bool GetNsrMrZsmm(const std::string& nsrsbh);
bool InsertNsrxx(const std::string& nsrsbh, const std::string& nsrmc, const std::string& mr, const std::string& zsmm);
bool GetNsrZsmm(const std::string& nsrsbh);
bool UpdateNsrZsmm(const std::string& nsrsbh, const std::string& zsmm);
bool DeleteNsrxx(const std::string& nsrsbh);
bool GetNsrxxInfo(const std::string& nsrsbh);
bool UpdateNsrSsq(const std::string& skssq, const std::string& qrjzr, const std::string& kprqq,
                  const std::string& kprqz, const std::string& tsskssq, const std::string& nsrsbh);

// Functions on the taxpayer database ShDbPath.
bool UpdateRzqx();
// Count, amount total and tax total of one group of normal invoices: kind 0 all not yet confirmed,
// 1 selected, saved and not confirmed, 2 confirmed in the month F_Skssq; amounts "%.2f".
bool QueryFpTotals(int kind, std::vector<std::string>& list);
bool DeleteLocalAbnormal();

// Adds the columns later versions introduced (nsrxxb.TSSKSSQ; dzdz_fpxxb.QuarnBZ, RZQX, SPSJ) where
// missing, each step stopping silently at its first failure.
void UpgradeSchema();

// The stored form of a certificate password: protected with the installation's key ("" for "").
std::string StoredPasswordForm(const std::string& password);
// Whether a stored value (protected, or the plain Base64 an earlier installation wrote) holds
// `password`; an empty stored value matches nothing.
bool StoredPasswordMatches(const std::string& stored, const std::string& password);

}  // namespace quarn
