// The one dark colour scheme, as Win32 COLORREF values (0x00BBGGRR).
#ifndef FINGRAIL_APPS_FINGRAIL_UI_PALETTE_H_
#define FINGRAIL_APPS_FINGRAIL_UI_PALETTE_H_

#include <windows.h>

namespace fg::palette {

inline constexpr COLORREF kPageBackground = 0x1E1E1E;
inline constexpr COLORREF kKeyFace = 0x262525;  // also the side bar and the status band
inline constexpr COLORREF kKeyOutline = 0x454545;
inline constexpr COLORREF kSeparator = 0x333333;
inline constexpr COLORREF kPrimaryText = 0xD4D4D4;
inline constexpr COLORREF kSecondaryText = 0x9D9D9D;
inline constexpr COLORREF kNeutralGrey = 0x9E948B;
inline constexpr COLORREF kAccent = 0x35E6A3;
inline constexpr COLORREF kRed = 0x4951F8;
inline constexpr COLORREF kGreen = 0x50B93F;
inline constexpr COLORREF kWhite = 0xFFFFFF;

inline constexpr COLORREF kTabText = 0xC8C8C8;
inline constexpr COLORREF kTabCurrent = 0x3D3737;
inline constexpr COLORREF kTabHover = 0x2E2D2A;
inline constexpr COLORREF kChosenFace = 0x3D3737;  // #37373D
inline constexpr COLORREF kFieldFace = 0x2D2D2D;  // the inside of an edit box

}  // namespace fg::palette

#endif  // FINGRAIL_APPS_FINGRAIL_UI_PALETTE_H_
