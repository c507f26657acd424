#pragma once

#include "base/ThreadPool.h"
#include "load/LoadContext.h"

#include <cstddef>
#include <cstdint>

namespace quillon {

// When and how a large HEX or S-record file is decoded over the threads of
// the shared pool. The defaults come from measurement; tests lower them so
// that small files take the parallel path with many batches and chunks.
struct ParallelTextTuning {
    // Files from this size on. Measured (BM_ParallelThreshold, HEX): at
    // 0.7 MiB the parallel reading was level with the serial one on 4
    // processors and 8% slower on 15; at 1.4 MiB level or faster; at 2.8
    // MiB 1.5 and 2.7 times as fast.
    std::int64_t threshold = std::int64_t{2} << 20;
    std::size_t batch = std::size_t{8} << 20;   // text held at once
    std::size_t chunk = std::size_t{128} << 10; // text one thread reads and decodes
    // Fewer processors than this read serially. Measured with
    // BM_LoadSerialOrParallel under taskset (184 MB of HEX, the written
    // ranges kept), the parallel reading took 1.76 times the serial one's
    // time on 4 processors, 1.35 on 5, 0.96 on 6 and 0.67 on 8; on 1 GiB
    // earlier, 1.03 on 4, 0.77 on 8 and 0.53 on 15. From 6 on it is not
    // slower.
    unsigned minProcessors = 6;
    // The threads to decode over: the shared pool when null. Tests and the
    // fuzzers give a pool of their own (none or few workers).
    ThreadPool* pool = nullptr;
};

ParallelTextTuning& ParallelTextSettings();

// Whether a text file of size bytes is read by ReadTextInParallel.
bool UseParallelText(std::int64_t size);

// Reads a whole Intel HEX (hex) or S-record file of size bytes from fd,
// which stands at its start, with exactly the results of ReadIntelHex / ReadSRecords over a
// LineReader: the same bytes in the image, the same message at the same line,
// nothing after it. The text is taken in batches of chunks cut at line ends;
// the pool reads and decodes each chunk into a list of records, which are
// then placed as the serial reader would, in file order where order matters.
void ReadTextInParallel(LoadContext& context, int fd, std::int64_t size, bool hex);

} // namespace quillon
