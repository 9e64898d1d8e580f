// The add dialog of the accounts window.
#include "velto/mainwindow/accounts/TfrmYhadd.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/MessageBox.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/OperatorTable.h"
#include "velto/mainwindow/accounts/TfrmUser.h"
#include "velto/mainwindow/login/OperatorLogin.h"

namespace velto {
namespace {

// Discards typed keys; pasting still changes the text.
class TypingDiscarder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tested before the text check because the paste shortcut can carry a control
            // character as its text and would be discarded with the rest. Returning false hands
            // the key on to the line edit.
            if (key->matches(QKeySequence::Paste)) return false;
            // Returning true ends the event here. Keys without text, such as the arrows, pass on
            // and still move the cursor.
            if (!key->text().isEmpty()) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

TfrmYhadd::TfrmYhadd(TfrmUser& owner) : QDialog(&owner), owner_(owner) {
    setObjectName("frmYhadd");
    setWindowTitle(QStringLiteral("增加新企业"));
    edYhdm = new QLineEdit(this);
    edYhdm->setMaxLength(20);
    edYhxm = new QLineEdit(this);
    edBmdm = new QLineEdit(QStringLiteral("88898888"), this);
    // The filter is a child of the field it watches, so the two are destroyed together.
    edBmdm->installEventFilter(new TypingDiscarder(edBmdm));
    edBmmc = new QLineEdit(QStringLiteral("中国"), this);
    edDlmm = new QLineEdit(this);
    edDlmm->setEchoMode(QLineEdit::Password);
    edDlmm->setEnabled(false);
    // Read once for the life of the dialog. btnOKClick stores this copy and doesn't read the
    // disabled field, so the password shown and the password stored are the same.
    initialPassword_ = DefaultEnterprisePassword();
    edDlmm->setText(QString::fromStdString(initialPassword_));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("企业税号："), edYhdm);
    form->addRow(QStringLiteral("企业名称："), edYhxm);
    form->addRow(QStringLiteral("联系电话："), edBmdm);
    form->addRow(QStringLiteral("企业地址："), edBmmc);
    form->addRow(QStringLiteral("登录密码："), edDlmm);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnNO);
    form->addRow(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmYhadd::btnOKClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmYhadd::btnNOClick);
}

// Tests the right again, then the form, then the initial password, and writes after all three. The
// returns before the write leave the dialog open.
void TfrmYhadd::btnOKClick() {
    if (!MayManageAccounts(owner_.Params())) return;
    Tdbm& module = owner_.Module();
    Database* db = module.DAODatabase1();
    if (db == nullptr) return;
    // Trimmed once here, so the lookup, the stored row and the log entry all use the same text.
    NewEnterpriseForm form{edYhdm->text().trimmed().toStdString(), edYhxm->text().trimmed().toStdString(),
                           edBmdm->text().trimmed().toStdString(), edBmmc->text().trimmed().toStdString()};
    try {
        // An empty number skips the lookup and is left to CheckNewEnterprise to judge.
        bool exists = !form.yhdm.empty() && FindOperator(*db, form.yhdm).has_value();
        if (auto refusal = CheckNewEnterprise(form, exists)) {
            platform::ui::MessageBox(this, QString::fromStdString(refusal->text), QString::fromStdString(refusal->caption),
                                     platform::ui::Buttons::Ok, refusal->icon);
            return;
        }
        // Without an initial password there is nothing to make the new enterprise's digest from,
        // so the addition stops before anything is stored.
        if (initialPassword_.empty()) {
            platform::ui::MessageBox(this, QStringLiteral("未设置企业初始密码，无法增加企业。"), QStringLiteral("系统提示"),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Error);
            return;
        }
        // An exception from here skips the success message and the log entry.
        AddEnterprise(*db, owner_.Places(), form, initialPassword_);
        platform::ui::MessageBox(this, QStringLiteral("成功添加企业"), QStringLiteral("提示"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning);
        WriteOperationLog(module, owner_.Params(), "增加企业(" + form.yhdm + "/" + form.yhxm + ")");
    } catch (const std::exception& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok, platform::ui::Icon::Error);
    }
    // Reached after success and after an exception alike: the grid is read again and the dialog
    // closes, whereas a refusal has returned earlier.
    owner_.Reload();
    accept();
}

void TfrmYhadd::btnNOClick() { reject(); }

void ShowYhaddDialog(TfrmUser& owner) {
    // The dialog is a child of the window but lives on the stack; exec blocks until it is closed,
    // and its destructor then takes it off the window's child list.
    TfrmYhadd dialog(owner);
    dialog.exec();
}

}  // namespace velto
