/*
 * Keeps settings as key/value text rows. GetSetting and SetSetting each run one statement through
 * the statement runner. The typed readers parse the stored text on every call and map a missing
 * row, a failed read or a malformed value to each key's default. Integers are written as
 * std::to_string text and read back through ParseIntSetting. Hint modes are written as
 * HintModeName text and read back by HintModeFromValue, so each pair must stay in step.
 */
#include "storage/settings_store.h"

#include <algorithm>

#include "storage/statement_runner.h"

namespace fg {
namespace {

constexpr char kSelectSetting[] = "SELECT value FROM settings WHERE key = ?1";
// ON CONFLICT turns a second write of a key into an update of its value, so each key keeps at most
// one row and the last write wins.
constexpr char kUpsertSetting[] =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr char kDeleteSetting[] = "DELETE FROM settings WHERE key = ?1";

bool Equals(const std::optional<std::string>& value, std::string_view expected) {
  return value && *value == expected;
}

}  // namespace

std::optional<std::string> GetSetting(Database& db, std::string_view key) {
  std::optional<std::string> value;
  // A failed query and a missing row both end as nullopt; only a found row yields text, and that
  // text may be empty.
  if (!QueryFirstRow(
          db, kSelectSetting, [&](Statement& s) { s.BindText(1, key); },
          [](const Statement& s) { return std::string(s.ColumnText(0)); }, value)) {
    return std::nullopt;
  }
  return value;
}

bool SetSetting(Database& db, std::string_view key, std::string_view value) {
  return RunStatement(db, kUpsertSetting, [&](Statement& s) {
    s.BindText(1, key);
    s.BindText(2, NonNullText(value));
  });
}

int ParseIntSetting(const std::optional<std::string>& value, int fallback) {
  // The nine-character cap keeps the largest accepted value at 999999999, which fits in an int, so
  // the loop never overflows; "-" alone passes and parses to 0.
  if (!value || value->empty() || value->size() > 9) return fallback;
  bool negative = false;
  int result = 0;
  for (size_t i = 0; i < value->size(); ++i) {
    const char c = (*value)[i];
    // A minus sign counts only in front, so "1-2" and "+1" reach the fallback.
    if (i == 0 && c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      result = result * 10 + (c - '0');
    } else {
      return fallback;
    }
  }
  return negative ? -result : result;
}

int GetIntSetting(Database& db, std::string_view key, int fallback) {
  return ParseIntSetting(GetSetting(db, key), fallback);
}

bool SetIntSetting(Database& db, std::string_view key, int value) {
  return SetSetting(db, key, std::to_string(value));
}

bool DeleteSetting(Database& db, std::string_view key) {
  return RunStatement(db, kDeleteSetting, [&](Statement& s) { s.BindText(1, key); });
}

// Example: a stored "9" reads as 6, "-3" reads as 1, and "2x" falls back to 1.
int ReadPracticeStage(Database& db) { return std::clamp(GetIntSetting(db, kSettingPracticeStage, 1), 1, 6); }

bool ReadLengthInSeconds(Database& db) { return Equals(GetSetting(db, kSettingPracticeLength), "seconds"); }

bool ReadShowKeyChars(Database& db) { return !Equals(GetSetting(db, kSettingKeyChars), "0"); }

bool ReadOverlayLayers(Database& db) { return Equals(GetSetting(db, kSettingOverlayLayers), "1"); }

HintMode HintModeFromValue(const std::optional<std::string>& value) {
  if (Equals(value, "hesitate")) return HintMode::kHesitate;
  if (Equals(value, "never")) return HintMode::kNever;
  return HintMode::kAlways;
}

HintMode ReadHintMode(Database& db) { return HintModeFromValue(GetSetting(db, kSettingHints)); }

// The text returned for each mode is what HintModeFromValue reads back; a value outside the three
// named ones also gives "always".
std::string_view HintModeName(HintMode mode) {
  switch (mode) {
    case HintMode::kHesitate: return "hesitate";
    case HintMode::kNever: return "never";
    case HintMode::kAlways: break;
  }
  return "always";
}

// Not clamped: a stored "-5" reads as -5.
int ReadGoalMinutes(Database& db) { return GetIntSetting(db, kSettingGoalMinutes, 10); }

}  // namespace fg
