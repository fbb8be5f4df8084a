// Every user-visible sentence comes from the program's string table by number.
#ifndef FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_
#define FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_

#include <windows.h>

#include <string>

namespace fg {

// The text `id` with "%1".."%3" filled in; empty for a number without a text.
std::wstring LoadText(HINSTANCE instance, int id, const std::wstring& first = std::wstring(),
                      const std::wstring& second = std::wstring(), const std::wstring& third = std::wstring());

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_
