// The transport query grid's model over the shared dataset YSTab: the 17 columns in the grid's order,
// titled by the layout, the result and type columns as their texts and colours, and, once a
// correction mode has been used, the amount and tax as the only editable columns, each change
// checked against the value the row held when the edit began.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/FieldGridModel.h"

namespace velto::transport {

class YsGridModel : public platform::ui::FieldGridModel {
    Q_OBJECT
public:
    explicit YsGridModel(platform::db::DataSet& dataset, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Entries are stored without surrounding blanks.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setTitles(std::vector<std::string> titles) { SetTitles(std::move(titles)); }
    // Amount and tax editable, every other column read-only and shaded.
    void setCorrectionLayout(bool on);
    bool correctionLayout() const { return correction_; }
    // Asked before an amount (column 6) or tax (column 12) is written with the cell's text before the
    // edit and the new text: false keeps the stored value.
    void setAmountGuard(EditGuard guard) { setEditGuard(std::move(guard)); }

protected:
    bool Editable(int column) const override;

private:
    bool correction_ = false;
};

}  // namespace velto::transport
