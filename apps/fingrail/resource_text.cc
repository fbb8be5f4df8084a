/*
 * Copies a module's RCDATA resource byte for byte into a std::string, with no decoding or checks
 * on its content.
 */
#include "apps/fingrail/resource_text.h"

namespace fg {

std::string LoadResourceText(HINSTANCE instance, int id) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::string();
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  // A failed load, a failed lock and a zero size all give the same empty string as a missing
  // resource.
  if (bytes == nullptr || size == 0) return std::string();
  return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace fg
