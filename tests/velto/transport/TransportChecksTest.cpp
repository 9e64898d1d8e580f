// The field checks of the three entry windows as tables: each case changes a valid invoice and names
// the first message and the editor focused; normalisation of dates and amounts; refused characters.
#include <gtest/gtest.h>

#include <functional>

#include "velto/transport/TransportChecks.h"

namespace velto::transport {
namespace {

const std::string kTaxpayer = "370203163562133";

FreightFields ValidFreight() {
    FreightFields f;
    f.year = "19";
    f.month = "8";
    f.day = "5";
    f.code = "137021620001";
    f.number = "00123456";
    f.machine = "499000101010";
    f.cipher = {"0123456789<>+-*/0123456789<>+-*/0123", "4567", "", "", ""};
    f.receiver = "+" + kTaxpayer;
    f.carrier = "370211000000001";
    f.shipper = "370200111111111";
    f.taxOffice = "13702000000";
    f.freight = "12";
    return f;
}

struct FreightCase {
    const char* name;
    std::function<void(FreightFields&)> change;
    std::vector<std::string> messages;
    std::string focus;
};

TEST(ValidateYsInvoice, FirstFailingRuleNamesItsMessageAndEditor) {
    const FreightCase cases[] = {
        {"code empty", [](FreightFields& f) { f.code.clear(); }, {"机打代码不能为空！"}, "DMEdt"},
        {"code of 11", [](FreightFields& f) { f.code = "13702162000"; }, {"机打代码长度有误！"}, "DMEdt"},
        {"code of 13", [](FreightFields& f) { f.code = "1370216200011"; }, {"机打代码长度有误！"}, "DMEdt"},
        {"number empty", [](FreightFields& f) { f.number.clear(); }, {"机打号码不能为空！"}, "HMEdt"},
        {"number of 7", [](FreightFields& f) { f.number = "0012345"; }, {"机打号码长度有误！"}, "HMEdt"},
        {"machine empty", [](FreightFields& f) { f.machine.clear(); }, {"机器编号不能为空！"}, "BHEdt"},
        {"receiver empty", [](FreightFields& f) { f.receiver.clear(); }, {"收货纳税人识别号不能为空！"}, "BIDEdt"},
        {"shipper empty", [](FreightFields& f) { f.shipper.clear(); }, {"发货纳税人识别号不能为空！"}, "SIDEdt"},
        {"no party marked", [](FreightFields& f) { f.receiver = kTaxpayer; },
         {"收货纳税人识别号或发货纳税人识别号有误"}, "SIDEdt"},
        {"shipper marked, other number",
         [](FreightFields& f) {
             f.receiver = kTaxpayer;
             f.shipper = "+370203163562134";
         },
         {"非本企业运输发票，不能认证!", "登录税号[" + kTaxpayer + "]", "发货人[+370203163562134]"}, "SIDEdt"},
        {"receiver marked, other number", [](FreightFields& f) { f.receiver = "+370203163562134"; },
         {"非本企业运输发票，不能认证!", "登录税号[" + kTaxpayer + "]", "收货人[+370203163562134]"}, "BIDEdt"},
        {"both marked, shipper foreign",
         [](FreightFields& f) { f.shipper = "+999"; },
         {"非本企业运输发票，不能认证!", "登录税号[" + kTaxpayer + "]", "发货人[+999]"}, "SIDEdt"},
        {"carrier empty", [](FreightFields& f) { f.carrier.clear(); }, {"承运人纳税人识别号不能为空！"}, "CYREdt"},
        {"tax office empty", [](FreightFields& f) { f.taxOffice.clear(); }, {"主管税务机关代码不能为空！"}, "SWJGEdt"},
        {"freight empty", [](FreightFields& f) { f.freight.clear(); }, {"运费小计不能为空！"}, "YFEdt"},
        {"freight 1.2.3", [](FreightFields& f) { f.freight = "1.2.3"; }, {"运费小计有误！"}, "YFEdt"},
        {"freight --5", [](FreightFields& f) { f.freight = "--5"; }, {"运费小计有误！"}, "YFEdt"},
        {"year empty", [](FreightFields& f) { f.year.clear(); }, {"开票日期不能为空！"}, ""},
        {"day not a number", [](FreightFields& f) { f.day = "x"; }, {"开票日期有误！"}, ""},
        {"month 13", [](FreightFields& f) { f.month = "13"; }, {"开票日期有误！"}, ""},
        {"day 32", [](FreightFields& f) { f.day = "32"; }, {"开票日期有误！"}, ""},
        {"agent-issued without agent",
         [](FreightFields& f) {
             f.kind = "02";
             f.tax = "1";
         },
         {"代开单位代码不能为空！"}, "dkdmEdt"},
        {"agent-issued without tax",
         [](FreightFields& f) {
             f.kind = "02";
             f.agent = "13702000001";
         },
         {"税额不能为空！"}, "TaxEdt"},
        {"tax not a number",
         [](FreightFields& f) {
             f.kind = "02";
             f.agent = "13702000001";
             f.tax = "1-2";
         },
         {"税额有误！"}, "TaxEdt"},
        {"cipher of 200", [](FreightFields& f) { f.cipher = {std::string(200, '1'), "", "", "", ""}; },
         {"税控码长度有误！"}, "MwEdt1"},
        {"pasted & in the shipper", [](FreightFields& f) { f.shipper = "370200&passwd=x"; },
         {"发货人及纳税人识别号不能含有“&”、“=”或控制字符！"}, "SIDEdt"},
        {"= in the tax office", [](FreightFields& f) { f.taxOffice = "137=02"; },
         {"主管税务机关及代码不能含有“&”、“=”或控制字符！"}, "SWJGEdt"},
        {"line break in the carrier", [](FreightFields& f) { f.carrier = "3702\n11"; },
         {"承运人及纳税人识别号不能含有“&”、“=”或控制字符！"}, "CYREdt"},
    };
    for (const FreightCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreightFields f = ValidFreight();
        c.change(f);
        CheckOutcome out = ValidateYsInvoice(f, kTaxpayer);
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.messages, c.messages);
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST(ValidateYsInvoice, PassesAndNormalisesDatesAndAmounts) {
    struct Case {
        const char* name;
        std::function<void(FreightFields&)> change;
        std::string freight, tax, month, day;
    } cases[] = {
        {"12", [](FreightFields& f) { f.freight = "12"; }, "12.00", "", "08", "05"},
        {"12.5", [](FreightFields& f) { f.freight = "12.5"; }, "12.50", "", "08", "05"},
        {"12. keeps one zero", [](FreightFields& f) { f.freight = "12."; }, "12.0", "", "08", "05"},
        {"12.34 as typed", [](FreightFields& f) { f.freight = "12.34"; }, "12.34", "", "08", "05"},
        {"month 00 and day 00", [](FreightFields& f) { f.month = "00"; f.day = "00"; }, "12.00", "", "00", "00"},
        {"self-issued without agent or tax", [](FreightFields& f) { f.kind = "01"; }, "12.00", "", "08", "05"},
        {"agent-issued tax completed",
         [](FreightFields& f) {
             f.kind = "02";
             f.agent = "13702000001";
             f.tax = "3.3";
         },
         "12.00", "3.30", "08", "05"},
        {"shipper marked with number after text",
         [](FreightFields& f) {
             f.receiver = "370200999";
             f.shipper = "AB" + kTaxpayer + "+";
         },
         "12.00", "", "08", "05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreightFields f = ValidFreight();
        c.change(f);
        CheckOutcome out = ValidateYsInvoice(f, kTaxpayer);
        EXPECT_TRUE(out.passed) << (out.messages.empty() ? "" : out.messages[0]);
        EXPECT_EQ(f.freight, c.freight);
        EXPECT_EQ(f.tax, c.tax);
        EXPECT_EQ(f.year, "19");
        EXPECT_EQ(f.month, c.month);
        EXPECT_EQ(f.day, c.day);
    }
}

FreightVatFields ValidFreightVat() {
    FreightVatFields f;
    f.code = "3700154320";
    f.number = "00654321";
    f.year = "9";
    f.month = "1";
    f.day = "5";
    f.carrier = "370211000000001";
    f.actualBuyer = "X" + kTaxpayer + "Y";
    f.cipher = {std::string(36, '1'), std::string(36, '2'), std::string(36, '3'), std::string(36, '4')};
    f.receiver = "370200111111111";
    f.shipper = "370200222222222";
    f.total = "100";
    f.tax = "11";
    f.machine = "661234567890";
    f.taxOffice = "13702000000";
    return f;
}

TEST(ValidateHyInvoice, RulesInOrder) {
    struct Case {
        const char* name;
        std::function<void(FreightVatFields&)> change;
        std::vector<std::string> messages;
        std::string focus;
    } cases[] = {
        {"code empty", [](FreightVatFields& f) { f.code.clear(); }, {"发票代码不能为空"}, "edtFpdm"},
        {"code of 12", [](FreightVatFields& f) { f.code = "370015432011"; }, {"发票代码有误"}, "edtFpdm"},
        {"number of 9", [](FreightVatFields& f) { f.number = "006543210"; }, {"发票号码有误"}, "edtFphm"},
        {"year empty", [](FreightVatFields& f) { f.year.clear(); }, {"开票日期年份不能为空"}, "edtkprqy"},
        {"month empty", [](FreightVatFields& f) { f.month.clear(); }, {"开票日期月份不能为空"}, "edtkprqm"},
        {"day empty", [](FreightVatFields& f) { f.day.clear(); }, {"开票日期不能为空"}, "edtkprqd"},
        {"month 13", [](FreightVatFields& f) { f.month = "13"; }, {"开票日期有误"}, ""},
        {"carrier empty", [](FreightVatFields& f) { f.carrier.clear(); }, {"承运人及纳税人识别号不能为空"}, "edtCYREdt"},
        {"actual buyer empty", [](FreightVatFields& f) { f.actualBuyer.clear(); }, {"实际受票方及纳税人识别号不能为空"},
         "edtDMEdt"},
        {"actual buyer foreign", [](FreightVatFields& f) { f.actualBuyer = "370203163562134"; },
         {"非本企业运输发票，不能认证!", "登录税号[" + kTaxpayer + "]", "实际受票方[370203163562134]"}, "edtDMEdt"},
        {"total empty", [](FreightVatFields& f) { f.total.clear(); }, {"合计金额不能为空"}, "edtYFEdt"},
        {"total 1.2.", [](FreightVatFields& f) { f.total = "1.2."; }, {"合计金额有误"}, "edtYFEdt"},
        {"tax empty, self-issued", [](FreightVatFields& f) { f.tax.clear(); }, {"税额不能为空"}, "edtTaxEdt"},
        {"machine empty", [](FreightVatFields& f) { f.machine.clear(); }, {"机器编号不能为空"}, "edtBHEdt"},
        {"tax office empty", [](FreightVatFields& f) { f.taxOffice.clear(); }, {"主管税务机关及代码不能为空"},
         "edtSWJGEdt"},
        {"& in the receiver", [](FreightVatFields& f) { f.receiver = "3702&fplx=01"; },
         {"收货人及纳税人识别号不能含有“&”、“=”或控制字符！"}, "edtBIDEdt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreightVatFields f = ValidFreightVat();
        c.change(f);
        CheckOutcome out = ValidateHyInvoice(f, kTaxpayer);
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.messages, c.messages);
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST(ValidateHyInvoice, AgentIssuedTaxIsOptionalAndUnchanged) {
    FreightVatFields f = ValidFreightVat();
    f.agentIssued = true;
    f.kind = "09";
    f.tax.clear();
    ASSERT_TRUE(ValidateHyInvoice(f, kTaxpayer).passed);
    EXPECT_EQ(f.tax, "");
    EXPECT_EQ(f.total, "100.00");
    EXPECT_EQ(f.year + f.month + f.day, "090105");
    f.tax = "1.5";
    ASSERT_TRUE(ValidateHyInvoice(f, kTaxpayer).passed);
    EXPECT_EQ(f.tax, "1.5");
}

MotorVehicleFields ValidMotorVehicle() {
    MotorVehicleFields f;
    f.year = "19";
    f.month = "8";
    f.day = "5";
    f.code = "137001920001";
    f.number = "00112233";
    f.machine = "889900112233";
    for (std::size_t i = 0; i < 5; ++i) f.cipher[i] = std::string(38, static_cast<char>('1' + i));
    f.buyer = kTaxpayer;
    f.seller = "91370200MA3C000001";
    f.total = "100";
    f.tax = "12.3";
    f.rate = "13";
    f.taxOffice = "137020000";
    f.vin = "LSVAA4182E2000001";
    return f;
}

TEST(ValidateJdcInvoice, RulesInOrder) {
    struct Case {
        const char* name;
        std::function<void(MotorVehicleFields&)> change;
        std::string message;
        std::string focus;
    } cases[] = {
        {"code of 10", [](MotorVehicleFields& f) { f.code = "1370019200"; }, "机打代码有误", "edtJddm"},
        {"code of 20", [](MotorVehicleFields& f) { f.code = std::string(20, '1'); }, "机打代码有误", "edtJddm"},
        {"number empty", [](MotorVehicleFields& f) { f.number.clear(); }, "机打号码不能为空", "edtJdhm"},
        {"machine empty", [](MotorVehicleFields& f) { f.machine.clear(); }, "机器编号不能为空", "edtJqbh"},
        {"month 13", [](MotorVehicleFields& f) { f.month = "13"; }, "开票日期有误", ""},
        {"month 12 day 32", [](MotorVehicleFields& f) { f.month = "12"; f.day = "32"; }, "开票日期有误", ""},
        {"buyer empty", [](MotorVehicleFields& f) { f.buyer.clear(); }, "购方纳税人识别号不能为空", "edtZzjgdm"},
        {"seller empty", [](MotorVehicleFields& f) { f.seller.clear(); }, "销方纳税人识别号不能为空", "edtNsrsbh"},
        {"buyer one digit off", [](MotorVehicleFields& f) { f.buyer = "370203163562134"; },
         "非本企业机动车发票，不能认证!,\n登录税号[" + kTaxpayer + "],\n购方纳税人识别号[370203163562134].",
         "edtZzjgdm"},
        {"total empty", [](MotorVehicleFields& f) { f.total.clear(); }, "价税合计不能为空", "edtJshj"},
        {"total 1.2.", [](MotorVehicleFields& f) { f.total = "1.2."; }, "价税合计有误", "edtJshj"},
        {"tax empty", [](MotorVehicleFields& f) { f.tax.clear(); }, "税额不能为空", "edtTax"},
        {"rate empty", [](MotorVehicleFields& f) { f.rate.clear(); }, "增值税税率或征收率不能为空", "edtZsl"},
        {"tax office empty", [](MotorVehicleFields& f) { f.taxOffice.clear(); }, "主管税务机关及代码不能为空",
         "edtZgswjg"},
        {"line 1 of 37", [](MotorVehicleFields& f) { f.cipher[0].pop_back(); }, "密文第一行有误", "edtMw1"},
        {"line 3 of 39", [](MotorVehicleFields& f) { f.cipher[2] += "1"; }, "密文第三行有误", "edtMw3"},
        {"line 5 empty", [](MotorVehicleFields& f) { f.cipher[4].clear(); }, "密文第五行有误", "edtMw5"},
        {"= in the vin", [](MotorVehicleFields& f) { f.vin = "LSV=1"; }, "车辆识别代号不能含有“&”、“=”或控制字符！",
         "edtClsbh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotorVehicleFields f = ValidMotorVehicle();
        c.change(f);
        CheckOutcome out = ValidateJdcInvoice(f, kTaxpayer);
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST(ValidateJdcInvoice, NormalisesAndKeepsRewrittenPartsOnFailure) {
    MotorVehicleFields f = ValidMotorVehicle();
    f.year = "00";
    f.month = "2";
    f.day = "31";
    f.buyer = "A" + kTaxpayer;
    ASSERT_TRUE(ValidateJdcInvoice(f, kTaxpayer).passed);
    EXPECT_EQ(f.year + "-" + f.month + "-" + f.day, "00-02-31");
    EXPECT_EQ(f.total, "100.00");
    EXPECT_EQ(f.tax, "12.30");

    MotorVehicleFields g = ValidMotorVehicle();
    g.year = "9";
    g.month = "1";
    g.day = "x";
    EXPECT_FALSE(ValidateJdcInvoice(g, kTaxpayer).passed);
    EXPECT_EQ(g.year, "09");
    EXPECT_EQ(g.month, "01");
}

TEST(AmountTexts, CompletionAndNumbers) {
    struct Case {
        const char* typed;
        const char* completed;
        bool number;
    } cases[] = {
        {"100", "100.00", true},  {"100.5", "100.50", true}, {"100.", "100.0", true}, {"100.50", "100.50", true},
        {"-5", "-5.00", true},    {".5", ".50", true},       {"1.2.", "1.2.", false}, {"--5", "--5.00", false},
        {"-", "-.00", true},     {"1.2.3", "1.2.3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompleteAmountText(c.typed), c.completed) << c.typed;
        EXPECT_EQ(IsAmountText(CompleteAmountText(c.typed)), c.number) << c.typed;
    }
}

}  // namespace
}  // namespace velto::transport
