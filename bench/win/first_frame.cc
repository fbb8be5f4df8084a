// Fingrail's start-up up to its first painted frame: database, window, layout and keymap, show.
#include <windows.h>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/run_app.h"
#include "apps/fingrail/startup_files.h"
#include "apps/fingrail/startup_upkeep.h"
#include "platform/clock.h"
#include "practice/text/corpus.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace fg;
  InstallCorpusLoader(LoadCorpusFile);
  const std::wstring path = SmokeDatabasePath();
  int code = 1;
  {
    RegisterMainWindowClass(instance);
    StartupDatabase startup = OpenForStartup(instance, path);
    if (startup.database) {
      RunStartupUpkeep(*startup.database, ProgramUpkeepFolders(), WallClockMs());
      MainWindowOptions options;
      options.database = startup.database.get();
      MainWindow window;
      if (window.Create(instance, options)) {
        ShowMainWindow(window.hwnd());  // ends with UpdateWindow: the first frame is painted
        code = 0;
      }
    }
  }
  DeleteDatabaseFiles(path);
  return code;
}
