// The browser window "Internet Explorer": pages of the tax office (local files and http pages, no
// scripts) with an address box, back, forward, stop, refresh, home and return. One window at a time.
#pragma once

#include <QString>
#include <QTextBrowser>

#include "platform/ui/DocumentWindow.h"

class QComboBox;
class QToolButton;

namespace velto {

// A text browser that also fetches http and https pages (bounded by a time-out).
class PageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
    static constexpr int kTimeoutMs = 15000;
};

class TfrmIE : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    explicit TfrmIE(platform::ui::DocumentHost& host);
    ~TfrmIE() override;

    // Shows the page; the address box then shows the address as given.
    void Navigate(const QString& url);
    // The browser's address into the address box, its page title and "- Internet Explorer" as caption.
    void ShowLocation();

    PageBrowser* CppWebBrowser1;
    QComboBox* cbxUrl;
    QToolButton* btnPrev;
    QToolButton* btnNext;
    QToolButton* btnStop;
    QToolButton* btnRefresh;
    QToolButton* btnHome;
    QToolButton* btnGo;
    QToolButton* btnRetn;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void DocumentLeaving() override;
};

// Opens the browser (once) maximised on the address.
void ShowWebPage(QWidget* owner, const QString& url);
TfrmIE* WebPageForm();

}  // namespace velto
