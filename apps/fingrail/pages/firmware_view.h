// The firmware page: imports bundles and single images, shows per keyboard and side what the
// program wrote and what the half holds, lists the shelf, offers the writes, shows the history, and
// leads through one write job at a time (the flow itself lives in the window and outlives the page).
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_FIRMWARE_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_FIRMWARE_VIEW_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/page_buttons.h"
#include "firmware/flashing/flash_flow.h"
#include "firmware/flashing/flash_history.h"
#include "firmware/shelf/firmware_import.h"
#include "firmware/shelf/side_summary.h"
#include "firmware/shelf/shelf.h"
#include "platform/text_format.h"

namespace fg {

struct FirmwarePageContext {
  FlashFlow* flow = nullptr;  // null without a database
  std::wstring firmware_folder;
  std::wstring logs_folder;
  // The choosers; tests replace them. They return nothing when the user cancels.
  std::function<std::optional<std::wstring>(HWND)> choose_folder;
  std::function<std::optional<std::wstring>(HWND)> choose_uf2;
  // Shows the keyboards page of the settings.
  std::function<void()> show_registration;
  // The wait for the bootloader began: the window hands the flow what its last scan saw.
  std::function<void()> waiting_began;
};

class FirmwareView : public PageView {
 public:
  FirmwareView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, FirmwarePageContext context);

  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;

  // The jobs of one write request: the bundle's right image first when the right half needs it.
  void RequestWrite(int64_t image, int64_t keyboard, Side side);
  // Queues the jobs behind any job in progress; a new first job starts with the Studio choice unmade.
  void StartJobs(const std::vector<WriteJob>& jobs);
  // A job ended (written, refused or stopped): the page reads what it shows again.
  void OnJobEnd();

  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }
  // The first button drawn with this text; empty when there is none.
  RECT ButtonRect(const std::wstring& text) const;
  std::optional<ButtonStyle> ButtonStyleOf(const std::wstring& text) const;
  const std::wstring& message() const { return message_; }
  const std::optional<ImportOutcome>& import_outcome() const { return import_; }
  int scroll() const { return scroll_; }

 private:
  enum class Act {
    kWriteImage = 0,
    kAskDelete = 1,
    kDelete = 2,
    kCancelDelete = 3,
    kMarkGood = 4,
    kWritePrevious = 5,
    kWriteGood = 6,
    kImportFolder = 7,
    kImportUf2 = 8,
    kMoveKept = 9,
    kDropKept = 10,
    kToggleUnknown = 11,
    kRegister = 12,
    kWaitForBootloader = 13,
    kCancelJob = 14,
    kConfirmWarning = 15,
    kKeepStudio = 16,
    kWrite = 17,
    kClose = 18,
    kNext = 19,
    kMarkGoodResult = 20,
    kSkipReturn = 21,
    kConfirmSide = 22,
  };
  struct PageAction {
    Act act = Act::kWriteImage;
    int64_t image = 0;
    int64_t keyboard = 0;
    Side side = Side::kLeft;
    int extra = -1;
  };

  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);
  RECT Button(HDC dc, ButtonRow& row, const std::wstring& text, ButtonStyle style, PageAction action);
  void Run(const PageAction& action);

  int PaintImport(HDC dc, int x, int y, int right);
  int PaintKeyboards(HDC dc, int x, int y, int right);
  int PaintSide(HDC dc, const LogicalKeyboard& keyboard, const SideSummary& s, Side side, int x, int y, int right);
  int PaintShelf(HDC dc, int x, int y, int right);
  int PaintImageCard(HDC dc, const ShelfImage& image, int x, int y, int right);
  int PaintHistory(HDC dc, int x, int y, int right);
  int PaintJob(HDC dc, int x, int y, int right);
  int PaintStepBar(HDC dc, int x, int y, int right);
  int PaintJobSummary(HDC dc, int x, int y, int right);
  int PaintJobState(HDC dc, int x, int y, int right);
  int PaintCountdown(HDC dc, const std::wstring& text, int64_t limit, int x, int y, int right);

  // What the page shows without a job, read from the database when the page is shown, after an
  // action and after a job; a repaint (scrolling, the window uncovered) reads nothing.
  struct Shown {
    std::vector<LogicalKeyboard> keyboards;
    std::vector<std::pair<SideSummary, SideSummary>> sides;  // per keyboard: left, right
    std::vector<ShelfImage> images;
    std::vector<int64_t> referenced;
    std::optional<LogicalKeyboard> current;
    int spare[2] = {0, 0};  // unreferenced images per side
    std::vector<HistoryLine> history;
    bool incomplete = false;  // a list could not be read: said, never shown as empty
  };
  void Load();

  FirmwarePageContext context_;
  TextLookup texts_;
  Shown shown_;
  std::unique_ptr<FirmwareShelf> shelf_;
  std::optional<ImportOutcome> import_;
  std::optional<int64_t> pending_delete_;
  bool unknown_open_ = false;
  bool keep_studio_ = false;
  std::optional<uint64_t> studio_job_;  // the job the Studio choice was made for
  std::wstring message_;
  PageButtons<PageAction> buttons_;
  std::vector<std::wstring> drawn_;
  int scroll_ = 0;
  int content_height_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_FIRMWARE_VIEW_H_
