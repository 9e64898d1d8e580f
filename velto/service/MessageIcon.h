// The icons of the system's message boxes, as the non-window code names them for whichever window
// layer shows them (the program maps them to its message-box call; tests record them).
#pragma once

namespace velto {

enum class MessageIcon { None, Information, Warning, Error, Exclamation };

}  // namespace velto
