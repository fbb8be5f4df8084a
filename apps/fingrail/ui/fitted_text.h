// Text that fits its box: a legend wider than its key is drawn smaller, and one that would have to
// become too small to read loses its middle to "…", so no legend spills over its neighbours.
// Measuring costs more than drawing, so each text is measured once per box size and format.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_FITTED_TEXT_H_
#define FINGRAIL_APPS_FINGRAIL_UI_FITTED_TEXT_H_

#include <dwrite.h>
#include <wrl/client.h>

#include <string>
#include <unordered_map>

namespace fg {

class FittedText {
 public:
  // The laid-out text for a box of `width` × `height`, in `format` or smaller; null when DirectWrite
  // cannot lay it out. Valid until Clear.
  IDWriteTextLayout* Layout(IDWriteFactory* dwrite, const std::wstring& text, IDWriteTextFormat* format, float width,
                            float height);
  // Formats or sizes changed: nothing measured before applies.
  void Clear() { layouts_.clear(); }
  size_t size() const { return layouts_.size(); }

 private:
  std::unordered_map<std::wstring, Microsoft::WRL::ComPtr<IDWriteTextLayout>> layouts_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_FITTED_TEXT_H_
