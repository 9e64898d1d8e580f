// What the service steps need of the windows: notices, questions, the certificate-password reset
// dialog, the progress window, the main window's period display, the invoice-warning window and the
// pending selection. The program fills these once at start; tests script them. Each one that is not
// set does nothing (a question or dialog then answers "cancel").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarn {

struct ServiceHooks {
    // One-button notice: text, second text, button text (empty texts: the plain page with "确定").
    std::function<void(const std::string& text, const std::string& second, const std::string& button)> notice;
    // Two-button question: heading, text, first and second button; true only for the first.
    // `enterAnswersNo`: Enter presses the second button (the first overwrites or discards something).
    std::function<bool(const std::string& heading, const std::string& text, const std::string& ok,
                       const std::string& cancel, bool enterAnswersNo)>
        question;
    // A page of the notice window with its six values ("gxbc1" the save summary, "qrbyz" totals that
    // disagree, "qryz" the confirmation); true when it was closed with its OK button.
    std::function<bool(const std::string& page, const std::vector<std::string>& values)> noticePage;
    // The certificate-password reset dialog: the new password when confirmed with a non-empty one.
    std::function<std::optional<std::string>()> resetPassword;
    // The progress window.
    std::function<void(const std::string& text)> showProgress;
    std::function<void(const std::string& text)> setProgressText;
    std::function<void(int position)> setProgressPos;
    std::function<void()> closeProgress;
    // The main window's range pickers (stored "yyyy-mm-dd" texts) and selection-month label.
    std::function<void(const std::string& kprqq, const std::string& kprqz, const std::string& label)> showPeriod;
    // The invoice-warning window over the overdue invoices, shown modally.
    std::function<void()> showOverdueWarnings;
    // Keeps the main window's unsaved selection (the download commits it).
    std::function<void()> keepPendingSelection;
};

// The program's hooks (main thread only).
ServiceHooks& Hooks();

// Shorthands over the hooks (named apart from the windows' own functions, which fill them).
void Notice(const std::string& text, const std::string& second = {}, const std::string& button = {});
bool Ask(const std::string& heading, const std::string& text, const std::string& ok, const std::string& cancel,
         bool enterAnswersNo = false);
bool NoticePage(const std::string& page, const std::vector<std::string>& values);
void ProgressShow(const std::string& text);
void ProgressText(const std::string& text);
void ProgressPos(int position);
void ProgressClose();

}  // namespace quarn
