// The certification query grid's model: the query dataset's rows shown in the grid's column order,
// coded columns as their texts and colours, editing limited to the columns the window's mode allows,
// the footer (count and sums), and rows handed to the view in screens as it scrolls.
#pragma once

#include <functional>

#include "platform/ui/FieldGridModel.h"
#include "velto/query/rules/QueryModes.h"

namespace velto {

class QueryGridModel : public platform::ui::FieldGridModel {
    Q_OBJECT
public:
    explicit QueryGridModel(platform::db::DataSet& dataset, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setEditing(query::GridEditing editing);
    // Asked before an amount or tax edit is written: false keeps the stored value.
    void setAmountGuard(std::function<bool(const std::string& field, const QString& before, const QString& after)> guard);
    // The grid column of a field (-1 when the grid has none) and the field of a grid column.
    static int GridColumn(const std::string& field);
    static std::string GridField(int column);
    // The footer row's text of a grid column. The sums are those handed over by setFooterSums (the
    // window sums in the database, off its thread, so that the rows need not all be read); until they
    // arrive (clearFooterSums) their cells are empty, and so is the count while the dataset does not
    // know it (the window hands it over with the sums).
    QString footerText(int column) const;
    void setFooterSums(double amount, double tax);
    void clearFooterSums() { sumsKnown_ = false; }

    // Rows handed to the view at once.
    static constexpr int kScreenRows = 256;

protected:
    bool Editable(int column) const override;

private:
    query::GridEditing editing_ = query::GridEditing::FixedAssetOnly;
    double amountSum_ = 0, taxSum_ = 0;
    bool sumsKnown_ = true;
};

}  // namespace velto
