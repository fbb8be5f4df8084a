/*
 * Draws the selected keyboard's physical layout with each key tinted by its finger, and lets the
 * user pick a key and change the finger assigned to it. Layout fixes the keyboard area, and Paint
 * draws through painter_, with VisualFor supplying each key's look. The painted picture is kept in
 * kept_keyboard_ under a key built from everything that changes it, so a repaint that changes none
 * of that copies the picture instead of redrawing it. OnClick either runs a button recorded by the
 * last Paint, where Store writes the overrides and calls fingers_changed, or selects the key found
 * by painter_.HitTest; then it repaints.
 */
#include "apps/fingrail/pages/fingers_view.h"

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/palette.h"
#include "keyboard/binding_view.h"
#include "platform/utf.h"

namespace fg {

// Each finger gets a fixed tint; a value outside the five cases falls back to the neutral grey.
COLORREF FingerColour(Finger finger) {
  switch (finger) {
    case Finger::kPinky: return RGB(0xBC, 0x8C, 0xFF);
    case Finger::kRing: return RGB(0x58, 0xA6, 0xFF);
    case Finger::kMiddle: return RGB(0x39, 0xC5, 0xCF);
    case Finger::kIndex: return RGB(0xF0, 0x88, 0x3E);
    case Finger::kThumb: return RGB(0x8B, 0x94, 0x9E);
  }
  return palette::kNeutralGrey;
}

FingersView::FingersView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, FingersPageContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)) {}

void FingersView::SetActive(bool active) {
  PageView::SetActive(active);
  // Each time the page is opened it starts with no key chosen.
  if (active) selected_.reset();
}

void FingersView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  const int margin = Scale(24, dpi_);
  // The width is the area minus both margins, capped at 1100 scaled units. The height is two
  // fifths of that width but at least 200, so a width of 1000 gives a height of 400.
  const int width = std::min<int>(area_.right - area_.left - 2 * margin, Scale(1100, dpi_));
  keyboard_area_ = {area_.left + margin, area_.top + Scale(72, dpi_), area_.left + margin + width,
                    area_.top + Scale(72, dpi_) + std::max<int>(Scale(200, dpi_), width * 2 / 5)};
}

// Called by the painter once per key position; a position outside the layout gets a default
// KeyVisual.
KeyVisual FingersView::VisualFor(unsigned position) const {
  KeyVisual v;
  const PhysicalLayout& layout = *context_.layout;
  if (position >= layout.keys.size()) return v;
  const LayoutKey& key = layout.keys[position];
  const int finger = static_cast<int>(key.finger);
  // The short finger name is picked by the finger's numeric value, counted on from the
  // little-finger text id.
  v.label = LoadText(instance_, TextAfter(kTextFingerShortLittle, finger));
  v.sublabel = LoadText(instance_, key.right_hand ? kTextRight : kTextLeft);
  if (context_.keymap && context_.keymap->ok) {
    const std::wstring legend = BindingViewAt(*context_.keymap, 0, position).tap_label;
    // Only the layer-0 tap legend is used, and only when it has one to three characters; longer
    // legends would not fit in the corner.
    if (!legend.empty() && legend.size() <= 3) v.corner = legend;
  }
  v.finger_colour = FingerColour(key.finger);
  v.selected = selected_ == position;
  return v;
}

void FingersView::Paint(HDC dc) {
  drawn_.clear();
  buttons_.Clear();
  const int x = area_.left + Scale(24, dpi_);
  const int right = area_.right - Scale(24, dpi_);
  int y = area_.top + Scale(12, dpi_);
  const std::optional<LogicalKeyboard> keyboard =
      db_ && context_.selected_keyboard ? context_.selected_keyboard() : std::nullopt;
  const auto line = [&](const std::wstring& text, COLORREF colour) {
    drawn_.push_back(text);
    y = DrawWrapped(dc, text, x, y, right, colour) + Scale(6, dpi_);
  };
  if (!keyboard || !context_.layout || !context_.layout->ok) {
    line(LoadText(instance_, kTextRegisterFirst), palette::kSecondaryText);
    return;
  }
  line(LoadText(instance_, kTextKeyboardName, Utf8ToWide(keyboard->user_label)), palette::kPrimaryText);
  line(LoadText(instance_, kTextChooseKeyHint), palette::kSecondaryText);
  if (context_.renderer) {
    painter_.Fit(*context_.layout, keyboard_area_);
    const RECT& drawn = painter_.drawn();
    // The cache key joins the finger overrides, folded columns, encoder, keymap hash, selected
    // key, DPI and drawn size. A change in any of them misses the kept picture and forces a full
    // paint.
    const std::wstring key = Utf8ToWide(keyboard->fingers) + L"|" + std::to_wstring(keyboard->folded_outer_columns) +
                             Utf8ToWide(keyboard->encoder) + L"|" +
                             Utf8ToWide(context_.keymap_hash ? *context_.keymap_hash : std::string()) + L"|" +
                             (selected_ ? std::to_wstring(*selected_) : L"-") + L"|" + std::to_wstring(dpi_) + L"|" +
                             std::to_wstring(drawn.right - drawn.left) + L"x" + std::to_wstring(drawn.bottom - drawn.top);
    // Show copies the kept picture when the key matches; otherwise the keyboard is painted again.
    if (!kept_keyboard_.Show(key, dc, drawn)) {
      painter_.Paint(dc, dpi_, [this](unsigned p) { return VisualFor(p); }, *context_.renderer);
      // The legends are kept with the picture so that drawn_ lists the same texts whether the
      // keyboard was painted or copied.
      kept_legends_ = painter_.legends();
      // The picture is kept only when WhollyPainted holds for the drawn rectangle, so a partly
      // painted keyboard is never reused.
      if (WhollyPainted(dc, drawn)) kept_keyboard_.Keep(key, dc, drawn);
    }
    drawn_.insert(drawn_.end(), kept_legends_.begin(), kept_legends_.end());
  }
  // The text below starts at least 16 scaled units under the keyboard area, even if the header
  // lines were short.
  y = std::max<int>(y, keyboard_area_.bottom + Scale(16, dpi_));
  // A selection that no longer fits the layout, for example after the layout changed, shows no key
  // details or buttons.
  if (!selected_ || *selected_ >= context_.layout->keys.size()) return;
  const Finger finger = context_.layout->keys[*selected_].finger;
  line(LoadText(instance_, kTextKeyPosition, std::to_wstring(*selected_),
                LoadText(instance_, TextAfter(kTextLittleFinger, static_cast<int>(finger)))),
       palette::kPrimaryText);
  ButtonRow row(x, y, right, dpi_);
  // Five finger buttons are drawn, with the key's current finger in the chosen style; each
  // button's action is that finger's name.
  for (int f = 0; f < 5; ++f) {
    const std::wstring text = LoadText(instance_, TextAfter(kTextFingerShortLittle, f));
    const ButtonStyle style = f == static_cast<int>(finger) ? ButtonStyle::kChosen : ButtonStyle::kNormal;
    buttons_.Add(row.Draw(dc, text, style), style, text, std::string(FingerName(static_cast<Finger>(f))));
  }
  // The reset buttons carry "" (drop this key's override) and "*" (drop every override), which
  // Store tells apart.
  for (const auto& [id, action] : {std::pair<TextId, const char*>{kTextReset, ""}, {kTextResetAll, "*"}}) {
    const std::wstring text = LoadText(instance_, id);
    buttons_.Add(row.Draw(dc, text, ButtonStyle::kNormal), ButtonStyle::kNormal, text, action);
  }
}

RECT FingersView::ButtonRect(const std::wstring& text) const {
  const auto* b = buttons_.Find(text);
  return b ? b->rect : RECT{};
}

bool FingersView::ButtonChosen(const std::wstring& text) const {
  const auto* b = buttons_.Find(text);
  return b && b->style == ButtonStyle::kChosen;
}

void FingersView::Store(const std::string& finger) {
  const std::optional<LogicalKeyboard> keyboard = context_.selected_keyboard ? context_.selected_keyboard() : std::nullopt;
  if (!db_ || !keyboard || !selected_) return;
  // "*" stores an empty object, which clears all overrides; any other value goes through
  // WriteFingerOverride, applied to the current overrides for the selected key.
  const std::string text = finger == "*" ? std::string("{}") : WriteFingerOverride(keyboard->fingers, *selected_, finger);
  // A failed write leaves the stored overrides, and so what the page shows, as they were.
  if (SetFingers(*db_, keyboard->id, text, now_ms_()) && fingers_changed) fingers_changed();
}

bool FingersView::OnClick(POINT p) {
  // Buttons are tested before keys, so a button wins over any key under the same point.
  if (const std::optional<std::string> action = buttons_.At(p)) {
    Store(*action);
  } else if (const std::optional<unsigned> key = painter_.HitTest(p); key && context_.layout &&
                                                                      *key < context_.layout->keys.size()) {
    // Only a key inside the current layout can become the selection.
    selected_ = *key;
  } else {
    return false;
  }
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
  if (changed) changed();
  return true;
}

}  // namespace fg
