// The records of one scan run as the worker and the data module hand them to each other: the current
// invoice with its recognition record and detail buffer, and the certification time of the last reply
// for that invoice. One session per run, so no two runs or requests ever share these texts.
#pragma once

#include <string>

#include "velto/records/FieldChecks.h"
#include "velto/records/ScanRecords.h"

namespace velto::scan {

struct ScanSession {
    ScanSession() {
        record.recognition = &recognition;
        record.detail = &detail;
    }
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    RecognitionRecord recognition;
    InvoiceDetailRecord detail;  // the invoice's own names and goods lines
    ScanInvoiceRecord record;
    // Certification time of the last reply for the current invoice ("yyyy-mm-dd hh:mm:ss", possibly
    // followed by the certified amount and tax, or a date, or empty); emptied before each request.
    std::string replyTimeText;
    // The field checks' verdicts on the current invoice, read by the worker and the scan window.
    FieldVerdicts verdicts;
};

}  // namespace velto::scan
