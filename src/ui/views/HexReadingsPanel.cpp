/*
 * Builds a grid of labels for the readings of the bytes at an address and refills them when the
 * address changes. Two constant tables drive both halves: the constructor makes a row of labels
 * for each entry, and showAt() walks the same tables to fill them. The labels are not kept as
 * members; their objectNames are the link, so a name built in the constructor must match the one
 * looked up later. The texts stay as they are until showAt() is called again.
 */
#include "ui/views/HexReadingsPanel.h"

#include "base/AddressText.h"
#include "image/WordReadings.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FixedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace quillon::ui {

namespace {

// Rows of words: caption, objectName stem, the texts' member.
struct WordRow {
    const char* caption;
    // The constructor and showAt() both add "le" or "be" to this, so "lblinsu16" stands for the
    // labels "lblinsu16le" and "lblinsu16be".
    const char* name;
    // Points to a member that is an array of two texts: [0] goes under Little-endian, [1] under
    // Big-endian.
    std::string (WordReadings::*values)[2];
};

constexpr WordRow kWordRows[] = {
    {"Unsigned 16", "lblinsu16", &WordReadings::unsigned16},
    {"Signed 16", "lblinss16", &WordReadings::signed16},
    {"Unsigned 32", "lblinsu32", &WordReadings::unsigned32},
    {"Signed 32", "lblinss32", &WordReadings::signed32},
    {"Unsigned 64", "lblinsu64", &WordReadings::unsigned64},
    {"Signed 64", "lblinss64", &WordReadings::signed64},
    {"Float 32", "lblinsf32", &WordReadings::float32},
};

struct ByteRow {
    const char* caption;
    const char* name;
    // One text, as a single byte has no byte order; name is here the label's whole objectName,
    // with no suffix.
    std::string WordReadings::*value;
};

constexpr ByteRow kByteRows[] = {
    {"Hex", "lblinshex", &WordReadings::hex8},
    {"Unsigned 8", "lblinsu8", &WordReadings::unsigned8},
    {"Signed 8", "lblinss8", &WordReadings::signed8},
    {"Binary", "lblinsbin", &WordReadings::binary8},
};

QLabel* ValueLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setFont(FixedFont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

HexReadingsPanel::HexReadingsPanel(const SharedState& state, QWidget* parent)
    : QGroupBox(QStringLiteral("Inspector"), parent), state_(state) {
    setObjectName(QStringLiteral("grpinspector"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // This caption's name starts with "lblins" like those of the values, so showAt() must leave it
    // out when it clears them; the other captions have no objectName.
    grid->addWidget(Named(new QLabel(QStringLiteral("Address")), "lblinsaddress"), row, 0);
    grid->addWidget(ValueLabel(QStringLiteral("lblinsat")), row++, 1, 1, 2);
    for (const ByteRow& r : kByteRows) {
        grid->addWidget(new QLabel(QLatin1String(r.caption)), row, 0);
        grid->addWidget(ValueLabel(QLatin1String(r.name)), row++, 1, 1, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Little-endian")), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Big-endian")), row++, 2);
    for (const WordRow& r : kWordRows) {
        grid->addWidget(new QLabel(QLatin1String(r.caption)), row, 0);
        grid->addWidget(ValueLabel(QLatin1String(r.name) + QStringLiteral("le")), row, 1);
        grid->addWidget(ValueLabel(QLatin1String(r.name) + QStringLiteral("be")), row++, 2);
    }
    // The empty row after the last one takes the spare height, which keeps the rows above together
    // at the top.
    grid->setRowStretch(row, 1);
    // Room for the widest value, a signed 64-bit one, so the rows do not jump.
    const int wide = QFontMetrics(FixedFont()).horizontalAdvance(QString(21, QLatin1Char('0')));
    grid->setColumnMinimumWidth(1, wide);
    grid->setColumnMinimumWidth(2, wide);
}

// Null when no label has that name. valueText() turns this into an empty string; showAt() uses the
// result unchecked, so it may ask only for names the constructor gave.
QLabel* HexReadingsPanel::value(const char* name) const {
    return findChild<QLabel*>(QLatin1String(name));
}

QString HexReadingsPanel::valueText(const char* name) const {
    const QLabel* label = value(name);
    return label != nullptr ? label->text() : QString();
}

void HexReadingsPanel::showAt(std::int64_t address) {
    const BufferArea& image = state_.Buffer;
    if (!image.Contains(address)) {
        for (QLabel* label : findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblins")))) {
            if (label->objectName() != QLatin1String("lblinsaddress")) {
                label->clear();
            }
        }
        return;
    }
    const WordReadings v = ReadingsAt(image, address);
    value("lblinsat")->setText(QString::fromStdString(AddressToHex(address)));
    for (const ByteRow& r : kByteRows) {
        value(r.name)->setText(QString::fromStdString(v.*r.value));
    }
    for (const WordRow& r : kWordRows) {
        const std::string name = r.name;
        value((name + "le").c_str())->setText(QString::fromStdString((v.*r.values)[0]));
        value((name + "be").c_str())->setText(QString::fromStdString((v.*r.values)[1]));
    }
}

} // namespace quillon::ui
