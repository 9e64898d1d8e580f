// The certificate-password prompt, the password-reset dialog and the manual insert dialog, driven as
// an operator would.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateEdit>
#include <QPlainTextEdit>

#include "quarn/window/KeyFilterEdit.h"
#include "quarn/window/PasswordDialogs.h"
#include "quarn/window/Skin.h"
#include "quarn/window/TfrmCrtk.h"
#include "quarn/window/TfrmTkts.h"
#include "tests/quarn/window/InvoiceRows.h"
#include "tests/quarn/window/QtWindowTest.h"

using namespace quarn;

namespace {

// Operates the password prompts and the manual insert dialog through their edits and labels and
// checks answers and notices. A modal call does not return until its dialog closes, so the
// operator's part is handed to WhenModal before the dialog is opened, and that part must end with
// a click that closes it. Notices are gathered by a NoticeScript, which is read during or after
// the call. Direct calls to TypeKey test the key filters without a modal dialog.
class Dialogs : public quarntest::TaxpayerRows {};

TEST_F(Dialogs, CertificatePasswordPrompt) {
    struct Case {
        const char* name;
        const char* typed;
        bool answer;
        const char* notice;
    };
    const Case cases[] = {
        {"matching, blanks around it", "  cert-pw ", true, nullptr},
        {"different: one notice, no second try", "other", false, "您输入的证书密码不正确,请核对"},
    };
    for (const Case& c : cases) {
        // A new script for each case makes its notice count start at zero.
        NoticeScript script;
        std::string typed = c.typed;
        // The cast yields null when some other window is the modal one, and the assertion then
        // stops the callback before it touches a wrong widget.
        quarntest::WhenModal([typed](QWidget* w) {
            auto* prompt = qobject_cast<TfrmJymm*>(w);
            ASSERT_NE(prompt, nullptr);
            prompt->edt_zsmm->setText(QString::fromStdString(typed));
            prompt->lbl_qd->Click();
        });
        // Blanks around the typed text do not matter: "  cert-pw " still matches. A wrong password
        // ends the prompt with false after a single notice.
        EXPECT_EQ(CheckYJMM(), c.answer) << c.name;
        if (c.notice) {
            ASSERT_EQ(script.Notices().size(), 1u) << c.name;
            EXPECT_EQ(script.Notices()[0].texts.front(), c.notice);
        } else {
            EXPECT_TRUE(script.Notices().empty()) << c.name;
        }
    }

    // Nothing typed: a notice, the prompt stays open until it is cancelled.
    NoticeScript script;
    quarntest::WhenModal([&script](QWidget* w) {
        auto* prompt = qobject_cast<TfrmJymm*>(w);
        ASSERT_NE(prompt, nullptr);
        prompt->lbl_qd->Click();
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(script.Notices().size(), 1u);
        // The empty try left the prompt open, so it has to be cancelled or CheckYJMM would not
        // return.
        prompt->lbl_qx->Click();
    });
    EXPECT_FALSE(CheckYJMM());
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "您未输入的证书密码，请输入证书密码");
}

TEST_F(Dialogs, CertificatePromptWithoutStoredPasswordRefuses) {
    // The typed password is the one that matches in the test above. With no stored one to compare
    // it to, the answer is still no, with the same notice as for a wrong password.
    F_Nsrsbh = "91110000600037342X";  // no workspace row
    NoticeScript script;
    quarntest::WhenModal([](QWidget* w) {
        auto* prompt = qobject_cast<TfrmJymm*>(w);
        ASSERT_NE(prompt, nullptr);
        prompt->edt_zsmm->setText("cert-pw");
        prompt->lbl_qd->Click();
    });
    EXPECT_FALSE(CheckYJMM());
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "您输入的证书密码不正确,请核对");
}

TEST_F(Dialogs, ResetPasswordKeysAndButtons) {
    TfrmResetPwd dialog;
    // TypeKey tells whether the key was accepted. The sixteen keys run from a to p and fill the
    // edit to its limit.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(dialog.edt_zsmm->TypeKey(U'a' + static_cast<char32_t>(i % 26)));
    // A letter is allowed as such, so the refusal can only come from the length.
    EXPECT_FALSE(dialog.edt_zsmm->TypeKey(U'z'));  // the 17th character has no effect
    EXPECT_EQ(dialog.edt_zsmm->text().size(), 16);
    EXPECT_TRUE(dialog.edt_zsmm->TypeKey(8));  // Backspace still works
    EXPECT_EQ(dialog.edt_zsmm->text().size(), 15);
    // The edit holds 15 characters after the Backspace, so there is room; these keys are refused
    // for what they are.
    EXPECT_FALSE(dialog.edt_zsmm->TypeKey(U'#'));
    EXPECT_FALSE(dialog.edt_zsmm->TypeKey(U'中'));
    EXPECT_EQ(dialog.edt_zsmm->echoMode(), QLineEdit::Password);

    // "登录" with an empty edit: a notice, the dialog stays.
    NoticeScript script;
    QString answer;
    quarntest::WhenModal([&script](QWidget* w) {
        auto* reset = qobject_cast<TfrmResetPwd*>(w);
        ASSERT_NE(reset, nullptr);
        reset->lbl_dl->Click();
        EXPECT_TRUE(reset->isVisible());
        // The failed click must not mark the dialog as confirmed, since its text is still empty.
        EXPECT_FALSE(reset->Confirmed);
        reset->edt_zsmm->setText("Abc123");
        reset->lbl_dl->Click();
    });
    answer = AskNewCertificatePassword();
    EXPECT_EQ(answer, "Abc123");
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "请输入证书密码");

    quarntest::WhenModal([](QWidget* w) {
        auto* reset = qobject_cast<TfrmResetPwd*>(w);
        ASSERT_NE(reset, nullptr);
        reset->edt_zsmm->setText("Abc123");
        reset->lbl_qx->Click();
    });
    // The text was filled in, yet cancelling gives an empty answer. As an empty edit cannot be
    // confirmed, an empty answer means that the dialog was cancelled.
    EXPECT_EQ(AskNewCertificatePassword(), "");
}

TEST_F(Dialogs, ManualInsertChecksKeysAndDate) {
    TfrmCrtk dialog;
    // Key filters: digits for code and number (up to their lengths), the amount's "." and "-" rules,
    // Backspace only in the date box.
    for (char32_t key : std::u32string(U"1234567890123")) dialog.edt_fpdm->TypeKey(key);
    EXPECT_EQ(dialog.edt_fpdm->text(), "123456789012");
    EXPECT_FALSE(dialog.edt_fphm->TypeKey(U'a'));
    // The minus is accepted as the first character and the point once; a second point is then
    // refused.
    for (char32_t key : std::u32string(U"-1.5")) EXPECT_TRUE(dialog.edt_je->TypeKey(key));
    EXPECT_FALSE(dialog.edt_je->TypeKey(U'.'));
    // The cursor now stands behind the 1 in "-1.5", where a minus is not accepted.
    dialog.edt_je->setCursorPosition(2);
    EXPECT_FALSE(dialog.edt_je->TypeKey(U'-'));
    // setText bypasses the key filter, so the box can be filled although typing a digit into it is
    // refused.
    dialog.edt_kprq->setText("2019-08-05");
    EXPECT_FALSE(dialog.edt_kprq->TypeKey(U'1'));
    EXPECT_TRUE(dialog.edt_kprq->TypeKey(8));
    EXPECT_EQ(dialog.edt_kprq->text(), "2019-08-0");

    // A date chosen in the picker replaces the box's text.
    dialog.dtp_kprq->setDate(QDate(2019, 8, 6));
    EXPECT_EQ(dialog.edt_kprq->text(), "2019-08-06");

    // "确定": the first failure's notice, the dialog stays open; then OK.
    struct Step {
        const char* number;
        const char* code;
        const char* amount;
        const char* date;
        const char* notice;  // null: accepted
    };
    // Each failing step has one wrong field, so its notice names that check alone. The last step
    // leaves code, amount and date empty and is accepted: only the number is required.
    const Step steps[] = {
        {"1234567", "", "", "", "请输入8位发票号码"},
        {"12345678", "1234567890123", "", "", "请输入12位发票代码"},
        {"12345678", "", "1.234", "", "小数位最多为2位"},
        {"12345678", "", "-", "", "金额不合法"},
        {"12345678", "", "", "2019-13-01", "开票日期不合法，请选择开票日期"},
        {"12345678", "", "", "", nullptr},
    };
    NoticeScript script;
    quarntest::WhenModal([&](QWidget* w) {
        auto* crtk = qobject_cast<TfrmCrtk*>(w);
        ASSERT_NE(crtk, nullptr);
        // Every show sets the picker to today; the prefilled box keeps its text.
        EXPECT_EQ(crtk->dtp_kprq->date(), QDate::currentDate());
        EXPECT_EQ(crtk->edt_kprq->text(), "2019-01-02");
        std::size_t notices = 0;
        for (const Step& s : steps) {
            crtk->edt_fphm->setText(s.number);  // callers prefill beyond the typing limits
            crtk->edt_fpdm->setText(s.code);
            crtk->edt_je->setText(s.amount);
            crtk->edt_kprq->setText(s.date);
            crtk->lbl_qr0->Click();
            if (s.notice) {
                // The script keeps the notices of earlier steps, so the expected count grows by
                // exactly one with each failure.
                ASSERT_EQ(script.Notices().size(), ++notices);
                EXPECT_EQ(script.Notices().back().texts.front(), s.notice);
                EXPECT_TRUE(crtk->isVisible());
            }
        }
    });
    // Filled in before the dialog is shown, to prove that showing it does not overwrite the box
    // with the picker's date.
    dialog.edt_kprq->setText("2019-01-02");
    dialog.mmo_ts->setPlainText("未找到该发票");
    EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
    // The fields can still be read after the dialog has closed.
    EXPECT_EQ(dialog.edt_fphm->text(), "12345678");

    quarntest::WhenModal([](QWidget* w) { qobject_cast<TfrmCrtk*>(w)->lbl_GB->Click(); });
    // The same dialog object is shown a second time, so an earlier acceptance must not leak into
    // this result.
    EXPECT_EQ(dialog.ShowModal(), QDialog::Rejected);
}

}  // namespace
