#include "base/EndSignals.h"
#include "image/SharedState.h"
#include "save/InterruptCleanup.h"
#include "ui/main/FrmSumTool.h"
#include "ui/main/StartArguments.h"
#include "ui/widgets/AppIdentity.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/QtSettingsStore.h"
#include "ui/widgets/QtUserMessages.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#ifndef QUILLON_VERSION
#define QUILLON_VERSION "unknown"
#endif

namespace {

constexpr int kExitUsage = 2;

// --help, --version and a command line that is wrong are answered before the
// window system is asked for, so that they work without a display. Returns
// the exit status, or -1 to go on.
int AnswerWithoutWindows(const quillon::ui::StartArguments& start) {
    using Action = quillon::ui::StartArguments::Action;
    switch (start.action) {
    case Action::Help:
        std::cout << quillon::ui::StartUsageText();
        return 0;
    case Action::Version:
        std::cout << "quillon " << QUILLON_VERSION << '\n';
        return 0;
    case Action::Usage:
        std::cerr << "quillon: " << start.error << "\nTry 'quillon --help'.\n";
        return kExitUsage;
    case Action::Run:
        break;
    }
    struct stat info {};
    if (!start.file.empty()) {
        if (stat(start.file.c_str(), &info) != 0) {
            std::cerr << "quillon: " << start.file << ": " << std::strerror(errno) << '\n';
            return kExitUsage;
        }
        if (!S_ISREG(info.st_mode)) {
            std::cerr << "quillon: " << start.file << ": not a file\n";
            return kExitUsage;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const quillon::ui::StartArguments start = quillon::ui::ReadStartArguments(args);
    if (const int status = AnswerWithoutWindows(start); status >= 0) {
        return status;
    }
    // A file size limit must end a save with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ending the program during a save must not leave the temporary file.
    quillon::InstallInterruptCleanup();
    // The threads Qt starts with the application hold those signals back, so
    // that they reach the main thread, where the saves run.
    auto held = std::make_unique<quillon::EndSignalsHeldBack>();
    // Qt reads its options up to "--" only: what follows is the file.
    int qtArgc = argc > 0 ? 1 + static_cast<int>(quillon::ui::QtArgumentCount(args)) : 0;
    QApplication app(qtArgc, argv);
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
    if (!start.file.empty()) {
        // Once the window is up, as a drop of the file opens its dialog.
        const QString path = QFile::decodeName(start.file.c_str());
        QTimer::singleShot(0, &window, [&window, path] {
            quillon::ui::OpenDrop(window.context(), quillon::ui::ChooseFile(path));
        });
    }
    return QApplication::exec();
}
