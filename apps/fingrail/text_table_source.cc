/*
 * Reads the file line by line. It keeps a line only when the part before the first tab is one to
 * five decimal digits and a second tab follows, and splits it into id, name and text.
 */
#include "apps/fingrail/text_table_source.h"

#include <fstream>

namespace fg {

std::vector<TextEntry> ReadTextTableSource(const std::string& path) {
  std::vector<TextEntry> texts;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    // At most five digits keeps the id at or below 99999, well within int.
    if (tab == std::string::npos || tab == 0 || tab > 5) continue;
    int id = 0;
    bool digits = true;
    for (size_t i = 0; i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') digits = false;
      id = id * 10 + (line[i] - '0');
    }
    const size_t second = line.find('\t', tab + 1);
    if (digits && second != std::string::npos) {
      // The text is the rest of the line, further tabs included. In binary mode a CRLF line keeps
      // its '\r'.
      texts.push_back({id, line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
    }
  }
  return texts;
}

}  // namespace fg
