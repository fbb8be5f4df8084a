// What the window hands the practice page besides what every page gets: the keystrokes it counted,
// its own key messages, the practice timer, activation and the input language, and the region a
// paint is limited to. The window knows the practice page only through this.
#ifndef FINGRAIL_APPS_FINGRAIL_PRACTICE_INPUT_H_
#define FINGRAIL_APPS_FINGRAIL_PRACTICE_INPUT_H_

#include <windows.h>

#include <string>

#include "keyboard/key_translator.h"
#include "practice/round/practice_engine.h"

namespace fg {

class PracticeInput {
 public:
  virtual ~PracticeInput() = default;
  // A counted keystroke of the selected keyboard (endpoint kind kEndpointUsb or kEndpointBle).
  virtual void OnKey(const KeyEvent& e, int endpoint_kind) = 0;
  virtual void OnLayerSignal(int number, bool down) = 0;
  // The reason of the last ignored keystroke ("" when the last one counted).
  virtual void ShowIgnored(const std::wstring& line) = 0;
  // The window's own key messages; true when the key was used.
  virtual bool OnKeyDown(UINT vk) = 0;
  // The practice timer.
  virtual void Tick() = 0;
  // The window lost activation.
  virtual void Deactivated() = 0;
  // The window closes: a running round ends.
  virtual void Leave() = 0;
  virtual void InputLanguageChanged() = 0;
  // The region a paint is limited to (owned by the caller, valid during the paint); none for all.
  virtual void set_clip(HRGN region) = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PRACTICE_INPUT_H_
