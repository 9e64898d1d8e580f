// The data grid over a dataset model, with its footer row.
#include "platform/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace platform::ui {

using platform::db::DataSetModel;

DataGrid::DataGrid(DataSetModel& model, std::vector<GridColumn> columns, QWidget* parent)
    : QWidget(parent), model_(model), columns_(std::move(columns)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new QTableView(this);
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(view_, 1);

    footer_ = new QWidget(this);
    footer_->setObjectName("GridFooter");
    footer_->setAutoFillBackground(true);
    QPalette palette = footer_->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0));  // money green
    footer_->setPalette(palette);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(view_->verticalHeader()->sizeHint().width(), 0, 0, 0);
    row->setSpacing(0);
    for (const GridColumn& column : columns_) {
        auto* cell = new QLabel(footer_);
        cell->setFixedWidth(column.width);
        cell->setAlignment(column.alignment);
        footerCells_.push_back(cell);
        row->addWidget(cell);
    }
    row->addStretch(1);
    layout->addWidget(footer_);

    ApplyColumns();
    RefreshFooter();
    connect(&model_, &DataSetModel::footerChanged, this, &DataGrid::RefreshFooter);
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        RefreshFooter();
    });
}

void DataGrid::ApplyColumns() {
    QHeaderView* header = view_->horizontalHeader();
    for (int c = 0; c < model_.columnCount(); ++c) view_->setColumnHidden(c, true);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& column = columns_[i];
        int index = model_.column(column.field);
        if (index < 0) continue;
        view_->setColumnHidden(index, false);
        // The table's order, whatever the dataset's order of fields.
        header->moveSection(header->visualIndex(index), static_cast<int>(i));
        view_->setColumnWidth(index, column.width);
        model_.setCaption(column.field, column.title);
        model_.setFooter(column.field, column.footer, column.footerText);
        if (column.display) model_.setDisplay(column.field, column.display);
        if (column.checkBox) model_.setCheckBox(column.field, true);
        if (column.cellAlignment) model_.setAlignment(column.field, *column.cellAlignment);
        if (column.footerFormat) model_.setFooterFormat(column.field, column.footerFormat);
    }
}

void DataGrid::RefreshFooter() {
    // The footer's cells start where the columns do, after the row numbers (whose width follows the
    // number of rows).
    footer_->layout()->setContentsMargins(view_->verticalHeader()->sizeHint().width() + view_->frameWidth(), 0, 0, 0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        int index = model_.column(columns_[i].field);
        footerCells_[i]->setText(index < 0 ? QString() : model_.footerText(index));
    }
}

QString DataGrid::FooterText(const QString& field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return footerCells_[i]->text();
    return {};
}

void DataGrid::SetFooterVisible(bool visible) { footer_->setVisible(visible); }

}  // namespace platform::ui
