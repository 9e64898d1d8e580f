// Quarn's main window.
#include "quarn/window/TfrmMain.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>

#include "platform/db/Database.h"
#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/PrivateProfile.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/window/KeyFilterEdit.h"
#include "quarn/window/ShouGongGouXuan.h"
#include "quarn/window/Skin.h"
#include "quarn/window/TfrmTkts.h"
#include "quarn/window/rules/KeyFilters.h"

namespace quarn {

using platform::db::DataSetModel;
using platform::db::DbValue;
using platform::ui::GridColumn;

namespace {

// The same pattern shows dates in the pickers and turns them to and from text, so changing it also
// changes the date strings that CurrentFilter hands to the invoice query.
constexpr char kGridDateFormat[] = "yyyy-MM-dd";
// Base of a picture's file name. The redraw code puts the skin folder in front and the state
// behind it, so a chosen radio loads "PubBtn/btn_DanXuanNiu_down.png" and the others
// "PubBtn/btn_DanXuanNiu_normal.png".
constexpr char kRadioHint[] = "PubBtn/btn_DanXuanNiu";
constexpr char kCheckHint[] = "PubBtn/btn_FuXuanKuang";
// Milliseconds, handed to Wait after a service command so that the next query runs only after the
// pause.
constexpr int kServiceWait = 1000;
// One name serves the dataset field, the check-box column and the caption change in
// dbgrdh_fpTitleClick; the three must stay the same.
constexpr char kSelectionField[] = "QuarnBZ";
// What a grid cell keeps beside its text (the style's margins on both sides and the grid line).
constexpr int kCellMargins = 12;

QString Text(const DbValue& value) { return QString::fromStdString(platform::db::DbValueText(value)); }

// The locale is fixed to English so that grouping and decimal point do not follow the system's
// settings: 1234.5 gives "1,234.50". It formats both the amount cells and their footer sums.
QString Money(const QVariant& value) { return QLocale(QLocale::English).toString(value.toDouble(), 'f', 2); }

// The parent owns the label, so callers may drop the returned pointer. Without a style the label
// keeps the look it inherits.
QLabel* PlainLabel(QWidget* parent, const QString& text, int x, int y, int w, int h, const char* style = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    if (style) label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

// Lays a text label over a skin picture of the same size. The label is the picture's child and
// covers it completely, so it receives the mouse; that is why the label is returned and callers
// connect to its clicked signal, not to the picture.
SkinButton* ButtonOver(QWidget* parent, const char* pictureName, const char* hint, const char* labelName,
                       const char* text, QRect where, SkinButton::Style style = SkinButton::Style::First,
                       int tag = kTagLabelButton) {
    auto* picture = new SkinPicture(parent, pictureName, QString::fromLatin1(hint), tag);
    picture->setGeometry(where);
    auto* label = new SkinButton(picture, labelName, QString::fromUtf8(text), pictureName, style);
    label->setGeometry(0, 0, where.width(), where.height());
    return label;
}

}  // namespace

// Builds the whole window but touches neither the database nor the commands; that waits for
// FormShow. The background is created first because later siblings are stacked above earlier ones.
TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    frmMain = this;
    setObjectName("frmMain");
    setWindowTitle(QStringLiteral("退税勾选"));
    // A window of its own without the system's title bar; its close and minimise buttons are pictures.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(1096, 734);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(9);
    setFont(font);
    // Wait is a replaceable callable. This default sleeps on the calling thread, so when a click
    // handler uses it the window neither repaints nor takes input until it ends.
    Wait = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };

    auto* background = new SkinPicture(this, "imgbackground_TalmekSY", QStringLiteral("Quarn/background_QuarnSY"));
    background->setGeometry(0, 0, 1096, 734);
    // With no system title bar, a left press on bare background is what moves the window.
    connect(background, &SkinPicture::pressed, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartWindowMove(this);
    });
    BuildTop();
    BuildFilters();
    BuildCommands();
    BuildGrid();
}

TfrmMain::~TfrmMain() {
    // A window created later may have taken over the global pointer; it is cleared only while it
    // still points here.
    if (frmMain == this) frmMain = nullptr;
    // The grid and its model go before the dataset they listen to.
    delete dbgrdh_fp;
    // The grid was constructed on *model, so the model goes second. Both are children of this
    // window and would otherwise be deleted by the base class destructor, which runs after this
    // class's own members are gone.
    delete model;
}

void TfrmMain::BuildTop() {
    auto* logo = new SkinPicture(this, "img_logo", QStringLiteral("ZJM/logo_VQ"));
    logo->setGeometry(20, 14, 220, 32);
    auto* close = ButtonOver(this, "imgbtn_GuanBi", "SYS/btn_GuanBi", "lbl_GB", "", {1062, 6, 28, 28},
                             SkinButton::Style::Second, kTagTitleButton);
    connect(close, &SkinButton::clicked, this, &TfrmMain::lbl_GBClick);
    auto* minimise = ButtonOver(this, "imgBtn_ZuiXiaoHua", "SYS/btn_ZuiXiaoHua", "lbl_ZXH", "", {1030, 6, 28, 28},
                                SkinButton::Style::Second, kTagTitleButton);
    connect(minimise, &SkinButton::clicked, this, &TfrmMain::lbl_ZXHClick);
    lbl_nsrsbh = PlainLabel(this, QString(), 475, 36, 600, 20, "color: white;");
    lbl_nsrsbh->setObjectName("lbl_nsrsbh");
    lbl_nsrsbh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // ends at x = 1075

    auto* periodIcon = new SkinPicture(this, "img_Skssq", QStringLiteral("ZJM/icon_SKSSQ"));
    periodIcon->setGeometry(20, 74, 16, 16);
    lbl_skssq = PlainLabel(this, QStringLiteral("勾选月份："), 42, 70, 200, 24, "font-weight: bold;");
    lbl_skssq->setObjectName("lbl_skssq");
    auto* downloadIcon = new SkinPicture(this, "imgbtn_sjxz", QStringLiteral("ZJM/icon_Download"));
    downloadIcon->setGeometry(250, 74, 16, 16);
    auto* download = new SkinButton(this, "lbl_SJXZ", QStringLiteral("数据下载"), "imgbtn_sjxz", SkinButton::Style::Second);
    download->setGeometry(270, 70, 70, 24);
    // The text link also changes its colour on hover.
    download->setStyleSheet(QStringLiteral("QLabel { color: #0083F9; } QLabel:hover { color: #5FACFF; }"));
    connect(download, &SkinButton::clicked, this, &TfrmMain::lbl_SJXZClick);
}

// The real QRadioButton stays hidden and only holds the checked state; the operator sees and
// clicks a picture and a caption, which both run the same handler. Nothing links the button to its
// picture automatically, so each handler has to call ShowRadioGroup after changing the state.
QRadioButton* TfrmMain::AddRadio(const char* name, const char* pictureName, const char* caption, int x, int y,
                                 void (TfrmMain::*handler)()) {
    auto* button = new QRadioButton(this);
    button->setObjectName(name);
    button->hide();
    auto* picture = new SkinPicture(this, pictureName, QString::fromLatin1(kRadioHint), -1);
    picture->setGeometry(x, y, 16, 22);
    // The name "<radio>_caption", for example "rb_wgx_caption", is how BuildFilters finds this
    // label again when it moves the selection radios.
    auto* label = new SkinButton(this, QString(name) + "_caption", QString::fromUtf8(caption), QString(), SkinButton::Style::None);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(x + 18, y, 60, 22);
    connect(picture, &SkinPicture::pressed, this, [this, handler](Qt::MouseButton) { (this->*handler)(); });
    connect(label, &SkinButton::clicked, this, [this, handler] { (this->*handler)(); });
    // The order of entries matters: BuildFilters picks the selection radios as the last three
    // added.
    radios_.push_back({button, picture});
    return button;
}

// Creates an editor hidden under a grey hint label and returns it through edit. A click on the
// frame or the hint swaps the hint for the editor and gives it the focus. Until then the editor is
// empty, and CurrentFilter reads it as an empty text.
void TfrmMain::AddTextFilter(KeyFilterEdit*& edit, const char* name, const char* caption, int x, int y, int width,
                             bool placeholder) {
    PlainLabel(this, QString::fromUtf8(caption), x, y, 62, 26);
    // Drops the four characters "edt_": "edt_fpdm" gives "fpdm", from which the names "img_fpdm"
    // and "lbl_fpdm1" are made. Names passed in need a prefix of that length.
    const QString suffix = QString::fromLatin1(name).mid(4);
    auto* frame = new SkinPicture(this, "img_" + suffix, QStringLiteral("ZJM/input_width90"));
    frame->setGeometry(x + 64, y, width, 26);
    edit = new KeyFilterEdit(this, name);
    edit->setFrame(false);
    edit->setGeometry(x + 68, y + 3, width - 8, 20);
    edit->hide();
    auto* hint = new SkinButton(this, "lbl_" + suffix + "1", placeholder ? QStringLiteral(" 右匹配") : QString(), QString(),
                                SkinButton::Style::None);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: #AAAAAA;"));
    hint->setGeometry(x + 68, y + 3, width - 8, 20);
    // The lambda keeps its own copy of the pointer, since it runs long after this call has
    // returned.
    KeyFilterEdit* target = edit;
    auto reveal = [target, hint] {
        hint->hide();
        target->show();
        target->setFocus();
    };
    connect(frame, &SkinPicture::pressed, this, reveal);
    connect(hint, &SkinButton::clicked, this, reveal);
}

// There is no check box behind the picture: the state is just the WarningBoxes member that flag
// points to. The name has to appear in the table of ShowWarningPictures too, or the flag would
// flip without the picture changing.
void TfrmMain::AddWarningBox(const char* name, const char* caption, bool WarningBoxes::*flag, int x, int y) {
    auto* picture = new SkinPicture(this, name, QString::fromLatin1(kCheckHint), -1);
    picture->setGeometry(x, y, 16, 22);
    auto* label = new SkinButton(this, QString(name) + "_caption", QString::fromUtf8(caption), QString(), SkinButton::Style::None);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(x + 18, y, 40, 22);
    // The pictures are redrawn from warnings_ after each flip, so they cannot drift from what
    // lbl_YJCXClick tests.
    auto toggle = [this, flag] {
        warnings_.*flag = !(warnings_.*flag);
        ShowWarningPictures();
    };
    connect(picture, &SkinPicture::pressed, this, toggle);
    connect(label, &SkinButton::clicked, this, toggle);
}

// Lays out the filter area, including the statistics panel on its right. The invoice date pickers
// get no date here; FormShow sets them once the stored month is known, while the receipt date
// pickers start at today.
void TfrmMain::BuildFilters() {
    PlainLabel(this, QStringLiteral("开票日期"), 20, 100, 62, 26);
    dtp_kprqq = new QDateEdit(this);
    dtp_kprqq->setObjectName("dtp_kprqq");
    dtp_kprqz = new QDateEdit(this);
    dtp_kprqz->setObjectName("dtp_kprqz");
    PlainLabel(this, QStringLiteral("至"), 192, 100, 16, 26);
    dtp_kprqq->setGeometry(84, 100, 104, 26);
    dtp_kprqz->setGeometry(208, 100, 104, 26);
    for (QDateEdit* picker : {dtp_kprqq, dtp_kprqz}) {
        picker->setDisplayFormat(kGridDateFormat);
        picker->setCalendarPopup(true);
    }

    AddTextFilter(edt_fpdm, "edt_fpdm", "发票代码", 330, 100, 120, true);
    AddTextFilter(edt_fphm, "edt_fphm", "发票号码", 530, 100, 100, true);
    AddTextFilter(edt_xfsh, "edt_xfsh", "销方税号", 20, 132, 228, true);
    AddTextFilter(edt_xfmc, "edt_xfmc", "销方名称", 330, 132, 300, false);
    // These filters look at the pressed key alone and ignore the text and position. Text that
    // arrives without key presses is handled by the textChanged check below.
    auto codeKeys = [](char32_t key, const QString&, int) { return AcceptCodeKey(key); };
    edt_fpdm->SetFilter(codeKeys);
    edt_fpdm->setMaxLength(12);
    edt_fphm->SetFilter(codeKeys);
    edt_fphm->setMaxLength(8);
    edt_xfsh->SetFilter([](char32_t key, const QString&, int) { return AcceptTaxNumberKey(key); });
    // A pasted code or number with anything but digits is cleared whole.
    for (KeyFilterEdit* edit : {edt_fpdm, edt_fphm})
        connect(edit, &QLineEdit::textChanged, this, [edit](const QString& text) {
            // Both sizes count UTF-8 bytes, so the comparison also holds for non-ASCII input.
            // Pasting "12a4" leaves nothing in kept, 0 differs from 4, and the box is cleared.
            // Clearing fires textChanged once more with an empty text, where 0 equals 0 and the
            // recursion ends.
            std::string kept = DigitsOrEmpty(text.toStdString());
            if (kept.size() != static_cast<std::size_t>(text.toUtf8().size())) edit->clear();
        });

    PlainLabel(this, QStringLiteral("认证状态"), 20, 196, 62, 22);
    rb_wrz = AddRadio("rb_wrz", "imgbtn_wrz", "未认证", 84, 196, &TfrmMain::rb_wrzClick);
    rb_yrz = AddRadio("rb_yrz", "imgbtn_yrz", "已认证", 160, 196, &TfrmMain::rb_yrzClick);

    PlainLabel(this, QStringLiteral("勾选状态"), 250, 196, 62, 22);
    // Two pages in the same place: page 0 carries the working radios, page 1 a grey copy that
    // takes no clicks. The rb_wrz and rb_yrz handlers switch between them.
    nb_gxzt = new QStackedWidget(this);
    nb_gxzt->setObjectName("nb_gxzt");
    nb_gxzt->setGeometry(314, 196, 240, 22);
    nb_gxzt->setAttribute(Qt::WA_TranslucentBackground);
    auto* active = new QWidget(nb_gxzt);
    auto* grey = new QWidget(nb_gxzt);
    nb_gxzt->addWidget(active);
    nb_gxzt->addWidget(grey);
    // The triple lies on page 0; the radios are children of the window, moved over the page.
    rb_gxqb = AddRadio("rb_gxqb", "imgbtn_qbgx", "全部", 314, 196, &TfrmMain::rb_gxqbClick);
    rb_wgx = AddRadio("rb_wgx", "imgbtn_wgx", "未勾选", 390, 196, &TfrmMain::rb_wgxClick);
    rb_ygx = AddRadio("rb_ygx", "imgbtn_ygx1", "已勾选", 466, 196, &TfrmMain::rb_ygxClick);
    // Takes the last three entries of radios_, so this loop must directly follow the three
    // AddRadio calls above; a radio added in between would be moved onto the page in place of the
    // right one.
    for (std::size_t i = radios_.size() - 3; i < radios_.size(); ++i) {
        radios_[i].picture->setParent(active);
        // Window coordinates become page coordinates. The picture of rb_wgx stood at (390, 196)
        // and the page starts at (314, 196), so it lands at (76, 0), exactly where the grey page
        // puts its second item.
        radios_[i].picture->move(radios_[i].picture->pos() - nb_gxzt->pos());
        auto* caption = findChild<SkinButton*>(radios_[i].button->objectName() + "_caption");
        caption->setParent(active);
        caption->move(caption->pos() - nb_gxzt->pos());
    }
    int x = 0;
    for (const char* caption : {"全部", "未勾选", "已勾选"}) {
        // These pictures are not entered in radios_, so ShowRadioGroup does not touch them and the
        // grey page does not show which choice is set.
        auto* picture = new SkinPicture(grey, QString(), QString::fromLatin1(kRadioHint), -1);
        picture->setGeometry(x, 0, 16, 22);
        picture->setEnabled(false);
        PlainLabel(grey, QString::fromUtf8(caption), x + 18, 0, 56, 22, "color: #AAAAAA;");
        x += 76;
    }

    PlainLabel(this, QStringLiteral("收票状态"), 390, 166, 62, 22);
    rb_qbsp = AddRadio("rb_qbsp", "imgbtn_qbsp", "全部", 454, 166, &TfrmMain::rb_qbspClick);
    rb_ysp = AddRadio("rb_ysp", "imgbtn_ysp", "已收票", 520, 166, &TfrmMain::rb_yspClick);
    rb_wsp = AddRadio("rb_wsp", "imgbtn_wsp", "未收票", 596, 166, &TfrmMain::rb_wspClick);

    PlainLabel(this, QStringLiteral("收票日期"), 20, 164, 62, 26);
    chk_sprqq = new QCheckBox(this);
    chk_sprqq->setObjectName("chk_sprqq");
    chk_sprqz = new QCheckBox(this);
    chk_sprqz->setObjectName("chk_sprqz");
    dtp_sprqq = new QDateEdit(this);
    dtp_sprqq->setObjectName("dtp_sprqq");
    dtp_sprqz = new QDateEdit(this);
    dtp_sprqz->setObjectName("dtp_sprqz");
    chk_sprqq->setGeometry(84, 168, 18, 18);
    dtp_sprqq->setGeometry(104, 164, 104, 26);
    PlainLabel(this, QStringLiteral("至"), 212, 164, 16, 26);
    chk_sprqz->setGeometry(230, 168, 18, 18);
    dtp_sprqz->setGeometry(250, 164, 104, 26);
    for (QDateEdit* picker : {dtp_sprqq, dtp_sprqz}) {
        picker->setDisplayFormat(kGridDateFormat);
        picker->setCalendarPopup(true);
        picker->setDate(QDate::currentDate());
    }
    // Connected only after the pickers got their first date and after rb_ysp was created: the
    // handler may switch that radio, and setting the initial date should not trigger it.
    connect(dtp_sprqq, &QDateEdit::dateChanged, this, [this] { ReceiptDateChanged(chk_sprqq); });
    connect(dtp_sprqz, &QDateEdit::dateChanged, this, [this] { ReceiptDateChanged(chk_sprqz); });
    connect(chk_sprqq, &QCheckBox::toggled, this, [this] { ReceiptDateChanged(chk_sprqq); });
    connect(chk_sprqz, &QCheckBox::toggled, this, [this] { ReceiptDateChanged(chk_sprqz); });

    auto* query = ButtonOver(this, "imgbtn_SYChaXun", "ZJM/btn_SYChaXun", "lbl_CX", "查询", {600, 193, 68, 28});
    query->setStyleSheet(QStringLiteral("color: white;"));
    connect(query, &SkinButton::clicked, this, &TfrmMain::lbl_CXClick);

    BuildStatistics();

    PlainLabel(this, QStringLiteral("预警："), 20, 228, 40, 22);
    AddWarningBox("imgbtn_hc", "红冲", &WarningBoxes::redLetter, 60, 228);
    AddWarningBox("imgbtn_yq", "逾期", &WarningBoxes::overdue, 120, 228);
    AddWarningBox("imgbtn_zf", "作废", &WarningBoxes::voided, 180, 228);
    AddWarningBox("imgbtn_sk", "失控", &WarningBoxes::outOfControl, 240, 228);
    AddWarningBox("imgbtn_yc", "异常", &WarningBoxes::abnormal, 300, 228);
}

// Builds the command row from a table, so a new button is one more line there plus its handler.
// The two device radios at the end decide which window lbl_GXClick opens.
void TfrmMain::BuildCommands() {
    struct Command {
        const char* picture;
        const char* hint;
        const char* label;
        const char* caption;
        int x;
        int width;
        void (TfrmMain::*handler)();
    };
    // Every entry becomes a button of height 28 at y = 225; only the horizontal position and the
    // width differ. The label name becomes the name of the clickable label, the picture name that
    // of the image beneath it.
    const Command commandTable[] = {
        {"imgbtn_YJCX", "PubBtn/btn_width120", "lbl_YJCX", "预警查询", 370, 90, &TfrmMain::lbl_YJCXClick},
        {"imgbtn_GXBC", "PubBtn/btn_width68", "lbl_GXBC", "勾选保存", 470, 68, &TfrmMain::lbl_GXBCClick},
        {"imgbtn_GXQR", "PubBtn/btn_width68", "lbl_GXQR", "勾选确认", 546, 68, &TfrmMain::lbl_GXQRClick},
        {"imgbtn_JieGuoDaYin", "PubBtn/btn_width68", "lbl_JGDY", "打印", 622, 68, &TfrmMain::lbl_JGDYClick},
        {"imgbtn_PLDC", "PubBtn/btn_HuiWidth68", "lbl_pldc", "批量导出", 698, 68, &TfrmMain::lbl_pldcClick},
        {"imgbtn_PLDR", "PubBtn/btn_HuiWidth68", "lbl_pldr", "批量导入", 774, 68, &TfrmMain::lbl_pldrClick},
        {"imgbtn_GX", "PubBtn/btn_width120", "lbl_GX", "勾选", 996, 80, &TfrmMain::lbl_GXClick},
    };
    for (const Command& c : commandTable) {
        SkinButton* button = ButtonOver(this, c.picture, c.hint, c.label, c.caption, {c.x, 225, c.width, 28});
        // The text colour follows the picture: those with "Hui" in their name get dark text, the
        // others white.
        button->setStyleSheet(QString::fromLatin1(c.hint).contains("Hui") ? QStringLiteral("color: #333333;")
                                                                          : QStringLiteral("color: white;"));
        connect(button, &SkinButton::clicked, this, c.handler);
    }
    rb_smq = AddRadio("rb_smq", "imgbtn_smq", "扫描枪", 856, 228, &TfrmMain::rb_smqClick);
    rb_sj = AddRadio("rb_sj", "imgbtn_sjsm", "扫描仪", 926, 228, &TfrmMain::rb_sjClick);
}

// Describes the columns, then creates the model and grid over qry_fp and connects the clicks. No
// query runs here; rows appear when OpenFpQuery opens the dataset.
void TfrmMain::BuildGrid() {
    model = new DataSetModel(qry_fp, this);
    model->setReadOnly(true);  // rows change only through the row and title clicks
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Wraps a plain string mapping such as FpztText into a display function, so the cell shows the
    // mapped text while the dataset keeps the raw value that the click handlers test.
    auto text = [](std::string (*map)(const std::string&)) {
        return [map](const DbValue& v) { return QString::fromStdString(map(platform::db::DbValueText(v))); };
    };
    auto money = [](const DbValue& v) { return Money(platform::db::DbValueNumber(v)); };
    std::vector<GridColumn> columns;
    // The returned reference points into the vector and is valid only until the next add, which
    // may reallocate it. That is why c is assigned anew for every column and not kept.
    auto add = [&columns](const char* field, const char* title, int width) -> GridColumn& {
        GridColumn column;
        column.field = QString::fromLatin1(field);
        column.title = QString::fromUtf8(title);
        column.width = width;
        columns.push_back(column);
        return columns.back();
    };
    // The title set here is only the starting caption; dbgrdh_fpTitleClick replaces it after each
    // select-all click.
    GridColumn* c = &add(kSelectionField, "全选", 28);
    c->checkBox = true;
    c->cellAlignment = centre;
    c = &add("FPDM", "发票代码", 76);
    c->footer = DataSetModel::FooterKind::Text;
    c->footerText = QStringLiteral("查询合计：");
    c = &add("FPHM", "发票号码", 68);
    c->cellAlignment = centre;
    c = &add("KPRQ", "开票日期", 71);
    c->cellAlignment = centre;
    c->footer = DataSetModel::FooterKind::Count;
    // A count of 12 rows shows as " 12 张".
    c->footerFormat = [](const QVariant& v) { return QStringLiteral(" %1 张").arg(v.toInt()); };
    add("XF_MC", "销方名称", 110);
    add("XFSBH", "销方税号", 110);
    c = &add("RZQX1", "认证\n期限", 44);
    c->cellAlignment = right;
    // Both money columns share format, alignment and a footer sum; the first letter of the field
    // picks the title and the width, 80 for JE and 65 for SE.
    for (const char* field : {"JE", "SE"}) {
        c = &add(field, field[0] == 'J' ? "金额" : "税额", field[0] == 'J' ? 80 : 65);
        c->display = money;
        c->cellAlignment = right;
        c->footer = DataSetModel::FooterKind::Sum;
        c->footerFormat = Money;
        c->alignment = right;
    }
    c = &add("FPZT", "发票\n状态", 44);
    c->cellAlignment = centre;
    c->display = text(&FpztText);
    c = &add("SCBZ", "是否\n同步勾选", 68);
    c->cellAlignment = centre;
    c->display = text(&ScbzText);
    add("PTGXSJ", "勾选时间", 71);
    add("QRSJ", "确认时间", 71);
    add("SPSJ", "收票时间", 71);
    c = &add("SPBZ", "收票\n状态", 44);
    c->display = text(&SpbzText);

    // The column widths are the design's: a compact face keeps the codes and dates whole in them. The
    // code column grows where the face's digits are wider, so a 12-digit code is never cut.
    QFont gridFont = font();
    gridFont.setPixelSize(11);
    // Twelve digits plus the margins: with digits 6 pixels wide this is 72 + 12 = 84, which widens
    // the column from 76 to 84; with 5-pixel digits it is 72 and the column keeps its 76.
    const int codeWidth = QFontMetrics(gridFont).horizontalAdvance(QStringLiteral("000000000000")) + kCellMargins;
    for (GridColumn& column : columns)
        if (column.field == QLatin1String("FPDM")) column.width = std::max(column.width, codeWidth);

    dbgrdh_fp = new platform::ui::DataGrid(*model, columns, this);
    dbgrdh_fp->setObjectName("dbgrdh_fp");
    dbgrdh_fp->setGeometry(20, 262, 1056, 456);
    dbgrdh_fp->setFont(gridFont);
    QTableView* view = dbgrdh_fp->View();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The header emits sectionClicked only while its sections are clickable; without this neither
    // sorting nor select-all would respond.
    view->horizontalHeader()->setSectionsClickable(true);
    // Only the row is passed on, so a click on any cell toggles the invoice, not just one on the
    // check box.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) { dbgrdh_fpCellClick(index.row()); });
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The selection column's title selects or clears rows and does not sort. Any other title
        // sorts first and then runs the title click, which for such a column just returns to the
        // first row and refreshes the totals.
        if (column == ColumnOfField(kSelectionField)) {
            dbgrdh_fpTitleClick(column);
        } else {
            dbgrdh_fpTitleBtnClick(column);
            dbgrdh_fpTitleClick(column);
        }
    });
}

// Finding the column by field name keeps the header handlers independent of the order in which
// BuildGrid adds the columns.
int TfrmMain::ColumnOfField(const char* field) const { return model->column(QString::fromLatin1(field)); }

// ---- first show -------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    // Show events also come when the window is hidden and shown again; shownOnce_ lets only the
    // first one start the program.
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The first show runs once the window is on the screen, as the show handler did.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

// Starts the session: the init command, default filters, taxpayer line, date range, database,
// first list and totals. Returns false if the init result stops the program, in which case the
// window has been told to close and no database was opened here. It sets shownOnce_ itself, so a
// direct call before the window is shown is not repeated by showEvent.
bool TfrmMain::FormShow() {
    shownOnce_ = true;
    F_Fwqsj = QDate::currentDate().toString(kGridDateFormat).toStdString();
    // A missing init command counts as success: the fallback is 1 and no message appears.
    int result = RunQuery(commands::kInit, 1, true);
    WriteLog("init返回结果：" + std::to_string(result), "MyLogin", "JXLog");
    // 999 is reported to the operator before closing; 0 closes without a message from here.
    if (result == 999) {
        ShowMyMsgbox(QStringLiteral("无权限登录"), QStringLiteral("当前登录企业非外贸企业或者外综服企业，无权使用该功能"));
        CloseForGood();
        return false;
    }
    if (result == 0) {
        CloseForGood();
        return false;
    }
    // The defaults come before the dates: this unticks the receipt dates, so setting their pickers
    // below does not switch the receipt radio.
    ResetFilters();

    TaxpayerLine line = MakeTaxpayerLine(F_Nsrsbh, F_Qymc);
    lbl_nsrsbh->setText(QString::fromStdString(line.text));
    lbl_nsrsbh->setToolTip(QString::fromStdString(line.hint));

    const QString today = QDate::currentDate().toString(kGridDateFormat);
    // A stored month that is not "yyyymm" (written from a service reply) is not used.
    bool stored = GetNsrxxInfo(F_Nsrsbh) && IsPeriodText(DbSkssq);
    // An unusable stored month is passed as an empty string, and today's date goes along as the
    // basis for a range without it.
    StartRange range = MakeStartRange(stored ? DbSkssq : std::string(), DbKprqq, DbKprqz, today.toStdString());
    if (range.fromStoredPeriod) {
        F_Skssq = DbSkssq;
        // The stored month fills the receipt pickers as well as the invoice ones, but as their
        // boxes stay unticked, the receipt dates do not filter anything until the operator ticks
        // them.
        for (QDateEdit* picker : {dtp_kprqq, dtp_sprqq})
            picker->setDate(QDate::fromString(QString::fromStdString(range.start), kGridDateFormat));
        for (QDateEdit* picker : {dtp_kprqz, dtp_sprqz})
            picker->setDate(QDate::fromString(QString::fromStdString(range.end), kGridDateFormat));
        chk_sprqq->setChecked(false);
        chk_sprqz->setChecked(false);
        lbl_skssq->setText(QString::fromStdString(range.monthLabel));
    } else if (F_Skssq.empty()) {
        // Without a stored month only the invoice dates are set; the receipt pickers keep the date
        // that BuildFilters gave them.
        dtp_kprqq->setDate(QDate::fromString(QString::fromStdString(range.start), kGridDateFormat));
        dtp_kprqz->setDate(QDate::fromString(QString::fromStdString(range.end), kGridDateFormat));
    }

    // The database is opened and the pending table made sure of before the first query, and the
    // query comes after the dates and F_Skssq are set, because CurrentFilter reads them.
    con_fp = platform::db::Database::Open(ShDbPath, DatabasePassword());
    EnsurePendingTable(*con_fp);
    QueryInvoices();
    ShowPeriodTotals();
    // Changes a run left unsaved (the program was ended without its close command) are still pending:
    // the next command offers to save them.
    PendingSelection = HasPendingChanges(*con_fp);
    sort_.Reset();
    return true;
}

// Ends the program from a failed start. The flag makes closeEvent skip the save prompt and the
// clean-up.
void TfrmMain::CloseForGood() {
    closingForGood_ = true;
    close();
}

// ---- filters ----------------------------------------------------------------------------------

void TfrmMain::ShowRadioGroup(const std::vector<QRadioButton*>& group) {
    // Copies the checked state of the given radios to their pictures. Radios outside the group
    // keep their picture, so a handler must pass every member it may have changed, including the
    // one that lost its tick.
    for (const Radio& radio : radios_)
        for (QRadioButton* member : group)
            if (radio.button == member) {
                radio.picture->SetState(member->isChecked() ? "down" : "normal");
                ImgLoadPicture(SkinFolder() + kRadioHint + "_" + radio.picture->State() + ".png", radio.picture);
            }
}

// Unconfirmed invoices can still be selected or not, so the working radios on page 0 come back,
// with the choice they had before.
void TfrmMain::rb_wrzClick() {
    rb_wrz->setChecked(true);
    rb_yrz->setChecked(false);
    ShowRadioGroup({rb_wrz, rb_yrz});
    nb_gxzt->setCurrentIndex(0);
}

// Shows the grey page over the selection radios. Their checked state is not changed, and
// CurrentFilter still reports it in the select field.
void TfrmMain::rb_yrzClick() {
    rb_yrz->setChecked(true);
    rb_wrz->setChecked(false);
    ShowRadioGroup({rb_wrz, rb_yrz});
    nb_gxzt->setCurrentIndex(1);
}

namespace {
// Qt groups auto-exclusive radios by parent, and all the hidden radios here are children of the
// window, so ticking one would clear the other groups. Exclusion is therefore switched off and
// done by hand per group. Switching it off is also what allows a checked button to be unchecked,
// which Qt refuses in an exclusive group.
void Tick(QRadioButton* chosen, std::initializer_list<QRadioButton*> group) {
    for (QRadioButton* member : group) {
        member->setAutoExclusive(false);
        member->setChecked(member == chosen);
    }
}
}  // namespace

void TfrmMain::rb_gxqbClick() {
    Tick(rb_gxqb, {rb_gxqb, rb_wgx, rb_ygx});
    ShowRadioGroup({rb_gxqb, rb_wgx, rb_ygx});
}
void TfrmMain::rb_wgxClick() {
    Tick(rb_wgx, {rb_gxqb, rb_wgx, rb_ygx});
    ShowRadioGroup({rb_gxqb, rb_wgx, rb_ygx});
}
void TfrmMain::rb_ygxClick() {
    Tick(rb_ygx, {rb_gxqb, rb_wgx, rb_ygx});
    ShowRadioGroup({rb_gxqb, rb_wgx, rb_ygx});
}

// Asking for all invoices drops the receipt dates: once unticked, they no longer enter
// CurrentFilter. The blockers keep the unticking from calling ReceiptDateChanged.
void TfrmMain::rb_qbspClick() {
    Tick(rb_qbsp, {rb_qbsp, rb_ysp, rb_wsp});
    ShowRadioGroup({rb_qbsp, rb_ysp, rb_wsp});
    const QSignalBlocker a(chk_sprqq), b(chk_sprqz);
    chk_sprqq->setChecked(false);
    chk_sprqz->setChecked(false);
}
// Unlike its two neighbours this leaves the date ticks alone. ReceiptDateChanged calls it because
// a date was just ticked, and clearing the ticks here would undo that.
void TfrmMain::rb_yspClick() {
    Tick(rb_ysp, {rb_qbsp, rb_ysp, rb_wsp});
    ShowRadioGroup({rb_qbsp, rb_ysp, rb_wsp});
}
// Invoices not yet received have no receipt date to search by, so both ticks are cleared.
void TfrmMain::rb_wspClick() {
    Tick(rb_wsp, {rb_qbsp, rb_ysp, rb_wsp});
    ShowRadioGroup({rb_qbsp, rb_ysp, rb_wsp});
    const QSignalBlocker a(chk_sprqq), b(chk_sprqz);
    chk_sprqq->setChecked(false);
    chk_sprqz->setChecked(false);
}

// A receipt date only makes sense for received invoices, so using one chooses that radio. Changing
// a date whose box is unticked, or removing a tick, changes nothing else.
void TfrmMain::ReceiptDateChanged(QCheckBox* tick) {
    if (tick->isChecked()) rb_yspClick();
}

// The choice is written to config.ini at once, under "mrsb" in "Setting", where ResetFilters reads
// it at the next start.
void TfrmMain::rb_smqClick() {
    Tick(rb_smq, {rb_smq, rb_sj});
    ShowRadioGroup({rb_smq, rb_sj});
    platform::win::WriteProfileString("Setting", "mrsb", SettingOfDevice(SelectionDevice::ScanGun), appPath + "config.ini");
}

void TfrmMain::rb_sjClick() {
    Tick(rb_sj, {rb_smq, rb_sj});
    ShowRadioGroup({rb_smq, rb_sj});
    platform::win::WriteProfileString("Setting", "mrsb", SettingOfDevice(SelectionDevice::Scanner), appPath + "config.ini");
}

// The scan gun is the answer whenever rb_sj is not checked, even if neither radio is.
SelectionDevice TfrmMain::Device() const { return rb_sj->isChecked() ? SelectionDevice::Scanner : SelectionDevice::ScanGun; }

// Redraws all five boxes from warnings_. A name with no matching picture is skipped.
void TfrmMain::ShowWarningPictures() {
    const std::pair<const char*, bool> boxes[] = {{"imgbtn_hc", warnings_.redLetter}, {"imgbtn_yq", warnings_.overdue},
                                                  {"imgbtn_zf", warnings_.voided}, {"imgbtn_sk", warnings_.outOfControl},
                                                  {"imgbtn_yc", warnings_.abnormal}};
    for (const auto& [name, on] : boxes)
        if (auto* picture = findChild<SkinPicture*>(name)) {
            picture->SetState(on ? "down" : "normal");
            ImgLoadPicture(SkinFolder() + kCheckHint + "_" + picture->State() + ".png", picture);
        }
}

// Sets the starting filters: unconfirmed, not selected, any receipt state, no warnings, and the
// device remembered in config.ini. The text boxes and date pickers are left as they are. It uses
// Tick directly, so the pictures have to be drawn afterwards.
void TfrmMain::ResetFilters() {
    nb_gxzt->setCurrentIndex(0);
    Tick(rb_wrz, {rb_wrz, rb_yrz});
    Tick(rb_wgx, {rb_gxqb, rb_wgx, rb_ygx});
    warnings_ = WarningBoxes{};
    Tick(rb_qbsp, {rb_qbsp, rb_ysp, rb_wsp});
    // Loads the window's pictures before the state-dependent ones are drawn, so that the radio and
    // warning pictures end up showing their real state.
    pub_loadImage(this);
    ShowRadioGroup({rb_wrz, rb_yrz, rb_gxqb, rb_wgx, rb_ygx, rb_qbsp, rb_ysp, rb_wsp});
    std::string mrsb = platform::win::GetProfileString("Setting", "mrsb", "", 255, appPath + "config.ini");
    // A missing key gives an empty string; whatever DeviceFromSetting does not report as the
    // scanner selects the scan gun.
    Tick(DeviceFromSetting(mrsb) == SelectionDevice::Scanner ? rb_sj : rb_smq, {rb_smq, rb_sj});
    ShowRadioGroup({rb_smq, rb_sj});
    ShowWarningPictures();
    // Runs last for its side effect of unticking both receipt dates.
    rb_qbspClick();
}

// Collects the controls into a filter without changing anything. Each choice has a default if no
// radio of its group is checked: Unconfirmed, Unselected and All.
InvoiceFilter TfrmMain::CurrentFilter() const {
    InvoiceFilter f;
    f.kprqq = dtp_kprqq->date().toString(kGridDateFormat).toStdString();
    f.kprqz = dtp_kprqz->date().toString(kGridDateFormat).toStdString();
    f.fpdm = edt_fpdm->text().toStdString();
    f.fphm = edt_fphm->text().toStdString();
    f.xfsh = edt_xfsh->text().toStdString();
    f.xfmc = edt_xfmc->text().toStdString();
    f.cert = rb_yrz->isChecked() ? CertFilter::Confirmed : CertFilter::Unconfirmed;
    f.select = rb_gxqb->isChecked() ? SelectFilter::All : rb_ygx->isChecked() ? SelectFilter::Selected : SelectFilter::Unselected;
    f.receipt = rb_ysp->isChecked() ? ReceiptFilter::Received : rb_wsp->isChecked() ? ReceiptFilter::NotReceived : ReceiptFilter::All;
    // An unticked date leaves its field empty, so the range may have a start only, an end only,
    // both or neither.
    if (chk_sprqq->isChecked()) f.sprqq = dtp_sprqq->date().toString(kGridDateFormat).toStdString();
    if (chk_sprqz->isChecked()) f.sprqz = dtp_sprqz->date().toString(kGridDateFormat).toStdString();
    f.skssq = F_Skssq;
    return f;
}

// ---- grid -------------------------------------------------------------------------------------

void TfrmMain::QueryInvoices() {
    // Always builds from the current controls. A list opened by ListGroup or reopened by
    // OpenFpQuery is replaced by what the filters say.
    BoundQuery query = BuildInvoiceQuery(CurrentFilter());
    OpenFpQuery(query.sql, query.params);
}

// Opens a query and remembers it as currentQuery_. An empty sql reopens the remembered one, which
// is how the scan and warning commands refresh the list on return. Sorting is not remembered
// there, so a reopened list comes back unsorted.
void TfrmMain::OpenFpQuery(const std::string& sql, std::vector<DbValue> params) {
    // Callers may get here before FormShow has opened the database, so the connection is made on
    // demand.
    if (!con_fp) con_fp = platform::db::Database::Open(ShDbPath, DatabasePassword());
    if (!sql.empty()) currentQuery_ = {sql, std::move(params)};
    qry_fp.SetDatabase(con_fp);
    qry_fp.SetSql(currentQuery_.sql);
    qry_fp.SetParams(currentQuery_.params);
    qry_fp.Open();
}

void TfrmMain::ShowWrittenSelection(int row, int quarnbz) {
    // The row keeps its place in the grid with its new values, as after a post; the filters apply
    // again at the next query.
    qry_fp.SetStoredValue(row, kSelectionField, static_cast<std::int64_t>(quarnbz));
    // A row whose SCBZ is 1 shows "0" as soon as its selection changes; null is tested first, and
    // null or other values stay untouched.
    const DbValue& scbz = qry_fp.ValueAt(row, qry_fp.FieldIndex("SCBZ"));
    if (!platform::db::DbIsNull(scbz) && platform::db::DbValueInteger(scbz) == 1) qry_fp.SetStoredValue(row, "SCBZ", std::string("0"));
}

// Toggles one invoice: the change is written to the database, then shown in the row, then counted
// in the totals. Clicks are ignored while a command has locked the grid, and for a row outside the
// current result.
void TfrmMain::dbgrdh_fpCellClick(int row) {
    if (gridReadOnly_ || !qry_fp.Active() || qry_fp.IsEmpty() || row < 0 || row >= qry_fp.RecordCount()) return;
    // AsString and AsInteger read the current record, so the dataset must stand on the clicked row
    // before the state is checked.
    qry_fp.MoveTo(row);
    if (!CanToggleSelection(qry_fp.AsString("RZZT"), qry_fp.AsString("FPZT"))) return;
    PendingSelection = true;
    int newValue = ToggledSelection(qry_fp.AsInteger(kSelectionField));
    WritePendingSelection(*con_fp, {qry_fp.AsInteger("ID")}, newValue);
    ShowWrittenSelection(row, newValue);
    ShowPendingTotals();
}

// On the selection title this gives all eligible rows the same value; on any title it returns to
// the first row and refreshes the totals.
void TfrmMain::dbgrdh_fpTitleClick(int column) {
    if (!qry_fp.Active() || qry_fp.IsEmpty()) return;
    if (column == ColumnOfField(kSelectionField) && !gridReadOnly_) {
        // The new value comes from the record the dataset stands on, not from each row. If that
        // record toggles to -1, every eligible row becomes -1, including those that already were.
        int newValue = ToggledSelection(qry_fp.AsInteger(kSelectionField));
        std::vector<std::int64_t> ids;
        std::vector<int> rows;
        for (int row = 0; row < qry_fp.RecordCount(); ++row) {
            const std::string rzzt = Text(qry_fp.ValueAt(row, qry_fp.FieldIndex("RZZT"))).toStdString();
            const std::string fpzt = Text(qry_fp.ValueAt(row, qry_fp.FieldIndex("FPZT"))).toStdString();
            // Rows in any other state are neither written nor redrawn. The two lists run in step:
            // ids go to the database in one call, rows tell which grid lines to update.
            if (rzzt == "00" && fpzt == "00") {
                ids.push_back(platform::db::DbValueInteger(qry_fp.ValueAt(row, qry_fp.FieldIndex("ID"))));
                rows.push_back(row);
            }
        }
        // With no eligible row nothing is written, no pending change is flagged and the title
        // keeps its caption.
        if (!ids.empty()) {
            PendingSelection = true;
            WritePendingSelection(*con_fp, ids, newValue);
            for (int row : rows) ShowWrittenSelection(row, newValue);
            model->setCaption(kSelectionField, QString::fromStdString(SelectAllTitle(newValue == -1)));
            // The header repaints its text only on this signal, so the new caption would not show
            // without it.
            emit model->headerDataChanged(Qt::Horizontal, column, column);
        }
    }
    qry_fp.First();
    // Selecting the row in code does not emit clicked, so the first invoice is highlighted without
    // being toggled.
    dbgrdh_fp->View()->selectRow(0);
    ShowPendingTotals();
}

// Sorts by querying again. The order is always added to currentQuery_, which stays unsorted, so
// repeated clicks replace the order and do not pile up.
void TfrmMain::dbgrdh_fpTitleBtnClick(int column) {
    if (!qry_fp.Active() || column < 0 || column >= qry_fp.FieldCount()) return;
    bool descending = sort_.Click(column);
    BoundQuery sorted = SortedQuery(currentQuery_, qry_fp.FieldName(column), descending);
    qry_fp.SetSql(sorted.sql);
    qry_fp.SetParams(sorted.params);
    qry_fp.Open();
}

// Blocks only selection changes by row and title click; sorting and scrolling still work while a
// command runs.
void TfrmMain::SetGridReadOnly(bool readOnly) { gridReadOnly_ = readOnly; }

// ---- commands ---------------------------------------------------------------------------------

bool TfrmMain::RunCommand(const char* name, int mode) {
    // True means only that the command was found and ran, not that it succeeded. Otherwise the
    // operator is told that the function is not available.
    if (commands_.Run(name, mode) == platform::ui::CommandTable::Outcome::Ran) return true;
    platform::ui::MessageBox(this, QStringLiteral("此功能尚未提供。"), QStringLiteral("系统提示"),
                             platform::ui::Buttons::Ok, platform::ui::Icon::Information);
    return false;
}

int TfrmMain::RunQuery(const char* name, int fallback, bool quietWhenMissing) {
    // The fallback serves twice: it is the result if a command runs without setting one, and the
    // answer if there is no such command.
    int result = fallback;
    if (commands_.Run(name, 0, &result) == platform::ui::CommandTable::Outcome::Ran) return result;
    if (!quietWhenMissing)
        platform::ui::MessageBox(this, QStringLiteral("此功能尚未提供。"), QStringLiteral("系统提示"),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Information);
    return fallback;
}

// ---- statistics -------------------------------------------------------------------------------

namespace {

// One statistics group: its caption, the object names of its three value labels and the handler of
// its underlined count.
struct GroupLine {
    const char* caption;
    const char* names[3];  // count, amount, tax
    void (TfrmMain::*click)();
};
// The position in this table is the group number used by kPageGroups, groupLabels_ and the totals
// and list commands, so entries must not be reordered on their own.
const GroupLine kGroupLines[TfrmMain::kGroupCount] = {
    {"未勾选可退税发票(张)：", {"lbl_Dqkdk", "lbl_dqkdk_JE", "lbl_dqkdk_SE"}, &TfrmMain::lbl_DqkdkClick},
    {"已勾选待退税发票(张)：", {"lbl_Ygxdqr", "lbl_ygxdqr_JE", "lbl_ygxdqr_SE"}, &TfrmMain::lbl_YgxdqrClick},
    {"已确认退税发票(张)：", {"lbl_Yrz", "lbl_Yrz_JE", "lbl_Yrz_SE"}, &TfrmMain::lbl_YrzClick},
    {"勾选未保存发票(张)：", {"lbl_wgxbc_ZS", "lbl_wgxbc_JE", "lbl_wgxbc_SE"}, &TfrmMain::lbl_wgxbc_ZSClick},
    {"取消勾选未保存发票(张)：", {"lbl_qxgxwbc_zs", "lbl_qxgxwbc_je", "lbl_qxgxwbc_se"}, &TfrmMain::lbl_qxgxwbc_zsClick},
};
// The groups of each page, top to bottom.
constexpr int kPageGroups[2][3] = {{1, 2, -1}, {0, 3, 4}};
// In the same order as the labels: count, amount, tax.
const std::array<std::string, 3> kZeroTotals = {"0", "0.00", "0.00"};

// A page's tab: the current page's highlighted, the other page's a link to it.
SkinButton* TabPanel(QWidget* page, const char* name, const char* caption, bool current) {
    // Stands the caption upright by putting each character on its own line: "AB" becomes "A\nB",
    // the last line break being cut off.
    QString vertical;
    for (QChar c : QString::fromUtf8(caption)) vertical += QString(c) + QLatin1Char('\n');
    vertical.chop(1);
    auto* tab = new SkinButton(page, QString::fromLatin1(name), vertical, QString(), SkinButton::Style::None);
    tab->setAlignment(Qt::AlignCenter);
    // A tab draws its own background, unlike the skin's label-buttons laid over their pictures:
    // without it the highlighted tab's white text would stand on the page's light background.
    tab->setAttribute(Qt::WA_TranslucentBackground, false);
    tab->setAttribute(Qt::WA_NoSystemBackground, false);
    tab->setAttribute(Qt::WA_StyledBackground, true);
    tab->setStyleSheet(current ? QStringLiteral("background: #0066CC; color: white;")
                               : QStringLiteral("background: #E6EEF7; color: #333333;"));
    tab->setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
    return tab;
}

}  // namespace

// Builds two pages, each with its own pair of tabs. The upper tab is the page itself and has no
// handler; the lower one leads to the other page. Each group lies on exactly one page, so each
// slot of groupLabels_ is filled once.
void TfrmMain::BuildStatistics() {
    PlainLabel(this, QStringLiteral("发票统计"), 720, 46, 100, 20, "font-weight: bold;");
    nb_fptj = new QStackedWidget(this);
    nb_fptj->setObjectName("nb_fptj");
    nb_fptj->setGeometry(720, 66, 356, 150);
    for (int page = 0; page < 2; ++page) {
        auto* sheet = new QWidget(nb_fptj);
        sheet->setObjectName(page == 0 ? QStringLiteral("本期累计") : QStringLiteral("本次勾选"));
        nb_fptj->addWidget(sheet);
        SkinButton* upper = TabPanel(sheet, page == 0 ? "pnl_bqjl1" : "pnl_bcgx2", page == 0 ? "本期累计" : "本次勾选", true);
        SkinButton* lower = TabPanel(sheet, page == 0 ? "pnl_bcgx1" : "pnl_bqjl2", page == 0 ? "本次勾选" : "本期累计", false);
        upper->setGeometry(0, 0, 26, 74);
        lower->setGeometry(0, 76, 26, 74);
        connect(lower, &SkinButton::clicked, this, page == 0 ? &TfrmMain::pnl_bcgx1Click : &TfrmMain::pnl_bqjl2Click);
        // Each group takes 48 pixels, so three start at 4, 52 and 100; the last one's second line
        // ends at 100 + 20 + 22 = 142, within the page height of 150.
        int y = 4;
        for (int group : kPageGroups[page]) {
            // -1 fills up the page that has only two groups.
            if (group < 0) continue;
            const GroupLine& line = kGroupLines[group];
            PlainLabel(sheet, QString::fromUtf8(line.caption), 34, y, 170, 22);
            auto* count = new SkinButton(sheet, QString::fromLatin1(line.names[0]), QStringLiteral("0"), QString(),
                                         SkinButton::Style::None);
            count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            count->setStyleSheet(QStringLiteral("color: #0083F9; text-decoration: underline;"));
            count->setCursor(Qt::PointingHandCursor);
            count->setGeometry(204, y, 140, 22);
            connect(count, &SkinButton::clicked, this, line.click);
            PlainLabel(sheet, QStringLiteral("金额(元)："), 34, y + 20, 64, 22);
            QLabel* amount = PlainLabel(sheet, QStringLiteral("0.00"), 98, y + 20, 96, 22);
            PlainLabel(sheet, QStringLiteral("税额(元)："), 196, y + 20, 64, 22);
            QLabel* tax = PlainLabel(sheet, QStringLiteral("0.00"), 260, y + 20, 90, 22);
            amount->setObjectName(QString::fromLatin1(line.names[1]));
            tax->setObjectName(QString::fromLatin1(line.names[2]));
            // The sheet owns the labels; the array only points to them, in the order count,
            // amount, tax that SetGroupTotals relies on.
            groupLabels_[static_cast<std::size_t>(group)] = {count, amount, tax};
            y += 48;
        }
    }
}

void TfrmMain::SetGroupTotals(int group, const std::array<std::string, 3>& texts) {
    // An unknown group number is ignored here, whereas GroupLabelTexts throws for one.
    if (group < 0 || group >= kGroupCount) return;
    for (std::size_t i = 0; i < 3; ++i)
        groupLabels_[static_cast<std::size_t>(group)][i]->setText(QString::fromStdString(texts[i]));
}

std::array<QString, 3> TfrmMain::GroupLabelTexts(int group) const {
    // at() checks the range; a negative group turns into a huge index and throws as well.
    const auto& labels = groupLabels_.at(static_cast<std::size_t>(group));
    return {labels[0]->text(), labels[1]->text(), labels[2]->text()};
}

namespace {
// Each group starts from zero; the program's totals command fills what it can read.
void RefreshGroups(TfrmMain& window, platform::ui::CommandTable& commands, std::initializer_list<int> groups) {
    for (int group : groups) {
        window.SetGroupTotals(group, kZeroTotals);
        // The outcome is ignored on purpose of the zeros above: if the command is missing, no
        // message appears and no stale figures remain.
        commands.Run(commands::kGroupTotals, group);
    }
}
}  // namespace

// Turns to the page of the period totals and refreshes just the groups that stand on it.
void TfrmMain::ShowPeriodTotals() {
    nb_fptj->setCurrentIndex(0);
    RefreshGroups(*this, commands_, {1, 2});
}

// Turns to the page with the unsaved changes. It runs after each click in the grid, so the
// operator sees the effect at once.
void TfrmMain::ShowPendingTotals() {
    nb_fptj->setCurrentIndex(1);
    RefreshGroups(*this, commands_, {0, 3, 4});
}

// Refreshes figures without turning the page the operator is looking at.
void TfrmMain::UpdateStatistics() { RefreshGroups(*this, commands_, {0, 1, 2, 3}); }

// Passes the group number as the command's mode. A missing command is passed over without a
// message.
void TfrmMain::ShowGroup(int group) { commands_.Run(commands::kGroupList, group); }

// Shows a list whose SQL comes from the caller, not from the filters. The filter controls are only
// set to match it, so that the next query from them starts from a similar choice. If the selection
// is not known, those radios keep their state.
void TfrmMain::ListGroup(bool certified, bool selectionKnown, bool selected, const std::string& sql,
                         std::vector<DbValue> params) {
    // The filters show what is listed, through their own handlers.
    if (certified)
        rb_yrzClick();
    else
        rb_wrzClick();
    rb_qbspClick();
    if (selectionKnown) {
        if (selected)
            rb_ygxClick();
        else
            rb_wgxClick();
    }
    OpenFpQuery(sql, std::move(params));
}

// Narrows the receipt range to one day. The boxes are ticked first, so that ReceiptDateChanged
// sees them ticked and chooses the "received" radio.
void TfrmMain::SetReceiptRange(const QDate& date) {
    for (QCheckBox* tick : {chk_sprqq, chk_sprqz}) tick->setChecked(true);
    for (QDateEdit* picker : {dtp_sprqq, dtp_sprqz}) picker->setDate(date);
}

// Run at the start of commands that would otherwise work past unsaved clicks. The grid is disabled
// while the question is open; a yes goes through the normal save command, and the refresh
// afterwards shows the rows as either answer left them.
void TfrmMain::OfferPendingSave() {
    if (PendingSelection && con_fp) {
        dbgrdh_fp->setEnabled(false);
        if (ShouGongGouXuan(*con_fp)) lbl_GXBCClick();
        qry_fp.Refresh();
        dbgrdh_fp->setEnabled(true);
        // Cleared for either answer, so the command that follows does not ask again.
        PendingSelection = false;
    }
    if (!SelectionSaved) ShowPeriodTotals();
}

// Runs the save command with the grid locked, then lists the invoices again. Success is reported
// through SelectionSaved, not through the return value, which only says whether the command
// exists.
void TfrmMain::lbl_GXBCClick() {
    // Cleared beforehand, so that a true value after the command can only come from this save.
    SelectionSaved = false;
    SetGridReadOnly(true);
    bool ran = RunCommand(commands::kSave);
    if (ran) Wait(kServiceWait);
    // If nothing was saved the changes stay pending, and the next command that calls
    // OfferPendingSave asks about them.
    if (SelectionSaved) PendingSelection = false;
    QueryInvoices();
    if (SelectionSaved) {
        ShowPeriodTotals();
        repaint();
        // Reset once used: OfferPendingSave skips its own totals refresh while this flag is set.
        SelectionSaved = false;
    }
    SetGridReadOnly(false);
}

// Unsaved changes are settled before confirming. The lock spans the command, the pause and the new
// query, so no click can hit a row that is about to be replaced.
void TfrmMain::lbl_GXQRClick() {
    OfferPendingSave();
    SetGridReadOnly(true);
    if (RunCommand(commands::kConfirm)) Wait(kServiceWait);
    QueryInvoices();
    ShowPeriodTotals();
    SetGridReadOnly(false);
}

void TfrmMain::lbl_SJXZClick() {
    OfferPendingSave();
    repaint();
    SetGridReadOnly(true);
    // Both commands are looked for before either is used, so there is no login without a download
    // to follow it.
    if (!commands_.Has(commands::kLogin) || !commands_.Has(commands::kDownload)) {
        RunCommand(commands::kLogin);  // says it is not provided
        SetGridReadOnly(false);
        return;
    }
    // A login result of 0 means no download, and 0 is also the fallback; the list is then simply
    // queried again.
    if (RunQuery(commands::kLogin, 0, false) != 0) {
        // The download replaces the local state: unsaved clicks go first.
        if (con_fp) DiscardPendingChanges(*con_fp);
        // The flag goes together with the changes, or the next command would ask about saving
        // clicks that no longer exist.
        PendingSelection = false;
        RunCommand(commands::kDownload, 1);
    }
    Wait(kServiceWait);
    SetGridReadOnly(false);
    QueryInvoices();
    ShowPeriodTotals();
}

void TfrmMain::lbl_JGDYClick() {
    RunCommand(commands::kPrint);
    QueryInvoices();
    ShowPeriodTotals();
}

// Settles unsaved clicks, then opens the window for the chosen device. Afterwards the last query
// is reopened, not one built from the filters, so the operator returns to the same list with its
// new values.
void TfrmMain::lbl_GXClick() {
    OfferPendingSave();
    repaint();
    RunCommand(Device() == SelectionDevice::Scanner ? commands::kScanner : commands::kScanGun);
    ShowPeriodTotals();
    OpenFpQuery({});
}

void TfrmMain::lbl_YJCXClick() {
    // Unsaved clicks are saved or declined first: a decline puts their rows back as they were, and
    // must not undo what the warning window decides about watching them.
    OfferPendingSave();
    repaint();
    // At least one warning state must be chosen. The list is still reopened before leaving, since
    // OfferPendingSave may have changed its rows.
    if (!warnings_.Any()) {
        ShowMyMsgbox(QStringLiteral("请先选中一种发票预警状态再查询"));
        OpenFpQuery({});
        return;
    }
    RunCommand(commands::kWarnings);
    OpenFpQuery({});
}
void TfrmMain::lbl_pldcClick() { RunCommand(commands::kBatchExport); }
void TfrmMain::lbl_pldrClick() { RunCommand(commands::kBatchImport); }

void TfrmMain::lbl_GBClick() { close(); }

void TfrmMain::lbl_ZXHClick() { showMinimized(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The close picture and the window manager's close (Alt+F4, the task bar) take one way: the save
    // prompt, so no unsaved selection is lost, then the locally abnormal invoices go.
    if (!closingForGood_) {
        // Set before the prompt, so that a second close request arriving while the question is
        // open does not ask again.
        closingForGood_ = true;
        OfferPendingSave();
        DeleteLocalAbnormal();
    }
    // Accepted in every case: the answer to the prompt decides what happens to the changes, not
    // whether the window closes.
    event->accept();
}

}  // namespace quarn
