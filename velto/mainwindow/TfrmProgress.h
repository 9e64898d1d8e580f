// Velto's progress box of long operations on the main thread: the one progress box of both programs
// (platform/ui), opened over the main window when a change arrives while none is open.
#pragma once

#include <QString>
#include <optional>

#include "platform/ui/ListWindowServices.h"
#include "platform/ui/ProgressBox.h"

class QWidget;

namespace velto {

using TfrmProgress = platform::ui::ProgressBox;

// Opens the box over `owner` (callers open one only while none is open); a text replaces the design
// text "正在保存数据，请稍等... ...".
void ShowProgress(QWidget* owner, std::optional<QString> text = std::nullopt);
// Without an open box these first open one over the main window.
void SetProgressText(const QString& text);
void SetProgressPos(int position);
// Closes the open box, if any, and gives the owner its input back.
void CloseProgress();

// The open box, or null.
TfrmProgress* CurrentProgress();

// Gives a list window's services this progress box and the main window's status line.
void WireListWindowServices(platform::ui::ListWindowServices& services);

}  // namespace velto
