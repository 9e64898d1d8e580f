// The settings dialog "系统参数设置": the enterprise's basic data, the network and server settings with
// the certificate password and the transport operator, and a read-only view of the certification
// settings.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velto {

class Tdbm;
struct SysParams;

class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    // `module` may be null (nothing is saved to the enterprise rows then).
    TfrmSetup(SysParams& params, Tdbm* module, int page, QWidget* parent = nullptr);

    void btnChangePWD_1Click();
    void btnPWDConfirm_1Click();
    void btnPWDCancel_1Click();
    // "确定": checks, copies, writes; refusals keep the dialog open.
    void btnOKClick();

    QTabWidget* PageControl1 = nullptr;
    QLineEdit *edtNsrmc, *edtNsrsbh, *edtAddr, *edtTelno, *edtBank, *edtYhzh, *edtSwjgdm, *edtSwjgmc;
    QLineEdit *EditRZSubServer, *YSFPEdit, *edtRzServer, *edtCARZserver, *edtHTPWD_1;
    QLineEdit *edtYsCzydm, *edtYsPassWord;  // transport operator code and (new) password
    QPushButton *btnChangePWD_1, *btnPWDConfirm_1, *btnPWDCancel_1;
    QRadioButton *rbtLanGo, *rbtManual, *rbtModemDial;
    QLabel* lblDials;
    QComboBox* ComboDials;
    QCheckBox *ckbAutoHangup, *ckbProxy;
    QLineEdit *edtProxy, *edtProxyPort;
    QLabel* lblProxyPort;
    QRadioButton *rb_CA, *rb_OA, *rb_NONE;
    QRadioButton *rbtRzIntime, *rbtRzBatch;
    QCheckBox* ckbAutoCommit;
    QRadioButton *rbtNetSubmit, *rbtFloppySubmit;
    QGroupBox *grpIntime, *grpBatch;
    QComboBox *Intimeover, *disposaltype;
    QRadioButton *rbRealTimeRz, *rbYsfpBatchRz;
    QLineEdit *edtSjHome, *edtSjGgdz;
    QPushButton *btnOK, *btnCancel;

private:
    void FormShow();
    void UpdateConnectionControls();
    void UpdateProxyControls();
    void CertificationModeChosen(bool realTime);

    SysParams& params_;
    Tdbm* module_;
};

// What the program does after the settings were confirmed (the main window's enterprise label).
void SetSetupConfirmedHook(std::function<void()> hook);

// Opens the settings dialog on page 0, 1 or 2 over the program's settings and data module, modally,
// and frees it.
void ShowSetupForm(QWidget* owner, int page);

}  // namespace velto
