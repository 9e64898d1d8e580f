// Saving a transport or motor-vehicle invoice into RZ_YSFP_MX after its certification (or without
// one): the stored row of the same invoice is found by its key, its cipher text or its code and
// number; an invoice that passed before is not stored again; otherwise that row is updated in place
// or a new one is added, with the outcome, the certification time of this request (when it gave one)
// and the submission count, in one transaction. The image of a passed invoice is deleted afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/DbDateTime.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/TransportFields.h"
#include "velto/transport/YsfpEntry.h"

namespace velto::transport {

// The invoice as a save writes it (texts UTF-8, as the editors hold them after the check).
struct TransportSave {
    EntryWindow window = EntryWindow::Freight;
    int loadMode = 0;   // 0 while new invoices are typed; the list's mode after a list was loaded
    std::string fpid;   // the record's key; empty for an invoice typed anew
    std::string skm;    // the cipher lines joined
    std::string fpdm, fphm, jqbh;
    std::string year, month, day;  // two digits each
    std::string cyr, zgsw, fhr, shr, kpdw, dkdw, sjspr, clsbh, zsl;
    std::string yfxj, kjse;  // amounts; empty: left as stored
    std::string fplx;
    int lastResult = -1;  // YsLastResult of this confirmation
    std::optional<std::string> certificationTime;
    std::string taxpayerNumber;
    std::string imageFolder;  // Windows form: the enterprise data folder or "C:\WSRZ\"
    platform::db::DbDateTime saveStart;
};

TransportSave FreightSave(const FreightFields& fields);
TransportSave FreightVatSave(const FreightVatFields& fields);
TransportSave MotorVehicleSave(const MotorVehicleFields& fields);

struct SaveOutcome {
    enum class Kind {
        Stored,            // the row is written; add the result row, clear the record
        AlreadyCollected,  // passed before: nothing written; add the result row
        Failed,            // nothing written; the record is cleared (database errors), no result row
    };
    Kind kind = Kind::Failed;
    std::string resultText;  // "通过", "未通过", "待认证" or "已采集"
    std::vector<Notice> notices;
    std::string fpid;        // the key the row was stored under
    bool clearRecord = false;
    bool imageDeleted = false;
};

SaveOutcome SaveTransportInvoice(platform::db::Database& db, const TransportSave& save);

// The stored result and submission count of a save: freight windows 0 passed / 255 pending (a reply
// too long to read) / 1 not passed, the motor-vehicle window 0 passed / 255 pending (no
// certification) / 4 not passed. A save whose reply carries no certification time leaves a stored
// row's earlier time (and month) as they were.
struct SaveResultCode {
    std::string text;
    int rzjg;
    bool pending;  // tjcs goes back to 0
};
SaveResultCode TransportResultCode(EntryWindow window, int lastResult);

}  // namespace velto::transport
