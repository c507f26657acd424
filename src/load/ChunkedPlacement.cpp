/*
 * Helps readers load a file in chunks on several threads and still record the result in file
 * order. Each chunk gathers its runs and lines in a PlacedChunk of its own, with lines counted
 * from the chunk's start, since the number of lines before it need not be known yet.
 * NotePlacedChunks then joins the chunks, shifts their lines to file lines and hands both to the
 * placement.
 */
#include "load/ChunkedPlacement.h"

#include "load/ParallelTextLoad.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace quillon {

namespace {

// Below this a file is read on the calling thread: handing out the chunks
// costs more than it saves.
constexpr std::int64_t kParallelFrom = std::int64_t{2} << 20;

} // namespace

bool ReadFileAt(int fd, void* to, std::size_t n, std::int64_t at, int& error) {
    auto* out = static_cast<char*>(to);
    std::size_t done = 0;
    while (done < n) {
        // pread can return fewer bytes than asked for, so reading goes on from done. It leaves the
        // descriptor's file position alone, which lets threads share one fd.
        const ssize_t got = pread(fd, out + done, n - done,
                                  static_cast<off_t>(at + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::uint8_t* ThreadChunkBuffer(std::size_t size) {
    thread_local std::unique_ptr<std::uint8_t[]> buffer;
    thread_local std::size_t held = 0;
    if (held < size) {
        // The old buffer goes before the new one is made, so its contents are lost and the two
        // never take up memory together. With held at 0, a failed allocation leaves the next call
        // to try again.
        buffer.reset();
        held = 0;
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        held = size;
    }
    return buffer.get();
}

ThreadPool* ChunkPool(std::int64_t size) {
    const ParallelTextTuning& tuning = ParallelTextSettings();
    // The tuning can lower the 2 MiB limit but not raise it: a threshold of 4 MiB still gives 2
    // MiB.
    if (size < std::min(kParallelFrom, tuning.threshold) ||
        ThreadPool::AvailableProcessors() < tuning.minProcessors) {
        return nullptr;
    }
    return tuning.pool != nullptr ? tuning.pool : &ThreadPool::Shared();
}

void PlacedChunk::Add(std::int64_t start, std::int64_t count, std::int64_t line) {
    if (count <= 0) {
        return;
    }
    const std::int64_t last = start + count - 1;
    if (!runs.empty() && runs.back().last + 1 == start) {
        runs.back().last = last;
        runs.back().lastLine = line;
    } else {
        runs.push_back({start, last, line, line});
    }
    if (line <= 0 || count > kMaxLineRecord) {
        return; // lines are kept for the short records of text files
    }
    // The line after the last run's last record, kept so that carrying a run
    // on costs no division.
    if (!lines.empty() && line == nextLine) {
        LineRun& back = lines.back();
        if (back.last + 1 == start && back.length == count) {
            back.last = last;
            ++nextLine;
            return;
        }
    }
    lines.push_back(
        {start, last, static_cast<std::uint32_t>(line), static_cast<std::uint8_t>(count), 0});
    nextLine = line + 1;
}

bool PlaceableAtOnce(const RecordPlacement& placement, std::int64_t low, std::int64_t high) {
    if (!placement.Tracking() || low > high) {
        return true;
    }
    const Landing l = placement.Locate(low, high - low + 1);
    return l.outside || l.count == 0 || !placement.WrittenBefore(l.start, l.start + l.count - 1);
}

void NotePlacedChunks(RecordPlacement& placement, const std::vector<PlacedChunk>& chunks,
                      const std::vector<std::int64_t>& linesBefore) {
    if (!placement.Tracking()) {
        return;
    }
    // Runs that go on across a chunk's end are one run.
    bool open = false;
    PlacedChunk::Run run;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        for (PlacedChunk::Run r : chunks[k].runs) {
            r.firstLine = r.firstLine > 0 ? r.firstLine + linesBefore[k] : 0;
            r.lastLine = r.lastLine > 0 ? r.lastLine + linesBefore[k] : 0;
            if (open && run.last + 1 == r.first) {
                run.last = r.last;
                run.lastLine = r.lastLine;
                continue;
            }
            if (open) {
                placement.NoteRun(run.first, run.last, run.firstLine, run.lastLine);
            }
            run = r;
            open = true;
        }
    }
    // A run is noted only once the next one fails to continue it, so the last is still open here.
    if (open) {
        placement.NoteRun(run.first, run.last, run.firstLine, run.lastLine);
    }
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        for (LineRun lines : chunks[k].lines) {
            lines.line = RangeLine(lines.line + linesBefore[k]);
            placement.NoteLines(lines);
        }
    }
}

} // namespace quillon
