// The notice window and the general notice functions.
#include "quarn/window/TfrmTkts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "quarn/app/QuarnShared.h"
#include "quarn/window/Skin.h"
#include "quarn/window/rules/MainWindowRules.h"

namespace quarn {

namespace {
// Shows the program's modal notices through one frameless dialog that builds its whole set of
// pages in the constructor and then displays one of them. A caller sets NoticePage and any values
// or label texts, then calls Run, which fills the page through FormShow and either waits for a
// click or lets the active NoticeScript answer without showing a window. ShowMyMsgbox and
// ShowMyMsgbox_XZTS wrap those steps for plain messages and questions and turn the result into a
// bool. The active script and frmTkts are globals, so the notice opened last is the one they
// describe.
NoticeScript* activeScript = nullptr;
constexpr int kTitleHeight = 34;
// Marks the buttons that close a page with OK (the others cancel).
constexpr char kOkButtonProperty[] = "okButton";

// Finds the main window by object name because the notices below are created without an owner. A
// hidden main window does not count, and the result is then null.
QWidget* MainWindowOf() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmMain" && w->isVisible()) return w;
    return nullptr;
}
}  // namespace

// Scripts nest: each one remembers the script it replaces and its destructor puts that one back.
// They must therefore be destroyed in reverse order of creation, as scoped locals are.
NoticeScript::NoticeScript() : previous_(activeScript) { activeScript = this; }
NoticeScript::~NoticeScript() { activeScript = previous_; }
NoticeScript* NoticeScript::Current() { return activeScript; }
// Records each notice, even when no answer is queued. Answers are used up first in, first out, and
// once they run out every further notice is accepted. With false alone queued, the first notice is
// cancelled and the second is confirmed.
bool NoticeScript::Answer(const Shown& shown) {
    shown_.push_back(shown);
    if (answers_.empty()) return true;
    bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

TfrmTkts::TfrmTkts(QWidget* owner) : QDialog(owner) {
    // The style sheet below selects the dialog by this name, so a rename must change both or the
    // background and border are lost.
    setObjectName("frmTkts");
    setWindowTitle(QStringLiteral("弹框提示"));
    // Without a system frame the dialog has to supply its own title bar, close button and
    // dragging, which the rest of the constructor does.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog#frmTkts { background: white; border: 1px solid #1671D9; }"));
    resize(500, 300);
    auto* layout = new QVBoxLayout(this);
    // The one-pixel margin keeps the child widgets from covering the border drawn by the style
    // sheet.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* titleBar = new SkinPicture(this, "img_title", QStringLiteral("EJJM/TK/background_TKTitle"));
    titleBar->setFixedHeight(kTitleHeight);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 0, 4, 0);
    auto* title = new QLabel(QStringLiteral("提示"), titleBar);
    title->setObjectName("lbl_title");
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* closePicture = new SkinPicture(titleBar, "imgbtn_GuanBi", QStringLiteral("SYS/btn_GuanBi"), kTagTitleButton);
    closePicture->setFixedSize(28, 28);
    auto* closeLabel = new SkinButton(closePicture, "lbl_GB", QString(), "imgbtn_GuanBi", SkinButton::Style::Second);
    closeLabel->setGeometry(0, 0, 28, 28);
    // Closing from the title bar counts as cancelling, even on a page whose only button is OK.
    connect(closeLabel, &SkinButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(closePicture);
    connect(titleBar, &SkinPicture::pressed, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartWindowMove(this);
    });
    layout->addWidget(titleBar);

    nb_ts = new QStackedWidget(this);
    nb_ts->setObjectName("nb_ts");
    layout->addWidget(nb_ts, 1);
    BuildPages();
}

TfrmTkts::~TfrmTkts() {
    // The check keeps an older notice from clearing the pointer when a newer one has already taken
    // it over.
    if (frmTkts == this) frmTkts = nullptr;
}

// Appends a page; its position in the stack is the index that FormShow selects with NoticePage.
// The caption becomes the object name, which PageCaption reports and AddButton uses to find the
// page's button row. The vertical layout set here is what the casts in AddLabel and AddButton rely
// on.
QWidget* TfrmTkts::AddPage(const QString& caption) {
    auto* page = new QWidget(nb_ts);
    page->setObjectName(caption);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(30, 16, 30, 16);
    nb_ts->addWidget(page);
    return page;
}

// Labels are stacked in call order. Add them before the page's first button, because anything
// appended later lands below the button row.
QLabel* TfrmTkts::AddLabel(QWidget* page, const QString& name, const QString& text, bool bold, bool grey) {
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    label->setWordWrap(true);
    QString style;
    if (bold) style += "font-weight: bold;";
    if (grey) style += "color: #888888;";
    label->setStyleSheet(style);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(label);
    return label;
}

// The flag decides the picture, the text colour, the property read by the Enter key and the dialog
// result together, so a button's look and its effect stay in step.
SkinButton* TfrmTkts::AddButton(QWidget* page, const QString& name, const QString& text, bool ok) {
    // The button row lies at the page's bottom; the picture carries the label that is the button.
    auto* row = page->findChild<QWidget*>(page->objectName() + "_buttons");
    // The first button of a page creates the row; later ones find it by name. The stretch added
    // ahead of the row pushes it to the bottom of the page.
    if (!row) {
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
        row = new QWidget(page);
        row->setObjectName(page->objectName() + "_buttons");
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addStretch(1);
        static_cast<QVBoxLayout*>(page->layout())->addWidget(row);
    }
    // Dropping the first four characters assumes a name starting with "lbl_": "lbl_gxbc_qr" gives
    // the picture "imgbtn_gxbc_qr".
    auto* picture = new SkinPicture(row, "imgbtn_" + name.mid(4),
                                    ok ? QStringLiteral("EJJM/DL/btn_w120") : QStringLiteral("EJJM/DL/btn_w120Hui"),
                                    kTagLabelButton);
    picture->setFixedSize(100, 32);
    auto* button = new SkinButton(picture, name, text, picture->objectName());
    button->setGeometry(0, 0, 100, 32);
    button->setStyleSheet(ok ? QStringLiteral("color: white;") : QStringLiteral("color: #333333;"));
    button->setProperty(kOkButtonProperty, ok);
    connect(button, &SkinButton::clicked, this, ok ? &QDialog::accept : &QDialog::reject);
    auto* rowLayout = static_cast<QHBoxLayout*>(row->layout());
    // The row ends in a stretch, so inserting at count minus one puts each button just before it.
    // The first goes in at index 0 and the second at index 1, which keeps them at the left in call
    // order.
    rowLayout->insertWidget(rowLayout->count() - 1, picture);
    return button;
}

// The order of the AddPage calls must match the NoticePage values, since the value is used
// directly as the stack index. Insert or move a page only together with those constants.
void TfrmTkts::BuildPages() {
    QWidget* p = AddPage("gxbc1");
    AddLabel(p, "lbl_gxbc_1", QString(), true);
    AddLabel(p, "lbl_gxbc_2", QString());
    AddLabel(p, "lbl_gxbc_3", QString(), true);
    AddLabel(p, "lbl_gxbc_4", QString());
    AddButton(p, "lbl_gxbc_qr", QStringLiteral("确认"), true);
    AddButton(p, "lbl_gxbc_qx", QStringLiteral("取消"), false);

    p = AddPage("qryz");
    AddLabel(p, "lbl_qryz_yf", QString(), true);
    AddLabel(p, "lbl_qryz_1", QString());
    AddLabel(p, "lbl_qryz_2", QString());
    AddLabel(p, "lbl_qryz_ts", QStringLiteral("正式提交请“确认”，放弃提交请“取消”"), false, true);
    AddButton(p, "lbl_qryz_qd", QStringLiteral("确定"), true);
    AddButton(p, "lbl_qryz_qx", QStringLiteral("取消"), false);

    p = AddPage("qrbyz");
    AddLabel(p, "lbl_qrbyz_yf", QString(), true);
    AddLabel(p, "lbl_qrbyz_1", QString());
    AddLabel(p, "lbl_qrbyz_2", QString());
    AddLabel(p, "lbl_qrbyz_ts",
             QStringLiteral("请点击”数据下载”重新同步进项查询勾选数据，\n确认勾选发票情况，再提交勾选确认。"), false, true);
    AddButton(p, "lbl_qrbyz_qd", QStringLiteral("确定"), true);

    p = AddPage("qrbcg");
    auto* failIcon = new SkinPicture(p, "img_qrbcg", QStringLiteral("EJJM/TK/icon_QueRenFail"));
    failIcon->setFixedSize(32, 32);
    p->layout()->addWidget(failIcon);
    AddLabel(p, "lbl_qrbcg_bt", QStringLiteral("本次确认不成功！"), true);
    AddLabel(p, "lbl_qrbcg_yy", QString(), false, true);
    AddButton(p, "lbl_qrbcg_qd", QStringLiteral("确定"), true);

    p = AddPage("选择提示");
    auto* icon = new SkinPicture(p, "img_xzts", QStringLiteral("Quarn/icon_TiShi"));
    icon->setFixedSize(24, 24);
    p->layout()->addWidget(icon);
    AddLabel(p, "lbl_xzts_bt", QString(), true);
    AddLabel(p, "lbl_xzts_nr", QString(), false, true)->setMinimumHeight(36);
    AddButton(p, "lbl_xzts_qd", QStringLiteral("确定"), true);
    AddButton(p, "lbl_xzts_qx", QStringLiteral("取消"), false);

    p = AddPage("提示");
    icon = new SkinPicture(p, "img_ts", QStringLiteral("Quarn/icon_TiShi"));
    icon->setFixedSize(24, 24);
    p->layout()->addWidget(icon);
    AddLabel(p, "lbl_ts_nr", QString(), true);
    AddButton(p, "lbl_ts_qd", QStringLiteral("确定"), true);

    p = AddPage("两行提示");
    icon = new SkinPicture(p, "img_lhts", QStringLiteral("Quarn/icon_TiShi"));
    icon->setFixedSize(24, 24);
    p->layout()->addWidget(icon);
    AddLabel(p, "lbl_lhts_1", QStringLiteral("提示"), true);
    AddLabel(p, "lbl_lhts_2", QString(), false, true);
    AddButton(p, "lbl_lhts_qd", QStringLiteral("确定"), true);

    p = AddPage("导入提示");
    struct Count {
        const char* name;
        const char* caption;
        bool success;
    };
    // Each row is a mark, a caption and a count label that starts at "0张". FormShow does not touch
    // these counts, so a row nobody sets still reads zero.
    for (const Count& c : {Count{"lbl_gxzs", "勾选成功：", true}, Count{"lbl_qxzs", "取消勾选成功：", true},
                           Count{"lbl_cfdrzs", "重复导入：", false}, Count{"lbl_ydkzs", "已抵扣勾选：", false},
                           Count{"lbl_yrzzs", "已认证：", false}, Count{"lbl_sbzs", "导入失败：", false}}) {
        auto* line = new QWidget(p);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        // Skipping "lbl_" turns "lbl_gxzs" into the picture name "img_gxzs".
        auto* mark = new SkinPicture(line, QString("img_") + (c.name + 4),
                                     c.success ? QStringLiteral("Quarn/icon_ChengGong14x14")
                                               : QStringLiteral("Quarn/icon_ShiBai14x14"));
        mark->setFixedSize(14, 14);
        lineLayout->addWidget(mark);
        lineLayout->addWidget(new QLabel(QString::fromUtf8(c.caption), line));
        auto* count = new QLabel(QStringLiteral("0张"), line);
        count->setObjectName(c.name);
        lineLayout->addWidget(count);
        lineLayout->addStretch(1);
        p->layout()->addWidget(line);
    }
    AddButton(p, "lbl_drts_qd", QStringLiteral("确定"), true);
}

// Searches all pages, not just the current one, so label names must be unique across the dialog.
// The result is null for an unknown name.
QLabel* TfrmTkts::Label(const QString& name) const { return findChild<QLabel*>(name); }
SkinButton* TfrmTkts::Button(const QString& name) const { return findChild<SkinButton*>(name); }

QString TfrmTkts::PageCaption() const { return nb_ts->currentWidget() ? nb_ts->currentWidget()->objectName() : QString(); }

// The search goes through nested widgets too, so the captions and counts inside the import rows
// are included. Pictures are left out because they also turn up as labels but carry no notice
// text.
QStringList TfrmTkts::PageTexts() const {
    QStringList texts;
    if (QWidget* page = nb_ts->currentWidget())
        for (QLabel* label : page->findChildren<QLabel*>())
            if (!qobject_cast<SkinPicture*>(label)) texts << label->text();
    return texts;
}

// Fills the pages whose wording is built from the notice values or the tax month, then brings the
// chosen page to the front. The values are inserted as text and the units are added here, so
// callers pass "3", not "3张".
void TfrmTkts::FormShow() {
    pub_loadImage(this);
    ImgLoadPicture(SkinFolder() + "EJJM/TK/background_TKTitle.jpg", findChild<SkinPicture*>("img_title"));
    const QString month = QString::fromStdString(MonthText(F_Skssq));
    auto set = [this](const char* name, const QString& text) {
        if (QLabel* label = Label(QString::fromLatin1(name))) label->setText(text);
    };
    switch (NoticePage) {
    case PageSaveSummary:
        set("lbl_gxbc_1", "本次退税勾选发票：" + NoticeValue1 + "张");
        set("lbl_gxbc_2", "金额合计：" + NoticeValue2 + "元    税额合计：" + NoticeValue3 + "元");
        set("lbl_gxbc_3", "本次取消退税勾选发票：" + NoticeValue4 + "张");
        set("lbl_gxbc_4", "金额合计：" + NoticeValue6 + "元    税额合计：" + NoticeValue5 + "元");
        break;
    // Values 1 to 3 are the count, amount and tax of this confirmation; values 4 to 6 are the
    // accumulated ones in the same order.
    case PageConfirm:
        set("lbl_qryz_yf", "本次确认月份为" + month);
        set("lbl_qryz_1", "本次确认发票：" + NoticeValue1 + "张    金额：" + NoticeValue2 + "元    税额：" + NoticeValue3 + "元");
        set("lbl_qryz_2",
            "累计确认发票：" + NoticeValue4 + "张    合计金额：" + NoticeValue5 + "元    合计税额：" + NoticeValue6 + "元");
        break;
    // Values 1 to 3 describe the local selection and values 4 to 6 the server's, each as count,
    // amount and tax.
    case PageMismatch:
        set("lbl_qrbyz_yf", "本次确认月份为" + month);
        set("lbl_qrbyz_1",
            "本地勾选发票：" + NoticeValue1 + "张    金额合计：" + NoticeValue2 + "元    税额合计：" + NoticeValue3 + "元");
        set("lbl_qrbyz_2",
            "服务器勾选发票：" + NoticeValue4 + "张    金额合计：" + NoticeValue5 + "元    税额合计：" + NoticeValue6 + "元");
        break;
    case PageRefused:
        set("lbl_qrbcg_yy", "原因：您税款所属期" + month + "的申报工作已完成，本批次发票请您\n在下期进行勾选认证操作！");
        break;
    // The remaining pages keep the texts their caller put into the labels before Run.
    default:
        break;
    }
    // Qt ignores an index outside the stack, which would leave the previous page showing.
    nb_ts->setCurrentIndex(NoticePage);
}

int TfrmTkts::Run() {
    frmTkts = this;
    FormShow();
    // The script is asked only after FormShow, so it records the final page, texts and size. Its
    // answer maps to the same result codes as a real click.
    if (NoticeScript* script = NoticeScript::Current())
        return script->Answer({NoticePage, PageCaption(), PageTexts(), size()}) ? QDialog::Accepted : QDialog::Rejected;
    // Centres the notice on the main window, using the dialog's current size, so resize before
    // Run. A 500x300 notice over a 1000x700 window at (100, 100) moves to (599-249, 449-149),
    // which is (350, 300).
    if (QWidget* main = MainWindowOf()) move(main->geometry().center() - rect().center());
    return exec();
}

void TfrmTkts::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, so that one is masked out; Enter with Ctrl,
    // Shift or Alt goes to QDialog instead.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget* page = nb_ts->currentWidget();
        SkinButton* chosen = nullptr;
        for (SkinButton* button : page ? page->findChildren<SkinButton*>() : QList<SkinButton*>{}) {
            // Visibility is judged relative to the page, so only buttons that were hidden
            // explicitly are skipped.
            if (!button->isVisibleTo(page)) continue;
            if (chosen == nullptr) chosen = button;  // a page with one kind of button: that one
            // With EnterCancels false this matches the OK button, with true the cancel button. If
            // neither matches, as on an OK-only page with EnterCancels true, the first visible
            // button stays chosen.
            if (button->property(kOkButtonProperty).toBool() != EnterCancels) {
                chosen = button;
                break;
            }
        }
        if (chosen != nullptr) {
            chosen->Click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TfrmTkts::mousePressEvent(QMouseEvent* event) {
    // The page's background drags the window.
    if (event->button() == Qt::LeftButton) StartWindowMove(this);
    QDialog::mousePressEvent(event);
}

// Returns true only when the OK button closes the notice; Escape and the title bar's close button
// give false. An empty second text selects the single-line page, and an empty button text keeps
// the built-in "确定".
bool ShowMyMsgbox(const QString& text, const QString& secondText, const QString& buttonText) {
    auto* box = new TfrmTkts(nullptr);
    box->resize(400, 230);
    if (secondText.isEmpty()) {
        box->NoticePage = TfrmTkts::PageNotice;
        box->Label("lbl_ts_nr")->setText(text);
        if (!buttonText.isEmpty()) box->Button("lbl_ts_qd")->setText(buttonText);
    } else {
        box->NoticePage = TfrmTkts::PageTwoLines;
        box->Label("lbl_lhts_1")->setText(text);
        box->Label("lbl_lhts_2")->setText(secondText);
        if (!buttonText.isEmpty()) box->Button("lbl_lhts_qd")->setText(buttonText);
    }
    bool ok = box->Run() == QDialog::Accepted;
    delete box;
    return ok;
}

// Asks a question with two buttons and returns true for OK. Unlike ShowMyMsgbox it applies both
// button texts as given, so an empty one leaves that button blank. Pass enterCancels as true when
// a stray Enter must not confirm.
bool ShowMyMsgbox_XZTS(const QString& heading, const QString& text, const QString& okText, const QString& cancelText,
                       bool enterCancels) {
    auto* box = new TfrmTkts(nullptr);
    box->resize(400, 230);
    box->NoticePage = TfrmTkts::PageQuestion;
    box->EnterCancels = enterCancels;
    box->Label("lbl_xzts_bt")->setText(heading);
    box->Label("lbl_xzts_nr")->setText(text);
    box->Button("lbl_xzts_qd")->setText(okText);
    box->Button("lbl_xzts_qx")->setText(cancelText);
    bool ok = box->Run() == QDialog::Accepted;
    delete box;
    return ok;
}

}  // namespace quarn
