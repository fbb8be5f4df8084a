/*
 * Turns the arguments after the program name into LaunchOptions and picks the database file from
 * them. Options are matched exactly and case-sensitively, and anything unrecognised is skipped.
 * ChooseDatabasePath then uses the parsed options to pick one path.
 */
#include "apps/fingrail/launch_options.h"

namespace fg {

LaunchOptions ParseLaunchOptions(const std::vector<std::wstring>& args) {
  LaunchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--smoke") {
      options.smoke = true;
    } else if (arg == L"--demo") {
      options.demo = true;
    } else if (arg == L"--silent") {
      options.silent = true;
    } else if (arg == L"--db" && i + 1 < args.size()) {
      options.db = args[++i];  // taken whatever it looks like, even "--smoke"
    }
  }
  return options;
}

std::wstring ChooseDatabasePath(const LaunchOptions& options, const std::wstring& program_folder,
                                const std::wstring& smoke_path) {
  // Order of precedence: for "--demo --db x.db" the result is "x.db", and for "--smoke" alone it
  // is smoke_path.
  if (options.db) return *options.db;
  if (options.smoke) return smoke_path;
  return program_folder + (options.demo ? L"fingrail-demo.db" : L"fingrail.db");
}

}  // namespace fg
