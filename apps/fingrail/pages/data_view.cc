/*
 * Shows where the records live, how many rounds and keystrokes they hold, and a button that purges
 * old keystrokes at once. SetActive clears the last purge result and rereads both counts each time
 * the page is shown, so Paint only reads fields and never queries the database. Paint stores the
 * button rectangle it drew and every text it drew in drawn_. OnClick hit-tests that stored
 * rectangle, runs the purge, recounts and asks the owner window to repaint.
 */
#include "apps/fingrail/pages/data_view.h"

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "practice/progress/session_queries.h"

namespace fg {
namespace {

// A count that could not be read is shown as unknown, never as 0.
std::wstring CountText(const std::optional<int64_t>& count) { return count ? FormatCount(*count) : L"—"; }

}  // namespace

// Digits are collected least significant first, so a comma goes in before every fourth, seventh, …
// digit, and the string is reversed at the end. Tracing 1234567: it collects "765", a comma,
// "432", a comma, "1", and reversing gives "1,234,567". Because of the do-while, 0 still yields
// "0".
std::wstring FormatCount(int64_t value) {
  const bool negative = value < 0;
  // In unsigned arithmetic the most negative value has a magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::wstring digits;
  int n = 0;
  do {
    if (n > 0 && n % 3 == 0) digits.push_back(L',');
    digits.push_back(static_cast<wchar_t>(L'0' + magnitude % 10));
    magnitude /= 10;
    ++n;
  } while (magnitude > 0);
  // The sign goes in last so that the reversal puts it in front.
  if (negative) digits.push_back(L'-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

void DataView::SetActive(bool active) {
  PageView::SetActive(active);
  if (active) {
    // The purge message is only shown for purges made since the page was last opened.
    purged_.reset();
    Count();
  }
}

void DataView::Count() {
  // With no database, or when a query gives no value, the count stays empty and CountText shows it
  // as "—".
  sessions_ = db_ ? StoredRoundCount(*db_) : std::nullopt;
  key_events_ = db_ ? StoredKeyEventCount(*db_) : std::nullopt;
}

int DataView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  drawn_.push_back(text);
  // Returns the y below the wrapped text plus a small gap, so that calls can be chained down the
  // page.
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(6, dpi_);
}

void DataView::Paint(HDC dc) {
  drawn_.clear();
  // fonts_dpi_ starts at 0, so the first paint creates the large font; after that it is only
  // recreated when the DPI changes.
  if (fonts_dpi_ != dpi_) {
    big_font_.reset(CreateUiFont(24, dpi_));
    fonts_dpi_ = dpi_;
  }
  const int x = area_.left + Scale(24, dpi_);
  int y = area_.top + Scale(12, dpi_);
  // The note wraps at the area's right margin or 760 scaled units from x, whichever is nearer.
  y = Line(dc, LoadText(instance_, kTextLocalOnly), x, y, std::min<int>(area_.right - Scale(24, dpi_), x + Scale(760, dpi_)),
           palette::kSecondaryText) + Scale(8, dpi_);
  // Two cards: rounds and keystrokes.
  const int card_w = Scale(280, dpi_), card_h = Scale(96, dpi_), gap = Scale(16, dpi_);
  const std::pair<TextId, std::wstring> cards[2] = {
      {kTextRoundsTitle, LoadText(instance_, kTextRounds, CountText(sessions_))},
      {kTextKeysTitle, LoadText(instance_, kTextKeys, CountText(key_events_))}};
  for (int i = 0; i < 2; ++i) {
    const RECT card = {x + i * (card_w + gap), y, x + i * (card_w + gap) + card_w, y + card_h};
    FillSolid(dc, card, palette::kSeparator);
    // A one-pixel border comes from filling the card with the separator colour and then filling an
    // inset rectangle with the page background.
    FillSolid(dc, {card.left + 1, card.top + 1, card.right - 1, card.bottom - 1}, palette::kPageBackground);
    Line(dc, LoadText(instance_, cards[i].first), card.left + Scale(14, dpi_), card.top + Scale(10, dpi_),
         card.right - Scale(8, dpi_), palette::kSecondaryText);
    // The large font is selected only for the count line and restored straight after, so later
    // lines use the page font.
    HGDIOBJ old = SelectObject(dc, big_font_.get());
    Line(dc, cards[i].second, card.left + Scale(14, dpi_), card.top + Scale(38, dpi_), card.right - Scale(8, dpi_),
         palette::kPrimaryText);
    SelectObject(dc, old);
  }
  // The y values returned inside the cards are not used; the page continues below the fixed card
  // height.
  y += card_h + Scale(16, dpi_);
  y = Line(dc, LoadText(instance_, kTextDatabase), x, y, area_.right - Scale(24, dpi_), palette::kPrimaryText);
  y = Line(dc, db_ ? db_->path() : std::wstring(), x, y, area_.right - Scale(24, dpi_), palette::kSecondaryText);
  const std::wstring purge = LoadText(instance_, kTextPurge);
  drawn_.push_back(purge);
  // The rectangle is kept for OnClick, which tests against the button as it was last painted.
  purge_button_ = DrawButton(dc, purge, x, y + Scale(8, dpi_), palette::kAccent, dpi_);
  y = purge_button_.bottom + Scale(8, dpi_);
  if (purged_) Line(dc, LoadText(instance_, kTextPurged, FormatCount(*purged_)), x, y, area_.right, palette::kGreen);
}

bool DataView::OnClick(POINT p) {
  // Right and bottom edges are exclusive, so the empty rectangle left from before the first paint
  // matches no point.
  if (p.x < purge_button_.left || p.x >= purge_button_.right || p.y < purge_button_.top || p.y >= purge_button_.bottom) {
    return false;
  }
  if (db_) {
    // The start-up purge, now: key events of rounds older than 90 days that are not kept.
    purged_ = PurgeOldEvents(*db_, now_ms_()).value_or(0);
    Count();
  }
  // FALSE asks for a repaint without erasing the background first.
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
  if (changed) changed();
  return true;
}

}  // namespace fg
