#pragma once

#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

// An image of 00000000-0007FFFF and a directory to put files in.
class LoaderFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(CreateImage(state.Buffer, 0, 0x7FFFF)); }

    // Writes content as name and loads it through the window with offset.
    void Load(std::string_view name, std::string_view content, std::int64_t windowFirst = 0,
              std::int64_t windowLast = 0x7FFFF, std::int64_t offset = 0) {
        state.LoadFilePath = dir.write(name, content);
        LoadPath(name, windowFirst, windowLast, offset);
    }
    void LoadPath(std::string_view name, std::int64_t windowFirst = 0,
                  std::int64_t windowLast = 0x7FFFF, std::int64_t offset = 0) {
        state.LoadOffset = offset;
        outcome = LoadObjectFile(state, sink, windowFirst, windowLast, name);
    }

    // The image bytes at address..address+count-1 as upper-case hex.
    std::string Hex(std::int64_t address, std::int64_t count) const;
    // Addresses of bytes that are not FF, as a sorted list of [first, last] runs.
    std::vector<std::pair<std::int64_t, std::int64_t>> WrittenRuns() const;

    SharedState state;
    RecordingSink sink{&state};
    TempDir dir;
    LoadNotes outcome; // of the last load
};

// ":LLAAAATT<data>CC" with a correct checksum.
std::string IntelHexLine(int type, unsigned address, std::string_view dataHex);
// "Sn<count><address><data><checksum>" with a correct checksum.
std::string SRecordLine(int kind, std::uint32_t address, std::string_view dataHex);

} // namespace quillon::test
