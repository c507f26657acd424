/*
 * Saves the address range as raw bytes through a temporary file that takes the target's name only
 * at commit.
 */
#include "save/SafeFile.h"
#include "save/Writers.h"

#include <cstddef>

namespace quillon {

void WriteBinFile(SharedState& state, MessageSink& sink, const std::string& filePath) {
    SafeFile out(filePath);
    if (!OpenOrReport(out, state, sink, filePath)) {
        return;
    }
    // Both ends are included: 0x100 to 0x1FF writes 256 bytes.
    out.Write(state.Buffer.At(state.SaveFirstAddr),
              static_cast<std::size_t>(state.SaveLastAddr - state.SaveFirstAddr + 1));
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
