#include "apps/fingrail/launch_options.h"

namespace fg {

LaunchOptions ParseLaunchOptions(const std::vector<std::wstring>& args) {
  LaunchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--smoke") {
      options.smoke = true;
    } else if (arg == L"--silent") {
      options.silent = true;
    } else if (arg == L"--db" && i + 1 < args.size()) {
      options.db = args[++i];  // taken whatever it looks like, even "--smoke"
    }
  }
  return options;
}

}  // namespace fg
