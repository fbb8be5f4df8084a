// What every write attempt leaves behind: the flash log record's detail (JSON written by yyjson),
// the line of the daily log file, and the reading of both back for the write history.
#ifndef FINGRAIL_FIRMWARE_FLASHING_FLASH_RECORD_H_
#define FINGRAIL_FIRMWARE_FLASHING_FLASH_RECORD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/flashing/drive_writer.h"
#include "firmware/flashing/write_conditions.h"
#include "firmware/flashing/write_job.h"
#include "firmware/shelf/shelf.h"
#include "platform/text_format.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

struct RecordedDrive {
  std::string serial;
  std::string label;
  std::string model;
  std::string board_id;
};

struct FlashRecord {
  FlashResult result = FlashResult::kFailed;
  bool confirmed = false;
  std::string reason;
  std::optional<ShelfImage> image;
  std::optional<RecordedDrive> drive;  // the written or examined drive
  std::vector<StrongCondition> strong;
  std::vector<int> weak_confirmed;
  std::optional<WriteOutcome> outcome;
};

// {"action":"flash","result":…,"return":…, image members, "drive":{…}, "strong":{"0":…},
// "weak_confirmed":[…], "bytes":…, "error":…}; members in that order, those of an absent image,
// drive or outcome left out.
std::string FlashDetailJson(const FlashRecord& record);

// A flash record's detail read back; absent for text that is no such JSON object.
struct FlashVerdict {
  std::string result;  // "written_confirmed", …
  std::string reason;
  std::string uf2_sha256;
  std::string file;
  std::string build_id;
  std::optional<int64_t> bytes;
  std::optional<int64_t> error;

  bool written() const { return result == "written_confirmed" || result == "written_unconfirmed"; }
  bool confirmed() const { return result == "written_confirmed"; }
};
std::optional<FlashVerdict> ReadFlashDetail(std::string_view detail);

// The firmware writes of the flash log, oldest first, each with its verdict when the detail reads.
struct FlashHistoryItem {
  FlashLogEntry entry;
  std::optional<FlashVerdict> verdict;
};
std::vector<FlashHistoryItem> FlashHistory(Database& db);

// Text 3825 filled: "書き込み  label（kb-001）  左手側  file sha256=…  result".
std::wstring FlashLogMessage(const TextLookup& texts, const std::optional<LogicalKeyboard>& keyboard, Side side,
                             const std::optional<ShelfImage>& image, std::string_view result_name);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_FLASH_RECORD_H_
