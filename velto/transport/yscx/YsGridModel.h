// The transport query grid's model over the shared dataset YSTab: the 17 columns in the grid's order,
// titled by the layout, the result and type columns as their texts and colours, and, once a
// correction mode has been used, the amount and tax as the only editable columns, each change
// checked against the value the row held when the edit began.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/model/DataSetModel.h"

namespace velto::transport {

class YsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit YsGridModel(platform::db::DataSet& dataset, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setTitles(std::vector<std::string> titles);
    // Amount and tax editable, every other column read-only and shaded.
    void setCorrectionLayout(bool on);
    bool correctionLayout() const { return correction_; }
    // Asked before an amount (column 6) or tax (column 12) is written with the cell's text before the
    // edit and the new text: false keeps the stored value.
    void setAmountGuard(std::function<bool(int column, const QString& before, const QString& after)> guard) {
        guard_ = std::move(guard);
    }
    platform::db::DataSetModel& source() { return source_; }

signals:
    void rowsChanged();
    void postFailed(const QString& message);

private:
    int SourceColumn(int column) const;

    platform::db::DataSet& dataset_;
    platform::db::DataSetModel source_;
    std::vector<std::string> titles_;
    bool correction_ = false;
    std::function<bool(int, const QString&, const QString&)> guard_;
};

}  // namespace velto::transport
