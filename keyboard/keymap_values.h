// Property values of a keymap read as what they hold: bindings, numbers and numbers found through
// preprocessor definitions.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_
#define FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_syntax.h"

namespace fg {

// A word of a cell list and the line it was written on.
struct CellWord {
  std::string text;
  int line = 0;

  bool operator==(const CellWord&) const = default;
};

// Definitions by name for lookups during one read: a name defined twice has its last value.
class DefinitionTable {
 public:
  explicit DefinitionTable(const Definitions& definitions, const std::vector<MacroFunction>& macro_functions = {});

  // Follows definitions from the whole word, at most 8 replacements deep. The result refers to
  // the word or to this table.
  std::string_view Resolve(std::string_view word) const;
  // The words the preprocessor puts in the place of `word`: the values of object-like
  // definitions and the bodies of called ones with their arguments in place ("##" joining what
  // stands beside it), themselves expanded, except for a name inside its own expansion. A word
  // without a definition stands for itself. False when the expansion grew past any sensible size;
  // `out` then holds what was expanded so far.
  bool Expand(const CellWord& word, std::vector<CellWord>* out) const;
  // "NAME(...)" where NAME was defined with arguments but the call does not fit the definition.
  bool IsMacroCall(std::string_view word) const;
  // A behaviour name after "&" that is itself a definition ("#define sc screenshot", "&sc").
  std::string_view ResolveBehavior(std::string_view name) const { return Resolve(name); }

 private:
  bool ExpandInto(const CellWord& word, int depth, std::vector<std::string_view>* active, size_t* chars,
                  std::vector<CellWord>* out) const;

  std::map<std::string, std::string, std::less<>> values_;

  std::map<std::string, MacroFunction, std::less<>> macro_functions_;
};

std::optional<int> ParseNumber(std::string_view text, const DefinitionTable& definitions);

// Words of a cell list, split at white space except inside parentheses, so that "LS( N2 )" stays
// one word. An opening parenthesis that is never closed does not swallow the rest of the list:
// that part is split at every space.
std::vector<std::string> SplitCellWords(std::string_view cells);
// The same words with their lines, the list beginning on `first_line`.
std::vector<CellWord> SplitCellWordsAt(std::string_view cells, int first_line);

// The bindings of a property (none gives none), each with its own line. Words naming object-like
// definitions are replaced by their values, as the preprocessor does, so "#define ___ &trans"
// gives a transparent key and "&mo LOWER" the layer number LOWER stands for.
std::vector<Binding> ParseBindings(const NodeProperty* property, const DefinitionTable& definitions,
                                   std::vector<std::string>* diagnostics);

// The numbers of a property, definitions expanded ("<KEYS_LEFT THUMBS>"). Words that are no
// number are reported on their own line and left out; `complete` (when given) says whether every
// word was read.
std::vector<int> ParseNumberList(const NodeProperty* property, const DefinitionTable& definitions,
                                 std::vector<std::string>* diagnostics, bool* complete = nullptr);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_VALUES_H_
