// Which commands of the main window can be chosen: the routines that set captions, hints, visibility
// and enabled state of the bar items and the start-page buttons, as transformations of one value,
// and the whole state after start-up and activation as one function of a state record.
#pragma once

#include <map>
#include <string>

namespace velto {

struct ItemState {
    bool visible = true;
    bool enabled = true;
    std::string caption;
    std::string hint;
};

// Keyed by component name: every bar item and the four start-page buttons.
using MenuStates = std::map<std::string, ItemState>;

// The inputs of the rules. Until the settings record exists these are filled by the main window
// from its own parameters; the names in brackets are the settings and flags they stand for.
struct MenuStateRecord {
    bool realTime = true;             // [IntimeMode] 1 real-time certification, 0 batch
    bool netSubmit = false;           // [NetSubmit] batch files travel by network (else disk)
    bool transportRealTime = true;    // [YsIntime] transport invoices certified in real time
    bool scannerUnavailable = false;  // [ScannerUnavailable] no scanner found (always set for AreaGDDT)
    std::string operatorCode;         // [OperatorCode] "sys" administers and does no invoice work
    std::string area;                 // [Area] as the data module reads it
    bool fixedAssets = false;         // the settings loader found the "SC" region
    std::string nsrsbh;               // [NSRSBH] taxpayer number
    bool launcherServer = false;      // [F_RzSubServer] the launcher handed in the server address
    bool online = false;              // [OnlineFlag]
    bool reachable = false;           // [NetworkReachable]
    // The activation leaves the mode menus alone when the enterprise settings rows reloaded and
    // give a valid taxpayer number and a server.
    bool activationKeepsModeMenus = false;
};

// The items as designed.
MenuStates DesignMenuStates();

bool IsAdministrator(const MenuStateRecord& record);
// The scan commands (VAT, fixed-asset and transport scanning, scanner choice and test) are enabled
// exactly while a scanner is available.
void ApplyScannerGroup(MenuStates& states, bool scannerUnavailable);

void ApplyModeCaptions(MenuStates& states, const MenuStateRecord& record);
// `network` is accepted for its callers and has no effect: the pair of batch-transfer commands
// follows the record's netSubmit.
void EnableMenusByMode(MenuStates& states, const MenuStateRecord& record, bool online, bool reachable,
                       bool realTime, bool network, bool transportRealTime);
void SetOfflineState(MenuStates& states, const MenuStateRecord& record);
void SetOnlineState(MenuStates& states, const MenuStateRecord& record);
void HideOperatorItems(MenuStates& states);
// What the operator login shows and hides for an enterprise or for "sys".
void ApplyLoginItems(MenuStates& states, const MenuStateRecord& record);
// The fixed settings of start-up: after the silent network check and the start-page pictures.
void ApplyStartupItems(MenuStates& states, const MenuStateRecord& record);
// One activation of the main window.
void ApplyActivationItems(MenuStates& states, const MenuStateRecord& record);

// The state the operator sees once the main window has started and been activated: design, login,
// mode captions, start-up settings (including the offline state after a failed silent network
// check) and activation, in that order.
MenuStates ComputeMenuStates(const MenuStateRecord& record);

}  // namespace velto
