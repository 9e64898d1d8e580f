// The scanned-invoice store of the data module: finding an invoice already stored (by key, by cipher
// text, or by code and number with a cipher check), refusing one already certified, writing the row
// and its goods lines in one transaction, keeping or deleting the invoice image, and selecting the
// stored invoices a submission run goes through.
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "velto/core/InvoiceImageChange.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/ScanStoreCalls.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/image/OCRImage.h"
#include "velto/records/ScanRecords.h"

namespace velto {

using namespace platform::db;

using velto::scan::FieldText;
using velto::scan::InvoiceDetailRecord;
using velto::scan::RecognitionRecord;
using velto::scan::ScanInvoiceRecord;
using velto::scan::SetFieldText;

namespace {

// Two texts of the same code and number belong to one invoice when at least this many positions of
// the stored cipher text hold the same character: a rescan may misread a few characters.
constexpr int kSameInvoiceEqualPositions = 75;
// Lines of a goods list the stores keep.
constexpr std::size_t kStoredGoodsLines = 7;

const char kResultOutOfRange[] = "认证结果字段超出范围(<0 or > 255)。";
const char kNoPendingInvoices[] = "没有待认证，且可以提交的发票数据。";
const char kNoFailedInvoices[] = "没有认证未通过，且可以提交的发票数据。";

std::string Utf8(std::string_view gbk) { return platform::text::GbkToUtf8(gbk); }

int EqualPositions(const std::string& stored, const std::string& scanned) {
    int equal = 0;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (i < scanned.size() && stored[i] == scanned[i]) ++equal;
    return equal;
}

// "当月已认证" and "认定前发票": results the service gave that a rescan must never replace.
bool StandingResult(std::int64_t rzjg) { return rzjg == 7 || rzjg == 8; }

std::string CertifiedMessage(const DataSet& row) {
    return "发票（代码：" + row.AsString("FPDM") + ", 号码：" + row.AsString("FPHM") + "）已于 " + row.AsString("RZSJ") +
           " 认证通过。";
}

std::string CertifiedAsMessage(const DataSet& row, std::int64_t rzjg) {
    return "发票（代码：" + row.AsString("FPDM") + ", 号码：" + row.AsString("FPHM") + "）已于 " + row.AsString("RZSJ") +
           " 认证为'" + RzResultTexts[rzjg] + "'。";
}

// The certification time of a reply as the scan store reads it, and the amount and tax the service
// certified when the reply carries them after the time. A reply without a usable time gives none.
struct ReplyTime {
    std::optional<DbDateTime> time;
    std::optional<std::pair<std::string, std::string>> amounts;
};

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

ReplyTime ReadReplyTime(std::string_view text) {
    ReplyTime reply;
    const std::size_t length = text.size();
    if (length >= 18) {
        std::uint16_t y, mo, d, h, mi, s;
        ParseResultTime(text, &y, &mo, &d, &h, &mi, &s);
        reply.time = DbDateTime{y, mo, d, h, mi, s};
        if (length > 28) {
            // The certified amount and tax follow the time. The check has no side effect: the
            // negative-invoice flag of the scan belongs to the scanned sheet, not to a reply.
            std::vector<std::string> words = Words(text.substr(20));
            if (words.size() >= 2 && velto::scan::CheckAmountText(words[0].c_str()) &&
                velto::scan::CheckAmountText(words[1].c_str()))
                reply.amounts = std::make_pair(words[0], words[1]);
        }
    } else if (length == 6 || length == 8) {
        std::uint16_t y, mo, d;
        std::string date(text);
        ParseInvoiceDate(date.c_str(), &y, &mo, &d);
        reply.time = DbDateTime{y, mo, d, 0, 0, 0};
    }
    return reply;
}

DbDateTime InvoiceDate(const RecognitionRecord& RR) {
    std::uint16_t y, m, d;
    std::string text = RR.Date();
    ParseInvoiceDate(text.c_str(), &y, &m, &d);
    return DbDateTime{y, m, d, 0, 0, 0};
}

DbValue TextOrNull(const std::string& text) { return text.empty() ? DbValue{} : DbValue{text}; }

}  // namespace

// FPLX by the invoice kind being worked on ("Z", "F", "P"; another kind leaves it unset) and the
// fixed-asset mark.
void Tdbm::WriteKindMarks() {
    static const char* const kKindCodes[] = {"Z", "F", "P"};
    if (int kind = Sys().InvoiceKind; kind >= 0 && kind <= 2) fpTab.SetValue("FPLX", std::string(kKindCodes[kind]));
    if (Sys().FixedAssetMode) fpTab.SetValue("GDZC", std::string("是"));
}

void Tdbm::SetImageConverter(velto::scan::OCRImage* converter) { imageConverter_ = converter; }

void Tdbm::OpenInvoices(const std::string& condition, std::vector<DbValue> params) {
    fpTab.SetSql("select * from RZ_FPDKL_MX where " + condition);
    fpTab.SetParams(std::move(params));
    fpTab.Open();
}

// Positions fpTab on the stored row of the same invoice: the same cipher text, or the same code and
// number with a cipher text that agrees in enough positions.
bool Tdbm::FindStoredDuplicate(const std::string& cipher, const std::string& code, const std::string& number) {
    OpenInvoices("FPMW = ?", {cipher});
    if (!fpTab.IsEmpty()) return true;
    OpenInvoices("FPDM = ? AND FPHM = ?", {code, number});
    for (int row = 0; row < fpTab.RecordCount(); ++row) {
        fpTab.MoveTo(row);
        if (EqualPositions(fpTab.AsString("FPMW"), cipher) >= kSameInvoiceEqualPositions) return true;
    }
    return false;
}

std::vector<Tdbm::GoodsLine> Tdbm::FirstSevenLines(const InvoiceDetailRecord& D) {
    std::vector<GoodsLine> lines;
    for (std::size_t i = 0; i < kStoredGoodsLines; ++i) {
        if (D.LineEmpty(i)) continue;
        lines.push_back({static_cast<int>(i + 1), platform::text::Utf16ToUtf8(D.LineName(i)),
                         platform::text::Utf16ToUtf8(D.LineUnit(i)), Utf8(D.LineQuantity(i))});
    }
    return lines;
}

void Tdbm::ReplaceGoodsLines(const std::string& key, const std::string& code, const std::string& number,
                             const std::vector<GoodsLine>& lines, bool lineErrorsShown) {
    fpmxQuery.SetSql("select * from RZ_FPDKL_MX_QD where FPID = ? order by ID");
    fpmxQuery.SetParams({key});
    fpmxQuery.Open();
    while (!fpmxQuery.IsEmpty()) {
        fpmxQuery.First();
        fpmxQuery.Delete();
    }
    for (const GoodsLine& line : lines) {
        try {
            // A line of its own: a line the database refuses is rolled back alone.
            Transaction lineWrite(*db_);
            fpmxQuery.Append();
            fpmxQuery.SetValue("FPDM", code);
            fpmxQuery.SetValue("FPHM", number);
            fpmxQuery.SetValue("ID", std::int64_t{line.id});
            fpmxQuery.SetValue("WP_MC", line.name);
            fpmxQuery.SetValue("WP_DW", line.unit);
            std::string quantity = line.quantity;
            quantity.erase(0, quantity.find_first_not_of(' '));
            quantity.erase(quantity.find_last_not_of(' ') + 1);
            fpmxQuery.SetValue("SL", TextOrNull(quantity));
            fpmxQuery.SetValue("FPID", key);
            fpmxQuery.Post();
            lineWrite.Commit();
        } catch (const DbError& error) {
            fpmxQuery.Cancel();
            if (!lineErrorsShown) throw;
            ShowMessage(error.what(), "", MessageIcon::Error);
        }
    }
}

// After a failed save the rolled-back rows may still show in the datasets' memory: they are closed, so
// that the next user reads the file as it is.
void Tdbm::ResetStoreDataSets() {
    fpTab.Cancel();
    fpmxQuery.Cancel();
    fpTab.Close();
    fpmxQuery.Close();
}

int Tdbm::RunStoreSave(const std::function<int()>& save, const std::string& databaseErrorCaption,
                       const std::string& otherErrorCaption, int failed) {
    try {
        if (!db_) throw DbError(DbError::Kind::State, "数据库没有打开");
        return save();
    } catch (const DbError& error) {
        ReportStoreError(&fpTab, error, databaseErrorCaption, MessageIcon::Exclamation);
    } catch (const std::exception& error) {
        SetStatusText(std::string("错误: ") + error.what());
        ShowMessage(error.what(), otherErrorCaption, MessageIcon::Exclamation);
    }
    ResetStoreDataSets();
    return failed;
}

int Tdbm::SaveScannedInvoice(ScanInvoiceRecord* R, std::string_view replyTimeText) {
    RecognitionRecord& RR = *R->recognition;
    Sys().DuplicateState = 0;
    InvoiceImageChange image;
    return RunStoreSave([&] {
        Transaction transaction(*db_);
        const std::string cipher = Utf8(RR.Cipher());

        // An invoice already certified is not stored again: the operator is told when and how.
        auto refuse = [&](std::int64_t stored, int duplicateState) {
            ShowMessage(stored == 0 ? CertifiedMessage(fpTab) : CertifiedAsMessage(fpTab, stored), "",
                        MessageIcon::Warning);
            Sys().DuplicateState = duplicateState;
            return 2;
        };

        bool foundByKey = false;
        bool update = false;
        if (std::string key = Utf8(FieldText(R->fpid)); !key.empty()) {
            fpTab.Close();
            OpenInvoices("FPID = ?", {key});
            if (!fpTab.IsEmpty()) {
                std::int64_t stored = fpTab.AsInteger("RZJG");
                if (stored == 0) return 2;
                if (StandingResult(stored)) return refuse(stored, 1);
                foundByKey = update = true;
            }
        } else {
            SetFieldText(R->fpid, MakeInvoiceId(FieldText(R->taxpayerNumber), RR.Cipher()));
        }

        if (!foundByKey) {
            if (FindStoredDuplicate(cipher, Utf8(RR.Code()), Utf8(RR.Number()))) {
                std::int64_t stored = fpTab.AsInteger("RZJG");
                if (stored == 0) return refuse(stored, 2);
                if (StandingResult(stored)) return refuse(stored, 1);
                R->rzjg = static_cast<std::int32_t>(stored);
                SetFieldText(R->fpid, platform::text::Utf8ToGbk(fpTab.AsString("FPID")));
                R->tjcs = static_cast<std::int32_t>(fpTab.AsInteger("TJCS"));
                R->rgjz = 1;
                update = true;
            }
        }

        if (R->rzjg < 0 || R->rzjg > 255) {
            ShowMessage(kResultOutOfRange, "", MessageIcon::None);
            return 3;
        }

        const std::string key = Utf8(FieldText(R->fpid));
        const std::string source = Utf8(RR.SourceImagePath());
        if (!foundByKey && R->rzjg > 0 && !source.empty()) {
            image.PrepareConversion(imageConverter_ ? *imageConverter_ : velto::scan::DefaultOcrImage(), source, key);
        } else if (R->rzjg == 0) {
            image.PrepareDeletion(key);
        }

        WriteScannedRow(*R, update, replyTimeText);
        transaction.Commit();
        image.Apply();
        return 0;
    }, "", "", 4);
}

void ReportPassedByKey(Tdbm& module) {
    DataSet& row = module.fpTab;
    if (!row.Active() || row.IsEmpty() || row.AsInteger("RZJG") != 0) return;
    module.ShowMessage(CertifiedMessage(row), "", MessageIcon::Warning);
    Sys().DuplicateState = 2;
}

void Tdbm::WriteScannedRow(ScanInvoiceRecord& R, bool update, std::string_view replyTimeText) {
    RecognitionRecord& RR = *R.recognition;
    const DbDateTime entryTime = DbDateTime::Now();
    std::string amount = RR.Amount();
    std::string tax = RR.Tax();
    const ReplyTime reply = ReadReplyTime(replyTimeText);
    if (reply.amounts) std::tie(amount, tax) = *reply.amounts;
    // A reply without a usable time is stored as no time (NULL), never as a made-up date.
    // Assigned in a branch rather than chosen by ?: over two temporaries, which g++ 12 at -O1 and above
    // takes for a read of an uninitialised string (-Wmaybe-uninitialized).
    DbValue certTime, monthCode;
    if (reply.time) {
        certTime = reply.time->ToText();
        monthCode = std::int64_t{MonthCode(reply.time->year, reply.time->month)};
    }

    if (update) {
        fpTab.Edit();
        fpTab.SetValue("RZJG", std::int64_t{R.rzjg});
        fpTab.SetValue("TJCS", std::int64_t{R.tjcs});
        fpTab.SetValue("WXYY", std::int64_t{R.wxyy});
        if (R.tjcs > 0 && !replyTimeText.empty()) {
            fpTab.SetValue("RZSJ", certTime);
            fpTab.SetValue("RZYF", monthCode);
        }
    } else {
        fpTab.Append();
        fpTab.SetValue("FPID", Utf8(FieldText(R.fpid)));
        fpTab.SetValue("RZBM", Sys().BMDM.str());
        fpTab.SetValue("RZJG", std::int64_t{R.rzjg});
        fpTab.SetValue("TJCS", std::int64_t{R.tjcs});
        fpTab.SetValue("WXYY", std::int64_t{R.wxyy});
        if (R.tjcs > 0) {
            fpTab.SetValue("RZSJ", certTime);
            fpTab.SetValue("RZYF", monthCode);
        }
    }

    fpTab.SetValue("RGJZ", std::int64_t{R.rgjz});
    fpTab.SetValue("FPDM", Utf8(RR.Code()));
    fpTab.SetValue("FPHM", Utf8(RR.Number()));
    fpTab.SetValue("JQBH", Utf8(RR.MachineNumber()));
    fpTab.SetValue("MYTX", Sys().MYTX.get());
    fpTab.SetValue("FPRQ", InvoiceDate(RR).ToText());
    fpTab.SetValue("FPGF", Utf8(RR.BuyerId()));
    fpTab.SetValue("FPXF", Utf8(RR.SellerId()));
    fpTab.SetValue("FPJE", TextOrNull(Utf8(amount)));
    fpTab.SetValue("FPSE", TextOrNull(Utf8(tax)));
    fpTab.SetValue("FPSL", std::int64_t{TaxRatePercent(amount.c_str(), tax.c_str())});
    fpTab.SetValue("FPMW", Utf8(RR.Cipher()));
    fpTab.SetValue("JMBB", std::string("01"));
    fpTab.SetValue("YHID", Utf8(FieldText(R.operatorCode)));
    fpTab.SetValue("BDJG", Utf8(FieldText(R.bdjg)));

    if (RR.Flags() > 0 && R.detail) {
        const std::string key = Utf8(FieldText(R.fpid));
        fpTab.SetValue("QD_BZ", std::string("Y"));
        fpTab.SetValue("HZMW", Utf8(FieldText(R.hzmw)));
        fpTab.SetValue("XF_QYMC", platform::text::Utf16ToUtf8(R.detail->SellerName()));
        fpTab.SetValue("GF_QYMC", platform::text::Utf16ToUtf8(R.detail->BuyerName()));
        ReplaceGoodsLines(key, Utf8(RR.Code()), Utf8(RR.Number()), FirstSevenLines(*R.detail), true);
    }

    WriteKindMarks();
    const bool certifiedNow = R.tjcs > 0 && replyTimeText.size() >= 18;
    fpTab.SetValue("LRSJ", certifiedNow ? certTime : DbValue{entryTime.ToText()});
    fpTab.Post();
}

int Tdbm::SelectInvoicesToSubmit(int mode) {
    const char* sql = nullptr;
    if (mode == 3)
        sql = "select * from RZ_FPDKL_MX where (RZJG = 6 OR RZJG = 255) OR TJCS = 0 order by LRSJ,RZSJ;";
    else if (mode == 4)
        sql = "select * from RZ_FPDKL_MX where (RZJG > 0 AND RZJG < 6 AND TJCS < 10) order by LRSJ,RZSJ;";
    if (!sql) return 0;
    int count = 0;
    try {
        fpQuery.SetSql(sql);
        fpQuery.Open();
        count = fpQuery.RecordCount();
    } catch (const DbError& error) {
        ShowMessage(error.what(), "", MessageIcon::Error);
        count = 0;
    }
    if (count == 0) ShowMessage(mode == 3 ? kNoPendingInvoices : kNoFailedInvoices, "", MessageIcon::Warning);
    return count;
}

}  // namespace velto
