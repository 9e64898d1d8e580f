// The mode table of the certification query window.
#include "velto/query/rules/QueryModes.h"

namespace velto::query {

// Each case sets only what differs from the defaults of QueryModeState, so changing a default
// there changes every mode that does not override it. An unknown mode gives nullopt.
std::optional<QueryModeState> ComputeQueryMode(int mode, bool byMonth) {
    QueryModeState s;
    switch (mode) {
    case kModeQuery:
        s.title = "认证结果查询统计";
        // The clerk's usual question is "which invoices passed": the window opens with it asked.
        s.passed.ticked = true;
        // The month condition of the local query tests RZYF alone, without the entry time that the
        // time range also accepts for pending invoices.
        s.pending.enabled = !byMonth;
        break;
    case kModeCorrection:
        s.title = "增值税通过发票金额税额修正";
        s.codeNumberPage = s.sellerPage = false;
        s.passed = {false, true};
        s.failed = s.pending = {false, false};
        s.grid = GridEditing::AmountAndTax;
        s.amountCorrection = true;
        s.runQueryAtOnce = true;
        break;
    case kModeDeletion:
        s.title = "通过发票删除";
        // Only the code and number page stays, since the deletion statement reads just these two
        // criteria and compares the number for equality, leaving no use for an upper number.
        s.resultTimePage = s.sellerPage = false;
        s.numberToShown = false;
        s.grid = GridEditing::ReadOnly;
        s.deletionMode = true;
        break;
    case kModeRemote:
        s.title = "发票认证结果远程查询";
        s.localQueryShown = false;
        s.remoteQueryShown = true;
        s.codeNumberPage = s.sellerPage = false;
        s.passed = {false, true};
        s.failed = s.pending = {false, false};
        s.rateShown = s.rateEnabled = false;
        s.grid = GridEditing::ReadOnly;
        break;
    default:
        return std::nullopt;
    }
    return s;
}

}  // namespace velto::query
