#include "load/ObjectFileLoader.h"

#include "base/TextCompare.h"
#include "entry/Choices.h"
#include "load/BinaryReader.h"
#include "load/ElfReader.h"
#include "load/InputBytes.h"
#include "load/IntelHexReader.h"
#include "load/LineReader.h"
#include "load/LoadContext.h"
#include "load/ParallelTextLoad.h"
#include "load/RecordPlacement.h"
#include "load/SRecordReader.h"
#include "load/TiTxtReader.h"
#include "records/Uf2Families.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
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

// Why a file that is not a regular file is not loaded: it has no size to
// read up to, and a pipe or a device would give a different text each time.
const char* NotRegularFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO, not a regular file";
    }
    if (S_ISCHR(mode)) {
        return "a character device, not a regular file";
    }
    if (S_ISBLK(mode)) {
        return "a block device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "a socket, not a regular file";
    }
    return "not a regular file";
}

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

bool StartsWithElfMagic(int fd) {
    char head[4];
    return pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           HasElfMagic(head, sizeof head);
}

bool StartsWithLineEnd(int fd) {
    char first = 0;
    return pread(fd, &first, 1, 0) == 1 && (first == '\r' || first == '\n');
}

// What a UF2 or DFU load left out, and the families it found, as warnings
// of the whole file.
void WarnOfContainer(LoadContext& context, const LoadChoice& choice, const LoadNotes& notes) {
    context.line = 0;
    const Uf2Findings& u = notes.uf2;
    const auto families = [&] {
        std::string names;
        for (const std::uint32_t id : u.families) {
            names += (names.empty() ? "" : ", ") + Uf2FamilyText(id);
        }
        return names.empty() ? std::string("none") : names;
    };
    // Several families are worth a word only when all of them were loaded.
    if (u.families.size() > 1 && !choice.family) {
        context.Warn("blocks of " + std::to_string(u.families.size()) + " families, " + families() +
                     ", all loaded (--family loads one)");
    }
    if (choice.family && u.taken == 0 && u.otherFamily > 0) {
        context.Warn("no block of family " + Uf2FamilyText(*choice.family) + "; the file's are " +
                     families());
    }
    if (u.notMainFlash > 0) {
        context.Warn(std::to_string(u.notMainFlash) + (u.notMainFlash == 1 ? " block" : " blocks") +
                     " flagged \"not main flash\" skipped");
    }
    const DfuSeFindings& d = notes.dfu;
    if (choice.alt && !d.alternates.empty() &&
        std::find(d.alternates.begin(), d.alternates.end(), *choice.alt) == d.alternates.end()) {
        std::string alts;
        for (const int a : d.alternates) {
            alts += (alts.empty() ? "" : ", ") + std::to_string(a);
        }
        context.Warn("no target with alternate setting " + std::to_string(*choice.alt) +
                     "; the file's targets have " + alts);
    }
    if (d.withoutPrefix) {
        context.Warn("a DFU suffix without a DfuSe prefix; its payload loaded as binary");
    }
}

// The format read only when asked for that a file the rule takes for binary
// begins like: worth a word, as a linker's output is.
std::optional<LoadFormat> LooksLikeContainer(int fd) {
    // One line of TI-TXT's longest address, "@" and 32 bits of digits, with
    // room for blanks around it.
    std::uint8_t head[64];
    const ssize_t got = pread(fd, head, sizeof head, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(got);
    if (const std::optional<LoadFormat> f = ContainerByContent(head, n);
        f && *f != LoadFormat::Elf) {
        return f;
    }
    if (LooksLikeTiTxt(head, n)) {
        return LoadFormat::TiTxt;
    }
    return std::nullopt;
}

LoadFormat FromObjectFormat(ObjectFormat format) {
    switch (format) {
    case ObjectFormat::Binary:
        return LoadFormat::Binary;
    case ObjectFormat::IntelHex:
        return LoadFormat::IntelHex;
    case ObjectFormat::SRecord:
        return LoadFormat::SRecord;
    }
    return LoadFormat::Binary;
}

} // namespace

std::string_view FileExtension(std::string_view fileName) {
    const auto dot = fileName.find('.');
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot + 1);
}

std::optional<LoadFormat> ParseLoadFormat(std::string_view text) {
    for (const LoadFormat f :
         {LoadFormat::Elf, LoadFormat::Uf2, LoadFormat::DfuSe, LoadFormat::TiTxt}) {
        if (EqualsIgnoringCase(text, LoadFormatName(f))) {
            return f;
        }
    }
    if (const std::optional<ObjectFormat> f = ParseObjectFormat(text)) {
        return FromObjectFormat(*f);
    }
    return std::nullopt;
}

namespace {

void LoadOpenedFile(LoadContext& context, RecordPlacement& placement, std::string_view fileName,
                    const LoadChoice& choice, const InputBytes* input, LoadNotes& notes);

} // namespace

LoadNotes LoadObjectFile(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                         std::int64_t windowLast, std::string_view fileName) {
    return LoadObjectFileAs(state, sink, windowFirst, windowLast, fileName, std::nullopt);
}

namespace {

LoadNotes LoadAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                 std::int64_t windowLast, std::string_view fileName, const LoadChoice& choice,
                 const InputBytes* input) {
    LoadNotes notes;
    // Out of memory anywhere in the load (its buffers, the records, the
    // written ranges and overlaps) ends the load where it was. What it placed
    // stays, as after any other failure part way, and the image stays usable.
    std::optional<RecordPlacement> placement;
    std::optional<LoadContext> context;
    try {
        placement.emplace(state.Buffer, state.Written, state.LoadFilePath, windowFirst, windowLast,
                          state.LoadOffset);
        context.emplace(
            LoadContext{state, sink, *placement, state.LoadFilePath, 0, false, {}, false});
        LoadOpenedFile(*context, *placement, fileName, choice, input, notes);
        notes.warnings = std::move(context->warnings);
        notes.outside = placement->Outside();
        placement->Finish();
    } catch (const std::bad_alloc&) {
        const std::int64_t line = context ? context->line : 0;
        context.reset();
        placement.reset();
        state.ErrorFlag = kErrorSet;
        sink.Show(MakeMessage(MessageKind::OutOfMemory, state.LoadFilePath, line,
                              "what was loaded before it stays in the image"));
        state.ErrorFlag = kErrorSet;
    }
    return notes;
}

void LoadOpenedFile(LoadContext& context, RecordPlacement& placement, std::string_view fileName,
                    const LoadChoice& choice, const InputBytes* input, LoadNotes& notes) {
    const std::optional<LoadFormat>& as = choice.as;
    SharedState& state = context.state;
    const auto fail = [&](int error) {
        context.Fail(MessageKind::ReadError, std::strerror(error));
    };

    // The size comes from the open file, so that a file replaced meanwhile is
    // read as the one it is. O_NONBLOCK keeps a FIFO from waiting for a
    // writer; like any file that is not regular it has no size to read up to
    // and is refused.
    FileDescriptor fd(input != nullptr
                          ? input->Open()
                          : open(state.LoadFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
    if (!S_ISREG(info.st_mode)) {
        context.Fail(MessageKind::ReadError, NotRegularFile(info.st_mode));
        return;
    }
    if (info.st_size == 0) {
        if (as == LoadFormat::Elf || as == LoadFormat::Uf2 || as == LoadFormat::DfuSe) {
            context.Fail(MessageKind::FormatError,
                         std::string("the file is empty: no ") + LoadFormatName(*as) + " file");
        }
        return; // an empty file loads nothing and is no failure
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (placement.WindowEmpty()) {
        return;
    }

    LoadFormat format = LoadFormat::Binary;
    if (as) {
        format = *as;
    } else if (const std::optional<ObjectFormat> named =
                   ParseObjectFormat(FileExtension(fileName))) {
        format = FromObjectFormat(*named);
        notes.formatByName = true;
        // Only looked at to explain a failure or a surprise; the name decides.
        ObjectFormat looks = ObjectFormat::Binary;
        int ignored = 0;
        // A first line left blank says nothing of the format.
        if (FormatByContent(fd.get(), looks, ignored) &&
            (looks != ObjectFormat::Binary || !StartsWithLineEnd(fd.get()))) {
            notes.contentLooks = looks;
            notes.contentIsElf = StartsWithElfMagic(fd.get());
        }
    } else {
        int error = 0;
        ObjectFormat byContent = ObjectFormat::Binary;
        if (!FormatByContent(fd.get(), byContent, error)) {
            fail(error);
            return;
        }
        format = FromObjectFormat(byContent);
    }
    notes.format = format;

    switch (format) {
    case LoadFormat::Binary:
        // Asked for, binary is what the user wants; by the rule, a linker's
        // output loaded raw is worth a word.
        notes.elfLoadedAsBinary = !as && StartsWithElfMagic(fd.get());
        if (!as) {
            notes.looksLike = LooksLikeContainer(fd.get());
        }
        ReadBinary(context, fd.get(), static_cast<std::int64_t>(info.st_size));
        return;
    case LoadFormat::Elf:
        ReadElf(context, fd.get(), static_cast<std::int64_t>(info.st_size));
        return;
    case LoadFormat::Uf2:
        ReadUf2(context, fd.get(), static_cast<std::int64_t>(info.st_size), choice.family,
                notes.uf2);
        if (!context.failed) {
            WarnOfContainer(context, choice, notes);
        }
        return;
    case LoadFormat::DfuSe:
        ReadDfuSe(context, fd.get(), static_cast<std::int64_t>(info.st_size), choice.alt,
                  notes.dfu);
        if (!context.failed) {
            WarnOfContainer(context, choice, notes);
        }
        return;
    case LoadFormat::TiTxt:
        ReadTiTxt(context, fd.get(), static_cast<std::int64_t>(info.st_size));
        return;
    case LoadFormat::IntelHex: {
        if (UseParallelText(info.st_size)) {
            ReadTextInParallel(context, fd.get(), info.st_size, true);
            return;
        }
        LineReader lines(fd.get());
        lines.ExpectSize(info.st_size);
        ReadIntelHex(context, lines);
        return;
    }
    case LoadFormat::SRecord: {
        if (UseParallelText(info.st_size)) {
            ReadTextInParallel(context, fd.get(), info.st_size, false);
            return;
        }
        LineReader lines(fd.get());
        lines.ExpectSize(info.st_size);
        ReadSRecords(context, lines);
        return;
    }
    }
}

} // namespace

const char* LoadFormatName(LoadFormat format) {
    switch (format) {
    case LoadFormat::Binary:
        return "BIN";
    case LoadFormat::IntelHex:
        return "HEX";
    case LoadFormat::SRecord:
        return "S";
    case LoadFormat::Elf:
        return "ELF";
    case LoadFormat::Uf2:
        return "UF2";
    case LoadFormat::DfuSe:
        return "DFU";
    case LoadFormat::TiTxt:
        return "TI-TXT";
    }
    return "";
}

std::optional<LoadFormat> ContainerByContent(const std::uint8_t* bytes, std::size_t n) {
    if (HasElfMagic(reinterpret_cast<const char*>(bytes), n)) {
        return LoadFormat::Elf;
    }
    if (HasUf2Magic(bytes, n)) {
        return LoadFormat::Uf2;
    }
    if (HasDfuSeMagic(bytes, n)) {
        return LoadFormat::DfuSe;
    }
    return std::nullopt;
}

namespace {

LoadNotes LoadLogged(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                     std::int64_t windowLast, std::string_view fileName, const LoadChoice& choice,
                     const InputBytes* input) {
    const std::optional<LoadFormat>& as = choice.as;
    const SourceId sourcesBefore = state.Written.NextSource();
    LoadNotes notes = LoadAs(state, sink, windowFirst, windowLast, fileName, choice, input);
    notes.windowFirst = windowFirst;
    notes.windowLast = windowLast;
    // Every source the load made is its own (an ELF file makes one a section).
    for (const WrittenRange& r : state.Written.Ranges()) {
        if (r.source != kNoSource && r.source >= sourcesBefore) {
            notes.loaded += r.last - r.first + 1;
        }
    }
    // A file that gives no data byte at all, in the window or out of it (an
    // empty file, one with only an end record), is most likely not the file
    // meant; other readers refuse it.
    if (!state.Failed() && state.Written.Tracking() && windowFirst <= windowLast &&
        notes.loaded == 0 && notes.outside.count == 0) {
        notes.warnings.push_back({0, "no data"});
    }
    // A failed load is a step of the image only when it placed bytes before
    // the failing line: those bytes are in the image now.
    if (!state.Failed() || state.Written.NextSource() != sourcesBefore) {
        LoggedLoad step{state.LoadFilePath, windowFirst, windowLast, state.LoadOffset,
                        as ? LoadFormatName(*as) : ""};
        // Only what the format takes: a choice it ignores would not be
        // given to a command that reloads it either.
        if (as && TakesFamily(*as)) {
            step.family = choice.family;
        }
        if (as && TakesAlternate(*as)) {
            step.alt = choice.alt;
        }
        state.Steps.Add(std::move(step));
    }
    return notes;
}

} // namespace

LoadNotes LoadObjectFileAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                           std::int64_t windowLast, std::string_view fileName,
                           std::optional<LoadFormat> as) {
    return LoadObjectFileWith(state, sink, windowFirst, windowLast, fileName,
                              LoadChoice{as, std::nullopt, std::nullopt});
}

LoadNotes LoadObjectFileWith(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                             std::int64_t windowLast, std::string_view fileName,
                             const LoadChoice& choice) {
    return LoadLogged(state, sink, windowFirst, windowLast, fileName, choice, nullptr);
}

LoadNotes LoadInputAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                      std::int64_t windowLast, const InputBytes& input,
                      std::optional<LoadFormat> as) {
    return LoadInputWith(state, sink, windowFirst, windowLast, input,
                         LoadChoice{as, std::nullopt, std::nullopt});
}

LoadNotes LoadInputWith(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                        std::int64_t windowLast, const InputBytes& input,
                        const LoadChoice& choice) {
    return LoadLogged(state, sink, windowFirst, windowLast, state.LoadFilePath, choice, &input);
}

} // namespace quillon
