// The name of the input method active for the keyboard, as the Japanese practice shows it.
#ifndef FINGRAIL_APPS_FINGRAIL_IME_NAME_H_
#define FINGRAIL_APPS_FINGRAIL_IME_NAME_H_

#include <string>

namespace fg {

// UTF-8; empty when there is no active text input processor or it cannot be asked.
std::string ActiveInputMethodName();

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_IME_NAME_H_
