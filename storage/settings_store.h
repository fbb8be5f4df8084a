// User preferences and small remembered state as text pairs in the settings table. No cache:
// every read asks the database, every change is written at once, and a reader never fails loudly.
#ifndef FINGRAIL_STORAGE_SETTINGS_STORE_H_
#define FINGRAIL_STORAGE_SETTINGS_STORE_H_

#include <optional>
#include <string>
#include <string_view>

#include "storage/database.h"

namespace fg {

inline constexpr char kSettingPracticeStage[] = "practice.stage";
inline constexpr char kSettingPracticeFilter[] = "practice.filter";
inline constexpr char kSettingPracticeLength[] = "practice.length";
inline constexpr char kSettingKeyChars[] = "display.key_chars";
inline constexpr char kSettingOverlayLayers[] = "display.overlay_layers";
inline constexpr char kSettingHints[] = "display.hints";
inline constexpr char kSettingGoalMinutes[] = "today.goal_minutes";
inline constexpr char kSettingOnboarding[] = "onboarding.state";
inline constexpr char kSettingSelectedKeyboard[] = "selected_keyboard";
inline constexpr char kSettingRecoveryPrefix[] = "recovery.";
inline constexpr char kSettingSmoke[] = "smoke";

// Absent for a missing row and for any database failure.
std::optional<std::string> GetSetting(Database& db, std::string_view key);
[[nodiscard]] bool SetSetting(Database& db, std::string_view key, std::string_view value);
// Up to nine bytes of decimal digits with an optional leading "-"; anything else is `fallback`.
int GetIntSetting(Database& db, std::string_view key, int fallback);
[[nodiscard]] bool SetIntSetting(Database& db, std::string_view key, int value);
// True when the delete ran, whether or not a row was there.
[[nodiscard]] bool DeleteSetting(Database& db, std::string_view key);

// The parse rule of GetIntSetting on a stored text, for values read by other means.
int ParseIntSetting(const std::optional<std::string>& value, int fallback);

// Typed readers with the defaults of each key.
int ReadPracticeStage(Database& db);          // 1..6
bool ReadLengthInSeconds(Database& db);       // only "seconds"
bool ReadShowKeyChars(Database& db);          // hidden only by "0"
bool ReadOverlayLayers(Database& db);         // shown only by "1"
// When practice shows where the next key is. One reading of the stored value serves the settings
// page and the practice engine alike: absent or unknown is "always".
enum class HintMode { kAlways, kHesitate, kNever };
HintMode HintModeFromValue(const std::optional<std::string>& value);
HintMode ReadHintMode(Database& db);
std::string_view HintModeName(HintMode mode);
int ReadGoalMinutes(Database& db);            // any stored number; 10 when absent

}  // namespace fg

#endif  // FINGRAIL_STORAGE_SETTINGS_STORE_H_
