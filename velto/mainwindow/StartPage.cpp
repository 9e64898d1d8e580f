// The start page and its pictures. Pictures ship beside the program in "resimg/ZJM"; where one is
// missing a plain one is drawn, since a missing picture must not stop the rest of start-up.
#include "velto/mainwindow/StartPage.h"

#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

#include "platform/text/TextCodec.h"

namespace velto {

namespace {

// Builds the start page from absolutely placed child labels and keeps it in step with scanner and
// network state. Each button is a pair: a picture label underneath and a transparent
// StartPageButton that turns mouse events into signals. Those signals, like LoadImages and
// SetButtonAvailable, end in ShowPicture, which names a picture file by key and state and has
// LoadPicture read it or draw a substitute. LoadImages has to run first, because it stores the
// folder that later hover changes read from.
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 255;
constexpr int kButtonTop = 69;

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

QString ButtonTitle(const QString& key) {
    if (key == "SaoMiao") return QStringLiteral("增专\n自动扫描认证");
    if (key == "JiaoZheng") return QStringLiteral("增专\n认证未通过校正");
    if (key == "ChaXun") return QStringLiteral("增专\n远程查询");
    return QStringLiteral("增专\n结果清单打印");
}

QFont PictureFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The state is "_normal", "_hold" or "_hui"; a state other than the last two keeps the blue
// gradient.
QPixmap DrawButton(const QString& key, const QString& state) {
    QPixmap pixmap(kButtonWidth, kButtonHeight);
    // A new pixmap holds undefined pixels, so it is cleared first; otherwise the area outside the
    // rounded corners would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top(0x3A, 0x8E, 0xE6), bottom(0x1C, 0x5C, 0xB8);
    if (state == "_hold") top = QColor(0xFF, 0xA8, 0x3C), bottom = QColor(0xE8, 0x6A, 0x10);
    if (state == "_hui") top = QColor(0xC8, 0xC8, 0xC8), bottom = QColor(0x98, 0x98, 0x98);
    QLinearGradient gradient(0, 0, 0, kButtonHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath shape;
    // The 4-pixel inset leaves a 152 by 247 shape and keeps the 2-pixel outline from being clipped
    // at the pixmap's edge.
    shape.addRoundedRect(QRectF(4, 4, kButtonWidth - 8, kButtonHeight - 8), 14, 14);
    p.fillPath(shape, gradient);
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.drawPath(shape);
    // A simple mark per task: a page for scanning, a tick for correction, a lens for the query and
    // lines for the printed list.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QRectF mark(45, 40, 70, 80);
    if (key == "SaoMiao") {
        // The page is narrowed to x 53 to 107, so the scan line at y 80, drawn from 45 to 115,
        // sticks out 8 pixels on both sides.
        p.drawRect(mark.adjusted(8, 0, -8, 0));
        p.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
    } else if (key == "JiaoZheng") {
        p.drawPolyline(QPolygonF({QPointF(52, 82), QPointF(72, 104), QPointF(110, 52)}));
    } else if (key == "ChaXun") {
        p.drawEllipse(QRectF(50, 45, 46, 46));
        p.drawLine(QPointF(90, 86), QPointF(112, 112));
    } else {
        for (int i = 0; i < 4; ++i) p.drawLine(QPointF(52, 50 + i * 18), QPointF(108, 50 + i * 18));
    }
    p.setPen(Qt::white);
    p.setFont(PictureFont(18, true));
    // The title starts at y 140, below the mark, which ends at 120. Its line break makes two
    // centred lines.
    p.drawText(QRectF(0, 140, kButtonWidth, 90), Qt::AlignHCenter | Qt::AlignTop, ButtonTitle(key));
    return pixmap;
}

// The gradient covers the whole rectangle, so no clearing is needed here. With an empty text the
// font size is unused.
QPixmap DrawBand(int width, int height, QColor top, QColor bottom, const QString& text, int fontSize) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(pixmap.rect(), gradient);
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(PictureFont(fontSize, true));
        p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    }
    return pixmap;
}

// Chooses the substitute from the file name alone: "ZJM/btn_ChaXun_hui.png" has the base name
// "btn_ChaXun_hui", which splits into key "ChaXun" and state "_hui". A name that matches no case
// gets the plain home background.
QPixmap DrawPicture(const QString& name) {
    QString base = QFileInfo(name).completeBaseName();
    if (base.startsWith("btn_")) {
        QStringList parts = base.split('_');  // btn, key, state
        return DrawButton(parts.value(1), "_" + parts.value(2));
    }
    if (base == "background_GongGao")
        return DrawBand(215, 418, QColor(0xFF, 0xFB, 0xF0), QColor(0xF2, 0xE6, 0xCC), {}, 0);
    if (base == "img_GuangGaoWei")
        return DrawBand(1117, 130, QColor(0x2A, 0x6F, 0xC9), QColor(0x17, 0x4A, 0x8C),
                        QStringLiteral("增值税专用发票 扫描认证"), 26);
    // The gradient ends in the page's own background colour, so the drawn picture blends into the
    // area around it.
    return DrawBand(1117, 418, QColor(0xE8, 0xF3, 0xFF), kSkyBlue, {}, 0);
}

}  // namespace

void StartPageButton::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit Entered();
}

void StartPageButton::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit Left();
}

void StartPageButton::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts on release, and only with the left button still inside the label. Qt sends
    // the release to the widget that was pressed, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

StartPage::StartPage(QWidget* parent) : QWidget(parent) {
    setObjectName("BackGroundPanel");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    setPalette(palette);
    // The height is the advertising strip's lower edge: 416 + 130 = 546. In a larger window the
    // sky blue fills what the pictures leave free.
    setMinimumSize(1117, 546);

    img_ZhuYe = new QLabel(this);
    img_ZhuYe->setObjectName("img_ZhuYe");
    img_ZhuYe->setGeometry(0, 0, 1117, 418);
    img_GuangGao = new QLabel(this);
    img_GuangGao->setObjectName("img_GuangGao");
    img_GuangGao->setGeometry(-1, 416, 1117, 130);
    // A strip picture of another size is stretched to 1117 by 130, whereas the home background is
    // shown at its own size by LoadImages.
    img_GuangGao->setScaledContents(true);

    AddButton("SaoMiao", QStringLiteral("增专自动扫描认证"), 56, 80);
    AddButton("JiaoZheng", QStringLiteral("增专认证未通过校正"), 266, 290);
    AddButton("ChaXun", QStringLiteral("增专远程查询"), 476, 500);
    AddButton("DaYin", QStringLiteral("增专结果清单打印"), 686, 686);

    lblName = new QLabel(this);
    lblName->setObjectName("lblName");
    lblName->move(384, 8);
    lblName->setFont(PictureFont(13, false));

    img_GongGao = new QLabel(this);
    img_GongGao->setObjectName("img_GongGao");
    img_GongGao->setGeometry(901, -2, 215, 418);
    img_GongGao->hide();

    lbl_TZ = new QLabel(this);
    lbl_TZ->setObjectName("lbl_TZ");
    lbl_TZ->setGeometry(920, 10, 180, 329);
    lbl_TZ->setFont(PictureFont(13, false));
    lbl_TZ->setStyleSheet("color: red; background: transparent;");
    lbl_TZ->setWordWrap(true);
    lbl_TZ->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GongGao = new QPlainTextEdit(this);
    GongGao->setObjectName("GongGao");
    GongGao->setGeometry(992, 64, 180, 329);
    GongGao->setFont(PictureFont(15, false));
    GongGao->setReadOnly(true);
    GongGao->setEnabled(false);
    GongGao->setFrameShape(QFrame::NoFrame);
    GongGao->hide();

    // Pictures under the transparent click areas; the background stays at the bottom.
    img_ZhuYe->lower();
    // Later siblings lie above earlier ones, so the click areas are raised explicitly, and the
    // notice label after them ends up on top.
    for (PictureButton& b : buttons_) b.label->raise();
    lbl_TZ->raise();
}

void StartPage::AddButton(const QString& key, const QString& hint, int imageX, int labelX) {
    PictureButton button;
    button.key = key;
    button.image = new QLabel(this);
    button.image->setObjectName("img_" + key);
    button.image->setGeometry(imageX, kButtonTop, kButtonWidth, kButtonHeight);
    button.label = new StartPageButton(this);
    button.label->setObjectName("lbl_" + key);
    button.label->setGeometry(labelX, kButtonTop, kButtonWidth, kButtonHeight);
    button.label->setToolTip(hint);
    button.label->setCursor(Qt::PointingHandCursor);
    button.label->setAttribute(Qt::WA_TranslucentBackground);
    // The button's position once it is appended below. The handlers keep this index and not a
    // reference, because appending further buttons can move the list's elements. Entries must
    // therefore not be removed or reordered.
    int index = buttons_.size();
    connect(button.label, &StartPageButton::Entered, this, [this, index] { ShowPicture(buttons_[index], "_hold"); });
    // Leaving shows the picture of the button's state again: a grey (unavailable) button stays grey.
    connect(button.label, &StartPageButton::Left, this, [this, index] {
        ShowPicture(buttons_[index], buttons_[index].available ? "_normal" : "_hui");
    });
    connect(button.label, &StartPageButton::Clicked, this,
            [this, name = button.label->objectName()] { emit ButtonClicked(name); });
    buttons_.append(button);
}

// Folder and name are joined as they are, so the folder must end with a separator. A file that
// exists but can't be decoded falls through to the drawn picture as well.
QPixmap StartPage::LoadPicture(const QString& resImageFolder, const QString& name) {
    QPixmap pixmap;
    QString path = resImageFolder + name;
    if (QFileInfo::exists(path) && pixmap.load(path)) return pixmap;
    return DrawPicture(name);
}

void StartPage::ShowPicture(PictureButton& button, const QString& state) {
    // Records the name that was asked for, so PictureOf gives the same answer whether the file was
    // loaded or a substitute drawn.
    button.picture = "ZJM/btn_" + button.key + state + ".png";
    button.image->setPixmap(LoadPicture(resImageFolder_, button.picture));
}

// The flag only chooses the picture, now and when the mouse leaves; the label itself is not
// disabled here. An unknown key changes nothing.
void StartPage::SetButtonAvailable(const QString& key, bool available) {
    for (PictureButton& b : buttons_) {
        if (b.key != key) continue;
        b.available = available;
        ShowPicture(b, available ? "_normal" : "_hui");
    }
}

void StartPage::LoadImages(const QString& resImageFolder, bool scannerUnavailable, bool networkReachable) {
    // Stored before the button calls below, since ShowPicture takes the folder from this member.
    resImageFolder_ = resImageFolder;
    QPixmap background = LoadPicture(resImageFolder_, "ZJM/background_ZhuYe.png");
    img_ZhuYe->setPixmap(background);
    // The label takes the picture's size, so a background that isn't 1117 by 418 is neither
    // cropped nor scaled.
    img_ZhuYe->resize(background.size());
    img_GongGao->setPixmap(LoadPicture(resImageFolder_, "ZJM/background_GongGao.png"));
    img_GuangGao->setPixmap(LoadPicture(resImageFolder_, "ZJM/img_GuangGaoWei.png"));
    // Scanning needs both scanner and network, the query and the correction only the network, and
    // printing neither. Without a scanner but with a network, only "SaoMiao" turns grey.
    SetButtonAvailable("SaoMiao", !scannerUnavailable && networkReachable);
    SetButtonAvailable("DaYin", true);
    SetButtonAvailable("ChaXun", networkReachable);
    SetButtonAvailable("JiaoZheng", networkReachable);
}

// The notice goes to lbl_TZ. The early returns clear the hidden memo GongGao and leave the label's
// text as it was.
void StartPage::LoadNoticeText(const QString& programFolder) {
    QFile file(programFolder + "welcome.txt");
    if (!file.exists()) {
        GongGao->clear();
        return;
    }
    QPalette palette = GongGao->palette();
    palette.setColor(QPalette::Base, QColor(246, 246, 246));
    GongGao->setPalette(palette);
    if (!file.open(QIODevice::ReadOnly)) {
        GongGao->clear();
        return;
    }
    QByteArray bytes = file.readAll();
    // The notice may be written in GBK or in UTF-8.
    std::string text = platform::text::DecodeReplyText(std::string_view(bytes.constData(), bytes.size()));
    QStringList lines = QString::fromStdString(text).split('\n');
    // Text that ends in a line break leaves an empty last piece: "a\r\nb\r\n" splits into "a\r",
    // "b\r" and "", and becomes "a" and "b" after this step and the loop below.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    // An empty file has no lines left here, so isEmpty must be tested before first(). A first line
    // beginning "<!", as in an HTML page, is not shown as a notice.
    if (lines.isEmpty() || lines.first().startsWith("<!")) {
        GongGao->clear();
        return;
    }
    lbl_TZ->setText(lines.join('\n'));
}

void StartPage::SetNameLine(const QString& text) {
    lblName->setText(text);
    // The label was only given a position and no layout manages it, so it must be resized to fit
    // each new text.
    lblName->adjustSize();
}

// Matches the click labels only, by names such as "lbl_DaYin"; callers must allow for null.
StartPageButton* StartPage::Button(const QString& name) const {
    for (const PictureButton& b : buttons_)
        if (b.label->objectName() == name) return b.label;
    return nullptr;
}

// Accepts either name of a pair, "lbl_DaYin" or "img_DaYin". The result is empty for an unknown
// name and before a first picture has been set.
QString StartPage::PictureOf(const QString& name) const {
    for (const PictureButton& b : buttons_)
        if (b.label->objectName() == name || b.image->objectName() == name) return b.picture;
    return {};
}

QString StartPage::NoticeText() const { return lbl_TZ->text(); }
QString StartPage::NoticeMemoText() const { return GongGao->toPlainText(); }

}  // namespace velto
