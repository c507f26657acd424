#include "ui/main/StartArguments.h"

#include <algorithm>
#include <array>

namespace quillon::ui {

namespace {

constexpr std::string_view kUsage =
    "Usage: quillon [FILE]\n"
    "Prepares the memory image of a target device from Intel HEX, S-record and\n"
    "binary files. With FILE, starts with File Load open and FILE picked, as a\n"
    "drop of the file does (an ELF, UF2 or DfuSe file opens Load As).\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end the options: what follows is FILE\n"
    "Qt's own options (-platform NAME, -style NAME or --style=NAME, -reverse, ...)\n"
    "are taken too.\n"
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

// Qt takes both "-style" and "--style".
std::string_view SingleDash(std::string_view option) {
    if (option.starts_with("--")) {
        option.remove_prefix(1);
    }
    return option;
}

bool TakesValue(std::string_view option) {
    option = SingleDash(option);
    return std::find(kQtOptionsWithValue.begin(), kQtOptionsWithValue.end(), option) !=
           kQtOptionsWithValue.end();
}

// Those Qt also reads with the value after "=": -style=fusion.
bool HasJoinedValue(std::string_view option) {
    option = SingleDash(option);
    const std::size_t equals = option.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view name = option.substr(0, equals);
    return name == "-style" || name == "-stylesheet";
}

} // namespace

StartArguments ReadStartArguments(std::span<const std::string_view> args) {
    StartArguments start;
    for (std::string_view a : args.first(QtArgumentCount(args))) {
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
            // Qt's options are single-dash words, also with two dashes.
            if (HasJoinedValue(a)) {
                continue;
            }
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

std::size_t QtArgumentCount(std::span<const std::string_view> args) {
    return static_cast<std::size_t>(std::find(args.begin(), args.end(), "--") - args.begin());
}

std::string_view StartUsageText() {
    return kUsage;
}

} // namespace quillon::ui
