#pragma once

#include "ui/dialogs/SaveChoices.h"

#include <QString>
#include <optional>

namespace quillon::ui {

// The directory and the entered name joined by the platform's separator; a
// directory that already ends with one (a root) gets no second one.
QString JoinSavePath(const QString& directory, const QString& name);

// Everything after the first "." of name; empty when there is none or it is
// the last character. a.b.c has the extension b.c.
QString SaveExtension(const QString& name);

// One file a save writes.
struct SaveTarget {
    QString path; // full path handed to the writer
    QString name; // its name inside the directory, for the existence test
    // The question asked when it exists: the plain overwrite question, or
    // one that names the file when a save writes two.
    QString question;
};

struct SaveNames {
    QString fileName; // the name field afterwards (with any appended extension)
    std::optional<SaveTarget> object;
    std::optional<SaveTarget> sum;
};

// The files a save writes for the entered name, or nothing when the name's
// extension is one of the two formats not chosen (FieldError::Extension).
std::optional<SaveNames> DeriveSaveNames(FileType type, ObjectFormat format,
                                         const QString& directory, const QString& name);

} // namespace quillon::ui
