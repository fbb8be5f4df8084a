// Reading and checking the shipped corpus file. The expected digest is generated from the file at
// configure time, so a build always expects exactly the file it ships.
#include "platform/files.h"
#include "platform/sha256.h"
#include "practice/text/corpus.h"
#include "corpus_digest.h"  // generated from the shipped file

namespace fg {

bool VerifyCorpusBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxCorpusFileBytes) return false;
  const std::optional<std::string> digest = Sha256Hex(bytes);
  return digest && SameSha256Hex(*digest, kCorpusDigest);
}

std::optional<std::string> LoadCorpusFileAt(const std::wstring& path) {
  FileBytes file = ReadWholeFile(path, kMaxCorpusFileBytes);
  if (file.status != ReadStatus::kOk || !VerifyCorpusBytes(file.bytes)) return std::nullopt;
  return std::move(file.bytes);
}

std::optional<std::string> LoadCorpusFile() { return LoadCorpusFileAt(ProgramFolder() + kCorpusFileName); }

}  // namespace fg
