#include "ui/dialogs/SaveChoices.h"

namespace quillon::ui {

QString SaveCompleteMessage(FileType type, ObjectFormat format) {
    const QString formatName = ChoiceText(ObjectFormatName(format));
    switch (type) {
    case FileType::ObjectOnly:
        return formatName + QStringLiteral(" File Save Complete!");
    case FileType::SumOnly:
        return QStringLiteral("YSM File Save Complete!");
    case FileType::ObjectAndSum:
        return formatName + QStringLiteral(" and YSM File Save Complete!");
    }
    return {};
}

} // namespace quillon::ui
