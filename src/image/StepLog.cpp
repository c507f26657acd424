/*
 * Collects load paths by comparing exact text with those already found, so two spellings of one
 * file are both listed.
 */
#include "image/StepLog.h"

#include <algorithm>

namespace quillon {

std::vector<std::string> StepLog::Files() const {
    std::vector<std::string> files;
    for (const LoggedStep& step : steps_) {
        if (const auto* load = std::get_if<LoggedLoad>(&step)) {
            if (std::find(files.begin(), files.end(), load->path) == files.end()) {
                files.push_back(load->path);
            }
        }
    }
    return files;
}

} // namespace quillon
