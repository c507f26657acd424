#pragma once

namespace quillon::test {

// Whether this build runs under AddressSanitizer, whose shadow memory hides
// what a program uses and whose allocator cannot live under an address
// space limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

} // namespace quillon::test
