#include "apps/fingrail/main_window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include "apps/fingrail/palette.h"
#include "apps/fingrail/resource_text.h"
#include "apps/fingrail/text_table.h"
#include "keyboard/key_routes.h"
#include "keyboard/keymap_source.h"
#include "platform/clock.h"

namespace fg {
namespace {

// Attribute numbers of DwmSetWindowAttribute that older SDK headers lack.
constexpr DWORD kDwmBorderColour = 34;
constexpr DWORD kDwmCaptionColour = 35;
constexpr DWORD kDwmTextColour = 36;
constexpr DWORD kDwmDarkMode = 20;
constexpr DWORD kDwmDarkModeBefore20H1 = 19;

constexpr int kTabTexts[6] = {2105, 2100, 2101, 2102, 2103, 2104};
constexpr int kTextTitle = 2000;
constexpr int kTextNoKeyboard = 2200;
constexpr int kTextQuit = 2301;
constexpr int kTextMoveAndStart = 2401;
constexpr int kTextNotYet = 2154;
constexpr int kTextRegisterFirst = 2155;
constexpr int kTextToRegistration = 2157;

constexpr int kSideBarWidth = 176;
constexpr int kStatusHeight = 24;
constexpr int kTabTop = 12;
constexpr int kTabHeight = 40;

int IntroductionText(int page) {
  // The pages with an introduction: practice, analysis, keymap, firmware.
  return page >= 1 && page <= 4 ? 2149 + page : 0;
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kMainWindowClass;
  if (RegisterClassExW(&wc)) return true;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

MainWindow::~MainWindow() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool MainWindow::Create(HINSTANCE instance, MainWindowOptions options) {
  instance_ = instance;
  options_ = std::move(options);
  if (!options_.now_ms) options_.now_ms = [] { return WallClockMs(); };
  for (int i = 0; i < 6; ++i) tab_names_[i] = LoadText(instance_, kTabTexts[i]);
  if (!options_.problem) {
    status_text_ = LoadText(instance_, kTextNoKeyboard);
    LoadKeyboard();
  }

  const int system_dpi = static_cast<int>(GetDpiForSystem());
  HWND hwnd = CreateWindowExW(WS_EX_LEFT, kMainWindowClass, LoadText(instance_, kTextTitle).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              Scale(1280, system_dpi), Scale(800, system_dpi), nullptr, nullptr, instance_, this);
  return hwnd != nullptr;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      UpdateDpi(static_cast<int>(GetDpiForWindow(hwnd_)));
      ColourTitleBar(true);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      ColourTitleBar(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = Scale(960, dpi_);
      info->ptMinTrackSize.y = Scale(600, dpi_);
      return 0;
    }
    case WM_DPICHANGED: {
      UpdateDpi(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOACTIVATE | SWP_NOZORDER);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!mouse_tracked_) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
        mouse_tracked_ = TrackMouseEvent(&track) != 0;
      }
      const int tab = options_.problem ? -1 : TabAt({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (tab != hovered_tab_) {
        hovered_tab_ = tab;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      mouse_tracked_ = false;
      if (hovered_tab_ != -1) {
        hovered_tab_ = -1;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      OnClick({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id >= 1101 && id <= 1105) SwitchPage(id - 1100);
      if (id == 1106) SwitchPage(0);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

void MainWindow::LoadKeyboard() {
  const auto text_or_resource = [&](const std::string& text, int id) {
    return text.empty() ? LoadResourceText(instance_, id) : text;
  };
  std::string error;
  layout_ = ReadLayoutJson(text_or_resource(options_.layout_json, kResourceLayout), &error);
  if (!layout_.ok) keyboard_diagnostics_.push_back("ostraval.json: " + error);
  if (options_.outline_json != "-" && layout_.ok &&
      !ReadOutlineJson(layout_, text_or_resource(options_.outline_json, kResourceOutline), &error)) {
    keyboard_diagnostics_.push_back("ostraval-outline.json: " + error);
  }
  recommended_keymap_ = text_or_resource(options_.recommended_keymap, kResourceRecommendedKeymap);
  keymap_text_ = options_.initial_keymap.empty() ? recommended_keymap_ : options_.initial_keymap;
  keymap_ = ParseKeymap(keymap_text_);
  keymap_hash_ = KeymapHash(keymap_text_);
  for (const std::string& diagnostic : keymap_.diagnostics) keyboard_diagnostics_.push_back(".keymap " + diagnostic);
  if (layout_.ok && keymap_.ok) {
    for (std::string& diagnostic : KeyCountDiagnostics(keymap_, layout_)) {
      keyboard_diagnostics_.push_back(std::move(diagnostic));
    }
  }
  ApplyKeyboardConfig(layout_, KeyboardConfig{});
}

void MainWindow::UpdateDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  font_.reset(CreateUiFont(11, dpi_));
}

void MainWindow::ColourTitleBar(bool active) {
  const COLORREF caption = 0x3C3C3C;
  if (SUCCEEDED(DwmSetWindowAttribute(hwnd_, kDwmCaptionColour, &caption, sizeof caption))) {
    const COLORREF text = active ? 0xCCCCCC : 0x939393;
    const COLORREF border = 0x333333;
    DwmSetWindowAttribute(hwnd_, kDwmTextColour, &text, sizeof text);
    DwmSetWindowAttribute(hwnd_, kDwmBorderColour, &border, sizeof border);
    return;
  }
  const BOOL dark = TRUE;
  if (FAILED(DwmSetWindowAttribute(hwnd_, kDwmDarkMode, &dark, sizeof dark))) {
    DwmSetWindowAttribute(hwnd_, kDwmDarkModeBefore20H1, &dark, sizeof dark);
  }
}

void MainWindow::SwitchPage(int page) {
  if (page < 0 || page > 5 || page == current_page_) return;
  current_page_ = page;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

int MainWindow::TabAt(POINT p) const {
  if (p.x < 0 || p.x >= Scale(kSideBarWidth, dpi_)) return -1;
  const int top = Scale(kTabTop, dpi_);
  const int height = Scale(kTabHeight, dpi_);
  if (p.y < top) return -1;
  const int tab = (p.y - top) / height;
  return tab < 6 ? tab : -1;
}

void MainWindow::OnClick(POINT p) {
  if (options_.problem) {
    if (options_.problem->move_aside && Inside(move_button_, p)) {
      if (options_.problem->move_aside()) {
        retry_requested_ = true;
        DestroyWindow(hwnd_);
        return;
      }
      move_failed_ = true;
    } else if (Inside(quit_button_, p)) {
      DestroyWindow(hwnd_);
      return;
    }
  } else if (const int tab = TabAt(p); tab >= 0) {
    SwitchPage(tab);
  } else if (Inside(register_button_, p)) {
    SwitchPage(5);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void MainWindow::Paint() {
  PAINTSTRUCT ps;
  HDC screen = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  if (client.right > 0 && client.bottom > 0) {
    HDC memory = CreateCompatibleDC(screen);
    GdiObject bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap.get());
    Render(memory, client);
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(hwnd_, &ps);
}

void MainWindow::Render(HDC dc, const RECT& client) {
  HGDIOBJ old_font = SelectObject(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  if (options_.problem) {
    PaintProblem(dc, client);
  } else {
    PaintPages(dc, client);
  }
  SelectObject(dc, old_font);
}

void MainWindow::PaintProblem(HDC dc, const RECT& client) {
  FillSolid(dc, client, palette::kPageBackground);
  const int left = Scale(24, dpi_);
  const int right = std::min<int>(left + Scale(760, dpi_), client.right - Scale(24, dpi_));
  int y = Scale(24, dpi_);
  y = DrawWrapped(dc, LoadText(instance_, kTextTitle), left, y, right, palette::kPrimaryText);
  y = DrawWrapped(dc, options_.problem->message, left, y + Scale(20, dpi_), right, palette::kRed);
  if (move_failed_) {
    y = DrawWrapped(dc, options_.problem->move_failed_message, left, y + Scale(12, dpi_), right, palette::kRed);
  }
  y += Scale(20, dpi_);
  int x = left;
  move_button_ = {};
  if (options_.problem->move_aside) {
    move_button_ = DrawButton(dc, LoadText(instance_, kTextMoveAndStart), x, y, palette::kAccent, dpi_);
    x = move_button_.right + Scale(8, dpi_);
  }
  quit_button_ = DrawButton(dc, LoadText(instance_, kTextQuit), x, y, palette::kKeyOutline, dpi_);
}

void MainWindow::PaintPages(HDC dc, const RECT& client) {
  const int side = Scale(kSideBarWidth, dpi_);
  const int status = Scale(kStatusHeight, dpi_);
  FillSolid(dc, client, palette::kPageBackground);
  FillSolid(dc, {0, 0, side, client.bottom - status}, palette::kKeyFace);
  FillSolid(dc, {side, 0, side + 1, client.bottom - status}, palette::kSeparator);

  const int tab_top = Scale(kTabTop, dpi_);
  const int tab_height = Scale(kTabHeight, dpi_);
  for (int i = 0; i < 6; ++i) {
    RECT row = {0, tab_top + i * tab_height, side, tab_top + (i + 1) * tab_height};
    COLORREF text = palette::kTabText;
    if (i == current_page_) {
      FillSolid(dc, row, palette::kTabCurrent);
      FillSolid(dc, {row.left, row.top, row.left + Scale(2, dpi_), row.bottom}, palette::kAccent);
      text = palette::kWhite;
    } else if (i == hovered_tab_) {
      FillSolid(dc, row, palette::kTabHover);
    }
    row.left += Scale(12, dpi_);
    SetTextColor(dc, text);
    DrawTextW(dc, tab_names_[i].c_str(), -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }

  FillSolid(dc, {0, client.bottom - status - 1, client.right, client.bottom - status}, palette::kSeparator);
  RECT band = {0, client.bottom - status, client.right, client.bottom};
  FillSolid(dc, band, palette::kKeyFace);
  band.left += Scale(12, dpi_);
  SetTextColor(dc, palette::kSecondaryText);
  DrawTextW(dc, status_text_.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

  PaintPlaceholder(dc, {side + 1, 0, client.right, client.bottom - status - 1});
}

void MainWindow::PaintPlaceholder(HDC dc, const RECT& area) {
  const int left = area.left + Scale(24, dpi_);
  const int right = area.right - Scale(24, dpi_);
  int y = area.top + Scale(24, dpi_);
  y = DrawWrapped(dc, tab_names_[current_page_], left, y, right, palette::kPrimaryText);
  if (const int intro = IntroductionText(current_page_)) {
    y = DrawWrapped(dc, LoadText(instance_, intro), left, y + Scale(20, dpi_), right, palette::kPrimaryText);
  }
  y = DrawWrapped(dc, LoadText(instance_, kTextNotYet), left, y + Scale(12, dpi_), right, palette::kSecondaryText);
  register_button_ = {};
  if (current_page_ != 5) {
    y = DrawWrapped(dc, LoadText(instance_, kTextRegisterFirst), left, y + Scale(20, dpi_), right,
                    palette::kPrimaryText);
    register_button_ =
        DrawButton(dc, LoadText(instance_, kTextToRegistration), left, y + Scale(8, dpi_), palette::kAccent, dpi_);
  }
}

void ShowMainWindow(HWND hwnd) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const bool given = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
  const WORD requested = startup.wShowWindow;
  if (!given || requested == SW_SHOWNORMAL || requested == SW_SHOW || requested == SW_SHOWDEFAULT) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The first ShowWindow of a process may take the launcher's state instead of ours.
    if (!IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  } else {
    ShowWindow(hwnd, requested);
  }
  UpdateWindow(hwnd);
}

int PumpMessages() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 0;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace fg
