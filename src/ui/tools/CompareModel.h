#pragma once

#include "compare/FileCompare.h"

#include <QAbstractTableModel>
#include <QString>

namespace quillon::ui {

// The ranges of one compare as a table: kind, first, last, size, the
// sources of both sides and the first differing values. Sources are read
// from copies taken with the result, so that later changes of the image do
// not change what the table says about this compare.
class CompareModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Kind, First, Last, Size, ImageSource, FileSource, Values, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setResult(FileCompare compare, WrittenRanges imageWritten, QString file);
    const FileCompare& result() const { return compare_; }
    // The range of a row.
    const Difference& range(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    FileCompare compare_;
    WrittenRanges imageWritten_;
    QString file_;
};

} // namespace quillon::ui
