#include "save/HexReadingRisk.h"

#include <algorithm>

namespace quillon {

namespace {

constexpr std::int64_t kBlockSize = 0x10000;
constexpr std::int64_t kFirstLinearBlock = 16; // as the writer chooses 04 over 02

} // namespace

// Walks the records as the writer lays them out, without formatting them:
// only the first 1 MiB can hold 02 records, so the walk ends at most there.
std::vector<HexReadingRisk> FindHexReadingRisks(std::int64_t first, std::int64_t last,
                                                std::int64_t recordLength) {
    std::vector<HexReadingRisk> risks;
    bool across = false; // a record across 64 KiB was found
    std::int64_t line = 0;
    std::int64_t block = first / kBlockSize;
    bool segmentBase = false; // an 02 record has been written
    if (block != 0) {
        ++line;
        segmentBase = block < kFirstLinearBlock;
    }
    for (std::int64_t address = first; address <= last; address += recordLength) {
        if (address / kBlockSize == block + 1) {
            ++block;
            ++line;
            if (block >= kFirstLinearBlock) {
                if (segmentBase) {
                    risks.push_back({HexReadingRiskKind::LinearAfterSegment, line});
                }
                return risks;
            }
            segmentBase = true;
        }
        if (block >= kFirstLinearBlock) {
            return risks; // 04 records alone from here on
        }
        ++line;
        const std::int64_t count = std::min(recordLength, last - address + 1);
        if (!across && segmentBase && address % kBlockSize + count > kBlockSize) {
            risks.push_back({HexReadingRiskKind::RecordAcrossSegment, line});
            across = true;
        }
    }
    return risks;
}

std::optional<HexReadingRisk> FindHexReadingRisk(std::int64_t first, std::int64_t last,
                                                 std::int64_t recordLength) {
    const std::vector<HexReadingRisk> risks = FindHexReadingRisks(first, last, recordLength);
    if (risks.empty()) {
        return std::nullopt;
    }
    return risks.front();
}

const char* HexReadingRiskText(HexReadingRiskKind kind) {
    switch (kind) {
    case HexReadingRiskKind::LinearAfterSegment:
        return "an 04 record after 02 records, which readers take differently: objcopy adds the "
               "two bases, srec_cat and Python's intelhex let the last one stand; --export writes "
               "a file they all read alike";
    case HexReadingRiskKind::RecordAcrossSegment:
        return "a data record across a 64 KiB boundary after an 02 record, which readers take "
               "differently: srec_cat wraps it inside its segment, objcopy and Python's intelhex "
               "read on; --export writes a file they all read alike";
    }
    return "";
}

} // namespace quillon
