// The menu-state rules. Each routine overwrites only the states it names, so the result depends on
// the order of the calls, and the composition below keeps the order the window runs them in.
#include "velto/mainwindow/MenuState.h"

#include <initializer_list>

#include "velto/mainwindow/MenuItems.h"

namespace velto {

namespace {

using Names = std::initializer_list<const char*>;

const Names kRealTimeEntry = {"mSubAutoRenz", "btnScanRenz", "btnKeyiRenz"};
const Names kBatchEntry = {"btnScanReco", "btnKeyi"};
const Names kNetworkPair = {"btnNetUpload", "btnNetRecv"};
const Names kDiskPair = {"btnFloppyExpo", "btnFloppyRecv"};
// These follow the sign-in alone and stay available when the service can't be reached.
const Names kResults = {"dxBarButton4", "dxBarBtnJdcTgXz", "dxBarButton34", "dxBarSubItem8", "dxBarButton33",
                        "YSDYBtn"};
const Names kTransport = {"dxBarSubItem2", "dxbrsbtmHyZzs", "dxbrsbtmJdc", "dxbrbtnYsfpBatchRzUp",
                          "dxbrbtnYsfpBatchRzDown", "YSScanBtn", "dxbrbtnHySmsb", "YSMBtn", "YSWTGBtn"};
// Overlaps the real-time, batch and transport groups: btnScanRenz, btnScanReco and YSScanBtn, for
// instance, are also listed there. Whichever group is applied last wins, so a missing scanner must
// be applied after the others.
const Names kScanner = {"btnScanGo", "btnScanReco", "btnSeleScanner", "btnSetScanner", "btnScanRenz",
                        "dxBarButton8", "YSScanBtn", "dxbrbtnHySmsb", "dxbrbtnScan"};

// An edition of the system without remote queries.
constexpr const char* kAreaWithoutRemoteQuery = "VORKELANDT";

// Leaves visibility alone, as Show leaves the enabled flag alone. A hidden item can therefore be
// enabled and stay out of sight.
void Enable(MenuStates& s, Names names, bool on) {
    for (const char* n : names) s[n].enabled = on;
}
void Show(MenuStates& s, Names names, bool on) {
    for (const char* n : names) s[n].visible = on;
}
void ShowAndEnable(MenuStates& s, Names names, bool on) {
    for (const char* n : names) s[n].visible = s[n].enabled = on;
}

// Can only hide the sub-menu, never show it, so repeating the call is harmless. The enabled flag
// still follows the mode rules.
void ApplyAreaRule(MenuStates& s, const MenuStateRecord& r) {
    if (r.area == kAreaWithoutRemoteQuery) s["mRmoQuery"].visible = false;
}

}  // namespace

MenuStates DesignMenuStates() {
    MenuStates states;
    for (const MenuItemDef& item : MenuItemTable())
        states[item.name] = {item.visible, item.enabled, item.caption, item.hint};
    // The start-page labels have no row in the item table, so their states are added by hand, with
    // a hint but no caption.
    states["lbl_SaoMiao"] = {true, true, "", "增专自动扫描认证"};
    states["lbl_JiaoZheng"] = {true, true, "", "增专认证未通过校正"};
    states["lbl_ChaXun"] = {true, true, "", "增专远程查询"};
    states["lbl_DaYin"] = {true, true, "", "增专结果清单打印"};
    return states;
}

bool IsAdministrator(const MenuStateRecord& record) { return record.operatorCode == "sys"; }

// Works in both directions: with a scanner present it enables the whole group, whatever the mode
// or sign-in. EnableMenusByMode only switches the group off, so that its own table stands.
void ApplyScannerGroup(MenuStates& s, bool scannerUnavailable) { Enable(s, kScanner, !scannerUnavailable); }

// Runs twice in ComputeMenuStates. The second run puts back the recorded mode after the fixed
// arguments of ApplyLoginItems: for a batch office it turns mSubAutoRenz off again.
void ApplyModeCaptions(MenuStates& s, const MenuStateRecord& r) {
    Show(s, {"mSubNetwork", "btnDialup"}, r.netSubmit);
    if (r.realTime) {
        s["btnScanGo"].hint = "增专自动扫描认证";
        s["btnKeyiGo"].hint = "手工录入认证";
        s["lbl_SaoMiao"].hint = "增专自动扫描认证";
    } else {
        s["btnScanGo"].hint = "增专自动扫描录入";
        s["btnKeyiGo"].hint = "手工键盘录入";
        s["lbl_SaoMiao"].hint = "增专自动扫描录入";
    }
    ItemState& vehicleScan = s["dxbrbtnScan"];
    vehicleScan.caption = r.transportRealTime ? "自动扫描认证" : "自动扫描录入";
    vehicleScan.hint = r.transportRealTime ? "机动车发票自动扫描认证" : "机动车发票自动扫描录入";
    if (!IsAdministrator(r)) Show(s, kNetworkPair, false);
    Show(s, kDiskPair, !r.netSubmit);
    if (r.realTime) {
        Enable(s, {"mSubAutoRenz", "btnScanRenz", "btnKeyiRenz", "dxBarButton3"}, true);
        Enable(s, {"mSubScanKeyi", "btnNetUpload", "btnNetRecv"}, false);
    } else {
        s["mSubAutoRenz"].enabled = false;
        Show(s, kNetworkPair, false);
    }
    // Must follow the mode block, which enables btnScanRenz in real-time mode even when there is
    // no scanner.
    Enable(s, kScanner, !r.scannerUnavailable);
    s["lbl_SaoMiao"].visible = !r.scannerUnavailable;
    ApplyAreaRule(s, r);
}

// ApplyActivationItems passes online, reachable, realTime and transportRealTime as a, b, c and d.
// For example, signed in without the service in batch mode (true, false, false) gives real-time
// entry off, and batch entry, checking and correction on.
void EnableMenusByMode(MenuStates& s, const MenuStateRecord& r, bool a, bool b, bool c, bool /*network*/,
                       bool d) {
    // Columns of the rule table: signed out; signed in with the service reachable; signed in without.
    auto pick = [&](bool offline, bool reachable, bool unreachable) { return !a ? offline : (b ? reachable : unreachable); };
    // Only the pair in use is changed; the other keeps its flags. Without the service the network
    // pair goes off, while the disk pair still works in batch mode.
    const Names& pair = r.netSubmit ? kNetworkPair : kDiskPair;

    Enable(s, kRealTimeEntry, pick(false, c, false));
    Enable(s, kBatchEntry, pick(false, !c, !c));
    s["btnCheckfp"].enabled = pick(true, true, !c);
    if (a && !b) s["dxBarBtnJdcLyjy"].enabled = !d;
    Enable(s, pair, pick(false, !c, r.netSubmit ? false : !c));
    Enable(s, kResults, a);
    s["lbl_DaYin"].visible = a;
    s["mRmoQuery"].enabled = pick(false, c || d, false);
    Enable(s, kTransport, a && b);
    if (a) s["dxBarSubItem11"].enabled = b;
    bool correction = pick(false, true, !c);
    s["dxBarButton3"].enabled = correction;
    s["lbl_JiaoZheng"].visible = correction;
    s["dxbrbtnWtgxz"].enabled = pick(false, true, !d);

    ApplyAreaRule(s, r);
    // Comes after the table, which may just have enabled scan items. It never enables, so items
    // the table switched off stay off.
    if (r.scannerUnavailable) Enable(s, kScanner, false);
    s["dxBarButton5"].enabled = true;
}

void SetOfflineState(MenuStates& s, const MenuStateRecord& r) {
    Enable(s,
           {"mSubAutoRenz", "mSubScanKeyi", "dxBarButton3", "btnCheckfp", "btnKeyiGo", "dxBarButton33",
            "dxBarButton30", "dxBarSubItem6", "dxBarSubItem2", "dxbrsbtmHyZzs", "dxbrsbtmJdc",
            "dxbrsbtmYsfpBatchRz", "mRmoQuery", "btnScanGo", "btnKeyiRenz", "dxbrbtnScan", "dxbrbtnWtgxz",
            "dxbrbtnJdcyccx", "YSDYBtn", "dxBarSubItem11"},
           false);
    Show(s, kNetworkPair, false);
    Show(s, {"lbl_SaoMiao", "lbl_JiaoZheng", "lbl_ChaXun", "lbl_DaYin"}, false);
    Enable(s, {"lbl_ChaXun", "lbl_JiaoZheng"}, false);
    ApplyAreaRule(s, r);
}

// Restores less than SetOfflineState takes away: the scan buttons depend on the scanner, and
// mRmoQuery and the transport sub-menus are decided by EnableMenusByMode.
void SetOnlineState(MenuStates& s, const MenuStateRecord& r) {
    Enable(s,
           {"dxBarButton3", "btnCheckfp", "btnKeyiGo", "dxBarButton33", "dxBarButton30", "dxbrbtnWtgxz",
            "dxbrbtnJdcyccx", "YSDYBtn", "dxBarSubItem11", "dxBarBtnJdcLyjy"},
           true);
    Show(s, kNetworkPair, false);
    Show(s, {"lbl_JiaoZheng", "lbl_ChaXun", "lbl_DaYin"}, true);
    Enable(s, {"lbl_ChaXun", "lbl_JiaoZheng"}, true);
    if (r.realTime) {
        s["mSubAutoRenz"].enabled = true;
        Enable(s, {"mSubScanKeyi", "btnNetRecv"}, false);
    } else {
        s["mSubAutoRenz"].enabled = false;
    }
}

void HideOperatorItems(MenuStates& s) {
    // The administrator does no invoice work: the disk-transfer pair, which the mode captions show
    // for disk transfer, goes with the other invoice commands.
    Show(s, kDiskPair, false);
    // Changes visibility only, so a later Show can undo it. For the administrator it therefore has
    // to be the last step.
    Show(s,
         {"dxBarButton29", "btnSeleScanner", "btnSetScanner", "dxBarButton24", "btnAutoBkup", "dxBarButton16",
          "dxBarButton17", "dxbrbtnScan", "dxbrbtnWtgxz", "dxbrbtnJdcyccx", "YSDYBtn", "btnScanGo",
          "dxBarButton3", "dxBarButton30", "dxBarButton33", "btnNetUpload", "btnNetRecv", "dxBarSubItem11",
          "dxBarButton10", "lbl_SaoMiao", "lbl_JiaoZheng", "lbl_ChaXun", "lbl_DaYin"},
         false);
}

void ApplyLoginItems(MenuStates& s, const MenuStateRecord& r) {
    ApplyModeCaptions(s, r);
    if (IsAdministrator(r)) {
        Show(s, {"dxBarSubItem1", "dxBarSubItem3", "btnQySetup", "dxBarButton1", "dxBarButton2", "dxBarButton6"},
             false);
        Show(s, {"dxBarButton15", "dxBarButton14"}, true);
        HideOperatorItems(s);
        return;
    }
    Show(s, {"dxBarSubItem1", "dxBarSubItem3", "btnQySetup", "dxBarButton15"}, true);
    s["dxBarButton14"].visible = false;
    ShowAndEnable(s, {"dxBarButton1", "dxBarButton2", "dxBarButton6", "dxBarButton29"}, false);
    Show(s,
         {"btnSeleScanner", "btnSetScanner", "dxBarButton24", "btnAutoBkup", "dxBarButton16", "dxBarButton17",
          "dxbrbtnScan", "dxBarButton3", "dxbrbtnWtgxz", "dxbrbtnJdcyccx", "YSDYBtn", "btnScanGo",
          "dxBarButton30", "dxBarButton33", "dxBarSubItem11", "btnCheckfp", "dxBarBtnJdcLyjy", "dxBarButton10"},
         true);
    Show(s, kNetworkPair, false);
    Show(s, {"lbl_JiaoZheng", "lbl_ChaXun", "lbl_DaYin"}, true);
    // Assumes a reachable service and real-time mode whatever the record says; later steps correct
    // this. btnKeyi, switched off here, comes on for a batch office only through
    // ApplyActivationItems.
    EnableMenusByMode(s, r, true, true, true, false, true);
}

void ApplyStartupItems(MenuStates& s, const MenuStateRecord& r) {
    // Matches the prefix only: "3201" at the start hides the button, while "13201" does not.
    if (r.nsrsbh.rfind("3201", 0) == 0) s["YSMBtn"].visible = false;
    // The silent network check of start-up leaves the offline state behind when it fails.
    if (!r.reachable) SetOfflineState(s, r);
    ShowAndEnable(s, {"dxBarButton1", "dxBarButton2", "dxBarButton6", "dxBarButton29"}, false);
    Show(s, kNetworkPair, false);
    // Written for both outcomes, so these items follow the check whatever the login step left
    // behind.
    Enable(s, {"dxbrbtnJdcyccx", "dxBarButton30", "mRmoQuery", "lbl_ChaXun"}, r.reachable);
    s["lbl_ChaXun"].visible = r.reachable;
    if (r.reachable) {
        ShowAndEnable(s, {"lbl_SaoMiao"}, !r.scannerUnavailable);
        Enable(s, {"btnScanGo", "dxbrbtnScan", "btnScanRenz"}, !r.scannerUnavailable);
    }
    ShowAndEnable(s, {"dxBarButton13"}, false);
    Enable(s, {"lbl_JiaoZheng", "dxBarSubItem11"}, r.reachable);
    // Must follow ApplyLoginItems, which shows some of these items to operators and administrators
    // alike.
    if (r.launcherServer) ShowAndEnable(s, {"btnQySetup", "dxBarButton14", "dxBarButton15"}, false);
}

void ApplyActivationItems(MenuStates& s, const MenuStateRecord& r) {
    if (IsAdministrator(r)) {
        // Needed again because the second ApplyModeCaptions call and the start-up step can show
        // lbl_SaoMiao, and the former also the disk pair, after the login step hid them.
        HideOperatorItems(s);
        return;
    }
    // The activation lays the mode menus out again for the office's own mode: an office in batch mode
    // keeps its batch entry and transfer commands whenever the window comes to the front.
    if (!r.activationKeepsModeMenus) EnableMenusByMode(s, r, r.online, r.reachable, r.realTime, false, r.transportRealTime);
}

// Starts from the design on each call, so nothing carries over from an earlier result and the
// record alone decides. The steps can't be swapped, since each one overwrites flags set by those
// before it.
MenuStates ComputeMenuStates(const MenuStateRecord& r) {
    MenuStates s = DesignMenuStates();
    ApplyLoginItems(s, r);
    if (r.fixedAssets) s["dxBarSubItem6"].visible = true;
    ApplyModeCaptions(s, r);
    ApplyStartupItems(s, r);
    ApplyActivationItems(s, r);
    return s;
}

}  // namespace velto
