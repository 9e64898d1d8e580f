// Loading of the spreadsheet library per call, with the data crossing as its two small interfaces.
#include "quarn/app/SheetWrappers.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "excelinterface/ExcelInterface.h"
#include "platform/db/DataSet.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {

using ExportFn = std::int32_t (*)(const char*, excelinterface::ExportRows*);
using ImportFn = std::int32_t (*)(const char*, excelinterface::ImportLines*);

// A dataset as the library reads it: yes/no columns as "True"/"False", dates without a midnight time.
class DataSetRows final : public excelinterface::ExportRows {
public:
    explicit DataSetRows(platform::db::DataSet& rows) : rows_(rows) {}
    bool Eof() const override { return rows_.Eof(); }
    void Next() override { rows_.Next(); }
    // False means only that the column is missing. A null value still returns true with an empty
    // text, so the library can tell an absent column from an empty cell.
    bool FieldText(const char* name, std::string& text) const override {
        if (rows_.FieldIndex(name) < 0) return false;
        const platform::db::DbValue& value = rows_.Value(name);
        if (platform::db::DbIsNull(value)) {
            text.clear();
        } else if (IsYesNoColumn(name)) {
            text = platform::db::DbValueInteger(value) != 0 ? "True" : "False";
        } else {
            text = platform::db::DbValueText(value);
            // Only a text of exactly 19 characters whose last nine are a midnight time is cut:
            // "2024-03-01 00:00:00" becomes "2024-03-01", while "2024-03-01 08:30:00" stays whole.
            if (text.size() == 19 && text.compare(10, 9, " 00:00:00") == 0) text.resize(10);
        }
        return true;
    }
    // A null counts as 0 and still returns true; false again means that the column is missing.
    bool FieldNumber(const char* name, double& number) const override {
        if (rows_.FieldIndex(name) < 0) return false;
        const platform::db::DbValue& value = rows_.Value(name);
        number = platform::db::DbIsNull(value) ? 0 : platform::db::DbValueNumber(value);
        return true;
    }

private:
    // Borrowed from the caller and not copied: Next moves the caller's own dataset, which must
    // outlive this object and is left wherever the library stopped reading.
    platform::db::DataSet& rows_;
};

class ListLines final : public excelinterface::ImportLines {
public:
    explicit ListLines(std::vector<std::string>& lines) : lines_(lines) {}
    void Clear() override { lines_.clear(); }
    // Lines arrive from the library in GBK and are kept in UTF-8, the reverse of the conversion
    // the file name gets on its way in.
    void Add(const std::string& line) override { lines_.push_back(platform::text::GbkToUtf8(line)); }

private:
    std::vector<std::string>& lines_;
};

// Holds the loaded library for the length of one call. Function pointers from Find are valid only
// while this object lives, and it must not be copied, since each copy would close the same handle.
struct Library {
    // RTLD_NOW resolves the library's functions at load time, so an unresolved one gives a null
    // handle here instead of ending the program in the middle of an export. RTLD_LOCAL keeps its
    // symbols from serving libraries loaded later.
    explicit Library(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) lastFailure = "找不到表格程序库：" + path;
    }
    ~Library() {
        if (handle) dlclose(handle);
    }
    // Call it only with a non-null handle: dlsym takes a null one as a search through the whole
    // program, so a function of the same name from elsewhere could be found.
    void* Find(const std::string& path, const char* name) const {
        void* found = dlsym(handle, name);
        if (!found) lastFailure = "表格程序库" + path + "中没有函数" + name;
        return found;
    }
    void* handle;
    // Static, because callers ask for the cause after the Library object is gone, and per thread,
    // so that calls on different threads do not overwrite each other's text.
    static thread_local std::string lastFailure;
};
thread_local std::string Library::lastFailure;

// The folder of the program or library this code is part of (Quarn itself, or libPelgo.so).
std::string OwnFolder() {
    Dl_info info{};
    std::error_code ec;
    std::filesystem::path own;
    // The address of this very function tells which loaded file holds the code, so the answer
    // differs between the program and a library that contains it.
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) != 0 && info.dli_fname != nullptr)
        own = std::filesystem::canonical(info.dli_fname, ec);
    // The program itself may be named by a path relative to a folder it has left, or not at all.
    if (own.empty() || ec) own = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string() : own.parent_path().string() + "/";
}

}  // namespace

std::string SheetLibraryPath(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(appPath + name, ec)) return appPath + name;
    // The data folder may be apart from the installation: the library installed beside the program.
    std::string installed = OwnFolder() + name;
    // When OwnFolder fails it returns an empty text and installed equals the bare name, which
    // would be looked up in the current folder; the comparison with name rules that out.
    if (!installed.empty() && installed != name && std::filesystem::exists(installed, ec)) return installed;
    // Found in neither place: the program folder's path is returned all the same, so the load
    // fails and the failure text names that path.
    return appPath + name;
}

std::string LastSheetFailure() { return Library::lastFailure; }

int CallSheetExport(const std::string& libraryPath, const char* exportName, const std::string& fileName,
                    platform::db::DataSet& rows) {
    // Starting from -2 makes each early return, and an exception thrown before the library has
    // answered, report the same general failure.
    int result = -2;
    Library::lastFailure.clear();
    try {
        // Declared before the data adapter and the function pointer, so it is destroyed after them
        // and the library stays loaded until the call is over.
        Library library(libraryPath);
        if (!library.handle) return result;
        auto function = reinterpret_cast<ExportFn>(library.Find(libraryPath, exportName));
        if (!function) return result;
        DataSetRows data(rows);
        result = function(platform::text::Utf8ToGbk(fileName).c_str(), &data);
        // Only -2 gets a cause here; other negative results, such as -1, leave lastFailure empty
        // and are told apart by their number.
        if (result == -2) Library::lastFailure = "文件无法写入：" + fileName;
    } catch (const std::exception& e) {
        Library::lastFailure = e.what();
    } catch (...) {
    }
    return result;
}

int CallSheetImport(const std::string& libraryPath, const std::string& fileName, std::vector<std::string>& lines) {
    int result = -2;
    Library::lastFailure.clear();
    try {
        Library library(libraryPath);
        if (!library.handle) return result;
        auto function = reinterpret_cast<ImportFn>(library.Find(libraryPath, "DRFromXls"));
        if (!function) return result;
        ListLines list(lines);
        // The caller's lines are emptied only if the library calls Clear. When the load or the
        // lookup fails they keep what they held before.
        result = function(platform::text::Utf8ToGbk(fileName).c_str(), &list);
        if (result == -2) Library::lastFailure = "文件无法读取：" + fileName;
    } catch (const std::exception& e) {
        Library::lastFailure = e.what();
    } catch (...) {
    }
    return result;
}

int DCToXls(const std::string& fileName, platform::db::DataSet& rows) {
    return CallSheetExport(SheetLibraryPath(kSheetLibraryName), "DCToXls", fileName, rows);
}

int MXDCToXls(const std::string& fileName, platform::db::DataSet& rows) {
    // The export is spelled with a capital L, unlike this function's name. The lookup is
    // case-sensitive, so the spelling must stay.
    return CallSheetExport(SheetLibraryPath(kSheetLibraryName), "MXDCToXLs", fileName, rows);
}

int DRFromXls(const std::string& fileName, std::vector<std::string>& lines) {
    return CallSheetImport(SheetLibraryPath(kSheetLibraryName), fileName, lines);
}

// Ask on the thread that made the export and before its next spreadsheet call, which clears the
// cause.
std::string SheetExportMessage(int result) {
    if (result >= 0) return "导出成功";
    if (result == -1) return "启动 Excel 出错, 可能是没有安装Excel";
    std::string cause = LastSheetFailure();
    return cause.empty() ? "导出失败" : "导出失败：" + cause;
}

// Success and unlisted codes give an empty text, so unlike SheetExportMessage there is no wording
// for a successful import.
std::string SheetImportMessage(int result) {
    switch (result) {
        case -1: return "启动 Excel 出错, 可能是没有安装Excel";
        case -2: {
            std::string cause = LastSheetFailure();
            return cause.empty() ? "导入失败" : "导入失败：" + cause;
        }
        case -3: return "导入文件数据非法";
        case -4: return "导入文件中数据为空";
        default: return {};
    }
}

}  // namespace quarn
