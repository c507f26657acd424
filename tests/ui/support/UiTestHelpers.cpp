/*
 * Drives the main window and its dialogs through their real widgets and keeps their settings in a
 * test directory. SetSettingsDir must run before ClearStoredSettings, which refuses to clear
 * without it. The fixture's methods look widgets up by object name under the window, so start or
 * startWithRange has to come first.
 */
#include "support/UiTestHelpers.h"

#include "ui/dialogs/FrmBufAddr.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTest>

namespace quillon::uitest {

namespace {
// A static inside a function is built at its first use, so it does not depend on the order in
// which globals of other files are set up.
QString& Dir() {
    static QString dir;
    return dir;
}
} // namespace

void SetSettingsDir(const QString& path) {
    Dir() = path;
}
QString SettingsDir() {
    return Dir();
}

void ClearStoredSettings() {
    ASSERT_FALSE(Dir().isEmpty()) << "settings are not redirected";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromUtf8(kApplication.data(), kApplication.size()),
                       QString::fromUtf8(kApplication.data(), kApplication.size()));
    // The path is checked before anything is erased: a settings file outside the test directory
    // ends the function here, with its contents untouched.
    ASSERT_TRUE(settings.fileName().startsWith(Dir())) << settings.fileName().toStdString();
    settings.clear();
    settings.sync();
}

std::string RecordingSettingsStore::ReadSetting(std::string_view application,
                                                std::string_view section, std::string_view key) {
    return store_.ReadSetting(application, section, key);
}

void RecordingSettingsStore::WriteSetting(std::string_view application, std::string_view section,
                                          std::string_view key, std::string_view value) {
    // The write is noted and then passed on, so a later ReadSetting finds the value in the real
    // store.
    writes.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(value));
    store_.WriteSetting(application, section, key, value);
}

void MainWindowFixture::startWithRange(const char* first, const char* last) {
    settings.Write(keys::BufFirst, first);
    settings.Write(keys::BufLast, last);
    // The two preparing writes are dropped from the record, so that writes holds what the window
    // itself stores from its start on.
    settings.writes.clear();
    start();
}

QString MainWindowFixture::text(const char* fieldName) {
    auto* field = child<QLineEdit>(fieldName);
    return field != nullptr ? field->text() : QString();
}

void MainWindowFixture::type(const char* fieldName, const QString& keys) {
    auto* field = child<QLineEdit>(fieldName);
    // Find already reports a missing child but still returns null, so this stops before the
    // pointer is used.
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, keys);
}

void MainWindowFixture::click(const char* buttonName) {
    auto* button = child<QPushButton>(buttonName);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList MainWindowFixture::dumpLines() {
    QStringList lines;
    auto* list = child<QListWidget>("List1");
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

bool MainWindowFixture::setRangeThroughDialog(const char* first, const char* last) {
    // Shown with show(), which returns at once, so the test can type into it here. The dialog is a
    // local and is gone when the function returns.
    ui::FrmBufAddr bufaddr(context(), window.get());
    bufaddr.show();
    if (!QTest::qWaitForWindowExposed(&bufaddr)) {
        return false;
    }
    QTest::keyClicks(Find<QLineEdit>(&bufaddr, "Text1"), QString::fromLatin1(first));
    QTest::keyClicks(Find<QLineEdit>(&bufaddr, "Text2"), QString::fromLatin1(last));
    QTest::keyClick(Find<QLineEdit>(&bufaddr, "Text2"), Qt::Key_Return);
    return !bufaddr.isVisible();
}

int PixelsCutOff(const QListWidget* list, const QString& itemText) {
    const QList<QListWidgetItem*> items = list->findItems(itemText, Qt::MatchExactly);
    if (items.size() != 1) {
        ADD_FAILURE() << "no single item " << itemText.toStdString();
        return 0;
    }
    // The rectangle is in viewport coordinates. With left 0, a text 200 pixels wide and a margin
    // of 2, needed is 204; a viewport of 190 gives 14 cut off, one of 210 gives -6.
    const QRect rect = list->visualItemRect(items.front());
    const int needed = rect.left() + list->fontMetrics().horizontalAdvance(itemText) +
                       2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
    return needed - list->viewport()->width();
}

} // namespace quillon::uitest
