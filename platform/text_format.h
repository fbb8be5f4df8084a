// The placeholder rule of the text table: "%1", "%2", "%3" are each replaced once, in that order,
// so an argument that itself holds "%2" is filled by the next argument.
#ifndef FINGRAIL_PLATFORM_TEXT_FORMAT_H_
#define FINGRAIL_PLATFORM_TEXT_FORMAT_H_

#include <functional>
#include <string>

#include "platform/text_ids.h"

namespace fg {

// A numbered text of the text table, placeholders unfilled. Logic that composes sentences takes
// one of these, so it runs without the program's resources.
using TextLookup = std::function<std::wstring(TextId id)>;

// The text `id` of `texts`, empty without a table.
inline std::wstring TextOf(const TextLookup& texts, TextId id) { return texts ? texts(id) : std::wstring(); }

std::wstring FillPlaceholders(std::wstring text, const std::wstring& first, const std::wstring& second,
                              const std::wstring& third);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_TEXT_FORMAT_H_
