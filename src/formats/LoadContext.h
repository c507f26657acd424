#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/Message.h"
#include "image/SharedState.h"

namespace quillon {

// What one call of the loader carries through its readers.
struct LoadContext {
    SharedState& state;
    MessageSink& sink;
    std::int64_t windowFirst;
    std::int64_t windowLast;
    std::string file;     // names the file in messages
    std::int64_t line = 0; // the line being read
    bool failed = false;

    // Sets ErrorFlag and shows the message. The two readers differ only in
    // whether the flag is set before or after the box; nothing observable
    // depends on it but the order seen by the sink.
    void Fail(MessageKind kind, std::string detail, bool flagFirst = true);
    void FormatError(std::string detail) { Fail(MessageKind::FormatError, std::move(detail)); }
    void SumError(unsigned expected, unsigned found);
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

} // namespace quillon
