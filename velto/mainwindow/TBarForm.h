// The start-up progress box: opened, advanced and freed by one command function, used by the main
// window around its network and version checks.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace velto {


class TBarForm : public QDialog {
    Q_OBJECT
public:
    explicit TBarForm(QWidget* owner);

    // Creates and shows a new box owned by `owner`.
    static TBarForm* OpenBarForm(QWidget* owner);

    QLabel* Label_bar;
    QProgressBar* bar1;
    int step = 1;
};

// Commands: "0" open a new box (bar at 0, maximum and step as given), "1" advance by the step,
// "2" fill the bar, "3" free the box. After the command an existing box shows `text`, and pending
// window events are processed once so that the change is painted.
void ProgressBarCallback(QWidget* owner, const QString& command, const QString& text, int step, int maximum);

// The current box, or null.
TBarForm* CurrentBarForm();

}  // namespace velto
