/*
 * Builds and reads the JSON details of firmware writes in the flash log. Three shapes are written:
 * a result, a start stored before any byte goes to the drive, and a note that a start wrote
 * nothing. A result or note points back at its start through the `started` row id.
 * RecordInterruptedWrites uses that link to find starts nobody closed and gives each an
 * "interrupted" result. FlashHistory and ReadFlashDetail read the results back while skipping the
 * bookkeeping. FlashLogMessage formats one line of text for a write.
 */
#include "firmware/flashing/flash_record.h"

#include <set>

#include "platform/json_document.h"
#include "platform/json_writer.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {
constexpr char kResultInterrupted[] = "interrupted";
constexpr char kReasonProgramEnded[] = "program_ended";

// Copies a string member out of the object. The result is empty whenever JsonString gives no text,
// which includes a missing key.
std::optional<std::string> Member(yyjson_val* object, const char* key) {
  const std::optional<std::string_view> text = JsonString(yyjson_obj_get(object, key));
  if (!text) return std::nullopt;
  return std::string(*text);
}

// Reads a whole number that must fit int64_t. An unsigned value above INT64_MAX (for example 2^63)
// gives nothing instead of wrapping to a negative number. Floats, strings and missing keys also
// give nothing.
std::optional<int64_t> IntegerMember(yyjson_val* object, const char* key) {
  yyjson_val* value = yyjson_obj_get(object, key);
  if (yyjson_is_uint(value)) {
    const uint64_t u = yyjson_get_uint(value);
    if (u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(u);
    return std::nullopt;
  }
  if (yyjson_is_sint(value)) return yyjson_get_sint(value);
  return std::nullopt;
}

}  // namespace

// `strong` and `weak_confirmed` are written even when empty, so the most bare record still ends
// with "strong":{} and "weak_confirmed":[]. Strong conditions keep their vector order, not id
// order.
std::string FlashDetailJson(const FlashRecord& record) {
  JsonWriter writer;
  JsonObject& root = writer.root();
  root.Add("action", "flash").Add("result", FlashResultName(record.result, record.confirmed)).Add("return", record.reason);
  if (record.image) {
    root.Add("uf2_sha256", record.image->uf2_sha256)
        .Add("file", record.image->file_name)
        .Add("build_id", record.image->build_id)
        .Add("build_fingerprint", record.image->build_fingerprint.value_or(""));
  }
  if (record.drive) {
    root.AddObject("drive")
        .Add("serial", record.drive->serial)
        .Add("label", record.drive->label)
        .Add("model", record.drive->model)
        .Add("board_id", record.drive->board_id);
  }
  JsonObject strong = root.AddObject("strong");
  // Each condition's id becomes the member key as decimal text, for example id 3 becomes "3".
  for (const StrongCondition& condition : record.strong) strong.Add(std::to_string(condition.id), condition.passed);
  JsonArray weak = root.AddArray("weak_confirmed");
  for (const int id : record.weak_confirmed) weak.Add(int64_t{id});
  if (record.outcome) {
    root.Add("bytes", static_cast<int64_t>(record.outcome->bytes)).Add("error", int64_t{record.outcome->error});
  }
  if (record.started) root.Add("started", *record.started);
  // The writer fails only without memory; the record still says what happened.
  return writer.Write().value_or(std::string(R"({"action":"flash","result":")") +
                                 std::string(FlashResultName(record.result, record.confirmed)) + "\"}");
}

// Gives nothing unless the detail is a JSON object whose action is "flash" and whose result is one
// of the five known names. So starts, not-written notes, registrations and unknown results such as
// "maybe" all read as absent. Text members that are missing read as empty strings, and number
// members that are missing stay absent.
std::optional<FlashVerdict> ReadFlashDetail(std::string_view detail) {
  const JsonDocument doc(detail);
  yyjson_val* root = doc.root();
  if (!doc.ok() || !yyjson_is_obj(root) || Member(root, "action") != "flash") return std::nullopt;
  const std::optional<std::string> result = Member(root, "result");
  if (!result || (*result != "written_confirmed" && *result != "written_unconfirmed" && *result != "rejected" &&
                  *result != "failed" && *result != kResultInterrupted)) {
    return std::nullopt;
  }
  FlashVerdict verdict;
  verdict.result = *result;
  verdict.reason = Member(root, "return").value_or("");
  verdict.uf2_sha256 = Member(root, "uf2_sha256").value_or("");
  verdict.file = Member(root, "file").value_or("");
  verdict.build_id = Member(root, "build_id").value_or("");
  verdict.bytes = IntegerMember(root, "bytes");
  verdict.error = IntegerMember(root, "error");
  verdict.started = IntegerMember(root, "started");
  return verdict;
}

// The drive object is always present with at least the serial, even when no image is known. Image
// members appear only when an image is given.
std::string FlashStartedJson(const std::optional<ShelfImage>& image, const std::string& drive_serial) {
  JsonWriter writer;
  JsonObject& root = writer.root();
  root.Add("action", kActionFlashStarted);
  if (image) {
    root.Add("uf2_sha256", image->uf2_sha256)
        .Add("file", image->file_name)
        .Add("build_id", image->build_id)
        .Add("build_fingerprint", image->build_fingerprint.value_or(""));
  }
  root.AddObject("drive").Add("serial", drive_serial);
  return writer.Write().value_or(std::string(R"({"action":"flash_started"})"));
}

// `started` is the row id of the start entry this note closes. The fallback string builds the same
// two members by hand.
std::string FlashNotWrittenJson(int64_t started) {
  JsonWriter writer;
  writer.root().Add("action", kActionFlashNotWritten).Add("started", started);
  return writer.Write().value_or(std::string(R"({"action":"flash_not_written","started":)") +
                                 std::to_string(started) + "}");
}

// Details that are not JSON objects, or that have any other action, count as results or foreign
// entries, not bookkeeping.
bool IsWriteBookkeeping(std::string_view detail) {
  const JsonDocument doc(detail);
  yyjson_val* root = doc.root();
  if (!doc.ok() || !yyjson_is_obj(root)) return false;
  const std::optional<std::string> action = Member(root, "action");
  return action == kActionFlashStarted || action == kActionFlashNotWritten;
}

// Reads the whole log twice over the same entries. The first pass collects every start id that
// some flash entry names in `started`. This covers results, not-written notes and earlier
// interrupted records, so a start closed once is never closed again. For example, a second call
// right after a successful one returns 0.
std::optional<int> RecordInterruptedWrites(Database& db, int64_t now) {
  const std::optional<std::vector<FlashLogEntry>> read = ListFlashLog(db);
  if (!read) return std::nullopt;
  const std::vector<FlashLogEntry>& entries = *read;
  // Whatever names a start ends it: a result, or the note that nothing was written after all.
  std::set<int64_t> finished;
  // Every flash entry with an integer `started` counts, whatever its action, so closing depends
  // only on that link.
  for (const FlashLogEntry& entry : entries) {
    if (entry.kind != FlashLogKind::kFlash) continue;
    const JsonDocument doc(entry.detail);
    if (!doc.ok() || !yyjson_is_obj(doc.root())) continue;
    if (const std::optional<int64_t> started = IntegerMember(doc.root(), "started")) finished.insert(*started);
  }
  int recorded = 0;
  // All interrupted records go in one transaction. Any failure returns before Commit, and the
  // caller gets nothing rather than a count.
  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  for (const FlashLogEntry& entry : entries) {
    if (entry.kind != FlashLogKind::kFlash || finished.count(entry.id) != 0) continue;
    const JsonDocument doc(entry.detail);
    yyjson_val* start = doc.root();
    // Only unclosed entries whose action is "flash_started" get a result. Other unclosed entries,
    // such as results themselves, are passed over.
    if (!doc.ok() || !yyjson_is_obj(start) || Member(start, "action") != kActionFlashStarted) continue;
    JsonWriter writer;
    JsonObject& root = writer.root();
    root.Add("action", "flash").Add("result", kResultInterrupted).Add("return", kReasonProgramEnded);
    // Copies only the image members the start actually holds, so a start stored without an image
    // yields a result without them.
    for (const char* key : {"uf2_sha256", "file", "build_id", "build_fingerprint"}) {
      if (const std::optional<std::string> value = Member(start, key)) root.Add(key, *value);
    }
    yyjson_val* drive = yyjson_obj_get(start, "drive");
    if (const std::optional<std::string> serial = yyjson_is_obj(drive) ? Member(drive, "serial") : std::nullopt) {
      root.AddObject("drive").Add("serial", *serial);
    }
    // Pointing `started` at this entry is what makes a later call see the start as finished.
    root.Add("started", entry.id);
    const std::optional<std::string> detail = writer.Write();
    if (!detail) return std::nullopt;
    // Copying the start entry keeps its kind, keyboard and side, so the line can still name a
    // keyboard deleted since. Only the time and detail change.
    FlashLogEntry result = entry;
    result.at = now;
    result.detail = *detail;
    if (!AppendFlashLogEntry(db, result)) return std::nullopt;
    ++recorded;
  }
  if (!transaction.Commit()) return std::nullopt;
  return recorded;
}

// Keeps only flash-kind entries that are not bookkeeping, in the order ListFlashLog returns. An
// entry whose detail does not read is kept with an empty verdict rather than dropped. Entries are
// moved out of the list just read.
std::optional<std::vector<FlashHistoryItem>> FlashHistory(Database& db) {
  std::optional<std::vector<FlashLogEntry>> entries = ListFlashLog(db);
  if (!entries) return std::nullopt;
  std::vector<FlashHistoryItem> history;
  for (FlashLogEntry& entry : *entries) {
    if (entry.kind != FlashLogKind::kFlash || IsWriteBookkeeping(entry.detail)) continue;
    std::optional<FlashVerdict> verdict = ReadFlashDetail(entry.detail);
    history.push_back({std::move(entry), std::move(verdict)});
  }
  return history;
}

// Without a keyboard the first part is "—". Without a text lookup, the side is empty and the
// template falls back to "%1  %2  %3". The third part starts with the file and hash only when an
// image is given, then two spaces and the result name. So with no image, the side and the result
// are separated by four spaces.
std::wstring FlashLogMessage(const TextLookup& texts, const std::optional<LogicalKeyboard>& keyboard, Side side,
                             const std::optional<ShelfImage>& image, std::string_view result_name) {
  const std::wstring who =
      keyboard ? Utf8ToWide(keyboard->user_label) + L"（" + Utf8ToWide(keyboard->logical_keyboard_id) + L"）" : L"—";
  const std::wstring side_text = texts ? texts(side == Side::kLeft ? kTextLeftSide : kTextRightSide) : L"";
  std::wstring what;
  if (image) what = Utf8ToWide(image->file_name) + L" sha256=" + Utf8ToWide(image->uf2_sha256);
  what += L"  " + Utf8ToWide(result_name);
  return FillPlaceholders(texts ? texts(kTextFlashLine) : L"%1  %2  %3", who, side_text, what);
}

}  // namespace fg
