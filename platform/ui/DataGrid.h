// The one data grid of both programs: a table view with a footer row under its columns that follows
// their widths, order, hidden columns and scrolling. Over a dataset model it is laid out by a column
// table (field, title, width, alignment, footer) and its footer follows every change of the rows
// (fixed texts, sums with 2 decimals, row counts); over a window's own model (cells shaped by the
// window) the window sets the footer's texts.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/db/model/DataSetModel.h"

class QAbstractItemModel;
class QTableView;
class QTableWidget;

namespace platform::ui {

struct GridColumn {
    QString field;
    QString title;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    platform::db::DataSetModel::FooterKind footer = platform::db::DataSetModel::FooterKind::None;
    QString footerText;  // the fixed text of a Text footer
    platform::db::DataSetModel::DisplayText display = {};        // the cells' text, when not the stored text
    bool checkBox = false;                                      // a yes/no field shown as a check box
    std::optional<Qt::Alignment> cellAlignment = {};             // the cells' alignment, when not the model's
    platform::db::DataSetModel::FooterFormat footerFormat = {};  // the footer's text, when not the default
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    // Shows the columns of the table in its order; fields not in the table stay hidden. The model
    // stays the caller's (it must outlive the grid).
    DataGrid(platform::db::DataSetModel& model, std::vector<GridColumn> columns, QWidget* parent = nullptr);
    // Shows every column of a window's own model; the footer's texts are the window's (SetFooterCell).
    explicit DataGrid(QAbstractItemModel& model, QWidget* parent = nullptr);

    QTableView* View() const { return view_; }
    // The footer row: one row, a cell under each column of the view.
    QTableWidget* FooterRow() const { return footerRow_; }
    // The dataset model of a grid laid out by a column table (only such a grid has one).
    platform::db::DataSetModel& Model() const { return *datasetModel_; }
    // What the footer row shows under the column of a field ("" when it has no footer).
    QString FooterText(const QString& field) const;
    // Sets the footer's cell under a column of the model.
    void SetFooterCell(int column, const QString& text, Qt::Alignment alignment);
    // Hides or shows a column together with its footer cell.
    void SetColumnHidden(int column, bool hidden);
    // Shows or hides the footer row.
    void SetFooterVisible(bool visible);

private:
    void Build();
    void ApplyColumns();
    void RefreshFooter();
    // The footer's columns as the view's: count, order, widths, hidden, and where they start.
    void SyncFooterColumns();

    QAbstractItemModel& model_;
    platform::db::DataSetModel* datasetModel_ = nullptr;
    std::vector<GridColumn> columns_;
    QTableView* view_ = nullptr;
    QWidget* footer_ = nullptr;
    QTableWidget* footerRow_ = nullptr;
};

}  // namespace platform::ui
