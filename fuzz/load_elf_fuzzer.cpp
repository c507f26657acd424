// The ELF reader (--as ELF) on any bytes. Besides the common rules: a file it
// refuses leaves the image exactly as it was, and the only message it gives
// is a Format Error.
#include "FuzzLoad.h"
#include "base/Message.h"
#include "load/ObjectFileLoader.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    quillon::fuzz::LoadAndCheck(c.file, c.choice, "prog.elf", quillon::LoadFormat::Elf);
    if (quillon::fuzz::LastMessageCount() == 0) {
        return 0;
    }
    if (quillon::fuzz::LastMessageKind() != static_cast<int>(quillon::MessageKind::FormatError)) {
        quillon::fuzz::Violation("an ELF load failed with another message than a Format Error");
    }
    const std::string_view image = quillon::fuzz::LastImage();
    if (std::memcmp(image.data(), quillon::fuzz::UntouchedBytes(), image.size()) != 0) {
        quillon::fuzz::Violation("a refused ELF file changed the image");
    }
    return 0;
}
