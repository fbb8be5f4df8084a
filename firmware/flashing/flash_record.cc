#include "firmware/flashing/flash_record.h"

#include "platform/json_document.h"
#include "platform/json_writer.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr int kTextFlashLine = 3825;
constexpr int kTextLeftSide = 2523;
constexpr int kTextRightSide = 2524;

std::optional<std::string> Member(yyjson_val* object, const char* key) {
  const std::optional<std::string_view> text = JsonString(yyjson_obj_get(object, key));
  if (!text) return std::nullopt;
  return std::string(*text);
}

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
  for (const StrongCondition& condition : record.strong) strong.Add(std::to_string(condition.id), condition.passed);
  JsonArray weak = root.AddArray("weak_confirmed");
  for (const int id : record.weak_confirmed) weak.Add(int64_t{id});
  if (record.outcome) {
    root.Add("bytes", static_cast<int64_t>(record.outcome->bytes)).Add("error", int64_t{record.outcome->error});
  }
  // The writer fails only without memory; the record still says what happened.
  return writer.Write().value_or(std::string(R"({"action":"flash","result":")") +
                                 std::string(FlashResultName(record.result, record.confirmed)) + "\"}");
}

std::optional<FlashVerdict> ReadFlashDetail(std::string_view detail) {
  const JsonDocument doc(detail);
  yyjson_val* root = doc.root();
  if (!doc.ok() || !yyjson_is_obj(root) || Member(root, "action") != "flash") return std::nullopt;
  const std::optional<std::string> result = Member(root, "result");
  if (!result || (*result != "written_confirmed" && *result != "written_unconfirmed" && *result != "rejected" &&
                  *result != "failed")) {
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
  return verdict;
}

std::vector<FlashHistoryItem> FlashHistory(Database& db) {
  std::vector<FlashHistoryItem> history;
  for (FlashLogEntry& entry : ListFlashLog(db)) {
    if (entry.kind != FlashLogKind::kFlash) continue;
    std::optional<FlashVerdict> verdict = ReadFlashDetail(entry.detail);
    history.push_back({std::move(entry), std::move(verdict)});
  }
  return history;
}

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
