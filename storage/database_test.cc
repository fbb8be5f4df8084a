/*
 * Checks how Database::Open sorts files, and how Statement and Transaction behave, against real
 * files in a scratch folder. Files are arranged through RawDb, a bare SQLite connection, to look
 * as another program, an older schema, damage or a competing connection left them. Each open is
 * checked for its status, backup path, untouched bytes and resulting schema. The upgrade tests
 * build old versions from SchemaSteps and verify carried-over rows, rewritten filter values and
 * the running sums derived from daily counters. DatabaseTest gives each fixture test a freshly
 * created database.
 */
#include "storage/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/utf.h"
#include "storage/schema.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

// A raw connection for arranging files the way other programs or older versions left them.
class RawDb {
 public:
  explicit RawDb(const std::wstring& path) {
    EXPECT_EQ(sqlite3_open(WideToUtf8(path).c_str(), &db_), SQLITE_OK);
  }
  ~RawDb() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // -999 marks no row or a statement that does not compile, a value no count or version in these
  // tests takes.
  int64_t Int(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    int64_t value = -999;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    return value;
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string value = "<none>";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      value = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(s);
    return value;
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Writes a file at an older schema version, as that version of the program left it.
void MakeOldVersion(const std::wstring& path, int version) {
  RawDb raw(path);
  // The whole old schema is written in one transaction, as the program would have written it.
  raw.Exec("BEGIN");
  for (const MigrationStep& step : SchemaSteps()) {
    // Only steps up to the target version run, so later tables and columns are absent.
    if (step.version <= version) raw.Exec(step.sql);
  }
  raw.Exec("PRAGMA user_version = " + std::to_string(version));
  raw.Exec("COMMIT");
}

OpenResult OpenFile(const std::wstring& path) { return Database::Open(path, SchemaSteps()); }

// All twenty tables that a file at kCurrentSchemaVersion must contain.
const char* const kAllTables[] = {
    "logical_keyboards", "device_endpoints", "flash_log", "settings", "keymap_versions", "jis_profiles",
    "sessions", "key_events", "key_stats_daily", "bigram_stats_daily", "practice_profiles",
    "firmware_bundles", "firmware_images", "firmware_state", "firmware_lkg", "kana_errors", "stage_opened",
    "key_stats_total", "key_stats_by_day", "bigram_stats_total"};

void ExpectCurrentSchema(const std::wstring& path) {
  RawDb raw(path);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), kCurrentSchemaVersion);
  for (const char* table : kAllTables) {
    // Each name must exist exactly once as a table.
    EXPECT_EQ(raw.Int(std::string("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = '") +
                      table + "'"),
              1)
        << table;
  }
}

TEST(DatabaseOpen, CreatesAMissingFileAtTheCurrentVersionWithDurableSettings) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  OpenResult opened = OpenFile(path);
  ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
  ASSERT_TRUE(opened.database);
  EXPECT_EQ(opened.found_version, 0);
  EXPECT_TRUE(opened.backup_path.empty());

  Database& db = *opened.database;
  static constexpr char kPragmas[] = "SELECT (SELECT foreign_keys FROM pragma_foreign_keys), "
                                     "(SELECT journal_mode FROM pragma_journal_mode), "
                                     "(SELECT synchronous FROM pragma_synchronous)";
  Statement* s = db.Prepare(kPragmas);
  ASSERT_NE(s, nullptr);
  // Reset before the first use clears whatever an earlier caller left in the cached statement.
  s->Reset();
  ASSERT_TRUE(s->Step());
  EXPECT_EQ(s->ColumnInt64(0), 1);
  EXPECT_EQ(s->ColumnText(1), "delete");
  // 2 is FULL.
  EXPECT_EQ(s->ColumnInt64(2), 2);
  s->Reset();
  // The database is closed before a raw connection inspects the file.
  opened.database.reset();
  ExpectCurrentSchema(path);
}

TEST(DatabaseOpen, TreatsAnEmptyFileAsNew) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  // A zero-byte file has version 0 and no objects, so Open creates the schema in it.
  ASSERT_TRUE(WriteTestFile(path, ""));
  OpenResult opened = OpenFile(path);
  ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
  opened.database.reset();
  ExpectCurrentSchema(path);
}

// Every refused file stays byte for byte as it was.
struct RefusedCase {
  const char* name;
  void (*arrange)(const std::wstring& path);
  OpenStatus expected;
};

// Each case arranges a file and names the status Open must give it.
const RefusedCase kRefused[] = {
    {"random bytes",
     [](const std::wstring& path) {
       // The fixed seed 7 gives the same bytes every run; they cannot form SQLite's file header,
       // so the first probe reports that the file is not a database, which counts as corrupt.
       std::mt19937 rng(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       ASSERT_TRUE(WriteTestFile(path, bytes));
     },
     OpenStatus::kCorrupt},
    {"another program's tables at version 0",
     [](const std::wstring& path) { RawDb(path).Exec("CREATE TABLE recipes (id INTEGER, name TEXT)"); },
     OpenStatus::kForeign},
    {"a version without our four tables",
     [](const std::wstring& path) {
       RawDb raw(path);
       // Only one of the four marker tables exists, so own_tables is 1.
       raw.Exec("CREATE TABLE settings (key TEXT, value TEXT)");
       raw.Exec("PRAGMA user_version = 3");
     },
     OpenStatus::kForeign},
    {"a negative version",
     [](const std::wstring& path) {
       MakeOldVersion(path, 1);
       // A negative version is foreign even though our tables are present.
       RawDb(path).Exec("PRAGMA user_version = -2");
     },
     OpenStatus::kForeign},
    {"a newer version",
     [](const std::wstring& path) {
       MakeOldVersion(path, kCurrentSchemaVersion);
       // One above the current version; this is refused before any integrity check.
       RawDb(path).Exec("PRAGMA user_version = " + std::to_string(kCurrentSchemaVersion + 1));
     },
     OpenStatus::kNewerVersion},
    {"a damaged table page",
     [](const std::wstring& path) {
       {
         RawDb raw(path);
         raw.Exec("BEGIN");
         for (const MigrationStep& step : SchemaSteps()) raw.Exec(step.sql);
         raw.Exec("PRAGMA user_version = " + std::to_string(kCurrentSchemaVersion));
         // 400 rows with 200-byte values spread settings over many pages, so a page deep in the
         // file holds table data.
         for (int i = 0; i < 400; ++i) {
           raw.Exec("INSERT INTO settings VALUES ('k" + std::to_string(i) + "', '" + std::string(200, 'v') + "')");
         }
         raw.Exec("COMMIT");
       }
       std::string bytes = ReadTestFile(path);
       // More than 40 pages at SQLite's default 4096-byte page size, so the 31st page exists.
       ASSERT_GT(bytes.size(), 40u * 4096);
       // Overwrites the 31st page, bytes 122880 to 126975, with one constant byte; quick_check
       // then does not answer a lone "ok", or reading fails as corrupt, and either case gives
       // kCorrupt.
       for (size_t i = 30 * 4096; i < 31 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
       ASSERT_TRUE(WriteTestFile(path, bytes));
     },
     OpenStatus::kCorrupt},
};

TEST(DatabaseOpen, RefusesFilesItCannotUseAndLeavesThemUntouched) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const std::wstring path = dir.File(L"fingrail.db");
    c.arrange(path);
    // The bytes are read before opening so the file can be compared afterwards.
    const std::string before = ReadTestFile(path);
    OpenResult opened = OpenFile(path);
    EXPECT_EQ(opened.status, c.expected) << opened.error_text;
    EXPECT_FALSE(opened.database);
    EXPECT_FALSE(opened.error_text.empty());
    EXPECT_EQ(ReadTestFile(path), before);
    // No rollback journal is left behind, so no refused open began writing.
    EXPECT_FALSE(PathExists(path + L"-journal"));
  }
}

class DatabaseUpgrade : public ::testing::TestWithParam<int> {};

TEST_P(DatabaseUpgrade, BacksUpThenUpgradesKeepingOldRows) {
  const int version = GetParam();
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  MakeOldVersion(path, version);
  {
    RawDb raw(path);
    // The old filter value "romaji" goes into settings, sessions and the daily counters, to be
    // checked after the upgrade.
    raw.Exec("INSERT INTO settings VALUES ('practice.filter', 'romaji')");
    raw.Exec("INSERT INTO sessions (logical_keyboard_id, endpoint_kind, stage, filter, keymap_hash, host_layout, "
             "compat_fingerprint, seed, started_at, ended_at, active_ms, strokes, correct, accuracy_x10, wpm_x10, "
             "pauses, completed) VALUES ('kb-001', 'usb_hid', 2, 'romaji', 'h', '00000411', 'c', 1, 10, 20, 10, "
             "5, 4, 800, 300, 0, 1)");
    raw.Exec("INSERT INTO key_stats_daily VALUES ('2024-01-31', 'kb-001', 'h', 'usb_hid', 'c', 2, 'romaji', 0, 1, "
             "'kp', 1, 0, 0, 0, 0, 0, 0, 0, 0)");
  }
  OpenResult opened = OpenFile(path);
  ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
  EXPECT_EQ(opened.found_version, version);
  const std::wstring backup = path + L".bak-v" + std::to_wstring(version);
  EXPECT_EQ(opened.backup_path, backup);
  opened.database.reset();

  ExpectCurrentSchema(path);
  RawDb raw(path);
  // The upgrade rewrites "romaji" to "jp" in all three tables.
  EXPECT_EQ(raw.Text("SELECT value FROM settings WHERE key = 'practice.filter'"), "jp");
  EXPECT_EQ(raw.Text("SELECT filter FROM sessions"), "jp");
  EXPECT_EQ(raw.Text("SELECT filter FROM key_stats_daily"), "jp");
  // The ten session columns added by later versions are NULL on the old row.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM sessions WHERE length_mode IS NULL AND xp IS NULL AND ime_name IS NULL "
                    "AND target_chars IS NULL AND first_commit_x10 IS NULL AND corrections IS NULL AND commits IS "
                    "NULL AND commit_ms IS NULL AND romaji_errors IS NULL AND candidate_opens IS NULL"),
            1);
  // The backup keeps the old version and the old value.
  RawDb old(backup);
  EXPECT_EQ(old.Int("PRAGMA user_version"), version);
  EXPECT_EQ(old.Text("SELECT value FROM settings WHERE key = 'practice.filter'"), "romaji");
}

// Upgrades are checked from versions 2 and 3.
INSTANTIATE_TEST_SUITE_P(FromVersions, DatabaseUpgrade, ::testing::Values(2, 3));

// The running sums are filled from the daily counters a file already has: summed per keyboard,
// fingerprint and key (or pair, or key and day), the behaviour taken from the daily row created
// last even when an older day's row was created after a newer day's.
TEST(DatabaseOpen, AnUpgradeFillsTheRunningSumsFromTheDailyCounters) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  MakeOldVersion(path, 4);
  {
    RawDb raw(path);
    // Four of these rows share kb-1, f1, layer 0 and position 5 while differing in day, keymap,
    // connection, stage and filter.
    const char* const rows[] = {
        // day, keyboard, keymap, connection, fingerprint, stage, filter, layer, position, behavior, counters
        "('2026-06-02', 'kb-1', 'h1', 'usb_hid', 'f1', 1, 'all', 0, 5, 'kp', 10, 2, 1, 0, 0, 0, 1, 2000, 9)",
        "('2026-06-02', 'kb-1', 'h1', 'ble_hid', 'f1', 2, 'home', 0, 5, 'kp', 4, 1, 0, 1, 0, 0, 0, 800, 4)",
        "('2026-06-03', 'kb-1', 'h2', 'usb_hid', 'f1', 1, 'all', 0, 5, 'hold_tap', 6, 0, 0, 0, 2, 0, 0, 1200, 6)",
        "('2026-06-01', 'kb-1', 'h1', 'usb_hid', 'f1', 1, 'all', 0, 5, 'kp', 3, 3, 0, 0, 0, 1, 2, 900, 3)",
        "('2026-06-01', 'kb-1', 'h1', 'usb_hid', 'f2', 1, 'all', 0, 5, 'layer', 7, 0, 0, 0, 0, 0, 0, 700, 7)",
        "('2026-06-01', 'kb-2', 'h1', 'usb_hid', 'f1', 1, 'all', 1, 5, 'kp', 8, 1, 0, 0, 0, 0, 1, 1600, 8)",
    };
    for (const char* row : rows) raw.Exec(std::string("INSERT INTO key_stats_daily VALUES ") + row);
    raw.Exec("INSERT INTO bigram_stats_daily VALUES ('2026-06-01', 'kb-1', 'h1', 'usb_hid', 'f1', 'ab', 5, 1, 900, "
             "4), ('2026-06-02', 'kb-1', 'h2', 'ble_hid', 'f1', 'ab', 3, 0, 600, 3), ('2026-06-02', 'kb-1', 'h1', "
             "'usb_hid', 'f1', 'ba', 2, 2, 300, 1), ('2026-06-02', 'kb-1', 'h1', 'usb_hid', 'f2', 'ab', 1, 0, 0, 0)");
  }
  OpenResult opened = OpenFile(path);
  ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
  EXPECT_EQ(opened.backup_path, path + L".bak-v4");
  opened.database.reset();

  RawDb raw(path);
  // Three groups: kb-1/f1/0/5, kb-1/f2 and kb-2 on layer 1; keymap, connection, stage and filter
  // are not part of the key.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM key_stats_total"), 3);
  // The three rows of kb-1/f1/0/5 summed; the row of 2026-06-01 was created last.
  EXPECT_EQ(raw.Text("SELECT behavior || ' ' || strokes || ' ' || errors || ' ' || layer_tap || ' ' || hrm_hold || "
                     "' ' || hrm_tap || ' ' || wrong_layer || ' ' || wrong_key || ' ' || interval_sum || ' ' || "
                     "interval_count FROM key_stats_total WHERE logical_keyboard_id = 'kb-1' AND compat_fingerprint "
                     "= 'f1' AND layer = 0 AND position = 5"),
            "kp 23 6 1 1 2 1 3 4900 22");
  // behavior_row holds the rowid of the daily row whose behavior was taken.
  EXPECT_EQ(raw.Int("SELECT behavior_row FROM key_stats_total WHERE logical_keyboard_id = 'kb-1' AND "
                    "compat_fingerprint = 'f1'"),
            raw.Int("SELECT rowid FROM key_stats_daily WHERE day = '2026-06-01' AND compat_fingerprint = 'f1' AND "
                    "logical_keyboard_id = 'kb-1'"));
  // The f2 row stays a group of its own, with its own behavior.
  EXPECT_EQ(raw.Text("SELECT behavior || ' ' || strokes FROM key_stats_total WHERE compat_fingerprint = 'f2'"),
            "layer 7");
  EXPECT_EQ(raw.Text("SELECT behavior || ' ' || strokes FROM key_stats_total WHERE logical_keyboard_id = 'kb-2' "
                     "AND layer = 1"),
            "kp 8");

  // Five day groups: kb-1/f1 on three days, plus kb-1/f2 and kb-2 on 2026-06-01; the two
  // 2026-06-02 rows of kb-1/f1 merge.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM key_stats_by_day"), 5);
  // 10+4 = 14 strokes, 2+1 = 3 errors, 0+1 = 1 hrm_hold, 2000+800 = 2800 and 9+4 = 13.
  EXPECT_EQ(raw.Text("SELECT strokes || ' ' || errors || ' ' || hrm_hold || ' ' || interval_sum || ' ' || "
                     "interval_count FROM key_stats_by_day WHERE logical_keyboard_id = 'kb-1' AND day = '2026-06-02'"),
            "14 3 1 2800 13");
  // No strokes are lost or counted twice by the regrouping.
  EXPECT_EQ(raw.Int("SELECT sum(strokes) FROM key_stats_by_day"), raw.Int("SELECT sum(strokes) FROM key_stats_daily"));

  EXPECT_EQ(raw.Int("SELECT count(*) FROM bigram_stats_total"), 3);
  // The ab pair of kb-1/f1 merges across keymap and connection: 5+3 = 8, 1+0 = 1, 900+600 = 1500,
  // 4+3 = 7.
  EXPECT_EQ(raw.Text("SELECT strokes || ' ' || errors || ' ' || interval_sum || ' ' || interval_count FROM "
                     "bigram_stats_total WHERE compat_fingerprint = 'f1' AND bigram = 'ab'"),
            "8 1 1500 7");
  EXPECT_EQ(raw.Text("SELECT strokes || ' ' || errors FROM bigram_stats_total WHERE compat_fingerprint = 'f2'"), "1 0");

  EXPECT_EQ(raw.Int("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN ('key_events_capitals', "
                    "'key_events_physical')"),
            2);

  RawDb old(path + L".bak-v4");
  EXPECT_EQ(old.Int("PRAGMA user_version"), 4);
  // The backup is taken before the running sums table exists.
  EXPECT_EQ(old.Int("SELECT count(*) FROM sqlite_schema WHERE name = 'key_stats_total'"), 0);
}

TEST(DatabaseOpen, AFailedUpgradeKeepsTheOldVersionAndTheBackup) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  MakeOldVersion(path, 2);
  std::vector<MigrationStep> steps(SchemaSteps().begin(), SchemaSteps().end());
  // The fourth step now creates a table and then breaks off mid-statement, so its exec fails after
  // part of its work.
  steps[3].sql = "CREATE TABLE stage_opened (x INTEGER); CREATE TABLE broken (";
  OpenResult opened = Database::Open(path, steps);
  EXPECT_EQ(opened.status, OpenStatus::kUpgradeFailed);
  EXPECT_FALSE(opened.database);
  EXPECT_FALSE(opened.error_text.empty());
  EXPECT_EQ(opened.backup_path, path + L".bak-v2");
  // The backup comes before the migration, so it survives the failure.
  EXPECT_TRUE(PathExists(path + L".bak-v2"));
  RawDb raw(path);
  // The single transaction rolled everything back: the version is still 2 and neither checked
  // table exists.
  EXPECT_EQ(raw.Int("PRAGMA user_version"), 2);
  EXPECT_EQ(raw.Int("SELECT count(*) FROM sqlite_schema WHERE name IN ('firmware_images', 'stage_opened')"), 0);
}

TEST(DatabaseOpen, ABackupThatCannotBeWrittenStopsTheUpgrade) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  MakeOldVersion(path, 3);
  ASSERT_TRUE(CreateFolder(path + L".bak-v3"));  // nothing can be written where the backup goes
  const std::string before = ReadTestFile(path);
  // A folder occupies the backup path, so the copy cannot be written and the upgrade never starts.
  OpenResult opened = OpenFile(path);
  EXPECT_EQ(opened.status, OpenStatus::kBackupFailed);
  EXPECT_FALSE(opened.database);
  EXPECT_EQ(ReadTestFile(path), before);
}

TEST(DatabaseOpen, AFileHeldInWalModeByAnotherConnectionIsUnsafe) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  // The temporary result is destroyed at the end of this line, closing the connection before RawDb
  // opens the file.
  ASSERT_EQ(OpenFile(path).status, OpenStatus::kOk);
  RawDb other(path);
  EXPECT_EQ(other.Text("PRAGMA journal_mode = WAL"), "wal");
  other.Exec("BEGIN");
  EXPECT_EQ(other.Int("SELECT count(*) FROM settings"), 0);  // holds a read lock on the WAL
  OpenResult opened = OpenFile(path);
  EXPECT_EQ(opened.status, OpenStatus::kUnsafeJournal);
  EXPECT_FALSE(opened.database);
  other.Exec("COMMIT");
}

TEST(DatabaseOpen, AFileLockedByAnotherProcessIsNotCalledCorrupt) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  ASSERT_EQ(OpenFile(path).status, OpenStatus::kOk);
  RawDb other(path);
  // An exclusive lock blocks reads too, so the probes wait out the 2-second timeout and fail as
  // busy, not as damage.
  other.Exec("BEGIN EXCLUSIVE");
  OpenResult opened = OpenFile(path);
  EXPECT_EQ(opened.status, OpenStatus::kCannotOpen);
  other.Exec("ROLLBACK");
}

// A VFS that opens every main database file read-only, as SQLite does by itself when the file or
// its folder refuses writing.
sqlite3_vfs* g_real_vfs = nullptr;
// Swaps the write flags for READONLY on the main database file only, then forwards to the real
// VFS.
int OpenReadOnly(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  if (flags & SQLITE_OPEN_MAIN_DB) {
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  return g_real_vfs->xOpen(g_real_vfs, name, file, flags, out_flags);
}

TEST(DatabaseOpen, AFileOnlyReadableIsNotOpened) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  ASSERT_EQ(OpenFile(path).status, OpenStatus::kOk);
  // The default VFS is kept so the copy can forward to it and be replaced by it afterwards.
  g_real_vfs = sqlite3_vfs_find(nullptr);
  // The copy keeps every other method and the file size of the real VFS.
  sqlite3_vfs read_only = *g_real_vfs;
  read_only.zName = "fingrail-read-only";
  read_only.xOpen = OpenReadOnly;
  // Registered as the default, so Database::Open, which names no VFS, opens through it.
  ASSERT_EQ(sqlite3_vfs_register(&read_only, 1), SQLITE_OK);
  OpenResult opened = OpenFile(path);
  sqlite3_vfs_unregister(&read_only);
  // The real VFS becomes the default again for later tests.
  sqlite3_vfs_register(g_real_vfs, 1);
  // The connection opens, but sqlite3_db_readonly reports it, so Open refuses it.
  EXPECT_EQ(opened.status, OpenStatus::kCannotOpen);
  EXPECT_FALSE(opened.database);
}

class DatabaseTest : public ::testing::Test {
 protected:
  // Each fixture test gets a newly created database in its own folder.
  void SetUp() override {
    OpenResult opened = OpenFile(dir_.File(L"fingrail.db"));
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

constexpr char kInsert[] = "INSERT INTO settings (key, value) VALUES (?1, ?2)";
constexpr char kCount[] = "SELECT count(*) FROM settings";

int64_t CountSettings(Database& db) {
  Statement* s = db.Prepare(kCount);
  // Reset before and after, so the cached statement is neither mid-row nor left holding a read.
  s->Reset();
  const int64_t n = s->Step() ? s->ColumnInt64(0) : -1;
  s->Reset();
  return n;
}

TEST_F(DatabaseTest, CachesStatementsByTheAddressOfTheirText) {
  Statement* first = db_->Prepare(kInsert);
  ASSERT_NE(first, nullptr);
  // The same pointer returns the same cached Statement.
  EXPECT_EQ(db_->Prepare(kInsert), first);
  static const std::string copy = kInsert;
  // Equal text at another address gets a separate statement; the copy is static so its address
  // lives as long as the program.
  EXPECT_NE(db_->Prepare(copy.c_str()), first);
  static constexpr char kBroken[] = "SELEKT 1";
  // A text that does not compile is not cached, so the second call compiles it again and fails
  // again.
  EXPECT_EQ(db_->Prepare(kBroken), nullptr);
  EXPECT_EQ(db_->Prepare(kBroken), nullptr);
}

TEST_F(DatabaseTest, AStepAfterAFailedBindRunsNothing) {
  Statement* s = db_->Prepare(kInsert);
  s->Reset();
  s->BindText(1, "k");
  s->BindText(2, "v");
  s->BindInt64(3, 1);  // there is no third parameter
  EXPECT_FALSE(s->ok());
  // The bind reports SQLITE_RANGE for the missing parameter.
  EXPECT_EQ(s->error_code(), SQLITE_RANGE);
  // Step refuses to run and keeps the first code.
  EXPECT_FALSE(s->Step());
  EXPECT_EQ(s->error_code(), SQLITE_RANGE);
  s->Reset();
  EXPECT_TRUE(s->ok());
  // Nothing was inserted.
  EXPECT_EQ(CountSettings(*db_), 0);
}

TEST_F(DatabaseTest, AFailedStepKeepsItsCodeAndNullTextIsBound) {
  Statement* s = db_->Prepare(kInsert);
  s->Reset();
  s->BindText(1, "k");
  s->BindText(2, std::string_view());  // NULL breaks NOT NULL
  EXPECT_FALSE(s->Step());
  EXPECT_FALSE(s->ok());
  // Constraint failures arrive as extended codes, so only the low byte is compared.
  EXPECT_EQ(s->error_code() & 0xFF, SQLITE_CONSTRAINT);
  EXPECT_FALSE(db_->ErrorText().empty());
  s->Reset();
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBackWhole) {
  {
    Transaction t(*db_);
    ASSERT_TRUE(t.began());
    Statement* s = db_->Prepare(kInsert);
    s->Reset();
    s->BindText(1, "a");
    s->BindText(2, "1");
    s->Step();
    s->Reset();
    // Destroyed without commit.
  }
  // Dropping the transaction without Commit rolled back the insert.
  EXPECT_EQ(CountSettings(*db_), 0);
  {
    Transaction t(*db_);
    Statement* s = db_->Prepare(kInsert);
    s->Reset();
    s->BindText(1, "a");
    s->BindText(2, "1");
    s->Step();
    EXPECT_TRUE(s->ok());
    s->Reset();
    EXPECT_TRUE(t.Commit());
  }
  EXPECT_EQ(CountSettings(*db_), 1);
}

TEST_F(DatabaseTest, ATransactionThatCannotBeginWritesNothing) {
  RawDb other(db_->path());
  // The other connection holds the write lock, so our BEGIN IMMEDIATE waits out the busy timeout
  // and fails.
  other.Exec("BEGIN IMMEDIATE");
  Transaction t(*db_);
  EXPECT_FALSE(t.began());
  // Commit refuses without a begun transaction, and the destructor issues no ROLLBACK.
  EXPECT_FALSE(t.Commit());
  other.Exec("ROLLBACK");
}

TEST_F(DatabaseTest, ReadsOptionalTextAndColumnTypes) {
  static constexpr char kSelect[] = "SELECT NULL, 'x', 42";
  Statement* s = db_->Prepare(kSelect);
  s->Reset();
  ASSERT_TRUE(s->Step());
  EXPECT_EQ(s->ColumnOptionalText(0), std::nullopt);
  EXPECT_EQ(s->ColumnOptionalText(1), std::optional<std::string>("x"));
  EXPECT_EQ(s->ColumnType(2), SQLITE_INTEGER);
  EXPECT_EQ(s->ColumnInt64(2), 42);
  // After the only row, Step gives false while ok() stays true, marking the end rather than a
  // failure.
  EXPECT_FALSE(s->Step());
  EXPECT_TRUE(s->ok());
  s->Reset();
}

}  // namespace
}  // namespace fg
