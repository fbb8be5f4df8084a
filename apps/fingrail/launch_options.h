// The command line: three options, everything else ignored without a message.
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
};

// `args` are the arguments after the program name.
LaunchOptions ParseLaunchOptions(const std::vector<std::wstring>& args);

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
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_LAUNCH_OPTIONS_H_
