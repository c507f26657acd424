#pragma once

#include "load/ObjectFileLoader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// What the load windows say when a load succeeded.
inline constexpr const char* kLoadCompleteText = "Load Complete!";

// The texts that tell what a load placed and what it left out, the same in
// the batch tool's warning and the desktop program's status bar.

// An address as 8 upper-case hex digits, more when it needs them, with a
// "-" before it when an offset took it below 0.
std::string SpanAddressText(std::int64_t address);

// The lowest and the highest address of the bytes outside the window.
std::string OutsideFirstText(const OutsideBytes& outside);
std::string OutsideLastText(const OutsideBytes& outside);

// "3324 bytes at 08000000-08000CFB outside the window 00000000-0007FFFF";
// "256 bytes at -00000100 to -00000001 (below address 0) outside ..." for
// addresses an offset took below 0.
std::string OutsideText(const LoadNotes& outcome);

// "FILE:LINE: TEXT", or "FILE: TEXT" for a warning about the whole file.
std::string LoadWarningText(std::string_view file, const LoadWarning& warning);

// "stm32.hex: 0 bytes loaded, 3324 bytes at 08000000-08000CFB outside the
// window 00000000-0007FFFF", or "app.hex: 4096 bytes loaded" when nothing
// was left out; after a load that failed part way, "app.hex: load failed,
// 256 bytes loaded". The load's warnings follow, "; line 7: TEXT" each
// ("; TEXT" for the whole file).
std::string LoadSummaryText(std::string_view fileName, const LoadNotes& outcome,
                            bool failed = false);

} // namespace quillon
