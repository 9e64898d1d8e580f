// The certification query grid's model: the query dataset's rows shown in the grid's column order,
// coded columns as their texts and colours, editing limited to the columns the window's mode allows,
// the footer (count and sums), and rows handed to the view in screens as it scrolls.
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "platform/db/model/DataSetModel.h"
#include "velto/query/rules/QueryModes.h"

namespace velto {

class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryGridModel(platform::db::DataSet& dataset, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setEditing(query::GridEditing editing);
    // Asked before an amount or tax edit is written: false keeps the stored value.
    void setAmountGuard(std::function<bool(const std::string& field, const QString& before, const QString& after)> guard) {
        amountGuard_ = std::move(guard);
    }
    // The grid column of a field (-1 when the grid has none) and the field of a grid column.
    static int GridColumn(const std::string& field);
    static std::string GridField(int column);
    // The footer row's text of a grid column. The sums are those handed over by setFooterSums (the
    // window sums in the database, so that the rows need not all be read).
    QString footerText(int column) const;
    void setFooterSums(double amount, double tax);
    platform::db::DataSetModel& source() { return source_; }

    // Rows handed to the view at once.
    static constexpr int kScreenRows = 256;

signals:
    void footerChanged();
    void postFailed(const QString& message);

private:
    int SourceColumn(int gridColumn) const;
    void Reload();

    platform::db::DataSet& dataset_;
    platform::db::DataSetModel source_;
    query::GridEditing editing_ = query::GridEditing::FixedAssetOnly;
    int loaded_ = 0;
    double amountSum_ = 0, taxSum_ = 0;
    std::function<bool(const std::string&, const QString&, const QString&)> amountGuard_;
};

}  // namespace velto
