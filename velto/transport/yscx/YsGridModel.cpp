// The transport query grid's model.
#include "velto/transport/yscx/YsGridModel.h"

#include <QBrush>
#include <QColor>

#include "velto/transport/query/YsQuery.h"

namespace velto::transport {

namespace {

// Draws the query grid from the shared dataset, with the grid's column numbers choosing texts,
// colours and editable cells, and the mapped source column finding the value. Plain columns pass
// through to the source model, while the two coded ones are rendered here. One flag, set by the
// layout switch, decides both shading and editing.
constexpr int kAmountColumn = 6;
constexpr int kTaxColumn = 12;

}  // namespace

YsGridModel::YsGridModel(platform::db::DataSet& dataset, QObject* parent)
    : FieldGridModel(dataset, {std::begin(kYsFields), std::end(kYsFields)}, YsColumnTitles(false), 0, parent) {}

QVariant YsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // A negative result leaves the cell empty for every role, and keeps the lookups below from
    // getting a bad column.
    const int column = SourceColumn(index.column());
    if (column < 0) return {};
    const QModelIndex at = source_.index(index.row(), column);
    const platform::db::DbValue& value = dataset_.ValueAt(index.row(), column);
    const bool present = !platform::db::DbIsNull(value);
    const bool coded = index.column() == 0 || index.column() == 1;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return present ? QString::fromStdString(CertResultLook(static_cast<int>(platform::db::DbValueInteger(value))).text)
                           : QString();
        if (index.column() == 1)
            return present ? QString::fromStdString(FplxDisplayText(platform::db::DbValueText(value))) : QString();
        return source_.data(at, role);
    case Qt::ForegroundRole:
        if (index.column() == 0 && present) {
            const Rgb c = CertResultLook(static_cast<int>(platform::db::DbValueInteger(value))).colour;
            return QBrush(QColor(c.red, c.green, c.blue));
        }
        // Unlike the result's colour, this needs no value: a null type still answers green.
        if (index.column() == 1) return QBrush(QColor(0, 128, 0));
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        if (correction_ && index.column() != kAmountColumn && index.column() != kTaxColumn) return QBrush(kShaded);
        return {};
    // The coded columns show a text made from the stored code, so they offer no edit value.
    case Qt::EditRole:
        return coded ? QVariant() : source_.data(at, role);
    default:
        return {};
    }
}

bool YsGridModel::Editable(int column) const { return correction_ && (column == kAmountColumn || column == kTaxColumn); }

bool YsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Trimmed before the base class handles it: " 34.50 " goes on as "34.50", and blanks alone as
    // an empty string.
    return FieldGridModel::setData(index, value.toString().trimmed(), role);
}

void YsGridModel::setCorrectionLayout(bool on) {
    // Shading and editability change across the whole grid, so views must ask again; the reset
    // also drops their selection and current cell.
    beginResetModel();
    correction_ = on;
    endResetModel();
}

}  // namespace velto::transport
