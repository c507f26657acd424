#pragma once

#include "image/WrittenRanges.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quillon::ui {

// The bytes typed or pasted into the Hex View that no save or export has
// covered since: the view marks them. A byte counts only while the image
// still holds an edit there, so that an undone edit loses its mark and a
// redone one finds it again.
class EditMarks {
  public:
    // first..last were edited.
    void Edited(std::int64_t first, std::int64_t last);
    // first..last went into a file.
    void Saved(std::int64_t first, std::int64_t last);
    // Every mark gone (a new image).
    void Clear() { spans_.clear(); }

    // Whether address holds an edit not saved, by written's ranges.
    bool Marked(const WrittenRanges& written, std::int64_t address) const;
    // Whether any byte is so.
    bool Any(const WrittenRanges& written) const;

  private:
    // Apart and in address order.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans_;
};

} // namespace quillon::ui
