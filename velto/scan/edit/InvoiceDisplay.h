// What the scan window shows of the current invoice, worked out from the records without widgets:
// each editor's text and whether it is drawn red (by the field flags, the name and goods-line marks,
// the machine number's own length), the cipher layout (84, 108 or 112 characters) and its rows, the
// century before the year and the title with the invoice code's region. Texts are UTF-8.
#pragma once

#include <array>
#include <string>

#include "velto/scan/edit/CipherLayout.h"
#include "velto/records/ScanRecords.h"

namespace velto::scan::edit {

struct ShownText {
    std::string text;
    bool red = false;
    bool operator==(const ShownText&) const = default;
};

struct ShownGoodsLine {
    std::string name, unit, quantity;
    bool red = false;
};

inline constexpr int kShownGoodsLines = 7;

struct InvoiceDisplayPlan {
    std::string title;  // fpmc
    ShownText code, number, year, month, day, buyerId, sellerId, amount, tax;
    ShownText buyerName, sellerName;
    std::string century;  // y2k
    // An invoice whose names and goods lines come from its 2-D codes (marker at 848 above 0).
    bool hasCodes = false;
    std::array<ShownGoodsLine, kShownGoodsLines> goods;
    // The layout after the display's box rules; the rows are filled only when `rowsFilled`.
    CipherLayout layout;
    bool rowsFilled = false;
    std::array<std::string, 4> rows;
    bool rowsRed = false;
    bool machineFilled = false;  // jqbh takes `machine` (112-character cipher)
    ShownText machine;
    bool hasImagePath = false;
};

// The text of a fixed field: bytes from `offset` up to the first zero, at most `width`.
std::string FixedFieldText(const RecognitionRecord& record, std::size_t offset, std::size_t width);

// The image of the sheet shown (GBK path): the file it was read from, else the page the engine left
// at the record's temporary path (a sheet from the scanner has no file of its own). Empty for an
// invoice typed in.
std::string SheetImagePath(const RecognitionRecord& record);

// Whether the engine's reading of the cipher cells (glyphs and confidences) is that of the sheet
// shown: only a sheet the engine has just read carries the engine's page path; a stored invoice
// brought back for verification or correction, and one typed in, carry none.
bool ReadByEngine(const RecognitionRecord& record);

InvoiceDisplayPlan PlanInvoiceDisplay(const RecognitionRecord& record, const InvoiceDetailRecord& detail,
                                      const std::string& fieldFlags, const std::string& bdjg,
                                      bool machineDoubtful = false);

}  // namespace velto::scan::edit
