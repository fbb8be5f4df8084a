// The keyboards page of the settings: registered keyboards with their settings, the return
// confirmations in progress and the connected devices with their registration step. What it
// decides lives in KeyboardsPageModel; the view draws a display list and routes clicks to it.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_KEYBOARDS_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_KEYBOARDS_VIEW_H_

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"
#include "devices/keyboards_page_model.h"
#include "platform/text_ids.h"

namespace fg {

class KeyboardsView : public PageView {
 public:
  KeyboardsView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, ConnectedKeyboards& keyboards);
  ~KeyboardsView() override;

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;

  // After a scan: the rows follow it.
  void OnSnapshot();
  // A key on the settings page: the row of its device shows that a key arrived.
  void OnKeystroke(DeviceHandle device);
  // Registrations changed (here or elsewhere): the main window reloads attribution.
  std::function<void()> registrations_changed;
  // Picks a .keymap file; none when the user cancels.
  std::function<std::optional<std::wstring>(HWND)> choose_keymap_file;

  // What tests click: the hit area of the first button whose text is `text`, drawn in the last
  // paint (empty when none); and every text drawn.
  RECT ButtonRect(const std::wstring& text, size_t nth = 0) const;
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }
  HWND name_field() const { return name_field_; }
  HWND memo_field() const { return memo_field_; }
  const KeyboardsPageModel& model() const { return model_; }

 private:
  enum class Act {
    kChooseKeyboard, kNewKeyboard, kRegister, kSide, kConfirmName, kCancel, kCloseConfirmation, kMoveRight,
    kUse, kOpenSettings, kAskDelete, kDelete, kCancelDelete, kSaveName, kSaveMemo, kFirmware, kFolded, kEncoder,
    kNiceView, kCloseSettings, kChooseKeymap, kDefaultKeymap, kRecommendedKeymap,
  };
  struct Hit {
    Hit(RECT r, Act a, size_t row_index = 0, int64_t keyboard = 0, int choice = 0)
        : rect(r), act(a), row(row_index), id(keyboard), value(choice) {}
    RECT rect;
    Act act;
    size_t row;
    int64_t id;
    int value;
    int64_t endpoint = 0;  // the confirmation's, for moving a right half
    std::wstring text;
    // The device of a row's button, as drawn: a scan may re-sort the rows before the click.
    EndpointKind device_kind = EndpointKind::kUsbHid;
    std::string device;
  };

  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  std::wstring Compose(const PageText& text) const;
  int Line(HDC dc, const std::wstring& text, int x, int y, COLORREF colour);
  // A plain button, the step to take (accent) or a deletion (red).
  enum class Look { kPlain, kStep, kDanger };
  int Button(HDC dc, const std::wstring& text, int& x, int y, Hit hit, Look look = Look::kPlain);
  int PaintCard(HDC dc, const KeyboardCard& card, int x, int y);
  int PaintSettings(HDC dc, const LogicalKeyboard& keyboard, int x, int y);
  int PaintConfirmations(HDC dc, int x, int y);
  int PaintRow(HDC dc, size_t index, int x, int y);
  // The buttons that act on one device row.
  static bool ActsOnRow(Act act);
  void Run(const Hit& clicked);
  // The status line, when it belongs to one of `acts` on keyboard `id`; returns the new bottom.
  int StatusHere(HDC dc, int x, int y, std::initializer_list<Act> acts, int64_t id);
  // The status line `above` below y unless it was drawn already this paint; the new bottom.
  int DrawStatus(HDC dc, int x, int y, int above = 0);
  void ClearStatus();
  void PlaceField(HDC dc, HWND field, int x, int y, int width);
  void Changed();

  ConnectedKeyboards& keyboards_;
  KeyboardsPageModel model_;
  std::vector<Hit> hits_;
  std::vector<std::wstring> drawn_;
  std::optional<int64_t> detail_keyboard_;
  std::optional<int64_t> delete_keyboard_;
  std::optional<size_t> naming_row_;
  std::optional<PageText> status_;
  // Where the action that set the status was taken: its line is drawn beside that button, in view.
  std::optional<std::pair<Act, int64_t>> status_at_;
  bool status_drawn_ = false;
  int scroll_ = 0;
  int content_height_ = 0;
  HWND name_field_ = nullptr;
  HWND memo_field_ = nullptr;
  bool name_placed_ = false;
  bool memo_placed_ = false;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_KEYBOARDS_VIEW_H_
