// Qt's standard buttons speak Chinese once the program has installed Qt's translations (a program of
// its own, so the other window tests keep Qt's defaults).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include "platform/ui/QtTranslations.h"
#include "tests/platform/ui/QtTestApp.h"

TEST(QtTranslations, StandardButtonsSayQueDingQuXiaoShiFou) {
    ASSERT_TRUE(platform::ui::InstallQtTranslations(*qApp)) << "qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Question, "提示", "是否继续？",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {{QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    for (const auto& c : cases) {
        ASSERT_NE(box.button(c.button), nullptr);
        EXPECT_EQ(box.button(c.button)->text().remove('&').remove(QRegularExpression("\\(.*\\)")),
                  QString::fromUtf8(c.text));
    }
}
