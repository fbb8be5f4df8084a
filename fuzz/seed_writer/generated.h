// What the seed writer makes: files by their path inside the repository. Each module's part adds
// its fuzzers' seeds and dictionaries and checks that the seeds meant to be good still are, so a
// format change that breaks a fixture shows here instead of leaving seeds that test nothing.
#ifndef FINGRAIL_FUZZ_SEED_WRITER_GENERATED_H_
#define FINGRAIL_FUZZ_SEED_WRITER_GENERATED_H_

#include <yyjson.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace fg::fuzzing {

class Generated {
 public:
  // "fuzz/seeds/<fuzzer>/gen-<name>".
  void Seed(std::string_view fuzzer, std::string_view name, std::string bytes);
  // "fuzz/dicts/<fuzzer>.dict", whole.
  void Dictionary(std::string_view fuzzer, std::string text);
  // Records the first failure; later ones are dropped so the message names the cause.
  void Fail(std::string message);

  const std::map<std::string, std::string>& files() const { return files_; }
  const std::string& error() const { return error_; }

 private:
  std::map<std::string, std::string> files_;
  std::string error_;
};

// One libFuzzer dictionary line: the text quoted, with every byte outside printable ASCII (and
// '"' and '\') written as \xNN.
std::string DictEntry(std::string_view bytes);

// `text` parsed, changed by `edit` (given the document and its root) and written back, compact
// or indented; empty when the text is no JSON or writing fails.
using JsonEdit = std::function<void(yyjson_mut_doc*, yyjson_mut_val*)>;
std::string EditJson(std::string_view text, const JsonEdit& edit, bool pretty = false);

void AddFirmwareSeeds(Generated& out);
void AddKeyboardSeeds(Generated& out, const std::filesystem::path& root);
void AddDeviceSeeds(Generated& out);
void AddPracticeSeeds(Generated& out);

}  // namespace fg::fuzzing

#endif  // FINGRAIL_FUZZ_SEED_WRITER_GENERATED_H_
