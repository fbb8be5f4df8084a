// The source of the text table: resources/texts.tsv, one "id<TAB>name<TAB>text" line per text in UTF-8.
// The build turns it into the string-table resource; tests read it to check what the program
// loads against it.
#ifndef FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_SOURCE_H_
#define FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_SOURCE_H_

#include <string>
#include <vector>

namespace fg {

struct TextEntry {
  int id = 0;
  std::string name;  // the enumerator code uses, kText…
  std::string text;  // UTF-8
};

// Empty when the file cannot be read; lines that are not "number<TAB>name<TAB>text" are skipped.
std::vector<TextEntry> ReadTextTableSource(const std::string& path);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_SOURCE_H_
