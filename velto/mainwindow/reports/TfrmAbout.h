// The about box: a borderless box with the program's title, the edition text and the version.
#pragma once

#include <QDialog>

class QLabel;

namespace velto {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner);

    QLabel* Label6;
    QLabel* lblOemStr;
    QLabel* lblVerStr;
    QLabel* lblquit;  // the close button ("返回")

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* imgquit_;
};

// Shows a new box modally and frees it.
void ShowAboutBox(QWidget* owner);

}  // namespace velto
