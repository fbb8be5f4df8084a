#include "firmware/flashing/drive_check.h"

#include "platform/files.h"

namespace fg {

DriveCheck CheckRootShape(const std::wstring& root) {
  if (root.empty()) return {false, "no_root"};
  if (!IsAbsolutePath(root)) return {false, "relative_root"};
  return {true, ""};
}

}  // namespace fg
