// The texts the program carries as RCDATA resources (layout, outline, recommended keymap).
#ifndef FINGRAIL_APPS_FINGRAIL_RESOURCE_TEXT_H_
#define FINGRAIL_APPS_FINGRAIL_RESOURCE_TEXT_H_

#include <windows.h>

#include <string>

namespace fg {

inline constexpr int kResourceLayout = 300;
inline constexpr int kResourceRecommendedKeymap = 302;
inline constexpr int kResourceOutline = 303;

// The resource's bytes; empty when the module has no such resource.
std::string LoadResourceText(HINSTANCE instance, int id);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_RESOURCE_TEXT_H_
