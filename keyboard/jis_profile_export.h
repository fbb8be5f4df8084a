// Writing the profile to the file the user chose ("jis-profile.json" by default): whole or not at
// all, so a folder that fills up or disappears during the write keeps whatever file it held before.
#ifndef FINGRAIL_KEYBOARD_JIS_PROFILE_EXPORT_H_
#define FINGRAIL_KEYBOARD_JIS_PROFILE_EXPORT_H_

#include <functional>
#include <string>

#include "platform/text_ids.h"

namespace fg {

// Writes a whole file or leaves the target as it was; the program's is WriteFileAtomically.
using WholeFileWriter = std::function<bool(const std::wstring& path, const std::string& bytes)>;

struct [[nodiscard]] JisExportResult {
  bool ok = false;
  std::wstring path;  // the file written, or the one that could not be written
  TextId message = {};   // kTextExported "%1に書き出しました。" or kTextNotExported "%1に書き出せませんでした。", %1 = path
};

// `text` is WriteJisProfile's; an empty text (writing the JSON failed) is never written, nor a file
// whose folder is not there.
JisExportResult ExportJisProfile(const std::wstring& file, const std::string& text, const WholeFileWriter& write);
JisExportResult ExportJisProfile(const std::wstring& file, const std::string& text);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PROFILE_EXPORT_H_
