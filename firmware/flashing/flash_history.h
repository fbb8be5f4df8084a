// The history of writes and registrations on the firmware page: the newest flash log entries,
// each as one line with what happened. The outcome is read from the parsed detail, member by
// member, so a file name or a reason that happens to hold a word like "failed" changes nothing.
#ifndef FINGRAIL_FIRMWARE_FLASHING_FLASH_HISTORY_H_
#define FINGRAIL_FIRMWARE_FLASHING_FLASH_HISTORY_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_format.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

struct HistoryLine {
  std::wstring when;  // "01-31 23:59", local
  std::wstring text;  // kind ・ keyboard [・ side] [・ result]
  bool red = false;   // the write was rejected or failed
};

struct HistoryResult {
  TextId text_id = {};
  bool red = false;
  std::string argument;  // UTF-8, for the text's %1: the device a refused registration was about
};

// What a flash log entry's detail says happened. Writes by their "result"; registrations by a
// removal or a move ("action"), else a decision ("verdict": a refusal reads as refused, in red, with
// the device's name), else a return ("return" confirmed or unconfirmed). Identity confirmations, details that are not a JSON object and details with none
// of these say nothing.
std::optional<HistoryResult> ReadHistoryResult(FlashLogKind kind, std::string_view detail);

// The last `limit` entries, newest first; none when the log could not be read.
[[nodiscard]] std::optional<std::vector<HistoryLine>> RecentHistory(Database& db, const TextLookup& texts,
                                                                    size_t limit = 10);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_FLASH_HISTORY_H_
