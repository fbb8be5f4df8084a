// The program's only top-level window: side bar with the page tabs, status band, the current page,
// and, when the database could not be opened, the database problem screen instead of the pages.
#ifndef FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_
#define FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/drawing.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "storage/database.h"

namespace fg {

inline constexpr wchar_t kMainWindowClass[] = L"FingrailMainWindow";

// What the main window shows when the database could not be opened.
struct DatabaseProblem {
  std::wstring message;
  std::function<bool()> move_aside;  // present only when the file may be moved aside
  std::wstring move_failed_message;
};

struct MainWindowOptions {
  Database* database = nullptr;  // borrowed; null only together with `problem`
  std::function<int64_t()> now_ms;
  bool scan_inline = false;
  std::string layout_json;
  std::string initial_keymap;
  std::string recommended_keymap;
  std::string outline_json;
  bool live_modifier_state = true;
  std::optional<DatabaseProblem> problem;
  std::wstring firmware_folder;
  std::wstring logs_folder;
  std::function<bool()> presence_override;
};

// Registers the window class; true also when it already exists.
bool RegisterMainWindowClass(HINSTANCE instance);

class MainWindow {
 public:
  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance, MainWindowOptions options);
  HWND hwnd() const { return hwnd_; }

  void SwitchPage(int page);
  int current_page() const { return current_page_; }
  bool retry_requested() const { return retry_requested_; }
  bool move_failed_shown() const { return move_failed_; }
  // Whether the built-in layout and keymap were read without error at creation.
  bool layout_and_keymap_parsed() const { return layout_.ok && keymap_.ok; }
  const PhysicalLayout& layout() const { return layout_; }
  const Keymap& keymap() const { return keymap_; }
  const std::string& keymap_hash() const { return keymap_hash_; }
  // What could not be read in the layout, outline and keymap, as the keymap page lists it.
  const std::vector<std::string>& keyboard_diagnostics() const { return keyboard_diagnostics_; }

  // Paints the whole client area into `dc`, as WM_PAINT does into its off-screen bitmap.
  void Render(HDC dc, const RECT& client);

  // Hit areas of the problem screen's buttons, valid after a paint (empty when not shown).
  RECT move_button() const { return move_button_; }
  RECT quit_button() const { return quit_button_; }
  RECT register_button() const { return register_button_; }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  void LoadKeyboard();
  void UpdateDpi(int dpi);
  void ColourTitleBar(bool active);
  void Paint();
  void PaintProblem(HDC dc, const RECT& client);
  void PaintPages(HDC dc, const RECT& client);
  void PaintPlaceholder(HDC dc, const RECT& area);
  int TabAt(POINT p) const;
  void OnClick(POINT p);

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  MainWindowOptions options_;
  int dpi_ = 96;
  GdiObject font_;
  int current_page_ = 0;
  int hovered_tab_ = -1;
  bool mouse_tracked_ = false;
  std::array<std::wstring, 6> tab_names_;
  std::wstring status_text_;
  bool retry_requested_ = false;
  bool move_failed_ = false;
  PhysicalLayout layout_;
  Keymap keymap_;
  std::string recommended_keymap_;
  std::string keymap_text_;
  std::string keymap_hash_;
  std::vector<std::string> keyboard_diagnostics_;
  RECT move_button_ = {};
  RECT quit_button_ = {};
  RECT register_button_ = {};
};

// Shows the window maximised unless the launcher asked for another show state.
void ShowMainWindow(HWND hwnd);
// Runs the message loop until WM_QUIT; returns its code.
int PumpMessages();

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_MAIN_WINDOW_H_
