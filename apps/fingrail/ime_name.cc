/*
 * Asks the Text Services Framework for the active keyboard profile and returns its description as
 * UTF-8. It does so only when that profile is a text input processor rather than a plain layout;
 * otherwise the result is empty. COM is initialised for the call and uninitialised only when that
 * initialisation succeeded.
 */
#include "apps/fingrail/ime_name.h"

#include <windows.h>
#include <msctf.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "platform/utf.h"

namespace fg {

std::string ActiveInputMethodName() {
  using Microsoft::WRL::ComPtr;
  // The GUI thread is single-threaded apartment; a second initialisation only counts up.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string name;
  {
    // The inner block releases these interfaces before CoUninitialize below.
    ComPtr<ITfInputProcessorProfileMgr> manager;
    ComPtr<ITfInputProcessorProfiles> profiles;
    TF_INPUTPROCESSORPROFILE profile = {};
    // Each step runs only if the earlier ones succeeded; `profiles` is the same object queried for
    // a second interface.
    if (SUCCEEDED(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITfInputProcessorProfileMgr, reinterpret_cast<void**>(manager.GetAddressOf()))) &&
        SUCCEEDED(manager.As(&profiles)) &&
        SUCCEEDED(manager->GetActiveProfile(GUID_TFCAT_TIP_KEYBOARD, &profile)) &&
        profile.dwProfileType == TF_PROFILETYPE_INPUTPROCESSOR) {
      BSTR description = nullptr;
      if (SUCCEEDED(profiles->GetLanguageProfileDescription(profile.clsid, profile.langid, profile.guidProfile,
                                                             &description)) &&
          description) {
        name = WideToUtf8(std::wstring_view(description, SysStringLen(description)));
        SysFreeString(description);
      }
    }
  }
  // S_FALSE from a repeated initialisation also counts as success and is balanced here, while a
  // failure such as a different apartment mode is not.
  if (SUCCEEDED(init)) CoUninitialize();
  return name;
}

}  // namespace fg
