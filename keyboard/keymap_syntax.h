// The devicetree subset of a keymap: tokens become a tree of nodes and properties. The tree is
// only an intermediate form; the reader interprets it into a Keymap.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_SYNTAX_H_
#define FINGRAIL_KEYBOARD_KEYMAP_SYNTAX_H_

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap_lexer.h"

namespace fg {

enum class ValueKind : int {
  kCells = 0,      // written between < and >
  kString = 1,     // written between quotation marks
  kReference = 2,  // a label written alone, as in "zmk,kscan = &kscan0;"
};

struct PropertyValue {
  ValueKind kind = ValueKind::kCells;
  std::string text;  // the raw text between the delimiters; a reference with its "&"
  int line = 0;      // where the value began

  bool is_cells() const { return kind == ValueKind::kCells; }
  bool is_string() const { return kind == ValueKind::kString; }
};

struct NodeProperty {
  std::string name;
  std::vector<PropertyValue> values;  // empty for a flag such as "hold-trigger-on-release;"
  int line = 0;
};

struct KeymapNode {
  std::string name;
  std::string label;          // the text before ":", or empty
  bool is_reference = false;  // "&label { ... };" at the top
  std::vector<NodeProperty> properties;
  std::vector<KeymapNode> children;
  int line = 0;

  // The last property of that name (a later assignment overrides an earlier one), or null.
  const NodeProperty* FindProperty(std::string_view property_name) const;
  // The first value of "compatible" when it is a string, else empty.
  std::string_view Compatible() const;
};

// Nodes nested deeper than this are refused: the reader recurses once per level, and a hostile
// file must not exhaust the stack. Real keymaps nest three or four levels.
inline constexpr int kMaxNodeDepth = 32;

// Reads the tokens into the children of `root` ("/ { ... };" blocks merge into it; reference
// nodes are read and dropped). False after the first syntax error, which is added to
// `diagnostics`; errors at the end of the tokens carry `end_line`. A property whose value is none
// of the three kinds is left out with a diagnostic, and the reading goes on after its ";".
bool ParseKeymapSyntax(const std::vector<Token>& tokens, int end_line, KeymapNode* root,
                       std::vector<std::string>* diagnostics);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_SYNTAX_H_
