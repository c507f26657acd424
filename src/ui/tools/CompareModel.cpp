#include "ui/tools/CompareModel.h"

#include "base/AddressText.h"
#include "compare/CompareText.h"
#include "ui/widgets/FixedFont.h"

namespace quillon::ui {

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

void CompareModel::setResult(FileCompare compare, WrittenRanges imageWritten, QString file) {
    beginResetModel();
    compare_ = std::move(compare);
    imageWritten_ = std::move(imageWritten);
    file_ = std::move(file);
    endResetModel();
}

const Difference& CompareModel::range(int row) const {
    return compare_.result.ranges[static_cast<std::size_t>(row)];
}

int CompareModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(compare_.result.ranges.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompareModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    const Difference& d = range(index.row());
    const std::string file = file_.toStdString();
    switch (static_cast<Column>(index.column())) {
    case Kind:
        switch (d.kind) {
        case DifferenceKind::Differ:
            return QStringLiteral("differ");
        case DifferenceKind::OnlyInImage:
            return QStringLiteral("only in the image");
        case DifferenceKind::OnlyInFile:
            return QStringLiteral("only in the file");
        }
        return {};
    case First:
        return Text(AddressToHex(d.first));
    case Last:
        return Text(AddressToHex(d.last));
    case Size:
        return QString::number(d.last - d.first + 1);
    case ImageSource:
        return d.kind == DifferenceKind::OnlyInFile
                   ? QString()
                   : Text(SourcesText(imageWritten_, d.first, d.last));
    case FileSource:
        return d.kind == DifferenceKind::OnlyInImage
                   ? QString()
                   : Text(SourcesText(compare_.fileWritten, d.first, d.last));
    case Values:
        return d.kind == DifferenceKind::Differ
                   ? Text(HexDigits(d.imageByte, 2) + " / " + HexDigits(d.fileByte, 2))
                   : QString();
    case ColumnCount:
        break;
    }
    return {};
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (static_cast<Column>(section)) {
    case Kind:
        return QStringLiteral("Kind");
    case First:
        return QStringLiteral("First");
    case Last:
        return QStringLiteral("Last");
    case Size:
        return QStringLiteral("Size");
    case ImageSource:
        return QStringLiteral("Image");
    case FileSource:
        return QStringLiteral("File");
    case Values:
        return QStringLiteral("Image / File");
    case ColumnCount:
        break;
    }
    return {};
}

} // namespace quillon::ui
