/*
 * Draws the JIS plan page and turns clicks on it into JisPlanSession calls. Each Paint rebuilds
 * three lists from scratch: hits_ for clickable areas, row_rects_ for table rows and drawn_ for
 * every string drawn, so OnClick, ButtonRect, RowRect and drawn_texts() all reflect only the last
 * paint. Reload asks the context for the target, rebuilds the session, and resets scroll and
 * selection when the keyboard or keymap changed. Run reads both edit fields, calls the session for
 * the clicked act, calls profile_changed when the session reports a save, and invalidates the
 * owner so the next Paint shows the session's message.
 */
#include "apps/fingrail/pages/jis_plan_view.h"

#include <shlobj.h>

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "keyboard/binding_view.h"
#include "platform/utf.h"

namespace fg {
namespace {
// Control ids for the two child edit windows, passed as their HMENU when Layout creates them.
constexpr int kCharacterFieldId = 4501;
constexpr int kReasonFieldId = 4502;

}  // namespace

JisPlanView::JisPlanView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, JisPlanContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)) {}

JisPlanView::~JisPlanView() {
  if (character_field_) DestroyWindow(character_field_);
  if (reason_field_) DestroyWindow(reason_field_);
}

std::wstring JisPlanView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

// Creates the edit fields once owner_ is known, then on every layout reapplies the font and the
// text limit. The fields are created without WS_VISIBLE at 10×10, and PlaceField gives them their
// place during Paint.
void JisPlanView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  if (!owner_) return;
  // The third value is each field's EM_SETLIMITTEXT limit: 8 characters for the character field,
  // 200 for the reason.
  for (auto [field, id, limit] : {std::tuple<HWND*, int, int>{&character_field_, kCharacterFieldId, 8},
                                  {&reason_field_, kReasonFieldId, 200}}) {
    if (!*field) {
      *field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, owner_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    }
    // Creation can fail and leave the handle null; the messages are then skipped, and the next
    // Layout tries again.
    if (*field) {
      SendMessageW(*field, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      SendMessageW(*field, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
    }
  }
}

// Activating rereads the plan so it matches the keyboard now in force. Deactivating hides the
// child fields, which this page's Paint no longer places.
void JisPlanView::SetActive(bool active) {
  PageView::SetActive(active);
  if (active) {
    Reload();
  } else {
    if (character_field_) ShowWindow(character_field_, SW_HIDE);
    if (reason_field_) ShowWindow(reason_field_, SW_HIDE);
  }
}

void JisPlanView::Reload() {
  // Without both a keymap and a layout there is nothing to plan, and the session keeps its
  // previous rows.
  if (!context_.keymap || !context_.layout) return;
  // A context without a target callback plans for a default-constructed target.
  const JisPlanTarget target = context_.target ? context_.target() : JisPlanTarget{};
  session_.Reload(*context_.keymap, *context_.layout, target, now_ms_());
  // Another keyboard or keymap is another plan: it opens at its top with nothing selected.
  const std::string shown_for = target.keyboard_id + '\n' + target.keymap_hash;
  // The key joins keyboard id and keymap hash with a newline, so keyboard "k1" with hash "h" gives
  // "k1\nh". An unchanged key keeps the scroll position and the selection across reloads.
  if (shown_for != shown_for_) {
    shown_for_ = shown_for;
    scroll_ = 0;
    selected_.reset();
  }
  // The row count can shrink after a reload. A selection past the end is dropped so the editor and
  // the session calls never get a stale index.
  if (selected_ && *selected_ >= session_.rows().size()) selected_.reset();
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

// Returns the first enabled button with this text from the last paint. A greyed button is never in
// hits_, so it gives an empty RECT, as an undrawn one does.
RECT JisPlanView::ButtonRect(const std::wstring& text) const {
  for (const Hit& hit : hits_) {
    if (hit.text == text) return hit.rect;
  }
  return RECT{};
}

// Returns an empty RECT when the row was not in the table of the last paint, for example because
// it needs no attention.
RECT JisPlanView::RowRect(size_t index) const {
  for (const auto& [i, r] : row_rects_) {
    if (i == index) return r;
  }
  return RECT{};
}

// Every field is 26 pixels tall, scaled for dpi_. PlaceEditField also gets the page area and
// whether the page is active.
void JisPlanView::PlaceField(HDC dc, HWND field, int x, int y, int width) {
  PlaceEditField(dc, field, {x, y, x + width, y + Scale(26, dpi_)}, area_, active_, dpi_);
}

// Records the text for drawn_texts() and returns the next line's y: the y DrawWrapped returns plus
// 4 scaled pixels. Text wraps 24 scaled pixels short of the area's right edge.
int JisPlanView::Line(HDC dc, const std::wstring& text, int x, int y, COLORREF colour) {
  drawn_.push_back(text);
  return DrawWrapped(dc, text, x, y, area_.right - Scale(24, dpi_), colour) + Scale(4, dpi_);
}

// Enabled buttons get the accent outline and a hit entry carrying the text and rect. Disabled ones
// are drawn but left out of hits_, so OnClick and ButtonRect ignore them. The text goes into
// drawn_ either way.
RECT JisPlanView::Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool enabled) {
  const RECT r = DrawButton(dc, text, x, y, enabled ? palette::kAccent : palette::kSeparator, dpi_);
  drawn_.push_back(text);
  if (!enabled) {
    // A button that cannot be pressed now: greyed, and no hit area.
    RECT inner = r;
    SetTextColor(dc, palette::kSecondaryText);
    // Paints over the inside of what DrawButton drew, leaving its one-pixel outline, then writes
    // the label again in the secondary colour.
    FillSolid(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, palette::kPageBackground);
    DrawTextW(dc, text.c_str(), -1, &inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    return r;
  }
  hit.rect = r;
  hit.text = text;
  hits_.push_back(hit);
  return r;
}

void JisPlanView::Paint(HDC dc) {
  hits_.clear();
  row_rects_.clear();
  drawn_.clear();
  // The DC state is saved so the clip and the text colours set here do not carry over into the
  // owner's later painting. Both return paths restore it.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  const int x = area_.left + Scale(24, dpi_);
  const int gap = Scale(12, dpi_);
  // Everything is drawn shifted up by scroll_. y walks down the page, and each helper returns the
  // next free y.
  int y = area_.top + Scale(16, dpi_) - scroll_;
  const int top = y;
  if (!context_.keymap || !context_.keymap->ok) {
    // Nothing read, nothing checked: the plan must not say that every character comes out.
    Line(dc, Text(kTextKeymapUnread), x, y, palette::kRed);
    // A height of 0 makes OnWheel clamp scroll_ to 0.
    content_height_ = 0;
    RestoreDC(dc, saved);
    return;
  }
  const JisChecks& checks = session_.checks();
  // With fix_count 3 and 12 rows the heading is "3" followed by kTextDifferences formatted with
  // "12". With no fixes it is kTextAllGood.
  y = Line(dc,
           checks.fix_count > 0 ? std::to_wstring(checks.fix_count) +
                                      Text(kTextDifferences, std::to_wstring(session_.rows().size()))
                                : Text(kTextAllGood),
           x, y, palette::kPrimaryText) + gap / 2;
  y = PaintTable(dc, x, y) + gap;

  y = Line(dc, Text(kTextJisConditionsCaption), x, y, palette::kPrimaryText);
  for (const JisCheckLine& line : JisCheckLines(checks)) {
    y = Line(dc, (line.pass ? L"✓ " : L"× ") + Text(line.text, line.argument), x + Scale(12, dpi_), y,
             line.pass ? palette::kGreen : palette::kRed);
  }
  // Without a registered keyboard nothing can be kept: the buttons that would keep something are
  // greyed, and the page says why.
  if (!session_.CanSave()) y = Line(dc, Text(kTextNeedsKeyboard), x, y + Scale(4, dpi_), palette::kRed);
  // Confirm is greyed whenever the session cannot confirm now. Export stays enabled because it
  // only writes a file.
  RECT b = Button(dc, Text(kTextConfirm), x, y + Scale(4, dpi_), {RECT{}, Act::kConfirm}, session_.CanConfirm());
  b = Button(dc, Text(kTextExport), b.right + Scale(8, dpi_), b.top, {RECT{}, Act::kExport});
  y = Line(dc, Text(kTextExportNote), x, b.bottom + Scale(4, dpi_), palette::kSecondaryText);
  const JisPlanMessage& message = session_.message();
  // A text id of 0 means there is no message to show.
  if (message.text != 0) {
    y = Line(dc, Text(message.text, message.argument), x, y, message.refusal ? palette::kRed : palette::kAccent);
  }
  y = PaintEditor(dc, x, y + gap);

  y = Line(dc, Text(kTextExcludedTitle), x, y + gap, palette::kPrimaryText);
  // Each excluded symbol gets a line and its own restore button, whose Hit carries the symbol for
  // Run.
  for (const auto& [symbol, reason] : session_.profile().excluded) {
    const std::wstring character(1, symbol);
    y = Line(dc, Text(kTextExcludedLine, character, reason.empty() ? Text(kTextNoReason) : reason), x + Scale(12, dpi_), y,
             palette::kSecondaryText);
    y = Button(dc, Text(kTextRestore, character), x + Scale(12, dpi_), y, {RECT{}, Act::kRestore, 0, symbol}).bottom +
        Scale(4, dpi_);
  }
  // Turns y back into unscrolled terms: y + scroll_ - top is the height drawn from the first line,
  // plus a 24-pixel scaled bottom margin.
  content_height_ = y + scroll_ - top + Scale(24, dpi_);
  RestoreDC(dc, saved);
}

// Lists only the rows AttentionRows returns. When it returns none, the whole table is left out,
// headers included.
int JisPlanView::PaintTable(HDC dc, int x, int y) {
  const std::vector<size_t> shown = session_.AttentionRows();
  if (shown.empty()) return y;
  // Column widths in unscaled pixels; each is scaled when drawn.
  const int widths[6] = {90, 120, 150, 90, 100, 160};
  const TextId headers[6] = {kTextLayerColumn, kTextPositionColumn, kTextKeycodeColumn, kTextIntendedColumn,
                          kTextActualColumn, kTextCandidateColumn};
  const int row_h = Scale(24, dpi_);
  // Draws the six cells left to right, each inset by 4 scaled pixels and cut with an ellipsis. It
  // returns the right edge, which sizes the separator and every row rectangle.
  const auto cells = [&](const std::wstring* values, COLORREF colour, int top) {
    int cx = x;
    SetTextColor(dc, colour);
    for (int c = 0; c < 6; ++c) {
      RECT r = {cx + Scale(4, dpi_), top, cx + Scale(widths[c], dpi_), top + row_h};
      DrawTextW(dc, values[c].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      drawn_.push_back(values[c]);
      cx += Scale(widths[c], dpi_);
    }
    return cx;
  };
  std::wstring header[6];
  for (int c = 0; c < 6; ++c) header[c] = Text(headers[c]);
  const int right = cells(header, palette::kSecondaryText, y);
  y += row_h;
  FillSolid(dc, {x, y, right, y + 1}, palette::kSeparator);
  for (size_t index : shown) {
    const JisPlanRow& row = session_.rows()[index];
    std::wstring values[6];
    values[0] = context_.keymap ? LayerLabel(*context_.keymap, row.layer) : std::to_wstring(row.layer);
    values[1] = RowPlace(row) + (row.variant ? Text(kTextWithShift) : L"");
    values[2] = Utf8ToWide(row.keycode);
    values[3] = row.intended;
    values[4] = row.actual.empty() ? Text(kTextNothingTyped) : row.actual;
    // Candidate column precedence: an override first, then a row that already types correctly,
    // then "no candidate", and otherwise the candidate itself.
    values[5] = row.override ? Text(kTextOverride)
                : row.ok     ? Text(kTextSameNow)
                : row.candidate.empty() ? Text(kTextNoCandidate)
                                        : Utf8ToWide(row.candidate);
    const RECT r = {x, y, right, y + row_h};
    if (selected_ == index) FillSolid(dc, r, palette::kKeyFace);
    // Rows that are correct or overridden use the primary colour; the rest are red.
    cells(values, row.ok || row.override ? palette::kPrimaryText : palette::kRed, y);
    row_rects_.push_back({index, r});
    // The whole row is clickable. The Hit keeps the index into rows(), not the position within
    // shown.
    hits_.push_back(Hit(r, Act::kSelectRow, index));
    y += row_h;
  }
  return y;
}

// The fields are placed on every paint, whether or not a row is selected. The row buttons need a
// selection and a registered keyboard. Exclude needs only the keyboard, because it works on the
// typed character.
int JisPlanView::PaintEditor(HDC dc, int x, int y) {
  y = Line(dc, Text(kTextEditor), x, y, palette::kPrimaryText);
  if (selected_ && *selected_ < session_.rows().size()) {
    const JisPlanRow& row = session_.rows()[*selected_];
    const std::wstring where = (context_.keymap ? LayerLabel(*context_.keymap, row.layer) : std::to_wstring(row.layer)) +
                               L" " + RowPlace(row) + (row.variant ? Text(kTextWithShift) : L"");
    y = Line(dc, Text(kTextSelected, where, Utf8ToWide(row.keycode), row.intended), x, y, palette::kSecondaryText);
  } else {
    y = Line(dc, Text(kTextChooseRow), x, y, palette::kSecondaryText);
  }
  const int field_x = x + Scale(110, dpi_);
  Line(dc, Text(kTextCharacter), x, y + Scale(4, dpi_), palette::kPrimaryText);
  PlaceField(dc, character_field_, field_x, y, Scale(60, dpi_));
  y += Scale(32, dpi_);
  Line(dc, Text(kTextReason), x, y + Scale(4, dpi_), palette::kPrimaryText);
  PlaceField(dc, reason_field_, field_x, y, Scale(360, dpi_));
  y += Scale(34, dpi_);
  const bool row = selected_.has_value() && session_.CanSave();
  RECT b = Button(dc, Text(kTextChangeIntent), x, y, {RECT{}, Act::kChangeIntent}, row);
  b = Button(dc, Text(kTextPlace), b.right + Scale(8, dpi_), y, {RECT{}, Act::kPlace}, row);
  b = Button(dc, Text(kTextClear), b.right + Scale(8, dpi_), y, {RECT{}, Act::kClear}, row);
  b = Button(dc, Text(kTextExclude), b.right + Scale(8, dpi_), y, {RECT{}, Act::kExclude}, session_.CanSave());
  return Line(dc, Text(kTextEditorNote), x, b.bottom + Scale(4, dpi_), palette::kSecondaryText);
}

bool JisPlanView::OnClick(POINT p) {
  // The first hit in drawing order wins. Run gets a copy, so the hit stays valid even if hits_ is
  // rebuilt while Run works.
  for (const Hit& hit : hits_) {
    if (Inside(hit.rect, p)) {
      const Hit copy = hit;
      Run(copy);
      return true;
    }
  }
  return false;
}

void JisPlanView::Run(const Hit& hit) {
  const int64_t now = now_ms_();
  JisAction action = JisAction::kUnchanged;
  // Both field texts are read before the switch, so every act sees what was in the fields at the
  // moment of the click.
  const std::wstring character = WindowText(character_field_);
  const std::wstring reason = WindowText(reason_field_);
  switch (hit.act) {
    case Act::kSelectRow:
      // Selecting a row loads its intended character and its override reason into the fields for
      // editing.
      selected_ = hit.index;
      if (character_field_) SetWindowTextW(character_field_, session_.rows()[hit.index].intended.c_str());
      if (reason_field_) SetWindowTextW(reason_field_, session_.rows()[hit.index].override_reason.c_str());
      break;
    case Act::kConfirm:
      action = session_.Confirm(now);
      break;
    case Act::kExport: {
      const std::optional<std::wstring> file = context_.choose_file ? context_.choose_file(owner_) : std::nullopt;
      // The session keeps the outcome as its message, which the page shows.
      if (file) static_cast<void>(session_.Export(*file));
      break;
    }
    case Act::kChangeIntent:
      // Row acts do nothing without a selection, and action then stays kUnchanged.
      if (selected_) action = session_.ChangeIntent(*selected_, character, now);
      break;
    case Act::kPlace:
      if (selected_) action = session_.PlaceOnPurpose(*selected_, character, reason, now);
      break;
    case Act::kClear:
      if (selected_) action = session_.ClearDecision(*selected_, now);
      break;
    case Act::kExclude:
      // Exclude takes the symbol from the character field, not from the selected row.
      action = session_.ExcludeSymbol(character, reason, now);
      break;
    case Act::kRestore:
      action = session_.RestoreSymbol(hit.symbol, now);
      break;
  }
  // Only kSaved tells the main window to reload. A refusal or an unchanged result does not.
  if (action == JisAction::kSaved && profile_changed) profile_changed();
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

void JisPlanView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // One notch of WHEEL_DELTA moves 40 scaled pixels, upward for a positive delta. scroll_ stays
  // within 0 and content_height_ - visible: with content 900 and visible 600 it can reach at most
  // 300.
  scroll_ = std::clamp(scroll_ - delta * Scale(40, dpi_) / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  if (owner_) InvalidateRect(owner_, &area_, FALSE);
}

}  // namespace fg
