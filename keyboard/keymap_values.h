// Property values of a keymap read as what they hold: bindings, numbers and numbers found through
// preprocessor definitions.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_
#define FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_

#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_syntax.h"

namespace fg {

// Definitions by name for lookups during one read: the first definition of a name wins.
class DefinitionTable {
 public:
  explicit DefinitionTable(const Definitions& definitions,
                           const std::vector<std::string>& macro_functions = {});

  // Follows definitions from the whole word, at most 8 replacements deep. The result refers to
  // the word or to this table.
  std::string_view Resolve(std::string_view word) const;
  // "NAME(...)" where NAME was defined with arguments, which the reader does not expand.
  bool IsMacroCall(std::string_view word) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> macro_functions_;
};

std::optional<int> ParseNumber(std::string_view text, const DefinitionTable& definitions);

// Words of a cell list, split at white space except inside parentheses, so that "LS( N2 )" stays
// one word. An opening parenthesis that is never closed does not swallow the rest of the list:
// that part is split at every space.
std::vector<std::string> SplitCellWords(std::string_view cells);

// The bindings of a property (none gives none). A word that names a definition whose value starts
// with "&" ("#define ___ &trans") is replaced by that value, as the preprocessor would do.
std::vector<Binding> ParseBindings(const NodeProperty* property, const DefinitionTable& definitions,
                                   std::vector<std::string>* diagnostics);

std::vector<int> ParseNumberList(const NodeProperty* property, const DefinitionTable& definitions,
                                 std::vector<std::string>* diagnostics);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_
