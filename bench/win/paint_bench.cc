// Paints the on-screen keyboard of the recommended keymap into a 1920x1080 off-screen bitmap, as
// the practice page does every frame, and prints the mean time per paint.
#include <windows.h>

#include <cstdio>

#include "apps/fingrail/resource_text.h"
#include "apps/fingrail/ui/keyboard_painter.h"
#include "keyboard/binding_view.h"

int main() {
  using namespace fg;
  HINSTANCE self = GetModuleHandleW(nullptr);
  std::string error;
  // Every reader and parser reports into the same `error` string, and the `ok` flags are checked
  // only after the layout, outline, config and keymap steps have all run, so any one of them
  // failing ends the program with code 1.
  PhysicalLayout layout = ReadLayoutJson(LoadResourceText(self, kResourceLayout), &error);
  ReadOutlineJson(layout, LoadResourceText(self, kResourceOutline), &error);
  ApplyKeyboardConfig(layout, {false, "both", "{}"});
  const Keymap keymap = ParseKeymap(LoadResourceText(self, kResourceRecommendedKeymap));
  if (!layout.ok || !keymap.ok) return 1;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1920;
  // A negative height makes the DIB top-down, so row 0 of `bits` is the top of the 1920x1080
  // image; 32 bits gives one DWORD per pixel.
  info.bmiHeader.biHeight = -1080;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  // The screen DC is needed only to create the bitmap and memory DC; after the bitmap is selected
  // into `dc`, every paint lands in `bits`.
  ReleaseDC(nullptr, screen);
  SelectObject(dc, bitmap);

  TextRenderer renderer;
  KeyboardPainter painter;
  painter.Fit(layout, {0, 0, 1920, 1080});
  // Each position shows its layer-0 binding, with the tap label as the legend and the hold label
  // beneath it; position 13 is emphasized, as one highlighted key would be.
  const KeyVisualFunction visual = [&](unsigned p) {
    const BindingView view = BindingViewAt(keymap, 0, p);
    KeyVisual v;
    v.label = view.tap_label;
    v.sublabel = view.hold_label;
    v.emphasis = p == 13;
    return v;
  };
  const auto time = [&](const KeyVisualFunction& f, int paints) {
    // Three untimed paints come first, so the measured loop repeats work the painter and renderer
    // have already done once.
    for (int i = 0; i < 3; ++i) painter.Paint(dc, 96, f, renderer);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < paints; ++i) painter.Paint(dc, 96, f, renderer);
    QueryPerformanceCounter(&end);
    // Mean milliseconds per paint: for example, 30,000 ticks at 10,000,000 ticks per second is 3
    // ms, and over 20 paints that is 0.15 ms.
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart / paints;
  };
  // Blank visuals draw only the key shapes, so the gap between `shapes` and `ms` is what the
  // labels cost.
  const double shapes = time([](unsigned) { return KeyVisual{}; }, 20);
  const double ms = time(visual, 20);
  std::printf("keyboard paint 1920x1080: %.3f ms per paint (budget 4 ms, %.0f%% of it); shapes alone %.3f ms\n", ms,
              ms / 4.0 * 100, shapes);
  DeleteDC(dc);
  DeleteObject(bitmap);
  // If the painter kept no legends, the labelled paints drew no text, and the run fails with 1.
  return painter.legends().empty() ? 1 : 0;
}
