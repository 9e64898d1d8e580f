// The transport query grid's model.
#include "velto/transport/yscx/YsGridModel.h"

#include <QBrush>
#include <QColor>

#include "velto/transport/query/YsQuery.h"

namespace velto::transport {

namespace {

constexpr int kAmountColumn = 6;
constexpr int kTaxColumn = 12;
// The shade of read-only columns while amounts are corrected (an active caption's gradient).
const QColor kShaded(185, 209, 234);

}  // namespace

YsGridModel::YsGridModel(platform::db::DataSet& dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), source_(dataset), titles_(YsColumnTitles(false)) {
    auto reset = [this] {
        beginResetModel();
        endResetModel();
        emit rowsChanged();
    };
    connect(&source_, &QAbstractItemModel::modelReset, this, reset);
    connect(&source_, &QAbstractItemModel::rowsInserted, this, reset);
    connect(&source_, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(&source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
        emit rowsChanged();
    });
    connect(&source_, &platform::db::DataSetModel::postFailed, this, &YsGridModel::postFailed);
}

int YsGridModel::SourceColumn(int column) const {
    if (column < 0 || column >= 17 || !dataset_.Active()) return -1;
    return dataset_.FieldIndex(kYsFields[column]);
}

int YsGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : source_.rowCount(); }
int YsGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 17; }

QVariant YsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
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
        if (index.column() == 1) return QBrush(QColor(0, 128, 0));
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        if (correction_ && index.column() != kAmountColumn && index.column() != kTaxColumn) return QBrush(kShaded);
        return {};
    case Qt::EditRole:
        return coded ? QVariant() : source_.data(at, role);
    default:
        return {};
    }
}

QVariant YsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(titles_.size())) return {};
    return QString::fromStdString(titles_[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags YsGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !correction_ || !dataset_.CanModify() || SourceColumn(index.column()) < 0) return flags;
    if (index.column() == kAmountColumn || index.column() == kTaxColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

bool YsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QModelIndex at = source_.index(index.row(), SourceColumn(index.column()));
    // The value before the change is the one this row holds now, never one taken from another row.
    const QString before = source_.data(at, Qt::EditRole).toString();
    if (guard_ && !guard_(index.column(), before, value.toString().trimmed())) {
        emit dataChanged(index, index);
        return false;
    }
    return source_.setData(at, value.toString().trimmed(), role);
}

void YsGridModel::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void YsGridModel::setCorrectionLayout(bool on) {
    beginResetModel();
    correction_ = on;
    endResetModel();
}

}  // namespace velto::transport
