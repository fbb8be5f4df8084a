/*
 * Keeps copies of drawn key cells as bitmaps found by a text key, and tells whether a paint
 * reached every pixel it may keep. KeyCellCache owns one memory DC, made on first use, and selects
 * each entry's bitmap into it only while copying in or out, so no bitmap stays selected between
 * calls. `clock_` stamps every Show and Keep, and the entry with the smallest stamp is evicted
 * first.
 */
#include "apps/fingrail/ui/key_cell_cache.h"

namespace fg {

bool WhollyPainted(HDC dc, const RECT& rect) {
  GdiObject clip(CreateRectRgn(0, 0, 0, 0));
  const int has = GetClipRgn(dc, static_cast<HRGN>(clip.get()));
  // 0 means the DC has no clip region, so every pixel is painted; an error counts as not painted;
  // otherwise the rectangle minus the clip must be empty.
  if (has == 0) return true;
  if (has < 0) return false;
  GdiObject outside(CreateRectRgnIndirect(&rect));
  return CombineRgn(static_cast<HRGN>(outside.get()), static_cast<HRGN>(outside.get()), static_cast<HRGN>(clip.get()),
                    RGN_DIFF) == NULLREGION;
}

KeyCellCache::~KeyCellCache() {
  entries_.clear();  // the bitmaps go before the DC they were last selected into
  if (dc_) DeleteDC(dc_);
}

HDC KeyCellCache::Dc() {
  if (!dc_) dc_ = CreateCompatibleDC(nullptr);
  return dc_;
}

bool KeyCellCache::Show(const std::wstring& key, HDC dc, const RECT& at) {
  const auto found = entries_.find(key);
  if (found == entries_.end() || !Dc()) return false;
  Entry& entry = found->second;
  entry.used = ++clock_;
  const HGDIOBJ old = SelectObject(dc_, entry.bitmap.get());
  const bool ok = BitBlt(dc, at.left, at.top, entry.size.cx, entry.size.cy, dc_, 0, 0, SRCCOPY) != 0;
  SelectObject(dc_, old);
  return ok;
}

void KeyCellCache::Keep(const std::wstring& key, HDC source, const RECT& from) {
  const SIZE size = {from.right - from.left, from.bottom - from.top};
  if (size.cx <= 0 || size.cy <= 0 || !Dc()) return;
  // Only a new key makes room, found by a linear scan for the smallest stamp; replacing a key
  // already kept evicts nothing.
  if (entries_.size() >= capacity_ && !entries_.count(key)) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.used < oldest->second.used) oldest = it;
    }
    entries_.erase(oldest);
  }
  GdiObject bitmap(CreateCompatibleBitmap(source, size.cx, size.cy));
  if (!bitmap.get()) return;
  const HGDIOBJ old = SelectObject(dc_, bitmap.get());
  const bool copied = BitBlt(dc_, 0, 0, size.cx, size.cy, source, from.left, from.top, SRCCOPY) != 0;
  SelectObject(dc_, old);
  if (!copied) return;
  Entry& entry = entries_[key];
  entry.bitmap = std::move(bitmap);
  entry.size = size;
  entry.used = ++clock_;
}

}  // namespace fg
