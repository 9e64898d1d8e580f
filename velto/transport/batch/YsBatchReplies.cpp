// Reading and importing the replies of the transport batch runs.
#include "velto/transport/batch/YsBatchReplies.h"

#include <charconv>

#include "platform/db/DbDateTime.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocument.h"

namespace velto::transport {

namespace {

using platform::db::DbValue;
namespace xml = platform::xml;

// Largest reply read: a batch is one query of the window, far below this.
constexpr std::size_t kMaxReplyBytes = 64u << 20;

// The text as UTF-8 under a UTF-8 declaration, whatever the reply declared.
std::string AsUtf8Document(std::string_view bytes) {
    // The text is already decoded at this point, so a declaration such as encoding="GBK" would
    // make the parser decode it a second time. It is cut off and replaced.
    std::string text = platform::text::DecodeReplyText(bytes);
    std::size_t start = 0;
    // A byte order mark is skipped, since it would otherwise hide the declaration from the next
    // test and end up behind the new one.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        start = 3;
    if (text.compare(start, 5, "<?xml") == 0) {
        std::size_t end = text.find("?>", start);
        // The old declaration is dropped only when its closing "?>" is found; otherwise the text
        // stays whole and the parser judges it.
        if (end != std::string::npos) start = end + 2;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.substr(start);
}

// Blanks around the number and a leading plus are accepted, the plus being skipped because
// std::from_chars refuses it. "+1" reads as 1, while "1a", an empty text and a number beyond int
// give false.
bool ReadCode(const std::string& text, int& code) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, code);
    return ec == std::errc() && ptr == last;
}

// These are the texts as the reply wrote them, before trimming. An absent element stays empty, so
// a missing code is refused by ReadCode just like an empty one.
struct RowFields {
    std::string fpdm, fphm, cyr, yfxj, code, rzsj;
    bool hasCode = false;
};

// The code's element name depends on the layout and is passed in. Elements with other names are
// ignored, and when a name occurs twice the last one counts.
RowFields ReadRow(const xmlNode* row, const char* codeName) {
    RowFields f;
    for (xmlNode* child : xml::ChildElements(row)) {
        std::string name = xml::ElementName(child);
        if (name == "fpdm") f.fpdm = xml::ElementText(child);
        else if (name == "fphm") f.fphm = xml::ElementText(child);
        else if (name == "cyr") f.cyr = xml::ElementText(child);
        else if (name == "yfxj") f.yfxj = xml::ElementText(child);
        else if (name == "rzsj") f.rzsj = xml::ElementText(child);
        else if (name == codeName) {
            f.code = xml::ElementText(child);
            f.hasCode = true;
        }
    }
    return f;
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks has to leave here, because substr would throw for a start of npos.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

void Fail(std::string* error, const std::string& reason) {
    // Callers may pass null when they do not want the reason.
    if (error != nullptr) *error = reason;
}

platform::db::DbDateTime AsDbDate(std::chrono::year_month_day date) {
    platform::db::DbDateTime d;
    d.year = static_cast<int>(date.year());
    d.month = static_cast<int>(static_cast<unsigned>(date.month()));
    d.day = static_cast<int>(static_cast<unsigned>(date.day()));
    return d;
}

// The rowids of the invoices a row names, in table order.
std::vector<std::int64_t> MatchingRows(platform::db::Database& db, bool byCarrierAndTotal, const YsReplyRow& row) {
    // The values are bound in the order of the question marks, so a condition added to the text
    // needs its parameter added at the same place.
    std::string sql = "select rowid from RZ_YSFP_MX where fpdm = ? and fphm = ?";
    std::vector<DbValue> params{row.fpdm, row.fphm};
    if (byCarrierAndTotal) {
        // Totals are stored rounded to 2 places; the reply writes them as plain numbers.
        sql += " and cyr = ? and abs(yfxj - ?) < 0.005";
        params.emplace_back(row.cyr);
        params.emplace_back(std::strtod(row.yfxj.c_str(), nullptr));
    }
    // The fixed order makes the first id the lowest rowid, and that is the one ImportYsReply
    // updates when several invoices match.
    sql += " order by rowid";
    platform::db::Statement statement = db.Prepare(sql);
    statement.BindAll(params);
    std::vector<std::int64_t> ids;
    while (statement.Step()) ids.push_back(platform::db::DbValueInteger(statement.Column(0)));
    return ids;
}

// Lists the rows through a temporary table of row ids, so that a batch of any size stays within
// the statement's parameter limit and every value is bound.
YsSelection ListRows(platform::db::Database& db, const std::vector<std::int64_t>& ids) {
    // The temporary table outlives this call and is reused. The returned selection reads it only
    // when it is run, so it must run on this same connection, and a later call changes what an
    // earlier selection lists.
    db.Execute("create temp table if not exists ys_batch_listed (r INTEGER PRIMARY KEY, pos INTEGER)");
    platform::db::Transaction transaction(db);
    db.Execute("delete from temp.ys_batch_listed");
    // A repeated id keeps its first position: the ids 7, 3, 7 are stored as 7 at 0 and 3 at 1, and
    // the invoices are listed in that order.
    platform::db::Statement insert = db.Prepare("insert or ignore into temp.ys_batch_listed (r, pos) values (?, ?)");
    std::int64_t position = 0;
    for (std::int64_t id : ids) {
        insert.Reset();
        insert.BindAll({DbValue{id}, DbValue{position++}});
        insert.Run();
    }
    transaction.Commit();
    // Listed in the order the reply or the lists named them.
    return {"select * from RZ_YSFP_MX where rowid in (select r from temp.ys_batch_listed) "
            "order by (select pos from temp.ys_batch_listed where r = RZ_YSFP_MX.rowid)",
            {}};
}

}  // namespace

std::optional<std::chrono::year_month_day> ReadReplyDate(std::string_view text) {
    // The length test covers the fixed offsets below, the last of which ends at character 10.
    if (text.size() < 10) return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length, int& value) {
        auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + at + length, value);
        // Each part must be digits to its full width, so "2024-3-05" fails. The separators are not
        // compared, and "2024/03/05" reads like "2024-03-05".
        return ec == std::errc() && ptr == text.data() + at + length;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}};
    // The calendar check refuses dates such as 2023-02-29, and the lower bound on the year keeps
    // YsMonthCode from going negative.
    if (year < 1900 || !date.ok()) return std::nullopt;
    return date;
}

bool ParseYsReply(std::string_view bytes, YsReplyLayout layout, std::vector<YsReplyRow>& rows, std::string* error,
                  const YsUploadedLists* lists, YsKind kind) {
    // The caller's rows are emptied first and filled only after the last check, so a refused reply
    // leaves none behind to import.
    rows.clear();
    // The size is tested before decoding and parsing, which would each build a further copy of the
    // content.
    if (bytes.size() > kMaxReplyBytes) {
        Fail(error, "reply larger than 64 MB");
        return false;
    }
    std::string parseError;
    xml::XmlDoc doc = xml::ParseXml(AsUtf8Document(bytes), &parseError);
    xmlNode* root = doc ? xml::RootElement(doc) : nullptr;
    if (root == nullptr) {
        Fail(error, parseError.empty() ? "not a well-formed document" : parseError);
        return false;
    }
    bool upload = layout == YsReplyLayout::PlatformUpload || layout == YsReplyLayout::PostingUpload;
    // Uploads and result queries name their code element differently; ReadRow and the error text
    // both use this name.
    const char* codeName = upload ? "rkjg" : "rzjgdm";

    std::vector<xmlNode*> rowNodes;
    if (layout == YsReplyLayout::PlatformUpload || layout == YsReplyLayout::PlatformResult) {
        for (xmlNode* child : xml::ChildElements(root))
            if (xml::ElementName(child) == "fpmx") rowNodes.push_back(child);
    } else {
        const char* holder = layout == YsReplyLayout::PostingUpload ? "fpxx" : "cxxx";
        for (xmlNode* child : xml::ChildElements(root))
            if (xml::ElementName(child) == holder)
                for (xmlNode* row : xml::ChildElements(child)) rowNodes.push_back(row);
    }

    std::vector<YsReplyRow> read;
    read.reserve(rowNodes.size());
    for (std::size_t i = 0; i < rowNodes.size(); ++i) {
        RowFields f = ReadRow(rowNodes[i], codeName);
        YsReplyRow row;
        std::string where = "row " + std::to_string(i + 1) + ": ";
        // One unreadable code refuses the whole reply, including the rows already read. Row
        // numbers in the reasons start at 1.
        if (!ReadCode(f.code, row.code)) {
            Fail(error, where + codeName + " \"" + f.code + "\" is not an integer");
            return false;
        }
        std::string date = Trimmed(f.rzsj);
        // Only here may the date be empty; ImportYsReply later puts its own date in place of the
        // missing one.
        if (date.empty() && layout == YsReplyLayout::PlatformUpload) {
            row.rzsj = std::nullopt;
        } else {
            row.rzsj = ReadReplyDate(date);
            if (!row.rzsj) {
                Fail(error, where + "rzsj \"" + f.rzsj + "\" is not a date");
                return false;
            }
        }
        if (layout == YsReplyLayout::PlatformUpload) {
            const auto* codes = lists == nullptr ? nullptr : (kind == YsKind::Hy ? &lists->hyFpdm : &lists->jdcFpdm);
            const auto* numbers = lists == nullptr ? nullptr : (kind == YsKind::Hy ? &lists->hyFphm : &lists->jdcFphm);
            // With 3 uploaded invoices, a fourth row has i = 3 and is refused as "row 4: beyond
            // the 3 uploaded invoices". Fewer rows than invoices are accepted. Without lists, the
            // first row already fails.
            if (codes == nullptr || i >= codes->size() || i >= numbers->size()) {
                Fail(error, where + "beyond the " + std::to_string(codes == nullptr ? 0 : codes->size()) +
                                " uploaded invoices");
                return false;
            }
            // Code and number come from the lists, not from the reply, and carrier and total stay
            // empty because this layout is not matched by them.
            row.fpdm = (*codes)[i];
            row.fphm = (*numbers)[i];
        } else {
            row.fpdm = Trimmed(f.fpdm);
            row.fphm = Trimmed(f.fphm);
            row.cyr = Trimmed(f.cyr);
            row.yfxj = Trimmed(f.yfxj);
        }
        read.push_back(std::move(row));
    }
    rows = std::move(read);
    return true;
}

YsCodeEffect ApplyUploadCode(int rkjg) {
    // A positive code is itself the new submission count: 3 gives rzjg 100 and tjcs 3. The
    // negative codes below never touch tjcs.
    if (rkjg >= 1) return {100, rkjg};
    switch (rkjg) {
    case -1: case -4: case -7: case -9: return {255, std::nullopt};
    case -2: case -3: case -5: return {0, std::nullopt};
    case -6: return {100, std::nullopt};
    // Zero and unlisted codes change neither field, though ImportYsReply still writes the date and
    // month for such a row.
    default: return {};
    }
}

// A result code never changes tjcs, and an unlisted one, such as 7, leaves rzjg as it is too.
YsCodeEffect ApplyResultCode(int rzjgdm) {
    switch (rzjgdm) {
    case 0: case 3: case 4: return {4, std::nullopt};
    case 1: case 2: case 5: return {0, std::nullopt};
    case 9: return {100, std::nullopt};
    default: return {};
    }
}

int YsMonthCode(std::chrono::year_month_day date) {
    // The factor 16 leaves room for months 1 to 12, so codes rise with time: December 2023 gives
    // 123 * 16 + 12 = 1980 and January 2024 gives 124 * 16 + 1 = 1985.
    return (static_cast<int>(date.year()) - 1900) * 16 + static_cast<int>(static_cast<unsigned>(date.month()));
}

YsImportResult ImportYsReply(platform::db::Database& db, YsReplyLayout layout, const std::vector<YsReplyRow>& rows,
                             std::chrono::year_month_day today) {
    bool upload = layout == YsReplyLayout::PlatformUpload || layout == YsReplyLayout::PostingUpload;
    bool byCarrierAndTotal = layout == YsReplyLayout::PostingUpload || layout == YsReplyLayout::PostingResult;
    YsImportResult result;
    std::vector<std::int64_t> listed;
    {
        // The block ends this transaction before ListRows opens its own on the same database.
        platform::db::Transaction transaction(db);
        // A null parameter makes coalesce keep the stored value, which is how an effect without
        // rzjg or tjcs leaves that field alone. Date and month are overwritten for every invoice
        // found.
        platform::db::Statement update = db.Prepare(
            "update RZ_YSFP_MX set rzjg = coalesce(?, rzjg), tjcs = coalesce(?, tjcs), rzsj = ?, rzyf = ? "
            "where rowid = ?");
        for (const YsReplyRow& row : rows) {
            std::vector<std::int64_t> ids = MatchingRows(db, byCarrierAndTotal, row);
            if (ids.empty()) {
                ++result.notFound;
                continue;
            }
            YsCodeEffect effect = upload ? ApplyUploadCode(row.code) : ApplyResultCode(row.code);
            std::chrono::year_month_day date = row.rzsj.value_or(today);
            auto optional = [](const std::optional<int>& v) { return v ? DbValue{std::int64_t{*v}} : DbValue{}; };
            update.Reset();
            // The values follow the question marks: result, count, date, month, rowid. The month
            // is derived from the same date, so the two columns agree.
            update.BindAll({optional(effect.rzjg), optional(effect.tjcs), AsDbDate(date).ToText(),
                            std::int64_t{YsMonthCode(date)}, ids.front()});
            update.Run();
            // This counts applied rows, so two reply rows for one invoice count twice.
            ++result.updated;
            listed.insert(listed.end(), ids.begin(), ids.end());
        }
        transaction.Commit();
    }
    result.listed = ListRows(db, listed);
    return result;
}

YsSelection UploadedInvoicesSelection(platform::db::Database& db, const YsUploadedLists& lists) {
    std::vector<std::int64_t> ids;
    auto add = [&](const std::vector<std::string>& codes, const std::vector<std::string>& numbers) {
        // The loop stops at the shorter list, so a code without a number is never looked up.
        for (std::size_t i = 0; i < codes.size() && i < numbers.size(); ++i) {
            YsReplyRow row;
            row.fpdm = codes[i];
            row.fphm = numbers[i];
            // The lists hold only code and number, so carrier and total are not compared, and
            // every local invoice with that pair is added.
            for (std::int64_t id : MatchingRows(db, false, row)) ids.push_back(id);
        }
    };
    add(lists.hyFpdm, lists.hyFphm);
    add(lists.jdcFpdm, lists.jdcFphm);
    return ListRows(db, ids);
}

}  // namespace velto::transport
