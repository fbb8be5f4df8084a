// The Windows entry: the command line as the C runtime splits it, then the whole run.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "apps/fingrail/launch_options.h"
#include "apps/fingrail/run_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::vector<std::wstring> args;
  for (int i = 1; i < __argc; ++i) args.emplace_back(__wargv[i]);
  return fg::RunApp(instance, fg::ParseLaunchOptions(args));
}
