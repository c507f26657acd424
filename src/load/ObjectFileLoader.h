#pragma once

#include "base/Message.h"
#include "entry/Choices.h"
#include "image/SharedState.h"
#include "load/DfuSeReader.h"
#include "load/LoadWarning.h"
#include "load/RecordPlacement.h"
#include "load/Uf2Reader.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

class InputBytes;

// All text after the first "." of the name; empty without a ".".
std::string_view FileExtension(std::string_view fileName);

// The formats a load can be told to use in place of the rule by name and
// content; ELF, UF2, DFU and TI-TXT are only ever read when asked for.
enum class LoadFormat { Binary, IntelHex, SRecord, Elf, Uf2, DfuSe, TiTxt };
// "BIN", "HEX", "S", "ELF", "UF2", "DFU", "TI-TXT", in any case.
std::optional<LoadFormat> ParseLoadFormat(std::string_view text);
// The name ParseLoadFormat takes, in upper case.
const char* LoadFormatName(LoadFormat format);

// What a load is told beyond the window and the offset.
struct LoadChoice {
    std::optional<LoadFormat> as;        // by the rule when absent
    std::optional<std::uint32_t> family; // UF2: only the blocks of this family
    std::optional<int> alt;              // DFU: only the targets of this alternate setting
};

// What a load noticed beside its messages.
struct LoadNotes {
    // The rule took the file for binary, but it begins with the ELF magic.
    bool elfLoadedAsBinary = false;
    // The rule took the file for binary, but it begins as a UF2 or DfuSe
    // file does, or its first line is a TI-TXT address line.
    std::optional<LoadFormat> looksLike;
    Uf2Findings uf2;
    DfuSeFindings dfu;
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
    // The same, where the name chose a format and the file is an ELF file.
    bool contentIsElf = false;
    // What the readers noticed that is no failure, in the order they did.
    std::vector<LoadWarning> warnings;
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
// told to be ELF, UF2 or DFU is a Format Error: it is none of them.
LoadNotes LoadObjectFileAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                           std::int64_t windowLast, std::string_view fileName,
                           std::optional<LoadFormat> as);
// The same with every choice a load takes.
LoadNotes LoadObjectFileWith(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                             std::int64_t windowLast, std::string_view fileName,
                             const LoadChoice& choice);

// Whether the format reads the file on its own terms and so takes
// --family (UF2) or --alt (DFU).
inline bool TakesFamily(LoadFormat format) {
    return format == LoadFormat::Uf2;
}
inline bool TakesAlternate(LoadFormat format) {
    return format == LoadFormat::DfuSe;
}

// What the first bytes of a file say it is, of the formats read only when
// asked for (ELF, UF2, DFU): for the drop of a file and the command line.
std::optional<LoadFormat> ContainerByContent(const std::uint8_t* bytes, std::size_t n);

// LoadObjectFileAs reading input in place of a file: state.LoadFilePath only
// names it, in messages, sources and the step log, and its extension picks
// the format ("-", standard input's name, has none: the content or as does).
LoadNotes LoadInputAs(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                      std::int64_t windowLast, const InputBytes& input,
                      std::optional<LoadFormat> as);
LoadNotes LoadInputWith(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                        std::int64_t windowLast, const InputBytes& input, const LoadChoice& choice);

} // namespace quillon
