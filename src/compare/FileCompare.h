#pragma once

#include "base/Message.h"
#include "compare/ImageCompare.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

// What a compare with a file asks for: the file, loaded as a load would
// load it (its path, the name whose extension may pick the format, the
// window inside the image and the offset), and the ranges to leave out.
struct FileCompareRequest {
    std::string path;
    std::string name;
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    std::int64_t offset = 0;
    std::optional<LoadFormat> as; // by name and content when absent
    std::vector<AddressSpan> ignored;
    // Bytes read already (standard input) to load in place of the file at
    // path, which then only names them.
    const InputBytes* input = nullptr;
    std::optional<std::uint32_t> family = std::nullopt; // UF2: only the blocks of this family
    std::optional<int> alt = std::nullopt; // DFU: only the targets of this alternate setting
};

struct FileCompare {
    CompareResult result;
    // What the file wrote, by its lines or sections: the file's side of
    // every range's sources.
    WrittenRanges fileWritten;
    // What its load noticed, as a load of it would tell.
    LoadNotes notes;
};

// Loads the file into an image of its own of state's range and compares
// state's image with it. state is not changed. A failed load has shown its
// message through sink and returns false. progress, when given, hears of the
// bytes the load reads and then of the bytes compared, and can stop either
// (true, with out.result.cancelled).
bool CompareWithFile(const SharedState& state, MessageSink& sink, const FileCompareRequest& request,
                     FileCompare& out, WorkProgress* progress = nullptr);

} // namespace quillon
