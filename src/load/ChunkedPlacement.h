#pragma once

#include "base/ThreadPool.h"
#include "load/RecordPlacement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

// What the container readers (UF2, TI-TXT) share: they check the whole file
// first, in chunks read on the threads of the pool, and then place it, on
// the pool too when the bytes of the chunks cannot meet one another.

// Reads n bytes at offset at; false with error set (0 for a file that ended
// early) otherwise.
bool ReadFileAt(int fd, void* to, std::size_t n, std::int64_t at, int& error);

// A buffer for one thread's chunk, kept for the thread's life so that a load
// does not touch fresh memory for every chunk.
std::uint8_t* ThreadChunkBuffer(std::size_t size);

// The pool the chunks of a file of size bytes are spread over, or nullptr
// when it is read on the calling thread alone (small files, few processors).
ThreadPool* ChunkPool(std::int64_t size);

// The runs of bytes one chunk placed with PlaceOnly, in file order, with
// the lines that wrote them (line numbers counted from the chunk's start),
// and what of it fell outside the window.
struct PlacedChunk {
    struct Run {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::int64_t firstLine = 0;
        std::int64_t lastLine = 0;
    };
    std::vector<Run> runs;
    std::vector<LineRun> lines;
    OutsideBytes outside;
    std::int64_t nextLine = -1; // the line that would carry the last LineRun on

    void Clear() {
        runs.clear();
        lines.clear();
        outside = {};
        nextLine = -1;
    }
    // Notes count bytes placed from start on by line (0 for a binary block).
    void Add(std::int64_t start, std::int64_t count, std::int64_t line);
};

// Whether placing spans (file addresses, ascending and apart in file order)
// on several threads at once gives what placing them in file order would:
// nothing the load writes was written before.
bool PlaceableAtOnce(const RecordPlacement& placement, std::int64_t low, std::int64_t high);

// Notes what the chunks placed, in their order, in the placement's written
// ranges and lines; linesBefore[k]: the lines of the file before chunk k.
void NotePlacedChunks(RecordPlacement& placement, const std::vector<PlacedChunk>& chunks,
                      const std::vector<std::int64_t>& linesBefore);

} // namespace quillon
