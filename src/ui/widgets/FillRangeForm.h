#pragma once

#include "base/SettingsStore.h"
#include "entry/FieldChecks.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/DialogWidgets.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QString;

namespace quillon::ui {

class ModalDialog;

// The settings a range-and-byte dialog opens with and remembers.
struct FillRangeKeys {
    SettingKey first;
    SettingKey last;
    SettingKey data;
};

// The controls of a dialog that takes a range and one byte (Block Store,
// Fill Gaps): first and last address, the byte, the action button and
// Cancel. The dialog connects the buttons itself.
struct FillRangeForm {
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
};

// Builds and lays out the form in dialog, with action as the default
// button's caption and Cancel as its cancel button, fills the fields from
// keys (else the buffer's range and 00) and puts the focus on the first
// address.
FillRangeForm BuildFillRangeForm(ModalDialog& dialog, AppContext& context, const QString& action,
                                 const FillRangeKeys& keys, FieldFont font);

// Reads the form's fields into texts and checks them as a fill's range and
// byte, showing the addresses the check completed; on a failure shows its
// message and returns false.
bool CheckFillRangeForm(const FillRangeForm& form, AppContext& context, FillText& texts,
                        FillValues& values);

} // namespace quillon::ui
