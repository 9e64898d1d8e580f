// The transport query result as a spreadsheet: the grid's columns but the last (税控码), titled by the
// layout, the result and type columns as their display texts, every other cell the field's text.
#pragma once

#include "platform/sheet/ExcelExport.h"

namespace platform::db { class DataSet; }

namespace velto::transport {

// The sheet over the open dataset (rows read in its order when the sheet is written).
platform::sheet::TextSheet YsExcelSheet(platform::db::DataSet& rows, bool motorVehicle);

}  // namespace velto::transport
