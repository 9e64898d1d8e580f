// The loopback batch-transfer service.
#include "tests/peers/BatchTransferPeer.h"

#include <httplib.h>

namespace testpeers {

BatchTransferPeer::BatchTransferPeer() = default;

BatchTransferPeer::~BatchTransferPeer() { Stop(); }

bool BatchTransferPeer::Start(int port) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::map<std::string, std::string> form;
        for (const auto& [key, value] : request.params) form.emplace(key, value);
        Answer answer = Handle(request.path, form);
        response.set_content(std::to_string(answer.code) + "\n" + answer.file, "application/octet-stream");
    };
    return server_.Start(port, handler, {"/rzbatch/upload", "/rzbatch/download", "/rzbatch/errorquery"});
}

void BatchTransferPeer::Stop() { server_.Stop(); }

std::string BatchTransferPeer::Url() const { return server_.Url(); }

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

void BatchTransferPeer::QueueCode(int code) {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
}

std::map<std::string, std::string> BatchTransferPeer::Uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<std::string> BatchTransferPeer::RequestPaths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

BatchTransferPeer::Answer BatchTransferPeer::Handle(const std::string& path, const std::map<std::string, std::string>& form) {
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    if (!codes_.empty()) {
        Answer answer{codes_.front(), {}};
        codes_.pop_front();
        return answer;
    }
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
        return {0, {}};
    }
    if (path == "/rzbatch/download") {
        auto result = results_.find(*name);
        if (result == results_.end()) return {9, {}};
        return {0, result->second};
    }
    return {unprocessed_.count(*name) ? 0 : 9, {}};
}

}  // namespace testpeers
