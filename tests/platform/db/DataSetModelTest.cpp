// The grid model over a dataset: cells, edits posted through the dataset, and footer sums and counts
// following every change (offscreen Qt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/model/DataSetModel.h"
#include "tests/support/TempDir.h"

using namespace platform::db;

namespace {

// Gives every caller the same application object, built on the first call, since Qt allows only
// one at a time.
QGuiApplication& App() {
    // No display is needed (nor wanted) for a model.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "platform_db_model_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

}  // namespace

TEST(DataSetModel, FooterSumsAndCountsFollowTheRows) {
    App();
    testsupport::TempDir dir;
    auto db = Database::Open(dir.Path() + "/m.mdb", "pw", Database::OpenMode::Create);
    // The CHECK on FPJE is what makes the table refuse a negative amount further down.
    db->Execute("CREATE TABLE inv(FPID TEXT NOT NULL, FPJE REAL CHECK (FPJE >= 0), FPSE REAL, TJCS INTEGER)");
    struct Row { const char* id; double je, se; } rows[] = {{"a", 100.10, 13.01}, {"b", 0.2, 0.03}, {"c", 1234.56, 160.49}};
    for (const Row& r : rows) db->Execute("INSERT INTO inv VALUES (?, ?, ?, 0)", {std::string(r.id), r.je, r.se});

    DataSet ds("select * from inv order by FPID");
    ds.SetDatabase(db);
    ds.Open();
    DataSetModel model(ds);
    model.setCaption("FPJE", "金额");
    model.setFooter("FPID", DataSetModel::FooterKind::Text, "合计：");
    model.setFooter("FPJE", DataSetModel::FooterKind::Sum);
    model.setFooter("FPSE", DataSetModel::FooterKind::Sum);
    model.setFooter("TJCS", DataSetModel::FooterKind::Count);
    // Attached after the footers are set up, so the spies count only signals from the changes that
    // follow.
    QSignalSpy footers(&model, &DataSetModel::footerChanged);
    QSignalSpy failures(&model, &DataSetModel::postFailed);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    // Column names are found in any letter case.
    int je = model.column("fpje"), se = model.column("FPSE"), id = model.column("FPID"), n = model.column("TJCS");
    EXPECT_EQ(model.headerData(je, Qt::Horizontal).toString(), "金额");
    EXPECT_EQ(model.data(model.index(1, je)).toString(), "0.20");
    EXPECT_EQ(model.footerText(id), "合计：");
    // 100.10 + 0.20 + 1234.56, and for FPSE 13.01 + 0.03 + 160.49 = 173.53.
    EXPECT_EQ(model.footerText(je), "1334.86");
    EXPECT_EQ(model.footerText(se), "173.53");
    EXPECT_EQ(model.footerValue(n).toInt(), 3);

    // An edit in the grid goes through the dataset to the table, and the footer follows.
    ASSERT_TRUE(model.setData(model.index(0, je), "200.10"));
    EXPECT_EQ(DbValueNumber(db->QueryValue("SELECT FPJE FROM inv WHERE FPID = 'a'")), 200.10);
    // Row "a" rose by 100, from 100.10 to 200.10, so the sum goes from 1334.86 to 1434.86.
    EXPECT_EQ(model.footerText(je), "1434.86");
    EXPECT_GE(footers.count(), 1);

    // A refused post leaves the stored value and the sums as they were.
    EXPECT_FALSE(model.setData(model.index(1, je), "-5"));
    EXPECT_EQ(failures.count(), 1);
    // The model has to cancel the failed edit itself, as a failed Post leaves the dataset in Edit
    // and the grid would stay stuck there.
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
    EXPECT_EQ(model.data(model.index(1, je)).toString(), "0.20");
    EXPECT_EQ(model.footerText(je), "1434.86");

    // This row is added through the dataset and not the model, which must still follow with its
    // row count, sum and count.
    ds.Append();
    ds.SetValue("FPID", std::string("d"));
    ds.SetValue("FPJE", 0.01);
    ds.Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.footerText(je), "1434.87");
    EXPECT_EQ(model.footerValue(n).toInt(), 4);
    // The current row is still the one just appended, so the figures return to those before it.
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.footerText(je), "1434.86");

    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    // With the dataset closed a sum is an invalid value, not 0.
    EXPECT_FALSE(model.footerValue(je).isValid());
}
