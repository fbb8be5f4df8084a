// The whole run of the program: database, maintenance at start, main window, message loop, and
// the self-test mode that reports only through the exit code.
#ifndef FINGRAIL_APPS_FINGRAIL_RUN_APP_H_
#define FINGRAIL_APPS_FINGRAIL_RUN_APP_H_

#include <windows.h>

#include <string>

#include "apps/fingrail/launch_options.h"
#include "apps/fingrail/startup_database.h"

namespace fg {

int RunApp(HINSTANCE instance, const LaunchOptions& options);

// OpenForStartup with the program's own texts and the local time now.
StartupDatabase OpenForStartup(HINSTANCE instance, const std::wstring& path);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_RUN_APP_H_
