// The message-box icons as the program's code without windows names them: the one icon type of the
// message-box call (platform/ui), so a box raised anywhere reaches the same call unchanged.
#pragma once

#include "platform/ui/MessageIcon.h"

namespace velto {

using MessageIcon = platform::ui::Icon;

}  // namespace velto
