// The UF2 reader (--as UF2) on any bytes, with or without --family (bit 7
// of the choice). Besides the common rules: a file it refuses leaves the
// image exactly as it was, with one Format Error.
#include "FuzzLoad.h"
#include "base/Message.h"
#include "load/ObjectFileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    quillon::LoadChoice how{quillon::LoadFormat::Uf2, std::nullopt, std::nullopt};
    if ((c.choice & 0x80) != 0) {
        how.family = 0xE48BFF56; // RP2040, the family of the seed's blocks
    }
    quillon::fuzz::LoadAndCheckWith(c.file, c.choice, "app.uf2", how);
    quillon::fuzz::ExpectRefusedWhole({static_cast<int>(quillon::MessageKind::FormatError)}, "UF2");
    return 0;
}
