/*
 * Answers questions about logged steps: which files their loads read, how a step is named for
 * undo, and about how much memory it takes. Naming and sizing visit the variant and choose at
 * compile time by the type or members of the step it holds. UndoHistory draws on both, for the
 * names it shows and for the cost it sets against its limit.
 */
#include "image/StepLog.h"

#include <algorithm>
#include <type_traits>

namespace quillon {

std::vector<std::string> StepLog::Files() const {
    std::vector<std::string> files;
    for (const LoggedStep& step : steps_) {
        if (const auto* load = std::get_if<LoggedLoad>(&step)) {
            // Paths are compared as text, so one file reached by two spellings is listed twice.
            // The linear search keeps the order of first loading.
            if (std::find(files.begin(), files.end(), load->path) == files.end()) {
                files.push_back(load->path);
            }
        }
    }
    return files;
}

std::string StepName(const LoggedStep& step) {
    return std::visit(
        [](const auto& s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, LoggedLoad>) {
                // Keeps what follows the last slash: "/tmp/fw/app.hex" gives "Load app.hex", and a
                // path without a slash is used whole.
                const std::size_t slash = s.path.find_last_of('/');
                return "Load " + (slash == std::string::npos ? s.path : s.path.substr(slash + 1));
            } else if constexpr (std::is_same_v<T, LoggedBlockStore>) {
                return "Block Store";
            } else if constexpr (std::is_same_v<T, LoggedFillGaps>) {
                return "Fill Gaps";
            } else if constexpr (std::is_same_v<T, LoggedChecksumStore>) {
                return "Checksum Store";
            } else if constexpr (std::is_same_v<T, LoggedPutBytes> ||
                                 std::is_same_v<T, LoggedPutNumber> ||
                                 std::is_same_v<T, LoggedPutString>) {
                return "Put";
            } else if constexpr (std::is_same_v<T, LoggedPatternFill>) {
                return "Pattern Fill";
            } else {
                // A new kind added to LoggedStep stops the build here until it gets a name of its
                // own.
                static_assert(std::is_same_v<T, LoggedClear>);
                return "Clear Range";
            }
        },
        step);
}

std::size_t StepMemory(const LoggedStep& step) {
    // The strings and byte lists a step carries, whatever its kind.
    return sizeof(LoggedStep) + std::visit(
                                    [](const auto& s) -> std::size_t {
                                        std::size_t n = 0;
                                        // Members are found by name, so a step kind that keeps its
                                        // data under another name adds nothing beyond sizeof.
                                        // Capacity is counted rather than size, because that is
                                        // what the heap holds.
                                        if constexpr (requires { s.path.capacity(); }) {
                                            n += s.path.capacity() + s.format.capacity();
                                        }
                                        if constexpr (requires { s.algorithm.capacity(); }) {
                                            n += s.algorithm.capacity();
                                        }
                                        if constexpr (requires { s.bytes.capacity(); }) {
                                            n += s.bytes.capacity();
                                        }
                                        if constexpr (requires { s.pattern.capacity(); }) {
                                            n += s.pattern.capacity();
                                        }
                                        if constexpr (requires { s.text.capacity(); }) {
                                            n += s.text.capacity();
                                        }
                                        return n;
                                    },
                                    step);
}

} // namespace quillon
