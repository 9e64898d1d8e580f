// The declaration export RZ00102: the certified invoices an enterprise hands in with its input-tax
// declaration, as a GBK XML text with CR LF line ends and no line end after the last line. An empty
// value is written as "(null)", which the readers of this file expect.
#pragma once

#include <string>
#include <vector>

namespace velto::results {

struct DeclarationRow {
    std::string fpdm, fphm, fpgf, fpxf;
    int year = 0, month = 0, day = 0;  // FPRQ
    std::string fpje, fpse;            // amounts as the data layer renders them
    int rzYear = 0, rzMonth = 0, rzDay = 0;  // the date of RZSJ
};

struct DeclarationHead {
    std::string title = "增值税专用发票抵扣联信息认证相符数据";
    std::string nsr, qymc;
    int year = 0, month = 0, day = 0;
    long rows = 0;
};

// The whole file, GBK.
std::string WriteRz00102(const DeclarationHead& head, const std::vector<DeclarationRow>& rows);

}  // namespace velto::results
