// The command line: --smoke, --db PATH, --silent and --demo; everything else is ignored without a
// message.
#ifndef FINGRAIL_APPS_FINGRAIL_LAUNCH_OPTIONS_H_
#define FINGRAIL_APPS_FINGRAIL_LAUNCH_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

namespace fg {

struct LaunchOptions {
  bool smoke = false;
  std::optional<std::wstring> db;
  bool silent = false;  // accepted and kept; nothing reads it
  // A stand-in keyboard instead of an Ostraval, in a database of its own.
  bool demo = false;
};

// `args` are the arguments after the program name.
LaunchOptions ParseLaunchOptions(const std::vector<std::wstring>& args);

// The database file: --db when given, else the self-test's temporary file, else the program
// folder's "fingrail.db" ("fingrail-demo.db" for demo runs, so demo keystrokes never mix with
// real statistics).
std::wstring ChooseDatabasePath(const LaunchOptions& options, const std::wstring& program_folder,
                                const std::wstring& smoke_path);

// Process exit codes.
enum ExitCode : int {
  kExitOk = 0,
  kExitClassNotRegistered = 10,
  kExitWindowNotCreated = 11,
  kExitNoDatabase = 13,
  kExitSmokeWriteFailed = 15,
  kExitSmokeReadBackFailed = 16,
  kExitSmokeCorpus = 17,
  kExitSmokeLayoutOrKeymap = 18,
  kExitAlreadyRunning = 19,  // another Fingrail holds the database; its window was brought forward
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_LAUNCH_OPTIONS_H_
