#include "base/EndSignals.h"
#include "image/SharedState.h"
#include "save/InterruptCleanup.h"
#include "ui/AppIdentity.h"
#include "ui/FrmSumTool.h"
#include "ui/QtSettingsStore.h"
#include "ui/QtUserMessages.h"

#include <QApplication>
#include <csignal>
#include <memory>

int main(int argc, char* argv[]) {
    // A file size limit must end a save with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ending the program during a save must not leave the temporary file.
    quillon::InstallInterruptCleanup();
    // The threads Qt starts with the application hold those signals back, so
    // that they reach the main thread, where the saves run.
    auto held = std::make_unique<quillon::EndSignalsHeldBack>();
    QApplication app(argc, argv);
    held.reset();
    quillon::ui::ApplyAppIdentity();

    quillon::SharedState state;
    quillon::ui::QtSettingsStore settings;
    quillon::ui::QtUserMessages messages;
    quillon::ui::FrmSumTool window(state, settings, messages);
    if (!window.started()) {
        return 1;
    }
    window.show();
    return QApplication::exec();
}
