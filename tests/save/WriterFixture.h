#pragma once

#include "image/SharedState.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"
#include "support/TestImage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quillon::test {

// An image, a save range and a directory to write into.
class WriterFixture {
  protected:
    // A blank image (every byte FF) or one holding PatternByte.
    void SetImage(std::int64_t first, std::int64_t last, bool pattern = true) {
        state.Buffer = MakeImage(first, last);
        if (pattern) {
            FillPattern(state.Buffer);
        }
    }
    void SetRange(std::int64_t first, std::int64_t last, std::int64_t recordLength = 0x10) {
        state.SaveFirstAddr = first;
        state.SaveLastAddr = last;
        state.SaveRecordLength = recordLength;
    }

    TempDir dir;
    SharedState state;
    RecordingSink sink{&state};
};

// A golden-file row: the image, the saved range and the record length.
struct GoldenCase {
    const char* name;
    std::int64_t imageFirst;
    std::int64_t imageLast;
    std::int64_t first;
    std::int64_t last;
    std::int64_t recordLength;
};
inline void PrintTo(const GoldenCase& row, std::ostream* os) {
    *os << row.name;
}

} // namespace quillon::test
