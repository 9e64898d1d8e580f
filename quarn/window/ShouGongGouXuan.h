// The question about unsaved refund selections: save them now, or discard them.
#pragma once

namespace platform::db {
class Database;
}

namespace quarn {

// Asks "未勾选保存"; true when the operator chose "是" (the caller then saves). "否" or the close
// button put the rows' earlier values back and answer false; so does any failure.
bool ShouGongGouXuan(platform::db::Database& db);

}  // namespace quarn
