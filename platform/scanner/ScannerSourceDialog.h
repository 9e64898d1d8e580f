// The source selection dialog: the attached scanners as a list, the current choice selected.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "platform/scanner/SaneSession.h"

class QListWidget;

namespace platform::scanner {

class ScannerSourceDialog : public QDialog {
    Q_OBJECT
public:
    ScannerSourceDialog(const std::vector<ScannerDevice>& devices, const std::string& current, QWidget* parent = nullptr);

    // The device name of the selected row; empty when none is selected.
    std::string Choice() const;
    QListWidget* List() const { return list_; }

    // Shows the dialog modally; the chosen device name, or empty when cancelled.
    static std::string Choose(const std::vector<ScannerDevice>& devices, const std::string& current, QWidget* parent);

private:
    std::vector<ScannerDevice> devices_;
    QListWidget* list_;
};

}  // namespace platform::scanner
