// The transfer of the batch submission window: the selected invoices written into an RZ00100 file,
// zipped or packed with the enterprise key file, then uploaded (network) or handed to a folder or
// removable disk; an upload is archived under "SEND" and recorded in the sent-file log with the keys
// of the batch's invoices; the operation log gets a line, the operator a summary, and every row one
// more submission. Only an upload the service accepted (code 0) counts: any other answer stops with
// its message, and nothing is logged or marked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DbDateTime.h"
#include "velto/results/rules/PilaxRules.h"
#include "velto/service/BatchTransfer.h"
#include "velto/service/MessageIcon.h"
#include "velto/service/RemovableDisk.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::results {

enum class PilaxTransfer { Network = 1, Disk = 2 };

struct BatchSubmitRequest {
    PilaxTransfer mode = PilaxTransfer::Network;
    std::string folder;          // the chosen folder as typed ("A:" and "B:" name the removable disk)
    bool encryptedDisk = false;  // "导出加密格式文件"
};

struct BatchSubmitEnvironment {
    Tdbm& module;
    const SysParams& sys;  // enterprise folder, taxpayer, name, server address, switches
    BatchTransferClient& client;
    // The acceptance framework's batch upload (path, server address): 0 or its code.
    std::function<int(const std::string& path, const std::string& address)> frameworkUpload;
    // Message boxes (text, caption, icon).
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> message;
    // Shows or hides the "uploading" panel.
    std::function<void(bool visible)> uploadPanel;
    RemovableMedia media;
    platform::db::DbDateTime now;
};

enum class BatchSubmitOutcome {
    Stopped,       // stopped before an upload; the transfer button stays disabled
    UploadFailed,  // the upload was refused or failed; the transfer button is enabled again
    Done,          // written, sent, logged and marked: the window closes
};

struct BatchSubmitResult {
    BatchSubmitOutcome outcome = BatchSubmitOutcome::Stopped;
    std::string finalPath;    // the packed file, the uploaded zip before its move, or the disk target
    std::string sentFileName; // the uploaded or packed file's name
    int rows = 0;             // invoices written
    std::vector<std::string> keys;
    std::vector<LeftOutInvoice> leftOut;  // rows without an issue date, not written
    // Set when the folder text must change (a floppy named for a network transfer).
    std::string replacementFolder;
};

// The file names of one transfer, from the taxpayer number and the time stamp.
std::string BatchBaseName(const std::string& nsrsbh, const platform::db::DbDateTime& stamp);
// Whether a folder text names the removable disk (drive A: or B:).
bool IsRemovableDrive(const std::string& folder);

// Runs the transfer over the rows of `rows` (the window's query, in its order).
BatchSubmitResult WriteBatchFile(const BatchSubmitRequest& request, BatchSubmitEnvironment& env,
                                 platform::db::DataSet& rows);

// One more submission for every invoice key, in one transaction; in an area whose code begins with
// "GD" also RZJG 4 and RZSJ `now`. Throws DbError (nothing is marked then).
void MarkSubmitted(Tdbm& module, const std::vector<std::string>& keys, bool areaGD, const platform::db::DbDateTime& now);

// The message of an upload code that stops the transfer; empty for 0.
std::string UploadCodeMessage(int code, MessageIcon* icon = nullptr);

}  // namespace velto::results
