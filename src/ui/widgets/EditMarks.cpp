/*
 * Keeps edited addresses as inclusive spans that neither overlap nor touch when added. Edited
 * joins spans and Saved cuts them, while the queries also ask the image's written ranges whether
 * an edit is still there; undo therefore needs no call into this class.
 */
#include "ui/widgets/EditMarks.h"

#include "patch/EditBytes.h"

#include <algorithm>

namespace quillon::ui {

namespace {

bool IsEdit(const WrittenRanges& written, const WrittenRange& r) {
    return r.source != kNoSource && written.Source(r.source).kind == SourceKind::Operation &&
           written.Source(r.source).name == kEditSource;
}

} // namespace

// Spans that overlap or adjoin the new one are absorbed into it: with 10..19 and 30..39 held,
// Edited(20, 29) leaves the single span 10..39.
void EditMarks::Edited(std::int64_t first, std::int64_t last) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& [a, b] : spans_) {
        if (b + 1 < first || a > last + 1) {
            out.emplace_back(a, b);
        } else {
            first = std::min(first, a);
            last = std::max(last, b);
        }
    }
    out.emplace_back(first, last);
    std::sort(out.begin(), out.end());
    spans_ = std::move(out);
}

// Saving the middle splits a span: 10..19 after Saved(13, 15) becomes 10..12 and 16..19.
void EditMarks::Saved(std::int64_t first, std::int64_t last) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& [a, b] : spans_) {
        if (a < first) {
            out.emplace_back(a, std::min(b, first - 1));
        }
        if (b > last) {
            out.emplace_back(std::max(a, last + 1), b);
        }
    }
    spans_ = std::move(out);
}

bool EditMarks::Marked(const WrittenRanges& written, std::int64_t address) const {
    // The binary search relies on the spans being sorted and apart.
    const auto it = std::partition_point(spans_.begin(), spans_.end(),
                                         [&](const auto& s) { return s.second < address; });
    if (it == spans_.end() || it->first > address) {
        return false;
    }
    const std::size_t i = written.FirstEndingAtOrAfter(address);
    const std::vector<WrittenRange>& ranges = written.Ranges();
    return i < ranges.size() && ranges[i].first <= address && IsEdit(written, ranges[i]);
}

bool EditMarks::Any(const WrittenRanges& written) const {
    const std::vector<WrittenRange>& ranges = written.Ranges();
    for (const auto& [a, b] : spans_) {
        // Visits just the written ranges that overlap a..b, stopping at the first edit.
        for (std::size_t i = written.FirstEndingAtOrAfter(a);
             i < ranges.size() && ranges[i].first <= b; ++i) {
            if (IsEdit(written, ranges[i])) {
                return true;
            }
        }
    }
    return false;
}

} // namespace quillon::ui
