// The practice texts that ship with the program, read once from resources/, for the corpus tests.
#ifndef FINGRAIL_PRACTICE_TEXT_TESTING_SHIPPED_CORPUS_H_
#define FINGRAIL_PRACTICE_TEXT_TESTING_SHIPPED_CORPUS_H_

#include <string>
#include <vector>

#include "platform/testing/source_files.h"
#include "practice/text/corpus.h"

namespace fg::testing {

inline const std::string& ShippedCorpusBytes() {
  static const std::string bytes = ReadResource("Fingrail-texts.fgc");
  return bytes;
}

// Empty when the file does not read.
inline const std::vector<CorpusEntry>& ShippedCorpus() {
  static const std::vector<CorpusEntry> entries =
      ParseCorpus(ShippedCorpusBytes()).value_or(std::vector<CorpusEntry>());
  return entries;
}

// ぁ..ゖ: the letters a hiragana reading is written with.
constexpr bool IsHiragana(char16_t c) { return c >= u'\u3041' && c <= u'\u3096'; }

}  // namespace fg::testing

#endif  // FINGRAIL_PRACTICE_TEXT_TESTING_SHIPPED_CORPUS_H_
