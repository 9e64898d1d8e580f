// The certification month chooser the list and query windows share: "认证月份：" year "年" month
// "月", years 1990 to 2099, months 1 to 12. The panel starts hidden (the windows show it when the
// operator chooses the month instead of the dates).
#pragma once

class QComboBox;
class QHBoxLayout;
class QSpinBox;
class QWidget;

namespace platform::ui {

struct MonthPanel {
    QWidget* panel;
    QHBoxLayout* row;
    QSpinBox* year;
    QComboBox* month;
};

// twoDigitMonths: the months read "01" to "12" rather than "1" to "12".
MonthPanel BuildMonthPanel(bool twoDigitMonths, QWidget* parent = nullptr);

}  // namespace platform::ui
