// The practice texts that are whole sentences: English, Japanese, mixed, hiragana and code. They
// come from one file shipped beside the program, checked against a digest compiled into the build,
// parsed once per process and never changed afterwards. An empty corpus is the state "no usable
// file": callers show their own message for it rather than guessing at texts.
#ifndef FINGRAIL_PRACTICE_TEXT_CORPUS_H_
#define FINGRAIL_PRACTICE_TEXT_CORPUS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fg {

// Stored as 32-bit integers; the keyword of each value is how the file names it.
enum class CorpusSet : int32_t { kEn = 0, kJa = 1, kMixed = 2, kHiragana = 3, kCode = 4 };
enum class Difficulty : int32_t { kEasy = 0, kNormal = 1, kHard = 2 };

inline constexpr CorpusSet kAllCorpusSets[] = {CorpusSet::kEn, CorpusSet::kJa, CorpusSet::kMixed,
                                               CorpusSet::kHiragana, CorpusSet::kCode};

// "en", "ja", "mixed", "hiragana", "code" and back; exact bytes, nothing else is a set.
std::string_view CorpusSetKeyword(CorpusSet set);
std::optional<CorpusSet> ParseCorpusSet(std::string_view keyword);
// "easy", "normal", "hard" and back.
std::string_view DifficultyKeyword(Difficulty difficulty);
std::optional<Difficulty> ParseDifficulty(std::string_view keyword);

// One data line of the file. Every field is non-empty; name and tag are valid UTF-8.
struct CorpusEntry {
  CorpusSet set = CorpusSet::kEn;
  std::string name;  // carried along, never interpreted
  std::string tag;   // queries match it byte for byte
  Difficulty difficulty = Difficulty::kEasy;
  std::u16string text;
};

// The file: a header line "fingrail-corpus 1", then one line per entry with five TAB-separated
// columns (set, name, tag, difficulty, text; the text keeps any further TABs). Line ends may be
// "\n" or "\r\n"; empty lines are skipped. Any bad line rejects the whole file, because half a
// corpus would quietly skew every drill built from it. Malformed UTF-8 is such a fault too.
std::optional<std::vector<CorpusEntry>> ParseCorpus(std::string_view bytes);

// Returns the whole file content, or nothing when there is no usable file.
using CorpusLoader = std::function<std::optional<std::string>()>;

// Start-up installs the loader before any page exists. Only the first TextCorpus::Get() calls it;
// installing later changes nothing. Without a loader the corpus stays empty.
void InstallCorpusLoader(CorpusLoader loader);

class TextCorpus {
 public:
  TextCorpus() = default;
  explicit TextCorpus(std::vector<CorpusEntry> entries) : entries_(std::move(entries)) {}

  // The process-wide corpus. The first call, from whichever thread, runs the installed loader and
  // the parser exactly once; the result is read-only afterwards and safe to share without locks.
  static const TextCorpus& Get();

  // What Get() does on its first call, without the once: empty unless the loader gives bytes that
  // parse.
  static TextCorpus Load(const CorpusLoader& loader);

  const std::vector<CorpusEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<CorpusEntry> entries_;
};

// Entries of `set` with difficulty at most `max_difficulty`, and when `tag` is non-empty with
// exactly that tag; in file order. The pointers live as long as the corpus.
std::vector<const CorpusEntry*> CorpusQuery(const TextCorpus& corpus, CorpusSet set, std::string_view tag,
                                            Difficulty max_difficulty);
std::vector<const CorpusEntry*> CorpusQuery(CorpusSet set, std::string_view tag, Difficulty max_difficulty);

size_t CorpusCount(const TextCorpus& corpus, CorpusSet set);
size_t CorpusCount(CorpusSet set);

// The file's name in the program folder and the largest size read (8 MiB).
inline constexpr wchar_t kCorpusFileName[] = L"Fingrail-texts.fgc";
inline constexpr uint64_t kMaxCorpusFileBytes = 8u * 1024 * 1024;

// True when `bytes` can be the shipped file: 1 byte to 8 MiB, and its SHA-256 is the digest of
// the file this build was made with.
bool VerifyCorpusBytes(std::string_view bytes);

// Reads the file at `path` whole and returns it only when VerifyCorpusBytes accepts it. A file
// above the limit is refused without reading it.
std::optional<std::string> LoadCorpusFileAt(const std::wstring& path);

// The loader start-up installs: the file beside the program.
std::optional<std::string> LoadCorpusFile();

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_CORPUS_H_
