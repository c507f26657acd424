// The loader on files named .hex: read as Intel HEX whatever they hold.
#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (quillon::fuzz::SplitInput(data, size, c)) {
        quillon::fuzz::LoadAndCheck(c.file, c.choice, "prog.hex");
    }
    return 0;
}
