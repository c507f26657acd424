#include "FuzzLoad.h"

#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace quillon::fuzz {

namespace {

// Bytes at either end of the image that no window reaches: a stray write
// lands there, inside memory the image owns, where it can be seen. Odd sizes
// keep window edges off the record boundaries real files use.
constexpr std::int64_t kGuard = 0x107;
constexpr std::int64_t kImageSize = 0x20000; // two 64 KiB blocks

// A low image, where most real files land, and one at the top of the
// address space, where address plus offset runs past FFFFFFFF.
constexpr std::int64_t kImageFirst[] = {0x00000000, 0x100000000 - kImageSize};

// Taken as they are, or (choice bit 6) added to the image's first address so
// that files made for low addresses reach the high image too.
constexpr std::int64_t kOffsets[] = {
    0,           0x103,       -0x105, 0xFFFF, -0x10000,
    -0x08000000, // flash of many microcontrollers down to the image
    0x7FFFFFFF,  -0x7FFFFFFF,
};

struct Window {
    std::int64_t first; // relative to the image's first address
    std::int64_t last;
};
constexpr Window kWindows[] = {
    {kGuard, kImageSize - 1 - kGuard}, // all but the guards
    {0x0401, 0x07FE},                  // narrow
    {0x0123, 0x0123},                  // one byte
    {kGuard, kGuard + 0xFFFF},         // one 64 KiB block
};

class CountingSink : public MessageSink {
  public:
    explicit CountingSink(const SharedState& state) : state_(state) {}
    void Show(const Message& message) override {
        ++count;
        kind = static_cast<int>(message.kind);
        if (message.file != state_.LoadFilePath) {
            Violation("a message does not name the file");
        }
        if (message.text.empty() || message.text != MessageText(message.kind)) {
            Violation("a message has not its kind's text");
        }
    }
    std::size_t count = 0;
    int kind = -1;

  private:
    const SharedState& state_;
};

struct Harness {
    Harness() {
        for (int i = 0; i < 2; ++i) {
            if (!CreateImage(states[i].Buffer, kImageFirst[i], kImageFirst[i] + kImageSize - 1)) {
                Violation("cannot create the image");
            }
            states[i].LoadFilePath = file.path();
        }
    }
    MemoryFile file;
    SharedState states[2];
    SharedState* last = nullptr;
    LoadSetup setup{};
    std::size_t messages = 0;
    int kind = -1;
};

Harness& TheHarness() {
    static Harness h;
    return h;
}

void Poison(std::uint8_t* p, std::int64_t n) {
    ASAN_POISON_MEMORY_REGION(p, n);
}
void Unpoison(std::uint8_t* p, std::int64_t n) {
    ASAN_UNPOISON_MEMORY_REGION(p, n);
}

} // namespace

MemoryFile::MemoryFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) {
        Violation("memfd_create failed");
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

void MemoryFile::Set(std::string_view bytes) {
    if (ftruncate(fd_, 0) != 0 ||
        pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        lseek(fd_, 0, SEEK_SET) != 0) {
        Violation("cannot write the input file");
    }
}

bool SplitInput(const std::uint8_t* data, std::size_t size, LoadCase& out) {
    if (size == 0) {
        return false;
    }
    out.file = std::string_view(reinterpret_cast<const char*>(data), size - 1);
    out.choice = data[size - 1];
    return true;
}

void LoadAndCheck(std::string_view file, std::uint8_t choice, std::string_view fileName,
                  std::optional<LoadFormat> as) {
    LoadAndCheckWith(file, choice, fileName, LoadChoice{as, std::nullopt, std::nullopt});
}

void ExpectRefusedWhole(std::initializer_list<int> allowedKinds, const char* reader) {
    if (LastMessageCount() == 0) {
        return;
    }
    if (std::find(allowedKinds.begin(), allowedKinds.end(), LastMessageKind()) ==
        allowedKinds.end()) {
        std::fprintf(stderr, "%s: message kind %d\n", reader, LastMessageKind());
        Violation("a refused file gave a message of a kind its reader never gives");
    }
    const std::string_view image = LastImage();
    if (std::memcmp(image.data(), UntouchedBytes(), image.size()) != 0) {
        std::fprintf(stderr, "%s\n", reader);
        Violation("a refused file changed the image");
    }
}

void LoadAndCheckWith(std::string_view file, std::uint8_t choice, std::string_view fileName,
                      const LoadChoice& how) {
    Harness& h = TheHarness();
    const int image = choice & 1;
    const Window w = kWindows[(choice >> 1) & 3];
    const std::int64_t offset = kOffsets[(choice >> 3) & 7];

    SharedState& state = h.states[image];
    std::uint8_t* bytes = state.Buffer.Bytes.data();
    const std::uint8_t* before = UntouchedBytes();
    Unpoison(bytes, kImageSize);
    std::memcpy(bytes, before, kImageSize);
    // Anything that touches memory outside the window is reported by ASan at
    // the access itself; the comparison below catches it without ASan.
    Poison(bytes, w.first);
    Poison(bytes + w.last + 1, kImageSize - w.last - 1);

    h.file.Set(file);
    state.ErrorFlag = kErrorNone;
    // Each input loads into an image of its own, as far as the written
    // ranges and the steps go: nothing of an earlier input is written.
    state.Written.Reset();
    state.Steps.Start(state.Buffer.First, state.Buffer.Last);
    state.LoadOffset = (choice & 0x40) ? state.Buffer.First + offset : offset;
    CountingSink sink(state);
    LoadObjectFileWith(state, sink, state.Buffer.First + w.first, state.Buffer.First + w.last,
                       fileName, how);

    Unpoison(bytes, kImageSize);
    if (std::memcmp(bytes, before, w.first) != 0 ||
        std::memcmp(bytes + w.last + 1, before + w.last + 1, kImageSize - w.last - 1) != 0) {
        Violation("a byte outside the window changed");
    }
    // Every byte the load changed is marked written, and nothing outside
    // the window; the ranges stay sorted and apart.
    const std::vector<WrittenRange>& ranges = state.Written.Ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::int64_t first = ranges[i].first - state.Buffer.First;
        const std::int64_t last = ranges[i].last - state.Buffer.First;
        if (first < w.first || last > w.last || first > last ||
            (i > 0 && ranges[i].first <= ranges[i - 1].last)) {
            Violation("a written range lies outside the window or out of order");
        }
    }
    // The unwritten runs of the window (the ranges lie inside it, checked
    // above) hold what they held before.
    const auto unchanged = [&](std::int64_t from, std::int64_t to) {
        if (from <= to && std::memcmp(bytes + from, before + from,
                                      static_cast<std::size_t>(to - from + 1)) != 0) {
            Violation("a byte the load changed is not marked written");
        }
    };
    std::int64_t next = w.first;
    for (const WrittenRange& r : ranges) {
        unchanged(next, r.first - state.Buffer.First - 1);
        next = r.last - state.Buffer.First + 1;
    }
    unchanged(next, w.last);
    if (sink.count > 1) {
        Violation("more than one message");
    }
    if (state.ErrorFlag != kErrorNone && state.ErrorFlag != kErrorSet) {
        Violation("ErrorFlag holds neither 0 nor -1");
    }
    if ((sink.count == 1) != (state.ErrorFlag == kErrorSet)) {
        Violation("ErrorFlag is set when no message was shown, or not set after one");
    }
    h.last = &state;
    h.setup = {w.first, w.last, state.LoadOffset, state.Buffer.First};
    h.messages = sink.count;
    h.kind = sink.kind;
}

const std::uint8_t* UntouchedBytes() {
    // Not FF, and different from byte to byte, so that a stray write of
    // whatever value shows.
    static const auto* pattern = [] {
        auto* p = new std::uint8_t[kImageSize];
        for (std::int64_t i = 0; i < kImageSize; ++i) {
            p[i] = static_cast<std::uint8_t>(i * 131 + 7);
        }
        return p;
    }();
    return pattern;
}

LoadSetup LastSetup() {
    return TheHarness().setup;
}

std::string_view LastImage() {
    const Harness& h = TheHarness();
    return {reinterpret_cast<const char*>(h.last->Buffer.Bytes.data()),
            static_cast<std::size_t>(kImageSize)};
}

std::size_t LastMessageCount() {
    return TheHarness().messages;
}
int LastMessageKind() {
    return TheHarness().kind;
}

void Violation(const char* what) {
    std::fprintf(stderr, "load rule broken: %s\n", what);
    std::abort();
}

} // namespace quillon::fuzz
