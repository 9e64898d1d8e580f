// The model of a grid that shows a dataset's fields in an order of its own: the fields and titles of
// the grid's columns, the rows handed to the view in screens as it scrolls (or all at once), editing
// limited to the columns the window allows with each change checked against the value the row held
// when the edit began, and a signal after every change of the rows (the footer follows it). A window's
// model adds how its cells look.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/model/DataSetModel.h"

namespace platform::ui {

class FieldGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Asked before an editable cell is written, with the cell's text before the edit and the new text:
    // false keeps the stored value.
    using EditGuard = std::function<bool(int column, const QString& before, const QString& after)>;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setEditGuard(EditGuard guard) { guard_ = std::move(guard); }
    platform::db::DataSetModel& source() { return source_; }

    // The shade of the columns that cannot be edited while others can (an active caption's gradient).
    static inline const QColor kShaded{185, 209, 234};

signals:
    void rowsChanged();
    void postFailed(const QString& message);

protected:
    // screenRows: rows handed to the view at once (0: every row).
    FieldGridModel(platform::db::DataSet& dataset, std::vector<std::string> fields, std::vector<std::string> titles,
                   int screenRows, QObject* parent);

    // Whether a column may be edited now (the dataset permitting).
    virtual bool Editable(int column) const = 0;

    // The dataset's field index of a grid column (-1 when the dataset is closed or has no such field).
    int SourceColumn(int column) const;
    const std::string& Field(int column) const { return fields_[static_cast<std::size_t>(column)]; }
    void SetTitles(std::vector<std::string> titles);

    platform::db::DataSet& dataset_;
    platform::db::DataSetModel source_;

private:
    void Reload();

    std::vector<std::string> fields_;
    std::vector<std::string> titles_;
    int screenRows_;
    int loaded_ = 0;
    EditGuard guard_;
};

}  // namespace platform::ui
