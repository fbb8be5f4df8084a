// Opening the database at start-up, with the user-facing explanation of every way it can fail.
#ifndef FINGRAIL_APPS_FINGRAIL_STARTUP_DATABASE_H_
#define FINGRAIL_APPS_FINGRAIL_STARTUP_DATABASE_H_

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

struct StartupDatabase {
  std::unique_ptr<Database> database;  // null when the open failed
  OpenStatus status = OpenStatus::kCannotOpen;
  std::wstring message;      // empty on success
  std::wstring broken_path;  // only for files that may be moved aside
};

// A text of the text table with its first placeholder filled.
using TextWithArgument = std::function<std::wstring(TextId id, const std::wstring& first)>;

StartupDatabase OpenForStartup(const TextWithArgument& text, const std::wstring& path, const LocalTime& now);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_STARTUP_DATABASE_H_
