/*
 * Shows each keyboard's firmware state per half, the shelf of imported images, the recent write
 * history and the log folder. While a write job exists it shows only the job: a step bar, what is
 * being written, and the controls for the flow's current state. Load reads everything into the
 * shown_ snapshot; Paint draws only from shown_ and the flow, and registers each button with its
 * PageAction in buttons_. OnClick maps the point to an action, Run carries it out, and Load
 * rereads before the repaint. OnJobEnd reloads after a write, and the scroll offset moves
 * everything drawn while content_height_ bounds the scrolling.
 */
#include "apps/fingrail/pages/firmware_view.h"

#include <algorithm>
#include <cmath>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/palette.h"
#include "firmware/flashing/flash_history.h"
#include "firmware/flashing/write_plan.h"
#include "firmware/shelf/image_labels.h"
#include "firmware/shelf/side_state.h"
#include "firmware/shelf/side_summary.h"
#include "platform/files.h"
#include "platform/log_text.h"
#include "platform/utf.h"

namespace fg {
namespace {

// Sizes are in unscaled units. Two columns are used when the width is at least 2 × 420 + 24 = 864
// scaled units.
constexpr int kColumn = 420;
constexpr int kColumnGap = 24;

// An installed kind of 1 is green, 2 is red, and anything else is drawn in the secondary text
// colour.
COLORREF InstalledColour(int kind) {
  return kind == 1 ? palette::kGreen : kind == 2 ? palette::kRed : palette::kSecondaryText;
}

}  // namespace

FirmwareView::FirmwareView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, FirmwarePageContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)), texts_(RawTextLookup(instance)) {
  // The shelf exists only with a database; without both, Load and Run return at once and Paint
  // shows the no-database line.
  if (db_) shelf_ = std::make_unique<FirmwareShelf>(*db_, context_.firmware_folder);
}

std::wstring FirmwareView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

int FirmwareView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  drawn_.push_back(text);
  // The gap is 4 scaled units, tighter than the other pages' lines.
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(4, dpi_);
}

// Registering the rectangle with its style and action is what lets OnClick find the action later;
// the label also goes into drawn_.
RECT FirmwareView::Button(HDC dc, ButtonRow& row, const std::wstring& text, ButtonStyle style, PageAction action) {
  drawn_.push_back(text);
  const RECT r = row.Draw(dc, text, style);
  buttons_.Add(r, style, text, action);
  return r;
}

void FirmwareView::SetActive(bool active) {
  PageView::SetActive(active);
  if (active) {
    // Every time the page opens it starts at the top and rereads the records.
    scroll_ = 0;
    Load();
  }
}

void FirmwareView::OnJobEnd() {
  // A write changes the sides, the shelf's references and the history.
  Load();
  // The data is reloaded even while the page is hidden, so it is current when shown; a repaint is
  // only asked for when the page is active.
  if (owner_ && active_) InvalidateRect(owner_, nullptr, FALSE);
}

void FirmwareView::Load() {
  // Without a database or shelf, shown_ keeps what it last held.
  if (!db_ || !shelf_) return;
  Shown s;
  std::optional<std::vector<LogicalKeyboard>> keyboards = ListKeyboards(*db_);
  // incomplete is set when the keyboard list, image list or history cannot be read. The page then
  // shows a red note but still draws whatever was read.
  s.incomplete = !keyboards;
  if (keyboards) s.keyboards = std::move(*keyboards);
  for (const LogicalKeyboard& k : s.keyboards) {
    // sides runs parallel to keyboards: sides[i] holds the left and right summaries of
    // keyboards[i].
    s.sides.emplace_back(SummariseSide(*db_, *shelf_, texts_, k, Side::kLeft),
                         SummariseSide(*db_, *shelf_, texts_, k, Side::kRight));
  }
  std::optional<std::vector<ShelfImage>> images = shelf_->ListImages();
  s.incomplete = s.incomplete || !images;
  if (images) s.images = std::move(*images);
  for (const ShelfImage& image : s.images) {
    // The referenced ids are what disable an image's delete button in PaintImageCard.
    if (shelf_->IsReferenced(image.id)) s.referenced.push_back(image.id);
  }
  s.current = CurrentKeyboard(*db_);
  // spare[0] is the left half and spare[1] the right; PaintShelf indexes them the same way.
  s.spare[0] = shelf_->UnreferencedCount(Side::kLeft);
  s.spare[1] = shelf_->UnreferencedCount(Side::kRight);
  std::optional<std::vector<HistoryLine>> history = RecentHistory(*db_, texts_, 10);
  s.incomplete = s.incomplete || !history;
  if (history) s.history = std::move(*history);
  // The whole snapshot is replaced at once, so a paint never sees it half loaded.
  shown_ = std::move(s);
}

RECT FirmwareView::ButtonRect(const std::wstring& text) const {
  const auto* b = buttons_.Find(text);
  return b ? b->rect : RECT{};
}

std::optional<ButtonStyle> FirmwareView::ButtonStyleOf(const std::wstring& text) const {
  const auto* b = buttons_.Find(text);
  return b ? std::optional<ButtonStyle>(b->style) : std::nullopt;
}

void FirmwareView::Paint(HDC dc) {
  drawn_.clear();
  buttons_.Clear();
  const int margin = Scale(24, dpi_);
  const int x = area_.left + margin;
  const int right = area_.right - margin;
  // top is moved up by scroll_, so everything below it scrolls together.
  const int top = area_.top + Scale(12, dpi_) - scroll_;
  if (!db_ || !context_.flow || !shelf_) {
    Line(dc, Text(kTextNoDatabase), x, top, right, palette::kSecondaryText);
    return;
  }
  // The clip keeps scrolled content inside the page area; RestoreDC removes the clip again.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  int y = top;
  // Any state other than kNoJob hides the lists and shows only the job panel.
  if (context_.flow->state() != WriteState::kNoJob) {
    y = PaintJob(dc, x, y, right);
  } else {
    if (shown_.incomplete) y = Line(dc, Text(kTextRecordsUnread), x, y, right, palette::kRed) + Scale(8, dpi_);
    y = PaintImport(dc, x, y, right);
    y = PaintKeyboards(dc, x, y + Scale(12, dpi_), right);
    y = PaintShelf(dc, x, y + Scale(12, dpi_), right);
    y = PaintHistory(dc, x, y + Scale(12, dpi_), right);
    if (!shown_.keyboards.empty()) {
      // Per keyboard, what its left half's firmware is known to be: no claim about an unknown one.
      y = Line(dc, Text(kTextStudioTitle), x, y + Scale(12, dpi_), right, palette::kPrimaryText);
      for (size_t i = 0; i < shown_.keyboards.size(); ++i) {
        const std::optional<ShelfImage>& left = shown_.sides[i].first.current_image;
        // Only the left half's current image decides the line; with no known image the line states
        // no claim.
        const TextId text = !left ? kTextStudioUnknown : left->studio ? kTextStudioWith : kTextStudioWithout;
        y = Line(dc, Text(text, Utf8ToWide(shown_.keyboards[i].user_label)), x, y, right, palette::kSecondaryText);
      }
    }
  }
  RestoreDC(dc, saved);
  // The height is measured in unscrolled coordinates from the area top, plus a 24-unit margin.
  // With top 100, scroll 50 and a final y of 900, it is 900 + 50 − 100 + 24 = 874.
  content_height_ = y + scroll_ - area_.top + Scale(24, dpi_);
}

int FirmwareView::PaintImport(HDC dc, int x, int y, int right) {
  ButtonRow row(x, y, right, dpi_);
  Button(dc, row, Text(kTextImportFolder), ButtonStyle::kPrimary, {Act::kImportFolder});
  Button(dc, row, Text(kTextImportUf2), ButtonStyle::kNormal, {Act::kImportUf2});
  y = Line(dc, Text(kTextImportNote), x, row.bottom() + Scale(6, dpi_), right, palette::kSecondaryText);
  // An import result with an empty message draws nothing from that result.
  if (import_ && !import_->message.empty()) {
    y = Line(dc, import_->message, x, y, right, import_->error ? palette::kRed : palette::kGreen);
    for (const std::wstring& line : import_->lines) y = Line(dc, L"・ " + line, x, y, right, palette::kSecondaryText);
    // A fingerprint-only result asks the user to move the kept images or cancel; those buttons run
    // kMoveKept and kDropKept.
    if (import_->fingerprint_only) {
      y = Line(dc, Text(kTextFingerprintOnly), x, y, right, palette::kPrimaryText);
      ButtonRow kept(x, y, right, dpi_);
      Button(dc, kept, Text(kTextMoveKept), ButtonStyle::kNormal, {Act::kMoveKept});
      Button(dc, kept, Text(kTextCancel), ButtonStyle::kNormal, {Act::kDropKept});
      y = kept.bottom() + Scale(6, dpi_);
    }
  }
  if (!message_.empty()) y = Line(dc, message_, x, y, right, palette::kGreen);
  return y;
}

int FirmwareView::PaintKeyboards(HDC dc, int x, int y, int right) {
  if (shown_.keyboards.empty()) {
    y = Line(dc, Text(kTextRegisterFirst), x, y, right, palette::kSecondaryText);
    ButtonRow row(x, y, right, dpi_);
    Button(dc, row, Text(kTextToRegistration), ButtonStyle::kPrimary, {Act::kRegister});
    return row.bottom() + Scale(6, dpi_);
  }
  // When the page is too narrow, the right half is drawn below the left instead of beside it.
  const bool two = right - x >= Scale(2 * kColumn + kColumnGap, dpi_);
  for (size_t i = 0; i < shown_.keyboards.size(); ++i) {
    const LogicalKeyboard& k = shown_.keyboards[i];
    const auto& [left, right_side] = shown_.sides[i];
    FillSolid(dc, {x, y, right, y + 1}, palette::kSeparator);
    y = Line(dc, Utf8ToWide(k.user_label), x, y + Scale(8, dpi_), right, palette::kPrimaryText);
    y = Line(dc, k.firmware_target ? Text(kTextFirmwareType, Utf8ToWide(*k.firmware_target)) : Text(kTextFirmwareType, Text(kTextNotSet)),
             x, y, right, palette::kSecondaryText);
    const int column = two ? Scale(kColumn, dpi_) : right - x;
    const int left_bottom = PaintSide(dc, k, left, Side::kLeft, x, y + Scale(4, dpi_), x + column);
    const int right_x = two ? x + column + Scale(kColumnGap, dpi_) : x;
    // In two columns both halves start at the same y; stacked, the right half starts 8 units below
    // the bottom of the left.
    const int right_top = two ? y + Scale(4, dpi_) : left_bottom + Scale(8, dpi_);
    const int right_bottom = PaintSide(dc, k, right_side, Side::kRight, right_x, right_top, right_x + column);
    // The next keyboard starts below whichever half ended lower.
    y = std::max(left_bottom, right_bottom) + Scale(6, dpi_);
    if (CommitsDiffer(left, right_side)) {
      y = Line(dc, Text(kTextCommitsDiffer), x, y, right, palette::kRed);
    }
  }
  return y;
}

int FirmwareView::PaintSide(HDC dc, const LogicalKeyboard& keyboard, const SideSummary& s, Side side, int x, int y,
                            int right) {
  y = Line(dc, SideLabel(texts_, side), x, y, right, palette::kPrimaryText);
  const int indent = x + Scale(12, dpi_);
  const auto row = [&](TextId caption, const std::wstring& value, COLORREF colour) {
    y = Line(dc, Text(caption) + L": " + value, indent, y, right, colour);
  };
  if (s.current) {
    row(kTextNow, L"● " + *s.current, palette::kGreen);
  } else {
    row(kTextNow, Text(kTextNothingWritten), palette::kSecondaryText);
  }
  row(kTextPrevious, s.previous, palette::kPrimaryText);
  // With no last-known-good images, the single row shows ImageLabel's text for no image.
  if (s.last_known_good.empty()) {
    row(kTextGood, ImageLabel(texts_, std::nullopt), palette::kPrimaryText);
  } else {
    y = Line(dc, Text(kTextGood) + L":", indent, y, right, palette::kPrimaryText);
    for (const std::wstring& label : s.last_known_good) {
      y = Line(dc, L"● " + label, indent + Scale(12, dpi_), y, right, palette::kGreen);
    }
  }
  row(kTextInstalled, s.installed, InstalledColour(s.installed_kind));
  ButtonRow buttons(indent, y + Scale(2, dpi_), right, dpi_);
  bool any = false;
  if (s.previous_image) {
    Button(dc, buttons, Text(kTextWritePrevious), ButtonStyle::kNormal,
           {Act::kWritePrevious, *s.previous_image, keyboard.id, side});
    any = true;
  }
  // One write button is drawn for each image in lkg_to_write, and all of them carry the same
  // label.
  for (int64_t image : s.lkg_to_write) {
    Button(dc, buttons, Text(kTextWriteGood), ButtonStyle::kNormal, {Act::kWriteGood, image, keyboard.id, side});
    any = true;
  }
  if (s.mark_image) {
    Button(dc, buttons, Text(kTextMarkGood), ButtonStyle::kNormal, {Act::kMarkGood, *s.mark_image, keyboard.id, side});
    any = true;
  }
  // When no button was drawn, the empty row's height is not added.
  return any ? buttons.bottom() + Scale(4, dpi_) : y;
}

int FirmwareView::PaintImageCard(HDC dc, const ShelfImage& image, int x, int y, int right) {
  const std::optional<LogicalKeyboard>& current = shown_.current;
  // An image waiting for delete confirmation shows only the question with Delete and Cancel in
  // place of its card.
  if (pending_delete_ == image.id) {
    y = Line(dc, Text(kTextAskDelete, Utf8ToWide(image.file_name)), x, y, right, palette::kRed);
    ButtonRow row(x, y, right, dpi_);
    Button(dc, row, Text(kTextDelete), ButtonStyle::kDanger, {Act::kDelete, image.id});
    Button(dc, row, Text(kTextCancel), ButtonStyle::kNormal, {Act::kCancelDelete, image.id});
    y = row.bottom() + Scale(6, dpi_);
  } else {
    y = Line(dc, ImageCardTitle(texts_, image), x, y, right, palette::kPrimaryText);
    y = Line(dc, ImageCardOrigin(texts_, image), x, y, right, palette::kSecondaryText);
    ButtonRow row(x, y, right, dpi_);
    // A write button appears only when there is a current keyboard and the image is not a settings
    // reset; it targets the image's own side.
    if (current && !image.settings_reset()) {
      const TextId text = image.shelf == kUnknownOriginShelf ? kTextWriteUnknownTo : kTextWriteTo;
      Button(dc, row, Text(text, Utf8ToWide(current->user_label), SideLabel(texts_, image.side)), ButtonStyle::kNormal,
             {Act::kWriteImage, image.id, current->id, image.side});
    }
    const bool referenced =
        std::find(shown_.referenced.begin(), shown_.referenced.end(), image.id) != shown_.referenced.end();
    // An image referenced by a keyboard's records keeps a delete button, but in the disabled
    // style.
    const ButtonStyle remove = referenced ? ButtonStyle::kDisabled : ButtonStyle::kNormal;
    Button(dc, row, Text(kTextDeleteImage), remove, {Act::kAskDelete, image.id});
    y = row.bottom() + Scale(6, dpi_);
  }
  FillSolid(dc, {x, y, right, y + 1}, palette::kSeparator);
  return y + Scale(8, dpi_);
}

int FirmwareView::PaintShelf(HDC dc, int x, int y, int right) {
  y = Line(dc, Text(kTextShelfTitle), x, y, right, palette::kPrimaryText) + Scale(4, dpi_);
  const std::vector<ShelfImage>& images = shown_.images;
  const bool two = right - x >= Scale(2 * kColumn + kColumnGap, dpi_);
  const int column = two ? Scale(kColumn, dpi_) : right - x;
  // Lays out the images of one shelf, in rows of two when two columns fit. A new row starts at the
  // bottom of the previous row, which is the taller card of that pair. For images A, B and C, A
  // and B share a top and C starts below the taller of them. The lambda moves y to the last row's
  // bottom and returns how many images it placed.
  const auto cards = [&](int shelf) {
    int placed = 0;
    int row_top = y, row_bottom = y;
    for (const ShelfImage& image : images) {
      if (image.shelf != shelf) continue;
      const bool second = two && placed % 2 == 1;
      if (!second) row_top = row_bottom;
      const int cx = second ? x + column + Scale(kColumnGap, dpi_) : x;
      row_bottom = std::max(row_bottom, PaintImageCard(dc, image, cx, row_top, cx + column));
      ++placed;
    }
    y = row_bottom;
    return placed;
  };
  bool any_reset = false;
  int unknown = 0;
  // A single pass finds whether any bundle image is a settings reset and counts the unknown-origin
  // images.
  for (const ShelfImage& image : images) {
    if (image.shelf == kBundleShelf && image.settings_reset()) any_reset = true;
    if (image.shelf == kUnknownOriginShelf) ++unknown;
  }
  // Bundle images are drawn first; when there are none, an empty-shelf line is shown.
  if (cards(kBundleShelf) == 0) y = Line(dc, Text(kTextShelfEmpty), x, y, right, palette::kSecondaryText);
  for (Side side : {Side::kLeft, Side::kRight}) {
    const int spare = shown_.spare[side == Side::kLeft ? 0 : 1];
    // More than 10 unreferenced images on one side gives a red line naming that side and the
    // count.
    if (spare > 10) y = Line(dc, Text(kTextTooManyImages, SideLabel(texts_, side), std::to_wstring(spare)), x, y, right, palette::kRed);
  }
  if (any_reset) y = Line(dc, Text(kTextResetOnlyFromRecovery), x, y, right, palette::kSecondaryText);
  ButtonRow row(x, y + Scale(4, dpi_), right, dpi_);
  // The toggle label carries the unknown-origin count, whether the section is open or closed.
  Button(dc, row, Text(unknown_open_ ? kTextCloseUnknown : kTextOpenUnknown, std::to_wstring(unknown)), ButtonStyle::kNormal,
         {Act::kToggleUnknown});
  y = row.bottom() + Scale(8, dpi_);
  if (unknown_open_) {
    y = Line(dc, Text(kTextUnknownNote), x, y, right, palette::kSecondaryText) + Scale(4, dpi_);
    // The returned count is not needed here; the lambda has already moved y below the cards.
    cards(kUnknownOriginShelf);
  }
  return y;
}

int FirmwareView::PaintHistory(HDC dc, int x, int y, int right) {
  y = Line(dc, Text(kTextHistoryTitle), x, y, right, palette::kPrimaryText) + Scale(2, dpi_);
  const std::vector<HistoryLine>& lines = shown_.history;
  if (lines.empty()) y = Line(dc, Text(kTextNoHistory), x, y, right, palette::kSecondaryText);
  const int when_width = Scale(96, dpi_);
  for (const HistoryLine& line : lines) {
    drawn_.push_back(line.when);
    // The time goes in a 96-unit column at the same y as the entry text; only the text line moves
    // y down.
    DrawWrapped(dc, line.when, x, y, x + when_width, palette::kSecondaryText);
    y = Line(dc, line.text, x + when_width, y, right, line.red ? palette::kRed : palette::kPrimaryText);
  }
  std::wstring path = context_.logs_folder;
  // The user profile part of the log path is masked, but only when the profile path is at most 259
  // characters long.
  if (const std::optional<std::wstring> profile = UserProfileFolder(); profile && profile->size() <= 259) {
    path = MaskUserProfile(path, *profile);
  }
  return Line(dc, Text(kTextLogPath, path), x, y + Scale(4, dpi_), right, palette::kSecondaryText);
}

int FirmwareView::PaintJob(HDC dc, int x, int y, int right) {
  // The steps across the page, then what is written on the left and what to do now on the right.
  y = PaintStepBar(dc, x, y + Scale(8, dpi_), std::min(right, x + Scale(2 * kColumn + kColumnGap, dpi_)));
  const bool wide = right - x >= Scale(2 * kColumn + kColumnGap, dpi_);
  const int column = wide ? Scale(kColumn, dpi_) : right - x;
  const int left_bottom = PaintJobSummary(dc, x, y + Scale(8, dpi_), x + column);
  const int rx = wide ? x + column + Scale(kColumnGap, dpi_) : x;
  // The state panel sits beside the summary when wide, otherwise 12 units below it; the job panel
  // ends at the lower of the two.
  const int ry = wide ? y + Scale(8, dpi_) : left_bottom + Scale(12, dpi_);
  const int right_bottom = PaintJobState(dc, rx, ry, right);
  return std::max(left_bottom, right_bottom);
}

int FirmwareView::PaintStepBar(HDC dc, int x, int y, int right) {
  const FlashFlow& flow = *context_.flow;
  int reached = 0;
  // The index of the current step: reviewing is 0, through waiting for return at 4. Any other
  // state, such as finished, gives 5, which marks all five steps as done.
  switch (flow.state()) {
    case WriteState::kReviewing: reached = 0; break;
    case WriteState::kWaitingForDrive: reached = 1; break;
    case WriteState::kDriveAttached: reached = 2; break;
    case WriteState::kWriting:
    case WriteState::kWaitingForDriveGone: reached = 3; break;
    case WriteState::kWaitingForReturn: reached = 4; break;
    default: reached = 5; break;
  }
  bool failed = false;
  // A finished job is shown at the step where it stopped, in red. With no report it stops at 1;
  // when the image was not written it stops at 3; when it was written but not confirmed it stops
  // at 4.
  if (flow.state() == WriteState::kFinished) {
    const std::optional<FinishReport>& finish = flow.last_finish();
    if (!finish) {
      reached = 1;
      failed = true;
    } else if (finish->result != FlashResult::kWritten) {
      reached = 3;
      failed = true;
    } else if (!finish->confirmed) {
      reached = 4;
      failed = true;
    }
  }
  // The width is split into five equal slots, with each circle centred in its slot.
  const int step = (right - x) / 5;
  const int radius = Scale(7, dpi_);
  const int cy = y + radius + Scale(2, dpi_);
  for (int i = 0; i < 5; ++i) {
    const int cx = x + step * i + step / 2;
    if (i < 4) {
      // The connector after circle i turns green once step i has been passed.
      const COLORREF line = i < reached ? palette::kGreen : palette::kSeparator;
      FillSolid(dc, {cx + radius + Scale(2, dpi_), cy, cx + step - radius - Scale(2, dpi_), cy + std::max(1, Scale(1, dpi_))}, line);
    }
    COLORREF colour = palette::kKeyOutline;
    if (i < reached) colour = palette::kGreen;
    // The current step is drawn in the accent colour, or red when failed. With reached at 5 no
    // step is current and every circle is green and filled.
    if (i == reached) colour = failed ? palette::kRed : palette::kAccent;
    DrawCircle(dc, cx, cy, radius, colour, i < reached, std::max(1, Scale(3, dpi_) / 2));
    const std::wstring label = Text(TextAfter(kTextCheckStep, i));
    drawn_.push_back(label);
    RECT r = {cx - step / 2, cy + radius + Scale(4, dpi_), cx + step / 2, cy + radius + Scale(24, dpi_)};
    SetTextColor(dc, i == reached ? palette::kPrimaryText : palette::kSecondaryText);
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  return cy + radius + Scale(28, dpi_);
}

int FirmwareView::PaintJobSummary(HDC dc, int x, int y, int right) {
  const FlashFlow& flow = *context_.flow;
  const std::optional<WriteSubject>& subject = flow.subject();
  const std::optional<WriteJob> job = flow.job();
  // Without a job, the summary draws nothing and leaves y as it was.
  if (!job) return y;
  const Side side = job->side;
  const std::optional<LogicalKeyboard> keyboard = subject ? subject->keyboard : std::nullopt;
  const std::wstring label = keyboard ? Utf8ToWide(keyboard->user_label) : std::wstring(L"—");
  y = Line(dc, Text(kTextJobTitle, SideLabel(texts_, side), label), x, y, right, palette::kPrimaryText) + Scale(4, dpi_);
  const int value_x = x + Scale(88, dpi_);
  const auto row = [&](TextId caption, const std::wstring& value, COLORREF colour) {
    drawn_.push_back(Text(caption));
    DrawWrapped(dc, Text(caption), x, y, value_x - Scale(4, dpi_), palette::kSecondaryText);
    y = Line(dc, value, value_x, y, right, colour);
  };
  const std::optional<ShelfImage>& image = subject ? subject->image : std::nullopt;
  row(kTextWhat, image ? ImageDescription(texts_, *image) : std::wstring(L"—"), palette::kPrimaryText);
  if (image) {
    row(kTextSha, Sha256Groups(image->uf2_sha256), palette::kSecondaryText);
    if (image->shelf == kUnknownOriginShelf) {
      row(kTextOrigin, Text(kTextOriginUnknown), palette::kRed);
    } else {
      row(kTextOrigin, Text(kTextOriginBundle, Utf8ToWide(image->build_id), ShortenText(Utf8ToWide(image->build_fingerprint.value_or("")))),
          palette::kPrimaryText);
    }
  }
  std::wstring serial = Text(kTextNotRegistered);
  if (subject) {
    for (const DeviceEndpoint& e : subject->endpoints) {
      // The serial is taken from the last bootloader endpoint that matches the job's side; if none
      // matches, the not-registered text stays.
      if (e.kind == EndpointKind::kBootloader && e.side == side) serial = Utf8ToWide(e.identity);
    }
  }
  row(kTextWhere, Text(kTextWhereValue, label, SideLabel(texts_, side), serial), palette::kPrimaryText);
  if (flow.following() > 0) row(kTextFollowing, Text(kTextFollowingCount, std::to_wstring(flow.following())), palette::kPrimaryText);
  return y;
}

int FirmwareView::PaintCountdown(HDC dc, const std::wstring& text, int64_t limit, int x, int y, int right) {
  // The seconds left count from when the flow entered its state and are rounded up. So 1001 ms
  // shows 2, 1000 ms shows 1, and anything at or below 0 shows 0.
  const int64_t left_ms = context_.flow->state_since() + limit - now_ms_();
  const int64_t seconds = left_ms <= 0 ? 0 : (left_ms + 999) / 1000;
  const int size = Scale(44, dpi_);
  const int pen = Scale(4, dpi_);
  const RECT ring = {x + pen / 2, y + pen / 2, x + size - pen / 2, y + size - pen / 2};
  // The track, then the arc of what is left, clockwise from the top.
  DrawCircle(dc, (ring.left + ring.right) / 2, (ring.top + ring.bottom) / 2, (ring.right - ring.left) / 2, palette::kSeparator,
           false, pen);
  // The arc's share comes from the whole seconds shown, so it shrinks in one-second steps. For
  // example, 15 s left of a 30000 ms limit gives 0.5.
  const double share = std::clamp(static_cast<double>(seconds) * 1000.0 / static_cast<double>(limit), 0.0, 1.0);
  if (share > 0) {
    GdiObject arc_pen(CreatePen(PS_SOLID, pen, palette::kAccent));
    HGDIOBJ old = SelectObject(dc, arc_pen.get());
    const int cx = (ring.left + ring.right) / 2, cy = (ring.top + ring.bottom) / 2;
    // The end point lies on a circle of radius size, beyond the ring. GDI's Arc uses only the
    // direction from the centre to that point. Because y grows downward, subtracting the cosine
    // measures the angle clockwise from the top.
    const double angle = share * 2 * 3.14159265358979;
    const int ex = cx + static_cast<int>(std::lround(std::sin(angle) * size));
    const int ey = cy - static_cast<int>(std::lround(std::cos(angle) * size));
    const int old_direction = SetArcDirection(dc, AD_CLOCKWISE);
    // When the whole time is left, identical start and end points make Arc draw the complete ring.
    if (share >= 1.0) {
      Arc(dc, ring.left, ring.top, ring.right, ring.bottom, cx, ring.top, cx, ring.top);
    } else {
      Arc(dc, ring.left, ring.top, ring.right, ring.bottom, cx, ring.top - size, ex, ey);
    }
    // The arc direction and pen are restored, so later drawing on the DC is unaffected.
    SetArcDirection(dc, old_direction);
    SelectObject(dc, old);
  }
  const std::wstring number = std::to_wstring(seconds);
  drawn_.push_back(number + Text(kTextSecondsUnit));
  RECT inner = {x, y, x + size, y + size};
  SetTextColor(dc, palette::kPrimaryText);
  DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  DrawWrapped(dc, Text(kTextSecondsUnit), x + size + Scale(4, dpi_), y + size / 2 - Scale(8, dpi_), x + size + Scale(40, dpi_),
              palette::kSecondaryText);
  // The caption sits to the right of the ring and the seconds unit. The block ends below the
  // taller of the caption and the ring.
  const int text_bottom = Line(dc, text, x + size + Scale(44, dpi_), y + Scale(4, dpi_), right, palette::kPrimaryText);
  return std::max(text_bottom, y + size + Scale(6, dpi_));
}

int FirmwareView::PaintJobState(HDC dc, int x, int y, int right) {
  FlashFlow& flow = *context_.flow;
  const std::optional<WriteJob> job = flow.job();
  const Side side = job ? job->side : Side::kLeft;
  const std::wstring side_name = SideLabel(texts_, side);
  // Draws one row of buttons at y, then moves y below the row.
  const auto buttons = [&](std::initializer_list<std::tuple<TextId, ButtonStyle, PageAction>> list) {
    ButtonRow row(x, y, right, dpi_);
    for (const auto& [text, style, action] : list) Button(dc, row, Text(text), style, action);
    y = row.bottom() + Scale(8, dpi_);
  };
  const FlowMessage& message = flow.message();
  const auto flow_message = [&] {
    // The flow's message is drawn only when it carries a text id.
    if (message.text_id != 0) y = Line(dc, Text(message.text_id, message.argument), x, y, right, palette::kRed);
  };
  switch (flow.state()) {
    case WriteState::kReviewing: {
      y = Line(dc, Text(WriteStateTextId(flow.state(), side)), x, y, right, palette::kPrimaryText) + Scale(6, dpi_);
      // The user asked for the other half: said before anything starts.
      const std::optional<WriteJob> requested = flow.requested();
      if (requested && requested->side != side) {
        y = Line(dc, Text(kTextOtherSideFirst, SideLabel(texts_, requested->side), side_name), x, y, right,
                 palette::kAccent) + Scale(6, dpi_);
      }
      // When a studio choice is needed, Wait stays disabled until Keep studio has been clicked.
      // The factory-first button is always drawn disabled.
      const bool studio = flow.NeedsStudioChoice();
      if (studio) {
        y = Line(dc, Text(kTextStudioWarning), x, y, right, palette::kPrimaryText);
        buttons({{kTextKeepStudio, keep_studio_ ? ButtonStyle::kChosen : ButtonStyle::kNormal, {Act::kKeepStudio}},
                 {kTextFactoryFirst, ButtonStyle::kDisabled, {Act::kKeepStudio}},
                 {kTextStopJob, ButtonStyle::kNormal, {Act::kCancelJob}}});
        y = Line(dc, Text(kTextFactoryUnavailable), x, y, right, palette::kSecondaryText) + Scale(6, dpi_);
      }
      const ButtonStyle wait = studio && !keep_studio_ ? ButtonStyle::kDisabled : ButtonStyle::kPrimary;
      buttons({{kTextWaitBootloader, wait, {Act::kWaitForBootloader}}, {kTextCancel, ButtonStyle::kNormal, {Act::kCancelJob}}});
      break;
    }
    case WriteState::kWaitingForDrive:
      y = PaintCountdown(dc, Text(WriteStateTextId(flow.state(), side), side_name), kDriveWaitMs, x, y, right);
      y = Line(dc, Text(kTextWaitHint), x, y, right, palette::kSecondaryText) + Scale(6, dpi_);
      buttons({{kTextCancel, ButtonStyle::kNormal, {Act::kCancelJob}}});
      break;
    case WriteState::kDriveAttached: {
      const std::optional<WriteConditions>& conditions = flow.conditions();
      // The found drive's label, serial, model and softdevice are shown only when the conditions
      // include a drive.
      if (conditions && conditions->drive) {
        const BootloaderFacts& f = conditions->drive->facts;
        y = Line(dc, Text(kTextFoundDrive), x, y, right, palette::kSecondaryText);
        y = Line(dc, Text(kTextDriveValue, Utf8ToWide(f.volume_label), Utf8ToWide(conditions->drive->serial),
                          Utf8ToWide(f.model) + L" ・ " + Utf8ToWide(f.softdevice)),
                 x + Scale(12, dpi_), y, right, palette::kPrimaryText) + Scale(4, dpi_);
      }
      y = Line(dc, Text(WriteStateTextId(flow.state(), side)), x, y, right, palette::kPrimaryText);
      bool all_passed = true;
      bool all_confirmed = true;
      if (conditions) {
        for (const StrongCondition& c : conditions->strong) {
          all_passed = all_passed && c.passed;
          y = Line(dc, (c.passed ? L"✓ " : L"× ") + Text(StrongConditionTextId(c.id)), x + Scale(12, dpi_), y, right,
                   c.passed ? palette::kGreen : palette::kRed);
          // The confirm button under the side condition shows as chosen once the flow reports the
          // side confirmed.
          if (c.id == kSideProvenCondition && conditions->side_unproven) {
            // The half is named on the button itself: the user confirms this half, not a warning.
            y = Line(dc, Text(kTextSideUnproven, side_name), x + Scale(24, dpi_), y, right, palette::kPrimaryText);
            ButtonRow row(x + Scale(24, dpi_), y, right, dpi_);
            Button(dc, row, Text(kTextConfirmSide, side_name),
                   flow.side_confirmed() ? ButtonStyle::kChosen : ButtonStyle::kNormal, {Act::kConfirmSide, 0, 0, side});
            y = row.bottom() + Scale(6, dpi_);
          }
        }
        if (!conditions->weak.empty()) y = Line(dc, Text(kTextWeakTitle), x, y + Scale(4, dpi_), right, palette::kPrimaryText);
        for (const WeakWarning& w : conditions->weak) {
          // Write is enabled only when every strong condition passed and every weak warning is
          // confirmed. Missing conditions count as not passed.
          const bool confirmed = flow.confirmed_warnings().count(w.id) > 0;
          all_confirmed = all_confirmed && confirmed;
          y = Line(dc, Text(WeakWarningTextId(w.id), Utf8ToWide(w.argument)), x + Scale(12, dpi_), y, right,
                   confirmed ? palette::kPrimaryText : palette::kRed);
          ButtonRow row(x + Scale(12, dpi_), y, right, dpi_);
          Button(dc, row, Text(confirmed ? kTextWarningConfirmed : kTextConfirmWarning),
                 confirmed ? ButtonStyle::kChosen : ButtonStyle::kNormal, {Act::kConfirmWarning, 0, 0, side, w.id});
          y = row.bottom() + Scale(6, dpi_);
        }
      } else {
        all_passed = false;
      }
      flow_message();
      if (!all_passed) {
        y = Line(dc, Text(kTextCannotWrite), x, y + Scale(4, dpi_), right, palette::kRed);
        // Only the failed strong conditions with ids 3, 5 or 0 get an explanation line. Id 0 also
        // gets a button to the registration page.
        for (const StrongCondition& c : conditions ? conditions->strong : std::vector<StrongCondition>{}) {
          if (c.passed) continue;
          if (c.id == 3) y = Line(dc, Text(kTextOneDrive), x, y, right, palette::kPrimaryText);
          if (c.id == 5) y = Line(dc, Text(kTextWrongSide), x, y, right, palette::kPrimaryText);
          if (c.id == 0) {
            y = Line(dc, Text(kTextRegisterBootloader), x, y, right, palette::kPrimaryText);
            buttons({{kTextToRegistration, ButtonStyle::kNormal, {Act::kRegister}}});
          }
        }
      }
      const ButtonStyle write = all_passed && all_confirmed ? ButtonStyle::kDanger : ButtonStyle::kDisabled;
      y += Scale(4, dpi_);
      buttons({{kTextWrite, write, {Act::kWrite}}, {kTextCancel, ButtonStyle::kNormal, {Act::kCancelJob}}});
      break;
    }
    case WriteState::kWriting: {
      y = Line(dc, Text(WriteStateTextId(flow.state(), side)), x, y, right, palette::kPrimaryText) + Scale(6, dpi_);
      const WriteProgress progress = flow.progress();
      const int width = std::min(right - x, Scale(kColumn, dpi_));
      const RECT bar = {x, y, x + width, y + Scale(10, dpi_)};
      FillSolid(dc, bar, palette::kSeparator);
      // A total of 0 gives a share of 0. The percent is truncated, so 512 written of 2048 shows
      // 25%, and the bar width is clamped to 0–1.
      const double share = progress.total > 0 ? static_cast<double>(progress.written) / static_cast<double>(progress.total) : 0;
      // The filled part is red while the progress is stalled.
      FillSolid(dc, {bar.left, bar.top, bar.left + static_cast<int>(width * std::clamp(share, 0.0, 1.0)), bar.bottom},
                progress.stalled ? palette::kRed : palette::kAccent);
      const std::wstring percent = std::to_wstring(static_cast<int>(share * 100)) + L"%";
      y = Line(dc, percent, x, bar.bottom + Scale(6, dpi_), right, palette::kSecondaryText);
      flow_message();
      break;
    }
    case WriteState::kWaitingForDriveGone:
      y = PaintCountdown(dc, Text(WriteStateTextId(flow.state(), side)), kDriveGoneWaitMs, x, y, right);
      flow_message();
      buttons({{kTextSkipReturn, ButtonStyle::kNormal, {Act::kSkipReturn}}});
      break;
    case WriteState::kWaitingForReturn:
      y = PaintCountdown(dc, Text(WriteStateTextId(flow.state(), side)), kReturnWaitMs, x, y, right);
      flow_message();
      buttons({{kTextSkipReturn, ButtonStyle::kNormal, {Act::kSkipReturn}}});
      break;
    case WriteState::kFinished: {
      const std::optional<FinishReport>& finish = flow.last_finish();
      if (finish) {
        // A write whose record was lost is no success, whatever the half did: the loss is said.
        const bool good = finish->confirmed && finish->stored;
        y = Line(dc, Text(finish->text_id), x, y, right, good ? palette::kGreen : palette::kRed) + Scale(4, dpi_);
        // The flow's message is shown on the finished panel only when the write's record was not
        // stored.
        if (!finish->stored) flow_message();
      } else {
        flow_message();
        y = Line(dc, Text(kTextNoBootloaderHelp), x, y, right, palette::kSecondaryText) + Scale(4, dpi_);
      }
      ButtonRow row(x, y, right, dpi_);
      // Next and Mark good are offered only after a confirmed and stored write; Next appears only
      // when more jobs follow.
      if (finish && finish->confirmed && finish->stored) {
        if (flow.following() > 0) Button(dc, row, Text(kTextNextJob), ButtonStyle::kPrimary, {Act::kNext});
        Button(dc, row, Text(kTextMarkGood), ButtonStyle::kNormal, {Act::kMarkGoodResult});
      }
      Button(dc, row, Text(kTextCloseJob), ButtonStyle::kNormal, {Act::kClose});
      y = row.bottom() + Scale(8, dpi_);
      break;
    }
    case WriteState::kNoJob:
      break;
  }
  return y;
}

void FirmwareView::RequestWrite(int64_t image, int64_t keyboard, Side side) {
  if (!db_ || !shelf_) return;
  // PlanWriteJobs can return several jobs for one request; all of them are queued together.
  StartJobs(PlanWriteJobs(*db_, *shelf_, image, keyboard, side));
}

void FirmwareView::StartJobs(const std::vector<WriteJob>& jobs) {
  if (!context_.flow || jobs.empty()) return;
  // The studio choice is cleared only when no job was running, so jobs queued during a write keep
  // the current choice.
  if (context_.flow->state() == WriteState::kNoJob) keep_studio_ = false;
  context_.flow->Enqueue(jobs);
  // The page scrolls back to the top so that the job panel, which replaces the lists, is in view.
  scroll_ = 0;
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

void FirmwareView::Run(const PageAction& a) {
  FlashFlow* flow = context_.flow;
  if (!db_ || !flow || !shelf_) return;
  // The message is cleared before every action, so it only ever reports the latest one.
  message_.clear();
  const int64_t now = now_ms_();
  // Loads the keyboard by id and marks the image under its logical keyboard id. The marked message
  // is set only when both steps succeed.
  const auto mark_good = [&](int64_t keyboard_id, Side side, int64_t image) {
    const std::optional<LogicalKeyboard> keyboard = LoadKeyboard(*db_, keyboard_id);
    if (keyboard && MarkLastKnownGood(*db_, keyboard->logical_keyboard_id, side, image, now)) message_ = Text(kTextMarked);
  };
  switch (a.act) {
    case Act::kWriteImage:
    case Act::kWritePrevious:
    case Act::kWriteGood:
      RequestWrite(a.image, a.keyboard, a.side);
      break;
    case Act::kAskDelete:
      pending_delete_ = a.image;
      break;
    case Act::kDelete:
      if (shelf_->DeleteImage(a.image)) message_ = Text(kTextImageDeleted);
      // The pending question closes whether or not the delete succeeded; only a success sets the
      // message.
      pending_delete_.reset();
      break;
    case Act::kCancelDelete:
      pending_delete_.reset();
      break;
    case Act::kMarkGood:
      mark_good(a.keyboard, a.side, a.image);
      break;
    case Act::kImportFolder:
      if (context_.choose_folder) {
        if (const std::optional<std::wstring> folder = context_.choose_folder(owner_)) {
          import_ = ImportBundleFolder(*shelf_, texts_, *folder, now);
        }
      }
      break;
    case Act::kImportUf2:
      if (context_.choose_uf2) {
        if (const std::optional<std::wstring> file = context_.choose_uf2(owner_)) {
          import_ = ImportSingleUf2(*shelf_, texts_, *file, now);
        }
      }
      break;
    case Act::kMoveKept:
      // Moving kept images works only while the last import was fingerprint-only, and its result
      // replaces that import result.
      if (import_ && import_->fingerprint_only) import_ = MoveKeptImages(*shelf_, texts_, *import_->fingerprint_only, now);
      break;
    case Act::kDropKept:
      import_.reset();
      break;
    case Act::kToggleUnknown:
      unknown_open_ = !unknown_open_;
      break;
    case Act::kRegister:
      // Cancel is tried first; when the flow does not cancel, Close ends the job instead.
      // kCancelJob and kClose work the same way.
      if (!flow->Cancel()) flow->Close();
      if (context_.show_registration) context_.show_registration();
      break;
    case Act::kWaitForBootloader:
      // The waiting_began callback runs only when Begin reports that waiting started.
      if (flow->Begin(keep_studio_) && context_.waiting_began) context_.waiting_began();
      break;
    case Act::kCancelJob:
    case Act::kClose:
      if (!flow->Cancel()) flow->Close();
      break;
    case Act::kConfirmWarning:
      flow->ConfirmWarning(a.extra);
      break;
    case Act::kKeepStudio:
      keep_studio_ = true;
      break;
    case Act::kWrite:
      flow->Write();
      break;
    case Act::kNext:
      // Each following job starts without a studio choice.
      if (flow->Next()) keep_studio_ = false;
      break;
    case Act::kMarkGoodResult:
      if (const std::optional<WriteJob> job = flow->job()) mark_good(job->keyboard, job->side, job->image);
      break;
    case Act::kSkipReturn:
      flow->Skip();
      break;
    case Act::kConfirmSide:
      flow->ConfirmSide();
      break;
  }
}

bool FirmwareView::OnClick(POINT p) {
  const std::optional<PageAction> action = buttons_.At(p);
  if (!action) return false;
  Run(*action);
  Load();  // what the action changed is read now, never while painting
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
  if (changed) changed();
  return true;
}

void FirmwareView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // Each notch moves 48 scaled units, and wheeling up (positive delta) scrolls toward the top. The
  // offset stays between 0 and the content height minus the visible height. With a delta of 120
  // the step is 48, so a scroll of 30 goes to 0, and content shorter than the area always stays at
  // 0.
  const int step = Scale(48, dpi_) * delta / WHEEL_DELTA;
  scroll_ = std::clamp(scroll_ - step, 0, std::max(0, content_height_ - visible));
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

}  // namespace fg
