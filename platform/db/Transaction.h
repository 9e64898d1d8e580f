// A short write transaction on a database, committed by Commit() and rolled back when it goes out of
// scope uncommitted (an exception, an early return). Inside another transaction it is a savepoint, so
// a failing inner part rolls back alone.
#pragma once

#include <string>

namespace platform::db {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);  // throws DbError when the file is busy beyond the timeout
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& db_;
    std::string savepoint_;  // empty for the outermost transaction
    bool done_ = false;
};

}  // namespace platform::db
