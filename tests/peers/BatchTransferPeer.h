// A batch-transfer service on 127.0.0.1 for tests and the demo: it takes uploaded batch files, hands
// out result files put there for it, answers the error-file question, and can be told the code of
// each next answer. Answers are a line with the code; a download's file follows that line.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/LoopbackServer.h"

namespace testpeers {

class BatchTransferPeer {
public:
    BatchTransferPeer();
    ~BatchTransferPeer();
    BatchTransferPeer(const BatchTransferPeer&) = delete;
    BatchTransferPeer& operator=(const BatchTransferPeer&) = delete;

    // Listens on 127.0.0.1 at `port` (0 = a free port); false when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return server_.Port(); }
    std::string Url() const;

    // An enterprise and its password; `firstLogin` answers 1 to its uploads until the password changes.
    void AddEnterprise(const std::string& nsrsbh, const std::string& password, bool firstLogin = false);
    // A result file the download can hand out.
    void AddResult(const std::string& name, const std::string& bytes);
    // Marks an uploaded file as left unprocessed (the error-file question answers 0 for it).
    void MarkUnprocessed(const std::string& name);
    // The code of the next answer, whatever the request (one per request, in order).
    void QueueCode(int code);
    // Acts as the tax office too: every zipped batch uploaded from now on is read and answered with
    // its result file (RZ00101, zipped, under the batch's name with "RZ00101"), every invoice passed at
    // the time of the upload.
    void AnswerUploads() {
        std::lock_guard lock(mutex_);
        answerUploads_ = true;
    }

    // Files received, by name.
    std::map<std::string, std::string> Uploads() const;
    // Paths of the requests received, in order.
    std::vector<std::string> RequestPaths() const;

private:
    struct Answer {
        int code = 0;
        std::string file;
    };
    Answer Handle(const std::string& path, const std::map<std::string, std::string>& form);

    LoopbackServer server_;

    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, bool>> enterprises_;  // password, first log-in
    std::map<std::string, std::string> results_;
    std::map<std::string, std::string> uploads_;
    std::set<std::string> unprocessed_;
    std::deque<int> codes_;
    bool answerUploads_ = false;
    std::vector<std::string> paths_;
};

}  // namespace testpeers
