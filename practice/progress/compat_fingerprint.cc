/*
 * Writes a line-based text naming the host, the profile version, each visible key's hand and
 * finger, and each layer's behavior, hold modifiers and plain and shifted output at that key, plus
 * every way into each higher layer. It then hashes that text with SHA-256, so a change to any of
 * these facts changes the fingerprint.
 */
#include "practice/progress/compat_fingerprint.h"

#include "keyboard/key_output.h"
#include "keyboard/layer_access.h"
#include "platform/sha256.h"
#include "platform/utf.h"

namespace fg {
namespace {

std::string OutputText(const Keymap& keymap, int layer, unsigned position, bool shift) {
  // Output is taken under the JIS host, matching the host line. A key with no output writes an
  // empty field, but its line still appears.
  const auto out = OutputAt(keymap, layer, position, shift, HostKind::kJis);
  return out ? WideToUtf8(*out) : std::string();
}

}  // namespace

std::string CompatText(const Keymap& keymap, const PhysicalLayout& layout, int64_t jis_profile_version) {
  std::string text = "fingrail-practice-compat 1\n";
  text += "host " + std::string(kHostLayout) + "\n";
  text += "jis_profile " + std::to_string(jis_profile_version) + "\n";
  for (size_t p = 0; p < layout.keys.size(); ++p) {
    const LayoutKey& key = layout.keys[p];
    // Hidden keys write no lines, but p still counts them, so later keys keep their layout index.
    if (key.hidden) continue;
    const std::string pos = std::to_string(p);
    text += "position " + pos + (key.right_hand ? " right " : " left ") + std::string(FingerName(key.finger)) + "\n";
    for (size_t l = 0; l < keymap.layers.size(); ++l) {
      const int layer = static_cast<int>(l);
      const auto position = static_cast<unsigned>(p);
      text += "key " + std::to_string(l) + " " + pos + " " + BehaviorAt(keymap, layer, position) + " hold " +
              std::to_string(HoldModifiersAt(keymap, layer, position)) + " tap " +
              OutputText(keymap, layer, position, false) + " shift " + OutputText(keymap, layer, position, true) +
              "\n";
    }
  }
  // Starts at 1: layer 0 gets no entry lines.
  for (size_t i = 1; i < keymap.layers.size(); ++i) {
    for (const LayerAccess& entry : WaysToLayer(keymap, static_cast<int>(i))) {
      text += "entry " + std::to_string(i) + " " + std::to_string(static_cast<int>(entry.kind)) + " " +
              std::to_string(entry.layer) + " " + std::to_string(entry.position) + "\n";
    }
  }
  return text;
}

std::string CompatFingerprint(const Keymap* keymap, const PhysicalLayout* layout, int64_t jis_profile_version) {
  if (keymap == nullptr || layout == nullptr || !keymap->ok || !layout->ok) return {};
  // A hash failure also yields the empty string, the same result as a missing or not-ok input.
  return Sha256Hex(CompatText(*keymap, *layout, jis_profile_version)).value_or(std::string());
}

}  // namespace fg
