// The operation log: the operator's significant actions (log-in, exit, clearing the log, imports,
// exports, account changes) as rows of RZ_CZRZ in the enterprise database: when, who, what.
#pragma once

#include <string>

namespace velto {

class Tdbm;
struct SysParams;

// Appends one row: now, the operator's code and name, the action text. A failure leaves no row and
// puts "错误: " and the error text in the status line; nothing else is reported.
void WriteOperationLog(Tdbm& module, const SysParams& params, const std::string& action);
// The same through the program's data module and settings record (nothing without a data module).
void WriteOperationLog(const std::string& action);

}  // namespace velto
