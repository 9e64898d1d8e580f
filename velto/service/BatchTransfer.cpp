// The batch-transfer client over HTTP.
#include "velto/service/BatchTransfer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "velto/service/SubmitQuery.h"

namespace velto {
namespace {

// Upload files are batch archives; anything larger is not one.
constexpr std::uintmax_t kMaxUploadBytes = 256u << 20;

// Reads the file whole into `bytes`. The size is taken before opening, so a missing or oversized
// file is refused without loading any of it. An empty file succeeds with empty bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxUploadBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes through a temporary name so that a failed download never leaves a partial result file.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush pushes buffered bytes out now, so that a failed write is noticed while the
        // temporary can still be removed and before anything is renamed.
        if (!out.flush()) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The block above has closed the stream by here, so the rename acts on a finished, closed
    // file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

// "9\r\nabc" gives 9 with "abc" in `rest`; "0" without a line break gives 0 and an empty `rest`.
// On failure `rest` is left as it was.
int BatchReplyCode(std::string_view body, std::string* rest) {
    const std::size_t end = body.find('\n');
    std::string line(body.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The longest 32-bit value, "-2147483648", takes 11 characters, so the limit of 12 rejects no
    // ordinary code.
    if (line.empty() || line.size() > 12) return kBatchTransferUnreachable;
    errno = 0;
    char* stop = nullptr;
    const long code = std::strtol(line.c_str(), &stop, 10);
    // Where long has 32 bits the range tests cannot fail, and only errno reports an overflow.
    if (*stop != '\0' || errno != 0 || code < INT32_MIN || code > INT32_MAX) return kBatchTransferUnreachable;
    if (rest) *rest = end == std::string_view::npos ? std::string() : std::string(body.substr(end + 1));
    return static_cast<int>(code);
}

// Both slash kinds are refused on every platform. A NUL is refused because C file calls would end
// the name there.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

HttpBatchTransferClient::HttpBatchTransferClient(BatchTransferSettings settings) : settings_(std::move(settings)) {}

// Both values are encoded so that a "&" or "=" inside them cannot split the form. The result
// carries the password and must stay out of logs.
std::string HttpBatchTransferClient::Credentials() const {
    return "nsrsbh=" + UrlEncode(settings_.nsrsbh) + "&passwd=" + UrlEncode(settings_.password);
}

int HttpBatchTransferClient::Exchange(const char* path, const std::string& form, std::string* rest) const {
    platform::net::HttpClient client(settings_.http);
    platform::net::HttpReply reply =
        client.Post(settings_.serverUrl + path, form, "application/x-www-form-urlencoded");
    if (!reply.Ok()) return kBatchTransferUnreachable;
    return BatchReplyCode(reply.body, rest);
}

int HttpBatchTransferClient::rzUploadData(const std::string& filePath, const std::string& fileName) {
    std::string bytes;
    // The name is tested first, so a bad one costs no file read.
    if (!IsPlainFileName(fileName) || !ReadWholeFile(filePath, bytes)) return kBatchTransferBadArgument;
    return Exchange(kBatchUploadPath, Credentials() + "&name=" + UrlEncode(fileName) + "&data=" + UrlEncode(bytes),
                    nullptr);
}

int HttpBatchTransferClient::rzDownldData(const std::string& enterpriseFolder, const std::string& resultName) {
    if (!IsPlainFileName(resultName)) return kBatchTransferBadArgument;
    std::string bytes;
    const int code = Exchange(kBatchDownloadPath, Credentials() + "&name=" + UrlEncode(resultName), &bytes);
    // Any other code returns before the disk is touched, leaving an earlier result file in place.
    if (code != 0) return code;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(enterpriseFolder) / "DATA" / "RECV";
    // The error is not examined here: if the folder cannot be made, opening the temporary file
    // fails and the call returns kBatchTransferBadArgument.
    std::filesystem::create_directories(folder, error);
    if (!WriteWholeFile((folder / resultName).string(), bytes)) return kBatchTransferBadArgument;
    return 0;
}

int HttpBatchTransferClient::rzErrorFileQuery(const std::string& sentName) {
    if (!IsPlainFileName(sentName)) return kBatchTransferBadArgument;
    return Exchange(kBatchErrorQueryPath, Credentials() + "&name=" + UrlEncode(sentName), nullptr);
}

}  // namespace velto
