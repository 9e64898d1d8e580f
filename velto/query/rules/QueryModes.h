// What each mode of the certification query window shows and allows, as one value the window applies
// whole, so the window looks the same whichever mode it showed before.
#pragma once

#include <optional>
#include <string>

namespace velto::query {

// 0 query and statistics, 2 amount and tax correction, 3 deletion at the server, 8 remote query.
inline constexpr int kModeQuery = 0, kModeCorrection = 2, kModeDeletion = 3, kModeRemote = 8;

struct CheckState {
    bool enabled = true;
    bool ticked = false;
};

enum class GridEditing {
    FixedAssetOnly,  // every column read-only except 固定资产
    AmountAndTax,    // only 金额合计 and 税额合计 editable; the others shaded
    ReadOnly,
};

struct QueryModeState {
    std::string title;
    bool localQueryShown = true;   // "本地查询"
    bool remoteQueryShown = false; // "远程查询"
    bool resultTimePage = true, codeNumberPage = true, sellerPage = true;
    CheckState passed, failed, pending;  // "认证通过", "认证未通过", "待认证"
    bool rateShown = true, rateEnabled = true;  // the list is set to "全部"
    bool numberToShown = true;
    GridEditing grid = GridEditing::FixedAssetOnly;
    bool amountCorrection = false;  // FpAmountCorrectionMode while the window is active
    bool runQueryAtOnce = false;
    bool deletionMode = false;      // the deletion button of the code page is shown
};

// The state of a mode; nullopt for a mode the window does not have. `byMonth`: "按认证月份" is chosen
// (the pending box is then disabled in mode 0).
std::optional<QueryModeState> ComputeQueryMode(int mode, bool byMonth);

}  // namespace velto::query
