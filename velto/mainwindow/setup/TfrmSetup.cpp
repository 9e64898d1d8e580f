// The settings dialog over the settings record, the settings files and the enterprise rows.
#include "velto/mainwindow/setup/TfrmSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/mainwindow/setup/SetupWindows.h"

namespace velto {
namespace {

// Fills a three-page settings dialog from the record and writes it back on confirmation. The
// constructor builds the controls, connects them and calls FormShow, which loads them from
// params_. btnOKClick gathers them into a SetupForm for ConfirmSetup, and only if that accepts
// does it save the settings file and the enterprise rows, close, and call the confirmation hook.
// The certificate password and the certification mode go their own way: their handlers write to
// the record at once, without waiting for "确定".
std::function<void()>& ConfirmedHook() {
    static std::function<void()> hook;
    return hook;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Radio buttons with the same parent exclude each other, so each set of choices must pass its own
// group box; sharing a parent would merge two choices into one.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), parent);
    radio->setObjectName(name);
    return radio;
}

}  // namespace

// There is one hook for the whole program: a new one replaces the last, and an empty function
// switches it off.
void SetSetupConfirmedHook(std::function<void()> hook) { ConfirmedHook() = std::move(hook); }

TfrmSetup::TfrmSetup(SysParams& params, Tdbm* module, int page, QWidget* parent)
    : QDialog(parent), params_(params), module_(module) {
    setObjectName("frmSetup");
    setWindowTitle("系统参数设置");
    PageControl1 = new QTabWidget(this);

    // Page 0: the enterprise.
    auto* page0 = new QWidget;
    // page0 is created without a parent; addTab below hands it to PageControl1, which then frees
    // it.
    auto* form0 = new QFormLayout(page0);
    edtNsrmc = Edit(page0, "edtNsrmc");
    edtNsrsbh = Edit(page0, "edtNsrsbh");
    edtNsrsbh->setReadOnly(true);
    edtAddr = Edit(page0, "edtAddr");
    edtTelno = Edit(page0, "edtTelno");
    edtBank = Edit(page0, "edtBank");
    edtYhzh = Edit(page0, "edtYhzh");
    edtSwjgdm = Edit(page0, "edtSwjgdm");
    edtSwjgdm->setMaxLength(9);
    edtSwjgmc = Edit(page0, "edtSwjgmc");
    form0->addRow("企业名称：", edtNsrmc);
    form0->addRow("税务登记号：", edtNsrsbh);
    form0->addRow("地址：", edtAddr);
    form0->addRow("电话：", edtTelno);
    form0->addRow("开户行：", edtBank);
    form0->addRow("银行帐号：", edtYhzh);
    auto* office = new QGroupBox(" 所属税务机关 ", page0);
    auto* officeForm = new QFormLayout(office);
    officeForm->addRow("代码：", edtSwjgdm);
    officeForm->addRow("名称：", edtSwjgmc);
    form0->addRow(office);
    PageControl1->addTab(page0, "企业基本信息");

    // Page 1: network and servers.
    auto* page1 = new QWidget;
    auto* layout1 = new QVBoxLayout(page1);
    auto* servers = new QGroupBox(" 认证服务器设置 ", page1);
    auto* serversForm = new QFormLayout(servers);
    EditRZSubServer = Edit(servers, "EditRZSubServer");
    YSFPEdit = Edit(servers, "YSFPEdit");
    edtRzServer = Edit(servers, "edtRzServer");
    // Hidden and left out of the layout, this field only carries the server address through the
    // dialog: FormShow fills it with JoinServerPort and btnOKClick reads it back.
    edtRzServer->hide();
    serversForm->addRow("增专认证服务器地址：", EditRZSubServer);
    serversForm->addRow("机动车认证服务器地址：", YSFPEdit);
    layout1->addWidget(servers);
    auto* secure = new QGroupBox("安全接入服务器设置 ", page1);
    auto* secureForm = new QFormLayout(secure);
    edtCARZserver = Edit(secure, "edtCARZserver");
    edtHTPWD_1 = Edit(secure, "edtHTPWD_1");
    edtHTPWD_1->setEchoMode(QLineEdit::Password);
    btnChangePWD_1 = new QPushButton("编辑证书密码", secure);
    btnPWDConfirm_1 = new QPushButton("确定", secure);
    btnPWDCancel_1 = new QPushButton("取消", secure);
    auto* pwdRow = new QHBoxLayout;
    pwdRow->addWidget(edtHTPWD_1);
    pwdRow->addWidget(btnChangePWD_1);
    pwdRow->addWidget(btnPWDConfirm_1);
    pwdRow->addWidget(btnPWDCancel_1);
    secureForm->addRow("服务器地址：", edtCARZserver);
    secureForm->addRow("证书密码：", pwdRow);
    layout1->addWidget(secure);
    // The operator the single transport certification requests send; the password is never shown.
    auto* transportOperator = new QGroupBox(" 运输发票认证操作员 ", page1);
    auto* operatorForm = new QFormLayout(transportOperator);
    edtYsCzydm = Edit(transportOperator, "edtYsCzydm");
    edtYsPassWord = Edit(transportOperator, "edtYsPassWord");
    edtYsPassWord->setEchoMode(QLineEdit::Password);
    operatorForm->addRow("操作员代码：", edtYsCzydm);
    operatorForm->addRow("操作员密码：", edtYsPassWord);
    layout1->addWidget(transportOperator);
    auto* connection = new QGroupBox(" 网络连接参数设置 ", page1);
    auto* connectionLayout = new QVBoxLayout(connection);
    rbtLanGo = Radio(connection, "rbtLanGo", "局域网(LAN)或专用线路连接方式");
    rbtManual = Radio(connection, "rbtManual", "手工连接方式");
    rbtModemDial = Radio(connection, "rbtModemDial", "MODEM拨号上网连接方式");
    lblDials = new QLabel("连接：", connection);
    ComboDials = new QComboBox(connection);
    ckbAutoHangup = new QCheckBox("退出时自动断开连接", connection);
    ckbProxy = new QCheckBox("通过代理服务器访问", connection);
    edtProxy = Edit(connection, "edtProxy");
    lblProxyPort = new QLabel("端口号:", connection);
    edtProxyPort = Edit(connection, "edtProxyPort");
    auto* dialRow = new QHBoxLayout;
    dialRow->addWidget(lblDials);
    dialRow->addWidget(ComboDials);
    dialRow->addWidget(ckbAutoHangup);
    auto* proxyRow = new QHBoxLayout;
    proxyRow->addWidget(ckbProxy);
    proxyRow->addWidget(edtProxy);
    proxyRow->addWidget(lblProxyPort);
    proxyRow->addWidget(edtProxyPort);
    for (QWidget* w : std::initializer_list<QWidget*>{rbtLanGo, rbtManual, rbtModemDial}) connectionLayout->addWidget(w);
    connectionLayout->addLayout(dialRow);
    connectionLayout->addLayout(proxyRow);
    layout1->addWidget(connection);
    auto* way = new QGroupBox("认证方式", page1);
    auto* wayLayout = new QHBoxLayout(way);
    rb_CA = Radio(way, "rb_CA", "启用报税盘CA");
    rb_OA = Radio(way, "rb_OA", "单向认证");
    rb_NONE = Radio(way, "rb_NONE", "HTTP方式");
    // FormShow brings back the one button that matches Rzfs; it stays disabled, so the way is
    // shown but cannot be changed here.
    for (QRadioButton* r : {rb_CA, rb_OA, rb_NONE}) {
        r->hide();
        r->setEnabled(false);
        wayLayout->addWidget(r);
    }
    layout1->addWidget(way);
    PageControl1->addTab(page1, "网络参数设置");

    // Page 2: the certification settings. The office chooses its certification mode and the way its
    // batch files travel here; the transport invoices stay real time in this edition.
    auto* page2 = new QWidget;
    auto* layout2 = new QVBoxLayout(page2);
    auto* mode = new QGroupBox(" 默认认证方式 ", page2);
    auto* modeLayout = new QVBoxLayout(mode);
    rbtRzIntime = Radio(mode, "rbtRzIntime", "实时认证 (发票数据扫描识别或手工录入后立即提交税局服务器认证)");
    rbtRzBatch = Radio(mode, "rbtRzBatch", "批量认证 (完成一批发票扫描识别或手工录入后一次性批量提交认证)");
    ckbAutoCommit = new QCheckBox("每扫描识别完一张发票，用户自主校验保存发票数据", mode);
    modeLayout->addWidget(rbtRzIntime);
    modeLayout->addWidget(rbtRzBatch);
    modeLayout->addWidget(ckbAutoCommit);
    layout2->addWidget(mode);
    grpBatch = new QGroupBox(" 批量认证提交方式设置 ", page2);
    auto* batchLayout = new QHBoxLayout(grpBatch);
    rbtNetSubmit = Radio(grpBatch, "rbtNetSubmit", "网络加密传输方式");
    rbtFloppySubmit = Radio(grpBatch, "rbtFloppySubmit", "软盘文件传输方式");
    batchLayout->addWidget(rbtNetSubmit);
    batchLayout->addWidget(rbtFloppySubmit);
    layout2->addWidget(grpBatch);
    grpIntime = new QGroupBox("实时认证提交方式设置 ", page2);
    auto* intimeForm = new QFormLayout(grpIntime);
    Intimeover = new QComboBox(grpIntime);
    // The record holds the list index, not the seconds: index 0 is 1.0 and each step adds 0.5, so
    // index 3 is 2.5. Inserting or reordering entries would change the meaning of stored values.
    Intimeover->addItems({"1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"});
    disposaltype = new QComboBox(grpIntime);
    disposaltype->addItems({"重新扫描本张发票", "扫描下一张发票"});
    intimeForm->addRow("延时时间(秒):", Intimeover);
    intimeForm->addRow("处理错误方式:", disposaltype);
    layout2->addWidget(grpIntime);
    auto* transport = new QGroupBox("运输发票认证方式", page2);
    auto* transportLayout = new QHBoxLayout(transport);
    rbRealTimeRz = Radio(transport, "rbRealTimeRz", "实时认证");
    rbYsfpBatchRz = Radio(transport, "rbYsfpBatchRz", "批量认证");
    transportLayout->addWidget(rbRealTimeRz);
    transportLayout->addWidget(rbYsfpBatchRz);
    layout2->addWidget(transport);
    auto* sites = new QGroupBox(" 税局网址设置 ", page2);
    auto* sitesForm = new QFormLayout(sites);
    edtSjHome = Edit(sites, "edtSjHome");
    edtSjGgdz = Edit(sites, "edtSjGgdz");
    sitesForm->addRow("税局主页网址：", edtSjHome);
    sitesForm->addRow("税局公告网址：", edtSjGgdz);
    layout2->addWidget(sites);
    PageControl1->addTab(page2, "认证参数设置");
    // Disabling the box only stops the user's choice: FormShow still checks a button from
    // YsIntime, and btnOKClick reads it back.
    transport->setEnabled(false);

    btnOK = new QPushButton("确定", this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("取消", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(btnChangePWD_1, &QPushButton::clicked, this, &TfrmSetup::btnChangePWD_1Click);
    connect(btnPWDConfirm_1, &QPushButton::clicked, this, &TfrmSetup::btnPWDConfirm_1Click);
    connect(btnPWDCancel_1, &QPushButton::clicked, this, &TfrmSetup::btnPWDCancel_1Click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetup::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A change of choice emits toggled twice, from the button going off and from the one going on.
    // UpdateConnectionControls reads the current state of the dial-up button instead of the
    // signal's argument, so the repeated call does no harm.
    for (QRadioButton* r : {rbtLanGo, rbtManual, rbtModemDial})
        connect(r, &QRadioButton::toggled, this, &TfrmSetup::UpdateConnectionControls);
    connect(ckbProxy, &QCheckBox::toggled, this, &TfrmSetup::UpdateProxyControls);
    // setChecked emits toggled but not clicked, so FormShow can select a mode without running
    // CertificationModeChosen, which writes to the record.
    connect(rbtRzIntime, &QRadioButton::clicked, this, [this] { CertificationModeChosen(true); });
    connect(rbtRzBatch, &QRadioButton::clicked, this, [this] { CertificationModeChosen(false); });

    FormShow();
    // A page outside 0 to 2 opens the first one: 5 gives 0.
    PageControl1->setCurrentIndex(page >= 0 && page <= 2 ? page : 0);
    EditRZSubServer->setEnabled(false);
    YSFPEdit->setEnabled(false);
}

// Loads the controls from the record; the constructor calls it directly, not a show event. A
// second call would list the dial-up names twice, since ComboDials is not cleared first.
void TfrmSetup::FormShow() {
    SysParams& p = params_;
    std::vector<std::string> dials;
    ListDialUpEntries(dials, 8);
    for (const std::string& name : dials) ComboDials->addItem(Q(name));
    // findText gives -1 for a name that is not listed; the box then has no selection and
    // btnOKClick reads an empty dial-up name.
    ComboDials->setCurrentIndex(ComboDials->findText(Q(p.DIALUP.str())));

    edtNsrmc->setText(Q(p.NSRMC.str()));
    edtNsrsbh->setText(Q(p.NSRSBH.str()));
    edtAddr->setText(Q(p.ADDR.str()));
    edtTelno->setText(Q(p.TELNO.str()));
    edtBank->setText(Q(p.BANK.str()));
    edtYhzh->setText(Q(p.YHZH.str()));
    edtSwjgdm->setText(Q(p.SWJGDM.str()));
    edtSwjgmc->setText(Q(p.SWJGMC.str()));
    edtHTPWD_1->setText(Q(p.CertificatePassword));
    edtHTPWD_1->setEnabled(false);
    btnPWDConfirm_1->hide();
    btnPWDCancel_1->hide();
    edtCARZserver->setText(Q(p.RzServerUrl));
    edtYsCzydm->setText(Q(p.YsOperatorCode));
    // The stored password stays out of the field, so a newly typed one can be told from no change;
    // only the placeholder says whether one is set.
    edtYsPassWord->clear();
    edtYsPassWord->setPlaceholderText(p.YsOperatorPassword.empty() ? QStringLiteral("未设置")
                                                                   : QStringLiteral("已设置，不修改请留空"));

    Intimeover->setCurrentIndex(p.RzIntimeover);
    disposaltype->setCurrentIndex(p.fdisposaltype);
    (p.IntimeMode == 1 ? rbtRzIntime : rbtRzBatch)->setChecked(true);
    grpIntime->setVisible(p.IntimeMode == 1);
    grpBatch->setVisible(p.IntimeMode != 1);
    // Port 80 is left out: the text is then the host alone, while port 8080 gives host:8080.
    edtRzServer->setText(Q(JoinServerPort(p.SERVER.str(), p.PORT)));
    (p.NetSubmit == 1 ? rbtNetSubmit : rbtFloppySubmit)->setChecked(true);
    (p.ONLINE == 1 ? rbtManual : p.ONLINE == 2 ? rbtModemDial : rbtLanGo)->setChecked(true);
    QRadioButton* way = p.Rzfs == 0 ? rb_CA : p.Rzfs == 1 ? rb_OA : rb_NONE;
    way->setChecked(true);
    way->show();
    ckbAutoHangup->setChecked(p.HANGUP != 0);
    // A non-empty PROXY is what counts as the proxy being in use; otherwise host and port stay
    // blank, even if XPORT holds a number.
    ckbProxy->setChecked(!p.PROXY.empty());
    if (!p.PROXY.empty()) {
        edtProxy->setText(Q(p.PROXY.str()));
        edtProxyPort->setText(QString::number(p.XPORT));
    }
    (p.YsIntime != 0 ? rbRealTimeRz : rbYsfpBatchRz)->setChecked(true);
    ckbAutoCommit->setChecked(p.Autosave != 0);
    edtSjHome->setText(Q(p.SJHOME.str()));
    edtSjGgdz->setText(Q(p.SJGGDZ.str()));
    ckbAutoCommit->setEnabled(p.IntimeMode == 0);
    // Called outright because toggled fires only on a change: a proxy box that starts unchecked
    // and is set to unchecked emits nothing, and its fields would stay enabled.
    UpdateConnectionControls();
    UpdateProxyControls();
}

void TfrmSetup::UpdateConnectionControls() {
    bool dial = rbtModemDial->isChecked();
    // The element type is spelled out because three different widget pointer types cannot be
    // deduced as one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblDials, ComboDials, ckbAutoHangup}) w->setEnabled(dial);
}

void TfrmSetup::UpdateProxyControls() {
    bool on = ckbProxy->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtProxy, edtProxyPort, lblProxyPort}) w->setEnabled(on);
}

// Shows the settings group that fits the mode and hides the other. The autosave box can be ticked
// only in batch mode, the same rule that FormShow applies when loading.
void TfrmSetup::CertificationModeChosen(bool realTime) {
    params_.IntimeMode = realTime ? 1 : 0;
    grpIntime->setVisible(realTime);
    grpBatch->setVisible(!realTime);
    ckbAutoCommit->setEnabled(!realTime);
}

// Starts the edit with an empty field, since the stored password is replaced as a whole. The entry
// does not reach the record until it is confirmed.
void TfrmSetup::btnChangePWD_1Click() {
    edtHTPWD_1->clear();
    edtHTPWD_1->setEnabled(true);
    btnChangePWD_1->hide();
    btnPWDConfirm_1->show();
    btnPWDCancel_1->show();
}

void TfrmSetup::btnPWDConfirm_1Click() {
    // A refusal leaves the field open with the entry in it, so the user can correct it. The
    // minimum here is 8 bytes, against 6 in the certificate-password dialog.
    if (auto refusal = SetupCertificatePasswordRefusal(S(edtHTPWD_1))) {
        ShowSetupMessage(this, *refusal);
        return;
    }
    btnChangePWD_1->show();
    btnPWDConfirm_1->hide();
    btnPWDCancel_1->hide();
    edtHTPWD_1->setEnabled(false);
    // This takes effect at once, so cancelling the whole dialog later does not bring the old
    // password back. The field is then refilled from the record, because the entry is trimmed when
    // stored.
    StoreCertificatePassword(params_, S(edtHTPWD_1));
    edtHTPWD_1->setText(Q(params_.CertificatePassword));
}

void TfrmSetup::btnPWDCancel_1Click() {
    btnChangePWD_1->show();
    btnPWDConfirm_1->hide();
    btnPWDCancel_1->hide();
    // Puts the record's value back in place of what was typed; otherwise btnOKClick, which reads
    // this field even when it is disabled, would pass on the abandoned entry.
    edtHTPWD_1->setText(Q(params_.CertificatePassword));
    edtHTPWD_1->setEnabled(false);
}

void TfrmSetup::btnOKClick() {
    SetupForm f;
    f.nsrsbh = S(edtNsrsbh);
    f.nsrmc = S(edtNsrmc);
    f.addr = S(edtAddr);
    f.telno = S(edtTelno);
    f.bank = S(edtBank);
    f.yhzh = S(edtYhzh);
    f.swjgdm = S(edtSwjgdm);
    f.swjgmc = S(edtSwjgmc);
    f.carzServer = S(edtCARZserver);
    f.certPassword = S(edtHTPWD_1);
    f.rzServer = S(edtRzServer);
    // The inverse of the mapping in FormShow; the two must change together, or a saved choice
    // would come back as another.
    f.online = rbtManual->isChecked() ? 1 : rbtModemDial->isChecked() ? 2 : 0;
    f.dialup = ComboDials->currentText().toStdString();
    f.hangup = ckbAutoHangup->isChecked();
    f.proxy = ckbProxy->isChecked();
    f.proxyHost = S(edtProxy);
    f.proxyPort = S(edtProxyPort);
    f.ysOperatorCode = S(edtYsCzydm);
    f.ysOperatorPassword = S(edtYsPassWord);
    f.realTime = rbtRzIntime->isChecked();
    f.autosave = ckbAutoCommit->isChecked();
    f.netSubmit = rbtNetSubmit->isChecked();
    f.rzIntimeover = Intimeover->currentIndex();
    f.disposal = disposaltype->currentIndex();
    f.transportRealTime = rbRealTimeRz->isChecked();
    f.sjhome = S(edtSjHome);
    f.sjggdz = S(edtSjGgdz);
    if (auto refusal = ConfirmSetup(f, params_)) {
        ShowSetupMessage(this, *refusal);
        return;
    }
    SaveSettings(params_);
    // module_ may be null, as may the connection be closed; the enterprise rows are then skipped
    // and the dialog still ends as accepted.
    if (module_ != nullptr && module_->Connected()) module_->SaveEnterpriseSettings(EnterpriseSettingsOf(params_));
    accept();
    // Called last, so the hook finds the new values in the record and runs after the save calls.
    if (ConfirmedHook()) ConfirmedHook()();
}

void ShowSetupForm(QWidget* owner, int page) {
    // The settings file never holds the certification mode (it reads as real time); the open
    // database's row does, and the dialog must show and keep that one.
    const int intimeMode = Sys().IntimeMode, autoCommit = Sys().AutoCommit;
    LoadSettings();
    // Put back after LoadSettings, which would overwrite them, and before the dialog is built,
    // because its constructor reads the record to fill the controls.
    Sys().IntimeMode = intimeMode;
    Sys().AutoCommit = autoCommit;
    TfrmSetup dialog(Sys(), dbm, page, owner);
    dialog.exec();
}

}  // namespace velto
