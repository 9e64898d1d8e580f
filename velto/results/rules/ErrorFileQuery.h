// The error-file query of the batch submission window: for each sent batch the service is asked
// whether it left the file unprocessed; the invoices of every such batch are shown again (found by
// the keys the sent-file log keeps for it) with the time of the upload, and its entry leaves the log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velto/results/rules/PilaxRules.h"
#include "velto/service/BatchTransfer.h"
#include "velto/service/MessageIcon.h"

namespace velto::results {

struct ErrorQueryEnvironment {
    BatchTransferClient& client;
    std::string logPath;  // the enterprise folder's "DATA/SendFileLog.xml"
    std::string nsrsbh;
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> message;
    // Shows a batch's invoices in the grid.
    std::function<void(const SqlQuery& query)> showBatch;
    // In the error query of given files: shows the window modally over the batch just listed.
    std::function<void()> showWindow;
};

enum class ErrorQueryOutcome {
    NoErrorFiles,  // every file was processed (a message in the window's own mode, silent otherwise)
    ErrorFiles,    // at least one batch was listed; its entries left the log
    Ended,         // the service could not answer (1), was not reached, or refused the user: nothing removed
    Failed,        // the log could not be read
};

// The statement of one batch's invoices by their keys, one bound value for the whole list.
SqlQuery BatchInvoicesQuery(const std::vector<std::string>& keys);

// "于yyyy年mm月dd日\nhh时mm分ss秒\n" of the stamp that follows the taxpayer number in a sent file's
// name; nullopt when the name holds no such stamp.
std::optional<std::string> UploadTimeText(const std::string& fileName, const std::string& nsrsbh);

// Runs the query over `files` (the log's entries, in their order, when `fromLog` is set).
ErrorQueryOutcome QueryErrorFiles(ErrorQueryEnvironment& env, bool fromLog, std::vector<std::string> files);

}  // namespace velto::results
