// Which image file names a manifest may use. The name is only ever compared with the names of the
// listed folder, never turned into a path; the rule is a second fence that refuses anything that
// could leave the folder or name a device if it ever were.
#ifndef FINGRAIL_FIRMWARE_SAFE_FILE_NAME_H_
#define FINGRAIL_FIRMWARE_SAFE_FILE_NAME_H_

#include <string>
#include <string_view>

namespace fg {

// 5 to 68 characters ending in ".uf2" in any case; before it a non-empty part that starts with a
// letter or digit and holds no ".."; only ASCII letters, digits, '_', '-' and '.'; and not a
// reserved Windows device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, in any case, with any ending).
bool IsSafeBundleFileName(std::string_view name);

// ASCII letters lower-cased, every other byte kept: how bundle names are compared.
std::string AsciiLower(std::string_view text);

// The name ends in ".uf2" in any letter case and has at least one character before it.
bool HasUf2Ending(std::string_view name);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SAFE_FILE_NAME_H_
