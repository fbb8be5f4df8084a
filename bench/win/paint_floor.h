// What Wine's Direct2D costs before a page draws anything: a DC render target bound to a bitmap of
// the page's size, cleared and ended. Pages are measured against it in the same run.
#ifndef FINGRAIL_BENCH_WIN_PAINT_FLOOR_H_
#define FINGRAIL_BENCH_WIN_PAINT_FLOOR_H_

#include <windows.h>
#include <d2d1.h>
#include <wrl/client.h>

#include <algorithm>

namespace fg::bench {

inline double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// The best of `repeats` binds, clears and end-draws over a `width` x `height` bitmap.
inline double BareFloorMs(int width, int height, int repeats) {
  Microsoft::WRL::ComPtr<ID2D1Factory> factory;
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf());
  const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96, 96);
  Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> target;
  factory->CreateDCRenderTarget(&properties, target.GetAddressOf());
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, bitmap);
  const RECT r = {0, 0, width, height};
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    const double start = NowMs();
    target->BindDC(dc, &r);
    target->BeginDraw();
    target->Clear(D2D1::ColorF(0.1f, 0.1f, 0.1f));
    target->EndDraw();
    best = std::min(best, NowMs() - start);
  }
  DeleteDC(dc);
  DeleteObject(bitmap);
  return best;
}

inline void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace fg::bench

#endif  // FINGRAIL_BENCH_WIN_PAINT_FLOOR_H_
