// The date form of the windows.
#include "platform/ui/DateForm.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

namespace platform::ui {

// Sets one date editor's format and popup language, and separately the process-wide default
// locale.
void UseDateForm(QDateTimeEdit* edit) {
    if (edit == nullptr) return;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    edit->setLocale(chinese);
    edit->setDisplayFormat(QString::fromLatin1(kDateDisplayFormat));
    edit->setCalendarPopup(true);
    // calendarWidget() gives null until the popup is on and the format has date parts, so both
    // calls above come first.
    if (QCalendarWidget* calendar = edit->calendarWidget()) calendar->setLocale(chinese);
}

void UseChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

}  // namespace platform::ui
