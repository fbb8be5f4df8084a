// Every user-visible sentence comes from the program's string table by number.
#ifndef FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_
#define FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_

#include <windows.h>

#include <string>

#include "platform/text_format.h"

namespace fg {

// The text `id` with "%1".."%3" filled in; empty for a number without a text.
std::wstring LoadText(HINSTANCE instance, TextId id, const std::wstring& first = std::wstring(),
                      const std::wstring& second = std::wstring(), const std::wstring& third = std::wstring());

// The text `id` as stored, placeholders unfilled, for logic that composes sentences itself.
std::wstring RawText(HINSTANCE instance, TextId id);
TextLookup RawTextLookup(HINSTANCE instance);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_TEXT_TABLE_H_
