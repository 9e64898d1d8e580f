// Skin pictures, label-buttons and the functions that switch them.
#include "quarn/window/Skin.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace {
// Paints skin pictures and lets transparent labels drive them. A label keeps its picture's object
// name in this dynamic property. A mouse event on the label goes through SwitchLabel to
// pub_FrmCommonLoadImg, which finds the picture in the window, sets its state and tries the file
// for that state. A picture paints its loaded pixmap if it has one, and otherwise draws a shape
// from the words of its hint and its state. pub_loadImage gives a window's pictures their first
// files and has to run at each show.
constexpr char kHintProperty[] = "skinHint";

// The value is a picture's object name, not a file hint; a label without the property gives an
// empty string.
QString HintOf(const QLabel* label) { return label->property(kHintProperty).toString(); }
}  // namespace

// Callers append the hint directly, so resPath must end with a separator.
QString SkinFolder() { return QString::fromStdString(resPath); }

SkinPicture::SkinPicture(QWidget* parent, const QString& name, const QString& hint, int tag)
    : QLabel(parent), hint_(hint), tag_(tag) {
    setObjectName(name);
    // pub_loadImage skips a picture without a hint, so it must not report the default "normal".
    if (hint.isEmpty()) state_.clear();
}

void SkinPicture::SetState(const QString& state) {
    state_ = state;
    update();
}

bool SkinPicture::LoadFile(const QString& file) {
    if (!QFileInfo::exists(file)) return false;
    QPixmap pixmap;
    // A failed load leaves a null pixmap; loading straight into pixmap_ would lose the picture
    // shown so far.
    if (!pixmap.load(file)) return false;
    pixmap_ = pixmap;
    file_ = file;
    update();
    return true;
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button());
    QLabel::mousePressEvent(event);
}

void SkinPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!pixmap_.isNull()) {
        // Stretched to the widget without keeping proportions. Once a file is loaded, state_ no
        // longer affects the painting.
        painter.drawPixmap(rect(), pixmap_);
        return;
    }
    DrawFallback(painter);
}

// The drawn stand-in for a missing picture, chosen by the words of its hint.
void SkinPicture::DrawFallback(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a one-pixel pen on the pixels, so straight edges stay sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = state_ == "down";
    const bool hold = state_ == "hold";
    // The first matching word wins, so the order matters: "SYS/btn_GuanBi" also contains "btn_"
    // and would become a plain button face if that test came first. A hint with none of the words
    // draws nothing.
    if (hint_.contains("DanXuanNiu")) {  // radio mark
        QRectF mark(r.left() + 1, r.center().y() - 6, 12, 12);
        painter.setPen(QColor(0x0083F9));
        painter.setBrush(Qt::white);
        painter.drawEllipse(mark);
        if (down) {
            painter.setBrush(QColor(0x0083F9));
            // Three pixels off each side of the 12-pixel ring leave a 6-pixel dot.
            painter.drawEllipse(mark.adjusted(3, 3, -3, -3));
        }
    } else if (hint_.contains("FuXuanKuang")) {  // check mark
        QRectF mark(r.left() + 1, r.center().y() - 6, 12, 12);
        painter.setPen(QColor(0x0083F9));
        painter.setBrush(down ? QColor(0x0083F9) : QColor(Qt::white));
        painter.drawRoundedRect(mark, 2, 2);
        if (down) {
            painter.setPen(QPen(Qt::white, 2));
            painter.drawPolyline(QPolygonF({mark.topLeft() + QPointF(2.5, 6), mark.topLeft() + QPointF(5, 9),
                                            mark.topLeft() + QPointF(9.5, 3)}));
        }
    } else if (hint_.contains("GuanBi") || hint_.contains("ZuiXiaoHua")) {  // title-bar buttons
        // Style::Second labels send "down" on hover, so both states must show the highlight.
        if (down || hold) painter.fillRect(r, hint_.contains("GuanBi") ? QColor(0xE81123) : QColor(255, 255, 255, 60));
        painter.setPen(QPen(Qt::white, 1.5));
        QPointF c = r.center();
        if (hint_.contains("GuanBi")) {
            painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            painter.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
        } else {
            painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        }
    } else if (hint_.contains("btn_")) {  // button face
        QColor face = hint_.contains("Hui") ? QColor(0xE8ECF1) : QColor(0x0083F9);
        // The factors are percentages: 112 brightens by 12%, 115 divides the brightness by 1.15.
        // The states exclude each other, so at most one applies.
        if (hold) face = face.lighter(112);
        if (down) face = face.darker(115);
        painter.setPen(hint_.contains("Hui") ? QColor(0xC5CCD6) : face.darker(110));
        painter.setBrush(face);
        painter.drawRoundedRect(r, 4, 4);
    } else if (hint_.contains("input")) {  // input frame
        painter.setPen(QColor(0xC5CCD6));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(r, 3, 3);
    } else if (hint_.contains("icon")) {  // notice and state icons
        QColor colour = hint_.contains("ShiBai") || hint_.contains("Fail") ? QColor(0xE64340)
                        : hint_.contains("ChengGong")                     ? QColor(0x2BA245)
                                                                          : QColor(0xF5A623);
        qreal side = std::min(r.width(), r.height());
        QRectF mark(r.left(), r.top(), side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(mark);
        painter.setPen(Qt::white);
        QFont f = painter.font();
        f.setBold(true);
        // The glyph takes 70% of the circle: a 32-pixel square has a side of 31 after the inset,
        // which gives 21. The floor of 8 keeps small icons readable.
        f.setPixelSize(std::max(8, static_cast<int>(side * 0.7)));
        painter.setFont(f);
        painter.drawText(mark, Qt::AlignCenter,
                         hint_.contains("ShiBai") || hint_.contains("Fail") ? QStringLiteral("×")
                         : hint_.contains("ChengGong")                     ? QStringLiteral("✓")
                         : hint_.contains("Download")                      ? QStringLiteral("↓")
                                                                           : QStringLiteral("!"));
    } else if (hint_.contains("logo")) {
        painter.setPen(Qt::white);
        QFont f = painter.font();
        f.setBold(true);
        f.setPixelSize(18);
        painter.setFont(f);
        painter.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("退税勾选"));
    } else if (hint_.contains("Title") || hint_.contains("background")) {  // title bars and backgrounds
        if (hint_.contains("QuarnSY")) {
            painter.fillRect(r, QColor(0xF3F6FA));
            painter.fillRect(QRectF(r.left(), r.top(), r.width(), 60), QColor(0x1671D9));
        } else if (hint_.contains("Title") || hint_.contains("MiMaChongZhi")) {
            painter.fillRect(r, QColor(0x1671D9));
            // White covers everything below the top 40 pixels, leaving a blue bar behind the reset
            // dialog's white title.
            if (hint_.contains("MiMaChongZhi")) painter.fillRect(QRectF(r.left(), 40, r.width(), r.height() - 40), Qt::white);
        } else {
            painter.fillRect(r, QColor(0xF3F6FA));
        }
    }
}

SkinButton::SkinButton(QWidget* parent, const QString& name, const QString& text, const QString& pictureName,
                       Style style)
    : QLabel(text, parent), style_(style) {
    setObjectName(name);
    setProperty(kHintProperty, pictureName);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void SkinButton::enterEvent(QEnterEvent* event) {
    // window() is the top-level widget, so the picture may sit anywhere in it and need not be the
    // label's parent. Style::None switches nothing.
    if (style_ == Style::First) pub_lblMouseEnter(window(), this);
    if (style_ == Style::Second) lbl_Comm_2TMouseEnter(window(), this);
    QLabel::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    if (style_ == Style::First) pub_lblMouseLeave(window(), this);
    if (style_ == Style::Second) lbl_Comm_2TMouseLeave(window(), this);
    QLabel::leaveEvent(event);
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
    if (style_ == Style::First) pub_lblMouseDown(window(), this);
    QLabel::mousePressEvent(event);
}

void SkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (style_ == Style::First) pub_lblMouseUp(window(), this);
    // Qt sends the release to the pressed label even when the pointer has left it, so dragging off
    // before letting go cancels the click.
    bool inside = rect().contains(event->position().toPoint());
    QLabel::mouseReleaseEvent(event);
    // Emitted last, because a slot may close the window and nothing after it touches the label.
    if (event->button() == Qt::LeftButton && inside) emit clicked();
}

void ImgLoadPicture(const QString& file, SkinPicture* picture) {
    if (picture) picture->LoadFile(file);
}

void pub_FrmCommonLoadImg(QWidget* window, const QString& componentName, const QString& state) {
    if (!window) return;
    auto* picture = window->findChild<SkinPicture*>(componentName);
    if (!picture) return;
    picture->SetState(state);
    // For example, the hint "EJJM/DL/btn_w120" with the state "hold" gives
    // "EJJM/DL/btn_w120_hold.png" under the skin folder.
    ImgLoadPicture(SkinFolder() + picture->Hint() + "_" + state + ".png", picture);
}

namespace {
// Two lookups happen here: the label names the picture, and the picture's own hint then names the
// file.
void SwitchLabel(QWidget* window, QLabel* label, const char* state) {
    if (!label) return;
    QString hint = HintOf(label);
    if (hint.isEmpty()) return;
    pub_FrmCommonLoadImg(window, hint, QString::fromLatin1(state));
}
}  // namespace

void pub_lblMouseEnter(QWidget* window, QLabel* label) { SwitchLabel(window, label, "hold"); }
void pub_lblMouseLeave(QWidget* window, QLabel* label) { SwitchLabel(window, label, "normal"); }
void pub_lblMouseDown(QWidget* window, QLabel* label) { SwitchLabel(window, label, "down"); }
void pub_lblMouseUp(QWidget* window, QLabel* label) { SwitchLabel(window, label, "normal"); }
void lbl_Comm_2TMouseEnter(QWidget* window, QLabel* label) { SwitchLabel(window, label, "down"); }
void lbl_Comm_2TMouseLeave(QWidget* window, QLabel* label) { SwitchLabel(window, label, "normal"); }

void pub_loadImage(QWidget* window) {
    if (!window) return;
    const QString folder = SkinFolder();
    // The search is recursive, so pictures nested in panels are loaded too.
    for (SkinPicture* picture : window->findChildren<SkinPicture*>()) {
        if (picture->Hint().isEmpty()) continue;
        switch (picture->Tag()) {
        case kTagPlain:
            ImgLoadPicture(folder + picture->Hint() + ".png", picture);
            break;
        case kTagLabelButton:
        case kTagTitleButton:
            // Clears a hover or press state left from an earlier show.
            picture->SetState(QStringLiteral("normal"));
            ImgLoadPicture(folder + picture->Hint() + "_normal.png", picture);
            break;
        default:
            break;
        }
    }
}

void StartWindowMove(QWidget* window) {
    // A widget has no window handle until its native window exists, and an ordinary child has
    // none, so the call then does nothing. Otherwise the window system takes over the drag.
    if (window && window->windowHandle()) window->windowHandle()->startSystemMove();
}

}  // namespace quarn
