// Personal records a stored round broke, against the best of every other round of every
// keyboard. The first round of a kind sets no record: there is nothing to beat.
#ifndef FINGRAIL_PRACTICE_PROGRESS_NEW_RECORDS_H_
#define FINGRAIL_PRACTICE_PROGRESS_NEW_RECORDS_H_

#include <cstdint>
#include <vector>

#include "practice/progress/round_store.h"
#include "practice/round/progress_types.h"
#include "storage/database.h"

namespace fg {

// In the order the result screen ranks them; empty for a stopped round.
std::vector<NewRecord> NewRecordsOf(Database& db, int64_t session_id, const SessionRow& row);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_NEW_RECORDS_H_
