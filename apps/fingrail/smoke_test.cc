/*
 * Runs the self-test in two stages. The first is a settings round trip: write a tick-stamped
 * value, close the database, then read the value back through a handle from `reopen`. The second
 * is a verdict: an earlier failure passes through unchanged, then parsing is checked, and only
 * then are the corpus minimums checked.
 */
#include "apps/fingrail/smoke_test.h"

#include "apps/fingrail/launch_options.h"
#include "storage/settings_store.h"

namespace fg {

int RunSmokeTest(const std::wstring& path, std::unique_ptr<Database> db, const DatabaseOpener& reopen,
                 uint64_t tick_count) {
  const std::string value = "smoke " + std::to_string(tick_count);
  const bool written = db && SetSetting(*db, kSettingSmoke, value);
  // The write handle is closed before the reopen, so the value is read from the file and not from
  // the open handle.
  db.reset();
  if (!written) return kExitSmokeWriteFailed;
  std::unique_ptr<Database> again = reopen(path);
  if (!again) return kExitSmokeReadBackFailed;
  const std::optional<std::string> read = GetSetting(*again, kSettingSmoke);
  return read == value ? kExitOk : kExitSmokeReadBackFailed;
}

int SmokeVerdict(int round_trip, bool layout_and_keymap_parsed, const std::function<CorpusCounts()>& count_corpus) {
  if (round_trip != kExitOk) return round_trip;
  if (!layout_and_keymap_parsed) return kExitSmokeLayoutOrKeymap;
  const CorpusCounts n = count_corpus();
  // Each count is a minimum that equality meets: 300 English texts pass and 299 fail.
  if (n.en < 300 || n.ja < 500 || n.mixed < 300 || n.hiragana < 300 || n.code < 200) return kExitSmokeCorpus;
  return kExitOk;
}

}  // namespace fg
