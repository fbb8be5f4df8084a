// What stops ZMK's build although the reader could read past it: a behaviour that no file
// defines, a keycode ZMK does not know, a parenthesis left open, a layer that does not exist.
// The keymap stays usable; each finding becomes a diagnostic on the line of the word.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_CHECKS_H_
#define FINGRAIL_KEYBOARD_KEYMAP_CHECKS_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"

namespace fg {

// The behaviours every keymap has through <behaviors.dtsi>.
bool IsStandardBehavior(std::string_view name);

// A layer number written outside any binding (conditional layers), with its line.
struct LayerReference {
  int line = 0;
  int layer = 0;
};

struct KeymapFacts {
  std::set<std::string, std::less<>> labels;  // every node label of the file, read or not
  std::vector<LayerReference> layer_references;
};

void CheckKeymap(const Keymap& keymap, const KeymapFacts& facts, std::vector<std::string>* diagnostics);

// Puts line-numbered diagnostics in line order, keeping the order of those on one line; those
// without a line number go last.
void SortDiagnosticsByLine(std::vector<std::string>* diagnostics);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_CHECKS_H_
