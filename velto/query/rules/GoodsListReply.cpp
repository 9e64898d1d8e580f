// Reading the goods-list reply.
#include "velto/query/rules/GoodsListReply.h"

#include <charconv>

#include "platform/text/TextCodec.h"
#include "velto/service/ReplyEnvelope.h"

namespace velto::query {

namespace {

// Matches exactly two bytes, "no" in any letter case; longer texts such as "none" or " no" are
// kept as ordinary values.
bool IsNo(const std::string& text) {
    return text.size() == 2 && (text[0] == 'n' || text[0] == 'N') && (text[1] == 'o' || text[1] == 'O');
}

}  // namespace

// The checks run from the outside in, envelope codes, then DATA, then each row, and the first
// failure returns at once. Lines gathered before a bad row are cleared, so a caller sees either
// all rows or none.
GoodsReply ReadGoodsReply(std::string_view bytes) {
    GoodsReply reply;
    ReplyEnvelope envelope;
    // Status is not set here or for a missing DATA because a new reply already starts as
    // Unreadable.
    if (!ParseReplyEnvelope(bytes, envelope, &reply.error)) return reply;
    // A missing CODE becomes an empty text and so counts as an error; only a literal "0" goes on.
    // RZJGCODE below follows the same rule.
    if (envelope.code.value_or("") != "0") {
        reply.status = GoodsReply::CodeError;
        reply.message = envelope.message.value_or("");
        return reply;
    }
    if (envelope.rzjgCode.value_or("") != "0") {
        reply.status = GoodsReply::ResultError;
        reply.message = envelope.rzjgMessage.value_or("");
        return reply;
    }
    std::vector<DataRow> rows;
    if (!envelope.dataXml || !ParseDataRows(*envelope.dataXml, rows)) {
        reply.error = "reply without a readable DATA";
        return reply;
    }
    if (rows.size() > kGoodsLineLimit) {
        reply.status = GoodsReply::Refused;
        reply.error = "more than " + std::to_string(kGoodsLineLimit) + " goods lines";
        return reply;
    }
    for (const DataRow& row : rows) {
        GoodsReplyLine line;
        for (const auto& [name, text] : row.fields) {
            if (name == "ID") {
                int id = 0;
                auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
                // from_chars stops at the first character it cannot use, so "12a" would yield 12;
                // comparing the end pointer rejects it. An overflowing number is caught by the
                // error code.
                if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
                    reply.status = GoodsReply::Unreadable;
                    reply.error = "line number " + text;
                    reply.lines.clear();
                    return reply;
                }
                line.id = id;
            } else if (name == "HW_MC") {
                if (!text.empty()) line.name = text;
            } else if (name == "DW") {
                // A "no" empties the unit, and FillGoodsRecord then leaves that field cleared; for
                // the quantity below it becomes "0", which is written.
                if (!text.empty()) line.unit = IsNo(text) ? std::string() : text;
            } else if (name == "SL") {
                if (!text.empty()) line.quantity = IsNo(text) ? std::string("0") : text;
            }
        }
        // A row without an ID still has 0 here, so it refuses the whole reply.
        if (line.id < 1 || line.id > static_cast<int>(kGoodsLineLimit)) {
            reply.status = GoodsReply::Refused;
            reply.error = "line number " + std::to_string(line.id) + " outside 1-" + std::to_string(kGoodsLineLimit);
            reply.lines.clear();
            return reply;
        }
        reply.lines.push_back(std::move(line));
    }
    reply.status = GoodsReply::Ok;
    return reply;
}

// Lines numbered 1, 7 and 9 give the count text "3" but fill only slots 0 and 6. When two lines
// share a number, the later one overwrites the earlier, field by field, where it is not empty.
void FillGoodsRecord(const GoodsReply& reply, velto::scan::InvoiceDetailRecord& record) {
    record.Clear();
    record.SetLineCountText(std::to_string(reply.lines.size()));
    for (const GoodsReplyLine& line : reply.lines) {
        if (line.id < 1 || line.id > kPlacedLineLimit) continue;
        const auto slot = static_cast<std::size_t>(line.id - 1);
        if (!line.name.empty()) record.SetLineName(slot, platform::text::Utf8ToUtf16(line.name));
        if (!line.unit.empty()) record.SetLineUnit(slot, platform::text::Utf8ToUtf16(line.unit));
        if (!line.quantity.empty()) record.SetLineQuantity(slot, platform::text::Utf8ToGbk(line.quantity));
    }
}

}  // namespace velto::query
