/*
 * Translates between UF2 family names and their 32-bit IDs by scanning one constant table from the
 * front. Text coming in is compared with the names first and read as a hex number only when none
 * matches. IDs going out are looked up in the same table, and those it lacks are printed as eight
 * hex digits. Nothing here changes after start-up, so the functions share no mutable state and
 * need no order of calls.
 */
#include "records/Uf2Families.h"

#include <array>
#include <cstdio>

namespace quillon {

namespace {

struct Family {
    const char* name;
    std::uint32_t id;
};

// The published list (uf2families.json), in its order.
constexpr std::array<Family, 68> kFamilies = {{
    {"ATMEGA32", 0x16573617},     {"SAML21", 0x1851780A},
    {"NRF52", 0x1B57745F},        {"ESP32", 0x1C5F21B0},
    {"STM32L1", 0x1E1F432D},      {"STM32L0", 0x202E3A91},
    {"STM32WL", 0x21460FF0},      {"RTL8710B", 0x22E0D6FC},
    {"LPC55", 0x2ABC77EC},        {"STM32G0", 0x300F5633},
    {"GD32F350", 0x31D228C6},     {"RTL8720D", 0x3379CFE2},
    {"STM32L5", 0x04240BDF},      {"STM32G4", 0x4C71240A},
    {"MIMXRT10XX", 0x4FB2D5BD},   {"XR809", 0x51E903A8},
    {"STM32F7", 0x53B80F00},      {"SAMD51", 0x55114460},
    {"STM32F4", 0x57755A57},      {"FX2", 0x5A18069B},
    {"STM32F2", 0x5D1A0A2E},      {"STM32F1", 0x5EE21072},
    {"NRF52833", 0x621E937A},     {"STM32F0", 0x647824B6},
    {"BK7231U", 0x675A40B0},      {"SAMD21", 0x68ED2B88},
    {"BK7251", 0x6A82CC42},       {"STM32F3", 0x6B846188},
    {"STM32F407", 0x6D0922FA},    {"STM32H7", 0x6DB66082},
    {"STM32WB", 0x70D16653},      {"BK7231N", 0x7B3EF230},
    {"ESP8266", 0x7EAB61ED},      {"KL32L2", 0x7F83E793},
    {"STM32F407VG", 0x8FB060FE},  {"RTL8710A", 0x9FFFD543},
    {"NRF52840", 0xADA52840},     {"ESP32S2", 0xBFDD4EEE},
    {"ESP32S3", 0xC47E5767},      {"ESP32C3", 0xD42BA06C},
    {"ESP32C2", 0x2B88D29C},      {"ESP32H2", 0x332726F6},
    {"ESP32C6", 0x540DDF62},      {"ESP32P4", 0x3D308E94},
    {"ESP32C5", 0xF71C0343},      {"ESP32C61", 0x77D850C4},
    {"BL602", 0xDE1270B7},        {"RTL8720C", 0xE08F7564},
    {"RP2040", 0xE48BFF56},       {"RP2XXX_ABSOLUTE", 0xE48BFF57},
    {"RP2XXX_DATA", 0xE48BFF58},  {"RP2350_ARM_S", 0xE48BFF59},
    {"RP2350_RISCV", 0xE48BFF5A}, {"RP2350_ARM_NS", 0xE48BFF5B},
    {"STM32L4", 0x00FF6919},      {"GD32VF103", 0x9AF03E33},
    {"CSK4", 0x4F6ACE52},         {"CSK6", 0x6E7348A8},
    {"M0SENSE", 0x11DE784A},      {"MaixPlay-U4", 0x4B684D71},
    {"RZA1LU", 0x9517422F},       {"STM32F411xE", 0x2DC309C5},
    {"STM32F411xC", 0x06D1097B},  {"NRF52832xxAA", 0x72721D4E},
    {"NRF52832xxAB", 0x6F752678}, {"AT32F415", 0xA0C97B8E},
    {"CH32V", 0x699B62EC},        {"RA4M1", 0x7BE8976D},
}};

// The list's own names have either "-" or "_": both are typed alike.
char Folded(char c) {
    // Plain ASCII ranges keep the result independent of the locale.
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    return c == '-' ? '_' : c;
}

bool SameName(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below and stop a prefix from matching: "STM32F4" is not
    // "STM32F407".
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both sides are folded because the list itself has lower-case letters, so "maixplay_u4"
        // finds "MaixPlay-U4".
        if (Folded(a[i]) != Folded(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> HexId(std::string_view text) {
    // A bare "0x" keeps its prefix and then fails at the "x", which is no hex digit.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Eight digits fill 32 bits, so the shift below cannot lose any. Leading zeros count towards
    // the eight.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (Folded(c) >= 'A' && Folded(c) <= 'F') {
            d = Folded(c) - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

std::string HexText(std::uint32_t id) {
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", id);
    return text;
}

} // namespace

std::optional<std::uint32_t> ParseUf2Family(std::string_view text) {
    for (const Family& f : kFamilies) {
        if (SameName(text, f.name)) {
            return f.id;
        }
    }
    return HexId(text);
}

// The pointer is to a string literal, so it stays valid and the caller must not free it. Callers
// must check for nullptr.
const char* Uf2FamilyName(std::uint32_t id) {
    for (const Family& f : kFamilies) {
        if (f.id == id) {
            return f.name;
        }
    }
    return nullptr;
}

// For display: ParseUf2Family does not accept the form with parentheses.
std::string Uf2FamilyText(std::uint32_t id) {
    const char* name = Uf2FamilyName(id);
    return name != nullptr ? std::string(name) + " (" + HexText(id) + ")" : HexText(id);
}

std::vector<std::string> Uf2FamilyNames() {
    std::vector<std::string> names;
    names.reserve(kFamilies.size());
    for (const Family& f : kFamilies) {
        names.emplace_back(f.name);
    }
    return names;
}

// Unlike Uf2FamilyText, the result can be given to ParseUf2Family and yields the same ID, listed
// or not.
std::string Uf2FamilyWord(std::uint32_t id) {
    const char* name = Uf2FamilyName(id);
    return name != nullptr ? std::string(name) : HexText(id);
}

} // namespace quillon
