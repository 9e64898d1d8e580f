// Dates in the system's windows: always "yyyy-mm-dd" (never a month name), calendars in Chinese.
#pragma once

class QDateTimeEdit;

namespace platform::ui {

inline constexpr char kDateDisplayFormat[] = "yyyy-MM-dd";

// Shows the editor's date as "yyyy-mm-dd" with a calendar popup in Chinese.
void UseDateForm(QDateTimeEdit* edit);

// Makes Chinese (China) the default locale of widgets created from now on (calendar headers, day
// and month names, numbers); called once at program start, after the Qt translations.
void UseChineseLocale();

}  // namespace platform::ui
