// The data grid over a model, with its footer row.
#include "platform/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace platform::ui {

using platform::db::DataSetModel;

namespace {

// Shows a model in a table view with a one-row footer table below it that lines up with the view's
// columns. Build creates both and ties the footer to the view's resizing, moving and scrolling.
// With a dataset model, ApplyColumns lays out the configured columns and RefreshFooter fills the
// footer from the model, again after each reset; with a plain model only the footer's column
// layout follows. SyncFooterColumns is the common step that copies order, visibility and widths
// from the view to the footer.
constexpr int kFooterHeight = 24;
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

}  // namespace

DataGrid::DataGrid(DataSetModel& model, std::vector<GridColumn> columns, QWidget* parent)
    : QWidget(parent), model_(model), datasetModel_(&model), columns_(std::move(columns)) {
    // Build has to come first, because the steps below use the widgets it creates. The model's
    // signals are connected last, so nothing it emits during the first set-up reaches
    // RefreshFooter.
    Build();
    view_->verticalHeader()->setDefaultSectionSize(20);
    QPalette palette = footerRow_->palette();
    palette.setColor(QPalette::Base, kMoneyGreen);
    footerRow_->setPalette(palette);
    ApplyColumns();
    RefreshFooter();
    connect(datasetModel_, &DataSetModel::footerChanged, this, &DataGrid::RefreshFooter);
    // The view connected itself to the model in Build, and Qt calls slots in the order of
    // connection, so its header has handled the reset before ApplyColumns moves sections.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        RefreshFooter();
    });
}

// Without a dataset model there are no configured columns and no footer texts to fetch, so
// RefreshFooter isn't connected; footer cells are set through SetFooterCell.
DataGrid::DataGrid(QAbstractItemModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    Build();
    SyncFooterColumns();
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { SyncFooterColumns(); });
}

void DataGrid::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new QTableView(this);
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(view_, 1);

    footer_ = new QWidget(this);
    footer_->setObjectName("GridFooter");
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    footerRow_ = new QTableWidget(1, 0, footer_);
    footerRow_->horizontalHeader()->setVisible(false);
    footerRow_->verticalHeader()->setVisible(false);
    footerRow_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footerRow_->setFixedHeight(kFooterHeight);
    // The policy only hides the bar; it still scrolls the footer when the view's bar drives it at
    // the end of Build.
    footerRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footerRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(footerRow_);
    layout->addWidget(footer_);

    QHeaderView* header = view_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // A section can be resized before the footer has its column; SyncFooterColumns copies the
        // width once it does.
        if (c < footerRow_->columnCount()) footerRow_->setColumnWidth(c, size);
    });
    connect(header, &QHeaderView::sectionMoved, this, [this](int, int, int) { SyncFooterColumns(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footerRow_->horizontalScrollBar(), &QScrollBar::setValue);
}

// Brings the whole footer in line with the view, so it can be called at any time after Build, also
// repeatedly.
void DataGrid::SyncFooterColumns() {
    const int count = model_.columnCount();
    if (footerRow_->columnCount() != count) footerRow_->setColumnCount(count);
    QHeaderView* header = view_->horizontalHeader();
    QHeaderView* footerHeader = footerRow_->horizontalHeader();
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0) continue;
        // moveSection takes screen positions, so the column's current one is looked up each time.
        // Working from the left, places already filled stay put: for a view order of 2, 0, 1 the
        // first step moves column 2 to the front and the rest already fits.
        footerHeader->moveSection(footerHeader->visualIndex(logical), visual);
    }
    for (int c = 0; c < count; ++c) {
        footerRow_->setColumnHidden(c, view_->isColumnHidden(c));
        footerRow_->setColumnWidth(c, view_->columnWidth(c));
    }
    // The footer's cells start where the columns do, after the row numbers (whose width follows the
    // number of rows).
    const int rowNumbers = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->sizeHint().width() : 0;
    footer_->layout()->setContentsMargins(rowNumbers, 0, 0, 0);
}

void DataGrid::ApplyColumns() {
    QHeaderView* header = view_->horizontalHeader();
    // Hides all columns first, so a dataset field that isn't in columns_ stays out of sight.
    for (int c = 0; c < model_.columnCount(); ++c) view_->setColumnHidden(c, true);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& column = columns_[i];
        // Columns are found by field name on each run, since a reset may change their indexes; a
        // field the dataset lacks is skipped.
        int index = datasetModel_->column(column.field);
        if (index < 0) continue;
        view_->setColumnHidden(index, false);
        // The table's order, whatever the dataset's order of fields.
        header->moveSection(header->visualIndex(index), static_cast<int>(i));
        view_->setColumnWidth(index, column.width);
        datasetModel_->setCaption(column.field, column.title);
        datasetModel_->setFooter(column.field, column.footer, column.footerText);
        // Optional settings are passed on only when the column gives them; otherwise the model
        // keeps what it has.
        if (column.display) datasetModel_->setDisplay(column.field, column.display);
        if (column.checkBox) datasetModel_->setCheckBox(column.field, true);
        if (column.cellAlignment) datasetModel_->setAlignment(column.field, *column.cellAlignment);
        if (column.footerFormat) datasetModel_->setFooterFormat(column.field, column.footerFormat);
    }
    SyncFooterColumns();
}

void DataGrid::RefreshFooter() {
    SyncFooterColumns();
    for (const GridColumn& column : columns_) {
        const int index = datasetModel_->column(column.field);
        // Footer cells are addressed by model column, not by screen position, so a moved column
        // keeps its text.
        if (index >= 0) SetFooterCell(index, datasetModel_->footerText(index), column.alignment);
    }
}

void DataGrid::SetFooterCell(int column, const QString& text, Qt::Alignment alignment) {
    if (column < 0) return;
    // The model may have gained columns since the last sync; a column it still lacks afterwards is
    // ignored.
    if (column >= footerRow_->columnCount()) SyncFooterColumns();
    if (column >= footerRow_->columnCount()) return;
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    // The table takes ownership of the item and deletes the one it replaces.
    footerRow_->setItem(0, column, item);
}

// Reads the cell as it stands in the footer, not the model, so it gives the text of the last
// refresh or SetFooterCell; empty for an unknown field or a plain model.
QString DataGrid::FooterText(const QString& field) const {
    if (datasetModel_ == nullptr) return {};
    for (const GridColumn& column : columns_) {
        if (column.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        const int index = datasetModel_->column(column.field);
        const QTableWidgetItem* item = index < 0 ? nullptr : footerRow_->item(0, index);
        return item != nullptr ? item->text() : QString();
    }
    return {};
}

// With a dataset model this lasts until the next reset, when ApplyColumns shows the configured
// columns again.
void DataGrid::SetColumnHidden(int column, bool hidden) {
    view_->setColumnHidden(column, hidden);
    if (column < footerRow_->columnCount()) footerRow_->setColumnHidden(column, hidden);
}

// Hides the container with its margin; the footer row inside is still kept up to date.
void DataGrid::SetFooterVisible(bool visible) { footer_->setVisible(visible); }

}  // namespace platform::ui
