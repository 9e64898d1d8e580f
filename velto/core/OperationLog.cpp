// Appending to the operation log through the data module's dataset on RZ_CZRZ.
#include "velto/core/OperationLog.h"

#include <exception>

#include "platform/db/DbDateTime.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {

using namespace platform::db;

// Each call is one Append and Post on the shared dtCzrz dataset, which is opened on first use and
// left open for later calls.
void WriteOperationLog(Tdbm& module, const SysParams& params, const std::string& action) {
    DataSet& log = module.dtCzrz;
    try {
        if (!log.Active()) log.Open();
        log.Append();
        log.SetDateTime("SJ", DbDateTime::Now());
        log.SetValue("YH", params.OperatorCode.str());
        log.SetValue("XM", params.OperatorName.str());
        log.SetValue("CZ", action);
        log.Post();
    } catch (const std::exception& e) {
        // Cancel drops the row Append began, so that a failed field or Post does not leave a
        // half-filled row pending for the next call.
        log.Cancel();
        module.SetStatusText(std::string("错误: ") + e.what());
    }
}

void WriteOperationLog(const std::string& action) {
    if (dbm != nullptr) WriteOperationLog(*dbm, Sys(), action);
}

}  // namespace velto
