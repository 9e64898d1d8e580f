// The rights test over the rights text.
#include "velto/core/OperatorRights.h"

#include "velto/core/SysParams.h"

namespace velto {

bool HasRight(std::string_view rights, int position) {
    // The negative test has to come first: cast to size_t, -1 would become a huge index and be
    // refused, although such a position needs no right.
    if (position < 0) return true;
    return static_cast<std::size_t>(position) < rights.size() && rights[static_cast<std::size_t>(position)] == 'Y';
}

bool HasRight(std::string_view rights, Right right) { return HasRight(rights, static_cast<int>(right)); }

bool HasRight(Right right) { return HasRight(Sys().OperatorRights.str(), right); }

}  // namespace velto
