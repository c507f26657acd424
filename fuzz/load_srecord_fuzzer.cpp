// The loader on files named .s: read as S-records whatever they hold.
#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (quillon::fuzz::SplitInput(data, size, c)) {
        quillon::fuzz::LoadAndCheck(c.file, c.choice, "prog.S");
    }
    return 0;
}
