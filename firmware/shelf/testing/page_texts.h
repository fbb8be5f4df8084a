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
        {2523, L"左手側"},     {2524, L"右手側"},       {2533, L"なし"},    {3742, L"bundle %1"},
        {3743, L"由来不明"},   {3744, L"settings_reset"}, {3759, L"書き込み"}, {3760, L"登録"},
    };
    const auto it = words.find(id);
    return it != words.end() ? it->second : L"<" + std::to_wstring(id) + L":%1|%2|%3>";
  };
}

}  // namespace fg::testing

#endif  // FINGRAIL_FIRMWARE_SHELF_TESTING_PAGE_TEXTS_H_
