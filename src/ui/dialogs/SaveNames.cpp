#include "ui/dialogs/SaveNames.h"

#include <QDir>

namespace quillon::ui {

namespace {

const QString kSumExtension = QStringLiteral("YSM");

bool IsOtherFormat(const QString& extension, ObjectFormat chosen) {
    const std::optional<ObjectFormat> named = ParseObjectFormat(extension);
    return named.has_value() && *named != chosen;
}

SaveTarget SingleTarget(const QString& directory, const QString& name) {
    return SaveTarget{JoinSavePath(directory, name), name, QStringLiteral("Over Write?")};
}

// With two files the question names each by the stem and its extension. The
// object file keeps an entered extension that is no format name (abc.dat);
// the question then names that file, since it is the one that is replaced.
SaveTarget PairedTarget(const QString& directory, const QString& name, const QString& stemName) {
    const QString shown = EqualsIgnoringCase(name, stemName) ? stemName : name;
    return SaveTarget{JoinSavePath(directory, name), name,
                      shown + QStringLiteral(" File Over Write?")};
}

} // namespace

QString JoinSavePath(const QString& directory, const QString& name) {
    const QChar separator = QDir::separator();
    if (directory.isEmpty() || directory.endsWith(separator) || directory.endsWith(u'/')) {
        return directory + name;
    }
    return directory + separator + name;
}

QString SaveExtension(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

std::optional<SaveNames> DeriveSaveNames(FileType type, ObjectFormat format,
                                         const QString& directory, const QString& name) {
    const QString extension = SaveExtension(name);
    const QString formatName = ChoiceText(ObjectFormatName(format));
    SaveNames names{name, std::nullopt, std::nullopt};

    switch (type) {
    case FileType::ObjectOnly:
        if (IsOtherFormat(extension, format)) {
            return std::nullopt;
        }
        if (extension.isEmpty()) {
            names.fileName = name + u'.' + formatName;
        }
        names.object = SingleTarget(directory, names.fileName);
        return names;

    case FileType::SumOnly:
        if (extension.isEmpty()) {
            names.fileName = name + u'.' + kSumExtension;
        }
        names.sum = SingleTarget(directory, names.fileName);
        return names;

    case FileType::ObjectAndSum: {
        if (IsOtherFormat(extension, format)) {
            return std::nullopt;
        }
        QString stem;
        QString objectName;
        QString sumName;
        if (extension.isEmpty()) {
            stem = name + u'.';
            names.fileName = name + u'.' + formatName;
            objectName = names.fileName;
            sumName = name + u'.' + kSumExtension;
        } else if (EqualsIgnoringCase(extension, kSumExtension)) {
            stem = name.chopped(kSumExtension.size());
            objectName = stem + formatName;
            sumName = name;
        } else {
            stem = name.chopped(extension.size());
            objectName = name;
            sumName = stem + kSumExtension;
        }
        names.object = PairedTarget(directory, objectName, stem + formatName);
        names.sum = PairedTarget(directory, sumName, stem + kSumExtension);
        return names;
    }
    }
    return std::nullopt;
}

} // namespace quillon::ui
