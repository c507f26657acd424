#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The family IDs of the published UF2 family list, by short name.

// A family by its short name (any letter case, "-" and "_" alike) or by its
// ID in hex ("E48BFF56", "0xE48BFF56"); nothing for any other text.
std::optional<std::uint32_t> ParseUf2Family(std::string_view text);

// The short name of a listed ID, or nullptr.
const char* Uf2FamilyName(std::uint32_t id);

// "RP2040 (E48BFF56)", or "E48BFF56" for an ID the list does not hold.
std::string Uf2FamilyText(std::uint32_t id);

// The short names of the list, in its order.
std::vector<std::string> Uf2FamilyNames();

// How --family and the step log name it: the short name, else the ID in hex.
std::string Uf2FamilyWord(std::uint32_t id);

} // namespace quillon
