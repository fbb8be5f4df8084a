/*
 * Turns the flash log into short display lines for a history view. ReadHistoryResult dispatches on
 * the entry kind to a parser of its detail text, which maps a flash verdict or a registration
 * decision to a text id, a red flag for failures and refusals, and an optional argument.
 * RecentHistory reads the whole log, walks it from the end, skips write-bookkeeping flash entries,
 * and joins each line's kind label, user label, optional side label and result text with a dot
 * separator.
 */
#include "firmware/flashing/flash_history.h"

#include "firmware/flashing/flash_record.h"
#include "firmware/shelf/image_labels.h"
#include "platform/clock.h"
#include "platform/json_document.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

// The separator placed between every part of a history line's text.
constexpr wchar_t kDot[] = L" ・ ";

std::optional<HistoryResult> FlashResultOf(std::string_view detail) {
  const std::optional<FlashVerdict> verdict = ReadFlashDetail(detail);
  // A detail the flash reader cannot parse yields no result, so the line shows no result part.
  if (!verdict) return std::nullopt;
  if (verdict->result == "written_confirmed") return HistoryResult{kTextWrittenConfirmed, false, {}};
  if (verdict->result == "written_unconfirmed") return HistoryResult{kTextWrittenUnconfirmed, false, {}};
  if (verdict->result == "rejected") return HistoryResult{kTextRejected, true, {}};
  if (verdict->result == "interrupted") return HistoryResult{kTextInterrupted, true, {}};
  return HistoryResult{kTextFailed, true, {}};  // the only other result the reader lets through
}

std::optional<HistoryResult> RegistrationResultOf(std::string_view detail) {
  const JsonDocument doc(detail);
  yyjson_val* root = doc.root();
  if (!doc.ok() || !yyjson_is_obj(root)) return std::nullopt;
  const std::optional<std::string_view> action = JsonString(yyjson_obj_get(root, "action"));
  // Action keys are checked before verdicts, so an entry carrying both shows as a removal or move.
  if (action == "remove_keyboard") return HistoryResult{kTextKeyboardRemoved, false, {}};
  if (action == "move_right") return HistoryResult{kTextRightMoved, false, {}};
  if (const std::optional<std::string_view> verdict = JsonString(yyjson_obj_get(root, "verdict"))) {
    // A decision that registered nothing because it would have contradicted the registrations.
    if (*verdict == "serial_registered_to_another" || *verdict == "side_conflict" ||
        *verdict == "side_taken_by_another_serial" || *verdict == "unknown_keyboard") {
      const std::optional<std::string_view> reported = JsonString(yyjson_obj_get(root, "reported"));
      const std::optional<std::string_view> identity = JsonString(yyjson_obj_get(root, "identity"));
      // The refused name prefers the reported value, falls back to the identity, and is empty when
      // neither is present; an empty argument leaves the text unfilled below.
      return HistoryResult{kTextRefused, true, std::string(reported.value_or(identity.value_or("")))};
    }
    return HistoryResult{kTextRegisteredKind, false, {}};
  }
  // The return key is consulted only when no verdict was present.
  const std::optional<std::string_view> back = JsonString(yyjson_obj_get(root, "return"));
  if (back == "confirmed") return HistoryResult{kTextReturnConfirmedKind, false, {}};
  if (back == "unconfirmed") return HistoryResult{kTextReturnUnconfirmed, false, {}};
  return std::nullopt;
}

// "01-31 23:59": the local minute without its year.
std::wstring MonthDayMinute(int64_t at) {
  const std::wstring minute = LocalMinuteText(at);
  // Drops the first five characters, the year and its dash; a text of five characters or fewer is
  // kept whole.
  return minute.size() > 5 ? minute.substr(5) : minute;
}

}  // namespace

std::optional<HistoryResult> ReadHistoryResult(FlashLogKind kind, std::string_view detail) {
  switch (kind) {
    case FlashLogKind::kFlash: return FlashResultOf(detail);
    case FlashLogKind::kEnroll: return RegistrationResultOf(detail);
    // Identity confirmations never contribute a result part.
    case FlashLogKind::kIdentityConfirm: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::vector<HistoryLine>> RecentHistory(Database& db, const TextLookup& texts, size_t limit) {
  const std::optional<std::vector<FlashLogEntry>> read = ListFlashLog(db);
  // A failed log read is reported as nullopt, distinct from an empty history.
  if (!read) return std::nullopt;
  const std::vector<FlashLogEntry>& entries = *read;
  std::vector<HistoryLine> lines;
  // Walks from the last entry backwards; skipped bookkeeping entries do not count toward the
  // limit, and a limit of zero returns an empty list.
  for (auto it = entries.rbegin(); it != entries.rend() && lines.size() < limit; ++it) {
    const FlashLogEntry& entry = *it;
    if (entry.kind == FlashLogKind::kFlash && IsWriteBookkeeping(entry.detail)) continue;
    HistoryLine line;
    line.when = MonthDayMinute(entry.at);
    line.text = TextOf(texts, entry.kind == FlashLogKind::kFlash ? kTextFlashKind : kTextRegistrationKind) + kDot +
                Utf8ToWide(entry.user_label);
    if (entry.side) line.text += kDot + SideLabel(texts, *entry.side);
    if (const std::optional<HistoryResult> result = ReadHistoryResult(entry.kind, entry.detail)) {
      const std::wstring text = TextOf(texts, result->text_id);
      // The argument, when present, fills the text's placeholder; the two empty strings fill no
      // further slots.
      line.text += kDot + (result->argument.empty() ? text : FillPlaceholders(text, Utf8ToWide(result->argument), L"", L""));
      line.red = result->red;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace fg
