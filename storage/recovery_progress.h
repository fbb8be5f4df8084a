// How far the settings reset of each keyboard has come: the numbers of the finished steps, kept
// as one setting per keyboard so that the guide survives a restart and starts again only when the
// user asks.
#ifndef FINGRAIL_STORAGE_RECOVERY_PROGRESS_H_
#define FINGRAIL_STORAGE_RECOVERY_PROGRESS_H_

#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace fg {

inline constexpr int kRecoveryFirstStep = 1;
inline constexpr int kRecoveryLastStep = 8;

// "recovery." + the keyboard's logical id.
std::string RecoveryKey(std::string_view logical_keyboard_id);

// The finished steps, ascending and without repeats. The stored text is read like outside input:
// pieces that are empty, not plain decimal digits or outside 1..8 are skipped, never trusted.
std::vector<int> ParseRecoverySteps(std::string_view stored);
std::vector<int> ReadRecoverySteps(Database& db, std::string_view logical_keyboard_id);

// Adds the step (1..8) to the stored list ("2,3,6"); false for another number or a failed write.
[[nodiscard]] bool CompleteRecoveryStep(Database& db, std::string_view logical_keyboard_id, int step);

// Forgets the keyboard's progress; true when the delete ran (also when nothing was stored).
[[nodiscard]] bool ResetRecoverySteps(Database& db, std::string_view logical_keyboard_id);

}  // namespace fg

#endif  // FINGRAIL_STORAGE_RECOVERY_PROGRESS_H_
