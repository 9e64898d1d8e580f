// The freight VAT invoice the transport request and certification tests send: one set of values, the
// actual buyer chosen by the test.
#pragma once

#include <string>

#include "velto/transport/TransportFields.h"

namespace transporttest {

inline velto::transport::FreightVatFields FreightVatInvoice(const std::string& actualBuyer) {
    velto::transport::FreightVatFields f;
    f.code = "3700154320";
    f.number = "00654321";
    f.year = "09";
    f.month = "01";
    f.day = "05";
    f.carrier = "C1";
    f.actualBuyer = actualBuyer;
    f.cipher = {"11", "22", "33", "44"};
    f.receiver = "R1";
    f.shipper = "S1";
    f.total = "100.00";
    f.tax = "";
    f.machine = "M1";
    f.taxOffice = "Z1";
    f.kind = "09";
    return f;
}

}  // namespace transporttest
