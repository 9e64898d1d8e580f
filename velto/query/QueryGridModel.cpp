// The query grid's model over the shared query dataset.
#include "velto/query/QueryGridModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "velto/query/rules/GridTexts.h"

namespace velto {

namespace {

using query::kGridFields;

QColor Colour(query::CellColour colour) {
    switch (colour) {
    case query::CellColour::Green: return QColor(0, 128, 0);
    case query::CellColour::Olive: return QColor(128, 128, 0);
    case query::CellColour::Grey: return QColor(128, 128, 128);
    case query::CellColour::Red: return QColor(255, 0, 0);
    default: return {};
    }
}

// The shade of columns that cannot be edited while others can (clGradientActiveCaption).
const QColor kShaded(185, 209, 234);

}  // namespace

QueryGridModel::QueryGridModel(platform::db::DataSet& dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), source_(dataset) {
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] { Reload(); });
    connect(&source_, &QAbstractItemModel::rowsInserted, this, [this] { Reload(); });
    connect(&source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (from.row() < loaded_) emit dataChanged(index(from.row(), 0), index(std::min(to.row(), loaded_ - 1), columnCount() - 1));
    });
    connect(&source_, &platform::db::DataSetModel::footerChanged, this, &QueryGridModel::footerChanged);
    connect(&source_, &platform::db::DataSetModel::postFailed, this, &QueryGridModel::postFailed);
    Reload();
}

void QueryGridModel::Reload() {
    beginResetModel();
    loaded_ = std::min(source_.rowCount(), kScreenRows);
    endResetModel();
    emit footerChanged();
}

int QueryGridModel::GridColumn(const std::string& field) {
    for (std::size_t c = 0; c < kGridFields.size(); ++c)
        if (field == kGridFields[c]) return static_cast<int>(c);
    return -1;
}

std::string QueryGridModel::GridField(int column) {
    return column >= 0 && column < static_cast<int>(kGridFields.size()) ? kGridFields[static_cast<std::size_t>(column)] : "";
}

int QueryGridModel::SourceColumn(int gridColumn) const {
    return dataset_.Active() ? dataset_.FieldIndex(GridField(gridColumn)) : -1;
}

int QueryGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : loaded_; }

int QueryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kGridFields.size());
}

bool QueryGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && loaded_ < source_.rowCount();
}

void QueryGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    const int more = std::min(source_.rowCount() - loaded_, kScreenRows);
    if (more <= 0) return;
    beginInsertRows({}, loaded_, loaded_ + more - 1);
    loaded_ += more;
    endInsertRows();
}

QVariant QueryGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= loaded_) return {};
    const int sourceColumn = SourceColumn(index.column());
    if (sourceColumn < 0) return {};
    const QModelIndex at = source_.index(index.row(), sourceColumn);
    const std::string field = GridField(index.column());
    const platform::db::DbValue& value = dataset_.ValueAt(index.row(), sourceColumn);
    const bool present = !platform::db::DbIsNull(value);

    if (role == Qt::DisplayRole) {
        if (field == "RZJG") return present ? QString::fromStdString(query::ResultCell(platform::db::DbValueInteger(value)).text) : QString();
        if (field == "RZYF") return present ? QString::fromStdString(query::MonthCellText(platform::db::DbValueInteger(value))) : QString();
        if (field == "FPSL") return present ? QString::fromStdString(query::RateCellText(platform::db::DbValueNumber(value))) : QString();
        if (field == "FPLX") return QString::fromStdString(query::TypeCell(platform::db::DbValueText(value)).text);
        if (field == "QD_BZ") return present ? QString::fromStdString(query::GoodsCellText(platform::db::DbValueText(value))) : QString();
        return source_.data(at, role);
    }
    if (role == Qt::ForegroundRole) {
        if (field == "RZJG" && present) return QBrush(Colour(query::ResultCell(platform::db::DbValueInteger(value)).colour));
        if (field == "FPLX") return QBrush(Colour(query::CellColour::Green));
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (field == "RZJG" || field == "FPSL" || field == "FPLX" || field == "QD_BZ")
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return source_.data(at, role);
    }
    if (role == Qt::BackgroundRole) {
        if (editing_ == query::GridEditing::FixedAssetOnly && field == "GDZC") return QBrush(kShaded);
        if (editing_ == query::GridEditing::AmountAndTax && field != "FPJE" && field != "FPSE") return QBrush(kShaded);
        return {};
    }
    if (role == Qt::EditRole) return source_.data(at, role);
    return {};
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromUtf8(query::kGridTitles[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !dataset_.CanModify() || SourceColumn(index.column()) < 0) return flags;
    const std::string field = GridField(index.column());
    const bool editable = (editing_ == query::GridEditing::FixedAssetOnly && field == "GDZC") ||
                          (editing_ == query::GridEditing::AmountAndTax && (field == "FPJE" || field == "FPSE"));
    return editable ? flags | Qt::ItemIsEditable : flags;
}

bool QueryGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::string field = GridField(index.column());
    const QModelIndex at = source_.index(index.row(), SourceColumn(index.column()));
    if ((field == "FPJE" || field == "FPSE") && amountGuard_ &&
        !amountGuard_(field, source_.data(at, Qt::EditRole).toString(), value.toString()))
        return false;
    return source_.setData(at, value, role);
}

void QueryGridModel::setFooterSums(double amount, double tax) {
    amountSum_ = amount;
    taxSum_ = tax;
}

void QueryGridModel::setEditing(query::GridEditing editing) {
    beginResetModel();
    editing_ = editing;
    endResetModel();
}

QString QueryGridModel::footerText(int column) const {
    const std::string field = GridField(column);
    if (field == "RZJG") return QStringLiteral("合计：");
    if (!dataset_.Active()) return {};
    if (field == "FPHM") return QString::number(dataset_.RecordCount());
    if (field == "FPJE") return QString::asprintf("%.2f", platform::db::DbRoundAmount(amountSum_));
    if (field == "FPSE") return QString::asprintf("%.2f", platform::db::DbRoundAmount(taxSum_));
    return {};
}

}  // namespace velto
