// The about box.
#include "velto/mainwindow/reports/TfrmAbout.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include "velto/core/SysParams.h"
#include "velto/mainwindow/MainWindowGlobals.h"

namespace velto {

namespace {

// Shows a frameless, modal about box with the program's title, OEM and version texts and a drawn
// return button. The constructor places each text at fixed pixel positions through one helper, and
// the button is a picture with a separate text label on top. An event filter on both labels swaps
// the picture on hover and closes the box on a mouse release.
QLabel* Text(QWidget* parent, const QString& text, const QString& family, int pixels, QColor colour, int x, int y) {
    auto* label = new QLabel(text, parent);
    QFont font(family);
    font.setPixelSize(pixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmAbout");
    setFixedSize(472, 283);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x1E, 0x50, 0x96));
    setPalette(palette);
    Label6 = Text(this, QStringLiteral("扫描认证"), QStringLiteral("微软雅黑"), 23, Qt::white, 130, 28);
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    // The size is passed along because a string view need not end in a NUL.
    lblOemStr = Text(this, QString::fromUtf8(SysParams::OemText.data(), static_cast<int>(SysParams::OemText.size())),
                     QStringLiteral("仿宋_GB2312"), 19, Qt::white, 27, 141);
    lblVerStr = Text(this, QString::fromUtf8(SysParams::VersionText.data(), static_cast<int>(SysParams::VersionText.size())),
                     QStringLiteral("微软雅黑"), 15, QColor(204, 217, 235), 27, 164);
    imgquit_ = new QLabel(this);
    imgquit_->setGeometry(337, 214, 82, 30);
    imgquit_->setPixmap(QPixmap(ResImageFolder + "About/btn_FanHui_normal.png"));
    lblquit = Text(this, QStringLiteral("返回"), QStringLiteral("微软雅黑"), 16, Qt::white, 362, 218);
    lblquit->setObjectName("lblquit");
    lblquit->setCursor(Qt::PointingHandCursor);
    // The text lies over the picture and takes the mouse there, so both need the filter. Moving
    // from picture to text sends a Leave and then an Enter, which ends on the "down" picture
    // again.
    lblquit->installEventFilter(this);
    imgquit_->installEventFilter(this);
    // Centres the box on its owner: for one of 1024 by 768 at the origin, (511, 383) minus (235,
    // 141) puts it at (276, 242).
    if (owner != nullptr) move(owner->geometry().center() - rect().center());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblquit || watched == imgquit_) {
        switch (event->type()) {
        case QEvent::Enter: imgquit_->setPixmap(QPixmap(ResImageFolder + "About/btn_FanHui_down.png")); break;
        case QEvent::Leave: imgquit_->setPixmap(QPixmap(ResImageFolder + "About/btn_FanHui_normal.png")); break;
        // Returning true ends the handling here, so the label itself does not get the release.
        case QEvent::MouseButtonRelease: accept(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget* owner) {
    TfrmAbout box(owner);
    box.exec();
}

}  // namespace velto
