// The result list and page setup commands in the command table, and what the result list window is
// given by the program: the main window's network flag and the query window's lost-invoice mode.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CommandTable.h"
#include "velto/app/results/ResultsWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/results/TfrmPrintzs.h"

TEST(ResultsWiring, ResultListAndPageSetupAreCommands) {
    const velto::PrintListServices saved = velto::PrintListWindowServices();
    platform::ui::CommandTable commands;
    velto::RegisterResultsWindows(commands, nullptr);
    EXPECT_TRUE(commands.Has(velto::show::kPrintList));
    EXPECT_TRUE(commands.Has(velto::show::kDyPageDialog));

    std::vector<int> queryModes;
    commands.Register(velto::show::kQueryForm, [&](int mode) { queryModes.push_back(mode); });
    velto::PrintListWindowServices().showLostInvoiceQuery(nullptr);
    EXPECT_EQ(queryModes, std::vector<int>{8});

    const bool reachable = velto::NetworkReachable;
    velto::NetworkReachable = true;
    EXPECT_TRUE(velto::PrintListWindowServices().serverReachable());
    velto::NetworkReachable = false;
    EXPECT_FALSE(velto::PrintListWindowServices().serverReachable());
    velto::NetworkReachable = reachable;
    velto::PrintListWindowServices() = saved;
}
