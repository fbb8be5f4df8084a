// The side bar's page icons: thin line drawings on an 18-unit grid.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_TAB_ICONS_H_
#define FINGRAIL_APPS_FINGRAIL_UI_TAB_ICONS_H_

#include <d2d1.h>

namespace fg {

// Draws page `page`'s icon into the square `box` (client coordinates) with `brush`.
void DrawTabIcon(ID2D1RenderTarget* target, ID2D1Brush* brush, int page, const D2D1_RECT_F& box, float stroke);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_TAB_ICONS_H_
