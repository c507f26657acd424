// The loader on files named .bin. Besides the common rules, every window byte
// the shifted file covers must hold the file's byte, and nothing else in the
// window may change.
#include "FuzzLoad.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    quillon::fuzz::LoadAndCheck(c.file, c.choice, "prog.bin");
    if (quillon::fuzz::LastMessageCount() != 0) {
        quillon::fuzz::Violation("a binary load reported an error");
    }
    const quillon::fuzz::LoadSetup s = quillon::fuzz::LastSetup();
    const char* image = quillon::fuzz::LastImage().data();
    const char* before = reinterpret_cast<const char*>(quillon::fuzz::UntouchedBytes());
    // The file's first byte belongs at the window's first address plus the
    // offset; the window is file bytes where the file reaches and untouched
    // elsewhere.
    const std::int64_t fileAt = s.windowFirst + s.loadOffset;
    const std::int64_t from = std::max(s.windowFirst, fileAt);
    const std::int64_t to =
        std::min(s.windowLast, fileAt + static_cast<std::int64_t>(c.file.size()) - 1);
    const auto same = [&](const char* a, const char* b, std::int64_t n) {
        return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
    };
    if (from > to) {
        if (!same(image + s.windowFirst, before + s.windowFirst,
                  s.windowLast - s.windowFirst + 1)) {
            quillon::fuzz::Violation("a binary file out of the window changed it");
        }
        return 0;
    }
    if (!same(image + s.windowFirst, before + s.windowFirst, from - s.windowFirst) ||
        !same(image + from, c.file.data() + (from - fileAt), to - from + 1) ||
        !same(image + to + 1, before + to + 1, s.windowLast - to)) {
        quillon::fuzz::Violation("the window does not hold the file's bytes at their addresses");
    }
    return 0;
}
