// An invoice's values as the manual insert dialog receives them (typed, or prefilled from a QR text or
// a scan) and the grid's filter texts: the checks end cleanly on any bytes, accept only well-formed
// values, and the grid's SELECT binds every text instead of placing it into the statement.
// Input: code, number, date, amount, seller name, seller tax number, month, one a line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "quarn/window/rules/InvoiceQuery.h"
#include "quarn/window/rules/ManualInsertRules.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzzsupport::AsText(data, size))};
    std::vector<std::string> fields;
    for (std::string line; fields.size() < 7 && std::getline(in, line);) fields.push_back(line);
    fields.resize(7);

    quarn::ManualInsertCheck check = quarn::CheckManualInsert({fields[0], fields[1], fields[2], fields[3]});
    if (check.ok) {
        if (!fields[2].empty() && !quarn::IsShortDate(fields[2])) std::abort();
        if (!fields[3].empty() && !quarn::IsAmountText(fields[3])) std::abort();
    } else if (check.notice.empty()) {
        std::abort();
    }

    quarn::InvoiceFilter filter;
    filter.fpdm = fields[0];
    filter.fphm = fields[1];
    filter.kprqq = fields[2];
    filter.kprqz = fields[3];
    filter.xfmc = fields[4];
    filter.xfsh = fields[5];
    filter.skssq = fields[6];
    filter.cert = fields[6].size() % 2 ? quarn::CertFilter::Confirmed : quarn::CertFilter::Unconfirmed;
    quarn::BoundQuery query = quarn::BuildInvoiceQuery(filter);
    // Every value is a parameter: one placeholder for each, and the statement is the same whatever
    // the texts hold.
    if (std::count(query.sql.begin(), query.sql.end(), '?') != static_cast<long>(query.params.size())) std::abort();
    quarn::InvoiceFilter plain = filter;
    for (std::string* text : {&plain.fpdm, &plain.fphm, &plain.xfmc, &plain.xfsh, &plain.skssq, &plain.kprqq, &plain.kprqz})
        if (!text->empty()) *text = std::string(text->size(), '7');
    if (quarn::BuildInvoiceQuery(plain).sql != query.sql) std::abort();
    return 0;
}
