// Field checks of the freight, freight VAT and motor-vehicle entry windows.
#include "velto/transport/TransportChecks.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/text/TextCodec.h"

namespace velto::transport {
namespace {

// Checks the fields of one invoice before it is sent and stops at the first problem, returning its
// message and the editor that should get the focus. Each validator first tests presence and
// length, then ownership, dates and amounts, and lastly the cipher and the characters a request
// can carry. Fields are changed on the way: amounts gain decimals and date parts become two-digit
// numbers in the caller's record, even when a later check fails. Later steps depend on those
// rewrites, so the order matters.
CheckOutcome Fail(std::string message, std::string focus) {
    CheckOutcome out;
    out.messages.push_back(std::move(message));
    out.focus = std::move(focus);
    return out;
}

// The only place that sets passed; every validator has to reach its last line to return it.
CheckOutcome Pass() {
    CheckOutcome out;
    out.passed = true;
    return out;
}

// One editor the request sends: its text, its label in messages and its object name.
struct SentField {
    // Points at the caller's string without owning it, so the string must outlive the table.
    const std::string* text;
    const char* label;
    const char* editor;
};

// The first sent editor holding a character the request cannot carry.
bool FindUnsafe(const std::vector<SentField>& fields, CheckOutcome& out) {
    // List order decides which editor is reported when several hold a bad character. The outcome
    // is written only on a hit.
    for (const SentField& field : fields) {
        if (IsRequestSafe(*field.text)) continue;
        out = Fail(std::string(field.label) + "不能含有“&”、“=”或控制字符！", field.editor);
        return true;
    }
    return false;
}

// Rewrites each part as "%02d" of its value; false at the first part that is no integer (the parts
// before it keep their new text).
bool RewriteDateParts(std::string& year, std::string& month, std::string& day) {
    // "3" becomes "03", "+7" becomes "07" and "2024" stays as it is. The new text goes straight
    // into the caller's fields.
    for (std::string* part : {&year, &month, &day}) {
        int value = 0;
        if (!DatePartValue(*part, value)) return false;
        // Large enough for what DatePartValue lets through: a sign, nine digits and the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%02d", value);
        *part = text;
    }
    return true;
}

// Call it after RewriteDateParts: atoi then sees only integers of at most nine digits and cannot
// overflow.
bool DateOutOfRange(const std::string& month, const std::string& day) {
    return std::atoi(month.c_str()) > 12 || std::atoi(day.c_str()) > 31;
}

// Measured in GBK bytes, where a Chinese character takes two, rather than in the UTF-8 bytes held
// in memory. A cipher of exactly the limit is accepted.
bool TooLongCipher(const std::string& cipher) { return platform::text::GbkByteLength(cipher) > kMaxCipherBytes; }

}  // namespace

// "12" becomes "12.00" and "12.5" becomes "12.50", while "12.345" is left alone because nothing is
// rounded or cut. Test for an empty text first: it would come back as ".00", which IsAmountText
// accepts. Other text is extended just the same, so the result still has to be checked.
std::string CompleteAmountText(std::string text) {
    std::size_t point = text.find('.');
    if (point == std::string::npos) {
        text += ".00";
        point = text.find('.');
    }
    if (text.size() - point - 1 < 2) text += "0";
    return text;
}

// Accepts one leading minus, one point at most and at least one digit, so "-", "." and the empty
// text fail, as do "1.2.3" and "+5". Both ".5" and "5." pass.
bool IsAmountText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool IsRequestSafe(std::string_view text) {
    // The bytes are read as unsigned so that those of UTF-8 Chinese text, 0x80 and above, do not
    // turn negative and fall under the 0x20 limit.
    for (unsigned char c : text)
        if (c == '&' || c == '=' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool DatePartValue(std::string_view text, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Refuses a lone sign and an empty text. The cap of nine digits, leading zeros included, keeps
    // the sum at 999999999 or less, which fits a 32-bit int.
    if (i == text.size() || text.size() - i > 9) return false;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    // Written only on success; after false the caller's value is unchanged.
    value = negative ? -v : v;
    return true;
}

// Amounts and date parts in f may be rewritten even when the outcome is a failure, so a caller
// showing the fields again sees the new texts.
CheckOutcome ValidateYsInvoice(FreightFields& f, std::string_view taxpayerNumber) {
    const std::string taxpayer(taxpayerNumber);
    if (f.code.empty()) return Fail("机打代码不能为空！", "DMEdt");
    if (f.code.size() != 12) return Fail("机打代码长度有误！", "DMEdt");
    if (f.number.empty()) return Fail("机打号码不能为空！", "HMEdt");
    if (f.number.size() != 8) return Fail("机打号码长度有误！", "HMEdt");
    if (f.machine.empty()) return Fail("机器编号不能为空！", "BHEdt");
    if (f.receiver.empty()) return Fail("收货纳税人识别号不能为空！", "BIDEdt");
    if (f.shipper.empty()) return Fail("发货纳税人识别号不能为空！", "SIDEdt");
    // A "+" marks the party on whose behalf the invoice is claimed. At least one side must have
    // it, and each marked side must contain the taxpayer number; an unmarked side is not compared.
    // With taxpayer 456, shipper "+456" and receiver "789" pass, while shipper "+456" and receiver
    // "+789" fail at the receiver.
    bool shipperOwn = f.shipper.find('+') != std::string::npos;
    bool receiverOwn = f.receiver.find('+') != std::string::npos;
    if (!shipperOwn && !receiverOwn) return Fail("收货纳税人识别号或发货纳税人识别号有误", "SIDEdt");
    if (shipperOwn && f.shipper.find(taxpayer) == std::string::npos) {
        CheckOutcome out = Fail("非本企业运输发票，不能认证!", "SIDEdt");
        // The extra messages follow the main one in order, showing the two values that did not
        // match.
        out.messages.push_back("登录税号[" + taxpayer + "]");
        out.messages.push_back("发货人[" + f.shipper + "]");
        return out;
    }
    if (receiverOwn && f.receiver.find(taxpayer) == std::string::npos) {
        CheckOutcome out = Fail("非本企业运输发票，不能认证!", "BIDEdt");
        out.messages.push_back("登录税号[" + taxpayer + "]");
        out.messages.push_back("收货人[" + f.receiver + "]");
        return out;
    }
    if (f.carrier.empty()) return Fail("承运人纳税人识别号不能为空！", "CYREdt");
    if (f.taxOffice.empty()) return Fail("主管税务机关代码不能为空！", "SWJGEdt");
    if (f.freight.empty()) return Fail("运费小计不能为空！", "YFEdt");
    // Completed before the test below, so the stored and sent text always has its decimals.
    f.freight = CompleteAmountText(f.freight);
    // A text the save could not store as a number is refused here, before anything is sent.
    if (!IsAmountText(f.freight)) return Fail("运费小计有误！", "YFEdt");
    if (f.year.empty() || f.month.empty() || f.day.empty()) return Fail("开票日期不能为空！", "");
    // Must come before the range test, which reads the rewritten texts. The focus is empty for
    // date errors because no single part is singled out.
    if (!RewriteDateParts(f.year, f.month, f.day)) return Fail("开票日期有误！", "");
    if (DateOutOfRange(f.month, f.day)) return Fail("开票日期有误！", "");
    // Only this kind demands an agent and a tax amount. For the others both may stay empty, but a
    // tax that was filled in still has to be a number.
    if (f.kind == "02") {
        if (f.agent.empty()) return Fail("代开单位代码不能为空！", "dkdmEdt");
        if (f.tax.empty()) return Fail("税额不能为空！", "TaxEdt");
        f.tax = CompleteAmountText(f.tax);
    }
    if (!f.tax.empty() && !IsAmountText(f.tax)) return Fail("税额有误！", "TaxEdt");
    if (TooLongCipher(f.Cipher())) return Fail("税控码长度有误！", "MwEdt1");
    CheckOutcome out;
    // The table below stores pointers, so the joined cipher needs a named variable that lives
    // until FindUnsafe returns.
    std::string cipher = f.Cipher();
    // The date parts are not listed: RewriteDateParts has already reduced them to digits and
    // perhaps a minus sign.
    if (FindUnsafe({{&f.receiver, "收货人及纳税人识别号", "BIDEdt"},
                    {&f.carrier, "承运人及纳税人识别号", "CYREdt"},
                    {&f.shipper, "发货人及纳税人识别号", "SIDEdt"},
                    {&f.taxOffice, "主管税务机关及代码", "SWJGEdt"},
                    {&f.machine, "机器编号", "BHEdt"},
                    {&f.code, "机打代码", "DMEdt"},
                    {&f.number, "机打号码", "HMEdt"},
                    {&f.agent, "代开单位及代码", "dkdmEdt"},
                    {&cipher, "税控码", "MwEdt1"},
                    {&f.freight, "运费小计", "YFEdt"},
                    {&f.tax, "税额", "TaxEdt"}},
                   out))
        return out;
    return Pass();
}

namespace {

// An empty editor: its label followed by "不能为空".
bool Empty(const std::string& text, const char* label, const char* editor, CheckOutcome& out) {
    // True means the check failed and out is filled in. Callers join several calls with ||, so the
    // first empty editor is reported and the later ones are not looked at.
    if (!text.empty()) return false;
    out = Fail(std::string(label) + "不能为空", editor);
    return true;
}

}  // namespace

// Here the code has 10 characters, against 12 in the other two validators. All four parties must
// be filled in, but only the actual buyer is compared with the taxpayer number.
CheckOutcome ValidateHyInvoice(FreightVatFields& f, std::string_view taxpayerNumber) {
    const std::string taxpayer(taxpayerNumber);
    CheckOutcome out;
    if (Empty(f.code, "发票代码", "edtFpdm", out)) return out;
    if (f.code.size() != 10) return Fail("发票代码有误", "edtFpdm");
    if (Empty(f.number, "发票号码", "edtFphm", out)) return out;
    if (f.number.size() != 8) return Fail("发票号码有误", "edtFphm");
    if (Empty(f.year, "开票日期年份", "edtkprqy", out) || Empty(f.month, "开票日期月份", "edtkprqm", out) ||
        Empty(f.day, "开票日期", "edtkprqd", out))
        return out;
    if (!RewriteDateParts(f.year, f.month, f.day)) return Fail("开票日期有误", "");
    if (DateOutOfRange(f.month, f.day)) return Fail("开票日期有误", "");
    if (Empty(f.carrier, "承运人及纳税人识别号", "edtCYREdt", out) ||
        Empty(f.actualBuyer, "实际受票方及纳税人识别号", "edtDMEdt", out) ||
        Empty(f.receiver, "收货人及纳税人识别号", "edtBIDEdt", out) ||
        Empty(f.shipper, "发货人及纳税人识别号", "edtSIDEdt", out))
        return out;
    if (f.actualBuyer.find(taxpayer) == std::string::npos) {
        out = Fail("非本企业运输发票，不能认证!", "edtDMEdt");
        out.messages.push_back("登录税号[" + taxpayer + "]");
        out.messages.push_back("实际受票方[" + f.actualBuyer + "]");
        return out;
    }
    if (Empty(f.total, "合计金额", "edtYFEdt", out)) return out;
    f.total = CompleteAmountText(f.total);
    if (!IsAmountText(f.total)) return Fail("合计金额有误", "edtYFEdt");
    // An agent-issued invoice may leave the tax empty, the reverse of the freight check, where
    // kind "02" requires it. A tax given anyway is still tested below.
    if (!f.agentIssued) {
        if (Empty(f.tax, "税额", "edtTaxEdt", out)) return out;
        f.tax = CompleteAmountText(f.tax);
    }
    if (!f.tax.empty() && !IsAmountText(f.tax)) return Fail("税额有误", "edtTaxEdt");
    if (Empty(f.machine, "机器编号", "edtBHEdt", out) || Empty(f.taxOffice, "主管税务机关及代码", "edtSWJGEdt", out))
        return out;
    // The lines are measured together, so the focus goes to the first one whichever is too long.
    if (TooLongCipher(f.Cipher())) return Fail("税控码长度有误", "edtMwEdt1");
    std::string cipher = f.Cipher();
    if (FindUnsafe({{&f.actualBuyer, "实际受票方及纳税人识别号", "edtDMEdt"},
                    {&f.carrier, "承运人及纳税人识别号", "edtCYREdt"},
                    {&f.receiver, "收货人及纳税人识别号", "edtBIDEdt"},
                    {&f.shipper, "发货人及纳税人识别号", "edtSIDEdt"},
                    {&f.taxOffice, "主管税务机关及代码", "edtSWJGEdt"},
                    {&f.machine, "机器编号", "edtBHEdt"},
                    {&f.code, "发票代码", "edtFpdm"},
                    {&f.number, "发票号码", "edtFphm"},
                    {&cipher, "税控码", "edtMwEdt1"},
                    {&f.total, "合计金额", "edtYFEdt"},
                    {&f.tax, "税额", "edtTaxEdt"}},
                   out))
        return out;
    return Pass();
}

// The strictest of the three on amounts and cipher: total and tax are required without exception,
// and each cipher line has a fixed length.
CheckOutcome ValidateJdcInvoice(MotorVehicleFields& f, std::string_view taxpayerNumber) {
    const std::string taxpayer(taxpayerNumber);
    CheckOutcome out;
    if (Empty(f.code, "机打代码", "edtJddm", out)) return out;
    if (f.code.size() != 12) return Fail("机打代码有误", "edtJddm");
    if (Empty(f.number, "机打号码", "edtJdhm", out)) return out;
    if (f.number.size() != 8) return Fail("机打号码有误", "edtJdhm");
    if (Empty(f.machine, "机器编号", "edtJqbh", out)) return out;
    if (Empty(f.year, "开票日期年份", "edtkprqy", out) || Empty(f.month, "开票日期月份", "edtkprqm", out) ||
        Empty(f.day, "开票日期", "edtkprqd", out))
        return out;
    if (!RewriteDateParts(f.year, f.month, f.day)) return Fail("开票日期有误", "");
    if (DateOutOfRange(f.month, f.day)) return Fail("开票日期有误", "");
    if (Empty(f.buyer, "购方纳税人识别号", "edtZzjgdm", out) || Empty(f.seller, "销方纳税人识别号", "edtNsrsbh", out))
        return out;
    // The details are joined into one message with line breaks, unlike the freight checks, which
    // return them as separate messages.
    if (f.buyer.find(taxpayer) == std::string::npos)
        return Fail("非本企业机动车发票，不能认证!,\n登录税号[" + taxpayer + "],\n购方纳税人识别号[" + f.buyer + "].",
                    "edtZzjgdm");
    if (Empty(f.total, "价税合计", "edtJshj", out)) return out;
    f.total = CompleteAmountText(f.total);
    if (!IsAmountText(f.total)) return Fail("价税合计有误", "edtJshj");
    if (Empty(f.tax, "税额", "edtTax", out)) return out;
    f.tax = CompleteAmountText(f.tax);
    if (!IsAmountText(f.tax)) return Fail("税额有误", "edtTax");
    if (Empty(f.rate, "增值税税率或征收率", "edtZsl", out) || Empty(f.taxOffice, "主管税务机关及代码", "edtZgswjg", out))
        return out;
    static const char* const kLineMessages[] = {"密文第一行有误", "密文第二行有误", "密文第三行有误", "密文第四行有误",
                                                "密文第五行有误"};
    // Lines are checked one by one so that the message and the focus name the faulty one: index 0
    // gives the first message and "edtMw1". The cipher must not hold more lines than there are
    // messages. With every line fixed at 38 bytes, no test of the total length is needed.
    for (std::size_t i = 0; i < f.cipher.size(); ++i)
        if (f.cipher[i].size() != 38) return Fail(kLineMessages[i], "edtMw" + std::to_string(i + 1));
    std::string cipher = f.Cipher();
    // The vehicle identification number appears only in this table, so it may be left empty but
    // may not contain a character that would break the request.
    if (FindUnsafe({{&f.buyer, "购方纳税人识别号", "edtZzjgdm"},
                    {&f.seller, "销方纳税人识别号", "edtNsrsbh"},
                    {&f.taxOffice, "主管税务机关及代码", "edtZgswjg"},
                    {&f.machine, "机器编号", "edtJqbh"},
                    {&f.code, "机打代码", "edtJddm"},
                    {&f.number, "机打号码", "edtJdhm"},
                    {&f.vin, "车辆识别代号", "edtClsbh"},
                    {&f.rate, "增值税税率或征收率", "edtZsl"},
                    {&cipher, "税控码", "edtMw1"},
                    {&f.total, "价税合计", "edtJshj"},
                    {&f.tax, "税额", "edtTax"}},
                   out))
        return out;
    return Pass();
}

}  // namespace velto::transport
