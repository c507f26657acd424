#pragma once

#include <cstdint>

namespace quillon {

// How long work (an export, a compare) tells how far it has got and learns
// whether to go on. Called now and then from the thread that called the
// work, never from the pool's workers.
class WorkProgress {
  public:
    virtual ~WorkProgress() = default;
    // done of total units so far (total 0: how much is left is not known);
    // false asks the work to stop as soon as it can.
    virtual bool Going(std::int64_t done, std::int64_t total) = 0;
};

} // namespace quillon
