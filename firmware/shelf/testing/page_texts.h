// A text lookup for the firmware pages' tests: the short words that appear inside composed lines
// as the program shows them, and every other text as "<id:%1|%2|%3>" so a test sees which text
// was chosen and what filled it.
#ifndef FINGRAIL_FIRMWARE_SHELF_TESTING_PAGE_TEXTS_H_
#define FINGRAIL_FIRMWARE_SHELF_TESTING_PAGE_TEXTS_H_

#include <map>
#include <string>

#include "platform/text_format.h"

namespace fg::testing {

inline TextLookup PageTexts() {
  return [](int id) -> std::wstring {
    static const std::map<int, std::wstring> words = {
        {kTextLeftSide, L"左手側"},          {kTextRightSide, L"右手側"},
        {kTextNone, L"なし"},                {kTextBundleOrigin, L"bundle %1"},
        {kTextUnknownOrigin, L"由来不明"},   {kTextSettingsReset, L"settings_reset"},
        {kTextFlashKind, L"書き込み"},       {kTextRegistrationKind, L"登録"},
    };
    const auto it = words.find(id);
    return it != words.end() ? it->second : L"<" + std::to_wstring(id) + L":%1|%2|%3>";
  };
}

}  // namespace fg::testing

#endif  // FINGRAIL_FIRMWARE_SHELF_TESTING_PAGE_TEXTS_H_
