// The keyboard the program works with now and what follows from it: the selected keyboard's
// keymap (its own file with the files that file includes, or the recommended one), the layout
// shaped by its folded columns, encoder and fingers, its confirmed JIS version, the keymap's
// numbered version and the fingerprint that tells whether stored rounds compare. The window asks
// again whenever registrations or the JIS profile change; pages keep pointers to what it holds.
#ifndef FINGRAIL_APPS_FINGRAIL_KEYBOARD_IN_FORCE_H_
#define FINGRAIL_APPS_FINGRAIL_KEYBOARD_IN_FORCE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/key_routes.h"
#include "keyboard/keymap.h"
#include "keyboard/keymap_source.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

class KeyboardInForce {
 public:
  struct Sources {
    PhysicalLayout base_layout;  // as read, before a keyboard's configuration
    std::vector<std::string> layout_diagnostics;
    std::string recommended_keymap;
    std::string fixed_keymap;  // a keymap given from outside; when set, no keyboard's choice is asked
    Database* db = nullptr;    // where versions are recorded and JIS confirmations read; may be null
    KeymapFileReader read_file = ReadKeymapFile;
    std::function<int64_t()> now_ms;
  };

  void Load(Sources sources);

  struct Change {
    bool keymap = false;  // the keymap, the layout or the keyboard they belong to
    bool any = false;     // that or the JIS version (which changes the fingerprint only)
  };
  Change Reload(const std::optional<LogicalKeyboard>& selected);

  const Keymap& keymap() const { return keymap_; }
  const PhysicalLayout& layout() const { return layout_; }
  const std::string& keymap_hash() const { return keymap_hash_; }
  const std::string& compat_fingerprint() const { return compat_fingerprint_; }
  // The layout's, the keymap's (".keymap …") and the key counts' diagnostics.
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }
  int64_t jis_version() const { return jis_version_; }
  int64_t keymap_version() const { return keymap_version_; }  // 0: none recorded
  // How the keymap's source is named: a text number with its argument, or (0) the argument alone;
  // empty for a fixed keymap.
  TextId source_label_text() const { return label_text_; }
  const std::string& source_label_argument() const { return label_argument_; }
  TextId notice_text() const { return notice_text_; }
  const CharRouteFinder* route_finder() const { return route_finder_.get(); }

 private:
  Sources sources_;
  bool loaded_ = false;
  KeyboardConfig config_;
  PhysicalLayout layout_;
  Keymap keymap_;
  std::string keymap_text_;  // with its included files
  std::string keymap_hash_;
  std::string compat_fingerprint_;
  std::vector<std::string> diagnostics_;
  std::string keyboard_;  // the keyboard the keymap was read for
  int64_t jis_version_ = 0;
  int64_t keymap_version_ = 0;
  TextId label_text_ = {};
  std::string label_argument_;
  TextId notice_text_ = {};
  std::unique_ptr<CharRouteFinder> route_finder_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_KEYBOARD_IN_FORCE_H_
