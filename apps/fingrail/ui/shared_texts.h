// Texts of the text table that several pages and the window show in the same words.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_
#define FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_

namespace fg {

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_SHARED_TEXTS_H_
