// The certification-result store of the data module: results of a batch submission or of a remote
// query written into RZ_FPDKL_MX (the invoice inserted when it is not stored yet), and the goods-line
// import of a remote goods-list query. Each save is one transaction.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "velto/core/InvoiceImageChange.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/records/ScanRecords.h"

namespace velto {

using namespace platform::db;

using velto::scan::FieldText;
using velto::scan::InvoiceDetailRecord;
using velto::scan::RecognitionRecord;
using velto::scan::ScanInvoiceRecord;
using velto::scan::SetFieldText;

namespace {

constexpr std::size_t kFullKeyLength = 16;

std::string FromGbk(std::string_view gbk) { return platform::text::GbkToUtf8(gbk); }

// The certification time of a result: a date and time, or a date alone at 00:00:00. A result that
// carries no time has none (stored as NULL), rather than a made-up date.
std::optional<DbDateTime> ResultTime(std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
    if (text.size() >= 18) {
        std::uint16_t y, mo, d, h, mi, s;
        ParseResultTime(text, &y, &mo, &d, &h, &mi, &s);
        return DbDateTime{y, mo, d, h, mi, s};
    }
    std::uint16_t y, mo, d;
    std::string date(text);
    ParseInvoiceDate(date.c_str(), &y, &mo, &d);
    return DbDateTime{y, mo, d, 0, 0, 0};
}

}  // namespace

int Tdbm::SaveCertificationResult(ScanInvoiceRecord* R, std::string_view replyTimeText, std::string_view replyRzyfText) {
    const std::optional<DbDateTime> certTime = ResultTime(replyTimeText);
    InvoiceImageChange image;
    return RunStoreSave([&] {
        RecognitionRecord& RR = *R->recognition;
        Transaction transaction(*db_);
        fpTab.Close();
        std::uint16_t y, m, d;
        const std::string dateText = RR.Date();
        ParseInvoiceDate(dateText.c_str(), &y, &m, &d);
        const DbDateTime invoiceDate{y, m, d, 0, 0, 0};

        const std::string cipher = FromGbk(RR.Cipher());
        std::string key = FromGbk(FieldText(R->fpid));
        // An empty key selects nothing by key: NULL equals no stored key.
        OpenInvoices("FPID = ? OR FPMW = ?", {key.empty() ? DbValue{} : DbValue{key}, cipher});
        // An invoice is one invoice by its code and number: a result that carries neither the stored
        // key nor the stored cipher text (the server sends its own cipher form, or none) updates the
        // stored row of that code and number instead of adding a second one.
        const std::string code = FromGbk(RR.Code()), number = FromGbk(RR.Number());
        bool byCodeAndNumber = false;
        if (fpTab.IsEmpty() && !code.empty() && !number.empty()) {
            OpenInvoices("FPDM = ? AND FPHM = ?", {code, number});
            byCodeAndNumber = !fpTab.IsEmpty();
        }
        const bool append = fpTab.IsEmpty();
        if (append) {
            R->tjcs = 1;
            fpTab.Append();
        } else {
            R->tjcs = static_cast<std::int32_t>(fpTab.AsInteger("TJCS"));
            fpTab.First();
            fpTab.Edit();
        }

        if (key.size() >= kFullKeyLength) {
            fpTab.SetValue("FPID", key);
        } else if (fpTab.AsString("FPID").size() < kFullKeyLength) {
            key = MakeInvoiceId(FieldText(R->taxpayerNumber), RR.Cipher());
            SetFieldText(R->fpid, key);
            fpTab.SetValue("FPID", key);
        } else {
            // A stored row keeps its full key; the caller learns it, so that the image and the goods
            // lines of this invoice are those of the row.
            key = fpTab.AsString("FPID");
            SetFieldText(R->fpid, platform::text::Utf8ToGbk(key));
        }

        fpTab.SetValue("RZJG", std::int64_t{R->rzjg});
        fpTab.SetValue("RZSJ", certTime ? DbValue{certTime->ToText()} : DbValue{});
        fpTab.SetValue("TJCS", std::int64_t{R->tjcs});
        fpTab.SetValue("WXYY", std::int64_t{R->wxyy});
        if (Sys().IntimeMode == 0) {
            fpTab.SetValue("RZYF", certTime ? DbValue{std::int64_t{MonthCode(certTime->year, certTime->month)}} : DbValue{});
        } else {
            // Real-time results carry the month the service booked them in; stored as read.
            std::string month = FromGbk(replyRzyfText);
            fpTab.SetValue("RZYF", month.empty() ? DbValue{} : DbValue{month});
        }
        fpTab.SetValue("RZBM", Sys().BMDM.str());
        fpTab.SetValue("RGJZ", std::int64_t{R->rgjz});
        fpTab.SetValue("FPDM", code);
        fpTab.SetValue("FPHM", number);
        fpTab.SetValue("FPRQ", invoiceDate.ToText());
        fpTab.SetValue("FPGF", FromGbk(RR.BuyerId()));
        fpTab.SetValue("FPXF", FromGbk(RR.SellerId()));
        // A result without a goods-list mark, names or goods lines (the server's query records carry
        // none of the lines) leaves what the invoice has stored: it never erases them.
        const std::string goodsMark = FromGbk(FieldText(R->qdBz));
        if (!goodsMark.empty()) fpTab.SetValue("QD_BZ", goodsMark);
        if (goodsMark != "N" && R->detail) {
            const std::string buyer = platform::text::Utf16ToUtf8(R->detail->BuyerName());
            const std::string seller = platform::text::Utf16ToUtf8(R->detail->SellerName());
            if (!buyer.empty()) fpTab.SetValue("GF_QYMC", buyer);
            if (!seller.empty()) fpTab.SetValue("XF_QYMC", seller);
            const std::vector<GoodsLine> lines = FirstSevenLines(*R->detail);
            if (R->rzjg == 0 && !lines.empty())
                ReplaceGoodsLines(key, code, number, lines, true);
        }
        const std::string amount = RR.Amount();
        const std::string tax = RR.Tax();
        fpTab.SetValue("FPJE", amount.empty() ? DbValue{} : DbValue{FromGbk(amount)});
        fpTab.SetValue("FPSE", tax.empty() ? DbValue{} : DbValue{FromGbk(tax)});
        fpTab.SetValue("FPSL", std::int64_t{TaxRatePercent(amount.c_str(), tax.c_str())});
        // The cipher text read from the sheet stays with a row found by code and number: the scan
        // store recognises a rescanned sheet by it.
        if (!byCodeAndNumber || fpTab.AsString("FPMW").empty()) fpTab.SetValue("FPMW", cipher);
        fpTab.SetValue("JMBB", std::string("01"));
        fpTab.SetValue("BDJG", FromGbk(FieldText(R->bdjg)));
        WriteKindMarks();
        if (append) {
            fpTab.SetValue("YHID", FromGbk(FieldText(R->operatorCode)));
            // Without a certification time the row still records when it was entered.
            fpTab.SetValue("LRSJ", (certTime ? *certTime : DbDateTime::Now()).ToText());
        }
        if (R->rzjg == 0) image.PrepareDeletion(key);
        fpTab.Post();
        transaction.Commit();
        image.Apply();
        return 1;
    }, "保存数据出错", "保存出错提示", 0);
}

int Tdbm::SaveGoodsLines(const InvoiceDetailRecord* D, const std::string& invoiceCode, const std::string& key,
                         const std::string& invoiceNumber) {
    if (!fpmxQuery.Active()) {
        try {
            fpmxQuery.Open();
        } catch (const DbError& error) {
            ShowMessage(error.what(), "", MessageIcon::Error);
        }
    }
    try {
        if (!db_) throw DbError(DbError::Kind::State, "数据库没有打开");
        int count = D ? std::atoi(D->LineCountText().c_str()) : 0;
        count = std::clamp(count, 0, static_cast<int>(InvoiceDetailRecord::kLineCapacity));
        std::vector<GoodsLine> lines;
        for (int i = 0; i < count; ++i) {
            auto at = static_cast<std::size_t>(i);
            lines.push_back({i + 1, platform::text::Utf16ToUtf8(D->LineName(at)),
                             platform::text::Utf16ToUtf8(D->LineUnit(at)), FromGbk(D->LineQuantity(at))});
        }
        Transaction transaction(*db_);
        ReplaceGoodsLines(key, invoiceCode, invoiceNumber, lines, false);
        transaction.Commit();
        return 1;
    } catch (const std::exception& error) {
        ShowMessage(error.what(), "保存出错提示", MessageIcon::Exclamation);
        ResetStoreDataSets();
        return 0;
    }
}

}  // namespace velto
