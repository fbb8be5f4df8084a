#include "apps/fingrail/ui/text_renderer.h"

namespace fg {

TextRenderer::TextRenderer() {
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d_.GetAddressOf());
  DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                      reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
}

bool TextRenderer::Begin(HDC dc, const RECT& rect, POINT corner) {
  if (!d2d_ || rect.right <= rect.left || rect.bottom <= rect.top) return false;
  if (!target_) {
    // 96 DPI so that one unit is one pixel: callers scale lengths themselves.
    const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE),
        96.0f, 96.0f);
    if (FAILED(d2d_->CreateDCRenderTarget(&properties, target_.GetAddressOf()))) return false;
  }
  if (FAILED(target_->BindDC(dc, &rect))) return false;
  target_->BeginDraw();
  // Callers draw in client coordinates; the target's own origin is the rectangle's corner.
  origin_ = D2D1::Matrix3x2F::Translation(static_cast<float>(-corner.x), static_cast<float>(-corner.y));
  target_->SetTransform(origin_);
  return true;
}

void TextRenderer::End() {
  if (!target_) return;
  if (target_->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) target_.Reset();
}

}  // namespace fg
