// The DfuSe reader (--as DFU) on any bytes, with or without --alt 1 (bit 7
// of the choice). A file it refuses (a damaged table, a suffix whose CRC
// does not hold) leaves the image exactly as it was, with one Format or SUM
// Error. The CRC makes random changes fail early: the fixed run's seeds
// include files whose CRC holds, and the target checks the table of inputs
// whose CRC it mends first (bit 6 of the choice).
#include "FuzzLoad.h"
#include "base/Message.h"
#include "load/ObjectFileLoader.h"
#include "records/DfuCrc.h"
#include "records/LittleEndian.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    std::string file(c.file);
    if ((c.choice & 0x40) != 0 && file.size() >= 16) {
        auto* p = reinterpret_cast<std::uint8_t*>(file.data());
        quillon::PutLe32(p + file.size() - 4, quillon::DfuCrc(p, file.size() - 4));
    }
    quillon::LoadChoice how{quillon::LoadFormat::DfuSe, std::nullopt, std::nullopt};
    if ((c.choice & 0x80) != 0) {
        how.alt = 1;
    }
    quillon::fuzz::LoadAndCheckWith(file, c.choice, "app.dfu", how);
    quillon::fuzz::ExpectRefusedWhole({static_cast<int>(quillon::MessageKind::FormatError),
                                       static_cast<int>(quillon::MessageKind::SumError)},
                                      "DfuSe");
    return 0;
}
