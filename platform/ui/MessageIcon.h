// The icons of the system's message boxes: one type for the windows and for the code without windows
// (data module, service client, transports), which names them for whichever layer shows them.
#pragma once

namespace platform::ui {

// Exclamation is the warning triangle under its other name; both show alike.
enum class Icon { None, Error, Warning, Question, Information, Exclamation };

}  // namespace platform::ui
