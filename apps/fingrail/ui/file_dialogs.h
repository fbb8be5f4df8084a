// The system's file dialogs: open for a folder or for one existing file of one type, save for the
// JIS profile. Pages take these through their options so that tests can answer in their place;
// nothing when the user cancels.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_FILE_DIALOGS_H_
#define FINGRAIL_APPS_FINGRAIL_UI_FILE_DIALOGS_H_

#include <windows.h>

#include <optional>
#include <string>

namespace fg {

// A folder of the file system.
std::optional<std::wstring> ChooseFolderWithDialog(HWND owner);
// One existing file of the file system whose name matches `pattern` ("*.uf2"), the type shown as
// `type_name`.
std::optional<std::wstring> ChooseFileWithDialog(HWND owner, const wchar_t* type_name, const wchar_t* pattern);

// Where to write the JIS profile: "jis-profile.json" offered, and asked before a file is replaced.
std::optional<std::wstring> ChooseProfileFileWithDialog(HWND owner);

inline std::optional<std::wstring> ChooseKeymapFileWithDialog(HWND owner) {
  return ChooseFileWithDialog(owner, L"ZMK keymap", L"*.keymap");
}
inline std::optional<std::wstring> ChooseUf2FileWithDialog(HWND owner) {
  return ChooseFileWithDialog(owner, L"UF2", L"*.uf2");
}

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_FILE_DIALOGS_H_
