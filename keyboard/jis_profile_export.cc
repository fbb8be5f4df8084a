#include "keyboard/jis_profile_export.h"

#include "keyboard/jis_profile_json.h"
#include "platform/files.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {

JisExportResult ExportJisProfile(const std::wstring& file, const std::string& text, const WholeFileWriter& write) {
  JisExportResult result;
  result.path = file;
  result.message = kTextNotExported;
  // A missing folder is not made: the user chose a place, and a typo must not create another.
  const std::wstring folder = FolderOf(file);
  if (text.empty() || file.empty() || folder.empty() || !IsFolder(folder) || IsFolder(file) || !write) return result;
  if (!write(result.path, text)) return result;
  result.ok = true;
  result.message = kTextExported;
  return result;
}

JisExportResult ExportJisProfile(const std::wstring& file, const std::string& text) {
  return ExportJisProfile(file, text, WriteFileAtomically);
}

}  // namespace fg
