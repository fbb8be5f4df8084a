#include "apps/fingrail/ui/file_dialogs.h"

#include <shobjidl.h>

namespace fg {
namespace {

// The dialog is a COM object; the GUI thread joins the apartment once and stays for the process.
void EnsureCom() {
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

std::optional<std::wstring> RunOpenDialog(HWND owner, FILEOPENDIALOGOPTIONS extra, const COMDLG_FILTERSPEC* type) {
  EnsureCom();
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.p)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.p->GetOptions(&options);
  dialog.p->SetOptions(options | FOS_FORCEFILESYSTEM | extra);
  if (type) dialog.p->SetFileTypes(1, type);
  if (FAILED(dialog.p->Show(owner))) return std::nullopt;  // cancelled too
  ComPtr<IShellItem> item;
  if (FAILED(dialog.p->GetResult(&item.p))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return std::nullopt;
  std::wstring result(path);
  CoTaskMemFree(path);
  return result;
}

}  // namespace

std::optional<std::wstring> ChooseFolderWithDialog(HWND owner) { return RunOpenDialog(owner, FOS_PICKFOLDERS, nullptr); }

std::optional<std::wstring> ChooseFileWithDialog(HWND owner, const wchar_t* type_name, const wchar_t* pattern) {
  const COMDLG_FILTERSPEC type = {type_name, pattern};
  return RunOpenDialog(owner, FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, &type);
}

}  // namespace fg
