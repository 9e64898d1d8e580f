// Quarn: selection of invoices for the export tax refund, started by the desktop launcher with its
// parameter (a session), or with "DEL" and a taxpayer number (a deletion run, which only records it).
#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "quarn/app/CallParams.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"
#include "quarn/app/QuarnWiring.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"

namespace {

constexpr char kSystemCaption[] = "系统提示";

// The launcher's parameter carries the certificate and proxy passwords; once parsed they leave the
// argument memory that other local users can read.
void WipeArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) explicit_bzero(argv[i], std::strlen(argv[i]));
}

}  // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("退税勾选"));
    quarn::UseChineseTexts(app);
    quarn::SetProgramFolder(quarn::QuarnProgramFolder());

    std::vector<std::string> args(argv + 1, argv + argc);
    quarn::StartKind kind = quarn::ReadCommandLine(args);
    for (std::string& arg : args) explicit_bzero(arg.data(), arg.size());
    WipeArguments(argc, argv);

    switch (kind) {
        case quarn::StartKind::Refused:
            platform::ui::MessageBox(nullptr, QString::fromUtf8(quarn::kUseLauncherText), QString::fromUtf8(kSystemCaption),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Error);
            return 0;
        case quarn::StartKind::BadParameter:
            platform::ui::MessageBox(nullptr, QString::fromUtf8(quarn::kBadParameterText), QString::fromUtf8(kSystemCaption),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Information);
            return 0;
        case quarn::StartKind::DeletionRun:
            // No workspace and no service session: the run ends at once.
            return 0;
        case quarn::StartKind::Session:
            break;
    }

    int opened = quarn::OpenSessionWorkspace();
    if (opened != quarn::kWorkspaceOpen) {
        std::string notice = quarn::WorkspaceNotice(opened);
        if (!notice.empty()) quarn::ShowMyMsgbox(QString::fromUtf8(notice.c_str()));
        return 0;
    }

    quarn::TfrmMain window;
    quarn::WireMainWindow(window);
    window.show();
    return QApplication::exec();
}
