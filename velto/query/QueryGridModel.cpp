// The query grid's model over the shared query dataset.
#include "velto/query/QueryGridModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "velto/query/rules/GridTexts.h"

namespace velto {

namespace {

using query::kGridFields;

// Turns the rows of the query dataset into what the grid and its footer show. The view asks data()
// for one cell and one role at a time; the grid column is mapped to a field name and to the
// dataset's column, coded fields take text and colour from the rules functions, and the rest comes
// from the source model. The editing mode decides which columns accept input and which are shaded.
// The footer sums are only stored here: another class computes them and marks them known or
// unknown.
QColor Colour(query::CellColour colour) {
    switch (colour) {
    case query::CellColour::Green: return QColor(0, 128, 0);
    case query::CellColour::Olive: return QColor(128, 128, 0);
    case query::CellColour::Grey: return QColor(128, 128, 128);
    case query::CellColour::Red: return QColor(255, 0, 0);
    default: return {};
    }
}

std::vector<std::string> Texts(const std::array<const char*, kGridFields.size()>& texts) { return {texts.begin(), texts.end()}; }

}  // namespace

QueryGridModel::QueryGridModel(platform::db::DataSet& dataset, QObject* parent)
    : FieldGridModel(dataset, Texts(kGridFields), Texts(query::kGridTitles), kScreenRows, parent) {}

int QueryGridModel::GridColumn(const std::string& field) {
    // Names must match exactly, upper and lower case included.
    for (std::size_t c = 0; c < kGridFields.size(); ++c)
        if (field == kGridFields[c]) return static_cast<int>(c);
    return -1;
}

std::string QueryGridModel::GridField(int column) {
    // A column out of range, such as the -1 from GridColumn, gives an empty name and no read
    // outside the array.
    return column >= 0 && column < static_cast<int>(kGridFields.size()) ? kGridFields[static_cast<std::size_t>(column)] : "";
}

QVariant QueryGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int sourceColumn = SourceColumn(index.column());
    if (sourceColumn < 0) return {};
    const QModelIndex at = source_.index(index.row(), sourceColumn);
    const std::string field = GridField(index.column());
    const platform::db::DbValue& value = dataset_.ValueAt(index.row(), sourceColumn);
    const bool present = !platform::db::DbIsNull(value);

    if (role == Qt::DisplayRole) {
        // A null code shows as an empty cell and never reaches its text function. FPLX is the
        // exception: it is passed on without the null test, so TypeCell also answers for a null
        // type.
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
        // The shade has no single meaning: with FixedAssetOnly it marks the one editable column,
        // with AmountAndTax the columns that cannot be edited.
        if (editing_ == query::GridEditing::FixedAssetOnly && field == "GDZC") return QBrush(kShaded);
        if (editing_ == query::GridEditing::AmountAndTax && field != "FPJE" && field != "FPSE") return QBrush(kShaded);
        return {};
    }
    if (role == Qt::EditRole) return source_.data(at, role);
    return {};
}

bool QueryGridModel::Editable(int column) const {
    // With ReadOnly neither condition below holds, so no column can be edited.
    const std::string field = GridField(column);
    return (editing_ == query::GridEditing::FixedAssetOnly && field == "GDZC") ||
           (editing_ == query::GridEditing::AmountAndTax && (field == "FPJE" || field == "FPSE"));
}

void QueryGridModel::setAmountGuard(std::function<bool(const std::string& field, const QString& before, const QString& after)> guard) {
    // The edit guard receives a column number, which is turned into a field name here. Edits of
    // fields other than FPJE and FPSE pass unasked, and so do all edits when the given guard is
    // empty.
    setEditGuard([guard = std::move(guard)](int column, const QString& before, const QString& after) {
        const std::string field = GridField(column);
        return (field != "FPJE" && field != "FPSE") || !guard || guard(field, before, after);
    });
}

void QueryGridModel::setFooterSums(double amount, double tax) {
    amountSum_ = amount;
    taxSum_ = tax;
    sumsKnown_ = true;
}

void QueryGridModel::setEditing(query::GridEditing editing) {
    // The mode changes the shading and editability of whole columns, so the views are told to read
    // everything again; a reset also drops their selection and current cell.
    beginResetModel();
    editing_ = editing;
    endResetModel();
}

QString QueryGridModel::footerText(int column) const {
    const std::string field = GridField(column);
    if (field == "RZJG") return QStringLiteral("合计：");
    // Tested after the label, which therefore stays visible while the dataset is closed.
    if (!dataset_.Active()) return {};
    // A large result's count comes with the sums; until then the cell stays empty.
    if (field == "FPHM") return dataset_.RecordCountKnown() ? QString::number(dataset_.RecordCount()) : QString();
    if ((field == "FPJE" || field == "FPSE") && !sumsKnown_) return {};
    if (field == "FPJE") return QString::asprintf("%.2f", platform::db::DbRoundAmount(amountSum_));
    if (field == "FPSE") return QString::asprintf("%.2f", platform::db::DbRoundAmount(taxSum_));
    return {};
}

}  // namespace velto
