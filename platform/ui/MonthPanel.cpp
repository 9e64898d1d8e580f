// The certification month chooser.
#include "platform/ui/MonthPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace platform::ui {

// Builds the row of labels and inputs from left to right and returns pointers to its parts. Every
// widget is a child of the panel, so deleting the panel deletes them and leaves the struct's
// pointers dangling.
MonthPanel BuildMonthPanel(bool twoDigitMonths, QWidget* parent) {
    MonthPanel p{};
    p.panel = new QWidget(parent);
    p.row = new QHBoxLayout(p.panel);
    p.year = new QSpinBox(p.panel);
    p.year->setRange(1990, 2099);
    p.month = new QComboBox(p.panel);
    // The index is the month less one: March is index 2.
    for (int m = 1; m <= 12; ++m) p.month->addItem(twoDigitMonths ? QString::asprintf("%02d", m) : QString::number(m));
    p.row->addWidget(new QLabel(QStringLiteral("认证月份："), p.panel));
    p.row->addWidget(p.year);
    p.row->addWidget(new QLabel(QStringLiteral("年"), p.panel));
    p.row->addWidget(p.month);
    p.row->addWidget(new QLabel(QStringLiteral("月"), p.panel));
    p.panel->setVisible(false);
    return p;
}

}  // namespace platform::ui
