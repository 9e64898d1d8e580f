// The menu-state rules: the mode table as one table of cases, the captions by mode, the state after
// start-up and activation, and the window's actions following the computed state.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <regex>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/mainwindow/MainWindowFixture.h"
#include "velto/mainwindow/MenuItems.h"
#include "velto/mainwindow/MenuState.h"
#include "velto/mainwindow/StartPage.h"

using namespace velto;

namespace {

using Names = std::vector<std::string>;

// These groups hold items that the mode rules switch together, and each one stands for a column of
// the table below. An item added to such a rule belongs in its group as well, or its state goes
// unchecked.
const Names kRealTimeEntry = {"mSubAutoRenz", "btnScanRenz", "btnKeyiRenz"};
const Names kBatchEntry = {"btnScanReco", "btnKeyi"};
// The transfer mode decides which of the two pairs a mode rule may change. The other pair has to
// keep the state it had.
const Names kNetworkPair = {"btnNetUpload", "btnNetRecv"};
const Names kDiskPair = {"btnFloppyExpo", "btnFloppyRecv"};
const Names kResults = {"dxBarButton4", "dxBarBtnJdcTgXz", "dxBarButton34", "dxBarSubItem8", "dxBarButton33", "YSDYBtn"};
const Names kTransport = {"dxBarSubItem2", "dxbrsbtmHyZzs", "dxbrsbtmJdc", "dxbrbtnYsfpBatchRzUp",
                          "dxbrbtnYsfpBatchRzDown", "YSScanBtn", "dxbrbtnHySmsb", "YSMBtn", "YSWTGBtn"};
// This group cuts across the others: btnScanReco is also a batch entry and YSScanBtn also a
// transport item. The scanner rule must therefore win over the rules for those groups.
const Names kScanner = {"btnScanGo", "btnScanReco", "btnSeleScanner", "btnSetScanner", "btnScanRenz",
                        "dxBarButton8", "YSScanBtn", "dxbrbtnHySmsb", "dxbrbtnScan"};

// Starts from the design states so that the map holds the program's real item names, then forces
// both flags. The loop binds by reference, since changes to a copy would be lost.
MenuStates AllSet(bool on) {
    MenuStates s = DesignMenuStates();
    for (auto& [name, state] : s) state.visible = state.enabled = on;
    return s;
}

constexpr int kLeft = -1;  // the rule leaves the state as it was

}  // namespace

// One row per column of the rule table, the batch-transfer pair depending on the transfer mode.
TEST(MenuState, EnableMenusByModeTable) {
    // The bool columns are the inputs and the int columns the expected results: 1 for on, 0 for
    // off, kLeft for untouched. Both signed-out rows expect the same results although all their
    // other inputs differ.
    struct Row {
        const char* name;
        bool a, b, c, d, netSubmit;
        int realTimeEntry, batchEntry, checkEntered, vehicleCheck, pair, results, remoteQuery, transport, checkMenu,
            correction, vehicleCorrection;
    } rows[] = {
        // name                     a  b  c  d  net   rt bat chk vck pair res rem tra "校验" cor vcor
        {"signed out",              0, 1, 1, 1, 0,    0, 0,  1,  kLeft, 0, 0,  0,  0,  kLeft, 0,  0},
        {"signed out, network",     0, 0, 0, 0, 1,    0, 0,  1,  kLeft, 0, 0,  0,  0,  kLeft, 0,  0},
        {"reachable, real time",    1, 1, 1, 1, 0,    1, 0,  1,  kLeft, 0, 1,  1,  1,  1,     1,  1},
        {"reachable, batch, net",   1, 1, 0, 0, 1,    0, 1,  1,  kLeft, 1, 1,  0,  1,  1,     1,  1},
        {"reachable, batch, disk",  1, 1, 0, 1, 0,    0, 1,  1,  kLeft, 1, 1,  1,  1,  1,     1,  1},
        {"unreachable, real time",  1, 0, 1, 1, 0,    0, 0,  0,  0,     0, 1,  0,  0,  0,     0,  0},
        {"unreachable, batch, disk",1, 0, 0, 0, 0,    0, 1,  1,  1,     1, 1,  0,  0,  0,     1,  1},
        {"unreachable, batch, net", 1, 0, 0, 0, 1,    0, 1,  1,  1,     0, 1,  0,  0,  0,     1,  1},
    };
    for (const Row& row : rows) {
        // Each row runs from both starting states, because one alone cannot tell "sets it off"
        // from "leaves it off". In the real-time row vehicleCheck must stay off from all off and
        // on from all on, while results must end on both times.
        for (bool start : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (start ? " from all on" : " from all off"));
            MenuStateRecord record;
            record.netSubmit = row.netSubmit;
            MenuStates s = AllSet(start);
            // The fourth flag is the opposite of the record's netSubmit, so the two inputs that
            // describe the transfer mode agree in each row.
            EnableMenusByMode(s, record, row.a, row.b, row.c, !row.netSubmit, row.d);
            // Compares one flag of a group of items. The member pointer defaults to enabled, and
            // the start-page labels pass visible instead, because the rules hide them where they
            // would grey a menu item.
            auto expect = [&](const Names& names, int value, bool ItemState::*field = &ItemState::enabled) {
                bool wanted = value == kLeft ? start : value == 1;
                for (const std::string& n : names) EXPECT_EQ(s[n].*field, wanted) << n;
            };
            expect(kRealTimeEntry, row.realTimeEntry);
            expect(kBatchEntry, row.batchEntry);
            expect({"btnCheckfp"}, row.checkEntered);
            expect({"dxBarBtnJdcLyjy"}, row.vehicleCheck);
            expect(row.netSubmit ? kNetworkPair : kDiskPair, row.pair);
            // The pair that does not belong to the transfer mode must come out as it went in, in
            // all eight rows.
            expect(row.netSubmit ? kDiskPair : kNetworkPair, kLeft);
            expect(kResults, row.results);
            expect({"lbl_DaYin"}, row.results, &ItemState::visible);
            expect({"mRmoQuery"}, row.remoteQuery);
            expect(kTransport, row.transport);
            expect({"dxBarSubItem11"}, row.checkMenu);
            expect({"dxBarButton3"}, row.correction);
            expect({"lbl_JiaoZheng"}, row.correction, &ItemState::visible);
            expect({"dxbrbtnWtgxz"}, row.vehicleCorrection);
            // The exit command has to be usable in each row, even when everything was off before
            // the rules ran.
            EXPECT_TRUE(s["dxBarButton5"].enabled);
            // Here the rules may grey the remote query but not hide it. Hiding depends on the
            // area, which this record leaves at its default.
            EXPECT_EQ(s["mRmoQuery"].visible, start);
        }
    }
}

TEST(MenuState, EveryCaseEndsWithTheAreaAndScannerRules) {
    // Five bits give all 32 combinations of the four varied flags and netSubmit. For example 19 is
    // 16 + 2 + 1: netSubmit and the first two flags are set, the other two are not.
    for (int bits = 0; bits < 32; ++bits) {
        MenuStateRecord record;
        record.area = "VORKELANDT";
        record.scannerUnavailable = true;
        record.netSubmit = bits & 16;
        // Everything starts on, so an item found off was turned off by the rules in that very
        // case. An early return that skipped the closing rules would leave it on.
        MenuStates s = AllSet(true);
        EnableMenusByMode(s, record, bits & 1, bits & 2, bits & 4, false, bits & 8);
        EXPECT_FALSE(s["mRmoQuery"].visible) << bits;
        for (const std::string& n : kScanner) EXPECT_FALSE(s[n].enabled) << n << " " << bits;
        EXPECT_TRUE(s["dxBarButton5"].enabled);
    }
}

TEST(MenuState, ModeCaptionsAndHints) {
    struct Case {
        bool realTime, netSubmit, transportRealTime;
        const char* scanHint;
        const char* keyHint;
        const char* vehicleCaption;
        const char* vehicleHint;
    } cases[] = {
        {true, false, true, "增专自动扫描认证", "手工录入认证", "自动扫描认证", "机动车发票自动扫描认证"},
        {false, true, false, "增专自动扫描录入", "手工键盘录入", "自动扫描录入", "机动车发票自动扫描录入"},
    };
    for (const Case& c : cases) {
        MenuStateRecord record;
        record.realTime = c.realTime;
        record.netSubmit = c.netSubmit;
        record.transportRealTime = c.transportRealTime;
        MenuStates s = DesignMenuStates();
        // The captions are applied to the design states alone, without EnableMenusByMode, so this
        // step has to set the visibility and enabling checked below by itself.
        ApplyModeCaptions(s, record);
        EXPECT_EQ(s["btnScanGo"].hint, c.scanHint);
        // The start-page label carries the same hint as the toolbar command, so a new wording has
        // to reach both.
        EXPECT_EQ(s["lbl_SaoMiao"].hint, c.scanHint);
        EXPECT_EQ(s["btnKeyiGo"].hint, c.keyHint);
        EXPECT_EQ(s["dxbrbtnScan"].caption, c.vehicleCaption);
        EXPECT_EQ(s["dxbrbtnScan"].hint, c.vehicleHint);
        EXPECT_EQ(s["mSubNetwork"].visible, c.netSubmit);
        EXPECT_EQ(s["btnDialup"].visible, c.netSubmit);
        // The disk command is the mirror image of the network menu and dial-up: for either value
        // of netSubmit one side shows and the other is hidden.
        EXPECT_EQ(s["btnFloppyExpo"].visible, !c.netSubmit);
        EXPECT_EQ(s["mSubAutoRenz"].enabled, c.realTime);
        EXPECT_FALSE(s["btnNetUpload"].visible);  // an enterprise operator never sees the network pair
    }
}

TEST(MenuState, AfterStartUpAndActivation) {
    // Each block copies this record and changes just what its case needs. The mode fields keep
    // their defaults, which amount to real time, as the block that uses the record unchanged
    // relies on.
    MenuStateRecord base;
    base.online = true;
    base.reachable = true;
    base.nsrsbh = "110101199001011234";

    {
        SCOPED_TRACE("signed out");
        MenuStateRecord r = base;
        r.online = false;
        MenuStates s = ComputeMenuStates(r);
        for (const auto* group : {&kRealTimeEntry, &kBatchEntry, &kResults, &kTransport})
            for (const std::string& n : *group) EXPECT_FALSE(s[n].enabled) << n;
        EXPECT_FALSE(s["mRmoQuery"].enabled);
        // Checking entered invoices stays possible when signed out, yet the next block expects it
        // off for a signed-in real-time user without the service. Being signed in does not simply
        // add commands.
        EXPECT_TRUE(s["btnCheckfp"].enabled);
        EXPECT_TRUE(s["dxBarButton5"].enabled);
    }
    {
        SCOPED_TRACE("signed in, service unreachable, real time");
        MenuStateRecord r = base;
        r.reachable = false;
        MenuStates s = ComputeMenuStates(r);
        for (const std::string& n : kRealTimeEntry) EXPECT_FALSE(s[n].enabled) << n;
        EXPECT_FALSE(s["dxBarButton3"].enabled);
        EXPECT_FALSE(s["dxbrbtnWtgxz"].enabled);
        // Without the service in real time, correction disappears in both places: the menu item is
        // greyed and the start-page label is hidden.
        EXPECT_FALSE(s["lbl_JiaoZheng"].visible);
        EXPECT_FALSE(s["btnCheckfp"].enabled);
        EXPECT_FALSE(s["lbl_ChaXun"].visible);
    }
    {
        // Batch certification with disk transfer: the activation keeps the office's own mode.
        SCOPED_TRACE("signed in, reachable, batch, disk transfer");
        MenuStateRecord r = base;
        r.realTime = false;
        r.netSubmit = false;
        MenuStates s = ComputeMenuStates(r);
        for (const std::string& n : kBatchEntry) EXPECT_TRUE(s[n].enabled) << n;
        for (const char* n : {"mSubAutoRenz", "btnScanRenz", "btnKeyiRenz"}) EXPECT_FALSE(s[n].enabled) << n;
        // Two steps must agree here. The captions step shows the disk pair and the mode rules
        // enable it, and a command needs both to be usable.
        for (const char* n : {"btnFloppyExpo", "btnFloppyRecv"}) EXPECT_TRUE(s[n].visible && s[n].enabled) << n;
    }
    {
        SCOPED_TRACE("signed in, reachable, real time");
        MenuStates s = ComputeMenuStates(base);
        for (const std::string& n : kRealTimeEntry) EXPECT_TRUE(s[n].enabled) << n;
        for (const std::string& n : kBatchEntry) EXPECT_FALSE(s[n].enabled) << n;
        EXPECT_TRUE(s["mRmoQuery"].visible && s["mRmoQuery"].enabled);
        EXPECT_TRUE(s["dxBarButton30"].enabled && s["dxbrbtnJdcyccx"].enabled);
        EXPECT_TRUE(s["YSMBtn"].visible);
        EXPECT_TRUE(s["btnQySetup"].visible);
        // These items stay hidden from an ordinary operator even in the best case. Two of them
        // return under other conditions: dxBarButton14 for the administrator and dxBarSubItem6
        // with fixed assets.
        for (const char* n : {"dxBarButton1", "dxBarButton2", "dxBarButton6", "dxBarButton29", "dxBarButton13",
                              "btnNetUpload", "btnNetRecv", "dxBarSubItem6", "dxBarButton14"})
            EXPECT_FALSE(s[n].visible) << n;
        for (const char* n : kStartPageLabels) EXPECT_TRUE(s[n].visible) << n;
    }
    {
        SCOPED_TRACE("edition without remote queries, launcher server, fixed assets, taxpayer 3201");
        MenuStateRecord r = base;
        // Area, launcher and taxpayer number change together, so the checks below hold for the
        // combination and do not show which one hides YSMBtn.
        r.area = "VORKELANDT";
        r.launcherServer = true;
        r.nsrsbh = "320112345678901";
        MenuStates s = ComputeMenuStates(r);
        EXPECT_FALSE(s["mRmoQuery"].visible);
        EXPECT_FALSE(s["YSMBtn"].visible);
        for (const char* n : {"btnQySetup", "dxBarButton14", "dxBarButton15"})
            EXPECT_FALSE(s[n].visible || s[n].enabled) << n;
        r.fixedAssets = true;
        // The states computed before do not follow the record, so they are computed again after
        // the change.
        EXPECT_TRUE(ComputeMenuStates(r)["dxBarSubItem6"].visible);
    }
}

TEST(MenuState, AMissingScannerDisablesEveryScanCommand) {
    // Six bits give 64 records: five flags plus the choice between administrator and ordinary
    // operator. For example 37 is 32 + 4 + 1: administrator, online, real time, service
    // unreachable, no network transfer.
    for (int bits = 0; bits < 64; ++bits) {
        MenuStateRecord r;
        r.scannerUnavailable = true;
        r.online = bits & 1;
        r.reachable = bits & 2;
        r.realTime = bits & 4;
        r.netSubmit = bits & 8;
        r.transportRealTime = bits & 16;
        r.operatorCode = (bits & 32) ? "sys" : "110101199001011234";
        MenuStates s = ComputeMenuStates(r);
        for (const std::string& n : kScanner) EXPECT_FALSE(s[n].enabled) << n << " " << bits;
        // The label may be hidden or disabled, since either keeps it from being used. It may not
        // be both visible and enabled.
        EXPECT_FALSE(s["lbl_SaoMiao"].visible && s["lbl_SaoMiao"].enabled) << bits;
    }
}

TEST(MenuState, TheAdministratorSeesNoInvoiceCommandOnTheToolbar) {
    for (bool netSubmit : {false, true}) {
        MenuStateRecord r;
        r.operatorCode = "sys";
        r.online = r.reachable = true;
        r.netSubmit = netSubmit;
        MenuStates s = ComputeMenuStates(r);
        // Walks the real toolbar layout instead of a list of names, so a new top-level link is
        // covered at once. If the administrator should see it, its name has to join the exceptions
        // below.
        for (const MenuLinkDef& link : MainToolBarLayout()) {
            std::string name = link.name;
            bool invoiceWork = name != "dxBarButton7" && name != "dxBarButton14" && name != "dxBarButton13" &&
                               name != "btnDialup" && name != "dxBarButton20" && name != "dxBarButton5";
            if (invoiceWork && link.level == 0) {
                EXPECT_FALSE(s[name].visible) << name;
            }
        }
        for (const char* n : kStartPageLabels) EXPECT_FALSE(s[n].visible) << n;
        EXPECT_FALSE(s["dxBarSubItem1"].visible);
        EXPECT_FALSE(s["dxBarSubItem3"].visible);
        // The reverse of an ordinary operator, for whom AfterStartUpAndActivation expects this
        // item to be hidden.
        EXPECT_TRUE(s["dxBarButton14"].visible);
    }
}

// The window applies the computed state to its bars and start page.
TEST_F(MainWindowTest, ActionsFollowTheComputedState) {
    // The scanner column says that a scanner is present, so it is turned round when it is stored
    // in ScannerUnavailable.
    struct Case { const char* name; bool online, reachable, scanner, realTime; const char* operatorCode; } cases[] = {
        {"offline", true, false, true, true, "110101199001011234"},
        {"online", true, true, true, true, "110101199001011234"},
        {"batch without scanner", true, true, false, false, "110101199001011234"},
        {"administrator", true, true, true, true, "sys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineFlag = c.online;
        NetworkReachable = c.reachable;
        sys().ScannerUnavailable = c.scanner ? 0 : 1;
        sys().IntimeMode = c.realTime ? 1 : 0;
        sys().OperatorCode = c.operatorCode;
        // The inputs are all set before the window is opened, since the state is applied while it
        // opens and is not asked for again here.
        TfrmQoTessimor& frame = Open();
        // The expected state is computed from the window's own record. This test therefore checks
        // how the state reaches the actions, and the tests above check the rules.
        MenuStates expected = ComputeMenuStates(frame.StateRecord());
        for (const MenuItemDef& def : MenuItemTable()) {
            QAction* action = frame.Item(def.name);
            ASSERT_NE(action, nullptr) << def.name;
            EXPECT_EQ(action->objectName(), def.name);
            const ItemState& state = expected[def.name];
            EXPECT_EQ(action->isVisible(), state.visible) << def.name;
            // Qt does not enable an action while it is hidden, so the enabled flag can be compared
            // for visible items alone.
            if (state.visible) {
                EXPECT_EQ(action->isEnabled(), state.enabled) << def.name;
            }
        }
        for (const char* label : kStartPageLabels) {
            StartPageButton* button = frame.StartPageWidget()->Button(label);
            // The window has not been shown here, so isVisible() would be false for each button.
            // isVisibleTo() asks whether the button would appear once the start page does.
            EXPECT_EQ(button->isVisibleTo(frame.StartPageWidget()), expected[label].visible) << label;
        }
        EXPECT_EQ(frame.Item("dxbrbtnScan")->text(), QString::fromStdString(expected["dxbrbtnScan"].caption));
    }
}

// Every menu path the shipped help names ("设置维护 → 数据库维护") can be followed by someone: each
// step is a visible item in the menus of one of the people who use the program (an enterprise started
// by the launcher in real time or in batch, an enterprise logged in through the dialog, the
// administrator), after start-up and activation with the service reachable.
TEST(MenuState, TheHelpNamesOnlyMenuPathsSomeoneCanFollow) {
    struct Person {
        const char* name;
        MenuStateRecord record;
    };
    std::vector<Person> people;
    // One record is changed step by step and copied into the list at each stage, so the order
    // matters. The third person needs realTime set back to true, or the login dialog would be
    // tested in batch mode.
    MenuStateRecord clerk;
    clerk.online = clerk.reachable = true;
    clerk.nsrsbh = "110101199001011234";
    clerk.operatorCode = "demo";
    clerk.launcherServer = true;
    people.push_back({"launcher, real time", clerk});
    clerk.realTime = false;
    people.push_back({"launcher, batch", clerk});
    clerk.realTime = true;
    clerk.launcherServer = false;
    people.push_back({"login dialog", clerk});
    clerk.operatorCode = "sys";
    clerk.nsrsbh = "";
    people.push_back({"administrator", clerk});

    // Caption without its accelerator or trailing dots -> item names.
    std::map<std::string, std::vector<std::string>> items;
    for (const MenuItemDef& item : MenuItemTable()) {
        // Turns a caption into the words a help text would use: "数据库维护(&9)" and "企业密码设置(&11)" lose
        // the part in brackets. The expressions work on bytes, which is enough because the
        // accelerators and dots are plain ASCII.
        std::string caption = std::regex_replace(item.caption, std::regex(R"(\(&.\)|\(&\d+\)|\.\.\.$)"), "");
        caption = std::regex_replace(caption, std::regex(R"(^\(&.\))"), "");
        // Several items can share a caption, so each caption keeps a list of names and one visible
        // item among them will do.
        items[caption].push_back(item.name);
    }

    const std::string help = testsupport::ReadFileBytes(testsupport::SourceDir() + "/velto/app/help/Tessimor.html");
    const std::string open = "\u201c", close = "\u201d";
    int paths = 0;
    // Goes from one opening quotation mark to the next and takes the text up to the closing mark.
    // An opening mark without a partner ends the search.
    for (std::size_t at = help.find(open); at != std::string::npos; at = help.find(open, at + 1)) {
        const std::size_t end = help.find(close, at);
        if (end == std::string::npos) break;
        const std::string path = help.substr(at + open.size(), end - at - open.size());
        // Quoted text without an arrow is not a menu path. It is passed over and not counted.
        if (path.find("\u2192") == std::string::npos) continue;
        ++paths;
        std::vector<std::string> steps;
        std::size_t from = 0;
        // Splits at the arrow with its two spaces, which is five bytes in UTF-8. "设置维护 → 数据库维护"
        // gives two steps. The inner position hides the outer one of the same name, so the search
        // through the help text is not disturbed.
        for (std::size_t at; (at = path.find(" \u2192 ", from)) != std::string::npos; from = at + std::string(" \u2192 ").size())
            steps.push_back(path.substr(from, at - from));
        // The text after the last arrow is a step too, and the loop above does not reach it.
        steps.push_back(path.substr(from));
        bool followed = false;
        for (const Person& person : people) {
            MenuStates s = ComputeMenuStates(person.record);
            // One person must see all the steps. A path whose first step is visible to one person
            // and whose second to another cannot be followed by either.
            bool all = true;
            for (const std::string& step : steps) {
                auto found = items.find(step);
                // A step that matches no caption stays invisible, so a misspelt or renamed menu in
                // the help fails the test. A greyed item still counts, since it can be found in
                // the menu.
                bool visible = false;
                if (found != items.end())
                    for (const std::string& name : found->second) visible = visible || s[name].visible;
                all = all && visible;
            }
            followed = followed || all;
        }
        EXPECT_TRUE(followed) << path;
    }
    // If the quotation marks or arrows in the help changed, the loop would find nothing and pass.
    // At least six paths must have been checked.
    EXPECT_GT(paths, 5);
}
