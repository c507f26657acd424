#pragma once

#include "image/Message.h"
#include "image/SharedState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quillon {

// What one call of the loader carries through its readers.
struct LoadContext {
    SharedState& state;
    MessageSink& sink;
    std::int64_t windowFirst;
    std::int64_t windowLast;
    std::string file;      // names the file in messages
    std::int64_t line = 0; // the line being read
    bool failed = false;
    SourceId source = kNoSource; // this load's in the written ranges, once it places a byte
    // The run of bytes placed last, not yet in the written ranges: records
    // that follow on one another over addresses nothing had written (below
    // runLimit) only extend it, which keeps the noting off the hot path.
    std::int64_t runFirst = 0;
    std::int64_t runEnd = -2;
    std::int64_t runLimit = 0;
    std::int64_t runFirstLine = 0;
    std::int64_t runLastLine = 0;
    bool tracking = state.Written.Tracking();

    ~LoadContext() { FlushRun(); }

    // Sets ErrorFlag and shows the message. The two readers differ only in
    // whether the flag is set before or after the box; nothing observable
    // depends on it but the order seen by the sink.
    void Fail(MessageKind kind, std::string detail, bool flagFirst = true);
    void FormatError(std::string detail) { Fail(MessageKind::FormatError, std::move(detail)); }
    void SumError(unsigned expected, unsigned found);

    // Every byte run a load puts in the image goes through here: the bytes
    // are noted as written by this file and line (with any overlap of bytes
    // written before) and then placed.
    inline void Place(std::int64_t start, const std::uint8_t* bytes, std::size_t n);
    // The same for a run already read into the image (binary files read
    // straight into place where nothing was written before).
    void MarkPlaced(std::int64_t start, std::int64_t end);
    void FlushRun();
    // Place for a record that does not extend the run.
    void NoteOutsideRun(std::int64_t start, const std::uint8_t* bytes, std::size_t n);
    SourceId Source() {
        if (source == kNoSource) {
            source = state.Written.AddSource(SourceKind::File, file);
        }
        return source;
    }
};

// Where a record's bytes go: addresses start..end, beginning with the
// record's data byte number skip. outside: nothing of it reaches the window.
struct Placement {
    bool outside = true;
    std::int64_t start = 0;
    std::int64_t end = -1;
    std::int64_t skip = 0;
};

Placement PlaceInWindow(std::int64_t addr, std::int64_t lastDataAddr, std::int64_t windowFirst,
                        std::int64_t windowLast);

std::string HexByteText(unsigned value);

// The detail of a Format Error for a character that is not a hex digit.
std::string NotHexDetail(int column);

// Copies a record's n (at most 255) bytes into the image. Most records are
// short: fixed-size moves, overlapping at the end, beat a call to memcpy.
inline void PlaceBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            std::memcpy(dst + i, src + i, 16);
        }
        if (i < n) {
            std::memcpy(dst + n - 16, src + n - 16, 16);
        }
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = src[i];
        }
    }
}

inline void LoadContext::Place(std::int64_t start, const std::uint8_t* bytes, std::size_t n) {
    if (tracking) {
        const std::int64_t end = start + static_cast<std::int64_t>(n) - 1;
        if (start == runEnd + 1 && end < runLimit) {
            runEnd = end;
            runLastLine = line;
        } else {
            NoteOutsideRun(start, bytes, n);
        }
    }
    PlaceBytes(state.Buffer.At(start), bytes, n);
}

} // namespace quillon
