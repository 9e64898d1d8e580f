// Grid model over a dataset.
#include "platform/db/model/DataSetModel.h"

#include <cmath>

#include "platform/db/DbValue.h"

namespace platform::db {

// Shows a live dataset to Qt views without copying its rows: reads go straight to the dataset, and
// a listener held for the model's lifetime turns changes of its rows into model signals. An edit
// goes the other way, through the dataset's move, edit, set and post. Captions, footers and
// display settings are kept by upper-cased field name, so they match in any letter case and can be
// given while the dataset is closed. The dataset is held by reference and has to outlive the
// model.
DataSetModel::DataSetModel(DataSet& dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {
    listener_ = dataset_.AddListener([this](const DataSet::Change& change) { OnChange(change); });
}

// The listener captures `this`, so it has to be removed before the model is gone, or the next
// change would call into a destroyed object.
DataSetModel::~DataSetModel() { dataset_.RemoveListener(listener_); }

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A result read on demand shows the rows known so far (a grid over it asks the dataset for more).
    return parent.isValid() || !dataset_.Active() ? 0 : dataset_.RowsKnown();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent counts zero. A closed dataset also
    // counts zero, which makes data() and the horizontal headers return early without asking it
    // for a field or value.
    return parent.isValid() || !dataset_.Active() ? 0 : dataset_.FieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const DbValue& value = dataset_.ValueAt(index.row(), index.column());
    bool amount = dataset_.IsAmountField(index.column());
    const QString key = Key(index.column());
    // An entry set to false counts as no check box, so setCheckBox(name, false) takes the box away
    // again.
    bool checkBox = checkBoxes_.count(key) != 0 && checkBoxes_.at(key);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // The box replaces the cell's text; EditRole still gives the stored value as text.
        if (checkBox && role == Qt::DisplayRole) return {};
        auto display = displays_.find(key);
        // The display text is for DisplayRole only. An editor has to start from the stored value,
        // since setData() writes back whatever text it holds.
        if (display != displays_.end() && role == Qt::DisplayRole) return display->second(value);
        return QString::fromStdString(DbValueText(value, amount));
    }
    case Qt::CheckStateRole:
        if (!checkBox) return {};
        // NULL is tested before the value is read as an integer. A stored -1 is checked just as 1
        // is.
        return DbIsNull(value) || DbValueInteger(value) == 0 ? Qt::Unchecked : Qt::Checked;
    case Qt::TextAlignmentRole:
        // An alignment set for the field wins over the default, which puts amounts and numbers on
        // the right.
        if (auto alignment = alignments_.find(key); alignment != alignments_.end())
            return QVariant::fromValue(alignment->second);
        if (amount || std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    QString name = QString::fromStdString(dataset_.FieldName(section));
    auto caption = captions_.find(name.toUpper());
    return caption != captions_.end() ? caption->second : name;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly_ && dataset_.CanModify()) flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Asks flags() again, so a read-only model or a dataset that cannot be modified refuses the
    // edit even when a caller skips the view's own test.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    try {
        // The edited row need not be the dataset's current record, so the move comes first; the
        // dataset stays on that row afterwards.
        dataset_.MoveTo(index.row());
        dataset_.Edit();
        dataset_.SetValue(index.column(), value.toString().toStdString());
        dataset_.Post();
        return true;
    } catch (const DbError& error) {
        // The dataset's own error hook has reported it; the grid shows the stored value again.
        dataset_.Cancel();
        emit postFailed(QString::fromStdString(error.what()));
        return false;
    }
}

int DataSetModel::column(const QString& fieldName) const {
    return dataset_.Active() ? dataset_.FieldIndex(fieldName.toStdString()) : -1;
}

void DataSetModel::setCaption(const QString& fieldName, const QString& caption) {
    captions_[fieldName.toUpper()] = caption;
}

void DataSetModel::setFooter(const QString& fieldName, FooterKind kind, const QString& text) {
    footers_[fieldName.toUpper()] = Footer{kind, text};
    emit footerChanged();
}

QVariant DataSetModel::footerValue(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    auto found = footers_.find(QString::fromStdString(dataset_.FieldName(column)).toUpper());
    if (found == footers_.end()) return {};
    switch (found->second.kind) {
    case FooterKind::Text:
        return found->second.text;
    case FooterKind::Count:
        // Count and Sum go by RecordCount(), while rowCount() gives the rows known so far, so the
        // two can differ for a result read on demand.
        return dataset_.RecordCount();
    case FooterKind::Sum: {
        double sum = 0;
        for (int row = 0; row < dataset_.RecordCount(); ++row) sum += DbValueNumber(dataset_.ValueAt(row, column));
        // Adding doubles leaves a binary remainder, as 0.1 + 0.2 gives 0.30000000000000004;
        // amounts are rounded to drop it, other fields keep the raw sum.
        return dataset_.IsAmountField(column) ? DbRoundAmount(sum) : sum;
    }
    case FooterKind::None:
        break;
    }
    return {};
}

QString DataSetModel::Key(int column) const {
    return QString::fromStdString(dataset_.FieldName(column)).toUpper();
}

void DataSetModel::setDisplay(const QString& fieldName, DisplayText display) {
    displays_[fieldName.toUpper()] = std::move(display);
}

void DataSetModel::setCheckBox(const QString& fieldName, bool checkBox) { checkBoxes_[fieldName.toUpper()] = checkBox; }

void DataSetModel::setAlignment(const QString& fieldName, Qt::Alignment alignment) {
    alignments_[fieldName.toUpper()] = alignment;
}

void DataSetModel::setFooterFormat(const QString& fieldName, FooterFormat format) {
    footerFormats_[fieldName.toUpper()] = std::move(format);
    emit footerChanged();
}

QString DataSetModel::footerText(int column) const {
    QVariant value = footerValue(column);
    if (!value.isValid()) return {};
    // The column's own format receives the typed value, a double for a sum or an int for a count,
    // not text that is already formatted.
    if (auto format = footerFormats_.find(Key(column)); format != footerFormats_.end()) return format->second(value);
    // Tells a sum from a count by type: a sum of 3 shows as "3.00", a count of 3 as "3".
    if (value.typeId() == QMetaType::Double) return QString::asprintf("%.2f", value.toDouble());
    return value.toString();
}

void DataSetModel::OnChange(const DataSet::Change& change) {
    switch (change.kind) {
    case DataSet::Change::Kind::RowChanged:
        // A row outside the known range has no cell to repaint and would give invalid indexes, so
        // only the footer follows such a change.
        if (change.row >= 0 && change.row < rowCount())
            emit dataChanged(index(change.row, 0), index(change.row, columnCount() - 1));
        break;
    case DataSet::Change::Kind::RowInserted:
        // The dataset has added the row already; the view learns of it as one inserted row.
        beginInsertRows({}, change.row, change.row);
        endInsertRows();
        break;
    case DataSet::Change::Kind::Reset:
    // A removed row is announced as a full reset, so views drop their selection and read all
    // visible cells again.
    case DataSet::Change::Kind::RowRemoved:
        beginResetModel();
        endResetModel();
        break;
    case DataSet::Change::Kind::Moved:
        // Moving the current record alters no value, so this returns past the footer signal and
        // spares summing all rows again on every move.
        return;
    }
    emit footerChanged();
}

}  // namespace platform::db
