#pragma once

#include "image/StepLog.h"

#include <string>
#include <string_view>

namespace quillon {

// word as a POSIX shell gives it back to a program, unchanged: as it is when
// it holds nothing the shell would read, else in single quotes.
std::string ShellQuoted(std::string_view word);

// The quillon-batch command that makes the image of log again: its range,
// then each step with its options, one a line, every line but the last
// ending in " \". Ends with a line end.
std::string CommandOf(const StepLog& log);

// One step of log as its line of CommandOf gives it, without the line's
// indent and continuation: "--load app.hex --offset -200".
std::string StepCommand(const LoggedStep& step, const StepLog& log);

} // namespace quillon
