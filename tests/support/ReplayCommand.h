#pragma once

#include "steps/CommandPrinter.h"
#include "support/Process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillon::test {

// Runs a printed quillon-batch command through /bin/sh, as a user pasting
// it would, with program as the quillon-batch it names and the steps more
// (each word quoted) added on a line of their own.
inline ProcessResult RunPrintedCommand(const std::string& program, std::string command,
                                       const std::vector<std::string>& more) {
    while (!command.empty() && command.back() == '\n') {
        command.pop_back();
    }
    if (!more.empty()) {
        command += " \\\n   ";
        for (const std::string& word : more) {
            command += ' ' + ShellQuoted(word);
        }
    }
    const std::string dir = std::filesystem::path(program).parent_path().string();
    return RunProcess({"/bin/sh", "-c", "PATH=" + ShellQuoted(dir) + ":\"$PATH\"\n" + command});
}

} // namespace quillon::test
