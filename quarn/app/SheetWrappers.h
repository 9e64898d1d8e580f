// Quarn's calls of its spreadsheet library: the library libExcelInterface_Quarn.so is loaded (from the
// program folder, else beside the program) for each single call, its export looked up by name, called and unloaded; every
// failure becomes a result code the callers show.
#pragma once

#include <string>
#include <vector>

namespace platform::db {
class DataSet;
}

namespace quarn {

inline constexpr char kSheetLibraryName[] = "libExcelInterface_Quarn.so";

// The exports' results as full integers; -2 when the library or its export is missing or fails.
int DCToXls(const std::string& fileName, platform::db::DataSet& rows);
int MXDCToXls(const std::string& fileName, platform::db::DataSet& rows);
int DRFromXls(const std::string& fileName, std::vector<std::string>& lines);

// The same calls on a library at `libraryPath` (the service library Pelgo loads its own).
int CallSheetExport(const std::string& libraryPath, const char* exportName, const std::string& fileName,
                    platform::db::DataSet& rows);
int CallSheetImport(const std::string& libraryPath, const std::string& fileName, std::vector<std::string>& lines);

// Where a spreadsheet library of that file name is loaded from: the program folder (appPath) when it
// is there, else the folder the running program or library was installed in.
std::string SheetLibraryPath(const std::string& name);

// Why the last call of this thread failed ("找不到表格程序库：...", a missing function, a file that
// could not be written or read); empty after a call that did not fail before or inside the library.
std::string LastSheetFailure();

// The messages the callers show for a result; a failure names its cause.
std::string SheetExportMessage(int result);
std::string SheetImportMessage(int result);

}  // namespace quarn
