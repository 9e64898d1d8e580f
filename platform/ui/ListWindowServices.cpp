// Defaults of the list windows' services.
#include "platform/ui/ListWindowServices.h"

#include <QFileDialog>

namespace platform::ui {

// Fills the struct by position, so the lambdas must keep the order of its fields: four progress
// calls, the status function, the file question.
ListWindowServices QuietListWindowServices(std::function<void(const std::string& text)> setStatusText) {
    return {
        [](QWidget*, const QString&) {},
        [](const QString&) {},
        [](int) {},
        [] {},
        std::move(setStatusText),
        [](QWidget* owner) {
            QFileDialog dialog(owner);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The dialog would test the name as typed, before an export appends its extension.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                          : QString();
        },
    };
}

}  // namespace platform::ui
