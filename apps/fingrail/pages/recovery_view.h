// The recovery page of the settings: the settings reset of the selected keyboard as eight steps whose
// progress is stored per keyboard, unlocked by typing the keyboard's name; the four writes among
// them are handed to the firmware page.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_RECOVERY_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_RECOVERY_VIEW_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/page_buttons.h"
#include "firmware/flashing/flash_flow.h"
#include "firmware/shelf/shelf.h"

namespace fg {

inline constexpr int kRecoveryNameFieldId = 3301;

struct RecoveryPageContext {
  std::wstring firmware_folder;
  std::function<void()> show_firmware;
  // Hands one write to the firmware page (behind any write in progress).
  std::function<void(const WriteJob&)> write_job;
};

class RecoveryView : public PageView {
 public:
  RecoveryView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, RecoveryPageContext context);

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;

  // A write job ended on the firmware page: a written result of the handed job completes its step.
  void OnJobEnd(const JobEnd& end);

  bool unlocked() const { return unlocked_; }
  HWND name_field() const { return name_field_; }
  const std::optional<std::pair<int, WriteJob>>& pending_step() const { return pending_; }
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }
  RECT ButtonRect(const std::wstring& text, size_t nth = 0) const;

 private:
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);
  int PaintSteps(HDC dc, int x, int y, int right);
  void CompletePendingStep(const JobEnd& end);
  void Run(int action);
  // The image a write step (2..5) writes for the keyboard, if the shelf has one.
  std::optional<ShelfImage> ImageForStep(const LogicalKeyboard& keyboard, int step);
  // The keyboard, its stored steps and the images of its write steps, read when the page is shown
  // or something changed; a repaint reads nothing.
  void Load();

  RecoveryPageContext context_;
  std::unique_ptr<FirmwareShelf> shelf_;
  std::optional<LogicalKeyboard> keyboard_;
  std::vector<int> stored_;
  std::optional<ShelfImage> step_images_[6];  // by step; 2..5 used
  bool unlocked_ = false;
  bool asking_start_over_ = false;  // the start over waits for its confirmation
  std::wstring error_;
  std::optional<std::pair<int, WriteJob>> pending_;
  HWND name_field_ = nullptr;
  PageButtons<int> buttons_;
  std::vector<std::wstring> drawn_;
  int scroll_ = 0;
  int content_height_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_RECOVERY_VIEW_H_
