// The document-window protocol shared by all windows of the main frame.
#include "platform/ui/DocumentWindow.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace platform::ui {

DocumentWindow::DocumentWindow(DocumentHost& host, const QString& tabCaption)
    : host_(host), tabCaption_(tabCaption) {
    host_.AddDocumentWindow(this);
    host_.SetStartPageVisible(false);
    host_.SetStatusLineVisible(true);
    host_.RegisterChildWindow(this, tabCaption_);
    registered_ = true;
}

DocumentWindow::~DocumentWindow() {
    // A window destroyed without being closed leaves the frame here, unless the program is ending:
    // then the frame's controls may already be gone and nothing may be touched.
    if (registered_ && !host_.IsProgramClosing()) Leave();
}

void DocumentWindow::ShowDocument(bool maximised) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame == nullptr) frame = this;
    if (maximised)
        frame->showMaximized();
    else
        frame->show();
    show();
}

void DocumentWindow::CloseDocument() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (registered_) Leave();
    // Closed on its own (not through its frame in the window area): the empty frame goes too.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->deleteLater();
}

void DocumentWindow::Leave() {
    registered_ = false;
    DocumentLeaving();
    host_.UnregisterChildWindow(tabCaption_);
    if (host_.ChildWindowCount() == 0) {
        host_.SetStartPageVisible(true);
        host_.SetStatusLineVisible(false);
    }
}

}  // namespace platform::ui
