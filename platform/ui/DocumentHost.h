// What a document window needs from the frame that holds it: a place in the frame's window area, a
// tab under its caption, and the start page and status line that the frame shows or hides as the
// first window opens and the last one closes.
#pragma once

#include <QString>

#include "platform/ui/CommandTable.h"

class QWidget;

namespace platform::ui {

class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    // Puts the window into the frame's window area (it stays hidden until shown).
    virtual void AddDocumentWindow(QWidget* window) = 0;
    // A caption is the key of a tab: a second registration under it only selects the first one's tab.
    // False when the frame has no room for another tab (the window then has none).
    virtual bool RegisterChildWindow(QWidget* window, const QString& caption) = 0;
    virtual void UnregisterChildWindow(const QString& caption) = 0;
    virtual int ChildWindowCount() const = 0;

    virtual void SetStartPageVisible(bool visible) = 0;
    virtual void SetStatusLineVisible(bool visible) = 0;
    // True once the program has begun to end: the frame's controls may already be going away.
    virtual bool IsProgramClosing() const = 0;

    // The frame's status line, panel 0 (progress and error texts of every window).
    virtual void SetStatusText(const QString& text) { (void)text; }

    // The frame's commands: windows open each other through this table, never by linking one another.
    CommandTable& Commands() { return commands_; }

    // The program's main frame, once it exists; document windows opened by the menus live there.
    static DocumentHost* Main();
    static void SetMain(DocumentHost* host);

private:
    CommandTable commands_;
};

}  // namespace platform::ui
