// Which save names say their format: the extensions other tools write, in
// any letter case, and only the last component's.
#include "entry/FormatByExtension.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::test {
namespace {

// The text after the last dot of the last component must match as a whole, so s190 is not taken
// for s19 and hex.bak says nothing. A dot in a directory's name does not count, and neither does
// one that begins the name, as in .hex.
TEST(FormatByExtension, EveryExtensionAndWhatSaysNothing) {
    const std::vector<std::pair<std::string_view, std::optional<ObjectFormat>>> cases = {
        {"app.hex", ObjectFormat::IntelHex},
        {"APP.IHX", ObjectFormat::IntelHex},
        {"a.b.ihex", ObjectFormat::IntelHex},
        {"boot.s", ObjectFormat::SRecord},
        {"boot.S19", ObjectFormat::SRecord},
        {"boot.s28", ObjectFormat::SRecord},
        {"boot.s37", ObjectFormat::SRecord},
        {"boot.srec", ObjectFormat::SRecord},
        {"boot.Mot", ObjectFormat::SRecord},
        {"boot.sx", ObjectFormat::SRecord},
        {"dir/flash.bin", ObjectFormat::Binary},
        {"flash.dat", std::nullopt},
        {"flash", std::nullopt},
        {"flash.", std::nullopt},
        {".hex", std::nullopt},
        {"out.hex/flash", std::nullopt},
        {"flash.hex.bak", std::nullopt},
        {"flash.s190", std::nullopt},
    };
    // The name is added to the message because the cases share one check.
    for (const auto& [name, format] : cases) {
        EXPECT_EQ(FormatByExtension(name), format) << name;
    }
}

} // namespace
} // namespace quillon::test
