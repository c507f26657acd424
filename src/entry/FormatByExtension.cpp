/*
 * Maps a file name's extension to an object format through one table, which also supplies the list
 * of extensions. The lookup cuts the name down to its last path component, then to what follows
 * the last dot, and compares that with the table row by row in any letter case.
 */
#include "entry/FormatByExtension.h"

#include "base/TextCompare.h"

#include <array>

namespace quillon {

namespace {

struct ExtensionFormat {
    std::string_view extension;
    ObjectFormat format;
};

constexpr std::array<ExtensionFormat, 11> kExtensions = {{
    {"hex", ObjectFormat::IntelHex},
    {"ihx", ObjectFormat::IntelHex},
    {"ihex", ObjectFormat::IntelHex},
    {"s", ObjectFormat::SRecord},
    {"s19", ObjectFormat::SRecord},
    {"s28", ObjectFormat::SRecord},
    {"s37", ObjectFormat::SRecord},
    {"srec", ObjectFormat::SRecord},
    {"mot", ObjectFormat::SRecord},
    {"sx", ObjectFormat::SRecord},
    {"bin", ObjectFormat::Binary},
}};

} // namespace

// The views point at the table's string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> FormatExtensions() {
    std::vector<std::string_view> out;
    out.reserve(kExtensions.size());
    for (const ExtensionFormat& e : kExtensions) {
        out.push_back(e.extension);
    }
    return out;
}

std::optional<ObjectFormat> FormatByExtension(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    const std::size_t dot = fileName.find_last_of('.');
    // ".hex" alone is a hidden file's name, not an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    // "a.tar.hex" gives "hex"; a name that ends in a dot gives an empty extension, which matches
    // no row.
    const std::string_view extension = fileName.substr(dot + 1);
    for (const ExtensionFormat& e : kExtensions) {
        if (EqualsIgnoringCase(extension, e.extension)) {
            return e.format;
        }
    }
    return std::nullopt;
}

} // namespace quillon
