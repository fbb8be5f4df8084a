// Direct2D drawing into the window's off-screen GDI bitmap, with DirectWrite for text. The
// factories live as long as the main window; the render target is made again after a device loss.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_TEXT_RENDERER_H_
#define FINGRAIL_APPS_FINGRAIL_UI_TEXT_RENDERER_H_

#include <d2d1.h>
#include <dwrite.h>
#include <windows.h>
#include <wrl/client.h>

namespace fg {

// A GDI colour (0x00BBGGRR) for Direct2D.
inline D2D1_COLOR_F ToD2D(COLORREF c, float alpha = 1.0f) {
  return D2D1::ColorF(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, alpha);
}

class TextRenderer {
 public:
  TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool ok() const { return d2d_ && dwrite_; }
  // Binds the target to `dc` and `rect`, begins drawing with the origin at the rectangle's
  // top-left corner. False for an empty rectangle or when binding fails.
  bool Begin(HDC dc, const RECT& rect) { return Begin(dc, rect, {rect.left, rect.top}); }
  // The same, drawing what lies at `corner` in client coordinates at the rectangle's corner: for
  // drawing part of a page into a bitmap of its own.
  bool Begin(HDC dc, const RECT& rect, POINT corner);
  // Ends drawing; a lost device releases the target so the next Begin makes a new one.
  void End();

  ID2D1DCRenderTarget* target() const { return target_.Get(); }
  // The transform that maps client coordinates onto the bound rectangle.
  const D2D1::Matrix3x2F& origin() const { return origin_; }
  IDWriteFactory* dwrite() const { return dwrite_.Get(); }
  ID2D1Factory* d2d() const { return d2d_.Get(); }

 private:
  Microsoft::WRL::ComPtr<ID2D1Factory> d2d_;
  Microsoft::WRL::ComPtr<IDWriteFactory> dwrite_;
  Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> target_;
  D2D1::Matrix3x2F origin_ = D2D1::Matrix3x2F::Identity();
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_TEXT_RENDERER_H_
