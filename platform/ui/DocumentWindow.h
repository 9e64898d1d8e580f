// The base of every document window of the main frame. Creating one takes the start page away,
// shows the status line and adds a tab under the window's caption; closing it removes the tab and,
// when it was the last one, brings the start page back and hides the status line.
#pragma once

#include <QWidget>

#include "platform/ui/DocumentHost.h"

namespace platform::ui {

class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    DocumentWindow(DocumentHost& host, const QString& tabCaption);
    ~DocumentWindow() override;

    const QString& TabCaption() const { return tabCaption_; }
    DocumentHost& Host() const { return host_; }

    // Shows the window in the frame, maximised when asked.
    void ShowDocument(bool maximised = false);
    // Closes the window together with its frame in the window area.
    void CloseDocument();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Runs once when the window leaves the frame, before its tab goes: the place for a window to clear
    // its single-instance marker.
    virtual void DocumentLeaving() {}

private:
    void Leave();

    DocumentHost& host_;
    QString tabCaption_;
    bool registered_ = false;
};

}  // namespace platform::ui
