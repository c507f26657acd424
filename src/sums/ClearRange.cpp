/*
 * Calls NoteChanging while the old bytes are still in the buffer, then blanks, unmarks and logs
 * the range, in that order.
 */
#include "sums/ClearRange.h"

#include <cstring>

namespace quillon {

void ClearRange(SharedState& state, std::int64_t first, std::int64_t last) {
    state.Written.NoteChanging(first, last);
    std::memset(state.Buffer.At(first), kBlankByte, static_cast<std::size_t>(last - first + 1));
    state.Written.Unmark(first, last);
    state.Steps.Add(LoggedClear{first, last});
}

} // namespace quillon
