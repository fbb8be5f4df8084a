// libcrypto's EVP digest for the native build; the Windows build uses CNG.
#include <openssl/evp.h>

#include <memory>

#include "platform/sha256.h"

namespace fg {
namespace {

// Frees the context on every return, the early failure returns included.
struct EvpContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<Sha256Digest> Sha256(std::span<const std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, EvpContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  for (const std::string_view part : parts) {
    // Parts are fed in order, so the digest equals that of their concatenation. Empty parts are
    // skipped, and any failing call makes the whole result absent.
    if (!part.empty() && EVP_DigestUpdate(context.get(), part.data(), part.size()) != 1) return std::nullopt;
  }
  Sha256Digest digest;
  unsigned int length = 0;
  // A digest whose reported length is not 32 bytes is treated as a failure.
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace fg
