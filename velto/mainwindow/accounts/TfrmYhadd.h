// The dialog "增加新企业": taxpayer number, name, telephone and address of a new enterprise, whose
// password is the installation's initial enterprise password (shown masked, not editable).
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velto {

class TfrmUser;

class TfrmYhadd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYhadd(TfrmUser& owner);

    // "确定": checks, then adds the enterprise; refusals keep the dialog open with what was typed.
    void btnOKClick();
    void btnNOClick();

    QLineEdit* edYhdm = nullptr;
    QLineEdit* edYhxm = nullptr;
    QLineEdit* edBmdm = nullptr;
    QLineEdit* edBmmc = nullptr;
    QLineEdit* edDlmm = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnNO = nullptr;

private:
    TfrmUser& owner_;
    std::string initialPassword_;
};

// Runs the add dialog owned by the accounts window and frees it.
void ShowYhaddDialog(TfrmUser& owner);

}  // namespace velto
