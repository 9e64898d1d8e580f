// The worker of one-row queries over a private read-only connection.
#include "platform/db/BackgroundQuery.h"

#include <sqlite3.h>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

namespace platform::db {

BackgroundQuery::BackgroundQuery(std::string path, std::string password, Done done)
    : path_(std::move(path)), password_(std::move(password)), done_(std::move(done)) {
    worker_ = std::thread([this] { Run(); });
}

BackgroundQuery::~BackgroundQuery() {
    {
        // The flag changes under the mutex, so the worker cannot test it and then sleep past the
        // wake-up; reader_ is also set and reset under it, so the interrupt reaches an open
        // connection or none.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (reader_) sqlite3_interrupt(reader_->Handle());
    }
    wake_.notify_all();
    worker_.join();
}

std::uint64_t BackgroundQuery::Request(std::string sql, std::vector<DbValue> params) {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = ++newest_;
        pending_ = Job{ticket, std::move(sql), std::move(params)};
        // The running query's answer would be dropped anyway: it stops at its next step.
        if (reader_) sqlite3_interrupt(reader_->Handle());
    }
    wake_.notify_all();
    return ticket;
}

void BackgroundQuery::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) break;
            job = std::move(*pending_);
            // Emptied before the lock is released, so a request made while this job runs is kept
            // for the next round.
            pending_.reset();
        }
        std::optional<std::vector<DbValue>> row = Answer(job);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // With ticket 1 running and Request handing out 2, 1 != 2 drops the answer without a
            // Done call.
            if (job.ticket != newest_) continue;  // a newer request is on its way
        }
        // Called without the lock, so the receiver may call Request; destroying this object here
        // would make the worker join itself.
        done_(job.ticket, row);
    }
    std::lock_guard lock(mutex_);
    reader_.reset();
}

std::optional<std::vector<DbValue>> BackgroundQuery::Answer(const Job& job) {
    try {
        if (!reader_) {
            std::shared_ptr<Database> reader = Database::OpenReader(path_, password_);
            std::lock_guard lock(mutex_);
            reader_ = std::move(reader);
            // While the connection was opening, reader_ was null and neither Request nor the
            // destructor could interrupt, so both conditions are checked again.
            if (stopping_ || job.ticket != newest_) return std::nullopt;
        }
        Statement statement = reader_->Prepare(job.sql);
        statement.BindAll(job.params);
        std::vector<DbValue> row;
        // A result without rows gives an empty vector, unlike the empty optional of a failure.
        if (statement.Step())
            for (int c = 0; c < statement.ColumnCount(); ++c) row.push_back(statement.Column(c));
        return row;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

}  // namespace platform::db
