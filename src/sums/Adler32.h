#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

inline constexpr std::uint32_t kAdler32Start = 1;

// ADLER-32 continued over n more bytes: with AVX2 where the processor has
// it, else the plain loop, which is also the reference the tests compare to.
std::uint32_t UpdateAdler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n);
std::uint32_t UpdateAdler32Plain(std::uint32_t adler, const std::uint8_t* data, std::size_t n);

// Whether UpdateAdler32 takes the AVX2 path here.
bool HaveAdler32Simd();

} // namespace quillon
