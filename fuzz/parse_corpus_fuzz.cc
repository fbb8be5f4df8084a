// The corpus file sits beside the program where anything may replace it: any bytes must either be
// rejected or give entries that keep every promise the drills rely on, and a corpus written back
// from those entries must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"
#include "practice/text/corpus.h"
#include "practice/text/text_segments.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Serialize(const std::vector<fg::CorpusEntry>& entries) {
  std::string out = "fingrail-corpus 1\r\n";
  for (const fg::CorpusEntry& entry : entries) {
    out += fg::CorpusSetKeyword(entry.set);
    out += '\t' + entry.name + '\t' + entry.tag + '\t';
    out += fg::DifficultyKeyword(entry.difficulty);
    out += '\t' + fg::Utf16ToUtf8(entry.text) + '\n';
  }
  return out;
}

bool SameEntries(const std::vector<fg::CorpusEntry>& a, const std::vector<fg::CorpusEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].set != b[i].set || a[i].name != b[i].name || a[i].tag != b[i].tag ||
        a[i].difficulty != b[i].difficulty || a[i].text != b[i].text) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entries = fg::ParseCorpus(bytes);
  const fg::TextCorpus loaded = fg::TextCorpus::Load([&] { return std::optional<std::string>(bytes); });
  if (!entries) {
    Check(loaded.empty());
    return 0;
  }
  Check(bytes.starts_with("fingrail-corpus 1"));
  size_t lines = 0;
  for (const char c : bytes) lines += c == '\n';
  Check(entries->size() <= lines);
  size_t per_set = 0;
  for (const fg::CorpusEntry& entry : *entries) {
    Check(!fg::CorpusSetKeyword(entry.set).empty());
    Check(!fg::DifficultyKeyword(entry.difficulty).empty());
    Check(!entry.name.empty() && fg::IsValidUtf8(entry.name));
    Check(!entry.tag.empty() && fg::IsValidUtf8(entry.tag));
    Check(!entry.text.empty());
    Check(entry.name.find('\t') == std::string::npos && entry.tag.find('\t') == std::string::npos);
    // Every text splits into segments without trouble, and none of it is lost or invented.
    size_t units = 0;
    for (const fg::TextSegment& segment : fg::SplitSegments(entry.text)) {
      units += segment.surface.size() + segment.reading.size();
    }
    Check(units <= entry.text.size());
  }
  for (const fg::CorpusSet set : fg::kAllCorpusSets) {
    per_set += fg::CorpusCount(loaded, set);
    for (const fg::CorpusEntry* entry : fg::CorpusQuery(loaded, set, "", fg::Difficulty::kNormal)) {
      Check(entry->set == set && entry->difficulty <= fg::Difficulty::kNormal);
    }
  }
  Check(per_set == entries->size());
  const auto again = fg::ParseCorpus(Serialize(*entries));
  Check(again && SameEntries(*again, *entries));
  return 0;
}
