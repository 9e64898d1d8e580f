// The operator table RZ_CZY_XX of the program database: the administrator "sys" and one row per
// enterprise (taxpayer number, name, telephone, address, password digest, rights). Every value is a
// bound statement parameter; codes are found without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {
class Database;
}

namespace velto {

// The administrator's operator code.
inline constexpr std::string_view kAdministratorCode = "sys";
// The rights of a newly created enterprise.
inline constexpr std::string_view kNewEnterpriseRights = "YYYYYYYY";

struct OperatorRow {
    std::string YHDM;  // operator code: a taxpayer number, or "sys"
    std::string YHXM;  // operator (enterprise) name
    std::string BMDM;  // department code; for an enterprise its telephone
    std::string BMMC;  // department name; for an enterprise its address
    std::string DLMM;  // password digest
    std::string CZQX;  // rights text, "Y"/"N" by position
    std::string BZ = " ";
};

bool IsAdministratorCode(std::string_view code);

// The row whose code equals `code` ignoring letter case.
std::optional<OperatorRow> FindOperator(platform::db::Database& db, const std::string& code);
// Every row in table order.
std::vector<OperatorRow> ListOperators(platform::db::Database& db);
// The rows whose code ends with `typed` (every row for an empty text), in table order. The typed
// text is literal: "%" and "_" in it match only themselves.
std::vector<OperatorRow> ListOperatorsEndingWith(platform::db::Database& db, const std::string& typed);
// `text` with the LIKE wildcards "%" and "_" and the escape character "\" escaped by "\".
std::string EscapeLike(std::string_view text);

void InsertOperator(platform::db::Database& db, const OperatorRow& row);
// Replaces the digest of the row whose code equals `code` exactly.
void UpdateOperatorDigest(platform::db::Database& db, const std::string& code, const std::string& digest);
// Sets the rights of an enterprise row; the administrator's row is never changed (false).
bool SetOperatorRights(platform::db::Database& db, const std::string& code, const std::string& rights);
// Deletes an enterprise row; the administrator's row is never deleted (false).
bool DeleteOperator(platform::db::Database& db, const std::string& code);

// Position `position` of a rights text is "Y"; positions past its end count as not "Y".
bool RightAt(std::string_view rights, int position);
// The eight-character rights text of the five rights boxes (positions 0 to 4); 5 to 7 are "N".
std::string BuildRightsText(const bool (&ticked)[5]);

}  // namespace velto
