/*
 * Builds what the firmware page shows for one half from LoadSideState and the shelf: labels for
 * the current, previous and marked images, the installed-content text and colour kind, and the
 * image ids the card's buttons may write or mark. Any id whose image is gone from the shelf still
 * gets a label through ImageLabel, but is never offered. CommitsDiffer compares the ZMK commits of
 * both halves' current shelf images.
 */
#include "firmware/shelf/side_summary.h"

#include <algorithm>

#include "firmware/shelf/image_labels.h"
#include "firmware/shelf/side_state.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

std::optional<ShelfImage> Find(FirmwareShelf& shelf, const std::optional<int64_t>& id) {
  // An absent id skips the shelf lookup; an id whose image is no longer on the shelf also gives
  // nullopt.
  return id ? shelf.FindImage(*id) : std::nullopt;
}

}  // namespace

SideSummary SummariseSide(Database& db, FirmwareShelf& shelf, const TextLookup& texts, const LogicalKeyboard& keyboard,
                          Side side) {
  const SideState state = LoadSideState(db, keyboard.logical_keyboard_id, side);
  SideSummary summary;
  summary.current_image = Find(shelf, state.current_image_id);
  // A current label appears whenever an id is recorded, even if the image has left the shelf; a
  // missing current_at is shown as time 0.
  if (state.current_image_id) {
    summary.current = ImageLabel(texts, summary.current_image) + L"（" +
                      LocalMinuteText(state.current_at.value_or(0)) + L"）";
  }
  const std::optional<ShelfImage> previous = Find(shelf, state.previous_image_id);
  // The previous label is always set; with no previous image, ImageLabel gives the "none" text,
  // which PageTexts shows as "なし".
  summary.previous = ImageLabel(texts, previous);
  // Only a normal image still on the shelf can be written or marked from here: a settings reset,
  // even one an older version recorded, is written only through the recovery steps.
  const auto writable = [](const std::optional<ShelfImage>& image) { return image && !image->settings_reset(); };
  if (writable(previous)) summary.previous_image = previous->id;
  for (const int64_t id : state.lkg) {
    const std::optional<ShelfImage> image = shelf.FindImage(id);
    summary.last_known_good.push_back(ImageLabel(texts, image));
    // Comparing an int64 with an empty optional is never equal, so with no current image every
    // writable marked image is offered.
    if (writable(image) && id != state.current_image_id) summary.lkg_to_write.push_back(id);
  }
  // Marking is offered only for a writable current image that is not already in the lkg list.
  if (writable(summary.current_image) &&
      std::find(state.lkg.begin(), state.lkg.end(), summary.current_image->id) == state.lkg.end()) {
    summary.mark_image = summary.current_image->id;
  }
  if (state.installed_content == "match") {
    std::wstring labels;
    for (const std::string& label : state.installed_matches) {
      if (!labels.empty()) labels += L" / ";
      labels += Utf8ToWide(label);
    }
    // The joined labels fill %1 and the other two placeholders are emptied; the test gets
    // "<3707:build-7 a.uf2 / 由来不明 b.uf2||>".
    summary.installed = FillPlaceholders(TextOf(texts, kTextInstalledMatch), labels, L"", L"");
    summary.installed_kind = kInstalledMatch;
  } else if (state.installed_content == "no_match") {
    summary.installed = TextOf(texts, kTextInstalledNoMatch);
    summary.installed_kind = kInstalledNoMatch;
  } else {
    // Any other stored value, including "unknown", gets this text, and installed_kind keeps its
    // default.
    summary.installed = TextOf(texts, kTextInstalledUnknown);
  }
  return summary;
}

bool CommitsDiffer(const SideSummary& left, const SideSummary& right) {
  // A half whose current image is not on the shelf counts as unknown, so the result is false.
  if (!left.current_image || !right.current_image) return false;
  const std::optional<std::string>& a = left.current_image->zmk_commit;
  const std::optional<std::string>& b = right.current_image->zmk_commit;
  // Both commits must be known and must differ.
  return a && b && *a != *b;
}

}  // namespace fg
