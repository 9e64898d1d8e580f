/*
 * Builds a spreadsheet view over the open query dataset. Titles and row count are fixed at once,
 * but cells are read through the dataset's cursor when the sheet is written, so the dataset must
 * outlive the sheet.
 */
#include "velto/transport/query/YsExcel.h"

#include "platform/db/DataSet.h"
#include "velto/transport/query/YsQuery.h"

namespace velto::transport {

platform::sheet::TextSheet YsExcelSheet(platform::db::DataSet& rows, bool motorVehicle) {
    platform::sheet::TextSheet sheet;
    sheet.titles = YsColumnTitles(motorVehicle);
    sheet.titles.pop_back();  // 税控码 is not exported
    sheet.rowCount = rows.Active() ? static_cast<std::size_t>(rows.RecordCount()) : 0;
    sheet.cell = [&rows](std::size_t row, std::size_t column) -> std::string {
        // Column 0 moves the cursor and the other columns read where it stands, so a row must be
        // asked for from column 0 onwards.
        if (column == 0) rows.MoveTo(static_cast<int>(row));
        const std::string field = kYsFields[column];
        if (column == 0) return rows.IsNull(field) ? std::string() : CertResultLook(static_cast<int>(rows.AsInteger(field))).text;
        if (column == 1) return FplxDisplayText(rows.AsString(field));
        return rows.AsString(field);
    };
    return sheet;
}

}  // namespace velto::transport
