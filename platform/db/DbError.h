// The one error type of the data layer: a database or dataset failure with the engine's message text,
// which the data module shows to the operator as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::db {

// What an engine error says when a page of a database whose password is right does not read back.
inline constexpr char kDamagedDatabaseText[] = "数据库文件已损坏";

class DbError : public std::runtime_error {
public:
    enum class Kind {
        Engine,         // the database engine refused a statement (code() holds its result code)
        WrongPassword,  // the file cannot be read with the password given, or is no database at all
        NotFound,       // the database file does not exist
        Field,          // a field name the dataset does not have
        State,          // an operation the dataset's state does not allow (post while browsing, ...)
        ReadOnly,       // a change to a dataset whose rows cannot be written back
    };

    DbError(Kind kind, const std::string& message, int code = 0)
        : std::runtime_error(message), kind_(kind), code_(code) {}

    Kind kind() const { return kind_; }
    int code() const { return code_; }

private:
    Kind kind_;
    int code_;
};

}  // namespace platform::db
