// The Japanese practice's input field: a window of its own that only takes keyboard focus and the
// input method's messages. It keeps no text: what was committed comes from result strings, the
// composition from composition strings, and characters typed with the input method off from
// WM_CHAR, each handed to its listener. No control's own way of showing a composition is involved.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_IME_FIELD_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_IME_FIELD_H_

#include <windows.h>

#include <optional>
#include <string>

namespace fg {

class ImeFieldListener {
 public:
  virtual void OnImeStart() = 0;
  virtual void OnImeComposition(const std::optional<std::u16string>& result,
                                const std::optional<std::u16string>& composition) = 0;
  virtual void OnImeEnd() = 0;
  virtual void OnImeCandidateOpen() = 0;
  // Any other candidate notification: the input method reports its candidate windows.
  virtual void OnImeCandidateNotice() = 0;
  virtual void OnFieldText(const std::u16string& text) = 0;
  virtual void OnFieldBackspace() = 0;
  // A key the page acts on (Escape); true when it did.
  virtual bool OnFieldKey(UINT vk) = 0;

 protected:
  ~ImeFieldListener() = default;
};

class ImeField {
 public:
  ImeField() = default;
  ~ImeField();
  ImeField(const ImeField&) = delete;
  ImeField& operator=(const ImeField&) = delete;

  // Creates the window under `owner` when it is missing (or was destroyed with its owner).
  void Ensure(HWND owner, HINSTANCE instance, int id, ImeFieldListener* listener);
  HWND hwnd() const { return hwnd_; }
  void Move(int x, int y) const;
  // Focus, the input method opened in full-shape hiragana.
  void FocusOpen() const;
  // Gives the focus back to `owner` when the field has it.
  void Release(HWND owner) const;
  // Ends an open composition without committing it, through the input method.
  void CancelComposition() const;
  // Cancels any composition and gives the focus back to the owner; from inside the field's own
  // message handling (a commit that ended the round) it happens once that message is done.
  void Settle();
  // The input method is open and converting (native mode).
  bool OpenNative() const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  ImeFieldListener* listener_ = nullptr;
  char16_t high_surrogate_ = 0;
  int handling_ = 0;  // depth of the field's own messages being handled
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_IME_FIELD_H_
