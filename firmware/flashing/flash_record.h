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
  std::optional<int64_t> started;  // the flash log entry that said the write began
};

// {"action":"flash","result":…,"return":…, image members, "drive":{…}, "strong":{"0":…},
// "weak_confirmed":[…], "bytes":…, "error":…, "started":…}; members in that order, those of an
// absent image, drive, outcome or start left out.
std::string FlashDetailJson(const FlashRecord& record);

// Stored before the first byte goes to the drive, so that a write the program never finished (it
// was ended, the machine lost power) is still in the history:
// {"action":"flash_started", image members, "drive":{"serial":…}}.
inline constexpr char kActionFlashStarted[] = "flash_started";
std::string FlashStartedJson(const std::optional<ShelfImage>& image, const std::string& drive_serial);
// The writer's own last check refused the drive, so nothing was opened after the start was stored:
// {"action":"flash_not_written","started":…}. Not a write; the history leaves it out.
inline constexpr char kActionFlashNotWritten[] = "flash_not_written";
std::string FlashNotWrittenJson(int64_t started);
// Whether the detail is one of the two above: bookkeeping around a write, not its result.
bool IsWriteBookkeeping(std::string_view detail);

// After a start: every begun write the log holds no result for gets one, "interrupted", with what
// its start said. Returns how many, or nothing when the database refused.
[[nodiscard]] std::optional<int> RecordInterruptedWrites(Database& db, int64_t now);

// A flash record's detail read back; absent for text that is no such JSON object.
struct FlashVerdict {
  std::string result;  // "written_confirmed", …, "interrupted"
  std::string reason;
  std::string uf2_sha256;
  std::string file;
  std::string build_id;
  std::optional<int64_t> bytes;
  std::optional<int64_t> error;
  std::optional<int64_t> started;

  bool written() const { return result == "written_confirmed" || result == "written_unconfirmed"; }
  bool confirmed() const { return result == "written_confirmed"; }
};
std::optional<FlashVerdict> ReadFlashDetail(std::string_view detail);

// The firmware writes of the flash log, oldest first, each with its verdict when the detail reads.
struct FlashHistoryItem {
  FlashLogEntry entry;
  std::optional<FlashVerdict> verdict;
};
[[nodiscard]] std::optional<std::vector<FlashHistoryItem>> FlashHistory(Database& db);

// Text kTextFlashLine filled: "書き込み  label（kb-001）  左手側  file sha256=…  result".
std::wstring FlashLogMessage(const TextLookup& texts, const std::optional<LogicalKeyboard>& keyboard, Side side,
                             const std::optional<ShelfImage>& image, std::string_view result_name);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_FLASH_RECORD_H_
