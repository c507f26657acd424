#include "load/ObjectFileLoader.h"

#include "entry/Choices.h"
#include "load/BinaryReader.h"
#include "load/IntelHexReader.h"
#include "load/LineReader.h"
#include "load/LoadContext.h"
#include "load/ParallelTextLoad.h"
#include "load/RecordPlacement.h"
#include "load/SRecordReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// How far the content rule looks for a line end: one record of the longest
// kind plus its CR LF, 514 + 2 characters for an S-record (count FF) and
// 521 + 2 for Intel HEX. Our own writer makes such S-records (record length
// FC, FB or FA, no S0 header), so a shorter probe would take them as binary.
constexpr std::size_t kSRecordProbe = 516;
constexpr std::size_t kIntelHexProbe = 523;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool HasLineEnd(const char* p, std::size_t n) {
    return std::memchr(p, '\r', n) != nullptr || std::memchr(p, '\n', n) != nullptr;
}

// The format a file's first bytes show. Only a record mark followed by a line
// end within one record's length makes a file text.
bool FormatByContent(int fd, ObjectFormat& format, int& error) {
    char head[kIntelHexProbe];
    std::size_t have = 0;
    while (have < sizeof head) {
        const ssize_t got = pread(fd, head + have, sizeof head - have, static_cast<off_t>(have));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    format = ObjectFormat::Binary;
    if (have > 0 && head[0] == 'S' && HasLineEnd(head, std::min(have, kSRecordProbe))) {
        format = ObjectFormat::SRecord;
    } else if (have > 0 && head[0] == ':' && HasLineEnd(head, std::min(have, kIntelHexProbe))) {
        format = ObjectFormat::IntelHex;
    }
    return true;
}

} // namespace

std::string_view FileExtension(std::string_view fileName) {
    const auto dot = fileName.find('.');
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot + 1);
}

namespace {

void LoadWith(RecordPlacement& placement, LoadOutcome& outcome, SharedState& state,
              MessageSink& sink, std::string_view fileName) {
    LoadContext context{state, sink, placement, state.LoadFilePath};

    const auto fail = [&](int error) {
        context.Fail(MessageKind::ReadError, std::strerror(error));
    };

    // The size comes from the open file, so that a file replaced meanwhile is
    // read as the one it is. O_NONBLOCK keeps a FIFO from waiting for a
    // writer; like any file that is not regular it has no size and loads
    // nothing.
    FileDescriptor fd(open(state.LoadFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        fail(errno);
        return;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        fail(errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        fail(EISDIR);
        return;
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        return; // an empty file loads nothing and is no failure
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (placement.WindowEmpty()) {
        return;
    }

    ObjectFormat format = ObjectFormat::Binary;
    if (const std::optional<ObjectFormat> named = ParseObjectFormat(FileExtension(fileName))) {
        format = *named;
        outcome.formatByName = true;
        // Only looked at to explain a failure or a surprise; the name decides.
        ObjectFormat looks = ObjectFormat::Binary;
        int ignored = 0;
        if (FormatByContent(fd.get(), looks, ignored)) {
            outcome.contentLooks = looks;
        }
    } else {
        int error = 0;
        if (!FormatByContent(fd.get(), format, error)) {
            fail(error);
            return;
        }
    }
    outcome.format = format;

    switch (format) {
    case ObjectFormat::Binary:
        ReadBinary(context, fd.get(), static_cast<std::int64_t>(info.st_size));
        return;
    case ObjectFormat::IntelHex: {
        if (UseParallelText(info.st_size)) {
            ReadTextInParallel(context, fd.get(), info.st_size, true);
            return;
        }
        LineReader lines(fd.get());
        ReadIntelHex(context, lines);
        return;
    }
    case ObjectFormat::SRecord: {
        if (UseParallelText(info.st_size)) {
            ReadTextInParallel(context, fd.get(), info.st_size, false);
            return;
        }
        LineReader lines(fd.get());
        ReadSRecords(context, lines);
        return;
    }
    }
}

} // namespace

LoadOutcome LoadObjectFile(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                           std::int64_t windowLast, std::string_view fileName) {
    LoadOutcome outcome;
    outcome.windowFirst = windowFirst;
    outcome.windowLast = windowLast;
    RecordPlacement placement(state.Buffer, state.Written, state.LoadFilePath, windowFirst,
                              windowLast, state.LoadOffset);
    LoadWith(placement, outcome, state, sink, fileName);
    outcome.outside = placement.Outside();
    if (const SourceId source = placement.Finish(); source != kNoSource) {
        for (const WrittenRange& r : state.Written.Ranges()) {
            if (r.source == source) {
                outcome.loaded += r.last - r.first + 1;
            }
        }
    }
    return outcome;
}

} // namespace quillon
