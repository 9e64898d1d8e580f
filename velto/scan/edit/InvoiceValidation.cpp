/*
 * Takes a confirmed invoice through its checks in stages and copies the editors into the session's
 * records. ValidateAndStore runs the editor table through CheckEditorsFilled, then tests the
 * cipher, the field flags and the date, and last, for a record with positive Flags(), the names
 * and goods lines. The recognition record is filled before the flags are built, because they are
 * built from it, so a false result after that point leaves the edited values in the record.
 * Recognition texts are stored as GBK, detail names and units as UTF-16.
 */
#include "velto/scan/edit/InvoiceValidation.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/text/TextCodec.h"
#include "velto/records/CipherText.h"

namespace velto::scan::edit {

namespace {

using platform::text::Utf8ToGbk;
using platform::text::Utf8ToUtf16;

constexpr const char* kContinue = "继续";

// Reads the leading digits and stops at the first other character: "05" gives 5, "12a" gives 12,
// an empty text 0. Stopping above 100000 keeps v at 1000009 or less, so a long digit string can't
// overflow the int.
int ToInt(std::string_view t) {
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > 100000) break;
    }
    return v;
}

// A two-digit year from 90 on is a year of the 1990s (the display shows "19" before it), never later
// than today.
bool YearAfterToday(int yy, int todayYy) { return yy < 90 && yy > todayYy; }

// Copies at most width - 1 bytes and puts the zero straight after them, not at the end of the
// slot; bytes behind that zero keep their old value. The width must be at least 1.
void PutSlot(RecognitionRecord& record, std::size_t offset, std::size_t width, std::string_view text) {
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(record.Data() + offset, text.data(), n);
    record.Data()[offset + n] = 0;
}

}  // namespace

// The order decides which failure the operator meets first, since CheckEditorsFilled stops at the
// first one. Names and goods lines are absent because not every invoice needs them;
// ValidateAndStore checks those itself.
std::vector<EditorCheck> EditorCheckOrder(bool machineTicked, int cipherRowLength) {
    std::vector<EditorCheck> order;
    if (machineTicked) order.push_back({Editor::Machine, "机器编号", 12});
    order.insert(order.end(), {{Editor::Code, "代码", kInvoiceCodeRule},
                               {Editor::Number, "号码", 8},
                               {Editor::Year, "开票年份", 2},
                               {Editor::Month, "开票月份", 2},
                               {Editor::Day, "开票日期", 2},
                               {Editor::BuyerId, "购方", kAnyTextRule}});
    for (int r = 0; r < 4; ++r) order.push_back({CipherRowEditor(r), "密文", cipherRowLength});
    order.insert(order.end(), {{Editor::Amount, "金额", kAmountRule}, {Editor::Tax, "税额", kAmountRule}, {Editor::SellerId, "销方", kAnyTextRule}});
    return order;
}

bool CheckEditorsFilled(ValidationForm& form, bool showMessage, FieldVerdicts& verdicts, std::string_view loggedInTaxpayer) {
    for (const EditorCheck& c : EditorCheckOrder(form.MachineTicked(), form.CipherRowLength())) {
        if (CheckEditField(form.Field(c.editor), c.name, c.rule, showMessage, verdicts) == 0) return false;
    }
    // The editor text is converted first because loggedInTaxpayer is GBK and the comparison is
    // byte by byte.
    if (Utf8ToGbk(form.Field(Editor::BuyerId).Text()) != loggedInTaxpayer) {
        form.ShowBox("发票购货方纳税人识别号与本企业纳税人识别号不一致。", "购货方错误", ValidationForm::BoxIcon::Warning);
        return false;
    }
    return true;
}

Today TodayNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 (124 and 2) becomes yy 24, mm 3.
    return {local.tm_year % 100, local.tm_mon + 1};
}

// The slots overlap by their terminators, so the writes must go in ascending order: the zero after
// "24" lands on 158 and is replaced by the month, whose zero on 160 is replaced by the day. "24",
// "03", "15" thus read as "240315" from 156. A one-character year or month leaves its zero in
// place and ends the text early.
void WriteDateTexts(RecognitionRecord& record, std::string_view yy, std::string_view mm, std::string_view dd) {
    // A four-digit year loses its century: "2024" is stored as "24".
    PutSlot(record, 156, 3, yy.size() <= 2 ? yy : yy.substr(2));
    PutSlot(record, 158, 3, mm);
    PutSlot(record, 160, 4, dd);
}

bool ValidateAndStore(ValidationForm& form, ScanSession& session, std::string_view loggedInTaxpayer, Today today) {
    FieldVerdicts& verdicts = session.verdicts;
    RecognitionRecord& rec = session.recognition;
    if (!CheckEditorsFilled(form, true, verdicts, loggedInTaxpayer)) return false;

    auto text = [&](Editor e) { return form.Field(e).Text(); };
    auto gbk = [&](Editor e) { return Utf8ToGbk(text(e)); };

    const int rowLength = form.CipherRowLength();
    std::string cipher;
    for (int r = 0; r < 4; ++r) {
        std::string row = gbk(CipherRowEditor(r));
        // Cutting each row before joining keeps a long row from shifting the rows after it. A
        // shorter row is not padded.
        row.resize(std::min<std::size_t>(row.size(), static_cast<std::size_t>(rowLength)));
        cipher += row;
    }
    rec.SetCipher(cipher);
    bool cipherAccepted = true;
    if (CheckCipherText(rec.Cipher()) != 1) {
        if (!form.AskYesNo("密文无法解密，请确认是否发票票面的问题。\n如果是，请按“是”继续；\n如果是识别或录入错误，则按“否”重新进行核对。",
                           "密文数据错误")) {
            form.SelectFirstCipherCell();
            return false;
        }
        // Remembered for the flag check below, which would otherwise refuse the cipher the
        // operator has just confirmed.
        cipherAccepted = false;
    }

    rec.SetCode(gbk(Editor::Code));
    rec.SetNumber(gbk(Editor::Number));
    // With the machine box unticked an empty text goes in, so whatever the hidden or unused editor
    // holds is not stored.
    rec.SetMachineNumber(form.MachineTicked() ? gbk(Editor::Machine) : std::string());
    WriteDateTexts(rec, gbk(Editor::Year), gbk(Editor::Month), gbk(Editor::Day));
    rec.SetBuyerId(gbk(Editor::BuyerId));
    rec.SetAmount(gbk(Editor::Amount));
    rec.SetTax(gbk(Editor::Tax));
    rec.SetSellerId(gbk(Editor::SellerId));

    // The exception below compares everything after position 0 with seven "Y", so only the first
    // flag may fail: "NYYYYYYY" passes after a confirmed cipher, "NYYNYYYY" does not.
    bool flagsPass = BuildFieldFlags(rec, loggedInTaxpayer, verdicts) == 1;
    // A cipher the operator has let through as printed must not fail the same check again here.
    if (!flagsPass && !cipherAccepted && verdicts.fieldFlags.substr(1) == "YYYYYYY") flagsPass = true;
    if (!flagsPass) {
        // The size test comes first so that a short flag string is not indexed past its end; it
        // then gets the general message.
        if (verdicts.fieldFlags.size() > kDateFlag && verdicts.fieldFlags[kDateFlag] != 'Y') {
            form.ShowBox("发票开票日期识别或录入错误, 请根据发票票面进行校正。", kContinue, ValidationForm::BoxIcon::Error);
            form.Field(Editor::Year).SetFocus();
        } else {
            form.ShowBox("识别/录入信息有误,请对照发票原件进行校正.", kContinue, ValidationForm::BoxIcon::Error);
        }
        return false;
    }

    const int yy = ToInt(text(Editor::Year));
    const int mm = ToInt(text(Editor::Month));
    // With today at 24/05, year 25 fails on the year and 24/06 on the month, which picks the
    // editor to focus, while 98 passes as 1998. The day takes no part, as Today holds only year
    // and month.
    const bool futureYear = YearAfterToday(yy, today.yy);
    if (futureYear || (yy == today.yy && mm > today.mm)) {
        form.ShowBox("开票日期大于系统当前时间，数据不合法，请修改！", kContinue, ValidationForm::BoxIcon::Error);
        form.Field(futureYear ? Editor::Year : Editor::Month).SetFocus();
        return false;
    }

    // Other invoices are accepted here, with session.detail left as it was.
    if (rec.Flags() <= 0) return true;

    InvoiceDetailRecord& detail = session.detail;
    const std::string buyerName = text(Editor::BuyerName);
    if (buyerName.empty()) {
        form.ShowBox("购方名称不能为空！", kContinue, ValidationForm::BoxIcon::Error);
        form.Field(Editor::BuyerName).SetFocus();
        return false;
    }
    const std::string sellerName = text(Editor::SellerName);
    if (sellerName.empty()) {
        form.ShowBox("销方名称不能为空！", kContinue, ValidationForm::BoxIcon::Error);
        form.Field(Editor::SellerName).SetFocus();
        return false;
    }
    // Both names are stored only after both are known to be filled, so a missing one leaves the
    // detail record unchanged.
    detail.SetBuyerName(Utf8ToUtf16(buyerName));
    detail.SetSellerName(Utf8ToUtf16(sellerName));

    for (int n = 1; n <= 7; ++n) {
        EditField& nameField = form.GoodsField(n, GoodsColumn::Name);
        std::string name = nameField.Text();
        if (n == 1 && name.empty()) {
            form.ShowBox("请填入货物或应税劳务名称！", kContinue, ValidationForm::BoxIcon::Error);
            nameField.SetFocus();
            return false;
        }
        const std::string unit = form.GoodsField(n, GoodsColumn::Unit).Text();
        const std::string quantity = ReadCleanAmount(form.GoodsField(n, GoodsColumn::Quantity));
        // A line with a unit or quantity but no name still counts as a line of the list.
        if (name.empty() && (!unit.empty() || !quantity.empty())) name = " ";
        const auto i = static_cast<std::size_t>(n - 1);
        detail.SetLineName(i, Utf8ToUtf16(name));
        detail.SetLineUnit(i, Utf8ToUtf16(unit));
        detail.SetLineQuantity(i, quantity);
    }
    return true;
}

}  // namespace velto::scan::edit
