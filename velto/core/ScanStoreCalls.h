// What the scan worker asks of the data module, each reached through a synchronised call on the main
// thread: storing the run's current invoice, selecting the stored invoices a submission run goes
// through, and rebuilding the run's records from a stored row. None lets an exception out: a failure
// is reported and, for the rebuilding calls, ends the run (store result 2).
#pragma once

#include "velto/records/ScanSession.h"

namespace velto {

class Tdbm;

// Tdbm::SaveScannedInvoice of the session's invoice with the session's reply time.
int DbSaveScannedRecord(velto::scan::ScanSession& session);
// DbSaveScannedRecord as a scan run stores: an invoice refused because its key is stored as passed
// is reported and marked as the passed duplicate it is (ReportPassedByKey).
int DbSaveScanRunRecord(velto::scan::ScanSession& session);
// After Tdbm::SaveScannedInvoice refused an invoice it found by its key already passed (2 with
// DuplicateState 0; fpTab still on that row): tells the operator when it passed, as for a rescanned
// duplicate, and sets DuplicateState 2, so that a scan run lists it as passed and never certifies it
// again.
void ReportPassedByKey(Tdbm& module);
// Tdbm::SelectInvoicesToSubmit on dbm (3 pending, 4 failed).
int DbSelectForSubmit(int mode);
// Moves fpQuery to its first row.
void DbFirstInvoice();
// Past the last row of fpQuery: store result 2. Otherwise rebuilds the records from the current row
// and moves to the next.
void DbNextRecord(velto::scan::ScanSession& session);
// With fpQuery empty: store result 2. Otherwise rebuilds the records from the current row.
void DbCurrentRecord(velto::scan::ScanSession& session);

// Fills R, its recognition record and its detail buffer from the current row of dbm->fpQuery and the
// row's goods lines (store result 0), and sets MYTX and FixedAssetMode from the row. Throws DbError.
void BuildOutgoingRecord(velto::scan::ScanInvoiceRecord& R);

}  // namespace velto
