// The folder of one enterprise under the data folder: named by its taxpayer number, holding its own
// database (made from the schema with only its own enterprise row, never a copy of the program
// database with other enterprises' accounts), the four mapping and style files from the program
// folder, and the working sub-folders.
#pragma once

#include <string>
#include <vector>

namespace velto {

struct EnterpriseInfo {
    std::string nsrsbh;
    std::string name;
    std::string address;
    std::string telephone;
};

// The files copied from the program folder into each enterprise folder, replacing older copies.
const std::vector<std::string>& EnterpriseTemplateFiles();
// The working sub-folders of an enterprise folder, in the order they are made.
const std::vector<std::string>& EnterpriseSubFolders();

// A taxpayer number names a folder of the program, so it must not lead anywhere else: letters and
// digits only, not empty. A launcher's number must also have the 15 to 20 characters of a real one.
bool IsEnterpriseFolderName(const std::string& nsrsbh);
bool IsLauncherTaxpayerNumber(const std::string& nsrsbh);

// `parentFolder` + taxpayer number + "/".
std::string EnterpriseFolderPath(const std::string& parentFolder, const std::string& nsrsbh);

// Makes the folder and, when the folder has no database yet, its database under `databasePassword`
// with its RZ_QYINFO row and the network and certification settings row of the program database in
// `parentFolder` (when there is one); copies the template files from `templateFolder` when they exist there (none for an empty
// `templateFolder`); makes
// the sub-folders when `makeSubFolders`. A folder or file that cannot be made or copied is passed
// over (the database opened later is the one that exists). Throws DbError for the database, and
// std::invalid_argument for a number that is no folder name.
void PrepareEnterpriseFolder(const std::string& parentFolder, const std::string& templateFolder,
                             const EnterpriseInfo& info, const std::string& databasePassword, bool makeSubFolders);

// Makes each missing sub-folder of an enterprise folder.
void MakeEnterpriseSubFolders(const std::string& enterpriseFolder);

}  // namespace velto
