// The month folders of the daily logs ("LOG/yyyy-mm"): those two or more months old are deleted at
// start-up, the current and the previous month stay, and so does anything that is not such a folder.
#pragma once

#include <string>

namespace velto {

// True when `name` is a month folder name ("yyyy-mm", 7 characters) two or more months before
// year/month (month 1-12). Names that do not read as a year and a month are never old.
bool IsOldLogFolder(const std::string& name, int year, int month);

// Deletes every old month folder directly inside `folder` (nothing when it does not exist). Only
// real folders count: files and links with a month name stay.
void PruneOldLogFolders(const std::string& folder, int year, int month);
// The same with today's date.
void PruneOldLogFolders(const std::string& folder);

// Deletes a folder with everything in it; what cannot be deleted stays, quietly. Links inside are
// removed as links, never followed.
void DeleteFolderTree(const std::string& folder);

}  // namespace velto
