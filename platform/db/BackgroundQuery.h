// One-row queries (sums, counts over a whole result) run on a worker thread of their own over a
// read-only connection, so that the thread that asks never waits for them. The newest request wins:
// one not yet started is replaced, one running is interrupted, and only the newest one's row is
// handed back. The connection is opened on the worker at the first request and closed with it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/DbValue.h"

namespace platform::db {

class Database;

class BackgroundQuery {
public:
    // The row of a request (empty optional when the query failed or was replaced before it ended),
    // called on the worker thread with the ticket Request gave; the receiver hands it to its own
    // thread.
    using Done = std::function<void(std::uint64_t ticket, const std::optional<std::vector<DbValue>>& row)>;

    BackgroundQuery(std::string path, std::string password, Done done);
    // Interrupts a running query and joins the worker: no Done call follows.
    ~BackgroundQuery();
    BackgroundQuery(const BackgroundQuery&) = delete;
    BackgroundQuery& operator=(const BackgroundQuery&) = delete;

    // Asks for the first row of `sql` with `params` bound in order; the ticket names the request.
    std::uint64_t Request(std::string sql, std::vector<DbValue> params);

private:
    struct Job {
        std::uint64_t ticket = 0;
        std::string sql;
        std::vector<DbValue> params;
    };
    void Run();
    std::optional<std::vector<DbValue>> Answer(const Job& job);

    const std::string path_, password_;
    const Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    std::uint64_t newest_ = 0;
    bool stopping_ = false;
    std::shared_ptr<Database> reader_;  // used on the worker; interrupted from the asking thread
    std::thread worker_;
};

}  // namespace platform::db
