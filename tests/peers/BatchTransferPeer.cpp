// The loopback batch-transfer service.
#include "tests/peers/BatchTransferPeer.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocument.h"
#include "platform/zip/ZipFile.h"

namespace testpeers {
namespace {

// A scratch folder of its own, removed with its files when the answer is made.
class Scratch {
public:
    // mkdtemp replaces the X characters in place, which is why the pattern is a modifiable string.
    // If it fails, the path stays empty and the caller has to check for that.
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "batch-office-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    // Ends in a slash when set, so file names are appended directly.
    std::string path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tax office's answer to a zipped RZ00100 batch: the zipped RZ00101 file `resultName` with a
// passed row for each of the batch's rows; empty when the batch cannot be read.
std::string PassEveryInvoice(const std::string& zipBytes, const std::string& resultName) {
    Scratch scratch;
    if (scratch.Path().empty()) return {};
    const std::string batch = scratch.Path() + "batch.zip", xml = scratch.Path() + "batch.xml";
    // The temporary stream closes at the end of this statement, so the archive is complete on disk
    // before it is unzipped.
    std::ofstream(batch, std::ios::binary) << zipBytes;
    if (platform::zip::UnzipOneFile(batch, xml) != platform::zip::ZipResult::Ok) return {};
    platform::xml::XmlDoc doc = platform::xml::ParseXmlFile(xml);
    if (!doc) return {};
    const xmlNode* data = platform::xml::FirstChildElement(platform::xml::RootElement(doc), "data");
    if (data == nullptr) return {};
    // The time is taken once, so all rows of an answer carry the same stamp.
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    localtime_r(&clock, &local);
    char now[32];
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
    std::string rows;
    for (const xmlNode* row : platform::xml::ChildElements(data)) {
        rows += "<row><jg>0</jg>";
        for (const char* name : {"sy", "dm", "hm", "kr", "gf", "xf", "je", "se", "mw"}) {
            const xmlNode* field = platform::xml::FirstChildElement(row, name);
            // A field missing from the batch row is answered as an empty element, so each result
            // row has the same shape.
            std::string text = field ? platform::xml::ElementText(field) : std::string();
            std::string escaped;
            // Escapes byte by byte, so a<b becomes a&lt;b. This cannot split a UTF-8 character,
            // whose bytes beyond ASCII are all 0x80 or higher.
            for (char c : text) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
            rows += std::string("<") + name + ">" + escaped + "</" + name + ">";
        }
        rows += std::string("<rq>") + now + "</rq></row>";
    }
    // The declaration says GBK while the string is still UTF-8; the conversion when the file is
    // written makes it true, so the two must be changed together.
    const std::string result = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<body><head><code>RZ00101</code></head><data>" +
                               rows + "</data></body>";
    std::string stem = resultName.substr(0, resultName.rfind('.'));
    const std::string resultXml = scratch.Path() + stem + ".xml", resultZip = scratch.Path() + "result.zip";
    std::ofstream(resultXml, std::ios::binary) << platform::text::Utf8ToGbk(result);
    if (platform::zip::ZipOneFile(resultXml, resultZip) != platform::zip::ZipResult::Ok) return {};
    // The bytes are read into the return value before scratch is destroyed and takes the file with
    // it.
    return ReadAll(resultZip);
}

}  // namespace

BatchTransferPeer::BatchTransferPeer() = default;

// The handler holds this, so the server is stopped before the members it uses go away.
BatchTransferPeer::~BatchTransferPeer() { Stop(); }

bool BatchTransferPeer::Start(int port) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::map<std::string, std::string> form;
        // emplace keeps the first value when a parameter is repeated.
        for (const auto& [key, value] : request.params) form.emplace(key, value);
        Answer answer = Handle(request.path, form);
        // The body is the decimal code, a newline, then the raw file, for example "9\n" with
        // nothing after it. The file may contain newlines itself, so a reader should split at the
        // first one only.
        response.set_content(std::to_string(answer.code) + "\n" + answer.file, "application/octet-stream");
    };
    return server_.Start(port, handler, {"/rzbatch/upload", "/rzbatch/download", "/rzbatch/errorquery"});
}

void BatchTransferPeer::Stop() { server_.Stop(); }

std::string BatchTransferPeer::Url() const { return server_.Url(); }

// Adding the same number again replaces its password and flag. While firstLogin is set, uploads
// get code 1 but downloads and error queries still work.
void BatchTransferPeer::AddEnterprise(const std::string& nsrsbh, const std::string& password, bool firstLogin) {
    std::lock_guard lock(mutex_);
    enterprises_[nsrsbh] = {password, firstLogin};
}

void BatchTransferPeer::AddResult(const std::string& name, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    results_[name] = bytes;
}

void BatchTransferPeer::MarkUnprocessed(const std::string& name) {
    std::lock_guard lock(mutex_);
    unprocessed_.insert(name);
}

// Queued codes are used up in order, one per request, ahead of every other check.
void BatchTransferPeer::QueueCode(int code) {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
}

// Returns a copy made under the lock, so a test can read it while the server is still handling
// requests.
std::map<std::string, std::string> BatchTransferPeer::Uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<std::string> BatchTransferPeer::RequestPaths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

// The lock is held for the whole request, including the making of a result file, so requests are
// handled one at a time. Credentials are checked before the path is looked at.
BatchTransferPeer::Answer BatchTransferPeer::Handle(const std::string& path, const std::map<std::string, std::string>& form) {
    std::lock_guard lock(mutex_);
    // Recorded before anything can return, so requests answered from the queue or refused are
    // listed too.
    paths_.push_back(path);
    if (!codes_.empty()) {
        Answer answer{codes_.front(), {}};
        codes_.pop_front();
        return answer;
    }
    // Null means the field is absent, which keeps it apart from one sent empty. An empty password
    // is therefore compared and may get code 3, while a missing one gets 6.
    auto field = [&form](const char* name) -> const std::string* {
        auto found = form.find(name);
        return found == form.end() ? nullptr : &found->second;
    };
    const std::string* nsrsbh = field("nsrsbh");
    const std::string* password = field("passwd");
    const std::string* name = field("name");
    if (!nsrsbh || !password || !name || name->empty()) return {6, {}};
    auto enterprise = enterprises_.find(*nsrsbh);
    if (enterprise == enterprises_.end()) return {2, {}};
    if (enterprise->second.first != *password) return {3, {}};
    if (path == "/rzbatch/upload") {
        if (enterprise->second.second) return {1, {}};
        const std::string* data = field("data");
        if (!data || data->empty()) return {4, {}};
        uploads_[*name] = *data;
        if (answerUploads_ && name->size() > 7 && name->rfind("RZ00100", 0) == 0 && name->ends_with(".zip")) {
            std::string resultName = *name;
            // Index 6 is the last digit of the prefix, so RZ00100_5.zip is answered under
            // RZ00101_5.zip.
            resultName[6] = '1';
            std::string answer = PassEveryInvoice(*data, resultName);
            // A batch that cannot be read still gets code 0 for its upload. No result is stored,
            // so a download of that name gives 9 unless a result was already there.
            if (!answer.empty()) results_[resultName] = std::move(answer);
        }
        return {0, {}};
    }
    if (path == "/rzbatch/download") {
        auto result = results_.find(*name);
        if (result == results_.end()) return {9, {}};
        return {0, result->second};
    }
    // Of the three registered paths only the error query gets here: 0 for a name marked
    // unprocessed, 9 for any other.
    return {unprocessed_.count(*name) ? 0 : 9, {}};
}

}  // namespace testpeers
