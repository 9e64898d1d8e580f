// The download run: brings the taxpayer database into line with the deduction service (the
// unconfirmed invoices of the stored date range, then the confirmed ones of the selection month),
// marks the normal invoices the service no longer lists as locally abnormal ("06") and the abnormal
// ones past their deadline as overdue ("09"), and offers the overdue list.
#pragma once

#include <string>

namespace quarn {

// The start moment of the current run; every row the run writes carries it in GXSJ. It is written as
// every stored time of the taxpayer database is, "yyyy-mm-dd hh:mm:ss" with one blank (the form the
// database's date functions and comparisons read), not with the two blanks the original databases
// held: the markings compare GXSJ with it as text, so both sides must have the same form.
inline std::string SyncTime;

// How many invoices the last run received from the service (both downloads together).
inline int LastDownloadTotal = 0;

// A download capped at this many records is taken as cut short.
inline constexpr int kDownloadCap = 5000;

// 1 when the run reached its end; 0 when it stopped early or was incomplete (a failed query, a
// capped reply, a record not looked up or not written, no invoice at all). The markings run only
// after complete downloads, so an invoice is never marked abnormal because a reply was cut short.
// `overdue` 1 runs the overdue marking, the keeping of the pending selection and the overdue offer.
int downLoadData(int overdue);

// One query: the number of records of the reply (written before it returns), 0 for an empty reply,
// -1 when the service did not answer with success. `complete` turns false when a record of the
// reply could not be looked up or written.
int DownLoadFP(const std::string& start, const std::string& end, int mode, bool& complete);

// The periods refreshed from the service (period, deadline, refund month, invoice-date range), stored
// and shown, when one of the stored values is missing; `rangeStart` receives the new range start.
// False after the notice of the check that failed.
bool RefreshPeriods(std::string& rangeStart);

// The main window's "数据下载": a fresh login, then the run.
int RunDownloadCommand();

// The current time as "yyyy-mm-dd hh:mm:ss" (tests fix it with SetServiceClock).
std::string ServiceNow();
void SetServiceClock(const std::string& fixedNow);

}  // namespace quarn
