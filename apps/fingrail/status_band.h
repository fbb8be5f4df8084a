// The texts of the status band under the pages: which keyboard is current and how it is
// connected on the left, the keymap version and its JIS check on the right.
#ifndef FINGRAIL_APPS_FINGRAIL_STATUS_BAND_H_
#define FINGRAIL_APPS_FINGRAIL_STATUS_BAND_H_

#include <cstdint>
#include <string>

#include "devices/attribution.h"
#include "platform/text_format.h"
#include "storage/keyboard_registry.h"

namespace fg {

// Bits of the presence of the current keyboard's connections.
inline constexpr int kPresenceWired = kConnectionUsb;
inline constexpr int kPresenceBluetooth = kConnectionBluetooth;
// A test's stand-in answered that the keyboard is there.
inline constexpr int kPresenceOverride = kConnectionProbe;

struct StatusBandInputs {
  bool has_keyboard = false;
  std::wstring keyboard_text;  // from the keyboards page; kTextNoKeyboard without a registered keyboard
  int presence = 0;
  int64_t keymap_version = 0;  // 0: none
  bool jis_confirmed = false;
};

struct StatusBandTexts {
  std::wstring left;
  std::wstring right;
  bool connected = false;
  bool operator==(const StatusBandTexts&) const = default;
};

// "USB", "Bluetooth", both joined, or "接続中"/"未接続"; empty without a current keyboard.
std::wstring ConnectionText(int presence, bool has_keyboard, const TextLookup& texts);

// "キーボード: 未登録", or the selected keyboard's name and id, with how many others exist.
std::wstring KeyboardBandText(const std::optional<LogicalKeyboard>& selected, size_t keyboards,
                              const TextLookup& texts);

StatusBandTexts ComposeStatusBand(const StatusBandInputs& in, const TextLookup& texts);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_STATUS_BAND_H_
