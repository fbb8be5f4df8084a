// Texts of the text table that several pages and the window show in the same words.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_
#define FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_

namespace fg {

inline constexpr int kTextProgramName = 2000;
inline constexpr int kTextToRegistration = 2157;
inline constexpr int kTextUsb = 2530;
inline constexpr int kTextBluetooth = 2531;
inline constexpr int kTextCancel = 2542;
inline constexpr int kTextFirmwareType = 2805;
inline constexpr int kTextRegisterFirst = 3225;
inline constexpr int kTextIgnored = 3305;
inline constexpr int kTextNoBootloaderHelp = 3822;

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_
