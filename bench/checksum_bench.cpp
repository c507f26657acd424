/*
 * Times checksums over whole images of pseudo-random bytes, setting the program's own routines
 * against table-driven and zlib code, and against crcutil when QUILLON_BENCH_CRCUTIL is defined.
 * Each benchmark takes the image size from its argument, fetches the image from RandomImage before
 * the timed loop, and reports throughput. RandomImage fills from a fixed seed and keeps the
 * result, so at a given size the rivals read the same bytes in the same memory.
 */
#include "BenchImage.h"
#include "sums/Adler32.h"
#include "sums/Checksum.h"
#include "sums/Crc.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#ifdef QUILLON_BENCH_CRCUTIL
#include <generic_crc.h>
#endif

namespace quillon::bench {
namespace {

// Each figure stands beside the plain tables over the same bytes, and the
// CRC-32 and ADLER-32 beside zlib's (the library most programs would reach
// for); srec_cat's CRC-32 is measured by tools/compare-peers.sh.

ChecksumAlgorithm Algorithm(const char* name) {
    // The name must be one that FindChecksumAlgorithm knows, because the result is dereferenced at
    // once.
    return *FindChecksumAlgorithm(name);
}

void Checksum(benchmark::State& state, const char* name) {
    const BufferArea& area = RandomImage(state.range(0));
    const ChecksumAlgorithm a = Algorithm(name);
    for (auto _ : state) {
        // DoNotOptimize keeps the result in use; without it the compiler could drop the work being
        // timed.
        benchmark::DoNotOptimize(ComputeChecksum(area, area.First, area.Last, a));
    }
    // Bytes over all iterations, from which the library derives the rate: 10 passes over 64 MiB
    // count as 671088640 bytes.
    state.SetBytesProcessed(state.iterations() * area.Size);
}

void CrcTables(benchmark::State& state, const char* name) {
    const BufferArea& area = RandomImage(state.range(0));
    // Built before the loop, so its construction is not timed, whereas anything ComputeChecksum
    // sets up in the benchmark above counts in every pass.
    const Crc crc(Algorithm(name).crc);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            crc.Compute(area.Bytes.data(), static_cast<std::size_t>(area.Size), CrcPath::Tables));
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}

// Ends without a semicolon so that a use can chain more settings. The label becomes part of the
// benchmark's name; the quoted name is what Algorithm looks up.
#define QUILLON_CHECKSUM_BENCH(fn, label, name)                                                    \
    BENCHMARK_CAPTURE(fn, label, name)->Arg(kImageSize)->Unit(benchmark::kMillisecond)

// The extra Arg adds a second run at the largest size, which RandomImage keeps in its other
// buffer, so both images stay in memory afterwards.
QUILLON_CHECKSUM_BENCH(Checksum, crc32_iso_hdlc, "CRC-32/ISO-HDLC")->Arg(kMaxImageSize);
QUILLON_CHECKSUM_BENCH(CrcTables, crc32_iso_hdlc, "CRC-32/ISO-HDLC");
QUILLON_CHECKSUM_BENCH(Checksum, crc32_mpeg2, "CRC-32/MPEG-2");
QUILLON_CHECKSUM_BENCH(CrcTables, crc32_mpeg2, "CRC-32/MPEG-2");
QUILLON_CHECKSUM_BENCH(Checksum, crc32_stm32, "CRC-32/STM32");
QUILLON_CHECKSUM_BENCH(Checksum, crc32_iscsi, "CRC-32/ISCSI");
QUILLON_CHECKSUM_BENCH(Checksum, crc8_smbus, "CRC-8/SMBUS");
QUILLON_CHECKSUM_BENCH(CrcTables, crc8_smbus, "CRC-8/SMBUS");
QUILLON_CHECKSUM_BENCH(Checksum, crc16_xmodem, "CRC-16/XMODEM");
QUILLON_CHECKSUM_BENCH(CrcTables, crc16_xmodem, "CRC-16/XMODEM");
QUILLON_CHECKSUM_BENCH(Checksum, crc16_modbus, "CRC-16/MODBUS");
QUILLON_CHECKSUM_BENCH(CrcTables, crc16_modbus, "CRC-16/MODBUS");
QUILLON_CHECKSUM_BENCH(Checksum, crc64_xz, "CRC-64/XZ");
QUILLON_CHECKSUM_BENCH(CrcTables, crc64_xz, "CRC-64/XZ");
QUILLON_CHECKSUM_BENCH(Checksum, crc64_ecma_182, "CRC-64/ECMA-182");
QUILLON_CHECKSUM_BENCH(Checksum, adler32, "ADLER-32");
QUILLON_CHECKSUM_BENCH(Checksum, sum16_16, "16-16SUM");

void Adler32Plain(benchmark::State& state) {
    const BufferArea& area = RandomImage(state.range(0));
    for (auto _ : state) {
        // Every pass restarts from kAdler32Start, so no pass depends on the one before.
        benchmark::DoNotOptimize(UpdateAdler32Plain(kAdler32Start, area.Bytes.data(),
                                                    static_cast<std::size_t>(area.Size)));
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(Adler32Plain)->Arg(kImageSize)->Unit(benchmark::kMillisecond);

void ZlibCrc32(benchmark::State& state) {
    const BufferArea& area = RandomImage(state.range(0));
    for (auto _ : state) {
        // The inner call with a null buffer returns zlib's starting value. The _z form takes a
        // size_t length.
        benchmark::DoNotOptimize(crc32_z(crc32_z(0, nullptr, 0), area.Bytes.data(),
                                         static_cast<std::size_t>(area.Size)));
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(ZlibCrc32)->Arg(kImageSize)->Unit(benchmark::kMillisecond);

void ZlibAdler32(benchmark::State& state) {
    const BufferArea& area = RandomImage(state.range(0));
    for (auto _ : state) {
        // For Adler-32 the null-buffer call yields 1, not 0.
        benchmark::DoNotOptimize(adler32_z(adler32_z(0, nullptr, 0), area.Bytes.data(),
                                           static_cast<std::size_t>(area.Size)));
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(ZlibAdler32)->Arg(kImageSize)->Unit(benchmark::kMillisecond);

#ifdef QUILLON_BENCH_CRCUTIL
// The generic table code of crcutil: reflected CRCs only, hence CRC-32 and
// CRC-64/XZ (polynomials written reflected).
void CrcUtil(benchmark::State& state, std::uint64_t reflectedPoly, std::size_t degree) {
    const BufferArea& area = RandomImage(state.range(0));
    using Generic = crcutil::GenericCrc<crcutil::uint64, crcutil::uint64, crcutil::uint64, 4>;
    const Generic crc(reflectedPoly, degree, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            crc.CrcDefault(area.Bytes.data(), static_cast<std::size_t>(area.Size), 0));
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
// The last argument is the CRC's width in bits, needed because both captures share one 64-bit
// instantiation.
BENCHMARK_CAPTURE(CrcUtil, crc32_iso_hdlc, 0xEDB88320, 32)
    ->Arg(kImageSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcUtil, crc64_xz, 0xC96C5795D7870F42, 64)
    ->Arg(kImageSize)
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace quillon::bench
