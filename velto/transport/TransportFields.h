// The editor texts of the three transport entry windows as value records (UTF-8, as typed), so that
// the checks, the requests and the saves work without a window.
#pragma once

#include <array>
#include <string>

namespace velto::transport {

// Freight transport unified invoice, types "01" (self-issued) and "02" (agent-issued).
struct FreightFields {
    std::string year, month, day;  // two digits each, after the fixed "20"
    std::string code;              // 机打代码 DMEdt
    std::string number;            // 机打号码 HMEdt
    std::string machine;           // 机器编号 BHEdt
    std::array<std::string, 5> cipher;  // MwEdt1..MwEdt5
    std::string receiver;          // 收货人及纳税人识别号 BIDEdt
    std::string carrier;           // 承运人及纳税人识别号 CYREdt
    std::string shipper;           // 发货人及纳税人识别号 SIDEdt
    std::string taxOffice;         // 主管税务机关及代码 SWJGEdt
    std::string freight;           // 运费小计 YFEdt
    std::string agent;             // 代开单位及代码 dkdmEdt
    std::string tax;               // 税额 TaxEdt
    std::string kind = "01";       // FpKindEdt

    std::string Cipher() const { return cipher[0] + cipher[1] + cipher[2] + cipher[3] + cipher[4]; }
};

// Freight transport VAT special invoice, types "08" and "09" (代开).
struct FreightVatFields {
    std::string code;         // 发票代码 edtFpdm
    std::string number;       // 发票号码 edtFphm
    std::string year, month, day;
    std::string carrier;      // 承运人及纳税人识别号 edtCYREdt
    std::string actualBuyer;  // 实际受票方及纳税人识别号 edtDMEdt
    std::array<std::string, 4> cipher;  // edtMwEdt1..edtMwEdt4
    std::string receiver;     // 收货人及纳税人识别号 edtBIDEdt
    std::string shipper;      // 发货人及纳税人识别号 edtSIDEdt
    std::string total;        // 合计金额 edtYFEdt
    std::string tax;          // 税额 edtTaxEdt
    std::string machine;      // 机器编号 edtBHEdt
    std::string taxOffice;    // 主管税务机关及代码 edtSWJGEdt
    bool agentIssued = false; // 代开 box
    std::string kind = "08";  // FpKindEdt

    std::string Cipher() const { return cipher[0] + cipher[1] + cipher[2] + cipher[3]; }
};

// Motor-vehicle sales unified invoice, type "04".
struct MotorVehicleFields {
    std::string year, month, day;
    std::string code;       // 机打代码 edtJddm
    std::string number;     // 机打号码 edtJdhm
    std::string machine;    // 机器编号 edtJqbh
    std::array<std::string, 5> cipher;  // edtMw1..edtMw5
    std::string buyer;      // 购方纳税人识别号 edtZzjgdm
    std::string seller;     // 销方纳税人识别号 edtNsrsbh
    std::string total;      // 价税合计 edtJshj
    std::string tax;        // 税额 edtTax
    std::string rate;       // 增值税税率或征收率 edtZsl
    std::string taxOffice;  // 主管税务机关及代码 edtZgswjg
    std::string vin;        // 车辆识别代号/车架号码 edtClsbh
    std::string kind = "04";  // edtFpKind

    std::string Cipher() const { return cipher[0] + cipher[1] + cipher[2] + cipher[3] + cipher[4]; }
};

// The issue date as the requests send it: "20" + year + "-" + month + "-" + day.
inline std::string KprqText(const std::string& year, const std::string& month, const std::string& day) {
    return "20" + year + "-" + month + "-" + day;
}

}  // namespace velto::transport
