#pragma once

#include "app/batch/BatchRunner.h"
#include "support/TempDir.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

struct BatchRun {
    int status = -1;
    std::string out;
    std::string err;

    // The first line written to stderr, without its line end.
    std::string firstErrLine() const { return err.substr(0, err.find('\n')); }
};

// Runs the batch front end in-process. An argument written "@name" stands
// for the file name inside dir.
inline BatchRun RunBatchArgs(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> expanded;
    expanded.reserve(args.size());
    for (const std::string& a : args) {
        expanded.push_back(a.starts_with('@') ? dir.file(a.substr(1)) : a);
    }
    std::vector<std::string_view> views(expanded.begin(), expanded.end());
    std::ostringstream out;
    std::ostringstream err;
    BatchRun run;
    run.status = batch::RunBatch(views, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace quillon::test
