// The self-test: a database round trip through the settings store, then the verdict on the
// built-in layout, keymap and practice texts, all reported only through the exit code.
#ifndef FINGRAIL_APPS_FINGRAIL_SMOKE_TEST_H_
#define FINGRAIL_APPS_FINGRAIL_SMOKE_TEST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "storage/database.h"

namespace fg {

using DatabaseOpener = std::function<std::unique_ptr<Database>(const std::wstring& path)>;

// Writes "smoke" = "smoke <tick>", closes `db`, reopens `path` and reads the value back.
// Returns 0, or the exit code of the step that failed.
int RunSmokeTest(const std::wstring& path, std::unique_ptr<Database> db, const DatabaseOpener& reopen,
                 uint64_t tick_count);

struct CorpusCounts {
  size_t en = 0, ja = 0, mixed = 0, hiragana = 0, code = 0;
};

// The exit code of a smoke run once the round trip is done; the corpus is only counted when
// everything before it passed.
int SmokeVerdict(int round_trip, bool layout_and_keymap_parsed, const std::function<CorpusCounts()>& count_corpus);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_SMOKE_TEST_H_
