/*
 * Shows the shell's common item dialogs and returns the chosen path. Each public function fills
 * one RunDialog call with a dialog class, extra option flags, at most one file type and, for
 * saving, a suggested name. RunDialog creates the dialog, shows it modally over `owner` and turns
 * the chosen shell item into a file-system path, giving nothing on any failure or cancel.
 */
#include "apps/fingrail/ui/file_dialogs.h"

#include <shobjidl.h>

namespace fg {
namespace {

// The dialog is a COM object; the GUI thread joins the apartment once and stays for the process.
void EnsureCom() {
  // A function-local static, so CoInitializeEx runs once, on the first thread that opens a dialog;
  // its result is kept only so that the call is made.
  static const bool joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  (void)joined;
}

template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
};

// The open dialog, or the save dialog with `default_name` (whose options ask before a file is
// replaced).
template <typename Dialog>
std::optional<std::wstring> RunDialog(HWND owner, REFCLSID kind, FILEOPENDIALOGOPTIONS extra,
                                      const COMDLG_FILTERSPEC* type, const wchar_t* default_name = nullptr) {
  EnsureCom();
  ComPtr<Dialog> dialog;
  if (FAILED(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.p)))) return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.p->GetOptions(&options);
  // The dialog's own options are kept and FOS_FORCEFILESYSTEM is added, so only file-system items
  // can be picked, which GetDisplayName with SIGDN_FILESYSPATH below needs.
  dialog.p->SetOptions(options | FOS_FORCEFILESYSTEM | extra);
  if (type) dialog.p->SetFileTypes(1, type);
  if (default_name) dialog.p->SetFileName(default_name);
  if (FAILED(dialog.p->Show(owner))) return std::nullopt;  // cancelled too
  ComPtr<IShellItem> item;
  if (FAILED(dialog.p->GetResult(&item.p))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return std::nullopt;
  std::wstring result(path);
  // The shell allocated the path with the COM task allocator, so it is freed with CoTaskMemFree
  // once it has been copied.
  CoTaskMemFree(path);
  return result;
}

}  // namespace

std::optional<std::wstring> ChooseFolderWithDialog(HWND owner) {
  return RunDialog<IFileOpenDialog>(owner, CLSID_FileOpenDialog, FOS_PICKFOLDERS, nullptr);
}

std::optional<std::wstring> ChooseFileWithDialog(HWND owner, const wchar_t* type_name, const wchar_t* pattern) {
  const COMDLG_FILTERSPEC type = {type_name, pattern};
  return RunDialog<IFileOpenDialog>(owner, CLSID_FileOpenDialog, FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, &type);
}

std::optional<std::wstring> ChooseProfileFileWithDialog(HWND owner) {
  const COMDLG_FILTERSPEC type = {L"JSON", L"*.json"};
  return RunDialog<IFileSaveDialog>(owner, CLSID_FileSaveDialog, FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST, &type,
                                    L"jis-profile.json");
}

}  // namespace fg
