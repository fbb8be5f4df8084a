// Shared by the drill tests: the recommended keymap and layout from resources/, a small inline
// corpus, and helpers that look at a generated text.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_TEST_SUPPORT_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "keyboard/testing/ostraval_model.h"
#include "practice/drills/drill.h"
#include "practice/text/corpus.h"

namespace fg::testing_drill {

using fg::testing::OstravalLayout;
using fg::testing::ReadResource;
using fg::testing::RecommendedKeymap;

inline TextCorpus CorpusOf(const std::string& body) {
  const std::string bytes = "fingrail-corpus 1\n" + body;
  return TextCorpus::Load([bytes] { return std::optional<std::string>(bytes); });
}

// Three English sentences at normal difficulty or below (7, 13 and 7 words), one hard one, and
// code fragments.
inline const TextCorpus& SmallCorpus() {
  static const TextCorpus* corpus = new TextCorpus(CorpusOf(
      "en\te1\tdaily\teasy\tThe cat sleeps on the warm rug.\n"
      "en\te2\tdaily\tnormal\tI drink a cup of tea every morning, then I walk to work.\n"
      "en\te3\tdaily\thard\tQuantum physics puzzles many people.\n"
      "en\te4\tdaily\teasy\tWe ate lunch in the park today.\n"
      "code\tc1\tcpp\teasy\tint x = 0;\n"
      "code\tc2\tcpp\tnormal\tfor (i = 0; i < n; ++i) {}\n"
      "code\tc3\tpy\teasy\tprint(\"hi\")\n"));
  return *corpus;
}

// The text as the user sees it, with "_" where a gap mark stands and each Key or Combo label.
inline std::wstring Render(const DrillText& text) {
  std::wstring out;
  for (const DrillItem& item : text.items) {
    if (item.gap_before) out += L'_';
    out += item.label;
  }
  return out;
}

// The words of a text: runs of Char items between spaces, gap marks and special keys.
inline std::vector<std::wstring> Words(const DrillText& text) {
  std::vector<std::wstring> words(1);
  for (const DrillItem& item : text.items) {
    const bool boundary = item.gap_before || item.kind != DrillItemKind::kChar || item.ch == L' ';
    if (boundary && !words.back().empty()) words.emplace_back();
    if (item.kind == DrillItemKind::kChar && item.ch != L' ') words.back() += item.ch;
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

inline DrillRequest Request(PracticeFilter filter, int32_t stage, uint32_t seed, int64_t target = 30) {
  DrillRequest request;
  request.filter = filter;
  request.stage = stage;
  request.seed = seed;
  request.target_words = target;
  return request;
}

}  // namespace fg::testing_drill

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_TEST_SUPPORT_H_
