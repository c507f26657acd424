#include "ui/views/WrittenRangesModels.h"

#include "base/AddressText.h"
#include "ui/views/SourceText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quillon::ui {

namespace {

// Rows are read from the set as the view asks for them: a table holds every
// range and every kept overlap, however many (a view counts rows in an int,
// more than the largest image can have ranges).
int Rows(std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

QVariant Header(int section, Qt::Orientation orientation, int role,
                const std::initializer_list<const char*>& names) {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(names.size())) {
        return {};
    }
    return QString::fromLatin1(names.begin()[section]);
}

} // namespace

int RangesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows(written_.Ranges().size());
}
int RangesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant RangesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const WrittenRange& r = written_.Ranges()[static_cast<std::size_t>(index.row())];
    // A range cut by a later write keeps the lines of the whole one it was
    // part of: the lines that wrote its own bytes are those the overlaps
    // name, where they are known.
    std::uint32_t firstLine = r.firstLine;
    std::uint32_t lastLine = r.lastLine;
    if (firstLine != 0) {
        written_.Lines().LinesOf(r.first, r.last, firstLine, lastLine);
    }
    if (role == Qt::ToolTipRole) {
        return SourceTextLong(written_, r.source, firstLine, lastLine);
    }
    const std::int64_t size = r.last - r.first + 1;
    switch (index.column()) {
    case 0:
        return AddressText(r.first);
    case 1:
        return AddressText(r.last);
    case 2:
        return QString::fromStdString(HexDigits(static_cast<std::uint64_t>(size), 8));
    case 3:
        return QString::number(size);
    default:
        return SourceText(written_, r.source, firstLine, lastLine);
    }
}

QVariant RangesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return Header(section, orientation, role, {"First", "Last", "Size (hex)", "Size", "Source"});
}

void RangesModel::reset() {
    beginResetModel();
    endResetModel();
}

int OverlapsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows(written_.Overlaps().size());
}
int OverlapsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant OverlapsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const Overlap& o = written_.Overlaps()[static_cast<std::size_t>(index.row())];
    const bool full = role == Qt::ToolTipRole;
    const auto source = [&](SourceId id, std::uint32_t a, std::uint32_t b) {
        return full ? SourceTextLong(written_, id, a, b) : SourceText(written_, id, a, b);
    };
    switch (index.column()) {
    case 0:
        return AddressText(o.first);
    case 1:
        return AddressText(o.last);
    case 2:
        return source(o.source, o.firstLine, o.lastLine);
    default:
        return source(o.earlier, o.earlierFirstLine, o.earlierLastLine);
    }
}

QVariant OverlapsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return Header(section, orientation, role, {"First", "Last", "Written by", "Written before by"});
}

void OverlapsModel::reset() {
    beginResetModel();
    endResetModel();
}

} // namespace quillon::ui
