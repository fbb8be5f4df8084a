// The corpus file format. The parser walks the bytes once with views and copies only the fields
// an entry keeps.
#include <array>
#include <utility>

#include "platform/utf.h"
#include "practice/text/corpus.h"

namespace fg {
namespace {

constexpr std::string_view kHeader = "fingrail-corpus 1";
// Where a sentence may be cut into phrases, in the file's bytes.
constexpr char kPhraseBreakByte = '\x1F';

constexpr std::array<std::pair<std::string_view, CorpusSet>, 5> kSetKeywords = {{
    {"en", CorpusSet::kEn},
    {"ja", CorpusSet::kJa},
    {"mixed", CorpusSet::kMixed},
    {"hiragana", CorpusSet::kHiragana},
    {"code", CorpusSet::kCode},
}};

constexpr std::array<std::pair<std::string_view, Difficulty>, 3> kDifficultyKeywords = {{
    {"easy", Difficulty::kEasy},
    {"normal", Difficulty::kNormal},
    {"hard", Difficulty::kHard},
}};

// Cuts the next line off `rest`: its content without "\n" and without one trailing "\r".
std::string_view NextLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Control characters cannot be typed, so a text holding one could never be finished; a CR left
// inside a line is the usual way one gets in. TAB stays (a text keeps its TABs), and so does the
// phrase-break mark of Japanese texts.
bool HasControl(std::string_view field, bool text) {
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) continue;
    if (text && (c == '\t' || c == kPhraseBreakByte)) continue;
    return true;
  }
  return false;
}

bool IsGoodField(std::string_view field, bool text) {
  return !field.empty() && IsValidUtf8(field) && !HasControl(field, text);
}

std::optional<CorpusEntry> ParseDataLine(std::string_view line) {
  std::string_view columns[4];
  for (std::string_view& column : columns) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    column = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  const std::string_view text = line;
  const std::optional<CorpusSet> set = ParseCorpusSet(columns[0]);
  const std::optional<Difficulty> difficulty = ParseDifficulty(columns[3]);
  if (!set || !difficulty) return std::nullopt;
  if (!IsGoodField(columns[1], false) || !IsGoodField(columns[2], false) || !IsGoodField(text, true)) {
    return std::nullopt;
  }
  CorpusEntry entry;
  entry.set = *set;
  entry.name = std::string(columns[1]);
  entry.tag = std::string(columns[2]);
  entry.difficulty = *difficulty;
  entry.text = Utf8ToUtf16(text);
  if (entry.text.empty()) return std::nullopt;
  return entry;
}

}  // namespace

std::string_view CorpusSetKeyword(CorpusSet set) {
  for (const auto& [keyword, value] : kSetKeywords) {
    if (value == set) return keyword;
  }
  return {};
}

std::optional<CorpusSet> ParseCorpusSet(std::string_view keyword) {
  for (const auto& [name, value] : kSetKeywords) {
    if (name == keyword) return value;
  }
  return std::nullopt;
}

std::string_view DifficultyKeyword(Difficulty difficulty) {
  for (const auto& [keyword, value] : kDifficultyKeywords) {
    if (value == difficulty) return keyword;
  }
  return {};
}

std::optional<Difficulty> ParseDifficulty(std::string_view keyword) {
  for (const auto& [name, value] : kDifficultyKeywords) {
    if (name == keyword) return value;
  }
  return std::nullopt;
}

std::optional<std::vector<CorpusEntry>> ParseCorpus(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::string_view rest = bytes;
  if (NextLine(rest) != kHeader) return std::nullopt;
  std::vector<CorpusEntry> entries;
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    if (line.empty()) continue;
    std::optional<CorpusEntry> entry = ParseDataLine(line);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace fg
