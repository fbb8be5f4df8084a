// The finger page of the settings: the selected keyboard drawn with the finger of every key, and
// the finger of a chosen key set, reset or all reset, stored at once for that keyboard.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_FINGERS_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_FINGERS_VIEW_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/key_cell_cache.h"
#include "apps/fingrail/ui/keyboard_painter.h"
#include "apps/fingrail/ui/page_buttons.h"
#include "apps/fingrail/ui/text_renderer.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "storage/keyboard_registry.h"

namespace fg {

// The tint of each finger on the drawn keys.
COLORREF FingerColour(Finger finger);

struct FingersPageContext {
  const PhysicalLayout* layout = nullptr;  // the selected keyboard's, its overrides applied
  const Keymap* keymap = nullptr;
  TextRenderer* renderer = nullptr;
  const std::string* keymap_hash = nullptr;  // the keymap in force, for the kept picture
  std::function<std::optional<LogicalKeyboard>()> selected_keyboard;
};

class FingersView : public PageView {
 public:
  FingersView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, FingersPageContext context);

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void SetActive(bool active) override;

  // Called after the overrides were stored, so that the window applies them to the layout.
  std::function<void()> fingers_changed;

  const std::optional<unsigned>& selected_key() const { return selected_; }
  RECT KeyRect(unsigned position) const { return painter_.KeyBounds(position); }
  RECT ButtonRect(const std::wstring& text) const;
  bool ButtonChosen(const std::wstring& text) const;
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }

 private:
  // A finger name to store, "" to remove the key's override, "*" to remove them all.
  void Store(const std::string& finger);
  KeyVisual VisualFor(unsigned position) const;

  FingersPageContext context_;
  std::optional<unsigned> selected_;
  KeyboardPainter painter_;
  // The keyboard as drawn last: a repaint that changes none of what it shows copies it.
  KeyCellCache kept_keyboard_{1};
  std::vector<std::wstring> kept_legends_;
  RECT keyboard_area_ = {};
  PageButtons<std::string> buttons_;
  std::vector<std::wstring> drawn_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_FINGERS_VIEW_H_
