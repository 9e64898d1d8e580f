// A dataset in the manner of the desktop platform's: an SQL text (replaced and reopened by its users),
// parameters, the rows read into memory at Open, a current row moved by First/Next/..., fields by
// name, and Append/Edit/Post/Cancel/Delete written back to the one table the rows come from, with the
// BeforeEdit, BeforePost and OnPostError hooks the data module relies on.
//
// Rows are held in memory, so an open dataset keeps no statement and no lock on the file (see the
// conventions in Database.h). Rows can be written back when every column comes from one table and the
// SQL has no DISTINCT, GROUP BY, UNION or JOIN; other datasets are read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbDateTime.h"
#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"

namespace platform::db {

class Database;

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // What changed, for views over the dataset (the grid model).
    struct Change {
        enum class Kind { Reset, RowChanged, RowInserted, RowRemoved, Moved } kind;
        int row = -1;
    };

    DataSet() = default;
    explicit DataSet(std::string sql) : sql_(std::move(sql)) {}
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void SetDatabase(std::shared_ptr<Database> db);  // closes the dataset
    Database* GetDatabase() const { return db_.get(); }

    // Replaces the SQL text (closing the dataset) and clears the parameters.
    void SetSql(std::string sql);
    const std::string& Sql() const { return sql_; }
    // A dataset over a whole table, in table order.
    void SetTableName(const std::string& table);
    // Parameters of the SQL, bound in order ("?") at every Open.
    void SetParams(std::vector<DbValue> params);

    // Rows read when first used instead of all at Open: Open reads only the ids of the first rows in
    // the statement's order (enough for a first screen), so that it costs the same for a result of 50
    // rows and of 300,000; the rows themselves are read, a batch at a time, when they are first shown,
    // moved to or edited, and the further ids when a row beyond them is wanted. Whether more rows
    // follow is known only once the ids ran out or the count came from elsewhere (SetRecordCount: a
    // worker counts while the first screen is shown). RecordCount() and every walk over the rows still
    // see every row: they read the ids not read yet first. Before a row is written through the
    // dataset, the ids not read yet are read (a write may move rows in or out of the result). Only for
    // "select * from <table> ..." statements; others are read whole as before. No statement stays open
    // between calls. SetSql ends the mode: each user of a shared dataset asks for it after its SQL.
    void SetFetchOnDemand(bool onDemand) { fetchOnDemand_ = onDemand; }
    bool FetchOnDemand() const { return fetchOnDemand_; }

    void Open();   // throws DbError; reopens when open
    void Close();  // cancels a pending edit
    // Reopens with the same SQL and parameters and keeps the position where possible.
    void Refresh();
    bool Active() const { return state_ != State::Inactive; }
    State GetState() const { return state_; }
    bool CanModify() const { return !table_.empty(); }
    // The table rows are written back to; empty for a read-only dataset.
    const std::string& UpdateTable() const { return table_; }

    // The number of rows; with rows read on demand and their count not known yet, the ids not read yet
    // are read first (as many as the result holds).
    int RecordCount() const;
    // Whether the record count is known without reading further (always, unless rows are read on
    // demand and neither their ids ran out nor SetRecordCount gave it).
    bool RecordCountKnown() const { return countKnown_; }
    // The rows known without reading further: the record count once it is known, else the rows whose
    // ids were read so far (for views that show a large result a screen at a time).
    int RowsKnown() const { return static_cast<int>(rows_.size()); }
    // Whether the result has a row at position `row` (0-based), reading ids only as far as that row.
    bool HasRow(int row) const;
    // The record count of the open statement, counted elsewhere (by an aggregate over the same rows,
    // off the thread that shows them): taken while the count is not known, so that views show every
    // row's place at once; the ids of the rows are then read by position as they are wanted (a row
    // another writer removed meanwhile shows empty values). Ignored once the count is known.
    void SetRecordCount(int count);
    int RecNo() const { return current_; }  // 0-based; -1 when there is no row
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.empty(); }
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);

    int FieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& FieldName(int column) const { return names_.at(static_cast<std::size_t>(column)); }
    // Column index of a field name (compared without regard to case); -1 when there is none.
    int FieldIndex(const std::string& name) const;
    // True for amount columns (declared REAL): shown and stored with 2 decimals.
    bool IsAmountField(int column) const;

    // The current row's value (the edit buffer while editing). Throws DbError::Field for an unknown name.
    const DbValue& Value(const std::string& name) const;
    const DbValue& Value(int column) const;
    // Any row's stored value, for views.
    const DbValue& ValueAt(int row, int column) const;
    bool IsNull(const std::string& name) const { return DbIsNull(Value(name)); }
    std::string AsString(const std::string& name) const;
    std::int64_t AsInteger(const std::string& name) const { return DbValueInteger(Value(name)); }
    double AsFloat(const std::string& name) const { return DbValueNumber(Value(name)); }
    std::optional<DbDateTime> AsDateTime(const std::string& name) const;

    // Changes a field of the row being edited or appended; throws DbError::State while browsing.
    void SetValue(const std::string& name, DbValue value);
    void SetValue(int column, DbValue value);
    void SetDateTime(const std::string& name, const DbDateTime& value) { SetValue(name, value.ToText()); }

    void Append();  // a new empty row, written by Post
    void Edit();    // runs BeforeEdit, then edits the current row
    // Runs BeforePost and writes the row. On a database failure OnPostError runs, the dataset stays in
    // its edit state and the DbError reaches the caller, who decides whether to Cancel.
    void Post();
    void Cancel();
    void Delete();  // deletes the current row from the table
    // Puts a value into a row held in memory, for a row the caller has just written to the file itself
    // (a dataset whose rows cannot be written back, or a write that belongs to a larger transaction):
    // the row keeps its place and the views show the new value, as after a post, without reading the
    // rows again.
    void SetStoredValue(int row, const std::string& name, DbValue value);

    std::function<void(DataSet&)> BeforeEdit;
    std::function<void(DataSet&)> BeforePost;
    std::function<void(DataSet&, const DbError&)> OnPostError;

    int AddListener(std::function<void(const Change&)> listener);
    void RemoveListener(int id);

private:
    using Row = std::vector<DbValue>;
    void RequireActive() const;
    void RequireRow() const;
    void RequireModifiable() const;
    int RequireField(const std::string& name) const;
    void Notify(Change::Kind kind, int row);
    void SetPosition(int row);
    void ReadRows();
    DbValue StoredForm(int column, DbValue value) const;
    void ReloadRow(Row& row, std::int64_t rowid);
    // Reads the not yet read rows of a batch beginning at `row` (rows of the fetch-on-demand mode).
    void EnsureLoaded(int row) const;
    bool ReadRowIds(const std::string& table);
    // Reads the ids of rows read on demand up to (not including) position `end`; while their count is
    // not known, learns it when the ids run out before `end` (SIZE_MAX: every id).
    void EnsureRowIds(std::size_t end) const;

    std::shared_ptr<Database> db_;
    std::string sql_;
    std::vector<DbValue> params_;

    State state_ = State::Inactive;
    std::vector<std::string> names_;
    std::vector<std::string> declTypes_;
    std::vector<std::string> origins_;  // column of the update table each field comes from
    std::string table_;                 // update table; empty when read-only
    mutable std::vector<Row> rows_;  // an empty row is not read yet (fetch on demand)
    bool fetchOnDemand_ = false;
    // False while rows are read on demand and more ids may follow those read (rows_ then holds a row
    // for each id read); the rows' number is rows_.size() once true.
    mutable bool countKnown_ = true;
    // Row ids in the statement's order: all of them for rows read at Open; for rows read on demand
    // the first ones only, read a chunk at a time as rows are wanted.
    mutable std::vector<std::int64_t> rowids_;
    std::string idsFrom_;  // the statement after "select * from", for the ids read on demand
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    Row buffer_;                 // the row being edited or appended
    std::vector<bool> changed_;  // fields set since Edit/Append

    std::vector<std::pair<int, std::function<void(const Change&)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace platform::db
