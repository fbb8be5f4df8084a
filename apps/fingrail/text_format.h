// The placeholder rule of the text table: "%1", "%2", "%3" are each replaced once, in that order,
// so an argument that itself holds "%2" is filled by the next argument.
#ifndef FINGRAIL_APPS_FINGRAIL_TEXT_FORMAT_H_
#define FINGRAIL_APPS_FINGRAIL_TEXT_FORMAT_H_

#include <string>

namespace fg {

std::wstring FillPlaceholders(std::wstring text, const std::wstring& first, const std::wstring& second,
                              const std::wstring& third);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_TEXT_FORMAT_H_
