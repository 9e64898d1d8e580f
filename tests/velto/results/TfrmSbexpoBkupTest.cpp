// The declaration export and database maintenance dialogs offscreen: a query and an export, and a
// history backup with deletion followed by a restore that ends the program.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/TfrmBkup.h"
#include "velto/results/TfrmSbexpo.h"

using DialogTest = batchtest::BatchTest;

// Checks that the declaration dialog lists the invoices of a date range and exports them, and that
// the maintenance dialog can move a month of invoices into an archive and bring it back. The tests
// store their rows first, set the widgets and call the click handlers directly, whose results
// report rows, a path or success. In the export dialog the query comes first, since its result
// switches the export button. In the backup test the archive path is the link between the first
// window and the second.
TEST_F(DialogTest, DeclarationExportWritesTheListedRows) {
    Add({"k1", "00000001", 0, 1, "2019-08-27 09:00:00", "2019-08-31 23:59:59"});
    velto::TfrmSbexpo window(nullptr, module, sys);
    window.SetClock([] { return platform::db::DbDateTime{2026, 12, 14, 9, 0, 0}; });
    window.dtfrom->setDate(QDate(2019, 8, 1));
    window.dtto2->setDate(QDate(2019, 8, 31));
    platform::ui::MessageBoxScript script;
    EXPECT_EQ(window.btnQueryClick(), 1);
    EXPECT_TRUE(window.btnExport->isEnabled());
    const std::string path = window.btnExportClick();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The stored invoice has both its times in August, so September finds nothing, and the button
    // that the first query had enabled goes off again.
    window.dtfrom->setDate(QDate(2019, 9, 1));
    window.dtto2->setDate(QDate(2019, 9, 30));
    EXPECT_EQ(window.btnQueryClick(), 0);
    EXPECT_FALSE(window.btnExport->isEnabled());
}

TEST_F(DialogTest, HistoryBackupWithDeletionAndRestore) {
    Add({"k1", "00000001", 0, 1, "2019-08-27 09:00:00", "2019-08-31 23:59:59"});
    // The backup works by month, and RZYF 1912 is August 2019, the month chosen below.
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1912");
    platform::ui::MessageBoxScript script;
    std::string archive;
    {
        // The inner block destroys this window before the restore begins, so nothing but the
        // archive carries over.
        velto::TfrmBkup window(nullptr, module, sys);
        // click() also emits clicked(), which setChecked() would not, so a handler tied to the
        // operator's click runs too.
        window.rboHismon->click();
        window.edYfr->setValue(2019);
        window.edMfr->setValue(8);
        window.edYto->setValue(2019);
        window.edMto->setValue(8);
        archive = window.edBkupto->text().toStdString();
        // The name is made from the first and last month, here the same one twice.
        EXPECT_EQ(archive, Folder() + "BKUP/BAK201908-201908.zip");
        window.ckbRemove->setChecked(true);
        EXPECT_TRUE(window.BitBtn3Click());
    }
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 0);
    velto::TfrmBkup window(nullptr, module, sys);
    bool ended = false;
    // A restore ends the program; the replacement sets a flag, so the test process lives on and
    // can look at the table.
    window.SetEndProgram([&ended] { ended = true; });
    window.edFromfile->setText(QString::fromStdString(archive));
    window.LoadArchive();
    EXPECT_TRUE(window.btnRestore->isEnabled());
    EXPECT_EQ(window.btnRestoreClick(), 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPID = 'k1' AND RZYF = 1912"), 1);
}

// Dates show as "yyyy-mm-dd" whatever the process locale, and the calendar names its months in
// Chinese, never "Dec".
TEST_F(DialogTest, DeclarationExportDatesAreWrittenYearMonthDay) {
    const QLocale saved;
    // Set before the window is made, because widgets take the default locale when they are built.
    // British English would write the day first and name the months in English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    velto::TfrmSbexpo window(nullptr, module, sys);
    window.dtfrom->setDate(QDate(2026, 12, 14));
    window.dtto2->setDate(QDate(2027, 1, 5));
    EXPECT_EQ(window.dtfrom->text(), "2026-12-14");
    EXPECT_EQ(window.dtto2->text(), "2027-01-05");
    for (QDateEdit* edit : {window.dtfrom, window.dtto2}) {
        // Qt returns a calendar only for an edit with its popup switched on, so the pointer is
        // checked before it is used.
        ASSERT_NE(edit->calendarWidget(), nullptr);
        const QString month = edit->calendarWidget()->locale().monthName(12);
        EXPECT_FALSE(month.contains(QRegularExpression("[A-Za-z]"))) << month.toStdString();
    }
    // The default locale belongs to the whole process, and later tests would otherwise inherit the
    // English one.
    QLocale::setDefault(saved);
}

TEST_F(DialogTest, DeclarationExportGridShowsItsColumnsAndFooterRow) {
    Add({"k1", "00000001", 0, 1, "2019-08-27 09:00:00", "2019-08-31 23:59:59"});
    Add({"k2", "00000002", 0, 1, "2019-08-27 09:00:00", "2019-08-30 10:00:00"});
    Db().Execute("UPDATE RZ_FPDKL_MX SET RZYF = 1912");
    velto::TfrmSbexpo window(nullptr, module, sys);
    window.dtfrom->setDate(QDate(2019, 8, 1));
    window.dtto2->setDate(QDate(2019, 8, 31));
    EXPECT_EQ(window.btnQueryClick(), 2);
    auto* grid = window.findChild<platform::ui::DataGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->FooterText("RZJG"), QStringLiteral("合计："));
    EXPECT_EQ(grid->FooterText("FPHM"), QStringLiteral("2"));
    EXPECT_EQ(grid->FooterText("FPJE"), QStringLiteral("200.00"));
    EXPECT_EQ(grid->FooterText("FPSE"), QStringLiteral("26.00"));
    const platform::db::DataSetModel& model = grid->Model();
    EXPECT_EQ(window.DBGrid1->horizontalHeader()->logicalIndex(0), model.column("RZJG"));
    // data() gives the display text, not the stored value: RZJG 0 reads 认证通过 and RZYF 1912 reads
    // 2019年08月.
    EXPECT_EQ(model.index(0, model.column("RZJG")).data().toString(), QStringLiteral("认证通过"));
    EXPECT_EQ(model.index(0, model.column("RZYF")).data().toString(), QStringLiteral("2019年08月"));
    EXPECT_EQ(model.headerData(model.column("FPXF"), Qt::Horizontal).toString(), QStringLiteral("销货方税务登记号"));
    EXPECT_TRUE(window.DBGrid1->isColumnHidden(model.column("HZMW")));
}
