/*
 * Draws the preferences page as rows of option buttons for the daily goal, round length, opened
 * stages, key characters, layer overlay and hints, in one or two columns. Paint draws only from
 * `stored_`, which ReadStored fills from the database when the page becomes active and after every
 * click. Each button Paint draws goes into `options_` with its rectangle, chosen state and write
 * action. OnClick hit-tests those entries, runs the write, rereads and repaints, so ButtonRect and
 * Chosen describe the last paint only.
 */
#include "apps/fingrail/pages/prefs_view.h"

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "practice/progress/practice_profile.h"
#include "storage/settings_store.h"

namespace fg {
namespace {
// The only goals offered; ReadStored maps any other stored value to 10.
constexpr int kGoals[] = {5, 10, 15, 20, 30};

}  // namespace

// The first button with that row title and text; an empty RECT when the last paint drew none.
RECT PrefsView::ButtonRect(const std::wstring& row, const std::wstring& text) const {
  for (const Option& o : options_) {
    if (o.row == row && o.text == text) return o.rect;
  }
  return RECT{};
}

bool PrefsView::Chosen(const std::wstring& row, const std::wstring& text) const {
  for (const Option& o : options_) {
    if (o.row == row && o.text == text) return o.chosen;
  }
  return false;
}

// Returns the y below the wrapped note plus an 8-unit scaled gap.
int PrefsView::Note(HDC dc, const std::wstring& text, int x, int y, int right) {
  return DrawWrapped(dc, text, x, y, right, palette::kSecondaryText) + Scale(8, dpi_);
}

// The title wraps within a 130-unit band and the buttons start at 136, one after another 6 units
// apart; the returned y is the lowest button bottom plus 8.
int PrefsView::Row(HDC dc, TextId title, int x, int y, int right, std::vector<Option> options) {
  const std::wstring row = LoadText(instance_, title);
  DrawWrapped(dc, row, x, y + Scale(5, dpi_), x + Scale(130, dpi_), palette::kPrimaryText);
  int bx = x + Scale(136, dpi_);
  int bottom = y;
  for (Option& o : options) {
    o.row = row;
    o.rect = DrawButton(dc, o.text, bx, y, o.chosen ? palette::kAccent : palette::kSeparator, dpi_);
    // A chosen button also gets an accent strip along its bottom, inset one pixel from each side.
    if (o.chosen) FillSolid(dc, {o.rect.left + 1, o.rect.bottom - Scale(3, dpi_), o.rect.right - 1, o.rect.bottom - 1}, palette::kAccent);
    bx = o.rect.right + Scale(6, dpi_);
    bottom = std::max<int>(bottom, o.rect.bottom);
    // Stored only once its row and rectangle are set, so OnClick and ButtonRect see this paint's
    // positions.
    options_.push_back(std::move(o));
  }
  (void)right;
  return bottom + Scale(8, dpi_);
}

void PrefsView::SetActive(bool active) {
  PageView::SetActive(active);
  if (active) ReadStored();
}

void PrefsView::ReadStored() {
  if (!db_) return;
  Database& db = *db_;
  stored_.goal_minutes = GetIntSetting(db, kSettingGoalMinutes, 10);
  // Keeps exactly one goal button chosen: a stored 25, for instance, shows as 10.
  if (std::find(std::begin(kGoals), std::end(kGoals), stored_.goal_minutes) == std::end(kGoals)) stored_.goal_minutes = 10;
  stored_.seconds = ReadLengthInSeconds(db);
  stored_.keyboard = keyboard_id_ ? keyboard_id_() : std::string();
  // Without a keyboard the stage is 1; a keyboard with no stored profile takes a
  // default-constructed profile's stage_open.
  stored_.stage_open =
      stored_.keyboard.empty() ? 1 : LoadProfile(db, stored_.keyboard).value_or(PracticeProfile{}).stage_open;
  stored_.hide_chars = !ReadShowKeyChars(db);
  stored_.overlay = ReadOverlayLayers(db);
  stored_.hints = GetSetting(db, kSettingHints).value_or("always");
}

void PrefsView::Paint(HDC dc) {
  // Cleared before the database check, so a paint without a database leaves no clickable buttons.
  options_.clear();
  if (!db_) return;
  const int margin = Scale(24, dpi_);
  const int column = Scale(420, dpi_);
  // Two columns only when the area holds two 420-unit columns and three 24-unit margins, 912
  // scaled units in all.
  const bool two = area_.right - area_.left >= 2 * column + 3 * margin;
  const int x1 = area_.left + margin;
  const int x2 = two ? x1 + column + margin : x1;
  int y = area_.top + Scale(12, dpi_);
  const auto text = [&](TextId id, const std::wstring& a = L"") { return LoadText(instance_, id, a); };
  const auto write = [&](const char* key, const char* value) {
    std::string k = key, v = value;
    // Key and value are copied into strings so the action does not keep the char pointers.
    return [this, k, v] { return SetSetting(*db_, k, v); };
  };

  y = DrawWrapped(dc, text(kTextPracticeSection), x1, y, x1 + column, palette::kPrimaryText) + Scale(8, dpi_);
  std::vector<Option> goals;
  for (int minutes : kGoals) {
    goals.push_back({L"", text(kTextMinutes, std::to_wstring(minutes)), {}, minutes == stored_.goal_minutes,
                     [this, minutes] { return SetIntSetting(*db_, kSettingGoalMinutes, minutes); }});
  }
  y = Row(dc, kTextGoalSetting, x1, y, x1 + column, std::move(goals));
  const bool seconds = stored_.seconds;
  y = Row(dc, kTextLength, x1, y, x1 + column,
          {{L"", text(kTextWordCount), {}, !seconds, write(kSettingPracticeLength, "words")},
           {L"", text(kTextSixtySeconds), {}, seconds, write(kSettingPracticeLength, "seconds")}});
  const std::string& keyboard = stored_.keyboard;
  if (!keyboard.empty()) {
    const int32_t open = stored_.stage_open;
    std::vector<Option> stages;
    // Buttons for stages 2 to 4, each chosen when the opened stage reaches it: with 3 open, the 2
    // and 3 buttons both show chosen.
    for (int32_t stage = 2; stage <= 4; ++stage) {
      stages.push_back({L"", text(kTextOpenStage, std::to_wstring(stage)), {}, open >= stage,
                        [this, keyboard, stage] { return OpenStageManually(*db_, keyboard, stage, now_ms_()); }});
    }
    y = Row(dc, kTextOpenStages, x1, y, x1 + column, std::move(stages));
    y = Note(dc, text(kTextStageNote, std::to_wstring(open)), x1, y, x1 + column);
  }

  // In one column the display section follows the practice section 12 units lower; in two it
  // starts at the top of the second column.
  int y2 = two ? area_.top + Scale(12, dpi_) : y + Scale(12, dpi_);
  y2 = DrawWrapped(dc, text(kTextDisplaySection), x2, y2, x2 + column, palette::kPrimaryText) + Scale(8, dpi_);
  const bool hide_chars = stored_.hide_chars;
  y2 = Row(dc, kTextKeyChars, x2, y2, x2 + column,
           {{L"", text(kTextShow), {}, !hide_chars, write(kSettingKeyChars, "1")},
            {L"", text(kTextHide), {}, hide_chars, write(kSettingKeyChars, "0")}});
  const bool overlay = stored_.overlay;
  y2 = Row(dc, kTextOverlay, x2, y2, x2 + column,
           {{L"", text(kTextNo), {}, !overlay, write(kSettingOverlayLayers, "0")},
            {L"", text(kTextYes), {}, overlay, write(kSettingOverlayLayers, "1")}});
  y2 = Note(dc, text(kTextOverlayNote), x2, y2, x2 + column);
  const std::string& hints = stored_.hints;
  // Any stored value other than "hesitate" or "never" shows "always" as chosen.
  y2 = Row(dc, kTextHints, x2, y2, x2 + column,
           {{L"", text(kTextAlways), {}, hints != "hesitate" && hints != "never", write(kSettingHints, "always")},
            {L"", text(kTextHesitate), {}, hints == "hesitate", write(kSettingHints, "hesitate")},
            {L"", text(kTextNever), {}, hints == "never", write(kSettingHints, "never")}});
  y2 = Note(dc, text(kTextHintsNote), x2, y2, x2 + column);
  y2 = DrawWrapped(dc, text(kTextHostSection), x2, y2 + Scale(4, dpi_), x2 + column, palette::kPrimaryText) + Scale(6, dpi_);
  DrawWrapped(dc, text(kTextHostLayout), x2, y2, x2 + Scale(130, dpi_), palette::kPrimaryText);
  y2 = DrawWrapped(dc, text(kTextJis), x2 + Scale(136, dpi_), y2, x2 + column, palette::kPrimaryText) + Scale(6, dpi_);
  Note(dc, text(kTextHostNote), x2, y2, x2 + column);
}

bool PrefsView::OnClick(POINT p) {
  for (const Option& o : options_) {
    if (!Inside(o.rect, p)) continue;
    // Whatever the write did, the page is drawn again from what is stored.
    if (o.run) o.run();
    ReadStored();
    if (owner_) InvalidateRect(owner_, nullptr, FALSE);
    if (changed) changed();
    return true;
  }
  return false;
}

}  // namespace fg
