/*
 * Shows the day's summary page. SetActive builds a TodaySummary from the database and the keyboard
 * callback, and Paint draws only that summary. Paint draws either an onboarding panel or two
 * columns: level, goal, streak, latest results, bests and hands on the left, and suggestions,
 * recent rounds, the week's achievements and growth on the right. Every button drawn is recorded
 * as a Hit with its rectangle and action, and every text in drawn_. OnClick runs the first
 * recorded hit that contains the point. A later paint replaces both lists.
 */
#include "apps/fingrail/pages/today_view.h"

#include <algorithm>
#include <cstdio>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "practice/drills/practice_filter.h"
#include "practice/progress/skill_scores.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

// Formats with one decimal place, so 61.0 reads "61.0".
std::wstring OneDecimal(double v) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%.1f", v);
  return buffer;
}

// Takes a value stored as tenths, so 523 reads "52.3".
std::wstring Tenths(int64_t x10) { return OneDecimal(static_cast<double>(x10) / 10.0); }

}  // namespace

TodayView::TodayView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms,
                     std::function<std::optional<InsightKeyboard>()> keyboard)
    : PageView(instance, db, std::move(now_ms)), keyboard_(std::move(keyboard)) {}

// Loads the text with up to three filled-in values.
std::wstring TodayView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

// The summary is only built here, when the page is shown or when a choice in OnClick calls this
// again. Without a keyboard callback or keyboard, BuildToday is given a null keyboard.
void TodayView::SetActive(bool active) {
  PageView::SetActive(active);
  if (!active || db_ == nullptr) return;
  const std::optional<InsightKeyboard> keyboard = keyboard_ ? keyboard_() : std::nullopt;
  summary_ = BuildToday(*db_, keyboard ? &*keyboard : nullptr, now_ms_());
}

// Returns the first button drawn with this text in the last paint, or an empty RECT if none was.
RECT TodayView::ButtonRect(const std::wstring& text) const {
  for (const Hit& hit : hits_) {
    if (hit.text == text) return hit.rect;
  }
  return RECT{};
}

// A given font is selected only for this line and the previous one is put back, so later lines
// keep the DC's font.
int TodayView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour, HFONT font) {
  drawn_.push_back(text);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  const int bottom = DrawWrapped(dc, text, x, y, right, colour);
  if (old) SelectObject(dc, old);
  return bottom + Scale(4, dpi_);
}

// The primary button is drawn in the accent colour. Its rectangle and text are recorded so that
// OnClick and ButtonRect can find it, and the next y is its bottom.
int TodayView::Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool primary) {
  hit.rect = DrawButton(dc, text, x, y, primary ? palette::kAccent : palette::kSeparator, dpi_);
  hit.text = text;
  hits_.push_back(hit);
  drawn_.push_back(text);
  return hit.rect.bottom;
}

void TodayView::Paint(HDC dc) {
  hits_.clear();
  drawn_.clear();
  // Both fonts are rebuilt only when the DPI has changed since they were made.
  if (fonts_dpi_ != dpi_) {
    big_font_.reset(CreateUiFont(22, dpi_));
    title_font_.reset(CreateUiFont(14, dpi_));
    fonts_dpi_ = dpi_;
  }
  // An onboarding panel takes the whole page, with no clipping and no scrolling.
  if (summary_.onboarding != OnboardingPanel::kNone) {
    PaintOnboarding(dc);
    return;
  }
  const int margin = Scale(24, dpi_);
  const int x = area_.left + margin;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  const int top = area_.top + Scale(16, dpi_) - scroll_;
  int y = Line(dc, Text(kTextTodayTitle), x, top, area_.right - margin, palette::kPrimaryText,
               static_cast<HFONT>(title_font_.get())) + Scale(8, dpi_);
  // The right column starts at the middle of the page and the left column stops one margin short
  // of it.
  const int middle = (area_.left + area_.right) / 2;
  const int left_bottom = PaintLeft(dc, x, y, middle - margin);
  const int right_bottom = PaintRight(dc, middle, y, area_.right - margin);
  // top already includes -scroll_, so the height measured from it does not depend on how far the
  // page is scrolled.
  content_height_ = std::max(left_bottom, right_bottom) - top + Scale(40, dpi_);
  RestoreDC(dc, saved);
  // A larger window, or fewer lines, must not leave the page scrolled past its end.
  const int limit = std::max(0, content_height_ - static_cast<int>(area_.bottom - area_.top));
  if (scroll_ > limit) {
    scroll_ = limit;
    // Drawn a second time with the clamped scroll; scroll_ is then at the limit, so it does not
    // recurse again.
    Paint(dc);
  }
}

void TodayView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // One notch moves 40 scaled pixels; only the page's own area is invalidated.
  scroll_ = std::clamp(scroll_ - delta * Scale(40, dpi_) / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  if (owner_) InvalidateRect(owner_, &area_, FALSE);
}

void TodayView::PaintOnboarding(HDC dc) {
  const int x = area_.left + Scale(48, dpi_);
  const int right = area_.right - Scale(48, dpi_);
  int y = area_.top + Scale(64, dpi_);
  const HFONT title = static_cast<HFONT>(title_font_.get());
  switch (summary_.onboarding) {
    case OnboardingPanel::kWelcome:
      y = Line(dc, Text(kTextWelcome), x, y, right, palette::kPrimaryText, static_cast<HFONT>(big_font_.get()));
      y = Line(dc, Text(kTextConnect), x, y + Scale(8, dpi_), right, palette::kSecondaryText) + Scale(12, dpi_);
      Button(dc, Text(kTextRegisterKeyboard), x, y, {RECT{}, Act::kRegister}, true);
      // Placed to the right of the register button, which is the hit added just before it.
      Button(dc, Text(kTextLater), hits_.back().rect.right + Scale(8, dpi_), y, {RECT{}, Act::kLater}, false);
      break;
    case OnboardingPanel::kFirstRound:
      y = Line(dc, Text(kTextFirstRound), x, y, right, palette::kPrimaryText, title) + Scale(12, dpi_);
      Button(dc, Text(kTextBegin), x, y, {RECT{}, Act::kBegin}, true);
      break;
    // Every other panel asks for a keyboard to be registered.
    default:
      y = Line(dc, Text(kTextRegisterPrompt), x, y, right, palette::kPrimaryText, title) + Scale(12, dpi_);
      Button(dc, Text(kTextRegisterKeyboard), x, y, {RECT{}, Act::kRegister}, true);
      break;
  }
}

int TodayView::PaintLeft(HDC dc, int x, int y, int right) {
  const TodaySummary& s = summary_;
  const int gap = Scale(14, dpi_);
  const HFONT big = static_cast<HFONT>(big_font_.get());
  if (s.level) {
    y = Line(dc, Text(kTextLevel, std::to_wstring(s.level->level)), x, y, right, palette::kAccent, big);
    // The way to the next level as a bar.
    const int bar_w = std::min(right - x, Scale(320, dpi_));
    const RECT bar = {x, y, x + bar_w, y + Scale(8, dpi_)};
    FillSolid(dc, bar, palette::kKeyFace);
    // The filled part is the level percent of the bar, clamped to 0..100: 45 percent of a 320
    // pixel bar fills 144 pixels.
    FillSolid(dc, {bar.left, bar.top, bar.left + bar_w * std::clamp(s.level->percent, 0, 100) / 100, bar.bottom},
              palette::kAccent);
    y = bar.bottom + Scale(6, dpi_);
    y = Line(dc, Text(kTextToNext, std::to_wstring(s.level->percent)) + L"    " + Text(kTextXp, std::to_wstring(s.level->total_xp)),
             x, y, right, palette::kSecondaryText);
    y = Line(dc, Text(kTextNextLevelHint, Text(TextAfter(kSkillTextBase, static_cast<int>(s.level->hint_category)))), x, y, right,
             palette::kSecondaryText);
  }
  y += gap;
  y = Line(dc, Text(kTextGoalToday), x, y, right, palette::kPrimaryText);
  y = Line(dc, std::to_wstring(s.goal.minutes_today) + L" " + Text(kTextGoalOf, std::to_wstring(s.goal.goal_minutes)), x,
           y, right, palette::kPrimaryText, big);
  {
    const int bar_w = std::min(right - x, Scale(320, dpi_));
    const RECT bar = {x, y, x + bar_w, y + Scale(8, dpi_)};
    FillSolid(dc, bar, palette::kKeyFace);
    // Minutes beyond the goal are capped and the divisor is at least 1. With 15 of 10 minutes the
    // bar is full, and a goal of 0 fills nothing instead of dividing by zero.
    const int done = bar_w * std::min(s.goal.minutes_today, s.goal.goal_minutes) / std::max(1, s.goal.goal_minutes);
    FillSolid(dc, {bar.left, bar.top, bar.left + done, bar.bottom}, s.goal.met ? palette::kGreen : palette::kAccent);
    y = bar.bottom + Scale(6, dpi_);
  }
  y = Line(dc, s.goal.met ? Text(kTextGoalMet) : Text(kTextGoalLeft, std::to_wstring(s.goal.remaining)), x, y, right,
           s.goal.met ? palette::kGreen : palette::kSecondaryText);
  if (s.goal.accuracy_today) {
    y = Line(dc, Text(kTextAccuracyPercent, OneDecimal(*s.goal.accuracy_today)), x, y, right, palette::kSecondaryText);
  }
  y += gap;
  y = Line(dc, Text(kTextStreakTitle) + L"  " + Text(kTextStreak, std::to_wstring(s.current_streak)) + L"    " +
                   Text(kTextBestStreak, std::to_wstring(s.best_streak)),
           x, y, right, palette::kPrimaryText);
  y += gap;
  if (s.latest_english) {
    y = Line(dc, Text(kTextEnglish) + L"  " + OneDecimal(s.latest_english->speed) + L" " + Text(kTextWpmBest) + L"  " +
                     Text(kTextAccuracyPercent, OneDecimal(s.latest_english->accuracy)),
             x, y, right, palette::kPrimaryText);
  }
  if (s.latest_japanese) {
    y = Line(dc, Text(kTextJapanese) + L"  " + OneDecimal(s.latest_japanese->speed) + L" " + Text(kTextCpm) + L"  " +
                     Text(kTextAccuracyPercent, OneDecimal(s.latest_japanese->accuracy)),
             x, y, right, palette::kPrimaryText);
  }
  y += gap;
  y = Line(dc, Text(kTextBests), x, y, right, palette::kPrimaryText);
  const auto best = [&](TextId label, const std::optional<int64_t>& x10, TextId unit) {
    if (x10) y = Line(dc, Text(label) + L"  " + Tenths(*x10) + L" " + Text(unit), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  };
  best(kTextEnglish, s.bests.english_wpm_x10, kTextWpmBest);
  best(kTextJapanese, s.bests.japanese_x10, kTextCpm);
  // The kanji best is a share of first commits that were right, not a speed.
  if (s.bests.kanji_first_commit_x10) {
    y = Line(dc, Text(kTextKanjiFirstCommitBest, Tenths(*s.bests.kanji_first_commit_x10)), x + Scale(12, dpi_), y,
             right, palette::kSecondaryText);
  }
  // When there are none of the three bests, a single no-records line stands in.
  if (!s.bests.english_wpm_x10 && !s.bests.japanese_x10 && !s.bests.kanji_first_commit_x10) {
    y = Line(dc, Text(kTextNoRecords), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  }
  // The hands line appears only once some keystrokes are counted for either hand.
  if (s.left_hand + s.right_hand > 0) {
    y = Line(dc, Text(kTextHands, std::to_wstring(s.left_hand), std::to_wstring(s.right_hand)), x, y + gap, right,
             palette::kSecondaryText);
  }
  return y;
}

int TodayView::PaintRight(HDC dc, int x, int y, int right) {
  const TodaySummary& s = summary_;
  const int gap = Scale(14, dpi_);
  y = Line(dc, Text(kTextSuggestions), x, y, right, palette::kPrimaryText);
  for (size_t i = 0; i < s.suggestions.size(); ++i) {
    const TodaySuggestion& t = s.suggestions[i];
    std::wstring label;
    // The label is the filter and stage for the generic suggestion text, otherwise its own text
    // id, and otherwise its legends when the id is 0.
    if (t.label_text_id == kTextSuggestionLabel) {
      label = Text(kTextSuggestionLabel, Text(PracticeFilterLabelTextId(t.filter)), std::to_wstring(t.stage));
    } else if (t.label_text_id != 0) {
      label = Text(t.label_text_id);
    } else {
      label = t.legends;
    }
    // Only the first suggestion is the primary button, and its index in the hit lets OnClick find
    // the suggestion again.
    const int bottom = Button(dc, Text(t.button_text_id), x, y, {RECT{}, Act::kSuggestion, i}, i == 0);
    drawn_.push_back(label);
    // The label sits right of the button, on one line centred on the button's height, and is cut
    // with an ellipsis.
    RECT text = {hits_.back().rect.right + Scale(10, dpi_), y, right, bottom};
    SetTextColor(dc, palette::kPrimaryText);
    DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    y = bottom + Scale(6, dpi_);
  }
  y += gap;
  y = Line(dc, Text(kTextRecent), x, y, right, palette::kPrimaryText);
  if (s.recent.empty()) y = Line(dc, Text(kTextNoRecords), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  for (const RecentRound& r : s.recent) {
    y = Line(dc, Text(PracticeFilterLabelTextId(r.filter)) + L"（" + std::to_wstring(r.stage) + L"）  " +
                     OneDecimal(r.speed) + L" " + Text(r.japanese ? kTextCpm : kTextWpmBest) + L"  " +
                     Text(kTextAccuracyPercent, OneDecimal(r.accuracy)),
             x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  }
  y += gap;
  y = Line(dc, Text(kTextWeek), x, y, right, palette::kPrimaryText);
  if (s.achievements.empty()) y = Line(dc, Text(kTextNoRecords), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  for (const Achievement& a : s.achievements) {
    const TextId id = TextAfter(kAchievementTextBase, static_cast<int>(a.kind));
    // The halved-mistakes achievement names its key; every other kind shows its number.
    const std::wstring value = a.kind == AchievementKind::kKeyMistakesHalved ? a.key_label : std::to_wstring(a.value);
    y = Line(dc, L"★ " + Text(id, value), x + Scale(12, dpi_), y, right, palette::kAccent);
  }
  y += gap;
  y = Line(dc, Text(kTextGrowth), x, y, right, palette::kPrimaryText);
  y = PaintGrowth(dc, x, y, right, kTextGrowthEnglish, s.english_growth);
  // English growth is always drawn; Japanese growth only when it has points.
  if (!s.japanese_growth.points.empty()) y = PaintGrowth(dc, x, y + Scale(8, dpi_), right, kTextGrowthJapanese, s.japanese_growth);
  return y;
}

int TodayView::PaintGrowth(HDC dc, int x, int y, int right, TextId title, const GrowthSeries& series) {
  y = Line(dc, Text(title), x + Scale(12, dpi_), y, right, palette::kSecondaryText);
  const int bx = x + Scale(12, dpi_);
  // Two comparisons, each a pair of bars (then and now) on one scale.
  double top = 1;
  for (const GrowthComparison* c : {&series.thirty_days, &series.first_days}) {
    if (c->state == ComparisonState::kReady) top = std::max({top, c->then_speed, c->now_speed});
  }
  // The bar width leaves 160 scaled pixels for the figures and stays between 60 and 280 scaled
  // pixels.
  const int width = std::max(Scale(60, dpi_), std::min(right - bx - Scale(160, dpi_), Scale(280, dpi_)));
  const int bar_h = Scale(12, dpi_);
  for (const auto& [label, c] : {std::pair<TextId, const GrowthComparison*>{kTextThirtyDays, &series.thirty_days},
                                 {kTextFirstDays, &series.first_days}}) {
    if (c->state != ComparisonState::kReady) {
      // A waiting comparison tells how many days are left; any other state that is not ready reads
      // as nothing yet.
      const std::wstring why = c->state == ComparisonState::kWaiting ? Text(kTextDaysLeft, std::to_wstring(c->days_left))
                                                                    : Text(kTextNothingYet);
      y = Line(dc, Text(label) + L"  " + why, bx, y, right, palette::kSecondaryText);
      continue;
    }
    // The heading reads the change; the bars below show it on one scale (grey then, green now).
    y = Line(dc, Text(label) + L"  " + OneDecimal(c->then_speed) + L" → " + OneDecimal(c->now_speed), bx, y, right,
             palette::kSecondaryText);
    const int lx = bx + Scale(12, dpi_);
    const auto bar = [&](double speed, COLORREF colour) {
      // A bar is at least one pixel wide, so a zero speed still shows.
      const int w = std::max(1, static_cast<int>(width * speed / top));
      FillSolid(dc, {lx, y, lx + w, y + bar_h}, colour);
      const std::wstring figure = OneDecimal(speed);
      drawn_.push_back(figure);
      RECT t = {lx + w + Scale(6, dpi_), y - Scale(3, dpi_), right, y + bar_h + Scale(3, dpi_)};
      SetTextColor(dc, palette::kPrimaryText);
      DrawTextW(dc, figure.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      y += bar_h + Scale(4, dpi_);
    };
    bar(c->then_speed, palette::kSecondaryText);
    bar(c->now_speed, palette::kAccent);
    y += Scale(4, dpi_);
  }
  return y;
}

bool TodayView::OnClick(POINT p) {
  for (const Hit& hit : hits_) {
    if (!Inside(hit.rect, p)) continue;
    switch (hit.act) {
      case Act::kRegister:
        if (open_registration) open_registration();
        break;
      case Act::kLater:
        // The summary is rebuilt only when the postponement was saved, which moves the page past
        // the welcome panel.
        if (db_ && PostponeOnboarding(*db_)) SetActive(true);
        break;
      case Act::kBegin:
        if (db_ && FinishOnboarding(*db_)) {
          // Once onboarding is saved as finished, the first round starts at stage 1 with the home
          // filter for 3 minutes.
          if (start_round) start_round(1, PracticeFilter::kHome, 3, {});
        }
        break;
      case Act::kSuggestion: {
        // The suggestion is copied by the index recorded in the last paint.
        const TodaySuggestion t = summary_.suggestions[hit.index];
        if (start_round) start_round(t.stage, t.filter, t.minutes, t.topic);
        break;
      }
    }
    // Any hit repaints the page and counts as handled, even when its callback is empty.
    if (owner_) InvalidateRect(owner_, nullptr, FALSE);
    return true;
  }
  return false;
}

}  // namespace fg
