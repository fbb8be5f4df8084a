/*
 * Draws and drives the recovery page. Load reads the current keyboard, its stored finished steps
 * and the shelf image for each write step 2..5, and Paint draws from those without touching the
 * database. A click is looked up in buttons_ as an action number and handled by Run. Actions
 * 12..15 hand a write job to the firmware page and keep it in pending_, and OnJobEnd ticks that
 * step once the job's end completes it. Actions 31..38 mark a step by hand, and 50..52 drive the
 * asked-for start over. The steps stay hidden until the typed name matches the keyboard's label.
 */
#include "apps/fingrail/pages/recovery_view.h"

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/palette.h"
#include "firmware/flashing/write_job.h"
#include "firmware/shelf/recovery_images.h"
#include "platform/utf.h"
#include "storage/recovery_progress.h"

namespace fg {
namespace {

// Write buttons carry 10 + step (12..15) and done buttons 30 + step (36..38), so these fixed
// actions stay clear of both ranges.
constexpr int kActToFirmware = 1;
constexpr int kActUnlock = 2;
constexpr int kActStartOver = 50;
constexpr int kActStartOverConfirmed = 51;
constexpr int kActStartOverCancelled = 52;

// Steps 2 and 4 write the left half, 3 and 5 the right; 2 and 3 the settings reset.
Side StepSide(int step) { return step % 2 == 0 ? Side::kLeft : Side::kRight; }

}  // namespace

// Without a database there is no shelf, and Load then returns before reading anything.
RecoveryView::RecoveryView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, RecoveryPageContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)) {
  if (db_) shelf_ = std::make_unique<FirmwareShelf>(*db_, context_.firmware_folder);
}

// The edit control is created once, and only after an owner window exists; the font is applied
// again on every layout so that a DPI or font change reaches it.
void RecoveryView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  if (!owner_) return;
  if (!name_field_) {
    name_field_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, owner_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRecoveryNameFieldId)), instance_, nullptr);
    // Caps the typed name at 100 characters.
    if (name_field_) SendMessageW(name_field_, EM_SETLIMITTEXT, 100, 0);
  }
  if (name_field_) SendMessageW(name_field_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Hidden here because Paint, which otherwise hides the field, is not relied on for an inactive
// page; showing the page scrolls to the top and reads everything afresh.
void RecoveryView::SetActive(bool active) {
  PageView::SetActive(active);
  if (!active && name_field_) ShowWindow(name_field_, SW_HIDE);
  if (active) {
    scroll_ = 0;
    Load();
  }
}

// Parity picks the half and the step number picks the kind of image: step 3 gives the right half's
// settings reset image, step 4 the left half's normal image.
std::optional<ShelfImage> RecoveryView::ImageForStep(const LogicalKeyboard& keyboard, int step) {
  const Side side = StepSide(step);
  return step <= 3 ? SettingsResetImageFor(*shelf_, side) : NormalImageFor(*db_, *shelf_, keyboard, side);
}

// With no current keyboard, stored_ is emptied and every step image is cleared, so nothing from a
// previous keyboard is left.
void RecoveryView::Load() {
  if (!db_ || !shelf_) return;
  keyboard_ = CurrentKeyboard(*db_);
  stored_ = keyboard_ ? ReadRecoverySteps(*db_, keyboard_->logical_keyboard_id) : std::vector<int>();
  for (int step = 2; step <= 5; ++step) step_images_[step] = keyboard_ ? ImageForStep(*keyboard_, step) : std::nullopt;
}

// Every drawn line is also recorded in drawn_, and the next line starts 4 scaled pixels below this
// one.
int RecoveryView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  drawn_.push_back(text);
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(4, dpi_);
}

// Finds the nth button drawn with this text: nth only counts down on a text match, so with nth 1
// the first match is skipped and the second is returned. An empty RECT means no such button was
// drawn.
RECT RecoveryView::ButtonRect(const std::wstring& text, size_t nth) const {
  for (const auto& b : buttons_.all()) {
    if (b.text == text && nth-- == 0) return b.rect;
  }
  return RECT{};
}

// The buttons and drawn texts are rebuilt on each paint, so clicks only ever hit what was last
// drawn.
void RecoveryView::Paint(HDC dc) {
  drawn_.clear();
  buttons_.Clear();
  bool field_shown = false;
  if (db_ && active_) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
    const int margin = Scale(24, dpi_);
    const int x = area_.left + margin;
    const int right = area_.right - margin;
    const int cards_width = Scale(320, dpi_);
    // Two columns are used only when the steps keep at least 520 scaled pixels beside the 320
    // pixel cards and a margin.
    const bool two = right - x >= Scale(520, dpi_) + cards_width + margin;
    const int left_right = two ? right - cards_width - margin : right;
    // Scrolling shifts all content up by scroll_.
    int y = area_.top + Scale(12, dpi_) - scroll_;
    y = Line(dc, LoadText(instance_, kTextIntroduction), x, y, right, palette::kSecondaryText);
    if (!error_.empty()) y = Line(dc, error_, x, y, right, palette::kRed);
    const int columns_top = y + Scale(8, dpi_);
    y = Line(dc, LoadText(instance_, kTextResetTitle), x, columns_top, left_right, palette::kPrimaryText);
    y = Line(dc, LoadText(instance_, kTextResetLoses), x, y, left_right, palette::kRed) + Scale(6, dpi_);
    const std::optional<LogicalKeyboard>& keyboard = keyboard_;
    if (!keyboard) {
      y = Line(dc, LoadText(instance_, kTextRegisterFirst), x, y, left_right, palette::kSecondaryText);
    } else if (!unlocked_) {
      y = Line(dc, LoadText(instance_, kTextTypeName, Utf8ToWide(keyboard->user_label)), x, y, left_right, palette::kPrimaryText);
      // The name box is 240 scaled pixels wide, or narrower when the column has less room.
      const RECT box = {x, y, x + std::min(Scale(240, dpi_), left_right - x), y + Scale(28, dpi_)};
      field_shown = PlaceEditField(dc, name_field_, box, area_, true, dpi_);
      ButtonRow row(box.right + Scale(8, dpi_), y, left_right, dpi_);
      const std::wstring start = LoadText(instance_, kTextStartReset);
      buttons_.Add(row.Draw(dc, start, ButtonStyle::kDanger), ButtonStyle::kDanger, start, kActUnlock);
      // The next line goes below whichever is taller, the name box or the button row.
      y = std::max<int>(box.bottom, row.bottom()) + Scale(8, dpi_);
      // A count of the already stored steps tells the user that the reset will pick up where it
      // left off.
      if (!stored_.empty()) {
        y = Line(dc, LoadText(instance_, kTextContinue, std::to_wstring(stored_.size())), x, y, left_right, palette::kSecondaryText);
      }
    } else {
      y = PaintSteps(dc, x, y, left_right);
    }
    // The other ways back, as cards.
    const int cx = two ? left_right + margin : x;
    // In two columns the cards line up with the top of the steps; in one column they follow below
    // them.
    int cy = two ? columns_top : y + Scale(16, dpi_);
    const std::pair<TextId, TextId> cards[] = {{kTextPreviousTitle, kTextPreviousNote},
                                         {kTextFactoryTitle, kTextFactoryResetNote},
                                         {kTextNoBootloaderTitle, kTextNoBootloaderHelp}};
    for (const auto& [title, note] : cards) {
      const int top = cy;
      cy = Line(dc, LoadText(instance_, title), cx + Scale(12, dpi_), cy + Scale(10, dpi_), right - Scale(12, dpi_), palette::kPrimaryText);
      cy = Line(dc, LoadText(instance_, note), cx + Scale(12, dpi_), cy, right - Scale(12, dpi_), palette::kSecondaryText);
      // Only the first card gets a button, which leads to the firmware page.
      if (title == kTextPreviousTitle) {
        ButtonRow row(cx + Scale(12, dpi_), cy + Scale(2, dpi_), right - Scale(12, dpi_), dpi_);
        const std::wstring text = LoadText(instance_, kTextToFirmware);
        buttons_.Add(row.Draw(dc, text, ButtonStyle::kNormal), ButtonStyle::kNormal, text, kActToFirmware);
        cy = row.bottom();
      }
      cy += Scale(10, dpi_);
      const RECT frame = {cx, top, right, cy};
      // The card's frame is drawn after its text, as four one-pixel strips.
      FillSolid(dc, {frame.left, frame.top, frame.right, frame.top + 1}, palette::kSeparator);
      FillSolid(dc, {frame.left, frame.bottom - 1, frame.right, frame.bottom}, palette::kSeparator);
      FillSolid(dc, {frame.left, frame.top, frame.left + 1, frame.bottom}, palette::kSeparator);
      FillSolid(dc, {frame.right - 1, frame.top, frame.right, frame.bottom}, palette::kSeparator);
      cy += Scale(12, dpi_);
    }
    // Adding scroll_ back gives the content's height without scrolling, which OnWheel uses as the
    // scroll limit.
    content_height_ = std::max(y, cy) + scroll_ - area_.top + Scale(24, dpi_);
    RestoreDC(dc, saved);
  }
  if (!field_shown && name_field_) ShowWindow(name_field_, SW_HIDE);
}

int RecoveryView::PaintSteps(HDC dc, int x, int y, int right) {
  const std::vector<int>& stored = stored_;
  // Step 1 counts as done whether or not it is stored, so it never gets a button.
  const auto done = [&](int step) { return step == 1 || std::find(stored.begin(), stored.end(), step) != stored.end(); };
  // first_open is the lowest step not yet done and is drawn in the accent colour; it stays 0 when
  // all eight are done.
  int first_open = 0;
  for (int step = 1; step <= 8 && first_open == 0; ++step) {
    if (!done(step)) first_open = step;
  }
  // Above the steps, so that it never moves under the pointer as steps are marked done; it asks
  // before it forgets them, and its answers come a line lower than the button was.
  if (asking_start_over_) {
    y = Line(dc, LoadText(instance_, kTextStartOverAsk), x, y, right, palette::kRed);
    ButtonRow answers(x, y, right, dpi_);
    const std::wstring cancel = LoadText(instance_, kTextCancel);
    buttons_.Add(answers.Draw(dc, cancel, ButtonStyle::kNormal), ButtonStyle::kNormal, cancel, kActStartOverCancelled);
    const std::wstring confirm = LoadText(instance_, kTextStartOverConfirm);
    buttons_.Add(answers.Draw(dc, confirm, ButtonStyle::kDanger), ButtonStyle::kDanger, confirm, kActStartOverConfirmed);
    y = answers.bottom() + Scale(12, dpi_);
  } else {
    ButtonRow row(x, y, right, dpi_);
    const std::wstring over = LoadText(instance_, kTextStartOver);
    buttons_.Add(row.Draw(dc, over, ButtonStyle::kNormal), ButtonStyle::kNormal, over, kActStartOver);
    y = row.bottom() + Scale(12, dpi_);
  }
  const int radius = Scale(7, dpi_);
  const int text_x = x + 2 * radius + Scale(10, dpi_);
  for (int step = 1; step <= 8; ++step) {
    const bool completed = done(step);
    const COLORREF mark = completed ? palette::kGreen : step == first_open ? palette::kAccent : palette::kKeyOutline;
    // The circle is filled only for a finished step.
    DrawCircle(dc, x + radius, y + Scale(10, dpi_), radius, mark, completed, std::max(1, Scale(3, dpi_) / 2));
    // The step's text is the (step - 1)th text after kTextRecoveryReadAndName.
    const std::wstring text = (completed ? L"✓ " : L"・ ") + LoadText(instance_, TextAfter(kTextRecoveryReadAndName, step - 1));
    y = Line(dc, text, text_x, y, right, completed ? palette::kGreen : palette::kPrimaryText) + Scale(2, dpi_);
    if (completed) continue;
    // A write step whose image is missing from the shelf gets a red note instead of a button, so
    // it cannot be started.
    if (step >= 2 && step <= 5) {
      if (!step_images_[step]) {
        y = Line(dc, LoadText(instance_, step <= 3 ? kTextNoResetImage : kTextNoNormalImage), text_x, y, right, palette::kRed);
        continue;
      }
    }
    ButtonRow row(text_x, y, right, dpi_);
    const std::wstring label = LoadText(instance_, step <= 5 ? kTextWriteOnFirmwarePage : kTextDone);
    // Steps up to 5 are sent as writes and later steps are marked by hand, which gives the action
    // ranges Run tests.
    buttons_.Add(row.Draw(dc, label, ButtonStyle::kNormal), ButtonStyle::kNormal, label, step <= 5 ? 10 + step : 30 + step);
    y = row.bottom() + Scale(8, dpi_);
  }
  // The closing line depends only on the count of stored steps: seven, because step 1 is never
  // stored.
  if (stored.size() >= 7) y = Line(dc, LoadText(instance_, kTextAllDone), x, y + Scale(4, dpi_), right, palette::kGreen);
  return y + Scale(8, dpi_);
}

void RecoveryView::Run(int action) {
  // Each action clears the last error, so only a failure from this action is shown.
  error_.clear();
  if (action == kActToFirmware) {
    if (context_.show_firmware) context_.show_firmware();
    return;
  }
  // Going to the firmware page, handled above, needs neither a database nor a keyboard; every
  // other action reads the current keyboard again.
  if (!db_) return;
  const std::optional<LogicalKeyboard> keyboard = CurrentKeyboard(*db_);
  if (!keyboard) return;
  if (action == kActUnlock) {
    // The name exactly as registered: a space too many is another name.
    if (WindowText(name_field_) == Utf8ToWide(keyboard->user_label)) {
      unlocked_ = true;
      // The typed name is cleared once it has done its job.
      SetWindowTextW(name_field_, L"");
    } else {
      error_ = LoadText(instance_, kTextWrongName);
    }
  } else if (action >= 12 && action <= 15) {
    // Actions 12..15 stand for steps 2..5. Without a shelf image nothing is sent, and a new write
    // replaces any earlier pending one.
    const int step = action - 10;
    if (const std::optional<ShelfImage> image = ImageForStep(*keyboard, step)) {
      const WriteJob job{keyboard->id, StepSide(step), image->id};
      pending_ = std::make_pair(step, job);
      if (context_.write_job) context_.write_job(job);
    }
  } else if (action >= 31 && action <= 38) {
    // Actions 31..38 mark steps 1..8 by hand; a failed save only shows an error.
    if (!CompleteRecoveryStep(*db_, keyboard->logical_keyboard_id, action - 30)) error_ = LoadText(instance_, kTextNotSaved);
  } else if (action == kActStartOver) {
    asking_start_over_ = true;
  } else if (action == kActStartOverCancelled) {
    asking_start_over_ = false;
  } else if (action == kActStartOverConfirmed) {
    asking_start_over_ = false;
    // A start over only locks the page again once the stored steps were reset; after a failure the
    // page stays unlocked with an error.
    if (ResetRecoverySteps(*db_, keyboard->logical_keyboard_id)) {
      unlocked_ = false;
    } else {
      error_ = LoadText(instance_, kTextNotSaved);
    }
  }
}

void RecoveryView::OnJobEnd(const JobEnd& end) {
  CompletePendingStep(end);
  Load();  // any write may change the images the steps would write
}

void RecoveryView::CompletePendingStep(const JobEnd& end) {
  if (!pending_ || !db_) return;
  // An end that does not complete the pending job leaves pending_ in place, so a later end can
  // still complete it.
  if (!CompletesPendingStep(pending_->second, end)) return;  // a refused write keeps the step open
  // The keyboard is looked up from the job's end rather than the current selection.
  if (const std::optional<LogicalKeyboard> keyboard = LoadKeyboard(*db_, end.keyboard)) {
    // The write itself is recorded; only the tick is lost, and the step can be marked by hand.
    if (!CompleteRecoveryStep(*db_, keyboard->logical_keyboard_id, pending_->first)) {
      error_ = LoadText(instance_, kTextNotSaved);
    }
  }
  // Cleared even when the keyboard is gone or the tick was not saved.
  pending_.reset();
}

// The order matters: act, read the stored state again, repaint, and then tell the owner that
// something changed.
bool RecoveryView::OnClick(POINT p) {
  const std::optional<int> action = buttons_.At(p);
  if (!action) return false;
  Run(*action);
  Load();  // what the step changed is read now, never while painting
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
  if (changed) changed();
  return true;
}

void RecoveryView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // One wheel notch (WHEEL_DELTA) moves the page by 48 scaled pixels, upward for a positive delta.
  // The result is kept between 0 and the content's height less the visible height.
  scroll_ = std::clamp(scroll_ - Scale(48, dpi_) * delta / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

}  // namespace fg
