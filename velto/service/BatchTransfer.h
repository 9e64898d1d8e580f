// The batch-transfer service: upload of a batch file, download of the result file that answers it,
// and the question whether an uploaded file was left unprocessed. Callers see the integer codes the
// batch windows turn into messages; the HTTP client below carries the calls to the certification
// server's batch address as form posts answered by a line holding the code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"

namespace velto {

// Codes every implementation answers with besides the service's own.
inline constexpr int kBatchTransferUnreachable = -1;  // no answer, or an answer without a code
inline constexpr int kBatchTransferBadArgument = 6;   // a file or name the client cannot send

class BatchTransferClient {
public:
    virtual ~BatchTransferClient() = default;

    // Uploads the file at `filePath` under `fileName`: 0 received; 1 first log-in (the password must
    // be changed), 2 no such user, 3 wrong password, 4 the file was not received, 5 the service's
    // database failed, 6 bad parameters, -1 no connection; other codes are the service's own.
    virtual int rzUploadData(const std::string& filePath, const std::string& fileName) = 0;
    // Downloads the result file `resultName` into enterpriseFolder + "DATA/RECV/" + resultName: 0 the
    // file is there; 9 (or -960016079) no result for that batch yet; 8 the result file is malformed;
    // other codes refuse the user.
    virtual int rzDownldData(const std::string& enterpriseFolder, const std::string& resultName) = 0;
    // Whether the uploaded file `sentName` was left unprocessed: 0 it was (an error file), 9 it was
    // not, 1 the question cannot be answered now; other codes refuse the user.
    virtual int rzErrorFileQuery(const std::string& sentName) = 0;
};

struct BatchTransferSettings {
    std::string serverUrl;   // the certification server's address, e.g. "https://host:port"
    std::string nsrsbh;      // the enterprise's taxpayer number
    std::string password;    // the enterprise password; never logged
    platform::net::HttpSettings http;  // proxy and time-outs
};

// Paths below the server address.
inline constexpr char kBatchUploadPath[] = "/rzbatch/upload";
inline constexpr char kBatchDownloadPath[] = "/rzbatch/download";
inline constexpr char kBatchErrorQueryPath[] = "/rzbatch/errorquery";

// The code of a batch-transfer answer: its first line as a decimal integer; `rest` receives the bytes
// after that line. -1 when the first line is not such a number.
int BatchReplyCode(std::string_view body, std::string* rest = nullptr);

// True for a name that is a plain file name (no folder part, not "." or ".."), the only names the
// client sends or writes under.
bool IsPlainFileName(const std::string& name);

class HttpBatchTransferClient : public BatchTransferClient {
public:
    explicit HttpBatchTransferClient(BatchTransferSettings settings);

    int rzUploadData(const std::string& filePath, const std::string& fileName) override;
    int rzDownldData(const std::string& enterpriseFolder, const std::string& resultName) override;
    int rzErrorFileQuery(const std::string& sentName) override;

private:
    // Posts the form; the code of the answer's first line (or -1) and the bytes after that line.
    int Exchange(const char* path, const std::string& form, std::string* rest) const;
    std::string Credentials() const;

    BatchTransferSettings settings_;
};

}  // namespace velto
