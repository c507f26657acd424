#pragma once

#include <string>
#include <vector>

namespace quillon::test {

struct ProcessResult {
    int status = -1; // the exit status; -1 when the program could not be run or was killed
    std::string out;
    std::string err;
    long peakKiB = 0; // the program's maximum resident set
};

// Runs argv[0] (found on PATH when it has no slash) with the other arguments
// passed as they are, no shell in between, and collects its output.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& name);

} // namespace quillon::test
