// SHA-256 through CNG. The algorithm provider is opened once and shared: CNG algorithm handles may
// be used from several threads at once, and opening one costs far more than a small hash.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <utility>

#include "platform/sha256.h"

namespace fg {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

class AlgorithmProvider {
 public:
  AlgorithmProvider() {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) handle_ = nullptr;
  }
  ~AlgorithmProvider() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmProvider(const AlgorithmProvider&) = delete;
  AlgorithmProvider& operator=(const AlgorithmProvider&) = delete;

  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class HashObject {
 public:
  explicit HashObject(BCRYPT_ALG_HANDLE algorithm) {
    // No object buffer and no secret: CNG allocates the state itself.
    if (!Succeeded(BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0))) handle_ = nullptr;
  }
  ~HashObject() {
    if (handle_ != nullptr) BCryptDestroyHash(handle_);
  }
  HashObject(const HashObject&) = delete;
  HashObject& operator=(const HashObject&) = delete;

  BCRYPT_HASH_HANDLE get() const { return handle_; }

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

BCRYPT_ALG_HANDLE SharedProvider() {
  static const AlgorithmProvider provider;
  return provider.get();
}

}  // namespace

std::optional<Sha256Digest> Sha256(std::span<const std::string_view> parts) {
  const BCRYPT_ALG_HANDLE algorithm = SharedProvider();
  if (algorithm == nullptr) return std::nullopt;
  HashObject hash(algorithm);
  if (hash.get() == nullptr) return std::nullopt;
  for (const std::string_view part : parts) {
    // BCryptHashData counts in ULONG: feed large parts in pieces.
    size_t done = 0;
    while (done < part.size()) {
      const ULONG chunk = static_cast<ULONG>(std::min<size_t>(part.size() - done, size_t{1} << 30));
      auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(part.data() + done));
      if (!Succeeded(BCryptHashData(hash.get(), data, chunk, 0))) return std::nullopt;
      done += chunk;
    }
  }
  Sha256Digest digest;
  if (!Succeeded(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace fg
