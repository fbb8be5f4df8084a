#include "apps/fingrail/keyboard_in_force.h"

#include <utility>

#include "practice/progress/compat_fingerprint.h"
#include "practice/progress/practice_profile.h"

namespace fg {

void KeyboardInForce::Load(Sources sources) {
  sources_ = std::move(sources);
  loaded_ = false;
  config_ = KeyboardConfig{};
  layout_ = sources_.base_layout;
  ApplyKeyboardConfig(layout_, config_);
}

KeyboardInForce::Change KeyboardInForce::Reload(const std::optional<LogicalKeyboard>& selected) {
  // The selected keyboard's own keymap file when it has one and it reads, else the recommended one.
  std::string text;
  std::optional<KeymapSelection> selection;
  if (!sources_.fixed_keymap.empty()) {
    text = sources_.fixed_keymap;
    label_text_ = {};
    label_argument_.clear();
    notice_text_ = {};
  } else {
    KeymapChoice choice;
    choice.keyboard_registered = selected.has_value();
    if (selected) choice.keymap_path = selected->keymap_path;
    selection = SelectKeymapText(choice, sources_.recommended_keymap, sources_.read_file);
    text = selection->text;
    label_text_ = selection->label_text;
    label_argument_ = selection->label_argument;
    notice_text_ = selection->notice_text;
  }
  const int64_t jis_version =
      sources_.db && selected ? ConfirmedJisVersion(*sources_.db, selected->logical_keyboard_id) : 0;
  // The selected keyboard's folded columns, encoder and fingers shape the drawn and judged layout.
  KeyboardConfig config;
  if (selected) {
    config.folded_outer_columns = selected->folded_outer_columns;
    config.encoder = selected->encoder;
    config.fingers = selected->fingers;
  }
  const std::string keyboard = selected ? selected->logical_keyboard_id : std::string();
  // A keymap file's own files are read beside it, and a change in them is a change of the keymap.
  KeymapFiles files;
  if (selection && selection->source == "keymap_file" && selection->path) files = {*selection->path, sources_.read_file};
  Keymap keymap = ParseKeymap(text, files.read ? &files : nullptr);
  text = KeymapWithIncludedFiles(text, keymap.included);

  Change change;
  change.keymap = !loaded_ || text != keymap_text_ || !(config == config_) || keyboard != keyboard_;
  change.any = change.keymap || jis_version != jis_version_;
  if (!change.any) return change;
  keyboard_ = keyboard;
  if (!(config == config_)) {
    config_ = config;
    layout_ = sources_.base_layout;
    ApplyKeyboardConfig(layout_, config_);
  }
  loaded_ = true;
  keymap_text_ = std::move(text);
  jis_version_ = jis_version;
  keymap_ = std::move(keymap);
  keymap_hash_ = KeymapHash(keymap_text_);
  diagnostics_ = sources_.layout_diagnostics;
  for (const std::string& diagnostic : keymap_.diagnostics) diagnostics_.push_back(".keymap " + diagnostic);
  if (layout_.ok && keymap_.ok) {
    for (std::string& diagnostic : KeyCountDiagnostics(keymap_, layout_)) diagnostics_.push_back(std::move(diagnostic));
  }
  // Every keymap a keyboard is used with becomes one of its numbered versions, once.
  keymap_version_ = 0;
  if (sources_.db && selected && selection && keymap_.ok) {
    if (const std::optional<KeymapVersion> version =
            RecordKeymapVersion(*sources_.db, selected->logical_keyboard_id, selection->source, selection->path,
                                keymap_text_, sources_.now_ms ? sources_.now_ms() : 0)) {
      keymap_version_ = version->number;
    }
  }
  compat_fingerprint_ = CompatFingerprint(&keymap_, &layout_, jis_version_);
  route_finder_.reset();
  if (layout_.ok) route_finder_ = std::make_unique<CharRouteFinder>(keymap_, layout_, HostKind::kJis);
  return change;
}

}  // namespace fg
