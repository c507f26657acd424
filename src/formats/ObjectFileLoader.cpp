/*
 * Takes a name's extension as a view into the caller's characters, empty when there is no dot.
 */
#include "formats/ObjectFileLoader.h"

namespace quillon {
std::string_view FileExtension(std::string_view fileName) {
    const auto dot = fileName.find('.');
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot + 1);
}
void LoadObjectFile(SharedState&, MessageSink&, std::int64_t, std::int64_t, std::string_view) {}
} // namespace quillon
