#pragma once

#include "base/Message.h"
#include "image/SharedState.h"
#include "load/LoadWarning.h"
#include "load/RecordPlacement.h"
#include "records/RecordDefect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// The detail of "File Read Error!" for a file whose end is not where its size
// said when the load began.
inline constexpr const char* kChangedWhileRead = "the file changed while it was read";

// What one call of the loader carries through its readers.
struct LoadContext {
    SharedState& state;
    MessageSink& sink;
    RecordPlacement& placement;
    std::string file;      // names the file in messages
    std::int64_t line = 0; // the line being read
    bool failed = false;
    std::vector<LoadWarning> warnings;
    bool damageTold = false; // of a damaged record skipped

    // Sets ErrorFlag and shows the message. The two readers differ only in
    // whether the flag is set before or after the box; nothing observable
    // depends on it but the order seen by the sink.
    void Fail(MessageKind kind, std::string detail, bool flagFirst = true);
    void FormatError(const LineDefect& defect, bool flagFirst = true) {
        Fail(MessageKind::FormatError, DefectDetail(defect), flagFirst);
    }
    void SumError(unsigned expected, unsigned found, bool flagFirst = true);
    // A warning about the line being read (0: the file).
    void Warn(std::string text) { warnings.push_back({line, std::move(text)}); }
    // The first record of the file that is skipped although damaged, why,
    // at line; later ones are not told.
    void SkippedDamaged(std::int64_t at, const std::string& why) {
        if (!damageTold && !why.empty()) {
            warnings.push_back({at, "skipped a damaged record (" + why + ")"});
            damageTold = true;
        }
    }

    // Tells state.Progress, if any, that done of total bytes are read (total
    // 0: not known). False when it asks to stop: the load then ends as a
    // failed one, without a message of its own.
    bool Going(std::int64_t done, std::int64_t total) {
        if (state.Progress == nullptr || state.Progress->Going(done, total)) {
            return true;
        }
        failed = true;
        state.ErrorFlag = kErrorSet;
        return false;
    }
};

} // namespace quillon
