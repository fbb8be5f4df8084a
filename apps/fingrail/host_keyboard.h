// The key translator's view of the Windows keyboard layout active on this thread.
#ifndef FINGRAIL_APPS_FINGRAIL_HOST_KEYBOARD_H_
#define FINGRAIL_APPS_FINGRAIL_HOST_KEYBOARD_H_

#include "keyboard/key_translator.h"

namespace fg {

// `live_modifier_state` false leaves out the query whether a modifier is held now, so tests
// driving the window with synthetic keystrokes are not second-guessed by the real keyboard.
HostKeyboard WindowsHostKeyboard(bool live_modifier_state);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_HOST_KEYBOARD_H_
