// The database maintenance dialog.
#include "velto/results/TfrmBkup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

platform::ui::Icon UiIcon(MessageIcon icon) {
    // The program's message icons are the message-box call's own.
    return icon;
}

// The backup folder of this run of the program.
std::string gBackupFolder;
// Lives as long as the program, like the folder above. rboCurmonClick and edYfrChange pass it to
// the query builder first and to BackupArchiveName second, and BitBtn3Click hands it to RunBackup
// with query_, so range, query and file name must come from the same selection.
results::BackupRange gBackupRange;

QSpinBox* Spin(QWidget* parent, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    return spin;
}

}  // namespace

// Builds both tabs and presets them without running a backup or restore. The default endProgram_
// asks for the quit through a zero timer, so it takes effect only when an event loop runs again,
// not inside the restore call itself.
TfrmBkup::TfrmBkup(QWidget* owner, Tdbm& module, const SysParams& sys)
    : QDialog(owner), module_(module), sys_(sys), clock_([] { return platform::db::DbDateTime::Now(); }),
      endProgram_([] { QTimer::singleShot(0, qApp, [] { QApplication::quit(); }); }) {
    setWindowTitle(QStringLiteral("数据库维护"));
    // The folder is set at the first opening and kept for later ones; a second dialog does not
    // take it from sys again.
    if (gBackupFolder.empty()) gBackupFolder = sys.AppFolder.str() + "BKUP/";
    if (gBackupFolder.back() != '/') gBackupFolder += '/';
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* backup = new QWidget(tabs);
    auto* b = new QGridLayout(backup);
    b->addWidget(new QLabel(QStringLiteral("备份到文件："), backup), 0, 0);
    edBkupto = new QLineEdit(Q(gBackupFolder), backup);
    b->addWidget(edBkupto, 0, 1, 1, 4);
    rboCurmon = new QRadioButton(QStringLiteral("当月认证结果数据"), backup);
    rboLstmon = new QRadioButton(QStringLiteral("上月认证结果数据"), backup);
    rboAll = new QRadioButton(QStringLiteral("备份全部认证结果数据"), backup);
    rboHismon = new QRadioButton(QStringLiteral("历史期认证结果数据"), backup);
    b->addWidget(rboCurmon, 1, 0);
    b->addWidget(rboLstmon, 1, 1);
    b->addWidget(rboAll, 1, 2);
    b->addWidget(rboHismon, 2, 0);
    edYfr = Spin(backup, 2000, 2099);
    edMfr = Spin(backup, 1, 12);
    edYto = Spin(backup, 2000, 2099);
    edMto = Spin(backup, 1, 12);
    b->addWidget(edYfr, 2, 1);
    b->addWidget(edMfr, 2, 2);
    b->addWidget(edYto, 2, 3);
    b->addWidget(edMto, 2, 4);
    ckbRemove = new QCheckBox(QStringLiteral("备份后从数据库中删除已备份的认证数据"), backup);
    b->addWidget(ckbRemove, 3, 0, 1, 3);
    BitBtn3 = new QPushButton(QStringLiteral("开始备份"), backup);
    b->addWidget(BitBtn3, 4, 4);
    tabs->addTab(backup, QStringLiteral("数据备份"));

    auto* restore = new QWidget(tabs);
    auto* r = new QGridLayout(restore);
    r->addWidget(new QLabel(QStringLiteral("备份库文件："), restore), 0, 0);
    edFromfile = new QLineEdit(restore);
    r->addWidget(edFromfile, 0, 1);
    btnRestore = new QPushButton(QStringLiteral("开始恢复"), restore);
    btnRestore->setEnabled(false);
    r->addWidget(btnRestore, 0, 2);
    r->addWidget(new QLabel(QStringLiteral("记录数量："), restore), 1, 0);
    lblCntr = new QLabel(restore);
    r->addWidget(lblCntr, 1, 1);
    r->addWidget(new QLabel(QStringLiteral("入库记录："), restore), 2, 0);
    lblSuccess = new QLabel(restore);
    r->addWidget(lblSuccess, 2, 1);
    tabs->addTab(restore, QStringLiteral("数据恢复"));
    layout->addWidget(tabs);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    auto* close = new QPushButton(QStringLiteral("返回"), this);
    layout->addWidget(close);

    // The preset history range: the two months before last (November and December in January).
    const QDate today = QDate::currentDate();
    // addMonths handles the change of year: in June 2024 the range is 2024-03 to 2024-04, in
    // February 2024 it is 2023-11 to 2023-12. January is set separately below and, in 2024, also
    // gives 2023-11 to 2023-12.
    const QDate from = today.addMonths(-3), to = today.addMonths(-2);
    edYfr->setValue(today.month() == 1 ? today.year() - 1 : from.year());
    edMfr->setValue(today.month() == 1 ? 11 : from.month());
    edYto->setValue(today.month() == 1 ? today.year() - 1 : to.year());
    edMto->setValue(today.month() == 1 ? 12 : to.month());
    // No radio button is checked yet, so this call prepares the query and file name for All and
    // locks the month editors. The start button is switched off again right after, until the
    // operator picks a range.
    rboCurmonClick();
    BitBtn3->setEnabled(false);

    for (QRadioButton* radio : {rboCurmon, rboLstmon, rboAll})
        connect(radio, &QRadioButton::clicked, this, [this] { rboCurmonClick(); });
    connect(rboHismon, &QRadioButton::clicked, this, [this] {
        BitBtn3->setEnabled(true);
        ckbRemove->setEnabled(true);
        for (QSpinBox* spin : {edYfr, edMfr, edYto, edMto}) spin->setEnabled(true);
        edYfrChange();
    });
    for (QSpinBox* spin : {edYfr, edMfr, edYto, edMto})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
            // The editors count only for the history range; without this test a changed value
            // would replace the query of a fixed range.
            if (rboHismon->isChecked()) edYfrChange();
        });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // Sent on Enter or when the field loses the focus, so the archive is read without a button of
    // its own.
    connect(edFromfile, &QLineEdit::editingFinished, this, [this] { LoadArchive(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

// The clock is read once here, so one backup or restore is given a single time. The callbacks use
// this dialog and must not outlive it.
results::BackupEnvironment TfrmBkup::Environment() {
    return {module_, sys_,
            [this](const std::string& t, const std::string& c, MessageIcon i) {
                platform::ui::MessageBox(this, Q(t), Q(c), platform::ui::Buttons::Ok, UiIcon(i));
            },
            [this](int position) {
                ProgressBar1->show();
                ProgressBar1->setValue(position);
                ProgressBar1->repaint();
            },
            clock_()};
}

// Serves the three fixed ranges. Deleting after the backup is unchecked and locked for them, so
// only the history range can ask for it. The archive name is rebuilt too, which overwrites a path
// typed by hand.
void TfrmBkup::rboCurmonClick() {
    BitBtn3->setEnabled(true);
    ckbRemove->setChecked(false);
    ckbRemove->setEnabled(false);
    for (QSpinBox* spin : {edYfr, edMfr, edYto, edMto}) spin->setEnabled(false);
    const platform::db::DbDateTime today = clock_();
    const results::BackupKind kind = rboCurmon->isChecked()   ? results::BackupKind::CurrentMonth
                                     : rboLstmon->isChecked() ? results::BackupKind::PreviousMonth
                                                              : results::BackupKind::All;
    query_ = results::FixedBackupQuery(kind, today, gBackupRange);
    edBkupto->setText(Q(results::BackupArchiveName(kind, gBackupFolder, today, gBackupRange)));
}

void TfrmBkup::edYfrChange() {
    query_ = results::BuildBackupQuery(edYfr->value(), edMfr->value(), edYto->value(), edMto->value(), gBackupRange);
    edBkupto->setText(Q(results::BackupArchiveName(results::BackupKind::History, gBackupFolder, clock_(), gBackupRange)));
}

// Uses the query_ prepared by the last selection but reads the path now, so a hand-edited file
// name counts. The dialog closes only after a successful backup.
bool TfrmBkup::BitBtn3Click() {
    results::BackupEnvironment env = Environment();
    const bool done = results::RunBackup(query_, gBackupRange, edBkupto->text().toStdString(),
                                         ckbRemove->isEnabled() && ckbRemove->isChecked(), env);
    ProgressBar1->hide();
    if (done) accept();
    return done;
}

void TfrmBkup::LoadArchive() {
    results::BackupEnvironment env = Environment();
    // Emptied before reading, so that rows of an earlier archive can't be restored after a failed
    // load.
    restoreRows_.clear();
    const int count = results::LoadBackupArchive(edFromfile->text().toStdString(), env, restoreRows_);
    if (count < 0) return;
    btnRestore->setEnabled(count > 0);
    lblCntr->setText(QString::number(count) + QStringLiteral("条记录"));
    lblSuccess->clear();
}

// Returns 0 and stays open when no rows are loaded. Otherwise the dialog closes whatever number
// was stored; ending the program is left to RestoreRows, which gets endProgram_ for it.
int TfrmBkup::btnRestoreClick() {
    if (restoreRows_.empty()) return 0;
    results::BackupEnvironment env = Environment();
    const int stored = results::RestoreRows(restoreRows_, env, endProgram_);
    lblSuccess->setText(QString::number(stored) + QStringLiteral("条记录"));
    accept();
    return stored;
}

// Without dbm no dialog opens; otherwise it runs modally and is destroyed on return.
void ShowBackup(QWidget* owner) {
    if (!dbm) return;
    TfrmBkup window(owner, *dbm, Sys());
    window.exec();
}

}  // namespace velto
