// The print page setup dialog.
#include "velto/results/TfrmDyPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"

namespace velto {
namespace {

// The range is set before the value, so a stored number outside it is pulled to the nearest end:
// with 5 to 80, a stored 2 shows as 5 and 100 as 80.
QSpinBox* SpinEdit(QWidget* parent, int low, int high, int value) {
    auto* edit = new QSpinBox(parent);
    edit->setRange(low, high);
    edit->setValue(value);
    edit->setSuffix(QStringLiteral(" mm"));
    return edit;
}

}  // namespace

// The size is fixed because paintEvent draws its frames at pixel positions made for 150 by 179.
PagePreview::PagePreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(150, 179);
    setAutoFillBackground(false);
}

// Only records the state; the drawing follows in paintEvent, which update() schedules. Until the
// first call the preview is a blank white area.
void PagePreview::Draw(bool halfPages) {
    drawn_ = true;
    halfPages_ = halfPages;
    update();
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!drawn_) return;
    // Rectangles given by their left, top, right and bottom pixels.
    auto frame = [&](int left, int top, int right, int bottom) {
        // With a one-pixel pen drawRect covers one pixel more than the given width and height, so
        // the plain difference reaches the right and bottom pixels: frame(10, 5, 145, 85) passes
        // 135 and 80 and ends at 145 and 85.
        painter.drawRect(left, top, right - left, bottom - top);
    };
    if (halfPages_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // At height 179 the line lies at 179 / 2 = 89, in the gap between the upper frame's end at
        // 85 and the lower one's start at 95.
        painter.drawLine(0, height() / 2, width() - 1, height() / 2);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        frame(10, 5, 145, 85);
        frame(10, 95, 145, 175);
    } else {
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        frame(10, 5, 145, 175);
    }
}

// Fills the editors from the settings just read from the file. Edits stay in the widgets until
// btnOKClick stores them; cancelling drops them.
TfrmDyPage::TfrmDyPage(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("打印页面设置"));
    SysParams& sys = Sys();
    // Only the page keys are read again; every other setting in memory stays as it is.
    results::LoadPageSettings(sys, SettingsFilePath());
    const results::PageSettings page = results::PageSettingsOf(sys);

    auto* layout = new QGridLayout(this);
    auto* margins = new QGroupBox(QStringLiteral(" 页边距 "), this);
    auto* marginGrid = new QGridLayout(margins);
    edtLftm = SpinEdit(margins, 5, 80, page.leftMargin);
    edtRgtm = SpinEdit(margins, 5, 80, page.rghtMargin);
    edtTopm = SpinEdit(margins, 5, 80, page.toptMargin);
    edtBotm = SpinEdit(margins, 5, 80, page.botmMargin);
    // A typed value outside 5..80 is brought back into the range when the editor loses the focus.
    for (QSpinBox* edit : {edtLftm, edtRgtm, edtTopm, edtBotm}) edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    marginGrid->addWidget(new QLabel(QStringLiteral("左边距："), margins), 0, 0);
    marginGrid->addWidget(edtLftm, 0, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("右边距："), margins), 0, 2);
    marginGrid->addWidget(edtRgtm, 0, 3);
    marginGrid->addWidget(new QLabel(QStringLiteral("上边距："), margins), 1, 0);
    marginGrid->addWidget(edtTopm, 1, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("下边距："), margins), 1, 2);
    marginGrid->addWidget(edtBotm, 1, 3);
    layout->addWidget(margins, 0, 0);

    auto* paper = new QGroupBox(QStringLiteral(" 纸张类型 "), this);
    auto* paperGrid = new QGridLayout(paper);
    cbxPaper = new QComboBox(paper);
    // cbxPaperChange casts the selected index to PaperType, so the names must stand in the order
    // of that enum's values.
    for (const char* name : results::kPaperTypeNames) cbxPaper->addItem(QString::fromUtf8(name));
    // The stored size may be neither type: then the editors keep it.
    edtWdtPaper = new QSpinBox(paper);
    edtHgtPaper = new QSpinBox(paper);
    // The ranges come before the values: a new QSpinBox goes only up to 99, so a width of 210
    // would be cut to 99.
    edtWdtPaper->setRange(100, 300);
    edtHgtPaper->setRange(150, 500);
    edtWdtPaper->setValue(page.paperWidth);
    edtHgtPaper->setValue(page.paperHight);
    for (QSpinBox* edit : {edtWdtPaper, edtHgtPaper}) {
        edit->setSuffix(QStringLiteral(" mm"));
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    paperGrid->addWidget(new QLabel(QStringLiteral("纸型："), paper), 0, 0);
    paperGrid->addWidget(cbxPaper, 0, 1, 1, 3);
    paperGrid->addWidget(new QLabel(QStringLiteral("宽度："), paper), 1, 0);
    paperGrid->addWidget(edtWdtPaper, 1, 1);
    paperGrid->addWidget(new QLabel(QStringLiteral("高度："), paper), 1, 2);
    paperGrid->addWidget(edtHgtPaper, 1, 3);
    layout->addWidget(paper, 1, 0);

    auto* preview = new QGroupBox(QStringLiteral(" 效果预览 "), this);
    auto* previewLayout = new QVBoxLayout(preview);
    imgDyPage = new PagePreview(preview);
    previewLayout->addWidget(imgDyPage);
    layout->addWidget(preview, 0, 1, 2, 1);

    ckbBanye = new QCheckBox(QStringLiteral("拼页打印（按上、下两个半页打印）"), this);
    layout->addWidget(ckbBanye, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    cbxPaper->setCurrentIndex(static_cast<int>(results::PaperTypeOf(page.paperWidth, page.paperHight)));
    // Connected before setChecked, so that a stored split of 1 fires toggled and draws the
    // half-page preview at once.
    connect(ckbBanye, &QCheckBox::toggled, this, [this] { ckbBanyeClick(); });
    ckbBanye->setChecked(page.paperSplit == 1);
    // The index was set before the combo box is connected, so this direct call applies the size
    // for it; later choices arrive through the connection below.
    cbxPaperChange();
    connect(cbxPaper, &QComboBox::currentIndexChanged, this, [this] { cbxPaperChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// The size shown goes in and the size for the chosen type comes out, so a type for which
// ApplyPaperType changes nothing keeps what the editors hold.
void TfrmDyPage::cbxPaperChange() {
    int width = edtWdtPaper->value(), height = edtHgtPaper->value();
    results::ApplyPaperType(static_cast<results::PaperType>(cbxPaper->currentIndex()), width, height);
    edtWdtPaper->setValue(width);
    edtHgtPaper->setValue(height);
}

void TfrmDyPage::ckbBanyeClick() { imgDyPage->Draw(ckbBanye->isChecked()); }

// Collects the dialog's values without touching the settings in memory. The split is 1 when ticked
// and 0 otherwise, and each margin passes through ClampMargin before it leaves the dialog.
results::PageSettings TfrmDyPage::Shown() const {
    results::PageSettings page;
    page.paperWidth = edtWdtPaper->value();
    page.paperHight = edtHgtPaper->value();
    page.paperSplit = ckbBanye->isChecked() ? 1 : 0;
    page.leftMargin = results::ClampMargin(edtLftm->value());
    page.rghtMargin = results::ClampMargin(edtRgtm->value());
    page.toptMargin = results::ClampMargin(edtTopm->value());
    page.botmMargin = results::ClampMargin(edtBotm->value());
    return page;
}

void TfrmDyPage::btnOKClick() {
    SysParams& sys = Sys();
    // Memory comes first, since SavePageSettings is given sys to write from. A failed save only
    // warns: the dialog still closes as accepted and the new settings stay in sys.
    results::StorePageSettings(Shown(), sys);
    // Saved at once, so that reopening the dialog (which reads the file) shows what was chosen.
    if (!results::SavePageSettings(sys, SettingsFilePath()))
        platform::ui::MessageBox(this, QStringLiteral("无法保存打印页面设置。"), QStringLiteral("提示"),
                                 platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    accept();
}

// Gives 1 for OK and 2 for Cancel, Esc or closing the window.
int RunDyPageDialog(QWidget* owner) {
    TfrmDyPage dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace velto
