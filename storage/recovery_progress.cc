/*
 * Keeps the finished steps of each keyboard's settings reset as one comma-separated setting, keyed
 * by the prefix plus the logical id. Reads go through ParseRecoverySteps, which drops any piece it
 * cannot take as a step. CompleteRecoveryStep reads the list, adds the step, sorts, removes
 * repeats and writes the whole list back, so a damaged value is replaced by a normalised one on
 * the next completion.
 */
#include "storage/recovery_progress.h"

#include <algorithm>
#include <optional>

#include "storage/settings_store.h"

namespace fg {
namespace {

// A step number as stored: digits only. Leading zeros are harmless; anything longer than a few
// digits cannot be a step and is not converted at all.
std::optional<int> StepOf(std::string_view piece) {
  // Allowing at most three characters keeps the running value far below int overflow; "007" passes
  // and reads as 7.
  if (piece.empty() || piece.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kRecoveryFirstStep || value > kRecoveryLastStep) return std::nullopt;
  return value;
}

std::string Join(const std::vector<int>& steps) {
  std::string text;
  for (const int step : steps) {
    if (!text.empty()) text += ',';
    text += std::to_string(step);
  }
  return text;
}

}  // namespace

std::string RecoveryKey(std::string_view logical_keyboard_id) {
  return std::string(kSettingRecoveryPrefix) + std::string(logical_keyboard_id);
}

std::vector<int> ParseRecoverySteps(std::string_view stored) {
  std::vector<int> steps;
  while (true) {
    const size_t comma = stored.find(',');
    // substr with npos takes the rest of the text, so the last piece is handled on the final pass.
    // For example, ",,4,," yields the pieces "", "", "4", "" and "", and only 4 survives.
    if (const std::optional<int> step = StepOf(stored.substr(0, comma))) steps.push_back(*step);
    if (comma == std::string_view::npos) break;
    stored.remove_prefix(comma + 1);
  }
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  return steps;
}

std::vector<int> ReadRecoverySteps(Database& db, std::string_view logical_keyboard_id) {
  const std::optional<std::string> stored = GetSetting(db, RecoveryKey(logical_keyboard_id));
  return stored ? ParseRecoverySteps(*stored) : std::vector<int>{};
}

bool CompleteRecoveryStep(Database& db, std::string_view logical_keyboard_id, int step) {
  if (step < kRecoveryFirstStep || step > kRecoveryLastStep) return false;
  // Reading a missing setting gives an empty list, so the first completion of 6 writes "6".
  std::vector<int> steps = ReadRecoverySteps(db, logical_keyboard_id);
  steps.push_back(step);
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  return SetSetting(db, RecoveryKey(logical_keyboard_id), Join(steps));
}

bool ResetRecoverySteps(Database& db, std::string_view logical_keyboard_id) {
  return DeleteSetting(db, RecoveryKey(logical_keyboard_id));
}

}  // namespace fg
