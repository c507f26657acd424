#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon::dfuse {

// A DfuSe file: a prefix, targets (each a header and its elements), and the
// DFU suffix of the USB DFU class. Every number is little-endian.
inline constexpr std::string_view kPrefixSignature = "DfuSe";
inline constexpr std::uint8_t kPrefixVersion = 0x01;
inline constexpr std::size_t kPrefixSize = 11; // signature, version, image size u32, targets u8
inline constexpr std::size_t kVersionAt = 5;
inline constexpr std::size_t kImageSizeAt = 6;
inline constexpr std::size_t kTargetsAt = 10;

inline constexpr std::string_view kTargetSignature = "Target";
inline constexpr std::size_t kTargetSize = 274;
inline constexpr std::size_t kAltAt = 6;
inline constexpr std::size_t kNamedAt = 7;
inline constexpr std::size_t kNameAt = 11;
inline constexpr std::size_t kNameRoom = 255;
inline constexpr std::size_t kMaxNameBytes = kNameRoom - 1; // room for the terminating 00
inline constexpr std::size_t kTargetSizeAt = 266;           // the elements with their headers
inline constexpr std::size_t kElementsAt = 270;

inline constexpr std::size_t kElementHeader = 8; // address u32, size u32

// The suffix, counted back from the end of the file.
inline constexpr std::size_t kSuffixSize = 16;
inline constexpr std::size_t kDeviceFromEnd = 16;
inline constexpr std::size_t kProductFromEnd = 14;
inline constexpr std::size_t kVendorFromEnd = 12;
inline constexpr std::size_t kDfuVersionFromEnd = 10;
inline constexpr std::size_t kSignatureFromEnd = 8; // "UFD": "DFU" stored backwards
inline constexpr std::size_t kLengthFromEnd = 5;
inline constexpr std::size_t kCrcFromEnd = 4;
inline constexpr std::string_view kSuffixSignature = "UFD";
// The DFU version a DfuSe file's suffix names (DFU 1.1a).
inline constexpr std::uint16_t kDfuSeVersion = 0x011A;

inline constexpr std::uint16_t kDefaultVendor = 0x0483;
inline constexpr std::uint16_t kDefaultProduct = 0xDF11;
inline constexpr std::uint16_t kDefaultDevice = 0x0000;

} // namespace quillon::dfuse
