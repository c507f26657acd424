#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

// Where an Intel HEX file as WriteHexFile writes it is read differently by
// the common readers. Both come from the 02 records it writes for blocks 1
// to 15: an 04 record after them (objcopy adds the two bases, srec_cat and
// Python's intelhex let the last one stand), and a data record that runs
// across 64 KiB under an 02 base (srec_cat wraps it inside its segment,
// objcopy and intelhex read on).
enum class HexReadingRiskKind { LinearAfterSegment, RecordAcrossSegment };

struct HexReadingRisk {
    HexReadingRiskKind kind = HexReadingRiskKind::LinearAfterSegment;
    std::int64_t line = 0; // 1-based line of the record
};

// The first record of each hazard in a save of first..last (first <= last)
// with recordLength (1..FF) bytes a record, in the file's order; none when
// every reader reads the file alike.
std::vector<HexReadingRisk> FindHexReadingRisks(std::int64_t first, std::int64_t last,
                                                std::int64_t recordLength);
// The first of them.
std::optional<HexReadingRisk> FindHexReadingRisk(std::int64_t first, std::int64_t last,
                                                 std::int64_t recordLength);

// What the batch tool says about it, after "FILE:LINE: ".
const char* HexReadingRiskText(HexReadingRiskKind kind);

} // namespace quillon
