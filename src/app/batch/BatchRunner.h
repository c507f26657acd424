#pragma once

#include "app/batch/BatchCommand.h"

#include <iosfwd>
#include <span>
#include <string_view>

namespace quillon::batch {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitStepFailed = 1;
inline constexpr int kExitUsage = 2;
// Every step succeeded and a compare found the image and its file differ.
inline constexpr int kExitDifferent = 3;

// Runs the steps on one image, printing what --sum and --dump show to out and
// a failed step's message to err. Returns the exit status.
int RunCommand(const Command& command, std::ostream& out, std::ostream& err);

// The whole program: parses args (those after the program name) and runs them.
int RunBatch(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace quillon::batch
