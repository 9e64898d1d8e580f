/*
 * Keeps one shared table of callbacks and forwards each service call to it. The table is built
 * empty on first use, and a callback is looked up at every call, so one set later takes effect at
 * once. Each forwarder tests its callback first, because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "quarn/service/ServiceHooks.h"

namespace quarn {

ServiceHooks& Hooks() {
    static ServiceHooks hooks;
    return hooks;
}

void Notice(const std::string& text, const std::string& second, const std::string& button) {
    if (Hooks().notice) Hooks().notice(text, second, button);
}

bool Ask(const std::string& heading, const std::string& text, const std::string& ok, const std::string& cancel,
         bool enterAnswersNo) {
    return Hooks().question ? Hooks().question(heading, text, ok, cancel, enterAnswersNo) : false;
}

bool NoticePage(const std::string& page, const std::vector<std::string>& values) {
    return Hooks().noticePage ? Hooks().noticePage(page, values) : false;
}

void ProgressShow(const std::string& text) {
    if (Hooks().showProgress) Hooks().showProgress(text);
}

void ProgressText(const std::string& text) {
    if (Hooks().setProgressText) Hooks().setProgressText(text);
}

void ProgressPos(int position) {
    if (Hooks().setProgressPos) Hooks().setProgressPos(position);
}

void ProgressClose() {
    if (Hooks().closeProgress) Hooks().closeProgress();
}

}  // namespace quarn
