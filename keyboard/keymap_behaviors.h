// The user's own behaviours of a keymap (hold-taps, mod-morphs, tap-dances, macros), and the
// macros that tell the host which layer is held.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_BEHAVIORS_H_
#define FINGRAIL_KEYBOARD_KEYMAP_BEHAVIORS_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/keymap_syntax.h"
#include "keyboard/keymap_values.h"

namespace fg {

// One child of the "behaviors" node; nothing when its compatible is not one the reader knows.
std::optional<Behavior> ReadBehavior(const KeymapNode& node, const DefinitionTable& definitions,
                                     std::vector<std::string>* diagnostics);

// The user's own instance of a behaviour the firmware has ("zmk,behavior-caps-word", a sticky key
// with its own timing): the standard name it acts as ("caps_word", "sk"; a sticky key of "&mo" is
// "sl"), an empty name for one no key type stands for (sensor rotation), nothing for a compatible
// that is no firmware behaviour.
std::optional<std::string> StandardInstanceOf(const KeymapNode& node, const DefinitionTable& definitions);

// Every use of such an instance, by its label, is read as the standard behaviour it acts as, and so
// is an older name of a standard behaviour ("&cp"); the name written stays in `written_as`.
void UseStandardNames(Keymap* keymap, const std::vector<std::pair<std::string, std::string>>& instances);

// Layer indicators from macros that hold a layer and press a key; hold-taps whose hold binding is
// such a macro become layer-taps ("mo"), and their uses must name the macro's layer.
void LinkMacrosToLayers(Keymap* keymap, const DefinitionTable& definitions);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_BEHAVIORS_H_
