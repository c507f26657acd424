#include "ui/views/SourceText.h"

#include "base/AddressText.h"

#include <QFileInfo>

namespace quillon::ui {

namespace {

QString Lines(std::uint32_t firstLine, std::uint32_t lastLine) {
    if (firstLine == 0) {
        return {};
    }
    if (lastLine <= firstLine) {
        return QStringLiteral(" line %1").arg(firstLine);
    }
    return QStringLiteral(" lines %1-%2").arg(firstLine).arg(lastLine);
}

QString Describe(const WrittenRanges& written, SourceId source, std::uint32_t firstLine,
                 std::uint32_t lastLine, bool fullPath) {
    const WriteSource& s = written.Source(source);
    QString name = QString::fromStdString(s.name);
    if (s.kind != SourceKind::File) {
        return name;
    }
    return (fullPath ? name : QFileInfo(name).fileName()) + Lines(firstLine, lastLine);
}

} // namespace

QString SourceText(const WrittenRanges& written, SourceId source, std::uint32_t firstLine,
                   std::uint32_t lastLine) {
    return Describe(written, source, firstLine, lastLine, false);
}

QString SourceTextLong(const WrittenRanges& written, SourceId source, std::uint32_t firstLine,
                       std::uint32_t lastLine) {
    return Describe(written, source, firstLine, lastLine, true);
}

QString AddressText(std::int64_t address) {
    return QString::fromStdString(AddressToHex(address));
}

} // namespace quillon::ui
