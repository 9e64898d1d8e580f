// Pruning of the log month folders.
#include "velto/mainwindow/LogFolders.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace velto {

namespace fs = std::filesystem;

namespace {

// The caller guarantees that from + count stays within text; value is meaningful only after true,
// since a non-digit stops the loop partway.
bool ReadNumber(const std::string& text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool IsOldLogFolder(const std::string& name, int year, int month) {
    // Tested first, because the fixed positions read below need all seven characters.
    if (name.size() != 7) return false;
    int folderYear = 0, folderMonth = 0;
    if (!ReadNumber(name, 0, 4, folderYear) || !ReadNumber(name, 5, 2, folderMonth)) return false;
    // Counting in months needs no special case at a year's turn: for 2025/1, "2024-11" gives 24301
    // - 24299 = 2 and is old, "2024-12" gives 1 and stays. Later months come out negative and stay
    // too.
    return (year * 12 + month) - (folderYear * 12 + folderMonth) >= 2;
}

void PruneOldLogFolders(const std::string& folder, int year, int month) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from error, so that an entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        // A link to a folder is not a log folder of ours.
        if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
        if (IsOldLogFolder(it->path().filename().string(), year, month)) DeleteFolderTree(it->path().string());
    }
}

void PruneOldLogFolders(const std::string& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    PruneOldLogFolders(folder, local.tm_year + 1900, local.tm_mon + 1);
}

void DeleteFolderTree(const std::string& folder) {
    std::error_code error;
    // symlink_status examines the path itself, so a link passed as folder is left alone, target
    // included.
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    // remove_all removes links without following them; what it cannot remove stays.
    fs::remove_all(folder, error);
}

}  // namespace velto
