// The loader on names whose extension decides nothing, so the first bytes
// choose the format. The result must be what loading the same file under the
// extension of the format those bytes call for gives.
#include "FuzzLoad.h"

#include <cstring>
#include <string>

namespace {

// A record mark followed by a line end within one longest record and its
// CR LF.
const char* ExpectedName(std::string_view file) {
    const auto lineEndWithin = [&](std::size_t n) {
        const std::string_view head = file.substr(0, n);
        return head.find_first_of("\r\n") != std::string_view::npos;
    };
    if (!file.empty() && file[0] == 'S' && lineEndWithin(516)) {
        return "prog.s";
    }
    if (!file.empty() && file[0] == ':' && lineEndWithin(523)) {
        return "prog.hex";
    }
    return "prog.bin";
}

constexpr const char* kNames[] = {"prog.s19", "prog", "a.b.hex", "x.mot"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon::fuzz;
    LoadCase c;
    if (!SplitInput(data, size, c)) {
        return 0;
    }
    // Mixed with the offset bits so that every name meets every offset.
    LoadAndCheck(c.file, c.choice, kNames[((c.choice >> 6) + (c.choice >> 3)) & 3]);
    const std::string byContent(LastImage());
    const std::size_t messages = LastMessageCount();
    const int kind = LastMessageKind();

    LoadAndCheck(c.file, c.choice, ExpectedName(c.file));
    if (LastImage() != byContent || LastMessageCount() != messages || LastMessageKind() != kind) {
        Violation("the format chosen by content is not the one the first bytes call for");
    }
    return 0;
}
