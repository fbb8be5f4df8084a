#include "apps/fingrail/run_app.h"

#include "apps/fingrail/instance_lock.h"
#include "apps/fingrail/main_window.h"
#include "apps/fingrail/smoke_test.h"
#include "apps/fingrail/startup_files.h"
#include "apps/fingrail/startup_upkeep.h"
#include "apps/fingrail/text_table.h"
#include "devices/demo_keyboard.h"
#include "devices/win32/device_scan.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "practice/text/corpus.h"

namespace fg {
namespace {

// Deletes the self-test's temporary database on every way out of the run.
class TemporaryDatabase {
 public:
  explicit TemporaryDatabase(std::wstring path) : path_(std::move(path)) {}
  // An empty path means nothing is deleted, so runs with a database of their own keep their files.
  ~TemporaryDatabase() {
    if (!path_.empty()) DeleteDatabaseFiles(path_);
  }
  // Not copyable, so only one object ever deletes the files.
  TemporaryDatabase(const TemporaryDatabase&) = delete;
  TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;

 private:
  std::wstring path_;
};

// Shows the problem screen until the user quits (false) or moved the file aside and a new open
// succeeded (true, `startup` then holds the database).
bool RunProblemLoop(HINSTANCE instance, const std::wstring& path, StartupDatabase& startup, int* exit_code) {
  // Each pass builds a fresh window showing the latest failure message. The loop ends only when an
  // open yields a database or the user leaves without asking to retry.
  while (!startup.database) {
    MainWindowOptions options;
    DatabaseProblem problem;
    problem.message = startup.message;
    if (!startup.broken_path.empty()) {
      const std::wstring broken = startup.broken_path;
      // Moving aside is offered only when the open named a broken file. The lambda captures copies
      // of both paths because the window calls it later.
      problem.move_aside = [path, broken] { return MoveAside(path, broken); };
    }
    problem.move_failed_message = LoadText(instance, kTextCannotCreate, FolderOf(path));
    options.problem = std::move(problem);

    MainWindow window;
    if (!window.Create(instance, std::move(options))) {
      *exit_code = kExitWindowNotCreated;
      return false;
    }
    ShowMainWindow(window.hwnd());
    PumpMessages();
    // Closing without a retry ends with kExitNoDatabase. A retry reopens the path, and a new
    // failure shows the screen again with the new message.
    if (!window.retry_requested()) {
      *exit_code = kExitNoDatabase;
      return false;
    }
    startup = OpenForStartup(instance, path);
  }
  return true;
}

}  // namespace

StartupDatabase OpenForStartup(HINSTANCE instance, const std::wstring& path) {
  return OpenForStartup([instance](TextId id, const std::wstring& first) { return LoadText(instance, id, first); },
                        path, LocalTimeNow());
}

int RunApp(HINSTANCE instance, const LaunchOptions& options) {
  // The practice texts are read and checked at their first use, not at start.
  InstallCorpusLoader(LoadCorpusFile);
  // A smoke run passes SmokeDatabasePath as its own choice; other runs pass an empty string.
  const std::wstring path = ChooseDatabasePath(options, ProgramFolder(), options.smoke ? SmokeDatabasePath() : L"");
  // Only a smoke run without options.db gets a path here. Declared before the lock, window and
  // database, it is destroyed after them, so the files are deleted last.
  TemporaryDatabase temporary(options.smoke && !options.db ? path : std::wstring());

  if (!RegisterMainWindowClass(instance)) return kExitClassNotRegistered;
  // A second run on the same path shows the holder and exits with kExitAlreadyRunning.
  InstanceLock lock(path);
  if (!lock.first()) {
    lock.ShowHolder();
    return kExitAlreadyRunning;
  }

  StartupDatabase startup = OpenForStartup(instance, path);
  if (!startup.database) {
    // Smoke mode never shows the problem screen, so a damaged file fails at once.
    if (options.smoke) return kExitNoDatabase;
    int exit_code = kExitNoDatabase;
    if (!RunProblemLoop(instance, path, startup, &exit_code)) return exit_code;
  }

  const UpkeepFolders folders = ProgramUpkeepFolders();
  // Upkeep runs on the opened database before any window exists.
  RunStartupUpkeep(*startup.database, folders, WallClockMs());
  MainWindowOptions window_options;
  window_options.logs_folder = folders.logs;
  window_options.firmware_folder = folders.firmware;
  window_options.database = startup.database.get();
  window_options.list_raw_keyboards = &ListRawKeyboards;
  // A smoke run always gets the real scan functions, even when demo is set.
  if (options.demo && !options.smoke) {
    // Whatever keyboard is typed on plays the stand-in's left half.
    EnsureDemoKeyboard(*startup.database, WallClockMs());
    window_options.scan_devices = [](const std::vector<std::string>&) { return DemoSnapshot(); };
    window_options.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
  } else {
    window_options.scan_devices = &ScanDevices;
    window_options.describe_raw_device = &DescribeRawDevice;
  }
  MainWindow window;
  if (!window.Create(instance, std::move(window_options))) return kExitWindowNotCreated;
  lock.Mark(window.hwnd());

  if (!options.smoke) {
    ShowMainWindow(window.hwnd());
    return PumpMessages();
  }

  // The parse result is read before the window is destroyed. The pump lets the destroy messages
  // run before the database is moved into RunSmokeTest, which reopens the same path through the
  // lambda.
  const bool parsed = window.layout_and_keymap_parsed();
  DestroyWindow(window.hwnd());
  PumpMessages();
  const int round_trip = RunSmokeTest(
      path, std::move(startup.database),
      [instance](const std::wstring& p) { return OpenForStartup(instance, p).database; }, TickCount64());
  // The corpus counts are passed as a function, so they are computed only when SmokeVerdict calls
  // it.
  return SmokeVerdict(round_trip, parsed, [] {
    return CorpusCounts{CorpusCount(CorpusSet::kEn), CorpusCount(CorpusSet::kJa), CorpusCount(CorpusSet::kMixed),
                        CorpusCount(CorpusSet::kHiragana), CorpusCount(CorpusSet::kCode)};
  });
}

}  // namespace fg
