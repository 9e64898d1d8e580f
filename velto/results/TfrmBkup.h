// The database maintenance dialog "数据库维护": backs the certification records of a range of months
// up into an archive (optionally deleting them afterwards) and restores an archive's rows, after
// which the program ends so that the operator logs in again.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

#include "velto/results/rules/DeclarationBackup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velto {

class TfrmBkup : public QDialog {
    Q_OBJECT
public:
    TfrmBkup(QWidget* owner, Tdbm& module, const SysParams& sys);

    QLineEdit* edBkupto;
    QRadioButton* rboCurmon;
    QRadioButton* rboLstmon;
    QRadioButton* rboAll;
    QRadioButton* rboHismon;
    QSpinBox* edYfr;
    QSpinBox* edMfr;
    QSpinBox* edYto;
    QSpinBox* edMto;
    QCheckBox* ckbRemove;
    QPushButton* BitBtn3;  // "开始备份"
    QLineEdit* edFromfile;
    QPushButton* btnRestore;
    QLabel* lblCntr;
    QLabel* lblSuccess;
    QProgressBar* ProgressBar1;

    void rboCurmonClick();
    void edYfrChange();
    bool BitBtn3Click();
    // Loads the archive named in edFromfile.
    void LoadArchive();
    int btnRestoreClick();

    void SetClock(std::function<platform::db::DbDateTime()> clock) { clock_ = std::move(clock); }
    // What ends the program after a restore that stored rows (the application's quit by default).
    void SetEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

private:
    results::BackupEnvironment Environment();

    Tdbm& module_;
    const SysParams& sys_;
    std::function<platform::db::DbDateTime()> clock_;
    std::function<void()> endProgram_;
    results::SqlQuery query_;
    std::vector<results::BackupRow> restoreRows_;
};

void ShowBackup(QWidget* owner);

}  // namespace velto
