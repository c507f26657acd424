#pragma once

#include "image/BufferArea.h"
#include "support/Process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

// srec_cat and srec_info (package srecord) and a Python that has intelhex
// (package python3-intelhex). Tests that need one skip with a message when
// it is missing; CI installs both.
bool HaveSrecord();
// A Python interpreter that can import intelhex, or empty.
std::string IntelHexPython();
// A Python interpreter that can import crccheck (package python3-crccheck), or empty.
std::string CrcCheckPython();

#define QUILLON_REQUIRE_SRECORD()                                                                  \
    do {                                                                                           \
        if (!::quillon::test::HaveSrecord()) {                                                     \
            GTEST_SKIP() << "srec_cat and srec_info (package srecord) are not on PATH";            \
        }                                                                                          \
    } while (false)

#define QUILLON_REQUIRE_INTELHEX()                                                                 \
    do {                                                                                           \
        if (::quillon::test::IntelHexPython().empty()) {                                           \
            GTEST_SKIP() << "no python3 with the intelhex module (package python3-intelhex)";      \
        }                                                                                          \
    } while (false)

#define QUILLON_REQUIRE_CRCCHECK()                                                                 \
    do {                                                                                           \
        if (::quillon::test::CrcCheckPython().empty()) {                                           \
            GTEST_SKIP() << "no python3 with the crccheck module (package python3-crccheck)";      \
        }                                                                                          \
    } while (false)

// srec_cat's input format options.
inline constexpr std::string_view kSrecIntel = "-intel";
inline constexpr std::string_view kSrecMotorola = "-motorola";
inline constexpr std::string_view kSrecBinary = "-binary";

// "0x1234ABCD", the form srec_cat takes numbers in.
std::string SrecNumber(std::int64_t value);

struct DataRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const DataRange&) const = default;
};

// What srec_cat reads from file over first..last, holes filled with FF; empty
// when it fails (error then says why).
std::optional<std::string> SrecCatWindow(const std::string& file, std::string_view format,
                                         std::int64_t first, std::int64_t last, std::string& error);

// The data ranges srec_info finds in file; empty when it fails.
std::vector<DataRange> SrecInfoRanges(const std::string& file, std::string_view format,
                                      std::string& error);

// How Python's intelhex reads a HEX file: its data ranges, and the bytes of
// their hull (gaps FF). Empty ranges when it fails.
struct IntelHexReading {
    std::vector<DataRange> ranges;
    std::string bytes;
    std::string error;
};
IntelHexReading IntelHexRead(const std::string& file);

// Runs a Python snippet with intelhex at hand; args follow as sys.argv[1:].
ProcessResult RunIntelHexPython(const std::string& code, const std::vector<std::string>& args);

// The image bytes first..last.
std::string ImageBytes(const BufferArea& area, std::int64_t first, std::int64_t last);

// Index of the first byte where a and b differ (or the shorter length), as
// text for a failure message; empty when they are equal.
std::string FirstDifference(std::string_view a, std::string_view b, std::int64_t base);

} // namespace quillon::test
