#include "app/batch/BatchReport.h"

#include "base/AddressText.h"
#include "base/Message.h"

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
    number_ = number;
    option_ = std::string(option);
}

void BatchReport::Warn(std::string_view text) {
    warnings_.Add(text);
}

void BatchReport::Fail(std::string_view text, std::string_view message, std::string_view detail) {
    std::optional<std::string>& slot = open_ ? error_ : runError_;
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
    if (!open_) {
        return;
    }
    JsonObject step;
    step.Add("number", static_cast<std::uint64_t>(number_)).Add("step", option_);
    std::string text = step.Text();
    if (!fields_.Empty()) {
        // The step's own fields go between its name and its warnings.
        text.pop_back();
        text += ',' + fields_.Text().substr(1);
    }
    JsonObject tail;
    tail.AddJson("warnings", warnings_.Text());
    if (error_) {
        tail.AddJson("error", *error_);
    }
    text.pop_back();
    text += ',' + tail.Text().substr(1);
    steps_.AddJson(text);
    open_ = false;
    fields_ = JsonObject();
    warnings_ = JsonArray();
    error_.reset();
}

std::string BatchReport::Document(int status) const {
    BatchReport copy = *this;
    copy.Close();
    JsonObject document = DocumentHead(status);
    if (copy.image_) {
        document.AddJson("image", *copy.image_);
    }
    document.AddJson("steps", copy.steps_.Text());
    if (copy.command_) {
        document.Add("command", *copy.command_);
    }
    if (copy.runError_) {
        document.AddJson("error", *copy.runError_);
    }
    return document.Text() + '\n';
}

std::string UsageErrorDocument(std::string_view error) {
    JsonObject document = DocumentHead(2);
    document.AddJson("steps", "[]");
    document.AddJson("error", ErrorJson(error, error, {}, 0, {}, {}));
    return document.Text() + '\n';
}

} // namespace quillon::batch
