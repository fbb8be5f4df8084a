/*
 * Shows the keymap page: a tab per layer plus a plan tab, the keymap's source label, the keyboard
 * painted for the current layer with its combos, and below it the characters the keymap cannot
 * type, a one-character lookup with the ways to type it, diagnostics and a panel for the clicked
 * key. Layout creates the lookup field and lays out the tabs, SetActive recomputes the untypable
 * list and the lookup, and Reset must follow a change of keymap. current_layer_, plan_mode_,
 * selected_ and routes_ decide what Paint draws and what OnClick hits. In plan mode, paint, clicks
 * and the wheel go to context_.plan.
 */
#include "apps/fingrail/pages/keymap_view.h"

#include <commctrl.h>

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "keyboard/binding_view.h"
#include "keyboard/key_output.h"
#include "keyboard/layer_access.h"
#include "platform/utf.h"

namespace fg {
namespace {

// Layer names longer than this are shortened on their tabs.
constexpr size_t kTabLabelLimit = 12;

// The binding as written in the keymap: the written form if there is one, else the behavior name,
// then each parameter after a space; behavior "kp" with params {"A"} gives "&kp A".
std::wstring Written(const Binding& b) {
  std::wstring text = L"&" + Utf8ToWide(b.written_as.empty() ? b.behavior : b.written_as);
  for (const std::string& p : b.params) text += L" " + Utf8ToWide(p);
  return text;
}

}  // namespace

KeymapView::KeymapView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, KeymapPageContext context)
    : PageView(instance, db, std::move(now_ms)), context_(context) {}

// Both windows are created lazily, the lookup field in Layout and the tooltips in UpdateTabTips,
// so either may be null here.
KeymapView::~KeymapView() {
  if (lookup_) DestroyWindow(lookup_);
  if (tips_) DestroyWindow(tips_);
}

std::wstring KeymapView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

// Clearing keyboard_area_ makes the next Paint refit the keyboard to the new area. The lookup
// field is created once, as soon as there is an owner window, and gets the font on every layout.
void KeymapView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  LayoutTabs();
  keyboard_area_ = {};
  if (owner_ && !lookup_) {
    lookup_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, owner_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLookupFieldId)), instance_, nullptr);
    // Only the first character of the field is read in OnLookupChanged.
    if (lookup_) SendMessageW(lookup_, EM_SETLIMITTEXT, 4, 0);
  }
  if (lookup_) SendMessageW(lookup_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Builds one tab per layer that is not reserved and a final plan tab, flowing left to right and
// wrapping to a new row, then places the source label and sets tabs_bottom_, the top of everything
// below the tabs. Widths are measured on a screen DC with the page font selected.
void KeymapView::LayoutTabs() {
  tabs_.clear();
  const Keymap* keymap = context_.keymap && context_.keymap->ok ? context_.keymap : nullptr;
  const int layers = keymap ? static_cast<int>(keymap->layers.size()) : 0;
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old_font = font_ ? SelectObject(dc, font_) : nullptr;
  const auto width = [&](const std::wstring& text) {
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The text's width plus 12 scaled pixels of padding on each side.
    return static_cast<int>(extent.cx) + 2 * Scale(12, dpi_);
  };
  const int left = area_.left + Scale(24, dpi_);
  const int right = area_.right - Scale(24, dpi_);
  const int gap = Scale(6, dpi_);
  const int height = Scale(28, dpi_);
  int x = left;
  int y = area_.top + Scale(12, dpi_);
  // The extra pass at i == layers adds the plan tab, so even without a readable keymap there is
  // one tab.
  for (int i = 0; i <= layers; ++i) {
    // A layer kept free for editing on the keyboard has no keys to show.
    if (i < layers && keymap->layers[static_cast<size_t>(i)].reserved) continue;
    Tab tab;
    if (i == layers) {
      tab.label = Text(kTextPlanTab);
    } else {
      tab.layer = i;
      tab.label = LayerLabel(*keymap, i);
      if (tab.label.size() > kTabLabelLimit) {
        tab.full = tab.label;
        // Both ends kept: layer names often share their beginning ("symbols_1", "symbols_2").
        const size_t tail = (kTabLabelLimit - 1) / 2;
        tab.label = tab.label.substr(0, kTabLabelLimit - 1 - tail) + L"…" + tab.label.substr(tab.label.size() - tail);
      }
    }
    const int w = width(tab.label);
    // Wraps only when the tab is not already first on its row, so a tab wider than the row is
    // still placed.
    if (x > left && x + w > right) {
      x = left;
      y += height + gap;
    }
    tab.rect = {x, y, x + w, y + height};
    x += w + gap;
    tabs_.push_back(std::move(tab));
  }
  // Where the keymap comes from: after the tabs when there is room for it, else on a row of its own.
  if (x + Scale(240, dpi_) > right) {
    x = left;
    y += height + gap;
  }
  // A gap of 6 scaled pixels separates the label from the tabs when it shares their row.
  source_rect_ = {x + (x > left ? Scale(6, dpi_) : 0), y, right, y + height};
  // The source label's row counts as part of the tab area only when a label is shown.
  tabs_bottom_ = (context_.source_label && !context_.source_label->empty()) || tabs_.empty()
                     ? source_rect_.bottom
                     : tabs_.back().rect.bottom;
  if (old_font) SelectObject(dc, old_font);
  ReleaseDC(nullptr, dc);
  // The plan starts 8 scaled pixels below the tabs, at the same top_limit that Paint clips to.
  if (context_.plan) context_.plan->Layout({area_.left, tabs_bottom_ + Scale(8, dpi_), area_.right, area_.bottom}, dpi_, font_);
  UpdateTabTips();
}

// A tooltip with the full name is added only for shortened tabs, with tool id equal to the tab
// index plus one. Ids 1 to tip_count_ from the previous layout are deleted first; tip_count_ is
// the highest id added, so it covers any gaps between them.
void KeymapView::UpdateTabTips() {
  if (!owner_) return;
  if (!tips_) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, instance_,
                            nullptr);
    if (!tips_) return;
  }
  TTTOOLINFOW info = {};
  info.cbSize = sizeof(info);
  info.hwnd = owner_;
  for (size_t i = 1; i <= tip_count_; ++i) {
    info.uId = i;
    SendMessageW(tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  tip_count_ = 0;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].full.empty()) continue;
    // TTF_SUBCLASS lets the tooltip watch the owner's mouse messages over the tab's rectangle
    // itself.
    info.uFlags = TTF_SUBCLASS;
    info.uId = i + 1;
    info.rect = tabs_[i].rect;
    info.lpszText = const_cast<wchar_t*>(tabs_[i].full.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    tip_count_ = i + 1;
  }
  // Tooltips work only while the page is active.
  SendMessageW(tips_, TTM_ACTIVATE, active_ ? TRUE : FALSE, 0);
}

// The plan is active only while both the page is active and in plan mode. On activation the
// untypable characters are recomputed and the lookup rerun, which may move to another layer; on
// deactivation the lookup field is hidden.
void KeymapView::SetActive(bool active) {
  PageView::SetActive(active);
  if (tips_) SendMessageW(tips_, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
  if (context_.plan) context_.plan->SetActive(active && plan_mode_);
  if (active) {
    untypable_ = context_.keymap && context_.keymap->ok && context_.layout
                     ? UntypableAscii(*context_.keymap, *context_.layout)
                     : std::wstring();
    OnLookupChanged();
  } else if (lookup_) {
    ShowWindow(lookup_, SW_HIDE);
  }
}

// Must be called when the context points at another keymap.
void KeymapView::Reset() {
  // Another keymap: nothing of the old one's place on the page applies to it.
  current_layer_ = 0;
  scroll_ = 0;
  selected_.reset();
  plan_mode_ = false;
  keyboard_area_ = {};
  // Another keymap has other layers, and the tabs and what follows them move.
  LayoutTabs();
  // Recomputes the untypable list and the lookup routes for the new keymap.
  if (active_) SetActive(true);
}

// Out-of-range layers are ignored. Leaves plan mode but keeps the selected key position.
void KeymapView::ShowLayer(int layer) {
  if (!context_.keymap || layer < 0 || layer >= static_cast<int>(context_.keymap->layers.size())) return;
  current_layer_ = layer;
  plan_mode_ = false;
  if (context_.plan) context_.plan->SetActive(false);
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

void KeymapView::ShowPlan() {
  plan_mode_ = true;
  // The plan draws over the area below the tabs, so the lookup field is hidden.
  if (lookup_) ShowWindow(lookup_, SW_HIDE);
  if (context_.plan) context_.plan->SetActive(active_);
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

// Reads the field into an 8-character buffer and keeps only the first character; an empty field
// leaves 0 and no routes. When routes are found the view moves to the layer of the first one and
// drops the clicked key, so only the route's keys stand highlighted.
void KeymapView::OnLookupChanged() {
  lookup_char_ = 0;
  routes_.clear();
  if (lookup_) {
    wchar_t text[8] = {};
    GetWindowTextW(lookup_, text, 8);
    lookup_char_ = text[0];
  }
  if (lookup_char_ && context_.keymap && context_.keymap->ok && context_.layout) {
    // Every way the keymap has, also through keys that move to a layer or latch it.
    routes_ = CharRoutesWithLatches(*context_.keymap, *context_.layout, lookup_char_, HostKind::kJis);
    if (!routes_.empty()) {
      current_layer_ = routes_.front().layer;
      selected_.reset();
    }
  }
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

// How one key is drawn on the current layer: tap and hold labels with their hand marks, the
// shifted legend in the corner, muted for transparent or unknown bindings, dim for none. Badges
// number the first route's keys, only when that route is on the layer shown.
KeyVisual KeymapView::VisualFor(unsigned position) const {
  KeyVisual v;
  if (!context_.keymap || !context_.keymap->ok) return v;
  const BindingView b = BindingViewAt(*context_.keymap, current_layer_, position);
  v.label = b.tap_hand + b.tap_label;
  v.sublabel = b.hold_hand + b.hold_label;
  v.corner = ShiftedLegend(*context_.keymap, current_layer_, position, HostKind::kJis);
  v.muted = b.transparent || b.unknown;
  v.dim = b.none;
  if (!routes_.empty() && routes_.front().layer == current_layer_) {
    // Numbered in the order they are pressed: latching keys, held keys, then the key (and the
    // keys pressed together with it).
    const KeyRoute& r = routes_.front();
    std::vector<unsigned> order = r.latched;
    order.insert(order.end(), r.hold_positions.begin(), r.hold_positions.end());
    order.push_back(r.position);
    // With latched {5}, hold positions {20} and position 33, key 5 gets badge 1, key 20 badge 2
    // and key 33 badge 3; keys in together also get 3.
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i] == position) v.badge = static_cast<int>(i + 1);
    }
    if (std::find(r.together.begin(), r.together.end(), position) != r.together.end()) {
      v.badge = static_cast<int>(order.size());
    }
  }
  // The clicked key and every badged key are highlighted alike.
  v.selected = (selected_ && *selected_ == position) || v.badge > 0;
  return v;
}

// Writes the route as steps: tap each latching key, hold each held key, then tap the key or press
// it together with the others. The last held key is the Shift key when route.shift is set.
std::wstring KeymapView::RouteText(const KeyRoute& route) const {
  const TextLookup lookup = RawTextLookup(instance_);
  std::wstring text;
  // Layer keys are named as the base layer has them; the Shift key as the route's layer has it.
  for (const unsigned position : route.latched) {
    text += Text(kTextTapFirst, HeldKeyName(*context_.keymap, 0, position, lookup));
  }
  for (size_t i = 0; i < route.hold_positions.size(); ++i) {
    const bool shift_key = route.shift && i + 1 == route.hold_positions.size();
    text += Text(kTextHoldThen, HeldKeyName(*context_.keymap, shift_key ? route.layer : 0, route.hold_positions[i], lookup));
  }
  // With no keys pressed together the last step is a single tap.
  if (route.together.empty()) return text + Text(kTextTapKey, KeyName(*context_.keymap, route.layer, route.position, lookup));
  std::wstring keys = KeyName(*context_.keymap, route.layer, route.position, lookup);
  for (const unsigned position : route.together) keys += L" + " + KeyName(*context_.keymap, route.layer, position, lookup);
  return text + Text(kTextPressTogether, keys);
}

// Every line is recorded in drawn_ for drawn_texts; the result is the bottom of the wrapped text
// plus 3 scaled pixels.
int KeymapView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  drawn_.push_back(text);
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(3, dpi_);
}

// A caption starts 6 scaled pixels lower than y, setting it apart from the lines above.
int KeymapView::Caption(HDC dc, TextId caption, int x, int y, int right) {
  return Line(dc, Text(caption), x, y + Scale(6, dpi_), right, palette::kPrimaryText);
}

// drawn_ is cleared first so it holds only this paint's texts. Tabs and the source label are drawn
// unscrolled; everything below them scrolls by scroll_ inside a clip.
void KeymapView::Paint(HDC dc) {
  drawn_.clear();
  const int margin = Scale(24, dpi_);
  const int x = area_.left + margin;
  const int right = area_.right - margin;
  const Keymap* keymap = context_.keymap && context_.keymap->ok ? context_.keymap : nullptr;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const bool plan = tabs_[i].layer < 0;
    // The plan tab is current in plan mode; a layer tab only outside plan mode and on its layer.
    const bool current = plan ? plan_mode_ : (!plan_mode_ && tabs_[i].layer == current_layer_);
    DrawButton(dc, tabs_[i].label, tabs_[i].rect.left, tabs_[i].rect.top, current ? palette::kAccent : palette::kSeparator,
               dpi_);
    drawn_.push_back(tabs_[i].label);
  }
  if (context_.source_label && !context_.source_label->empty()) {
    std::wstring source = *context_.source_label;
    // The notice follows the source after two spaces.
    if (context_.notice && *context_.notice) source += L"  " + Text(*context_.notice);
    drawn_.push_back(source);
    RECT r = source_rect_;
    SetTextColor(dc, palette::kSecondaryText);
    DrawTextW(dc, source.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // In plan mode the plan paints the whole area below the tabs, without this view's clip or
  // scroll.
  if (plan_mode_ && context_.plan) {
    context_.plan->Paint(dc);
    return;
  }
  // The clip keeps scrolled content from drawing over the tabs; the saved DC state is restored at
  // the end.
  const int saved = SaveDC(dc);
  const int top_limit = tabs_bottom_ + Scale(8, dpi_);
  IntersectClipRect(dc, area_.left, top_limit, area_.right, area_.bottom);
  int y = top_limit + Scale(4, dpi_) - scroll_;
  const int top = y;
  // An unread keymap gets a red message; its keyboard is still drawn, with blank keys.
  if (!keymap) y = Line(dc, Text(kTextUnread), x, y, right, palette::kRed);
  // The keyboard across the page, as tall as leaves room below it for the lists and the panel.
  const int room = area_.bottom - top_limit;
  // When Scale returns its value unchanged, a room of 800 gives 440; a room of 1200 gives 660,
  // clamped to 560.
  const int keyboard_height = std::clamp(room * 55 / 100, Scale(200, dpi_), Scale(560, dpi_));
  const RECT kb = {x, y, right, y + keyboard_height};
  // The painter is refitted only when the keyboard's rectangle moved or changed size, or after
  // keyboard_area_ was cleared.
  if (!EqualRect(&kb, &keyboard_area_) && context_.layout && context_.layout->ok) {
    keyboard_area_ = kb;
    painter_.Fit(*context_.layout, kb);
  }
  // A keymap that does not read still has its keyboard: drawn with blank keys.
  if (context_.renderer && context_.layout && context_.layout->ok) {
    // The painter asks VisualFor for each key position.
    painter_.Paint(dc, dpi_, [this](unsigned p) { return VisualFor(p); }, *context_.renderer);
    for (const std::wstring& legend : painter_.legends()) drawn_.push_back(legend);
    if (keymap) MarkCombos(dc);
  }
  // Below the keyboard as drawn when there is a layout, else below the space kept for it.
  const int below = (context_.layout && context_.layout->ok ? painter_.drawn().bottom : kb.bottom) + Scale(12, dpi_);
  // Below it, two columns: what cannot be typed, the lookup and the diagnostics; the selected key.
  const int split = area_.left + (area_.right - area_.left) / 2;
  const int column_right = split - margin / 2;
  int left_y = below;
  if (keymap) {
    left_y = Caption(dc, kTextUntypable, x, left_y, column_right);
    std::wstring list;
    // Untypable characters are separated by spaces, and the space character itself is written as a
    // word.
    for (wchar_t c : untypable_) list += (list.empty() ? L"" : L" ") + (c == L' ' ? Text(kTextSpace) : std::wstring(1, c));
    left_y = Line(dc, untypable_.empty() ? Text(kTextAllTypable) : list, x, left_y, column_right,
                  untypable_.empty() ? palette::kSecondaryText : palette::kRed);
    left_y = ListCombos(dc, x, left_y, column_right);
    left_y = Caption(dc, kTextLookup, x, left_y, column_right);
    const int field_h = Scale(26, dpi_);
    const RECT below_tabs = {area_.left, top_limit, area_.right, area_.bottom};
    // Placed on every paint, since scrolling moves it; shown only while the page is active and not
    // in plan mode.
    PlaceEditField(dc, lookup_, {x, left_y, x + Scale(60, dpi_), left_y + field_h}, below_tabs, active_ && !plan_mode_,
                   dpi_);
    left_y += field_h + Scale(6, dpi_);
    if (lookup_char_) {
      const std::wstring c(1, lookup_char_);
      if (routes_.empty()) {
        left_y = Line(dc, Text(kTextHowTo, c) + L" " + Text(kTextCannotType), x, left_y, column_right, palette::kRed);
      } else {
        left_y = Line(dc, Text(kTextHowTo, c) + L" " + RouteText(routes_[0]), x, left_y, column_right,
                      palette::kPrimaryText);
        if (routes_.size() > 1) {
          left_y = Line(dc, Text(kTextOtherWays), x, left_y, column_right, palette::kSecondaryText);
          // At most two other ways are listed, routes 1 and 2.
          for (size_t i = 1; i < routes_.size() && i < 3; ++i) {
            left_y = Line(dc, RouteText(routes_[i]), x + Scale(12, dpi_), left_y, column_right, palette::kSecondaryText);
          }
        }
      }
    }
  }
  // Diagnostics are listed even when the keymap could not be read.
  if (context_.diagnostics && !context_.diagnostics->empty()) {
    left_y = Caption(dc, kTextDiagnostics, x, left_y, column_right);
    for (const std::string& d : *context_.diagnostics) {
      left_y = Line(dc, Utf8ToWide(d), x + Scale(12, dpi_), left_y, column_right, palette::kSecondaryText);
    }
  }
  // The key panel needs a read keymap; it starts 6 scaled pixels lower than the left column.
  const int right_y = keymap ? PaintDetail(dc, split + margin / 2, below + Scale(6, dpi_), right) : below;
  // The content's height without scroll: the bottoms are scrolled by scroll_, so it is added back.
  // With top 100, scroll 0 and the lower column ending at 900, the height is 824. OnWheel clamps
  // to it.
  content_height_ = std::max(left_y, right_y) + scroll_ - top + Scale(24, dpi_);
  RestoreDC(dc, saved);
}

// A combo with no layers applies on every layer; otherwise only on the layers it lists. The
// pointers point into the keymap's own combos.
std::vector<const Combo*> KeymapView::ShownCombos() const {
  std::vector<const Combo*> shown;
  if (!context_.keymap || !context_.keymap->ok) return shown;
  for (const Combo& combo : context_.keymap->combos) {
    if (combo.layers.empty() || std::find(combo.layers.begin(), combo.layers.end(), current_layer_) != combo.layers.end()) {
      shown.push_back(&combo);
    }
  }
  return shown;
}

// Each combo is a dot on each of its keys, joined by lines in the order of its positions.
// Positions not in the fitted layout are skipped, and the line then joins the next key found to
// the last one found.
void KeymapView::MarkCombos(HDC dc) {
  const std::vector<const Combo*> combos = ShownCombos();
  if (combos.empty()) return;
  const auto centre = [&](int position) -> std::optional<POINT> {
    for (const FittedKey& key : painter_.fit().keys) {
      if (static_cast<int>(key.index) == position) {
        return POINT{static_cast<LONG>(key.centre.x), static_cast<LONG>(key.centre.y + key.height * 0.32)};
      }
    }
    return std::nullopt;
  };
  // Along the lower part of the keys, clear of their main legends.
  GdiObject pen(CreatePen(PS_SOLID, std::max(2, Scale(2, dpi_)), palette::kAccent));
  const HGDIOBJ old_pen = SelectObject(dc, pen.get());
  for (const Combo* combo : combos) {
    std::optional<POINT> from;
    for (const int position : combo->key_positions) {
      const std::optional<POINT> to = centre(position);
      if (!to) continue;
      if (from) {
        MoveToEx(dc, from->x, from->y, nullptr);
        LineTo(dc, to->x, to->y);
      }
      DrawCircle(dc, to->x, to->y, Scale(3, dpi_), palette::kAccent, true, 1);
      from = to;
    }
  }
  SelectObject(dc, old_pen);
}

// One line per combo shown: its keys by tap label on the current layer, or by position number when
// the label is empty, what it outputs (tap label, else hold label) and its timeout.
int KeymapView::ListCombos(HDC dc, int x, int y, int right) {
  const std::vector<const Combo*> combos = ShownCombos();
  if (combos.empty()) return y;
  y = Caption(dc, kTextCombos, x, y, right);
  const Keymap& keymap = *context_.keymap;
  for (const Combo* combo : combos) {
    std::wstring keys;
    for (const int position : combo->key_positions) {
      // A negative position is looked up as 0, but its name still shows the number as written.
      const BindingView key = BindingViewAt(keymap, current_layer_, static_cast<unsigned>(std::max(position, 0)));
      const std::wstring name = key.tap_label.empty() ? std::to_wstring(position) : key.tap_label;
      keys += (keys.empty() ? L"" : L" + ") + name;
    }
    const BindingView does = DescribeBinding(keymap, combo->binding);
    const std::wstring output = does.tap_label.empty() ? does.hold_label : does.tap_label;
    y = Line(dc, Text(kTextComboLine, keys, output, std::to_wstring(combo->timeout_ms)), x + Scale(12, dpi_), y, right,
             palette::kSecondaryText);
  }
  return y;
}

// Requires a read keymap. Shows the clicked key's position and, when the layer has a binding
// there, how it is written, what a tap, Shift and a hold give, and a user behavior's contents. For
// layers above the base it lists the ways to reach the layer, with or without a clicked key.
int KeymapView::PaintDetail(HDC dc, int x, int y, int right) {
  const Keymap& keymap = *context_.keymap;
  if (!selected_) {
    y = Line(dc, Text(kTextPressAKey), x, y, right, palette::kSecondaryText);
  } else {
    const unsigned p = *selected_;
    y = Caption(dc, kTextPosition, x, y, right);
    y = Line(dc, std::to_wstring(p), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
    // current_layer_ is range-checked in ShowLayer or comes from a route, so it indexes a layer.
    const Layer& layer = keymap.layers[static_cast<size_t>(current_layer_)];
    if (p < layer.bindings.size()) {
      const Binding& binding = layer.bindings[p];
      y = Caption(dc, kTextBinding, x, y, right);
      y = Line(dc, Written(binding), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
      const BindingView view = BindingViewAt(keymap, current_layer_, p);
      y = Caption(dc, kTextTap, x, y, right);
      if (binding.behavior == "none") {
        // &none types nothing: said so, not an empty caption.
        y = Line(dc, Text(kTextTypesNothing), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
      } else if (binding.behavior == "trans") {
        // A transparent key shows the label of what it lets through, the tap label or else the
        // hold label.
        y = Line(dc, Text(kTextSameAsBelow, view.tap_label.empty() ? view.hold_label : view.tap_label),
                 x + Scale(12, dpi_), y, right, palette::kSecondaryText);
      } else if (view.unknown) {
        // A keycode of &kp the reader does not know is not a missing definition.
        const bool keycode = binding.behavior == "kp" && !binding.params.empty();
        y = Line(dc, keycode ? Text(kTextUnknownKeycode, Utf8ToWide(binding.params.front())) : Text(kTextUnknown),
                 x + Scale(12, dpi_), y, right, palette::kRed);
      } else {
        if (!view.tap_label.empty()) {
          y = Line(dc, view.tap_hand + view.tap_label, x + Scale(12, dpi_), y, right, palette::kSecondaryText);
        }
        // What the same key types with Shift, as a character: a mod-morph's other output too.
        const std::optional<std::wstring> shifted = OutputAt(keymap, current_layer_, p, true, HostKind::kJis);
        // Only a single printable character, above the space, is shown as the shifted output.
        if (shifted && shifted->size() == 1 && (*shifted)[0] > L' ') {
          y = Caption(dc, kTextShiftPressed, x, y, right);
          y = Line(dc, *shifted, x + Scale(12, dpi_), y, right, palette::kSecondaryText);
        }
        if (!view.hold_label.empty()) {
          y = Caption(dc, kTextHoldLabel, x, y, right);
          y = Line(dc, view.hold_hand + view.hold_label, x + Scale(12, dpi_), y, right, palette::kSecondaryText);
        }
      }
      if (const Behavior* user = keymap.FindBehavior(binding.behavior)) {
        std::wstring contents;
        // A user behavior's bindings are joined with a full-width slash.
        for (const Binding& b : user->bindings) contents += (contents.empty() ? L"" : L" ／ ") + Written(b);
        y = Caption(dc, kTextContents, x, y, right);
        y = Line(dc, contents, x + Scale(12, dpi_), y, right, palette::kSecondaryText);
      }
    }
  }
  // Layer 0 is the base layer and has no ways to it to list.
  if (current_layer_ > 0) {
    y = Caption(dc, kTextAccess, x, y + Scale(8, dpi_), right);
    const std::vector<LayerAccess> ways = WaysToLayer(keymap, current_layer_);
    const TextLookup lookup = RawTextLookup(instance_);
    if (ways.empty()) y = Line(dc, Text(kTextNoAccess), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
    for (const LayerAccess& way : ways) {
      y = Line(dc, AccessText(keymap, way, lookup), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
    }
  }
  return y;
}

// Tabs are hit first, even in plan mode; then the plan takes the click, or else the keyboard.
// Returns true when the click was handled.
bool KeymapView::OnClick(POINT p) {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (!Inside(tabs_[i].rect, p)) continue;
    if (tabs_[i].layer < 0) {
      ShowPlan();
    } else {
      ShowLayer(tabs_[i].layer);
    }
    return true;
  }
  // In plan mode the keyboard is not hit-tested.
  if (plan_mode_) return context_.plan && context_.plan->OnClick(p);
  if (const std::optional<unsigned> key = painter_.HitTest(p)) {
    selected_ = *key;
    if (owner_) InvalidateRect(owner_, nullptr, FALSE);
    return true;
  }
  return false;
}

// In plan mode the plan scrolls, not this view.
void KeymapView::OnWheel(int delta, WPARAM wparam, LPARAM lparam) {
  if (plan_mode_) {
    if (context_.plan) context_.plan->OnWheel(delta, wparam, lparam);
    return;
  }
  const int visible = area_.bottom - area_.top;
  // Each wheel notch (delta 120) moves 40 scaled pixels, and scrolling up lowers scroll_: one
  // notch up from 100 gives 60. The range is 0 to the content's height minus the visible height.
  scroll_ = std::clamp(scroll_ - delta * Scale(40, dpi_) / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  // The keyboard moved, so the next Paint refits it.
  keyboard_area_ = {};
  if (owner_) InvalidateRect(owner_, &area_, FALSE);
}

}  // namespace fg
