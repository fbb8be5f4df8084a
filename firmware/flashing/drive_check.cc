/*
 * Checks a drive root just before a write: first that the path is usable at all, then that
 * INFO_UF2.TXT and CURRENT.UF2 still say what they said when the conditions were judged.
 * ReadDriveFiles gathers both files into one DriveFiles. RecheckDriveFiles reads them again and
 * compares every field with the expected copy.
 */
#include "firmware/flashing/drive_check.h"

#include "devices/info_uf2.h"
#include "platform/files.h"
#include "uf2/image_map.h"
#include "uf2/uf2_image.h"

namespace fg {

DriveCheck CheckRootShape(const std::wstring& root) {
  if (root.empty()) return {false, "no_root"};
  if (!IsAbsolutePath(root)) return {false, "relative_root"};
  return {true, ""};
}

DriveFiles ReadDriveFiles(const std::wstring& root) {
  DriveFiles files;
  // Any read status other than kOk leaves the five info fields empty. A recheck then passes only
  // against an expectation whose fields are empty too.
  const FileBytes info = ReadWholeFile(JoinPath(root, L"INFO_UF2.TXT"), kMaxInfoUf2Bytes);
  if (info.status == ReadStatus::kOk) {
    const BootloaderFacts facts = ReadInfoUf2(info.bytes);
    files.version = facts.version;
    files.model = facts.model;
    files.board_id = facts.board_id;
    files.softdevice = facts.softdevice;
    files.date = facts.date;
  }
  const FileBytes current = ReadWholeFile(JoinPath(root, L"CURRENT.UF2"), kMaxCurrentUf2Bytes);
  // An empty CURRENT.UF2 counts the same as an unreadable one: has_current stays false and the
  // role stays kUnknown.
  if (current.status == ReadStatus::kOk && !current.bytes.empty()) {
    files.has_current = true;
    files.current_role = ClassifyContent(FlattenImage(BuildImageMap(ParseUf2(current.bytes))));
  }
  return files;
}

DriveCheck RecheckDriveFiles(const std::wstring& root, const DriveFiles& expected) {
  const DriveFiles now = ReadDriveFiles(root);
  if (now.version != expected.version || now.model != expected.model || now.board_id != expected.board_id ||
      now.softdevice != expected.softdevice || now.date != expected.date) {
    return {false, "info_changed"};
  }
  if (now.has_current != expected.has_current || now.current_role != expected.current_role) {
    return {false, "current_changed"};
  }
  return {true, ""};
}

}  // namespace fg
