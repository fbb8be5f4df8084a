/*
 * Holds the seed writer's output as a map from repository path to bytes and keeps the first
 * failure only. It also provides two helpers the seed modules share: quoting bytes as a dictionary
 * line, and editing JSON through a mutable yyjson copy written back as text.
 */
#include "fuzz/seed_writer/generated.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fg::fuzzing {

void Generated::Seed(std::string_view fuzzer, std::string_view name, std::string bytes) {
  // A second seed with the same fuzzer and name replaces the first. Because std::map orders its
  // keys, main reports files in path order.
  files_["fuzz/seeds/" + std::string(fuzzer) + "/gen-" + std::string(name)] = std::move(bytes);
}

void Generated::Dictionary(std::string_view fuzzer, std::string text) {
  files_["fuzz/dicts/" + std::string(fuzzer) + ".dict"] = std::move(text);
}

void Generated::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

std::string DictEntry(std::string_view bytes) {
  std::string line = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, a newline becomes \x0A and '"' becomes \x22. The five-byte buffer holds the
    // four characters plus the terminator.
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  return line + "\"\n";
}

std::string EditJson(std::string_view text, const JsonEdit& edit, bool pretty) {
  const std::unique_ptr<yyjson_doc, decltype(&yyjson_doc_free)> doc(
      yyjson_read(text.data(), text.size(), 0), &yyjson_doc_free);
  // Text that is not JSON gives an empty string; the caller's check of the edited seed then fails
  // on it.
  if (!doc) return {};
  const std::unique_ptr<yyjson_mut_doc, decltype(&yyjson_mut_doc_free)> mut(
      yyjson_doc_mut_copy(doc.get(), nullptr), &yyjson_mut_doc_free);
  if (!mut) return {};
  edit(mut.get(), yyjson_mut_doc_get_root(mut.get()));
  size_t length = 0;
  const std::unique_ptr<char, decltype(&std::free)> written(
      yyjson_mut_write(mut.get(), pretty ? YYJSON_WRITE_PRETTY_TWO_SPACES : 0, &length), &std::free);
  return written ? std::string(written.get(), length) : std::string();
}

}  // namespace fg::fuzzing
