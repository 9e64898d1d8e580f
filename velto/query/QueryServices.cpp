// Defaults of the query windows' services.
#include "velto/query/QueryServices.h"

#include <QFileDialog>

#include "velto/core/CertificationWiring.h"
#include "velto/core/Tdbm.h"
#include "velto/service/CertificationSession.h"

namespace velto {

QueryServices& QueryWindowServices() {
    static QueryServices services{
        [](QWidget*, const QString&) {},
        [](const QString&) {},
        [](int) {},
        [] {},
        [](const std::string& text) {
            if (dbm != nullptr) dbm->SetStatusText(text);
        },
        [](int) {},
        [] { return std::make_unique<CertificationSession>(CertificationSettingsNow()); },
        [](QWidget* owner) {
            QFileDialog dialog(owner);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                          : QString();
        },
    };
    return services;
}

}  // namespace velto
