#pragma once

#include "load/ParallelTextLoad.h"

namespace quillon::test {

// Puts the parallel reading's settings back when the test ends.
class TuningGuard {
  public:
    TuningGuard() : saved_(ParallelTextSettings()) {}
    ~TuningGuard() { ParallelTextSettings() = saved_; }
    TuningGuard(const TuningGuard&) = delete;
    TuningGuard& operator=(const TuningGuard&) = delete;

  private:
    ParallelTextTuning saved_;
};

} // namespace quillon::test
