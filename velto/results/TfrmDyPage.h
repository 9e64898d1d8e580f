// The print page setup dialog "打印页面设置": paper type, the four margins and half-page printing,
// with a small preview of the page layout. It reloads the seven page settings from the settings file
// when it opens and writes them there on OK.
#pragma once

#include <QDialog>
#include <QWidget>

#include "velto/results/rules/PageSetup.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace velto {

// The white preview panel: one whole page, or two half pages under a dotted line across the middle.
// It draws only after the half-page box has changed state.
class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(QWidget* parent);
    void Draw(bool halfPages);
    bool Drawn() const { return drawn_; }
    bool HalfPages() const { return halfPages_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drawn_ = false;
    bool halfPages_ = false;
};

class TfrmDyPage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDyPage(QWidget* owner);

    void cbxPaperChange();
    void ckbBanyeClick();
    // Takes the settings and writes them into the settings file; closes with OK.
    void btnOKClick();
    // The values the dialog shows.
    results::PageSettings Shown() const;

    QSpinBox* edtLftm;
    QSpinBox* edtRgtm;
    QSpinBox* edtTopm;
    QSpinBox* edtBotm;
    QComboBox* cbxPaper;
    QSpinBox* edtWdtPaper;
    QSpinBox* edtHgtPaper;
    PagePreview* imgDyPage;
    QCheckBox* ckbBanye;
    QPushButton* btnOK;
    QPushButton* BitBtn1;
};

// Shows the dialog modally: 1 after "确定", 2 otherwise.
int RunDyPageDialog(QWidget* owner);

}  // namespace velto
