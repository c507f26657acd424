/*
 * Computes a digest in one pass through OpenSSL's EVP interface: the algorithm is fetched by name,
 * then one context is initialised, fed all n bytes and finalised into a buffer sized for that
 * algorithm. A failed fetch, allocation or EVP step returns an empty optional, and the two
 * deleters release the handles on every way out.
 */
#include "sums/Digest.h"

#include <memory>
#include <openssl/evp.h>
#include <string>

namespace quillon {

namespace {

struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

// Through EVP, so that libcrypto picks the processor's own instructions
// (SHA-NI, AVX2) where it has them.
std::optional<std::vector<std::uint8_t>> ComputeDigest(std::string_view name, const std::uint8_t* p,
                                                       std::size_t n) {
    // EVP_MD_fetch takes a null-terminated string, which a string_view need not be.
    const std::string fetchName(name);
    const std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, fetchName.c_str(), nullptr));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!md || !context) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MD_get_size(md.get())));
    unsigned int length = 0;
    if (EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), p, n) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        return std::nullopt;
    }
    digest.resize(length);
    return digest;
}

} // namespace quillon
