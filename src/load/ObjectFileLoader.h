#pragma once

#include "base/Message.h"
#include "entry/Choices.h"
#include "image/SharedState.h"
#include "load/RecordPlacement.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

class InputBytes;

// All text after the first "." of the name; empty without a ".".
std::string_view FileExtension(std::string_view fileName);

// The formats a load can be told to use in place of the rule by name and
// content; ELF is only ever read when asked for.
enum class LoadFormat { Binary, IntelHex, SRecord, Elf };
// "BIN", "HEX", "S", "ELF", in any case.
std::optional<LoadFormat> ParseLoadFormat(std::string_view text);
// The name ParseLoadFormat takes, in upper case.
const char* LoadFormatName(LoadFormat format);

// What a load noticed beside its messages.
struct LoadNotes {
    // The rule took the file for binary, but it begins with the ELF magic.
    bool elfLoadedAsBinary = false;
    // Addresses the load wrote: its bytes in the written ranges, each once.
    std::int64_t loaded = 0;
    // Bytes of the file that fell outside the window, and the window.
    OutsideBytes outside;
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    // The format read, whether the name's extension chose it, and (when it
    // did and the file could be read) what its first bytes look like.
    std::optional<LoadFormat> format;
    bool formatByName = false;
    std::optional<ObjectFormat> contentLooks;
};

// Loads the file at state.LoadFilePath into the image, shifted by
// state.LoadOffset, writing only addresses inside windowFirst..windowLast
// (which must lie inside the image). fileName gives the extension that picks
// the format; other extensions are decided by the file's first bytes.
// On failure the message has been shown and ErrorFlag is -1; the flag is
// never cleared here. An empty file loads nothing and is no failure.
LoadNotes LoadObjectFile(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                         std::int64_t windowLast, std::string_view fileName);

// LoadObjectFile, in the format as says when it says one. An empty file
// told to be ELF is a Format Error: it is no ELF file.
LoadNotes LoadObjectFileAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                           std::int64_t windowLast, std::string_view fileName,
                           std::optional<LoadFormat> as);

// LoadObjectFileAs reading input in place of a file: state.LoadFilePath only
// names it, in messages, sources and the step log, and its extension picks
// the format ("-", standard input's name, has none: the content or as does).
LoadNotes LoadInputAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                      std::int64_t windowLast, const InputBytes& input,
                      std::optional<LoadFormat> as);

} // namespace quillon
