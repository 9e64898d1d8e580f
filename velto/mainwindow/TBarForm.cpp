// The start-up progress box and its command function.
#include "velto/mainwindow/TBarForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace velto {

namespace {
// Keeps one small progress dialog at a time and drives it by command strings. The guarded pointer
// below is the record of the current box; it turns null by itself when the dialog is destroyed,
// whether by command "3" or together with its owner. For this reason ProgressBarCallback tests it
// before it advances, fills or relabels the box, and those commands have no visible effect until
// "0" has opened one.
QPointer<TBarForm> barForm;
const QColor kBackground(223, 232, 246);
}  // namespace

TBarForm::TBarForm(QWidget* owner) : QDialog(owner) {
    setObjectName("BarForm");
    setWindowTitle(QStringLiteral("进度提示"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    Label_bar = new QLabel(QStringLiteral("提示信息..."), this);
    Label_bar->setObjectName("Label_bar");
    bar1 = new QProgressBar(this);
    bar1->setObjectName("bar1");
    bar1->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_bar);
    layout->addStretch();
    layout->addWidget(bar1);
    resize(340, 90);
}

TBarForm* TBarForm::OpenBarForm(QWidget* owner) {
    auto* form = new TBarForm(owner);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->geometry().center() - form->rect().center());
    form->show();
    return form;
}

TBarForm* CurrentBarForm() { return barForm; }

void ProgressBarCallback(QWidget* owner, const QString& command, const QString& text, int step, int maximum) {
    if (command == "0") {
        // A box left open by an earlier run goes before the new one opens.
        delete barForm;
        barForm = TBarForm::OpenBarForm(owner);
        barForm->bar1->setRange(0, maximum);
        barForm->bar1->setValue(0);
        barForm->step = step;
    } else if (command == "1") {
        // The sum is capped because QProgressBar ignores a value above its maximum: at 95 of 100
        // with a step of 10, a plain 105 would leave the bar at 95, while the cap fills it.
        if (barForm) barForm->bar1->setValue(std::min(barForm->bar1->value() + barForm->step, barForm->bar1->maximum()));
    } else if (command == "2") {
        if (barForm) barForm->bar1->setValue(barForm->bar1->maximum());
    } else if (command == "3") {
        delete barForm;
    }
    if (barForm) barForm->Label_bar->setText(text);
    QCoreApplication::processEvents();
}

}  // namespace velto
