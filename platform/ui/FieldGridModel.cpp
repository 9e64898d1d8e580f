// The model of a grid over a dataset's fields.
#include "platform/ui/FieldGridModel.h"

#include <algorithm>

namespace platform::ui {

FieldGridModel::FieldGridModel(platform::db::DataSet& dataset, std::vector<std::string> fields, std::vector<std::string> titles,
                               int screenRows, QObject* parent)
    : QAbstractTableModel(parent),
      dataset_(dataset),
      source_(dataset),
      fields_(std::move(fields)),
      titles_(std::move(titles)),
      screenRows_(screenRows) {
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] { Reload(); });
    connect(&source_, &QAbstractItemModel::rowsInserted, this, [this] { Reload(); });
    connect(&source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (from.row() < loaded_) emit dataChanged(index(from.row(), 0), index(std::min(to.row(), loaded_ - 1), columnCount() - 1));
        emit rowsChanged();
    });
    connect(&source_, &platform::db::DataSetModel::postFailed, this, &FieldGridModel::postFailed);
    Reload();
}

void FieldGridModel::Reload() {
    beginResetModel();
    // Every row's place for a grid that takes all rows at once; the first screen otherwise, of which a
    // result read on demand has read the ids at Open.
    if (screenRows_ <= 0 && dataset_.Active()) dataset_.RecordCount();
    loaded_ = screenRows_ > 0 ? std::min(source_.rowCount(), screenRows_) : source_.rowCount();
    endResetModel();
    emit rowsChanged();
}

int FieldGridModel::SourceColumn(int column) const {
    if (column < 0 || column >= columnCount() || !dataset_.Active()) return -1;
    return dataset_.FieldIndex(Field(column));
}

int FieldGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : loaded_; }

int FieldGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

// A result read on demand whose count is not known yet may have more rows than those known.
bool FieldGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && (loaded_ < source_.rowCount() || (dataset_.Active() && !dataset_.RecordCountKnown()));
}

void FieldGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    if (screenRows_ > 0 && dataset_.Active()) dataset_.HasRow(loaded_ + screenRows_ - 1);  // reads the next screen's ids
    const int more = source_.rowCount() - loaded_;
    const int step = screenRows_ > 0 ? std::min(more, screenRows_) : more;
    if (step <= 0) return;
    beginInsertRows({}, loaded_, loaded_ + step - 1);
    loaded_ += step;
    endInsertRows();
}

QVariant FieldGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(titles_.size())) return {};
    return QString::fromStdString(titles_[static_cast<std::size_t>(section)]);
}

void FieldGridModel::SetTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

Qt::ItemFlags FieldGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !dataset_.CanModify() || SourceColumn(index.column()) < 0) return flags;
    return Editable(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

bool FieldGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QModelIndex at = source_.index(index.row(), SourceColumn(index.column()));
    // The value before the change is the one this row holds now, never one taken from another row.
    const QString before = source_.data(at, Qt::EditRole).toString();
    if (guard_ && !guard_(index.column(), before, value.toString())) {
        emit dataChanged(index, index);
        return false;
    }
    return source_.setData(at, value, role);
}

}  // namespace platform::ui
