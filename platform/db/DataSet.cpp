// Datasets over one connection: rows read at Open, changes written back by row id.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

namespace platform::db {

namespace {

const DbValue kNull;
const char kRowIdColumn[] = "velto_rowid";
// The id of a row read on demand that was gone when the ids were read (SQLite gives no row id 0 to a
// row of a table whose ids it chooses, and none this low).
constexpr std::int64_t kNoRow = std::numeric_limits<std::int64_t>::min();
// Ids read at a time: the first chunk at Open covers the first screens of a grid.
constexpr std::size_t kIdChunk = 1024;
constexpr std::size_t kAllIds = std::numeric_limits<std::size_t>::max();

// The SQL with the row id added as its first result column, or empty when the SQL is no plain
// single-table SELECT (the row id would then not name one row).
std::string WithRowId(const std::string& sql) {
    static const std::regex kNotPlain(R"(\b(DISTINCT|GROUP|UNION|JOIN|INTERSECT|EXCEPT)\b)", std::regex::icase);
    static const std::regex kSelect(R"(^\s*select\b)", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(sql, match, kSelect) || std::regex_search(sql, kNotPlain)) return {};
    std::size_t at = static_cast<std::size_t>(match.length(0));
    return sql.substr(0, at) + " _rowid_ AS " + kRowIdColumn + "," + sql.substr(at);
}

}  // namespace

void DataSet::SetDatabase(std::shared_ptr<Database> db) {
    Close();
    db_ = std::move(db);
}

void DataSet::SetSql(std::string sql) {
    Close();
    sql_ = std::move(sql);
    params_.clear();
    fetchOnDemand_ = false;
}

void DataSet::SetTableName(const std::string& table) { SetSql("select * from " + Database::QuoteIdentifier(table)); }

void DataSet::SetParams(std::vector<DbValue> params) { params_ = std::move(params); }

void DataSet::Open() {
    if (!db_) throw DbError(DbError::Kind::State, "数据集没有连接数据库");
    Close();
    ReadRows();
    state_ = State::Browse;
    SetPosition(rows_.empty() ? -1 : 0);
    bof_ = true;
    Notify(Change::Kind::Reset, -1);
}

void DataSet::ReadRows() {
    names_.clear();
    declTypes_.clear();
    origins_.clear();
    table_.clear();
    rows_.clear();
    rowids_.clear();
    idsFrom_.clear();
    countKnown_ = true;

    Statement plain = db_->Prepare(sql_);
    std::string table;
    bool oneTable = plain.ColumnCount() > 0;
    for (int c = 0; c < plain.ColumnCount(); ++c) {
        names_.push_back(plain.ColumnName(c));
        declTypes_.push_back(plain.ColumnDeclType(c));
        origins_.push_back(plain.ColumnOriginName(c));
        std::string origin = plain.ColumnOriginTable(c);
        if (origin.empty() || (!table.empty() && Database::UpperName(origin) != Database::UpperName(table))) oneTable = false;
        table = origin;
    }

    int skip = 0;
    Statement reader = std::move(plain);
    if (oneTable && fetchOnDemand_ && ReadRowIds(table)) return;
    if (oneTable) {
        std::string withRowId = WithRowId(sql_);
        if (!withRowId.empty()) {
            try {
                Statement s = db_->Prepare(withRowId);
                if (s.ColumnCount() == static_cast<int>(names_.size()) + 1) {
                    reader = std::move(s);
                    table_ = table;
                    skip = 1;
                }
            } catch (const DbError&) {
                // Not addressable by row id (an ambiguous join, a view): the rows stay read-only.
            }
        }
    }
    reader.BindAll(params_);
    while (reader.Step()) {
        Row row;
        row.reserve(names_.size());
        for (int c = 0; c < static_cast<int>(names_.size()); ++c) row.push_back(reader.Column(c + skip));
        rows_.push_back(std::move(row));
        if (skip) rowids_.push_back(DbValueInteger(reader.Column(0)));
    }
}

// The fetch-on-demand read of a "select * from <table> ..." statement: the ids of the first rows now
// (whether more follow is known when fewer came), the further ids and the rows themselves later, a
// batch at a time. An exact count at Open would read the whole result's index entries, which on a
// large enterprise costs most of the first screen's wait. False (nothing read) for any other statement.
bool DataSet::ReadRowIds(const std::string& table) {
    static const std::regex kSelectAll(R"(^\s*select\s+\*\s+from\s)", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(sql_, match, kSelectAll)) return false;
    idsFrom_ = sql_.substr(static_cast<std::size_t>(match.length(0)));
    rowids_.clear();
    rows_.clear();
    countKnown_ = false;
    table_ = table;
    EnsureRowIds(kIdChunk);
    return true;
}

// Ids of the rows up to (not including) `end`, read in chunks by position in the statement's order.
// While the count is not known, a chunk that comes short ends the result. Once it is known, a
// position that no longer holds a row (another writer deleted it) gets an id that names none.
void DataSet::EnsureRowIds(std::size_t end) const {
    if (idsFrom_.empty()) return;  // every id was read at Open
    if (countKnown_) end = std::min(end, rows_.size());
    if (rowids_.size() >= end) return;
    // At least as many as were read before, so that walking a result reads it in few statements.
    std::size_t want = std::max(end - rowids_.size(), countKnown_ ? std::min(std::max(rowids_.size(), kIdChunk), rows_.size())
                                                                  : std::max(rowids_.size(), kIdChunk));
    if (countKnown_) want = std::min(want, rows_.size() - rowids_.size());
    const bool all = !countKnown_ && end == kAllIds;
    Statement ids = db_->Prepare("select _rowid_ from " + idsFrom_ + " limit ? offset ?");
    std::vector<DbValue> params = params_;
    params.emplace_back(all ? std::int64_t{-1} : static_cast<std::int64_t>(want));
    params.emplace_back(static_cast<std::int64_t>(rowids_.size()));
    ids.BindAll(params);
    if (!countKnown_) {
        std::size_t read = 0;
        while ((all || read < want) && ids.Step()) {
            rowids_.push_back(DbValueInteger(ids.Column(0)));
            ++read;
        }
        rows_.resize(rowids_.size());
        if (all || read < want) countKnown_ = true;
        return;
    }
    const std::size_t target = rowids_.size() + want;
    while (rowids_.size() < target && ids.Step()) rowids_.push_back(DbValueInteger(ids.Column(0)));
    while (rowids_.size() < target) rowids_.push_back(kNoRow);
}

int DataSet::RecordCount() const {
    if (!countKnown_) EnsureRowIds(kAllIds);
    return static_cast<int>(rows_.size());
}

bool DataSet::HasRow(int row) const {
    if (row < 0) return false;
    if (!countKnown_ && static_cast<std::size_t>(row) >= rows_.size()) EnsureRowIds(static_cast<std::size_t>(row) + 1);
    return static_cast<std::size_t>(row) < rows_.size();
}

void DataSet::SetRecordCount(int count) {
    if (countKnown_ || state_ == State::Inactive) return;
    // Rows whose ids were read are there, whatever another writer did since.
    rows_.resize(std::max(rows_.size(), static_cast<std::size_t>(std::max(count, 0))));
    countKnown_ = true;
}

void DataSet::EnsureLoaded(int row) const {
    constexpr int kBatch = 256;
    if (!HasRow(row) || !rows_[static_cast<std::size_t>(row)].empty()) return;
    EnsureRowIds(static_cast<std::size_t>(row) + kBatch);
    std::vector<DbValue> ids;
    std::map<std::int64_t, std::size_t> slots;
    for (int r = row; r < static_cast<int>(rowids_.size()) && static_cast<int>(ids.size()) < kBatch; ++r) {
        if (!rows_[static_cast<std::size_t>(r)].empty()) continue;
        slots[rowids_[static_cast<std::size_t>(r)]] = static_cast<std::size_t>(r);
        ids.push_back(rowids_[static_cast<std::size_t>(r)]);
    }
    std::string sql = "SELECT _rowid_";
    for (const std::string& origin : origins_) sql += ", " + Database::QuoteIdentifier(origin);
    sql += " FROM " + Database::QuoteIdentifier(table_) + " WHERE _rowid_ IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    Statement reader = db_->Prepare(sql);
    reader.BindAll(ids);
    while (reader.Step()) {
        auto slot = slots.find(DbValueInteger(reader.Column(0)));
        if (slot == slots.end()) continue;
        Row& target = rows_[slot->second];
        target.clear();
        for (std::size_t c = 0; c < origins_.size(); ++c) target.push_back(reader.Column(static_cast<int>(c + 1)));
        slots.erase(slot);
    }
    // A row removed by another writer since the ids were read shows as empty values.
    for (const auto& [rowid, index] : slots) rows_[index].assign(names_.size(), DbValue{});
}

void DataSet::Close() {
    if (state_ == State::Inactive) return;
    state_ = State::Inactive;
    rows_.clear();
    rowids_.clear();
    idsFrom_.clear();
    countKnown_ = true;
    buffer_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    Notify(Change::Kind::Reset, -1);
}

void DataSet::Refresh() {
    int keep = current_;
    Open();
    if (!rows_.empty()) MoveTo(keep <= 0 ? 0 : HasRow(keep) ? keep : RecordCount() - 1);
}

void DataSet::SetPosition(int row) {
    current_ = row;
    eof_ = rows_.empty();
    bof_ = rows_.empty();
}

// Moving away from a row being edited posts it first, as the grids expect.
void DataSet::First() {
    RequireActive();
    if (state_ != State::Browse) Post();
    SetPosition(rows_.empty() ? -1 : 0);
    bof_ = true;
    Notify(Change::Kind::Moved, current_);
}

void DataSet::Next() {
    RequireActive();
    if (state_ != State::Browse) Post();
    if (HasRow(current_ + 1)) {
        ++current_;
        bof_ = eof_ = false;
        Notify(Change::Kind::Moved, current_);
    } else {
        eof_ = true;
    }
}

void DataSet::Prior() {
    RequireActive();
    if (state_ != State::Browse) Post();
    if (current_ > 0) {
        --current_;
        bof_ = eof_ = false;
        Notify(Change::Kind::Moved, current_);
    } else {
        bof_ = true;
    }
}

void DataSet::Last() {
    RequireActive();
    if (state_ != State::Browse) Post();
    SetPosition(RecordCount() - 1);
    eof_ = true;
    Notify(Change::Kind::Moved, current_);
}

void DataSet::MoveTo(int row) {
    RequireActive();
    if (!HasRow(row)) throw DbError(DbError::Kind::State, "记录号超出范围");
    if (row == current_) return;
    if (state_ != State::Browse) Post();
    current_ = row;
    bof_ = eof_ = false;
    Notify(Change::Kind::Moved, current_);
}

int DataSet::FieldIndex(const std::string& name) const {
    std::string wanted = Database::UpperName(name);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (Database::UpperName(names_[i]) == wanted) return static_cast<int>(i);
    return -1;
}

bool DataSet::IsAmountField(int column) const { return declTypes_.at(static_cast<std::size_t>(column)) == "REAL"; }

int DataSet::RequireField(const std::string& name) const {
    int column = FieldIndex(name);
    if (column < 0) throw DbError(DbError::Kind::Field, "字段不存在: " + name);
    return column;
}

void DataSet::RequireActive() const {
    if (state_ == State::Inactive) throw DbError(DbError::Kind::State, "数据集没有打开");
}

void DataSet::RequireRow() const {
    RequireActive();
    if (current_ < 0) throw DbError(DbError::Kind::State, "数据集没有记录");
}

void DataSet::RequireModifiable() const {
    RequireActive();
    if (table_.empty()) throw DbError(DbError::Kind::ReadOnly, "数据集只读，不能修改: " + sql_);
}

const DbValue& DataSet::Value(const std::string& name) const { return Value(RequireField(name)); }

const DbValue& DataSet::Value(int column) const {
    if (state_ == State::Edit || state_ == State::Insert) return buffer_.at(static_cast<std::size_t>(column));
    if (current_ < 0) return kNull;
    EnsureLoaded(current_);
    return rows_[static_cast<std::size_t>(current_)].at(static_cast<std::size_t>(column));
}

const DbValue& DataSet::ValueAt(int row, int column) const {
    if ((state_ == State::Edit || state_ == State::Insert) && row == current_)
        return buffer_.at(static_cast<std::size_t>(column));
    EnsureLoaded(row);
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

std::string DataSet::AsString(const std::string& name) const {
    int column = RequireField(name);
    return DbValueText(Value(column), IsAmountField(column));
}

std::optional<DbDateTime> DataSet::AsDateTime(const std::string& name) const {
    const DbValue& value = Value(name);
    if (const auto* text = std::get_if<std::string>(&value)) return DbDateTime::Parse(*text);
    return std::nullopt;
}

void DataSet::SetValue(const std::string& name, DbValue value) { SetValue(RequireField(name), std::move(value)); }

void DataSet::SetValue(int column, DbValue value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(DbError::Kind::State, "数据集不在编辑状态: " + FieldName(column));
    buffer_.at(static_cast<std::size_t>(column)) = StoredForm(column, std::move(value));
    changed_[static_cast<std::size_t>(column)] = true;
}

// Amounts are kept rounded to 2 places, also when they arrive as text from a grid cell.
DbValue DataSet::StoredForm(int column, DbValue value) const {
    if (!IsAmountField(column)) return value;
    if (const auto* d = std::get_if<double>(&value)) return DbRoundAmount(*d);
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (s->empty()) return DbValue{};
        char* end = nullptr;
        double number = std::strtod(s->c_str(), &end);
        if (end && *end == '\0') return DbRoundAmount(number);
    }
    return value;
}

void DataSet::Append() {
    RequireModifiable();
    if (state_ != State::Browse) Post();
    buffer_.assign(names_.size(), DbValue{});
    changed_.assign(names_.size(), false);
    state_ = State::Insert;
}

void DataSet::Edit() {
    RequireModifiable();
    if (state_ == State::Edit || state_ == State::Insert) return;
    RequireRow();
    if (BeforeEdit) BeforeEdit(*this);
    EnsureLoaded(current_);
    buffer_ = rows_[static_cast<std::size_t>(current_)];
    changed_.assign(names_.size(), false);
    state_ = State::Edit;
}

void DataSet::Post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (BeforePost) BeforePost(*this);
    // A write may move rows in or out of the statement's result: the ids not read yet are read by
    // position first, while the positions still hold.
    EnsureRowIds(kAllIds);

    std::vector<std::string> columns;
    std::vector<DbValue> values;
    for (std::size_t c = 0; c < names_.size(); ++c) {
        if (!changed_[c]) continue;
        columns.push_back(Database::QuoteIdentifier(origins_[c]));
        values.push_back(buffer_[c]);
    }
    const std::string table = Database::QuoteIdentifier(table_);
    std::string sql;
    if (state_ == State::Edit) {
        if (columns.empty()) {
            state_ = State::Browse;
            return;
        }
        sql = "UPDATE " + table + " SET ";
        for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i] + " = ?";
        sql += " WHERE _rowid_ = ?";
        values.push_back(rowids_[static_cast<std::size_t>(current_)]);
    } else if (columns.empty()) {
        sql = "INSERT INTO " + table + " DEFAULT VALUES";
    } else {
        sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
    }

    std::int64_t rowid = 0;
    try {
        db_->Execute(sql, values);
        rowid = state_ == State::Insert ? db_->LastInsertRowId() : rowids_[static_cast<std::size_t>(current_)];
        ReloadRow(buffer_, rowid);
    } catch (const DbError& error) {
        if (OnPostError) OnPostError(*this, error);
        throw;
    }

    if (state_ == State::Insert) {
        rows_.push_back(std::move(buffer_));
        rowids_.push_back(rowid);
        state_ = State::Browse;
        current_ = RecordCount() - 1;
        bof_ = eof_ = false;
        Notify(Change::Kind::RowInserted, current_);
    } else {
        rows_[static_cast<std::size_t>(current_)] = std::move(buffer_);
        state_ = State::Browse;
        Notify(Change::Kind::RowChanged, current_);
    }
    buffer_.clear();
}

// Reads the row back so that defaults and the engine's type conversions show as stored.
void DataSet::ReloadRow(Row& row, std::int64_t rowid) {
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < origins_.size(); ++c) sql += (c ? ", " : "") + Database::QuoteIdentifier(origins_[c]);
    sql += " FROM " + Database::QuoteIdentifier(table_) + " WHERE _rowid_ = ?";
    Statement statement = db_->Prepare(sql);
    statement.Bind(1, rowid);
    if (!statement.Step()) return;
    for (std::size_t c = 0; c < origins_.size(); ++c) row[c] = statement.Column(static_cast<int>(c));
}

void DataSet::Cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    state_ = State::Browse;
    buffer_.clear();
    Notify(Change::Kind::RowChanged, current_);
}

void DataSet::Delete() {
    RequireModifiable();
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    if (state_ == State::Edit) Cancel();
    RequireRow();
    EnsureRowIds(kAllIds);
    db_->Execute("DELETE FROM " + Database::QuoteIdentifier(table_) + " WHERE _rowid_ = ?",
                 {rowids_[static_cast<std::size_t>(current_)]});
    int removed = current_;
    rows_.erase(rows_.begin() + removed);
    rowids_.erase(rowids_.begin() + removed);
    current_ = std::min(removed, RecordCount() - 1);
    eof_ = rows_.empty();
    Notify(Change::Kind::RowRemoved, removed);
}

void DataSet::SetStoredValue(int row, const std::string& name, DbValue value) {
    RequireActive();
    int column = RequireField(name);
    if (!HasRow(row)) throw DbError(DbError::Kind::State, "记录号超出范围");
    EnsureLoaded(row);
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(value);
    Notify(Change::Kind::RowChanged, row);
}

int DataSet::AddListener(std::function<void(const Change&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void DataSet::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void DataSet::Notify(Change::Kind kind, int row) {
    Change change{kind, row};
    for (auto& [id, listener] : listeners_) listener(change);
}

}  // namespace platform::db
