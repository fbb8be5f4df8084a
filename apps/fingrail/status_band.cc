/*
 * Composes the status band texts. The keyboard text comes from the caller, with connection words
 * appended from the presence bits. The right side names the keymap version and the JIS check, or
 * is empty. KeyboardBandText builds the keyboard text from the selected keyboard and the total
 * count. `connected` follows the same inputs, so equal results mean nothing shown changed.
 */
#include "apps/fingrail/status_band.h"

#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {

std::wstring ConnectionText(int presence, bool has_keyboard, const TextLookup& texts) {
  if (!has_keyboard) return {};
  std::wstring text;
  // The wired name comes first, and Bluetooth is joined after it with " ・ ".
  if (presence & kPresenceWired) text = texts(kTextUsb);
  if (presence & kPresenceBluetooth) text += (text.empty() ? L"" : L" ・ ") + texts(kTextBluetooth);
  if (!text.empty()) return text;
  // Reached only when neither named bit is set: presence 4 reads as connected and 0 as not
  // connected.
  return texts(presence != 0 ? kTextConnected : kTextNotConnected);
}

std::wstring KeyboardBandText(const std::optional<LogicalKeyboard>& selected, size_t keyboards,
                              const TextLookup& texts) {
  if (!selected) return texts(kTextNoKeyboard);
  const std::wstring label = Utf8ToWide(selected->user_label);
  const std::wstring id = Utf8ToWide(selected->logical_keyboard_id);
  // A memo about the hardware is a reminder: the band marks that there is one.
  const std::wstring memo = selected->hardware_note.empty() ? L"" : texts(kTextMemoMark);
  // `keyboards` includes the selected one, so 3 keyboards show "ほか2台".
  if (keyboards <= 1) return FillPlaceholders(texts(kTextKeyboard), label, id, L"") + memo;
  return FillPlaceholders(texts(kTextKeyboardAndOthers), label, id, std::to_wstring(keyboards - 1)) + memo;
}

StatusBandTexts ComposeStatusBand(const StatusBandInputs& in, const TextLookup& texts) {
  StatusBandTexts band;
  band.left = in.keyboard_text;
  const std::wstring connection = ConnectionText(in.presence, in.has_keyboard, texts);
  if (!connection.empty()) band.left += L"  " + connection;
  // Version 0 means no keymap, and the right side stays empty.
  if (in.keymap_version > 0) {
    band.right = FillPlaceholders(texts(kTextKeymapVersion), std::to_wstring(in.keymap_version),
                                  texts(in.jis_confirmed ? kTextJisConfirmed : kTextJisUnconfirmed), L"");
  }
  // True only when there is a keyboard and any presence bit is set.
  band.connected = in.has_keyboard && in.presence != 0;
  return band;
}

}  // namespace fg
