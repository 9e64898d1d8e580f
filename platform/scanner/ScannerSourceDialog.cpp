/*
 * Lets the operator pick one scanner from a modal list. The constructor copies the devices and
 * adds one list row for each in the same order, so a row number doubles as an index into the copy.
 * Choose runs the dialog and, once it is accepted, has Choice turn the current row back into a
 * device name.
 */
#include "platform/scanner/ScannerSourceDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

namespace platform::scanner {

ScannerSourceDialog::ScannerSourceDialog(const std::vector<ScannerDevice>& devices, const std::string& current,
                                         QWidget* parent)
    : QDialog(parent), devices_(devices), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("选择扫描仪"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择使用的扫描仪："), this));
    layout->addWidget(list_);
    for (const ScannerDevice& device : devices_) {
        // The three-argument arg fills all places in one pass, so a percent sign in a vendor or
        // model text is not taken for a place marker.
        const QString text = QStringLiteral("%1 %2 (%3)")
                                 .arg(QString::fromStdString(device.vendor), QString::fromStdString(device.model),
                                      QString::fromStdString(device.name));
        list_->addItem(text);
    }
    // Row 0 stands when the current name matches no device, for example after that scanner was
    // removed. With duplicate names the last match wins.
    int row = 0;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].name == current) row = static_cast<int>(i);
    if (!devices_.empty()) list_->setCurrentRow(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

std::string ScannerSourceDialog::Choice() const {
    const int row = list_->currentRow();
    // currentRow is -1 when nothing is selected, as with an empty device list.
    if (row < 0 || static_cast<std::size_t>(row) >= devices_.size()) return {};
    return devices_[static_cast<std::size_t>(row)].name;
}

std::string ScannerSourceDialog::Choose(const std::vector<ScannerDevice>& devices, const std::string& current,
                                        QWidget* parent) {
    auto dialog = std::make_unique<ScannerSourceDialog>(devices, current, parent);
    return dialog->exec() == QDialog::Accepted ? dialog->Choice() : std::string();
}

}  // namespace platform::scanner
