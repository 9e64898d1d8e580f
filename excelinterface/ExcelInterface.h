// The spreadsheet library ExcelInterface_Quarn (libExcelInterface_Quarn.so): three exports with C
// linkage that Quarn (and the service library Pelgo) load for each single call. The rows to write and
// the lines read cross the boundary as the two small interfaces below, so neither side depends on
// the other's classes; both are built with the same compiler and standard library.
#pragma once

#include <cstdint>
#include <string>

namespace excelinterface {

// Rows to export, read from the current one to the end (the export leaves them at the end).
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The field's text as the data shows it (UTF-8): dates "yyyy-mm-dd" (with " hh:mm:ss" when the time
    // is not midnight), yes/no fields "True"/"False", empty for a null. False for an unknown field.
    virtual bool FieldText(const char* name, std::string& text) const = 0;
    // The field's value as a number; false for an unknown field, 0 for a null.
    virtual bool FieldNumber(const char* name, double& value) const = 0;
};

// The staging statements an import produces, one per accepted row.
class ImportLines {
public:
    virtual ~ImportLines() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& line) = 0;
};

}  // namespace excelinterface

extern "C" {

// Selection list: 0 saved, -2 saving failed. File names are GBK.
std::int32_t DCToXls(const char* fileName, excelinterface::ExportRows* data);
// Confirmed-invoice list: 0 saved, -2 saving failed.
std::int32_t MXDCToXLs(const char* fileName, excelinterface::ExportRows* data);
// Reads a selection list into "insert into drb values (...)" lines: the number of data rows (skipped
// ones included), -2 reading failed, -3 the name or the header is not usable, -4 no row.
std::int32_t DRFromXls(const char* fileName, excelinterface::ImportLines* lines);

}
