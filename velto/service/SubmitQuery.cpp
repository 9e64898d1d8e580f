// Query strings of the certification request.
#include "velto/service/SubmitQuery.h"

#include "platform/text/AsciiText.h"
#include "platform/text/TextCodec.h"

namespace velto {

namespace {

// Builds the request's query text from a scanned invoice record. BuildSubmitQuery splits the
// cipher into four rows, escapes them, prepares date and names, and lets FillQuery put the values
// into one of two patterns by position. The value lists must therefore keep the order and number
// of the placeholders, 20 here and 17 in the plain pattern. In this pattern miwen1 joins the four
// rows and hzmw, miwen2 to miwen4 carry buyer, seller and goods, and mytx is fixed.
constexpr std::string_view kAntiCounterfeitPattern =
    "nsrsbh=%s&action=hzfwhlht&fpdm=%s&fphm=%s&kpyear=%s&kpmonth=%s&kpday=%s&gsbh=%s&miwen1=%s%s%s%s%s"
    "&miwen2=%s&miwen3=%s&miwen4=%s&jine=%s&shuie=%s&xsbh=%s&gd=%s&mytx=01&jqbh=%s&fplx=YB&fpyz=N";
constexpr std::string_view kPlainPattern =
    "nsrsbh=%s&action=wlrzhlht&fpdm=%s&fphm=%s&kpyear=%s&kpmonth=%s&kpday=%s&gsbh=%s&miwen1=%s&miwen2=%s"
    "&miwen3=%s&miwen4=%s&jine=%s&shuie=%s&xsbh=%s&gd=%s&mytx=%s&jqbh=%s&fplx=YB&fpyz=N";

// substr throws when the offset lies past the end; short ciphers and dates give empty parts
// instead.
std::string Part(std::string_view text, std::size_t offset, std::size_t count) {
    return offset < text.size() ? std::string(text.substr(offset, count)) : std::string();
}

std::string WideToGbk(const std::u16string& wide) {
    return platform::text::Utf8ToGbk(platform::text::Utf16ToUtf8(wide));
}

}  // namespace

// Lowercase letters are escaped too: "A*" stays as it is, while "a" becomes "%61".
std::string UrlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == '.' || b == '-' || b == '*') {
            out += c;
        } else {
            out += '%';
            out += platform::text::HexDigit(b >> 4, true);
            out += platform::text::HexDigit(b, true);
        }
    }
    return out;
}

// A bare "&" would end the parameter, and the texts passed here are not URL-encoded. Scanning byte
// by byte cannot split a character, since a GBK second byte is 0x40 or higher and "&" is 0x26.
std::string ReplaceAmpersands(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size());
    for (char c : gbk) {
        if (c == '&')
            out += "\xA1\xF2";
        else
            out += c;
    }
    return out;
}

// Inserted values are not scanned again, so a "%3C" from UrlEncode stays intact. Missing values
// leave their place empty and surplus ones are ignored: "a=%s&b=%d" with one value "1" gives
// "a=1&b=".
std::string FillQuery(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            if (next < values.size()) out += values[next];
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool SplitCipherRows(std::string_view cipher, CipherRows& out) {
    std::size_t rowLength = 0;
    // Lengths up to 84 use rows of 21: 30 characters split into 21, 9, 0 and 0. Above that just
    // 108 and 112 are accepted, and any other length leaves out unchanged.
    if (cipher.size() <= 84) {
        rowLength = 21;
        out.mytx = "01";
    } else if (cipher.size() == 108) {
        rowLength = 27;
        out.mytx = "01";
    } else if (cipher.size() == 112) {
        rowLength = 28;
        out.mytx = "02";
    } else {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) out.rows[i] = Part(cipher, i * rowLength, rowLength);
    return true;
}

bool BuildSubmitQuery(const velto::scan::ScanInvoiceRecord& record, bool fixedAssetMode, SubmitQuery& out) {
    if (record.recognition == nullptr || record.detail == nullptr) return false;
    const velto::scan::RecognitionRecord& recognition = *record.recognition;
    std::string cipher = recognition.Cipher();
    out.cipherShortForm = cipher.size() <= 84;
    // A short cipher is reported as 84 whatever its real size. Both cipher fields are set before
    // the split, so they are filled in even when an unsupported length returns false.
    out.cipherLength = out.cipherShortForm ? 84 : static_cast<int>(cipher.size());
    CipherRows rows;
    if (!SplitCipherRows(cipher, rows)) return false;
    out.mytx = rows.mytx;
    // Escaping has to follow the split, because the row lengths count unescaped characters.
    for (std::string& row : rows.rows) row = UrlEncode(row);

    std::string date = recognition.Date();  // yymmdd
    // A first digit of 9 means the 1900s: "980315" gives 1998, 03 and 15, while "240315" gives
    // 2024.
    std::string kpyear = (date.empty() || date[0] != '9' ? "20" : "19") + Part(date, 0, 2);
    std::string kpmonth = Part(date, 2, 2);
    std::string kpday = Part(date, 4, 2);
    std::string gd = fixedAssetMode ? "02" : "01";

    // Only the outgoing copies carry "◎"; the records keep the operator's "&".
    std::string buyer = ReplaceAmpersands(WideToGbk(record.detail->BuyerName()));
    std::string seller = ReplaceAmpersands(WideToGbk(record.detail->SellerName()));
    std::string hzmw = ReplaceAmpersands(velto::scan::FieldText(record.hzmw));
    std::string goods = ReplaceAmpersands(velto::scan::FieldText(record.goodsListText));

    std::string taxpayer = velto::scan::FieldText(record.taxpayerNumber);
    // A flag value above zero selects the pattern with the names and goods text; otherwise the
    // four rows fill miwen1 to miwen4 and mytx follows the cipher length.
    out.antiCounterfeitForm = recognition.Flags() > 0;
    if (out.antiCounterfeitForm) {
        out.text = FillQuery(kAntiCounterfeitPattern,
                             {taxpayer, recognition.Code(), recognition.Number(), kpyear, kpmonth, kpday,
                              recognition.BuyerId(), rows.rows[0], rows.rows[1], rows.rows[2], rows.rows[3], hzmw,
                              buyer, seller, goods, recognition.Amount(), recognition.Tax(), recognition.SellerId(),
                              gd, recognition.MachineNumber()});
    } else {
        out.text = FillQuery(kPlainPattern,
                             {taxpayer, recognition.Code(), recognition.Number(), kpyear, kpmonth, kpday,
                              recognition.BuyerId(), rows.rows[0], rows.rows[1], rows.rows[2], rows.rows[3],
                              recognition.Amount(), recognition.Tax(), recognition.SellerId(), gd, rows.mytx,
                              recognition.MachineNumber()});
    }
    return true;
}

}  // namespace velto
