/*
 * Draws a window, or any callback, into an off-screen 32-bit bitmap and copies its pixels into a
 * Picture as packed RGB bytes, ready for EncodePng and the screenshot folder. RenderWith owns the
 * whole GDI lifetime: it creates the bitmap and DC, draws, reads the pixels back and frees them.
 * The two Save helpers send WM_DPICHANGED before each render. They then put the window back at 96
 * DPI and render it once at 1280×800, so the layout later test steps query is the one Render
 * leaves.
 */
#include "apps/fingrail/testing/screenshot.h"

#include "apps/fingrail/testing/png_writer.h"
#include "platform/files.h"
#include "platform/utf.h"

#ifndef FINGRAIL_SCREENSHOTS
// A relative folder is used when the build does not name one.
#define FINGRAIL_SCREENSHOTS "screenshots"
#endif

namespace fg::testing {

uint32_t Picture::At(int x, int y) const {
  // Row-major with three bytes per pixel: width 4, x 1, y 2 gives (2*4+1)*3 = 27. The caller keeps
  // x in [0, width) and y in [0, height).
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  // Red goes in bits 16-23: the bytes 0x12, 0x34, 0x56 give 0x123456.
  return (static_cast<uint32_t>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
}

Picture Render(MainWindow& window, int width, int height) {
  return RenderWith([&](HDC dc, const RECT& client) { window.Render(dc, client); }, width, height);
}

Picture RenderWith(const std::function<void(HDC, const RECT&)>& draw, int width, int height) {
  Picture picture;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // Row 0 is at the lowest address, so the copy below keeps rows top to bottom.
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The screen DC only serves as a template and is released once the memory DC exists.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  // On failure the Picture stays 0×0 with no pixels.
  if (bitmap == nullptr || dc == nullptr) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return picture;
  }
  // The previous bitmap is kept so it can be selected back before the DC and bitmap are deleted.
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc, RECT{0, 0, width, height});
  // Batched GDI drawing must reach the bits before they are read.
  GdiFlush();
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(static_cast<size_t>(width) * height * 3);
  const auto* bgra = static_cast<const uint8_t*>(bits);
  // A 32-bit DIB row has no padding and stores each pixel as B, G, R and an unused byte. The loop
  // swaps to R, G, B and drops the fourth byte.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    picture.rgb[i * 3] = bgra[i * 4 + 2];
    picture.rgb[i * 3 + 1] = bgra[i * 4 + 1];
    picture.rgb[i * 3 + 2] = bgra[i * 4];
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return picture;
}

std::wstring SavePng(const Picture& picture, const std::wstring& name) {
  // The build folder's screenshot folder, reached through Wine's view of the Linux file system.
  std::wstring folder = Utf8ToWide(FINGRAIL_SCREENSHOTS);
  if (!folder.empty() && folder[0] == L'/') folder = L"Z:" + folder;
  // The parent is created first, one level at a time.
  CreateFolder(FolderOf(folder));
  CreateFolder(folder);
  const std::wstring path = folder + L"/" + name + L".png";
  return WriteFileAtomically(path, EncodePng(picture.width, picture.height, picture.rgb)) ? path : std::wstring();
}

namespace {

void SetDpi(MainWindow& window, int dpi) {
  RECT r;
  GetWindowRect(window.hwnd(), &r);
  // The same DPI goes on both axes, and the current window rectangle is passed, so the window
  // rescales where it stands.
  SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
}

}  // namespace

bool SaveAtBothDpis(MainWindow& window, const std::wstring& name) {
  bool saved = true;
  for (int dpi : {96, 144}) {
    SetDpi(window, dpi);
    // 96 DPI gives scale 2 and 1280×800; 144 DPI gives scale 3 and 1920×1200.
    const int scale = dpi / 48;
    // SavePng runs before `saved` is tested, so the second DPI is still written after the first
    // fails.
    saved = !SavePng(Render(window, 1280 * scale / 2, 800 * scale / 2), name + L"-" + std::to_wstring(dpi) + L"dpi")
                 .empty() &&
            saved;
  }
  SetDpi(window, 96);
  Render(window, 1280, 800);
  return saved;
}

bool SaveAtSmallestSize(MainWindow& window, const std::wstring& name) {
  bool saved = true;
  // A 960×600 window leaves this much for its client area (borders and title bar).
  constexpr int kWidth = 944, kHeight = 561;
  for (int dpi : {96, 144}) {
    SetDpi(window, dpi);
    // 944×561 at 96 DPI; at 144 DPI, 944*144/96 = 1416 and 561*144/96 = 841 after integer
    // division.
    saved = !SavePng(Render(window, kWidth * dpi / 96, kHeight * dpi / 96),
                     name + L"-small-" + std::to_wstring(dpi) + L"dpi")
                 .empty() &&
            saved;
  }
  SetDpi(window, 96);
  Render(window, 1280, 800);
  return saved;
}

}  // namespace fg::testing
