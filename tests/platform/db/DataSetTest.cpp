// Datasets: navigation, fields by name, append/edit/post/cancel/delete written back to the table, the
// hooks and post errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#define SQLITE_HAS_CODEC
#include <sqlite3.h>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "tests/support/TempDir.h"

using namespace platform::db;

using testsupport::TempDir;

namespace {

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::Open(dir.Path() + "/d.mdb", "pw", Database::OpenMode::Create);
        db->Execute("CREATE TABLE inv(FPID TEXT NOT NULL, FPJE REAL, TJCS INTEGER DEFAULT 0, FPRQ TEXT, SL FLOAT)");
        db->Execute("CREATE TABLE other(FPID TEXT, NOTE TEXT)");
        for (int i = 1; i <= 3; ++i)
            db->Execute("INSERT INTO inv(FPID, FPJE, FPRQ) VALUES (?, ?, ?)",
                        {"id" + std::to_string(i), i * 100.5, std::string("2019-08-2") + char('0' + i) + " 00:00:00"});
        ds.SetDatabase(db);
    }
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        DataSet check("select FPID from inv order by FPID");
        check.SetDatabase(db);
        check.Open();
        for (check.First(); !check.Eof(); check.Next()) ids.push_back(check.AsString("fpid"));
        return ids;
    }
    TempDir dir;
    std::shared_ptr<Database> db;
    DataSet ds;
};

}  // namespace

TEST_F(DataSetTest, NavigatesAndReadsFieldsByName) {
    ds.SetSql("select * from inv where FPJE > ? order by FPID");
    ds.SetParams({150.0});
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    std::vector<std::string> seen;
    for (ds.First(); !ds.Eof(); ds.Next()) seen.push_back(ds.AsString("FPID"));
    EXPECT_EQ(seen, (std::vector<std::string>{"id2", "id3"}));
    ds.First();
    EXPECT_EQ(ds.AsString("fpje"), "201.00") << "amounts read as text with 2 decimals";
    EXPECT_DOUBLE_EQ(ds.AsFloat("FPJE"), 201.0);
    EXPECT_EQ(ds.AsInteger("TJCS"), 0);
    ASSERT_TRUE(ds.AsDateTime("FPRQ"));
    EXPECT_EQ(*ds.AsDateTime("FPRQ"), (DbDateTime{2019, 8, 22}));
    EXPECT_THROW(ds.Value("NOPE"), DbError);

    // Replacing the SQL reopens on the new text; a value in the text is never needed.
    ds.SetSql("select FPID from inv where FPID = ?");
    ds.SetParams({std::string("x' OR '1'='1")});
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
}

TEST_F(DataSetTest, AppendEditPostCancelDeleteReachTheTable) {
    ds.SetTableName("inv");
    ds.Open();
    ds.Append();
    ds.SetValue("FPID", std::string("id4"));
    ds.SetValue("FPJE", 1234.565);
    ds.SetValue("SL", 0.125);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.AsInteger("TJCS"), 0) << "column defaults show after a post";
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = 'id4'")), 1234.57)
        << "amounts are stored rounded to 2 places";
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT SL FROM inv WHERE FPID = 'id4'")), 0.125)
        << "other numbers are stored as given";

    ds.First();
    ds.Edit();
    ds.SetValue("FPJE", std::string("99.999"));
    EXPECT_EQ(ds.AsString("FPJE"), "100.00");
    ds.Cancel();
    EXPECT_EQ(ds.AsString("FPJE"), "100.50");
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = 'id1'")), 100.5);

    ds.Edit();
    ds.SetValue("TJCS", std::int64_t{1912});
    ds.Post();
    EXPECT_EQ(DbValueInteger(db->QueryValue("SELECT TJCS FROM inv WHERE FPID = 'id1'")), 1912);

    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"id2", "id3", "id4"}));
    EXPECT_THROW(ds.SetValue("FPJE", 1.0), DbError) << "no change outside an edit";
}

TEST_F(DataSetTest, HooksRunAndPostErrorsReachThePoster) {
    ds.SetSql("select * from inv order by FPID");
    ds.Open();
    std::vector<std::string> calls;
    ds.BeforeEdit = [&](DataSet& d) { calls.push_back("edit " + d.AsString("FPID")); };
    ds.BeforePost = [&](DataSet& d) {
        calls.push_back("post " + d.AsString("FPJE"));
        d.SetValue("FPJE", 5.0);  // a hook may repair the row before it is written
    };
    ds.OnPostError = [&](DataSet&, const DbError& e) { calls.push_back(std::string("error ") + e.what()); };

    ds.Edit();
    ds.SetValue("FPJE", 7.0);
    ds.Post();
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = 'id1'")), 5.0);

    ds.Edit();
    ds.SetValue("FPID", DbValue{});  // NOT NULL
    EXPECT_THROW(ds.Post(), DbError);
    EXPECT_EQ(ds.GetState(), DataSet::State::Edit) << "the failed edit stays open for the poster to cancel";
    ds.Cancel();
    EXPECT_EQ(ds.AsString("FPID"), "id1");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "edit id1");
    EXPECT_EQ(calls[1], "post 7.00");
    EXPECT_EQ(calls[3], "post 5.00");
    EXPECT_NE(calls[4].find("NOT NULL"), std::string::npos) << calls[4];

    // A hook that throws stops the edit before it starts.
    ds.BeforeEdit = [](DataSet&) { throw DbError(DbError::Kind::State, "refused"); };
    EXPECT_THROW(ds.Edit(), DbError);
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
}

TEST_F(DataSetTest, JoinsAndAggregatesAreReadOnly) {
    const char* readOnly[] = {
        "select inv.FPID, other.NOTE from inv join other on inv.FPID = other.FPID",
        "select FPID, count(*) from inv group by FPID",
        "select distinct FPID from inv",
        "select FPJE * 2 from inv",
    };
    for (const char* sql : readOnly) {
        ds.SetSql(sql);
        ds.Open();
        EXPECT_FALSE(ds.CanModify()) << sql;
        EXPECT_THROW(ds.Append(), DbError) << sql;
    }
    ds.SetSql("select FPID as K, FPJE from inv where FPID = ?");
    ds.SetParams({std::string("id2")});
    ds.Open();
    ASSERT_TRUE(ds.CanModify());
    ds.Edit();
    ds.SetValue("FPJE", 1.0);
    ds.Post();
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = 'id2'")), 1.0)
        << "a column alias still writes to its column";
}

TEST_F(DataSetTest, OpenDatasetHoldsNoLockAndRefreshSeesOtherWriters) {
    ds.SetTableName("inv");
    ds.Open();
    ds.Next();
    // Another program's connection writes, without waiting, while the dataset stays open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() + "/d.mdb").c_str(), &other), SQLITE_OK);
    sqlite3_key(other, "pw", 2);
    sqlite3_busy_timeout(other, 0);
    char* message = nullptr;
    int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO inv(FPID) VALUES ('id9'); COMMIT;", nullptr, nullptr,
                          &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(other);

    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1) << "the position is kept";
}

namespace {

// Rows read on demand show exactly what a whole read shows, in the same order, and edits, deletions
// and rows removed by another writer behave as with rows read at Open.
TEST_F(DataSetTest, RowsReadOnDemandMatchAWholeRead) {
    for (int i = 4; i <= 700; ++i)
        db->Execute("INSERT INTO inv(FPID, FPJE, TJCS) VALUES (?, ?, ?)", {"id" + std::to_string(i), i * 1.25, std::int64_t{i % 7}});
    const std::string sql = "select * from inv where TJCS <> ? order by TJCS DESC, FPJE";
    DataSet whole(sql);
    whole.SetDatabase(db);
    whole.SetParams({std::int64_t{3}});
    whole.Open();
    ds.SetSql(sql);
    ds.SetParams({std::int64_t{3}});
    ds.SetFetchOnDemand(true);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), whole.RecordCount());
    ASSERT_TRUE(ds.CanModify());
    // From the end backwards, so the batches are read out of order.
    for (int row = ds.RecordCount() - 1; row >= 0; --row)
        for (int c = 0; c < ds.FieldCount(); ++c) ASSERT_EQ(ds.ValueAt(row, c), whole.ValueAt(row, c)) << row << "," << c;

    DataSet fresh(sql);
    fresh.SetDatabase(db);
    fresh.SetParams({std::int64_t{3}});
    fresh.SetFetchOnDemand(true);
    fresh.Open();
    fresh.MoveTo(600);
    const std::string id = fresh.AsString("FPID");
    fresh.Edit();
    fresh.SetValue("FPJE", 1.5);
    fresh.Post();
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = ?", {id})), 1.5);
    fresh.MoveTo(500);
    const std::string gone = fresh.AsString("FPID");
    fresh.Delete();
    EXPECT_EQ(DbValueInteger(db->QueryValue("SELECT count(*) FROM inv WHERE FPID = ?", {gone})), 0);
    EXPECT_EQ(fresh.RecordCount(), whole.RecordCount() - 1);

    // A row another writer removed before it was read shows empty values.
    DataSet late(sql);
    late.SetDatabase(db);
    late.SetParams({std::int64_t{3}});
    late.SetFetchOnDemand(true);
    late.Open();
    late.ValueAt(0, 0);  // the first screen is shown
    db->Execute("DELETE FROM inv WHERE FPID = ?", {whole.ValueAt(550, 0)});
    EXPECT_TRUE(DbIsNull(late.ValueAt(550, 0)));
    EXPECT_FALSE(DbIsNull(late.ValueAt(549, 0)));

    // Statements that are not "select * from <table>" are read whole.
    DataSet joined("select FPID, FPJE from inv order by FPID");
    joined.SetDatabase(db);
    joined.SetFetchOnDemand(true);
    joined.Open();
    EXPECT_EQ(joined.RecordCount(), DbValueInteger(db->QueryValue("SELECT count(*) FROM inv")));
    EXPECT_EQ(joined.AsString("FPID"), "id1");
}

// A large result read on demand: its rows' ids come a chunk at a time, by position in the statement's
// order, and the rows are those of a whole read in the same order, also where the order has ties
// (many rows with the same key), from the first screen onwards and after jumps to the end and back.
TEST_F(DataSetTest, LargeResultsReadOnDemandMatchAWholeRead) {
    db->Execute("BEGIN");
    for (int i = 0; i < 5000; ++i)
        db->Execute("INSERT INTO inv(FPID, FPJE, TJCS) VALUES (?, ?, ?)",
                    {"big" + std::to_string(i), (i * 37 % 1000) * 1.5, std::int64_t{i % 3 == 0 ? 255 : i % 5}});
    db->Execute("COMMIT");
    struct Case { const char* name; std::string sql; std::vector<DbValue> params; } cases[] = {
        {"ties in the order", "select * from inv where TJCS >= ? order by TJCS DESC", {std::int64_t{0}}},
        {"two keys", "select * from inv where TJCS <> ? order by TJCS DESC, FPJE ASC", {std::int64_t{4}}},
        {"no order", "select * from inv where FPJE > ?", {750.0}},
    };
    for (const Case& c : cases) {
        DataSet whole(c.sql);
        whole.SetDatabase(db);
        whole.SetParams(c.params);
        whole.Open();
        DataSet lazy(c.sql);
        lazy.SetDatabase(db);
        lazy.SetParams(c.params);
        lazy.SetFetchOnDemand(true);
        lazy.Open();
        ASSERT_EQ(lazy.RecordCount(), whole.RecordCount()) << c.name;
        ASSERT_GT(lazy.RecordCount(), 1500) << c.name << ": more rows than one chunk of ids";
        for (int row : {0, 39, 1100, lazy.RecordCount() - 1, lazy.RecordCount() * 3 / 4, 1023, 1024, 300})
            for (int column = 0; column < lazy.FieldCount(); ++column)
                ASSERT_EQ(lazy.ValueAt(row, column), whole.ValueAt(row, column)) << c.name << " row " << row;
        for (int row = 0; row < lazy.RecordCount(); ++row)
            ASSERT_EQ(lazy.ValueAt(row, 0), whole.ValueAt(row, 0)) << c.name << " row " << row;
    }
}

// A large result read on demand opens without counting its rows: only the first ids are read, and
// whatever asks for the count or walks every row still sees every row; a count given from elsewhere
// places every row at once. A small result knows its count at once.
TEST_F(DataSetTest, ALargeResultOpensWithoutCountingAndStillShowsEveryRow) {
    db->Execute("BEGIN");
    for (int i = 0; i < 4000; ++i)
        db->Execute("INSERT INTO inv(FPID, FPJE, TJCS) VALUES (?, ?, ?)", {"n" + std::to_string(i), i * 0.5, std::int64_t{i % 4}});
    db->Execute("COMMIT");
    const std::string sql = "select * from inv where TJCS <> ? order by TJCS DESC, FPJE";
    DataSet whole(sql);
    whole.SetDatabase(db);
    whole.SetParams({std::int64_t{2}});
    whole.Open();
    const int total = whole.RecordCount();
    ASSERT_GT(total, 2500);
    auto lazy = [&] {
        auto rows = std::make_unique<DataSet>(sql);
        rows->SetDatabase(db);
        rows->SetParams({std::int64_t{2}});
        rows->SetFetchOnDemand(true);
        rows->Open();
        return rows;
    };
    struct Case {
        const char* name;
        std::function<int(DataSet&)> count;  // how the rows are counted
    } cases[] = {
        {"the record count", [](DataSet& d) { return d.RecordCount(); }},
        {"a walk to the end", [](DataSet& d) { int n = 0; for (d.First(); !d.Eof(); d.Next()) ++n; return n; }},
        {"the last row", [](DataSet& d) { d.Last(); return d.RecNo() + 1; }},
        {"an edit", [](DataSet& d) { d.MoveTo(10); d.Edit(); d.SetValue("FPJE", 7.25); d.Post(); return d.RowsKnown(); }},
        {"a count given from elsewhere", [total](DataSet& d) { d.SetRecordCount(total); return d.RowsKnown(); }},
    };
    for (const Case& c : cases) {
        auto rows = lazy();
        EXPECT_FALSE(rows->RecordCountKnown()) << c.name;
        EXPECT_GE(rows->RowsKnown(), 256) << c.name << ": the first screens";
        EXPECT_LT(rows->RowsKnown(), total) << c.name;
        EXPECT_EQ(c.count(*rows), total) << c.name;
        EXPECT_TRUE(rows->RecordCountKnown()) << c.name;
        EXPECT_EQ(rows->RecordCount(), total) << c.name;
        for (int row : {0, 1500, total - 1}) EXPECT_EQ(rows->ValueAt(row, 0), whole.ValueAt(row, 0)) << c.name << " row " << row;
        EXPECT_THROW(rows->MoveTo(total), DbError) << c.name;
        db->Execute("UPDATE inv SET FPJE = ? WHERE FPID = ?", {whole.ValueAt(10, 1), whole.ValueAt(10, 0)});
    }
    // A row past those known is reached without counting them all, and one past the end is not there.
    auto rows = lazy();
    EXPECT_TRUE(rows->HasRow(2000));
    rows->MoveTo(2400);
    EXPECT_EQ(rows->AsString("FPID"), DbValueText(whole.ValueAt(2400, 0)));
    EXPECT_FALSE(rows->HasRow(total));
    EXPECT_TRUE(rows->RecordCountKnown());
    rows->SetRecordCount(total + 5);
    EXPECT_EQ(rows->RecordCount(), total) << "a count that comes late changes no known count";

    // A small result knows its count at once; SetSql ends the mode for the next user of the dataset.
    ds.SetSql("select * from inv where TJCS = ?");
    ds.SetParams({std::int64_t{9}});
    ds.SetFetchOnDemand(true);
    ds.Open();
    EXPECT_TRUE(ds.RecordCountKnown());
    EXPECT_TRUE(ds.IsEmpty());
    ds.SetSql("select * from inv");
    EXPECT_FALSE(ds.FetchOnDemand());
}

}  // namespace

// Amounts round half away from zero on the decimal digits as written, and reach the table and the
// text a clerk sees unchanged by the binary form of the number.
TEST(DbRoundAmount, RoundsTheWrittenDecimalsHalfAwayFromZero) {
    struct Case {
        const char* name;
        double value;
        const char* shown;
    } cases[] = {
        {"half cent written 1.005", 1.005, "1.01"},
        {"half cent written 2.675", 2.675, "2.68"},
        {"half cent written 0.125", 0.125, "0.13"},
        {"negative half cent", -1.005, "-1.01"},
        {"below half", 1.0049, "1.00"},
        {"three decimals", 12.567, "12.57"},
        {"already two decimals", 0.1, "0.10"},
        {"large amount", 12345678901.115, "12345678901.12"},
        {"zero", 0.0, "0.00"},
        {"tiny", 1e-9, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbValueText(DbValue(DbRoundAmount(c.value)), true), c.shown) << c.name;
        EXPECT_EQ(DbValueText(DbValue(c.value), true), c.shown) << c.name;
    }
}
