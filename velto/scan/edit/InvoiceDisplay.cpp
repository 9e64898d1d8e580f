/*
 * Builds a display plan from the invoice record, its detail record and two strings of check marks,
 * changing none of them. PlanInvoiceDisplay fills the plain fields first, then settles the cipher
 * layout from the cipher's length and the codes flag, and only then cuts the cipher into rows,
 * because the row length comes from that layout.
 */
#include "velto/scan/edit/InvoiceDisplay.h"

#include "platform/text/TextCodec.h"
#include "velto/scan/edit/FieldKeys.h"
#include "velto/records/FieldChecks.h"

namespace velto::scan::edit {

namespace {

using platform::text::GbkToUtf8;

// Red is the default: only "Y" at this position clears it, and a string too short to reach the
// position leaves the field red.
bool FlagRed(const std::string& flags, std::size_t i) { return i >= flags.size() || flags[i] != 'Y'; }
// The same default with another mark: only "0" clears the red.
bool MarkRed(const std::string& marks, std::size_t i) { return i >= marks.size() || marks[i] != '0'; }

std::string FirstTwo(const std::string& t) { return t.substr(0, 2); }

}  // namespace

std::string FixedFieldText(const RecognitionRecord& record, std::size_t offset, std::size_t width) {
    const unsigned char* p = record.Data() + offset;
    std::size_t n = 0;
    while (n < width && offset + n < RecognitionRecord::kSize && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string SheetImagePath(const RecognitionRecord& record) {
    std::string path = record.SourceImagePath();
    return path.empty() ? record.TempImagePath() : path;
}

bool ReadByEngine(const RecognitionRecord& record) { return !record.TempImagePath().empty(); }

InvoiceDisplayPlan PlanInvoiceDisplay(const RecognitionRecord& record, const InvoiceDetailRecord& detail,
                                      const std::string& fieldFlags, const std::string& bdjg,
                                      bool machineDoubtful) {
    InvoiceDisplayPlan plan;
    plan.hasImagePath = !SheetImagePath(record).empty();

    const std::string code = record.Code();
    plan.title = GbkToUtf8(RegionNameOfInvoiceCode(code)) + "增值税专用发票";
    auto field = [&](const std::string& gbk, std::size_t flag) { return ShownText{GbkToUtf8(gbk), FlagRed(fieldFlags, flag)}; };
    plan.code = field(code, kCodeFlag);
    plan.number = field(record.Number(), kNumberFlag);
    plan.buyerId = field(record.BuyerId(), kBuyerIdFlag);
    plan.sellerId = field(record.SellerId(), kSellerIdFlag);
    plan.amount = field(record.Amount(), kAmountFlag);
    plan.tax = field(record.Tax(), kTaxFlag);

    // Mark 0 belongs to the seller and mark 1 to the buyer; goods line i uses mark i + 2, so the
    // seven lines read marks 2 to 8.
    plan.buyerName = {platform::text::Utf16ToUtf8(detail.BuyerName()), MarkRed(bdjg, 1)};
    plan.sellerName = {platform::text::Utf16ToUtf8(detail.SellerName()), MarkRed(bdjg, 0)};

    // Display resets the layout to 84 characters before looking at the cipher.
    CipherLayout& layout = plan.layout;
    const std::string cipher = record.Cipher();
    if (cipher.size() <= 84) {
        layout.cipher84 = 1;
        layout.length = 84;
    } else {
        layout.cipher84 = 0;
        layout.length = static_cast<int>(cipher.size());
    }

    plan.hasCodes = record.Flags() > 0;
    if (plan.hasCodes) {
        for (int n = 0; n < kShownGoodsLines; ++n) {
            const auto i = static_cast<std::size_t>(n);
            plan.goods[i] = {platform::text::Utf16ToUtf8(detail.LineName(i)), platform::text::Utf16ToUtf8(detail.LineUnit(i)),
                             GbkToUtf8(detail.LineQuantity(i)), MarkRed(bdjg, i + 2)};
        }
        // An invoice with goods lines never takes the 84-character layout.
        layout.cipher84 = 0;
    }

    int start = 0;
    // A length above 84 other than 108 or 112, such as 100, matches no branch, so rowsFilled stays
    // false and the rows stay empty.
    if (layout.cipher84 == 1) {
        layout.rowLength = 21;
        plan.rowsFilled = true;
    } else if (layout.length == 108) {
        if (!plan.hasCodes) {
            Set108Box(layout, true);
        } else {
            // Only the row length is set here; the 108 box stays unticked and the machine editor's
            // flags stay untouched.
            layout.rowLength = 27;
        }
        plan.rowsFilled = true;
    } else if (layout.length == 112) {
        const std::string machine = GbkToUtf8(record.MachineNumber());
        plan.machineFilled = true;
        // The length is taken from the GBK bytes, before conversion, and any size but 12 shows
        // red.
        plan.machine = {machine, machineDoubtful || record.MachineNumber().size() != 12};
        SetMachineBox(layout, true);
        plan.rowsFilled = true;
    }
    if (plan.rowsFilled) {
        for (int r = 0; r < 4; ++r, start += layout.rowLength) {
            const auto from = static_cast<std::size_t>(start);
            // The test keeps substr from throwing when start lies past the end: 50 characters in
            // rows of 21 give rows of 21, 21 and 8 and an empty one.
            plan.rows[static_cast<std::size_t>(r)] = from < cipher.size() ? cipher.substr(from, static_cast<std::size_t>(layout.rowLength)) : "";
        }
    }
    plan.rowsRed = FlagRed(fieldFlags, kCipherFlag);

    const std::string yy = FixedFieldText(record, 156, 2);
    plan.century = std::string(CenturyOfYear(yy));
    const bool dateRed = FlagRed(fieldFlags, kDateFlag);
    plan.year = {FirstTwo(yy), dateRed};
    plan.month = {FirstTwo(FixedFieldText(record, 158, 2)), dateRed};
    // Up to four bytes are read from offset 160, but only the first two are shown.
    plan.day = {FirstTwo(FixedFieldText(record, 160, 4)), dateRed};
    return plan;
}

}  // namespace velto::scan::edit
