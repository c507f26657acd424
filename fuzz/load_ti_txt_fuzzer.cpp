// The TI-TXT reader (--as TI-TXT) on any bytes. Besides the common rules: a
// file it refuses leaves the image exactly as it was, with one Format Error.
#include "FuzzLoad.h"
#include "base/Message.h"
#include "load/ObjectFileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    quillon::fuzz::LoadAndCheck(c.file, c.choice, "app.txt", quillon::LoadFormat::TiTxt);
    quillon::fuzz::ExpectRefusedWhole({static_cast<int>(quillon::MessageKind::FormatError)},
                                      "TI-TXT");
    return 0;
}
