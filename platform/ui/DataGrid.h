// The one data grid of both programs: a table view over a dataset model, laid out by a column table
// (field, title, width, alignment, footer), with a footer row under the columns that follows every
// change of the rows (fixed texts, sums with 2 decimals, row counts).
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/db/model/DataSetModel.h"

class QLabel;
class QTableView;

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

    QTableView* View() const { return view_; }
    platform::db::DataSetModel& Model() const { return model_; }
    // What the footer row shows under the column of a field ("" when it has no footer).
    QString FooterText(const QString& field) const;
    // Shows or hides the footer row.
    void SetFooterVisible(bool visible);

private:
    void ApplyColumns();
    void RefreshFooter();

    platform::db::DataSetModel& model_;
    std::vector<GridColumn> columns_;
    QTableView* view_;
    QWidget* footer_;
    std::vector<QLabel*> footerCells_;
};

}  // namespace platform::ui
