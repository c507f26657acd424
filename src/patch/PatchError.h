#pragma once

#include "image/BufferArea.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

// Why a patch is refused; it is refused before it changes anything.
enum class PatchError {
    OutsideImage,  // "Address Error!": the first byte lies outside the image
    PastImageEnd,  //   the first byte inside, the last past the image's end
    RangeOrder,    //   a pattern's first address above its last
    NoBytes,       // "Data Error!": nothing to write
    PatternLength, //   a pattern longer than kMaxPatternBytes
    Width,         // "Width Error!": a number not 1, 2, 4 or 8 bytes wide
    ValueTooLarge, // "Data Error!": a number that does not fit its width
};

// The longest pattern a pattern fill repeats.
inline constexpr std::size_t kMaxPatternBytes = 64;

const char* PatchErrorText(PatchError error);

// The error with its reason in values ("4 bytes at 0801FFFE-08020001 run
// past the image's end 0801FFFF"), for the message's detail and stderr.
struct PatchRefusal {
    PatchError error = PatchError::OutsideImage;
    std::string reason;
};

// Where n (> 0) bytes from address may go: all of them inside the image.
std::optional<PatchRefusal> CheckPatchPlace(const BufferArea& area, std::int64_t address,
                                            std::int64_t n);

// A pattern fill's range: both ends inside the image, first not above last.
std::optional<PatchRefusal> CheckPatchRange(const BufferArea& area, std::int64_t first,
                                            std::int64_t last);

} // namespace quillon
