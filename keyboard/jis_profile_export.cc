#include "keyboard/jis_profile_export.h"

#include "keyboard/jis_profile_json.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr int kTextExported = 3648;
constexpr int kTextNotExported = 3649;

}  // namespace

JisExportResult ExportJisProfile(const std::wstring& folder, const std::string& text, const WholeFileWriter& write) {
  JisExportResult result;
  result.path = JoinPath(folder, Utf8ToWide(kJisProfileFileName));
  result.message = kTextNotExported;
  // A missing folder is not made: the user chose a place, and a typo must not create another.
  if (text.empty() || folder.empty() || !IsFolder(folder) || !write) return result;
  if (!write(result.path, text)) return result;
  result.ok = true;
  result.message = kTextExported;
  return result;
}

JisExportResult ExportJisProfile(const std::wstring& folder, const std::string& text) {
  return ExportJisProfile(folder, text, WriteFileAtomically);
}

}  // namespace fg
