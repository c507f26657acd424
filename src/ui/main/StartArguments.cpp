#include "ui/main/StartArguments.h"

#include <algorithm>
#include <array>

namespace quillon::ui {

namespace {

constexpr std::string_view kUsage =
    "Usage: quillon [FILE]\n"
    "Prepares the memory image of a target device from Intel HEX, S-record and\n"
    "binary files. With FILE, starts with File Load open and FILE picked, as a\n"
    "drop of the file does (an ELF file opens Load ELF).\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are taken too.\n"
    "The command-line tool on the same engine is quillon-batch.\n";

// Qt's options that take the next argument as their value.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle",    "-display",
    "-geometry",        "-style",
    "-stylesheet",      "-session",
    "-title",           "-name",
};

bool TakesValue(std::string_view option) {
    // Qt takes both "-style" and "--style".
    if (option.starts_with("--")) {
        option.remove_prefix(1);
    }
    return std::find(kQtOptionsWithValue.begin(), kQtOptionsWithValue.end(), option) !=
           kQtOptionsWithValue.end();
}

} // namespace

StartArguments ReadStartArguments(std::span<const std::string_view> args) {
    StartArguments start;
    for (std::string_view a : args) {
        if (a == "-h" || a == "--help") {
            start.action = StartArguments::Action::Help;
            return start;
        }
        if (a == "-V" || a == "--version") {
            start.action = StartArguments::Action::Version;
            return start;
        }
    }
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.size() > 1 && a.front() == '-') {
            // Qt's options are single-dash words; --name=value forms too.
            if (TakesValue(a)) {
                ++i;
                if (i == args.size()) {
                    start.action = StartArguments::Action::Usage;
                    start.error = std::string(a) + " needs a value";
                    return start;
                }
                continue;
            }
            if (a.starts_with("--")) {
                start.action = StartArguments::Action::Usage;
                start.error = "unknown option '" + std::string(a) + "'";
                return start;
            }
            continue; // one of Qt's flags; Qt warns of those it does not know
        }
        if (!start.file.empty()) {
            start.action = StartArguments::Action::Usage;
            start.error = "one FILE at most";
            return start;
        }
        start.file = std::string(a);
    }
    return start;
}

std::string_view StartUsageText() {
    return kUsage;
}

} // namespace quillon::ui
