#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// Sets runs of bytes to one value with stores that go past the caches, where
// the processor has them: for fills far larger than the caches, in pieces
// too small for memset to choose such stores itself (the gaps between
// written ranges). The stores are ordered before anything after the fill
// once the object goes.
class StreamingFill {
  public:
    // Fills larger than this in all gain from going past the caches.
    static constexpr std::int64_t kWorthAbove = std::int64_t{32} << 20;

    explicit StreamingFill(std::uint8_t value) : value_(value) {}
    ~StreamingFill();
    StreamingFill(const StreamingFill&) = delete;
    StreamingFill& operator=(const StreamingFill&) = delete;

    void Fill(std::uint8_t* p, std::size_t n);

  private:
    std::uint8_t value_;
};

} // namespace quillon
