#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillon::ui {

// The desktop program's command line, read before anything of the window
// system starts: --help and --version must work without a display.
struct StartArguments {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    std::string file;  // opened in File Load at start; empty for none
    std::string error; // what is wrong, for Action::Usage
};

// args: the arguments after the program name, Qt's own options among them
// (-platform NAME, -style NAME, -reverse, ...), which are left to Qt.
StartArguments ReadStartArguments(std::span<const std::string_view> args);

// How many of args are Qt's to read: those before "--", which ends the
// options, so that a file named like one of Qt's options ("-platform")
// after it stays a file.
std::size_t QtArgumentCount(std::span<const std::string_view> args);

// What --help prints.
std::string_view StartUsageText();

} // namespace quillon::ui
