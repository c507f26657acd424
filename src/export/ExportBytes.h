#pragma once

#include "export/ExportOptions.h"
#include "export/Exporter.h"
#include "image/BufferArea.h"
#include "load/ObjectFileLoader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon {

class InputBytes;

// The bytes of one output stream of an export: the range itself, or one
// lane of it, after any word swap. Stream byte j of lane k is byte
// ((j / W) * N + k) * W + j % W of the swapped range; swapping reverses the
// aligned words, which for a power of two is the offset XOR (width - 1).
class ExportBytes {
  public:
    ExportBytes(const BufferArea& image, const ExportOptions& o, int lane)
        : base_(image.At(o.first)), lanes_(o.lanes), width_(o.laneWidth), lane_(lane),
          swapMask_(o.swap - 1) {}

    bool Identity() const { return lanes_ == 1 && swapMask_ == 0; }

    // n bytes from stream offset off: straight from the image where the
    // stream is the range itself, else gathered into scratch.
    const std::uint8_t* Get(std::int64_t off, std::size_t n, std::uint8_t* scratch) const {
        if (Identity()) {
            return base_ + off;
        }
        CopyTo(off, n, scratch);
        return scratch;
    }

    void CopyTo(std::int64_t off, std::size_t n, std::uint8_t* out) const {
        if (Identity()) {
            std::copy(base_ + off, base_ + off + static_cast<std::int64_t>(n), out);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t j = off + static_cast<std::int64_t>(i);
            const std::int64_t source = ((j / width_) * lanes_ + lane_) * width_ + j % width_;
            out[i] = base_[source ^ swapMask_];
        }
    }

  private:
    const std::uint8_t* base_;
    std::int64_t lanes_;
    std::int64_t width_;
    std::int64_t lane_;
    std::int64_t swapMask_;
};

// Reads file back with the program's own loader into a scratch image and
// compares it with what was meant: the bytes, and that nothing else was
// placed. Empty when all agree; otherwise what differs. A reader's message
// goes to sink. copy: the file's bytes, where the file cannot be read again
// (standard output). progress hears of the read-back's load.
std::string VerifyExportedFile(const ExportBytes& bytes, const PlannedFile& file, LoadFormat format,
                               MessageSink& sink, const InputBytes* copy = nullptr,
                               WorkProgress* progress = nullptr);

} // namespace quillon
