// Notices through the installed hooks, else message boxes.
#include "quarn/ui/QuarnNotices.h"

#include <QString>

#include "platform/ui/MessageBox.h"

namespace quarn {

NoticeHooks& Notices() {
    static NoticeHooks hooks;
    return hooks;
}

namespace {
QString BoxText(const std::string& heading, const std::string& text) {
    if (text.empty()) return QString::fromStdString(heading);
    if (heading.empty()) return QString::fromStdString(text);
    return QString::fromStdString(heading + "\n" + text);
}
}  // namespace

void ShowNotice(QWidget* owner, const std::string& heading, const std::string& text, const std::string& button) {
    if (Notices().notice) {
        Notices().notice(owner, heading, text, button);
        return;
    }
    platform::ui::MessageBox(owner, BoxText(heading, text), {}, platform::ui::Buttons::Ok,
                             platform::ui::Icon::Information);
}

bool AskQuestion(QWidget* owner, const std::string& heading, const std::string& text, const std::string& yes,
                 const std::string& no, bool enterAnswersNo) {
    if (Notices().ask) return Notices().ask(owner, heading, text, yes, no, enterAnswersNo);
    // The message box's own "是"/"否" stand for the two captions, first and second. Only tests ask
    // without the program's notice pages; the box keeps its own default.
    (void)yes;
    (void)no;
    (void)enterAnswersNo;
    return platform::ui::MessageBox(owner, BoxText(heading, text), {}, platform::ui::Buttons::YesNo,
                                    platform::ui::Icon::Question) == platform::ui::IdYes;
}

}  // namespace quarn
