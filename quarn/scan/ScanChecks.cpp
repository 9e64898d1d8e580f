// Direct checks of a QR text and of a recognised sheet.
#include "quarn/scan/ScanChecks.h"

#include <stdexcept>

#include "platform/recognition/EngineRecords.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace rr = platform::recognition::recognition_record;

namespace {

const std::string kUnreadableHeading = "解析失败";
const std::string kUnreadableText = "二维码解析失败，是否手动插入？";

// substr throws when the start lies past the end; this gives an empty string instead, so a short
// date yields empty pieces and no exception.
std::string Piece(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// "yyyy-mm-dd" of a date or date-time text; throws for a text that is no date.
std::string DatePart(const std::string& text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') throw std::invalid_argument("no date: " + text);
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') throw std::invalid_argument("no date: " + text);
    std::size_t rest = text.find_first_not_of(' ', 10);
    // Midnight counts as no time: "2019-06-03 00:00:00" gives "2019-06-03". Any other remainder is
    // kept, so such a text does not equal a plain date and the check reports a date difference.
    if (rest != std::string::npos && text.substr(rest) != "00:00:00") return text;  // a time of day
    return text.substr(0, 10);
}

}  // namespace

std::optional<QrFields> ParseQrText(const std::string& text) {
    std::vector<std::string> fields;
    SplitStringByStr(text, ",", fields);
    if (fields.size() < 8) return std::nullopt;
    const std::string& date = fields[5];
    // Turns "20190603" into "2019-06-03". A short date is not refused here: an empty one becomes
    // "--", which DatePart rejects later.
    return QrFields{fields[2], fields[3], fields[4], Piece(date, 0, 4) + "-" + Piece(date, 4, 2) + "-" + Piece(date, 6, 2)};
}

QrInputResult HandleQrInput(ScanDialogs& dialogs, MarkingTarget& target, const std::string& text) {
    if (auto fields = ParseQrText(text)) {
        // The result is not passed on: a text that could be split counts as Checked even if the
        // check ended before the lookup.
        HandleQrFields(dialogs, target, *fields);
        return QrInputResult::Checked;
    }
    if (!dialogs.Ask(kUnreadableHeading, kUnreadableText, "插入", "取消")) return QrInputResult::Kept;
    RunInsertDialog(dialogs, target, ScanGunInsertTexts(), {}, "");
    return QrInputResult::Inserted;
}

bool HandleQrFields(ScanDialogs& dialogs, MarkingTarget& target, const QrFields& fields) {
    // Taken before any dialog opens, so a direct marking stores the time of the scan.
    // RunInsertDialog takes its own time.
    const std::string time = ReceiptTimeNow();
    std::string amount = fields.amountField;
    // Brings the amount to two decimals, "1,234.5" to "1234.50", because it is compared with
    // row->je as text below.
    if (auto text = AmountText(fields.amountField); text) {
        amount = *text;
    } else {
        if (!dialogs.Ask(kUnreadableHeading, kUnreadableText, "插入", "取消")) return false;
        RunInsertDialog(dialogs, target, ScanGunInsertTexts(), {}, "");
    }
    const RunTexts texts = ScanGunCorrectionTexts();
    InvoiceValues values{fields.code, fields.number, amount, fields.date};
    try {
        auto row = LookupInvoice(values.code, values.number);
        if (!row) {
            RunInsertDialog(dialogs, target, texts, values, texts.notFound);
            return true;
        }
        // With an empty code the lookup went by number alone. The marking updates match on code
        // and number, so the code must be filled in from the row first.
        if (values.code.empty()) values.code = row->fpdm;
        // DatePart throws for a text that is no date. That happens before any marking, so the
        // catch below leaves the invoice unchanged and the method still returns true.
        bool dateDiffers = DatePart(values.date) != DatePart(row->kprq);
        bool amountDiffers = values.amount != row->je;
        if (dateDiffers || amountDiffers) {
            RunInsertDialog(dialogs, target, texts, values,
                            dateDiffers && amountDiffers ? texts.bothDiffer
                            : dateDiffers                ? texts.dateDiffers
                                                         : texts.amountDiffers);
            return true;
        }
        ApplyMarkingRules(dialogs, target, *row, values.code, values.number, time);
    } catch (...) {
        // A date that is no date or a database error ends the check without a message.
    }
    return true;
}

// The record's texts are converted from GBK to UTF-8 first. "1,234.50" becomes "1234.50" and, with
// "-" as separator, "20190603" becomes "2019-06-03"; missing digits leave empty pieces between the
// separators.
InvoiceValues RecognisedValues(const std::uint8_t* record, const std::string& separator) {
    auto text = [&](platform::recognition::Field field) {
        return platform::text::GbkToUtf8(platform::recognition::GetText(record, field));
    };
    std::string date = text(rr::kDate);
    std::string amount;
    for (char c : text(rr::kAmount))
        if (c != ',') amount += c;
    return {text(rr::kCode), text(rr::kNumber), amount,
            Piece(date, 0, 4) + separator + Piece(date, 4, 2) + separator + Piece(date, 6, 2)};
}

// Unlike HandleQrFields this takes the recognised amount and date as they are, without normalising
// them. The first message names the recognition result and is built here, while `texts` supplies
// the messages of later retries inside RunInsertDialog.
void HandleScanRecord(ScanDialogs& dialogs, MarkingTarget& target, const InvoiceValues& recognised) {
    const std::string time = ReceiptTimeNow();
    const RunTexts texts = ScannerCorrectionTexts();
    const std::string tip = "温馨提示：";
    auto mismatch = [&](const std::string& what) {
        return tip + "以下发票识别信息，" + what + "，可手工修正后点击'确定'重试，点击'取消'继续扫描。";
    };
    InvoiceValues values = recognised;
    try {
        auto row = LookupInvoice(values.code, values.number);
        if (!row) {
            RunInsertDialog(dialogs, target, texts, values,
                            tip + "未找到以下发票信息，可手工修正以下识别结果，点击'确定'重试，点击'取消'继续扫描。");
            return;
        }
        if (values.code.empty()) values.code = row->fpdm;
        // The scanner compares texts: a date with a time of day, or "12.5" against "12.50", differs.
        std::string shownDate = row->kprq;
        // 10 characters of date and 9 of " 00:00:00" make 19; only this exact form is cut back to
        // the date, so any other time of day remains a difference.
        if (shownDate.size() == 19 && shownDate.compare(10, 9, " 00:00:00") == 0) shownDate.resize(10);
        bool dateDiffers = values.date != shownDate;
        bool amountDiffers = values.amount != row->je;
        if (dateDiffers || amountDiffers) {
            RunInsertDialog(dialogs, target, texts, values,
                            dateDiffers && amountDiffers ? mismatch("两者（金额、开票日期）都不一致")
                            : dateDiffers                ? mismatch("与开票日期比对结果不一致")
                                                         : mismatch("与金额比对结果不一致"));
            return;
        }
        // Reached only when the invoice was found and both texts agree; otherwise the marking is
        // left to the dialog run.
        ApplyMarkingRules(dialogs, target, *row, values.code, values.number, time);
    } catch (...) {
        // A database error or a status that is no number ends the check without a message.
    }
}

}  // namespace quarn
