// The query strings of the certification service: the certification request of one invoice (its
// cipher rows URL-encoded, "&" in names and texts replaced by "◎"), and the filling of the fixed
// query patterns shared by every request builder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "velto/records/ScanRecords.h"

namespace velto {

// Percent-encodes every byte except 0-9, ".", A-Z, "-" and "*" as "%" and two uppercase hexadecimal
// digits (lowercase letters are encoded too).
std::string UrlEncode(std::string_view text);

// The text with every "&" replaced by "◎" (GBK A1 F2); GBK never uses the byte of "&" inside a
// character, so the bytes are replaced as they stand.
std::string ReplaceAmpersands(std::string_view gbk);

// Fills the pattern's "%s" and "%d" in order with the values (already texts).
std::string FillQuery(std::string_view pattern, const std::vector<std::string>& values);

// The four cipher rows of a cipher text and its form code. Up to 84 characters: rows of 21 from 0,
// 21, 42, 63 ("01"); 108: rows of 27 ("01"); 112: rows of 28 ("02"). False for any other length.
struct CipherRows {
    std::array<std::string, 4> rows;  // not yet URL-encoded
    std::string mytx;
};
bool SplitCipherRows(std::string_view cipher, CipherRows& out);

// The certification query of one invoice (GBK), built from copies: the records are not changed.
// False when the cipher has none of the accepted lengths.
struct SubmitQuery {
    std::string text;
    bool antiCounterfeitForm = false;
    std::string mytx;          // the form code of the cipher ("01" or "02")
    int cipherLength = 84;     // 84 for the short form, else the actual length
    bool cipherShortForm = true;
};
bool BuildSubmitQuery(const velto::scan::ScanInvoiceRecord& record, bool fixedAssetMode, SubmitQuery& out);

}  // namespace velto
