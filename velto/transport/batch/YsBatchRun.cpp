// Batch upload and receipt runs of transport and motor-vehicle invoices.
#include "velto/transport/batch/YsBatchRun.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/db/DbError.h"
#include "platform/net/PostData.h"
#include "platform/text/TextCodec.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/RequestEncoding.h"

namespace velto::transport {

namespace {

constexpr char kCaption[] = "系统提示";

std::string ReadWholeFile(const std::string& path) {
    // Binary mode keeps the bytes as received, which matters because ParseYsReply works out the
    // encoding from them. A file that cannot be opened throws, and RunYsBatch turns that into a
    // notice.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteDocument(const std::string& path, const std::string& bytes) {
    WriteBufferToFile(path, bytes.data(), bytes.size());
}

// One importer: the reply read and checked whole, then applied. A database error is shown with the
// database's message and then the importer's own; any other refusal with the importer's message.
// Either way the run goes on; the grid lists what was imported.
struct Importer {
    // The importer holds references, so the database and the outcome must outlive it. Notices and
    // grid go straight into the outcome of the run.
    platform::db::Database& db;
    std::chrono::year_month_day today;
    YsBatchRunOutcome& out;

    bool Import(const std::string& replyBytes, YsReplyLayout layout, const YsUploadedLists* lists = nullptr,
                YsKind kind = YsKind::Hy) {
        bool upload = layout == YsReplyLayout::PlatformUpload || layout == YsReplyLayout::PostingUpload;
        const char* message = upload ? kYsUploadReplyError : kYsResultReplyError;
        std::vector<YsReplyRow> rows;
        std::string error;
        // Nothing has been written to the database when a reply is refused here, and the user sees
        // the importer's general message.
        if (!ParseYsReply(replyBytes, layout, rows, &error, lists, kind)) {
            out.notices.push_back({message, kCaption, MessageIcon::Error});
            return false;
        }
        try {
            YsImportResult result = ImportYsReply(db, layout, rows, today);
            // A successful import replaces the grid of an earlier one, while a failed import
            // leaves it as it was.
            out.grid = result.listed;
            return true;
        } catch (const platform::db::DbError& e) {
            out.notices.push_back({e.what(), "", MessageIcon::Error});
            out.notices.push_back({message, kCaption, MessageIcon::Error});
            return false;
        }
    }
};

std::string ServiceUrl(const TransportSettings& s) { return s.transportUrl + "/WlrzYsfpControlServlet"; }

// Posts an encoded document; true with the reply bytes, false with the failure text.
bool Post(const TransportSettings& s, const std::string& document, std::string& reply) {
    // The reply parameter has two uses: on failure it carries the text to show, so a caller must
    // check the result before parsing it.
    std::string encoded;
    if (!EncodeRequestText(document, encoded)) {
        reply = "请求加密失败：未配置认证服务公钥";
        return false;
    }
    std::string body = "ENCODE=" + encoded;
    platform::net::PostingSettings posting;
    posting.proxyUser = s.proxyUser;
    posting.proxyPassword = s.proxyPassword;
    posting.connectTimeoutMs = s.connectTimeoutMs;
    posting.totalTimeoutMs = s.totalTimeoutMs;
    // The converted taxpayer number and the URL are kept in local variables because PostData
    // receives raw pointers to their characters, which must stay valid during the call.
    std::string taxpayer = platform::text::Utf8ToGbk(s.taxpayerNumber);
    std::string url = ServiceUrl(s);
    unsigned char status = platform::net::PostData(posting, taxpayer.c_str(), "", "", url.c_str(), s.proxyHost.c_str(),
                                                   s.proxyPort, body.c_str(), reply, "", "");
    return (status & 0xFF) == platform::net::kPostOk;
}

void UploadOnPlatform(Importer& importer, const std::vector<YsBatchInvoice>& invoices, const TransportSettings& s,
                      const YsBatchTransports& transports, YsBatchRunOutcome& out) {
    YsUploadedLists lists;
    // Both documents are built before anything is sent, so an invoice that cannot be written stops
    // the run before either service is called. The shared lists keep the two kinds in separate
    // vectors.
    YsDocument hy = BuildYsUploadXml(YsKind::Hy, invoices, s.taxpayerNumber, lists);
    YsDocument jdc = BuildYsUploadXml(YsKind::Jdc, invoices, s.taxpayerNumber, lists);
    struct Call {
        // This is a reference, so the two documents above must live as long as the calls array.
        const YsDocument& document;
        const char* service;
        const char* caption;
        YsKind kind;
        // The start value counts as a failure; only 0 from the transport marks a call as passed.
        int result = -1;
        std::string errorText;
        std::string reply;
    };
    Call calls[] = {{hy, kHyService, kHyUploadFailed, YsKind::Hy, -1, {}, {}},
                    {jdc, kJdcService, kJdcUploadFailed, YsKind::Jdc, -1, {}, {}}};
    for (Call& call : calls) {
        // Nothing is sent for a kind without invoices or for a document that BuildYsUploadXml
        // refused because of a tax rate.
        if (call.document.count <= 0) continue;
        PrivateFile request(call.kind == YsKind::Hy ? "plschyfp" : "plscjdcfp");
        PrivateFile reply(call.kind == YsKind::Hy ? "plscHyfpRet" : "plscJdcfpRet");
        WriteDocument(request.Path(), call.document.bytes);
        out.calls.push_back(call.service);
        call.result = transports.upload(request.Path(), reply.Path(), call.errorText, s.transportUrl, call.service);
        // The reply is copied into memory here because its PrivateFile goes out of scope at the
        // end of this pass, before the second loop needs the content. After a failed call the file
        // is not read.
        if (call.result == 0) call.reply = ReadWholeFile(reply.Path());
    }
    // Importing starts only after both calls are finished, so a failed call for one kind does not
    // keep the other kind's reply from being imported.
    bool anySent = false, allPassed = true;
    for (Call& call : calls) {
        if (call.document.count <= 0) continue;
        anySent = true;
        if (call.result != 0) {
            allPassed = false;
            out.notices.push_back({call.errorText, call.caption, MessageIcon::Error});
        } else {
            // The kind selects which pair of lists the row positions refer to; the wrong one would
            // assign results to other invoices.
            importer.Import(call.reply, YsReplyLayout::PlatformUpload, &lists, call.kind);
        }
    }
    // This replaces the grid the imports set, which would show only the kind imported last. The
    // user sees the listed invoices of both kinds.
    out.grid = UploadedInvoicesSelection(importer.db, lists);
    // The button is disabled only if at least one document was sent and no call failed. With
    // nothing to send, allPassed is still true, which is why anySent is needed. The outcome of the
    // imports plays no part.
    out.disableCommit = anySent && allPassed;
}

void ReceiveOnPlatform(Importer& importer, const std::vector<YsBatchInvoice>& invoices, const TransportSettings& s,
                       const YsBatchTransports& transports, YsBatchRunOutcome& out) {
    YsDocument query = BuildYsResultQueryXml(invoices);
    // All four files live until the function ends, because the replies are read only after both
    // calls are done.
    PrivateFile hyRequest("pljsReqHyfp"), hyReply("pljsHyfp"), jdcRequest("pljsReqJdcfp"), jdcReply("pljsJdcfp");
    WriteDocument(hyRequest.Path(), query.bytes);
    WriteDocument(jdcRequest.Path(), query.bytes);
    std::string hyError, jdcError;
    // Both services are asked before either answer is looked at.
    out.calls.push_back(kHyService);
    int hy = transports.download(hyRequest.Path(), hyReply.Path(), hyError, s.transportUrl, kHyService);
    out.calls.push_back(kJdcService);
    int jdc = transports.download(jdcRequest.Path(), jdcReply.Path(), jdcError, s.transportUrl, kJdcService);
    // A failed freight query ends the run here: its error is the only one reported, and the
    // motor-vehicle reply is not imported.
    if (hy != 0) {
        out.notices.push_back({hyError, kHyReceiptFailed, MessageIcon::Error});
        return;
    }
    // The reply rows name their invoices themselves, so no uploaded lists are passed.
    importer.Import(ReadWholeFile(hyReply.Path()), YsReplyLayout::PlatformResult);
    // The freight results imported above stay in the database and in the grid when only the second
    // query failed.
    if (jdc != 0) {
        out.notices.push_back({jdcError, kJdcReceiptFailed, MessageIcon::Error});
        return;
    }
    importer.Import(ReadWholeFile(jdcReply.Path()), YsReplyLayout::PlatformResult);
    // This is reached only when both queries succeeded; the early returns leave the flag as it
    // was.
    out.disableCommit = true;
}

void RunOnPostingLibrary(Importer& importer, int mode, const std::vector<YsBatchInvoice>& invoices,
                         const TransportSettings& s, YsBatchRunOutcome& out) {
    // Any mode other than kYsUpUpload is treated as a receipt, as in RunYsBatch.
    bool upload = mode == kYsUpUpload;
    YsDocument document = upload ? BuildYsfpUploadXml(invoices) : BuildYsfpResultQueryXml(invoices);
    out.calls.push_back(upload ? "UPFPXX" : "JGCX");
    std::string reply;
    // After a failed post, reply holds the failure text instead of a document, so it goes into the
    // notice and is not parsed.
    if (!Post(s, document.bytes, reply)) {
        out.notices.push_back({reply, upload ? kPostingUploadFailed : kPostingReceiptFailed, MessageIcon::Error});
        return;
    }
    importer.Import(reply, upload ? YsReplyLayout::PostingUpload : YsReplyLayout::PostingResult);
    // A delivered answer is enough to disable the button; the result of the import is not
    // consulted.
    out.disableCommit = true;
}

}  // namespace

YsBatchTransports YsBatchTransports::Default() {
    // Both lambdas pass their arguments on unchanged. RunYsBatch takes the transports as a
    // parameter, so a caller can supply other functions with the same signatures.
    return {[](const std::string& request, const std::string& reply, std::string& error, const std::string& address,
               const std::string& service) { return FreightBatchUpload(request, reply, error, address, service); },
            [](const std::string& request, const std::string& reply, std::string& error, const std::string& address,
               const std::string& service) { return FreightBatchDownload(request, reply, error, address, service); }};
}

YsBatchRunOutcome RunYsBatch(platform::db::Database& db, int mode, const std::vector<YsBatchInvoice>& invoices,
                             const TransportSettings& settings, const YsBatchTransports& transports,
                             std::chrono::year_month_day today) {
    YsBatchRunOutcome out;
    // The importer refers to out, so out has to be declared first, and everything it records
    // appears in the returned outcome.
    Importer importer{db, today, out};
    try {
        // Without the accept framework, both modes go through the posting library and the
        // transports parameter is not used.
        if (!settings.acceptFramework)
            RunOnPostingLibrary(importer, mode, invoices, settings, out);
        else if (mode == kYsUpUpload)
            UploadOnPlatform(importer, invoices, settings, transports, out);
        else
            ReceiveOnPlatform(importer, invoices, settings, transports, out);
    } catch (const std::exception& e) {
        // A file that cannot be written or read ends the run; the commit button stays enabled so the
        // same selection can be sent again.
        out.notices.push_back({e.what(), "", MessageIcon::Error});
        // Notices, calls and grid collected before the exception are kept; only this flag is
        // reset.
        out.disableCommit = false;
    }
    return out;
}

}  // namespace velto::transport
