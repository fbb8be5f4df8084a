/*
 * Opens the database through the schema steps and turns the resulting status into what start-up
 * needs. Only kOk hands over a database. Every failure gets a message built through the `text`
 * callback, whose argument is the folder, the proposed broken path, the backup path or nothing.
 * Corrupt and foreign files are only given a time-stamped name here; nothing is moved.
 */
#include "apps/fingrail/startup_database.h"

#include "apps/fingrail/startup_files.h"
#include "platform/files.h"
#include "platform/text_ids.h"
#include "storage/schema.h"

namespace fg {

StartupDatabase OpenForStartup(const TextWithArgument& text, const std::wstring& path, const LocalTime& now) {
  OpenResult opened = Database::Open(path, SchemaSteps());
  StartupDatabase result;
  result.status = opened.status;
  switch (opened.status) {
    case OpenStatus::kOk:
      result.database = std::move(opened.database);
      break;
    case OpenStatus::kCannotOpen:
      result.message = text(kTextCannotCreate, FolderOf(path));
      break;
    case OpenStatus::kCorrupt:
    case OpenStatus::kForeign:
      // Only the name is computed; the test shows the file stays in place until MoveAside is
      // called.
      result.broken_path = BrokenPathFor(path, now);
      result.message = text(kTextBrokenFile, result.broken_path);
      break;
    case OpenStatus::kNewerVersion:
      result.message = text(kTextNewerVersion, L"");
      break;
    case OpenStatus::kUnsafeJournal:
      result.message = text(kTextUnsafeJournal, L"");
      break;
    case OpenStatus::kUpgradeFailed:
      result.message = text(kTextUpgradeFailed, opened.backup_path);
      break;
    case OpenStatus::kBackupFailed:
      result.message = text(kTextBackupFailed, L"");
      break;
  }
  return result;
}

}  // namespace fg
