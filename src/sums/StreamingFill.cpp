/*
 * Fills memory with one byte value, using non-temporal stores for whole 64-byte lines when SSE2 is
 * compiled in and memset otherwise. Those stores are weakly ordered until the destructor's fence,
 * so the object must go before another thread is told the bytes are ready.
 */
#include "sums/StreamingFill.h"

#include <cstring>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#define QUILLON_STREAMING_STORES 1
#endif

namespace quillon {

StreamingFill::~StreamingFill() {
#if defined(QUILLON_STREAMING_STORES)
    _mm_sfence();
#endif
}

void StreamingFill::Fill(std::uint8_t* p, std::size_t n) {
#if defined(QUILLON_STREAMING_STORES)
    constexpr std::size_t kLine = 64;
    // From 128 bytes on, a head of at most 63 still leaves a whole line; p % 64 == 10 gives head
    // 54.
    if (n >= 2 * kLine) {
        // Plain stores up to a line boundary and after the last whole line.
        const std::size_t head = (kLine - reinterpret_cast<std::uintptr_t>(p) % kLine) % kLine;
        std::memset(p, value_, head);
        p += head;
        n -= head;
        const __m128i v = _mm_set1_epi8(static_cast<char>(value_));
        for (; n >= kLine; p += kLine, n -= kLine) {
            auto* line = reinterpret_cast<__m128i*>(p);
            _mm_stream_si128(line, v);
            _mm_stream_si128(line + 1, v);
            _mm_stream_si128(line + 2, v);
            _mm_stream_si128(line + 3, v);
        }
    }
#endif
    std::memset(p, value_, n);
}

} // namespace quillon
