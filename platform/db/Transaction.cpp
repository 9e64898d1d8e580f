// Explicit transactions and savepoints.
#include "platform/db/Transaction.h"

#include "platform/db/Database.h"

namespace platform::db {

Transaction::Transaction(Database& db) : db_(db) {
    if (db_.transactionDepth_ == 0) {
        db_.Execute("BEGIN IMMEDIATE");
    } else {
        savepoint_ = "velto_sp" + std::to_string(db_.transactionDepth_);
        db_.Execute("SAVEPOINT " + savepoint_);
    }
    ++db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (done_) return;
    --db_.transactionDepth_;
    try {
        if (savepoint_.empty()) {
            db_.Execute("ROLLBACK");
        } else {
            db_.Execute("ROLLBACK TO " + savepoint_);
            db_.Execute("RELEASE " + savepoint_);
        }
    } catch (const DbError&) {
        // The engine has rolled back already (it does so itself after some failures).
    }
}

void Transaction::Commit() {
    if (done_) return;
    db_.Execute(savepoint_.empty() ? "COMMIT" : "RELEASE " + savepoint_);
    done_ = true;
    --db_.transactionDepth_;
}

}  // namespace platform::db
