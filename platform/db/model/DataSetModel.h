// The Qt table model every grid of the system shows a dataset through: one row per record, one column
// per field (amounts with 2 decimals), edits posted to the dataset, and footer values (fixed texts,
// sums, counts) that follow every change of the rows.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>

#include "platform/db/DataSet.h"

namespace platform::db {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class FooterKind { None, Text, Sum, Count };

    explicit DataSetModel(DataSet& dataset, QObject* parent = nullptr);
    ~DataSetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits the record and posts it; false (and postFailed) when the dataset refuses.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    DataSet& dataSet() const { return dataset_; }
    // Column of a field name, -1 when there is none.
    int column(const QString& fieldName) const;
    void setCaption(const QString& fieldName, const QString& caption);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // The footer of a column: a fixed text, the sum of its values, or the number of records.
    void setFooter(const QString& fieldName, FooterKind kind, const QString& text = {});
    // Sum as a double, count as an int, text as a QString; invalid when the column has no footer.
    QVariant footerValue(int column) const;
    // What the footer row shows: sums with 2 decimals, unless the column has a format of its own.
    QString footerText(int column) const;

    // How a field's values are shown: a text for each stored value (codes as words, amounts with
    // thousands separators), a check box for a yes/no field (checked for any value but 0 and NULL),
    // an alignment of the cells; and a format of the footer's value.
    using DisplayText = std::function<QString(const DbValue&)>;
    using FooterFormat = std::function<QString(const QVariant&)>;
    void setDisplay(const QString& fieldName, DisplayText display);
    void setCheckBox(const QString& fieldName, bool checkBox);
    void setAlignment(const QString& fieldName, Qt::Alignment alignment);
    void setFooterFormat(const QString& fieldName, FooterFormat format);

signals:
    void footerChanged();
    void postFailed(const QString& message);

private:
    void OnChange(const DataSet::Change& change);

    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
    };

    DataSet& dataset_;
    int listener_ = 0;
    bool readOnly_ = false;
    std::map<QString, QString> captions_;  // by upper-cased field name
    std::map<QString, Footer> footers_;    // by upper-cased field name
    std::map<QString, DisplayText> displays_;
    std::map<QString, bool> checkBoxes_;
    std::map<QString, Qt::Alignment> alignments_;
    std::map<QString, FooterFormat> footerFormats_;
    QString Key(int column) const;
};

}  // namespace platform::db
