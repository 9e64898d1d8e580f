// Quarn's windows in Chinese: Qt's own buttons and the main window's date pickers (a program of its
// own, so the other window tests keep Qt's defaults).
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>

#include "quarn/app/QuarnWiring.h"
#include "quarn/window/TfrmMain.h"
#include "tests/platform/ui/QtTestApp.h"

TEST(QuarnLanguage, QtDialogsAndDatePickersSpeakChinese) {
    quarn::UseChineseTexts(*qApp);
    // The buttons of Qt's dialogs (the manual insert dialog's, the file and print dialogs').
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().remove('&'), "确定");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), "取消");
    // The main window's invoice-date picker: its calendar names the months in Chinese.
    quarn::TfrmMain window;
    window.dtp_kprqq->setDate(QDate(2024, 3, 5));
    QCalendarWidget* calendar = window.dtp_kprqq->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().monthName(3), "三月");
    EXPECT_EQ(window.dtp_kprqq->text(), "2024-03-05");
}
