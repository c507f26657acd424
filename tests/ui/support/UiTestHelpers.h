#pragma once

#include "base/SettingsStore.h"
#include "image/SharedState.h"
#include "support/FakeUserMessages.h"
#include "ui/main/FrmSumTool.h"
#include "ui/widgets/QtSettingsStore.h"

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>

// Lets gtest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
QT_END_NAMESPACE

namespace quillon::uitest {

void SetSettingsDir(const QString& path);
QString SettingsDir();
// Removes every stored setting (the test settings file, never the user's).
void ClearStoredSettings();

// The child of parent with that objectName; fails the test when absent.
// A typical long firmware name of 40 characters.
inline const QString kFortyCharacterName =
    QStringLiteral("demoprog_s32k118_bootloader_release.srec");

// How many pixels the named item of a shown list needs beyond what the list
// shows of it (0 or less when it is shown whole).
int PixelsCutOff(const QListWidget* list, const QString& itemText);

template <typename T> T* Find(QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << "no child named " << name;
    return child;
}

// The real store over the test settings file, recording every write in order.
class RecordingSettingsStore : public SettingsStore {
  public:
    std::string ReadSetting(std::string_view application, std::string_view section,
                            std::string_view key) override;
    void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                      std::string_view value) override;

    // "Section/Key=value", in the order written.
    std::vector<std::string> writes;

  private:
    ui::QtSettingsStore store_;
};

// A main window over fresh state, fake messages and the test settings file;
// the store is cleared first unless told otherwise.
struct MainWindowFixture {
    SharedState state;
    RecordingSettingsStore settings;
    FakeUserMessages messages;
    std::unique_ptr<ui::FrmSumTool> window;

    void start() { window = std::make_unique<ui::FrmSumTool>(state, settings, messages); }
    // Starts with the given range stored, as a later run would.
    void startWithRange(const char* first, const char* last);
    ui::AppContext& context() { return window->context(); }

    template <typename T> T* child(const char* name) { return Find<T>(window.get(), name); }
    QString text(const char* fieldName);
    // Clears the field, then types into it key by key.
    void type(const char* fieldName, const QString& keys);
    void click(const char* buttonName);
    QStringList dumpLines();
    // Sets a new image range through the Set Buffer Address dialog, typed
    // and confirmed with Enter as a user would; false when it stayed open.
    bool setRangeThroughDialog(const char* first, const char* last);
};

// The ways out of a dialog without confirming it.
enum class WayOut { CancelButton, Escape, CloseBox };

// A dialog of type D opened over the main window, shown and exposed as the
// user sees it, with its widgets found by name.
template <typename D> struct DialogFixture : MainWindowFixture {
    std::unique_ptr<D> dialog;

    void open() {
        dialog = std::make_unique<D>(context(), window.get());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QLineEdit* field(const char* name) { return Find<QLineEdit>(dialog.get(), name); }
    QPushButton* button(const char* name) { return Find<QPushButton>(dialog.get(), name); }
    // Leaves by the cancel button, by Escape typed in a field, or by the
    // window's close box.
    void leave(WayOut way, const char* cancelButton, const char* field) {
        switch (way) {
        case WayOut::CancelButton:
            QTest::mouseClick(button(cancelButton), Qt::LeftButton);
            break;
        case WayOut::Escape:
            QTest::keyClick(this->field(field), Qt::Key_Escape);
            break;
        case WayOut::CloseBox:
            dialog->close();
            break;
        }
    }
};

} // namespace quillon::uitest
