#pragma once

#include "base/Message.h"
#include "base/WorkProgress.h"
#include "export/ExportOptions.h"
#include "image/SharedState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// Writes a range of the image as files that the common readers all read to
// the same bytes: one kind of HEX base record and no record across 64 KiB,
// one S-record type with its matching end record. Beside the File Save
// writers, which keep writing what they always wrote.

// A run of bytes of one output stream (a lane, or the whole range), as
// offsets from the stream's first byte.
struct StreamSpan {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    bool operator==(const StreamSpan&) const = default;
};

// One file an export writes.
struct PlannedFile {
    std::string path;
    int lane = 0;
    std::int64_t fileBase = 0;     // the file address of stream offset 0
    std::vector<StreamSpan> spans; // what the file holds, ascending, apart
    int addressBytes = 0;          // S-records: 2 (S1), 3 (S2) or 4 (S3)
    std::int64_t streamSize = 0;   // the bytes of the stream (the range, or its lane)
    std::string symbol;            // C: the objects' name

    std::int64_t FirstAddress() const { return fileBase + spans.front().lo; }
    std::int64_t LastAddress() const { return fileBase + spans.back().hi; }
    std::int64_t DataBytes() const;
};

// What an export will write, every choice checked against the image: either
// a refusal (error, nothing to write) or the files.
struct ExportPlan {
    std::string error;
    ExportOptions options;
    std::vector<PlannedFile> files;
    std::vector<std::string> warnings;
};

// path: the file the user named; lanes and BIN's written ranges add
// "-LANE" and "-FIRST" before its extension. The plan holds no reference to
// state, but WriteExport needs the same image unchanged.
ExportPlan PlanExport(const SharedState& state, const ExportOptions& options,
                      const std::string& path);

struct ExportedFile {
    std::string path;
    std::int64_t first = 0; // the file's range in its own addresses
    std::int64_t last = 0;
    std::int64_t bytes = 0; // data bytes it holds
};

struct ExportResult {
    std::vector<ExportedFile> files; // those written, in order
    // "FILE: verified N bytes", one a file, with options.verify.
    std::vector<std::string> verified;
    // A write failure (shown through the sink) or a failed read-back
    // (error says what differs).
    bool failed = false;
    std::string error;
    // Stopped at the progress' asking: the file being written was left out
    // and its old file, if any, is as it was; the files before it stay.
    bool cancelled = false;
};

// Writes the files of plan (which has no error), each through a safe file,
// and with verify reads each back into a scratch image. Stops at the first
// failure; the files written before it stay. progress, when given, hears of
// the data bytes written and can stop the export while a file is written
// (a file's read-back, once it is in place, is not cut short).
ExportResult WriteExport(const SharedState& state, const ExportPlan& plan, MessageSink& sink,
                         WorkProgress* progress = nullptr);

// First to last written byte of the image; nothing when nothing is written.
struct WrittenSpanRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
std::optional<WrittenSpanRange> WrittenSpan(const WrittenRanges& written);

// The name of file for the extension rule: path with "-" + suffix put
// before its extension (the text after the last "." of the file name).
std::string NameWithSuffix(const std::string& path, const std::string& suffix);

} // namespace quillon
