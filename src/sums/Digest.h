#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

// The digest libcrypto knows by name (its own name: "SHA2-256") over the n
// bytes at p, in the digest's own byte order. Empty when libcrypto cannot
// give it (a configuration that leaves the algorithm out).
std::optional<std::vector<std::uint8_t>> ComputeDigest(std::string_view name, const std::uint8_t* p,
                                                       std::size_t n);

} // namespace quillon
