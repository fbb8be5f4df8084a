// Pixels of keyboard cells kept between paints, found by a description of everything that decides
// them. Under Wine a Direct2D draw of even one small key costs tens of milliseconds, a copy of kept
// pixels a few microseconds: a keystroke only changes keys to looks they had before.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_KEY_CELL_CACHE_H_
#define FINGRAIL_APPS_FINGRAIL_UI_KEY_CELL_CACHE_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "apps/fingrail/ui/drawing.h"

namespace fg {

// Whether this paint reaches every pixel of `rect`: pixels outside the paint's clip hold an older
// picture and must not be kept.
bool WhollyPainted(HDC dc, const RECT& rect);

class KeyCellCache {
 public:
  explicit KeyCellCache(size_t capacity = 320) : capacity_(capacity) {}
  ~KeyCellCache();
  KeyCellCache(const KeyCellCache&) = delete;
  KeyCellCache& operator=(const KeyCellCache&) = delete;

  bool Has(const std::wstring& key) const { return entries_.count(key) != 0; }
  // Copies the pixels kept for `key` to `at` in `dc`; false when none are kept.
  bool Show(const std::wstring& key, HDC dc, const RECT& at);
  // Keeps a copy of `from` in `source` under `key`; the least recently shown entry makes room.
  void Keep(const std::wstring& key, HDC source, const RECT& from);
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    GdiObject bitmap;
    SIZE size = {};
    uint64_t used = 0;
  };
  HDC Dc();

  size_t capacity_;
  std::unordered_map<std::wstring, Entry> entries_;
  HDC dc_ = nullptr;
  uint64_t clock_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_KEY_CELL_CACHE_H_
