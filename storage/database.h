// The one SQLite connection of a run: opening and recognising the file, bringing it to the current
// schema (after a backup), durability settings, cached prepared statements and the write guard.
// Errors are values: nothing here throws, and every failure leaves its SQLite code behind.
#ifndef FINGRAIL_STORAGE_DATABASE_H_
#define FINGRAIL_STORAGE_DATABASE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace fg {

enum class OpenStatus {
  kOk,
  kCannotOpen,
  kCorrupt,
  kForeign,
  kNewerVersion,
  kUnsafeJournal,
  kUpgradeFailed,
  kBackupFailed,
};

// The schema version this build writes; files above it belong to a newer program.
constexpr int kCurrentSchemaVersion = 5;

struct MigrationStep {
  int version;
  const char* sql;  // several statements separated by ";"
};

// The same text, but empty rather than null: what a key column given no value must bind.
inline std::string_view NonNullText(std::string_view text) {
  return text.data() == nullptr ? std::string_view("", 0) : text;
}

class Statement {
 public:
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  void Reset();
  void BindInt64(int index, int64_t value);
  // A view whose data() is null binds NULL; BindText(i, NonNullText(view)) binds "" instead.
  void BindText(int index, std::string_view text);
  void BindOptionalText(int index, const std::optional<std::string>& text);
  void BindNull(int index);
  // True while a row is ready. False at the end and on failure; tell them apart with ok().
  bool Step();
  // Runs a statement that returns no rows and resets it; false when binding or running failed.
  bool Run();

  int64_t ColumnInt64(int column) const;
  // Valid until the next Step or Reset: copy what must be kept.
  std::string_view ColumnText(int column) const;
  std::optional<std::string> ColumnOptionalText(int column) const;
  int ColumnType(int column) const;
  // SQL NULL, which aggregates such as MAX() give over no rows: absent, not 0.
  bool ColumnIsNull(int column) const;
  std::optional<int64_t> ColumnOptionalInt64(int column) const;
  void BindOptionalInt64(int index, const std::optional<int64_t>& value);

  bool ok() const { return ok_; }
  int error_code() const { return error_code_; }

 private:
  friend class Database;
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  void Fail(int code);

  sqlite3_stmt* handle_;
  bool ok_ = true;
  int error_code_ = 0;
};

class Database;

struct [[nodiscard]] OpenResult {
  std::unique_ptr<Database> database;  // set only with kOk
  OpenStatus status = OpenStatus::kCannotOpen;
  int found_version = 0;
  std::string error_text;
  std::wstring backup_path;
};

class Database {
 public:
  static OpenResult Open(const std::wstring& path, std::span<const MigrationStep> steps);

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Statements are cached by the address of their SQL text, which must be a constant that lives
  // as long as the program. Null when the text does not compile.
  Statement* Prepare(const char* sql);
  int Exec(const char* sql);
  int64_t LastInsertRowId() const;
  int Changes() const;
  std::string ErrorText() const;
  bool Backup(const std::wstring& target);

  const std::wstring& path() const { return path_; }

 private:
  Database(sqlite3* connection, std::wstring path) : connection_(connection), path_(std::move(path)) {}

  sqlite3* connection_;
  std::wstring path_;
  std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

// "BEGIN IMMEDIATE" on creation; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool began() const { return began_; }
  // Commits; a failed commit is rolled back, so the guard never leaves the connection inside a
  // transaction.
  bool Commit();

 private:
  Database& db_;
  bool began_ = false;
  bool done_ = false;
};

}  // namespace fg

#endif  // FINGRAIL_STORAGE_DATABASE_H_
