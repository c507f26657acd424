/*
 * Builds the JSON document of a run from one object per step. While a step is open, warnings and
 * failures go to it; otherwise they go to the document itself. Closing a step turns its object
 * into finished text, and the final write sets these texts between a head and a tail.
 */
#include "app/batch/BatchReport.h"

#include "base/AddressText.h"
#include "base/Message.h"

#include <ostream>

#ifndef QUILLON_VERSION
#define QUILLON_VERSION "unknown"
#endif

namespace quillon::batch {

namespace {

std::string ErrorJson(std::string_view text, std::string_view message, std::string_view file,
                      std::int64_t line, std::string_view detail, std::string_view note) {
    JsonObject error;
    error.Add("text", text).Add("message", message);
    if (!file.empty()) {
        error.Add("file", file);
    }
    // Callers with no line to name pass 0, which leaves the field out.
    if (line > 0) {
        error.Add("line", line);
    }
    if (!detail.empty()) {
        error.Add("detail", detail);
    }
    if (!note.empty()) {
        error.Add("note", note);
    }
    return error.Text();
}

JsonObject DocumentHead(int status) {
    JsonObject document;
    document.Add("version", QUILLON_VERSION);
    document.Add("status", status);
    return document;
}

} // namespace

std::string RangeJson(std::int64_t first, std::int64_t last) {
    return JsonObject().Add("first", AddressToHex(first)).Add("last", AddressToHex(last)).Text();
}

void BatchReport::BeginStep(std::size_t number, std::string_view option) {
    Close();
    open_ = true;
    fields_.Add("number", static_cast<std::uint64_t>(number)).Add("step", option);
}

void BatchReport::Warn(std::string_view text) {
    (open_ ? warnings_ : runWarnings_).Add(text);
}

void BatchReport::Fail(std::string_view text, std::string_view message, std::string_view detail) {
    std::optional<std::string>& slot = open_ ? error_ : runError_;
    // The run and the open step have separate slots, so a failure in one does not hide a failure
    // in the other.
    if (!slot) {
        slot = ErrorJson(text, message, {}, 0, detail, {});
    }
}

void BatchReport::Fail(std::string_view text, const Message& message, std::string_view note) {
    std::optional<std::string>& slot = open_ ? error_ : runError_;
    if (!slot) {
        slot = ErrorJson(text, message.text, message.file, message.line, message.detail, note);
    }
}

void BatchReport::EndStep() {
    Close();
}

void BatchReport::Close() {
    // BeginStep, EndStep and Write all come here, so a step that failed before its EndStep is
    // still kept, and a repeated call adds nothing.
    if (!open_) {
        return;
    }
    fields_.Add("warnings", warnings_);
    if (error_) {
        fields_.AddJson("error", *error_);
    }
    // fields_ is not reset below as the others are: the next step relies on Release() leaving it
    // empty.
    steps_.push_back(fields_.Release());
    open_ = false;
    warnings_ = JsonArray();
    error_.reset();
}

void BatchReport::Write(std::ostream& out, int status) {
    Close();
    JsonObject head = DocumentHead(status);
    if (image_) {
        head.AddJson("image", *image_);
    }
    std::string text = head.Release();
    // The head's closing brace becomes the comma before the steps: with status 0, "0}" ends as
    // "0,".
    text.back() = ',';
    out << text << "\"steps\":[";
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        out << (i > 0 ? "," : "") << steps_[i];
    }
    out << ']';
    JsonObject tail;
    if (command_) {
        tail.Add("command", *command_);
    }
    if (!runWarnings_.Empty()) {
        tail.Add("warnings", runWarnings_);
    }
    if (runError_) {
        tail.AddJson("error", *runError_);
    }
    if (!tail.Empty()) {
        text = tail.Release();
        // The tail's opening brace becomes the comma after the steps, and its closing brace ends
        // the document. An empty tail would give ",}", hence the other branch.
        text.front() = ',';
        out << text;
    } else {
        out << '}';
    }
    out << '\n';
}

std::string UsageErrorDocument(std::string_view error) {
    JsonObject document = DocumentHead(2);
    document.AddJson("steps", "[]");
    document.AddJson("error", ErrorJson(error, error, {}, 0, {}, {}));
    return document.Text() + '\n';
}

} // namespace quillon::batch
