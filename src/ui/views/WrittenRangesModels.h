#pragma once

#include "image/WrittenRanges.h"

#include <QAbstractTableModel>

namespace quillon::ui {

// The written ranges as a table: First, Last, Size (hex), Size (decimal),
// Source. Reads the set as it is; reset() after it changed.
class RangesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RangesModel(const WrittenRanges& written, QObject* parent = nullptr)
        : QAbstractTableModel(parent), written_(written) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

  private:
    const WrittenRanges& written_;
};

// The overlaps: First, Last, Written by, Written before by.
class OverlapsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit OverlapsModel(const WrittenRanges& written, QObject* parent = nullptr)
        : QAbstractTableModel(parent), written_(written) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();

  private:
    const WrittenRanges& written_;
};

} // namespace quillon::ui
