// The goods-list text of a real-time certification request.
#include "velto/records/GoodsListText.h"

#include "platform/text/TextCodec.h"

namespace velto::scan {
namespace {

// Turns the goods lines of a detail record into one GBK text and stores it in the invoice's
// goods-list field. SetGoodsListText is the entry for a whole record and BuildGoodsListText walks
// the lines, converting the UTF-16 names and units by way of UTF-8.
constexpr const char* kSeparator = "\xA1\xE8";  // "¤" in GBK

std::string Gbk(const std::u16string& text) { return platform::text::Utf8ToGbk(platform::text::Utf16ToUtf8(text)); }

}  // namespace

std::string BuildGoodsListText(const InvoiceDetailRecord& detail) {
    std::string lines;
    std::size_t count = 0;
    for (; count < kGoodsListLines && !detail.LineEmpty(count); ++count) {
        const std::u16string name = detail.LineName(count);
        if (!name.empty() && name != u" ") lines += Gbk(name);
        // Written even when the name was left out, so unit and quantity keep their positions.
        lines += kSeparator;
        lines += Gbk(detail.LineUnit(count));
        lines += kSeparator;
        lines += detail.LineQuantity(count);
        lines += kSeparator;
    }
    // The separator is two bytes long.
    if (!lines.empty()) lines.resize(lines.size() - 2);  // the last separator goes
    return std::to_string(count) + lines;
}

void SetGoodsListText(ScanInvoiceRecord& record) {
    if (record.detail == nullptr) {
        SetFieldText(record.goodsListText, "0");
        return;
    }
    SetFieldText(record.goodsListText, BuildGoodsListText(*record.detail));
}

}  // namespace velto::scan
