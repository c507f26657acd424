#pragma once

#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// The Block Store dialog: fills a range of the image with one byte. A first
// address above the last fills around the end of the image.
class FrmStore : public ModalDialog {
    Q_OBJECT
  public:
    struct Fields {
        std::int64_t first = 0;
        std::int64_t last = 0;
        int data = 0;
    };
    // Block Store's checks of a first address, a last address and a data
    // field, in its order and with its messages; the address fields are
    // completed to 8 digits on the way. False once a message is shown.
    // Other fills of a range check their fields with this too.
    static bool CheckFields(UserMessages& messages, const BufferArea& image, QLineEdit* first,
                            QLineEdit* last, QLineEdit* data, Fields& out);

    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmStore(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    void store();

    AppContext& context_;

    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace quillon::ui
