// The practice page: choose stage, filter and length, type the round on the on-screen keyboard's
// guidance, read the result. It owns the practice engine and the Japanese practice, and repaints
// after a keystroke only the keys and lines that changed.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_VIEW_H_

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/pages/ime_field.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/keyboard_painter.h"
#include "apps/fingrail/ui/text_renderer.h"
#include "platform/text_format.h"
#include "practice/progress/practice_recorder.h"
#include "practice/progress/session_queries.h"
#include "practice/round/japanese_practice.h"
#include "practice/round/practice_engine.h"
#include "storage/keyboard_registry.h"

namespace fg {

// What the window lends the page; everything is borrowed and outlives the page.
struct PracticeContext {
  const Keymap* keymap = nullptr;
  const PhysicalLayout* layout = nullptr;
  const TextCorpus* corpus = nullptr;
  TextRenderer* renderer = nullptr;
  std::string keymap_hash;
  std::string compat_fingerprint;
  std::function<std::optional<LogicalKeyboard>()> selected_keyboard;
  std::function<int64_t()> monotonic_ms;
  std::function<bool()> keyboard_connected;
  std::function<bool()> caps_lock_on;
  std::function<void()> forget_key_state;
  std::function<void()> open_keyboard_settings;
  std::function<void()> open_jis_plan;  // the keymap page's "JISで直す所"
  std::function<std::string()> ime_name;
};

inline constexpr int kImeFieldId = 4301;

class PracticeView : public PageView, public ImeFieldListener {
 public:
  PracticeView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, PracticeContext context);
  ~PracticeView() override;

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void SetActive(bool active) override;
  // The parts of the page a paint must cover; the window sets them before each paint (empty: all).
  // The region a paint is limited to (owned by the caller, valid during the paint); none for all.
  void set_clip(HRGN region) { clip_region_ = region; }
  // A timed round of `minutes` on that stage and filter, as the today page starts one; nothing
  // while a round runs.
  void StartTimed(int32_t stage, PracticeFilter filter, int32_t minutes, std::string topic = {});
  // Another keymap (or JIS confirmation): rounds are recorded under these from the next Reload.
  void SetKeymapIdentity(std::string keymap_hash, std::string compat_fingerprint) {
    context_.keymap_hash = std::move(keymap_hash);
    context_.compat_fingerprint = std::move(compat_fingerprint);
  }
  // Key cells drawn ahead or kept from earlier paints, and batches still to draw ahead.
  size_t kept_cells() const { return painter_.kept(); }
  size_t warming_left() const { return warming_.size(); }

  // A counted keystroke of the selected keyboard (endpoint kind 0 USB, 1 Bluetooth).
  void OnKey(const KeyEvent& e, int endpoint_kind);
  void OnLayerSignal(int number, bool down);
  // The reason of the last ignored keystroke ("" when the last one counted).
  void ShowIgnored(const std::wstring& line);
  // The window's own key messages; true when the key was used.
  bool OnKeyDown(UINT vk);
  // Timer 2.
  void Tick();
  // The window lost activation.
  void Deactivated();
  // The page is left, or the window closes: a running round ends.
  void Leave();
  void InputLanguageChanged();
  // The keyboard, keymap or settings changed: rebuild what depends on them.
  void Reload();

  // The input method seam: what the input field hands on, as the window's input method sends it;
  // GUI tests call these directly.
  void OnImeStart() override;
  void OnImeComposition(const std::optional<std::u16string>& result,
                        const std::optional<std::u16string>& composition) override;
  void OnImeEnd() override;
  void OnImeCandidateOpen() override;
  void OnImeCandidateNotice() override;
  void OnFieldText(const std::u16string& text) override;
  void OnFieldBackspace() override;
  bool OnFieldKey(UINT vk) override { return vk == VK_ESCAPE && OnKeyDown(VK_ESCAPE); }
  HWND ime_field() const { return field_.hwnd(); }

  const PracticeEngine& engine() const { return *engine_; }
  const JapanesePractice& japanese() const { return *japanese_; }
  int32_t stage() const { return stage_; }
  PracticeFilter filter() const { return filter_; }
  bool seconds_mode() const { return seconds_; }
  // Hit areas, valid after a paint; empty when not shown.
  RECT start_button() const { return start_button_; }
  RECT stop_button() const { return stop_button_; }
  RECT stage_button(int stage) const { return stage_buttons_[static_cast<size_t>(stage - 1)]; }
  RECT filter_button(PracticeFilter filter) const;
  RECT length_button() const { return length_button_; }
  RECT result_button(int i) const { return result_buttons_[static_cast<size_t>(i)]; }
  RECT register_button() const { return register_button_; }
  const std::vector<std::wstring>& legends() const { return painter_.legends(); }
  // The lines the page shows now, top to bottom, for tests and for what a screen reader would say.
  const std::vector<std::wstring>& shown_lines() const { return shown_; }
  // Where the last paint put item `i` of the running round's text; empty when it was not drawn.
  RECT jis_button() const { return jis_button_; }
  RECT item_rect(size_t i) const { return i < item_rects_.size() ? item_rects_[i] : RECT{}; }
  // The rectangles invalidated by the last keystroke.
  const std::vector<RECT>& last_invalidated() const { return invalidated_; }
  // The recent rounds of the same kind that the result's chart shows, oldest first.
  const std::vector<int32_t>& trend() const { return trend_; }

 private:
  struct KeyLook {
    bool emphasis = false;
    bool held = false;
    int flash = 0;  // 0 none, 1 correct, 2 wrong
    bool operator==(const KeyLook&) const = default;
  };

  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  TextLookup Lookup() const;
  void SetupEngine();
  void StartRound(bool repeat);
  void StartJapanese(int32_t stage, PracticeFilter filter, int64_t now, bool repeat);
  void EndJapanese();
  void RefreshFlags(bool repaint);
  void LoadTrend();
  std::array<KeyLook, 64> Looks() const;
  KeyVisual VisualFor(unsigned position) const;
  KeyVisual VisualFor(unsigned position, int layer, const KeyLook& look) const;
  // Plans drawing this round's keys ahead, in the looks a keystroke gives them, so a keystroke
  // copies kept pixels instead of drawing; WarmStep draws one batch.
  void PlanWarming();
  void WarmStep();
  int ShownLayer() const;
  // Repaints what a keystroke changed: the keys whose look changed and the lines of the round.
  void InvalidateAfterKey();
  // Invalidates the keys whose look differs from the last paint; true when there were any.
  bool InvalidateChangedKeys();
  void InvalidateAll();
  void Invalidate(const RECT& r);
  void InvalidateKey(unsigned position);
  // A key arrived at `position` (on its half) since the keyboard connected; nothing for none.
  void NoteHalf(std::optional<int> position);
  void PlaceField();
  // Moves the keyboard's top down below `content_bottom` when the page's lines reach into it.
  void KeepKeyboardBelow(int content_bottom);
  // After a commit: the next sentence of a timed round, or the round's end.
  void AfterCommit(JapanesePractice::TextOutcome outcome);

  void PaintIdle(HDC dc, int x, int y, int right);
  void PaintRunning(HDC dc, int x, int y, int right);
  void PaintJapanese(HDC dc, int x, int y, int right);
  void PaintResult(HDC dc, int x, int y, int right);
  void PaintKeyboard(HDC dc);
  void PaintTrend(HDC dc, const RECT& box);
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);
  // The line of a running round's figures with the stop button at its right.
  int RoundHeader(HDC dc, const std::wstring& text, int x, int y, int right);
  RECT Button(HDC dc, const std::wstring& text, int x, int y, COLORREF outline, bool filled = false,
              bool enabled = true);

  PracticeContext context_;
  std::unique_ptr<PracticeEngine> engine_;
  std::unique_ptr<JapanesePractice> japanese_;
  std::unique_ptr<PracticeRecorder> recorder_;
  std::optional<LogicalKeyboard> keyboard_;
  PracticeHooks hooks_;
  int32_t stage_ = 1;
  PracticeFilter filter_ = PracticeFilter::kAll;
  bool seconds_ = false;
  HintMode hint_mode_ = HintMode::kAlways;
  bool show_key_chars_ = true;
  bool overlay_layers_ = false;
  bool connected_ = false;
  bool caps_lock_ = false;
  int ticks_ = 0;
  bool left_key_seen_ = false;
  bool right_key_seen_ = false;
  bool other_keyboard_typed_ = false;
  std::wstring ignored_;
  std::vector<int32_t> trend_;
  bool japanese_result_ = false;
  bool japanese_running_ = false;
  TextId how_text_ = {}; // the instruction of the running Japanese round, decided at its start
  std::optional<int64_t> finished_at_ms_;  // when a keystroke last completed a round
  bool left_mid_round_ = false;  // a round was stopped by leaving the page; said until the next
  bool choice_not_saved_ = false;
  int closed_stage_clicked_ = 0;  // a closed stage the user clicked: why it is closed is said
  RECT jis_button_ = {};  // the last stage, filter or length choice did not reach the database

  KeyboardPainter painter_;
  GdiObject text_font_;
  GdiObject small_font_;
  GdiObject title_font_;
  ImeField field_;
  HRGN clip_region_ = nullptr;
  int32_t timed_minutes_ = 0;  // for the next round started
  std::string timed_topic_;    // likewise: the corpus tag of a suggested Japanese round
  struct WarmBatch {
    int layer = 0;
    KeyLook look;
    std::vector<unsigned> positions;
  };
  std::vector<WarmBatch> warming_;
  RECT keyboard_area_ = {};
  RECT round_band_ = {};  // text, progress, hint and ignored lines of a running round
  std::array<RECT, 6> stage_buttons_ = {};
  std::map<PracticeFilter, RECT> filter_buttons_;
  RECT start_button_ = {};
  RECT stop_button_ = {};
  RECT length_button_ = {};
  RECT register_button_ = {};
  std::array<RECT, 3> result_buttons_ = {};
  std::vector<std::wstring> shown_;
  std::vector<RECT> invalidated_;
  std::array<KeyLook, 64> painted_looks_ = {};
  std::vector<int> widths_;  // of the running round's items, at widths_dpi_
  // The advance of every UTF-16 unit of the items, one after the other, and where each item's
  // begin: text is drawn at exactly the places measured, so it never moves while the round runs.
  std::vector<int> advances_;
  std::vector<size_t> advance_start_;
  std::vector<RECT> item_rects_;
  int widths_dpi_ = 0;  // 0: to be measured
  int band_bottom_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_PRACTICE_VIEW_H_
