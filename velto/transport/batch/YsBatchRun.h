// The batch run of the transport batch window's commit button: the documents of the listed invoices
// sent through the acceptance platform (one service per kind) or the posting library, each failed
// call reported with its own caption, each reply imported, and what the grid and the commit button
// show afterwards. Message boxes are handed back in order for the window to show.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/batch/YsBatchDocuments.h"
#include "velto/transport/batch/YsBatchReplies.h"

namespace velto::transport {

// The platform's batch calls (FreightBatchUpload / FreightBatchDownload by default): the request file
// in, the reply file out; 0, or the framework's code with its error text in `errorText`.
using FreightBatchCall = std::function<int(const std::string& requestFile, const std::string& replyFile,
                                           std::string& errorText, const std::string& address,
                                           const std::string& serviceId)>;

struct YsBatchTransports {
    FreightBatchCall upload;
    FreightBatchCall download;
    // The transports the program uses.
    static YsBatchTransports Default();
};

// The platform's services per kind.
inline constexpr char kHyService[] = "kvz_rz_hyfp";
inline constexpr char kJdcService[] = "kvz_rz_jdcfp";

// Captions of failed calls.
inline constexpr char kHyUploadFailed[] = "受理平台版货运发票上传出错";
inline constexpr char kJdcUploadFailed[] = "受理平台版机动车发票上传出错";
inline constexpr char kPostingUploadFailed[] = "非受理平台机动车发票上传出错";
inline constexpr char kHyReceiptFailed[] = "受理平台版，货运发票批量接收认证结果失败";
inline constexpr char kJdcReceiptFailed[] = "受理平台版，机动车发票批量接收认证结果失败";
inline constexpr char kPostingReceiptFailed[] = "非受理平台版，货运类发票批量接收认证结果失败";

struct YsBatchRunOutcome {
    std::vector<Notice> notices;
    bool disableCommit = false;
    // What the grid lists afterwards; none leaves it as it is.
    std::optional<YsSelection> grid;
    // Calls made, in order (service ids for the platform, "UPFPXX"/"JGCX" for the posting library).
    std::vector<std::string> calls;
};

// Runs one batch of `mode` (1 upload, 2 receipt) over the invoices the last query listed, as they
// stand in the table now. `settings.transportUrl` must already hold the service address (the
// certification server's when the transport server's is empty). `today` dates platform-upload rows
// that arrive without a date.
YsBatchRunOutcome RunYsBatch(platform::db::Database& db, int mode, const std::vector<YsBatchInvoice>& invoices,
                             const TransportSettings& settings, const YsBatchTransports& transports,
                             std::chrono::year_month_day today);

}  // namespace velto::transport
