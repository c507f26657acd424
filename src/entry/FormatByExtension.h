#pragma once

#include "entry/Choices.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

// The object file format a file name's extension says, in any letter case:
// .hex .ihx .ihex are Intel HEX; .s .s19 .s28 .s37 .srec .mot .sx S-records;
// .bin binary. Nothing for other names and names without an extension. Only
// the last component of a path counts, so "dir.hex/out" says nothing.
std::optional<ObjectFormat> FormatByExtension(std::string_view fileName);

// The extensions above, in lower case: for tools that repeat the rule, such
// as the shell completion.
std::vector<std::string_view> FormatExtensions();

} // namespace quillon
