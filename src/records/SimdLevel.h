#pragma once

namespace quillon {

// Which vector instructions the record codecs use. The build targets the
// x86-64 baseline (SSE2); AVX2 paths are compiled per function and taken
// only when the processor has them, decided once at start-up.
enum class SimdLevel { Plain, Sse2, Avx2 };

#if !defined(QUILLON_NO_SIMD) && defined(__x86_64__) && defined(__GNUC__)
#define QUILLON_HAVE_AVX2_PATHS 1
#define QUILLON_AVX2 __attribute__((target("avx2")))
// A hot loop compiled a second time for AVX2 with everything it calls
// inlined, so that the codecs' AVX2 variants are inlined into it rather than
// called once per record.
#define QUILLON_AVX2_CLONE __attribute__((target("avx2"), flatten))
#else
#define QUILLON_AVX2
#endif

// The best level this processor and build support.
inline SimdLevel DetectedSimdLevel() {
#if defined(QUILLON_HAVE_AVX2_PATHS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
#elif !defined(QUILLON_NO_SIMD) && defined(__SSE2__)
    return SimdLevel::Sse2;
#else
    return SimdLevel::Plain;
#endif
}

namespace detail {
inline SimdLevel& SimdLevelSlot() {
    static SimdLevel level = DetectedSimdLevel();
    return level;
}
} // namespace detail

inline SimdLevel ActiveSimdLevel() {
    return detail::SimdLevelSlot();
}
inline bool UseAvx2() {
    return ActiveSimdLevel() == SimdLevel::Avx2;
}
inline bool UseSse2() {
    return ActiveSimdLevel() != SimdLevel::Plain;
}

// Lowers the level (never above what was detected), so that tests and
// benchmarks can run the same load or save through each path. Not for use
// while another thread reads or writes a file.
inline void LimitSimdLevel(SimdLevel level) {
    const SimdLevel best = DetectedSimdLevel();
    detail::SimdLevelSlot() = static_cast<int>(level) < static_cast<int>(best) ? level : best;
}

} // namespace quillon
