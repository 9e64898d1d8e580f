// Defaults of the transport windows' services.
#include "velto/transport/yscx/YsWindowServices.h"

#include <QFileDialog>

#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto::transport {

YsWindowServices& YsServices() {
    static YsWindowServices services{
        [](QWidget*, const QString&) {},
        [](const QString&) {},
        [](int) {},
        [] {},
        [](const std::string& text) {
            if (dbm != nullptr) dbm->SetStatusText(text);
        },
        [](QWidget* owner) {
            // A plain save dialog: no filter and no default extension (the export appends its own).
            QFileDialog dialog(owner);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                          : QString();
        },
        [] { return false; },
        [] { SaveSettings(Sys()); },
    };
    return services;
}

}  // namespace velto::transport
