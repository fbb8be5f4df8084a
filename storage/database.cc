/*
 * Opens the program's SQLite file and wraps its one connection, its cached statements and its
 * write transactions. Database::Open probes a fresh connection for user_version, the object count
 * and the four marker tables, then sorts the file into new, ours, foreign, newer or damaged. It
 * creates or upgrades the schema through Migrate, taking a backup before any upgrade, and then
 * forces foreign keys, a rollback journal and full sync. Each Statement records its first failing
 * SQLite code, so callers can bind and step without checking every call and then Reset.
 * Transaction holds BEGIN IMMEDIATE and rolls back on destruction unless Commit ran.
 */
#include "storage/database.h"

#include <sqlite3.h>

#include "platform/files.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr char kProbeVersion[] = "PRAGMA user_version";
constexpr char kProbeObjects[] = "SELECT count(*) FROM sqlite_schema";
// Counts how many of the four marker tables exist; Open accepts a versioned file only when this is
// 4, whatever other tables it also has.
constexpr char kProbeOwnTables[] =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
    "('logical_keyboards', 'device_endpoints', 'flash_log', 'settings')";

// An owned connection that is closed on every early return of the open procedure.
struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

bool IsCorruption(int code) {
  // SQLITE_OPEN_EXRESCODE makes codes extended, so only the low byte is compared: every extended
  // corruption code keeps SQLITE_CORRUPT or SQLITE_NOTADB there.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs a statement that must give exactly one row and reads its first column as an integer.
// On failure returns the SQLite code (never 0).
int QueryOneInt(sqlite3* db, const char* sql, int64_t* value) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  // Prepare can succeed without a statement when the text holds only whitespace or comments; that
  // case becomes SQLITE_ERROR so the caller always gets a nonzero code.
  if (rc != SQLITE_OK || stmt == nullptr) {
    sqlite3_finalize(stmt);
    return rc != SQLITE_OK ? rc : SQLITE_ERROR;
  }
  rc = sqlite3_step(stmt);
  // The value is read before finalize, which frees the row.
  if (rc == SQLITE_ROW) *value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_ROW) return 0;
  // No row at all is a failure too, reported as SQLITE_ERROR because SQLITE_DONE is not an error
  // code; rows after the first are ignored.
  return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

// Runs a statement that must give exactly one row and reads its first column as text.
int QueryOneText(sqlite3* db, const char* sql, std::string* value, bool* extra_rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK || stmt == nullptr) {
    sqlite3_finalize(stmt);
    return rc != SQLITE_OK ? rc : SQLITE_ERROR;
  }
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    value->assign(text ? reinterpret_cast<const char*>(text) : "",
                  static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    const int next = sqlite3_step(stmt);
    if (extra_rows) *extra_rows = next == SQLITE_ROW;
    // A failing second step replaces rc so the read counts as failed, although the first value
    // stays assigned.
    if (next != SQLITE_ROW && next != SQLITE_DONE) rc = next;
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_ROW) return 0;
  return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

// Every step above `from` and the new user_version in one transaction: a failure leaves the file
// exactly as it was.
bool Migrate(sqlite3* db, int from, std::span<const MigrationStep> steps, std::string* error_text) {
  // IMMEDIATE takes the write lock up front, so a file busy elsewhere fails here before any step
  // runs.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error_text = sqlite3_errmsg(db);
    return false;
  }
  bool ok = true;
  for (const MigrationStep& step : steps) {
    // Steps run in the span's order, only those with from < version <= kCurrentSchemaVersion; e.g.
    // from 3 with current 5 runs the steps for 4 and 5.
    if (step.version <= from || step.version > kCurrentSchemaVersion) continue;
    if (sqlite3_exec(db, step.sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // Setting user_version inside the same transaction makes the version and the schema change
    // together or not at all.
    const std::string pragma = "PRAGMA user_version = " + std::to_string(kCurrentSchemaVersion);
    ok = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) {
    *error_text = sqlite3_errmsg(db);  // before ROLLBACK replaces it
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return ok;
}

}  // namespace

// ---- Statement ----

Statement::~Statement() { sqlite3_finalize(handle_); }

// Only the first failure is kept; later binds or steps cannot overwrite the code that explains it
// until Reset.
void Statement::Fail(int code) {
  if (ok_) {
    ok_ = false;
    error_code_ = code;
  }
}

// Rewinds the statement, sets every parameter back to NULL and clears the recorded failure, so a
// cached Statement starts each use clean.
void Statement::Reset() {
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
  ok_ = true;
  error_code_ = 0;
}

void Statement::BindInt64(int index, int64_t value) {
  const int rc = sqlite3_bind_int64(handle_, index, value);
  if (rc != SQLITE_OK) Fail(rc);
}

void Statement::BindText(int index, std::string_view text) {
  if (text.data() == nullptr) {
    BindNull(index);
    return;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end right after binding; the
  // explicit size keeps embedded zero bytes and needs no terminator.
  const int rc = sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) Fail(rc);
}

void Statement::BindOptionalText(int index, const std::optional<std::string>& text) {
  if (text) {
    BindText(index, std::string_view(text->data(), text->size()));
  } else {
    BindNull(index);
  }
}

void Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(handle_, index);
  if (rc != SQLITE_OK) Fail(rc);
}

bool Statement::Step() {
  // After a failed bind the statement is not run at all, so a half-bound INSERT never writes.
  if (!ok_) return false;
  const int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE leaves ok() true, which is how callers tell the end of the rows from an error.
  if (rc != SQLITE_DONE) Fail(rc);
  return false;
}

int64_t Statement::ColumnInt64(int column) const { return sqlite3_column_int64(handle_, column); }

std::string_view Statement::ColumnText(int column) const {
  const unsigned char* text = sqlite3_column_text(handle_, column);
  if (text == nullptr) return std::string_view("", 0);
  // The length is read after sqlite3_column_text so that it counts the UTF-8 text just produced.
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(handle_, column)));
}

std::optional<std::string> Statement::ColumnOptionalText(int column) const {
  // The type is checked first because ColumnText reports NULL as an empty string.
  if (sqlite3_column_type(handle_, column) == SQLITE_NULL) return std::nullopt;
  return std::string(ColumnText(column));
}

int Statement::ColumnType(int column) const { return sqlite3_column_type(handle_, column); }

bool Statement::Run() {
  Step();
  // ok_ is captured before Reset clears it; a statement that yields a row still counts as
  // succeeded here.
  const bool succeeded = ok_;
  Reset();
  return succeeded;
}

bool Statement::ColumnIsNull(int column) const { return ColumnType(column) == SQLITE_NULL; }

std::optional<int64_t> Statement::ColumnOptionalInt64(int column) const {
  if (ColumnIsNull(column)) return std::nullopt;
  return ColumnInt64(column);
}

void Statement::BindOptionalInt64(int index, const std::optional<int64_t>& value) {
  if (value) {
    BindInt64(index, *value);
  } else {
    BindNull(index);
  }
}

// ---- Database ----

OpenResult Database::Open(const std::wstring& path, std::span<const MigrationStep> steps) {
  OpenResult result;
  const bool exists = PathExists(path);
  const std::string utf8_path = WideToUtf8(path);
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE;
  // Only a missing path gets SQLITE_OPEN_CREATE; an existing file must open read-write as it is.
  if (!exists) flags |= SQLITE_OPEN_CREATE;

  sqlite3* raw = nullptr;
  const int open_rc = sqlite3_open_v2(utf8_path.c_str(), &raw, flags, nullptr);
  OwnedConnection db(raw);
  // Every failure after a successful open goes through fail, which takes the connection's last
  // message; returning drops db, whose deleter closes the connection.
  const auto fail = [&](OpenStatus status) {
    result.status = status;
    result.error_text = sqlite3_errmsg(db.get());
    return std::move(result);
  };
  if (open_rc != SQLITE_OK) {
    // A handle can come back even when opening failed, and its message is used when present.
    result.error_text = db ? sqlite3_errmsg(db.get()) : "sqlite3_open_v2 failed";
    result.status = OpenStatus::kCannotOpen;
    return result;
  }
  // SQLite falls back to read-only when the file or folder refuses writing; every later write
  // would then fail, so such a file does not count as opened.
  if (sqlite3_db_readonly(db.get(), "main") != 0) {
    result.status = OpenStatus::kCannotOpen;
    result.error_text = "the database file can only be read";
    return result;
  }
  // Lock waits retry for up to 2000 ms before SQLITE_BUSY, so a briefly busy file still opens,
  // while one held longer ends as kCannotOpen.
  sqlite3_busy_timeout(db.get(), 2000);

  int64_t version = 0, objects = 0, own_tables = 0;
  // The version probe is the first read of the file, so a file that is not a database fails right
  // here.
  for (auto [sql, out] : {std::pair{kProbeVersion, &version}, std::pair{kProbeObjects, &objects},
                          std::pair{kProbeOwnTables, &own_tables}}) {
    const int rc = QueryOneInt(db.get(), sql, out);
    if (rc != 0) {
      // Both the returned code and the connection's own code are checked, since either may carry
      // the corruption.
      const int code = sqlite3_errcode(db.get());
      return fail(IsCorruption(code) || IsCorruption(rc) ? OpenStatus::kCorrupt : OpenStatus::kCannotOpen);
    }
  }
  // With C++20 conversion, a stored 4294967296 becomes 0 as an int, differs from version and is
  // reported as -1; the classification below still uses the full version.
  result.found_version = static_cast<int>(version);
  if (version != result.found_version) result.found_version = -1;  // no real file of ours has that

  bool created = false;
  // Negative versions are foreign. A positive version needs all four marker tables and must not be
  // newer than this build. Version 0 counts as new only with an empty schema, so an empty file is
  // created while another program's file is refused.
  if (version < 0) {
    return fail(OpenStatus::kForeign);
  } else if (version != 0) {
    if (own_tables != 4) return fail(OpenStatus::kForeign);
    // The version is judged before quick_check, so a newer file is never scanned.
    if (version > kCurrentSchemaVersion) return fail(OpenStatus::kNewerVersion);
    std::string answer;
    bool extra_rows = false;
    const int rc = QueryOneText(db.get(), "PRAGMA quick_check", &answer, &extra_rows);
    if (rc != 0) {
      // Only a damaged file is offered to be moved aside; a busy or unreadable one is not damaged.
      return fail(IsCorruption(rc) || IsCorruption(sqlite3_errcode(db.get())) ? OpenStatus::kCorrupt
                                                                             : OpenStatus::kCannotOpen);
    }
    // Any answer but a single "ok" row means damage, and the first problem line becomes the error
    // text.
    if (answer != "ok" || extra_rows) {
      result.status = OpenStatus::kCorrupt;
      result.error_text = answer;
      return result;
    }
  } else if (objects != 0) {
    return fail(OpenStatus::kForeign);
  } else {
    std::string error;
    // From 0, every step up to the current version runs.
    if (!Migrate(db.get(), 0, steps, &error)) {
      result.status = OpenStatus::kCannotOpen;
      result.error_text = error;
      return result;
    }
    // A freshly created file is already current and skips the backup and upgrade below.
    created = true;
  }

  std::string journal;
  int64_t synchronous = -1;
  // Each setting is read back, not only set: journal_mode answers with the mode in force, which
  // stays "wal" while another connection uses WAL, and synchronous 2 means FULL. Any mismatch
  // refuses the file rather than running with weaker durability.
  if (sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK ||
      QueryOneText(db.get(), "PRAGMA journal_mode = DELETE", &journal, nullptr) != 0 || journal != "delete" ||
      sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      QueryOneInt(db.get(), "PRAGMA synchronous", &synchronous) != 0 || synchronous != 2) {
    return fail(OpenStatus::kUnsafeJournal);
  }
  // The pages read a year of daily counters when they are shown; a page cache that holds them
  // (up to 32 MiB) saves reading them from the file again each time. A failure only costs speed.
  sqlite3_exec(db.get(), "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);

  std::unique_ptr<Database> database(new Database(db.release(), path));
  // Only an existing file older than this build is upgraded, and only after a full copy named
  // after its old version, e.g. fingrail.db.bak-v3 for version 3.
  if (!created && version < kCurrentSchemaVersion) {
    result.backup_path = path + L".bak-v" + std::to_wstring(version);
    // If the copy fails the original file is untouched, and dropping database closes the
    // connection.
    if (!database->Backup(result.backup_path)) {
      result.status = OpenStatus::kBackupFailed;
      result.error_text = database->ErrorText();
      return result;
    }
    std::string error;
    // A failed migration rolls back, leaving the file at its old version beside the backup.
    if (!Migrate(database->connection_, static_cast<int>(version), steps, &error)) {
      result.status = OpenStatus::kUpgradeFailed;
      result.error_text = error;
      return result;
    }
  }
  result.status = OpenStatus::kOk;
  result.database = std::move(database);
  return result;
}

Database::~Database() {
  statements_.clear();  // every statement finalized before the connection goes
  sqlite3_close_v2(connection_);
}

Statement* Database::Prepare(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second.get();
  sqlite3_stmt* handle = nullptr;
  // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived, since it stays cached for the
  // connection's life.
  const int rc = sqlite3_prepare_v3(connection_, sql, -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
  // Failed compiles are not cached, so each call with the same text tries again and returns null
  // again.
  if (rc != SQLITE_OK || handle == nullptr) {
    sqlite3_finalize(handle);
    return nullptr;
  }
  auto statement = std::unique_ptr<Statement>(new Statement(handle));
  Statement* borrowed = statement.get();
  statements_.emplace(sql, std::move(statement));
  return borrowed;
}

int Database::Exec(const char* sql) { return sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr); }

int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(connection_); }

int Database::Changes() const { return sqlite3_changes(connection_); }

std::string Database::ErrorText() const { return sqlite3_errmsg(connection_); }

bool Database::Backup(const std::wstring& target) {
  sqlite3* raw = nullptr;
  // The target is created when missing; if the open or the copy fails, false comes back and copy
  // closes on return.
  const int open_rc =
      sqlite3_open_v2(WideToUtf8(target).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  OwnedConnection copy(raw);
  if (open_rc != SQLITE_OK) return false;
  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", connection_, "main");
  if (backup == nullptr) return false;
  // -1 copies every page in one step; only SQLITE_DONE means the copy is complete.
  const int step_rc = sqlite3_backup_step(backup, -1);
  // finish is always called to release the backup object, and its code also reports errors from
  // the step.
  const int finish_rc = sqlite3_backup_finish(backup);
  return step_rc == SQLITE_DONE && finish_rc == SQLITE_OK;
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) { began_ = db_.Exec("BEGIN IMMEDIATE") == SQLITE_OK; }

Transaction::~Transaction() {
  // Only a transaction that began and was neither committed nor already rolled back by Commit is
  // rolled back.
  if (began_ && !done_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
  if (!began_ || done_) return false;
  // done_ is set before COMMIT, so after a failed commit the destructor does not issue a second
  // ROLLBACK.
  done_ = true;
  if (db_.Exec("COMMIT") == SQLITE_OK) return true;
  // A failed COMMIT, e.g. on a busy file, is rolled back here; that result is not checked.
  db_.Exec("ROLLBACK");
  return false;
}

}  // namespace fg
