// The two notices Quarn's windows show: a one-button notice (heading, text, button) and a two-button
// question (heading, text, first and second button). The program installs its skinned notice pages
// here; until then they are the system's message boxes, which tests script.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quarn {

struct NoticeHooks {
    std::function<void(QWidget* owner, const std::string& heading, const std::string& text, const std::string& button)>
        notice;
    // True for the first button. `enterAnswersNo`: Enter presses the second button (a question whose
    // first answer overwrites or discards something).
    std::function<bool(QWidget* owner, const std::string& heading, const std::string& text, const std::string& yes,
                       const std::string& no, bool enterAnswersNo)>
        ask;
};

// The hooks in use (empty members fall back to message boxes).
NoticeHooks& Notices();

void ShowNotice(QWidget* owner, const std::string& heading, const std::string& text, const std::string& button = "确定");
// Enter answers the first button, or with `enterAnswersNo` the second: the safe answer of a question
// whose first answer overwrites or discards something.
bool AskQuestion(QWidget* owner, const std::string& heading, const std::string& text, const std::string& yes,
                 const std::string& no, bool enterAnswersNo = false);

}  // namespace quarn
