#pragma once

#include "app/batch/JsonText.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {
struct Message;
}

namespace quillon::batch {

// "FIRST-LAST" as an object: {"first": "08000000", "last": "0800FFFF"}.
std::string RangeJson(std::int64_t first, std::int64_t last);

// What --json prints: the run as one document, filled step by step as the
// run goes. Each step object holds "number" and "step" (its option), then what
// the step found or did (Fields(), in the order the step adds them), then
// its "warnings" and, for the step that failed, its "error".
// quillon-batch.schema.json in data/ is its definition: a field added here
// is added there.
class BatchReport {
  public:
    void BeginStep(std::size_t number, std::string_view option);
    // What the current step found or did.
    JsonObject& Fields() { return fields_; }
    // A warning as the text says it, after "quillon-batch: warning: ";
    // one after the last step (of --print-command) is the document's own.
    void Warn(std::string_view text);
    // A failure, as its line says it after "quillon-batch: " (text), with its
    // parts. Only the first failure of a step is kept: later ones follow from it.
    void Fail(std::string_view text, std::string_view message, std::string_view detail);
    void Fail(std::string_view text, const Message& message, std::string_view note);
    void EndStep();

    void SetImage(std::int64_t first, std::int64_t last) { image_ = RangeJson(first, last); }
    void SetCommand(std::string command) { command_ = std::move(command); }

    // Writes the whole document, one line, once the run has ended. A failure
    // outside every step (a usage error, an image that cannot be had) is the
    // document's own "error". Written straight out: a compare's million
    // ranges are not copied again.
    void Write(std::ostream& out, int status);

  private:
    void Close();

    std::vector<std::string> steps_; // each step's object
    bool open_ = false;
    JsonObject fields_; // the open step's object: its number and name, then its fields
    JsonArray warnings_;
    JsonArray runWarnings_;
    std::optional<std::string> error_;
    std::optional<std::string> runError_;
    std::optional<std::string> image_;
    std::optional<std::string> command_;
};

// The document of a run that ended in a usage error.
std::string UsageErrorDocument(std::string_view error);

} // namespace quillon::batch
