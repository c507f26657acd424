#include "load/RecordPlacement.h"

namespace quillon {

void RecordPlacement::PutOutsideRun(const Landing& l, const std::uint8_t* data, std::int64_t line) {
    // A record running on over the earlier range of the run: compared
    // against it, then placed, without touching the set.
    const std::int64_t last = l.start + l.count - 1;
    if (overActive_ && l.count > 0 && l.start == runEnd_ + 1 && last <= over_.last) {
        written_->CompareOver(image_.At(l.start), data + l.skip, l.start, l.count, Source(),
                              RangeLine(line), over_);
        FollowSegment(l.start, l.count, line);
        PlaceBytes(image_.At(l.start), data + l.skip, static_cast<std::size_t>(l.count));
        runEnd_ = last;
        runLastLine_ = line;
        return;
    }
    // A record just below the run, over nothing written (records running
    // downwards): the run grows down, and the record's lines are noted at
    // once, the run's segment (which runs up) first.
    if (l.count == 0 && l.start == runDownEnd_ + 1 && runLastLine_ == runDownLine_) {
        runLastLine_ = line; // a record without bytes where the last one ended
        return;
    }
    if (l.count > 0 && ExtendsRunDown(l.start, l.count)) {
        FlushSegment();
        PlaceBytes(image_.At(l.start), data + l.skip, static_cast<std::size_t>(l.count));
        runFirst_ = l.start;
        runDownEnd_ = last;
        runDownLine_ = line;
        runFirstLine_ = std::min(runFirstLine_, line);
        runLastLine_ = std::max(runLastLine_, line);
        FollowDownSegment(l.start, l.count, line);
        return;
    }
    Write(l.start, static_cast<std::size_t>(l.count), line, [&](std::uint8_t* dst, std::size_t n) {
        PlaceBytes(dst, data + l.skip, n);
        return n;
    });
}

} // namespace quillon
