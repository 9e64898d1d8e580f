// quarn-sync: Quarn's session start without its windows, for support staff and the demo: the
// launcher parameter read as Quarn reads it, the taxpayer's workspace opened in $QUARN_HOME (or the
// folder Quarn would use), then login, enterprise check, tax period and the first download against
// the configured service. Notices are printed; questions are answered with their second button.
#include <iostream>

#include "quarn/app/CallParams.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"
#include "tools/velto-tool/ToolCommand.h"

namespace velto_tool {
namespace {

int QuarnSync(const Args& args) {
    if (args.size() != 1) return Usage("quarn-sync");
    quarn::SetProgramFolder(quarn::QuarnProgramFolder());
    if (!quarn::GetCallParams(args[0])) {
        std::cerr << quarn::kBadParameterText << '\n';
        return 1;
    }
    int opened = quarn::OpenSessionWorkspace();
    if (opened != quarn::kWorkspaceOpen) {
        std::cerr << quarn::WorkspaceNotice(opened) << '\n';
        return 1;
    }
    quarn::ServiceHooks& hooks = quarn::Hooks();
    hooks.notice = [](const std::string& text, const std::string& second, const std::string&) {
        std::cout << "notice: " << text << (second.empty() ? "" : " / " + second) << '\n';
    };
    hooks.question = [](const std::string& heading, const std::string& text, const std::string&, const std::string& cancel,
                        bool) {
        std::cout << "question: " << heading << ": " << text << " -> " << cancel << '\n';
        return false;
    };
    hooks.showPeriod = [](const std::string& from, const std::string& to, const std::string& label) {
        std::cout << "period: " << from << " .. " << to << ", " << label << '\n';
    };
    int result = quarn::init();
    std::cout << "session start: " << result << '\n';
    std::vector<std::string> rows;
    quarn::QuerySqlList("SELECT FPZT, COUNT(*) FROM dzdz_fpxxb GROUP BY FPZT ORDER BY FPZT", quarn::ShDbPath, rows);
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2)
        std::cout << "invoices in status " << rows[i] << ": " << rows[i + 1] << '\n';
    return result == quarn::kInitStarted ? 0 : 1;
}

}  // namespace

VELTO_TOOL_COMMAND("quarn-sync", "PARAM (Quarn's session start and first download, without windows)", QuarnSync);

}  // namespace velto_tool
