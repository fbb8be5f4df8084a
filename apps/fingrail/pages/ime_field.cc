/*
 * A hidden one-pixel child window takes keyboard and input-method messages and hands them to a
 * listener, so the page can draw text and composition itself. Ensure creates the window and passes
 * this object as the creation parameter. Proc stores that pointer in the window's user data and
 * routes each message to Handle, counting nesting in handling_. Settle, when called during that
 * handling, is posted back to the window and done later, outside the listener callback.
 */
#include "apps/fingrail/pages/ime_field.h"

#include <imm.h>

#include "platform/utf.h"

namespace fg {
namespace {

constexpr wchar_t kClassName[] = L"FingrailImeField";
// The private message that carries a deferred Settle.
constexpr UINT kSettleMessage = WM_APP + 41;

// The input method context of a window, released when it goes.
class ImeContext {
 public:
  // A context is asked for only when there is a window, and the destructor releases it against
  // that same window.
  explicit ImeContext(HWND hwnd) : hwnd_(hwnd), context_(hwnd ? ImmGetContext(hwnd) : nullptr) {}
  ~ImeContext() {
    if (context_) ImmReleaseContext(hwnd_, context_);
  }
  ImeContext(const ImeContext&) = delete;
  ImeContext& operator=(const ImeContext&) = delete;
  HIMC get() const { return context_; }

 private:
  HWND hwnd_;
  HIMC context_;
};

// The first call, with no buffer, returns the length in bytes. The second fills the string, which
// is then cut to the bytes actually read: 6 bytes become 3 wide characters. A zero or negative
// answer gives an empty string.
std::u16string ReadString(HIMC context, DWORD kind) {
  const LONG bytes = ImmGetCompositionStringW(context, kind, nullptr, 0);
  if (bytes <= 0) return {};
  std::wstring text(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
  const LONG read = ImmGetCompositionStringW(context, kind, text.data(), static_cast<DWORD>(bytes));
  text.resize(read > 0 ? static_cast<size_t>(read) / sizeof(wchar_t) : 0);
  return WideToUtf16(text);
}

// Several fields share one class, and the first registration's procedure serves them all.
void RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kClassName, &existing)) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

}  // namespace

ImeField::~ImeField() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Clearing the user data first means the destroy messages find no field and leave this object
    // alone.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void ImeField::Ensure(HWND owner, HINSTANCE instance, int id, ImeFieldListener* listener) {
  // The listener is replaced on every call, even when the window already exists.
  listener_ = listener;
  if (hwnd_ && IsWindow(hwnd_)) return;
  hwnd_ = nullptr;
  // A count left by a window destroyed while a message was being handled starts again at zero.
  handling_ = 0;
  if (owner == nullptr) return;
  RegisterClassOnce(instance, &ImeField::Proc);
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, owner,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
}

void ImeField::Move(int x, int y) const {
  if (hwnd_) MoveWindow(hwnd_, x, y, 1, 1, FALSE);
}

void ImeField::FocusOpen() const {
  if (!hwnd_) return;
  SetFocus(hwnd_);
  ImeContext context(hwnd_);
  if (context.get()) {
    ImmSetOpenStatus(context.get(), TRUE);
    ImmSetConversionStatus(context.get(), IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_NONE);
  }
}

void ImeField::Release(HWND owner) const {
  if (hwnd_ && owner && GetFocus() == hwnd_) SetFocus(owner);
}

void ImeField::CancelComposition() const {
  if (!hwnd_) return;
  ImeContext context(hwnd_);
  if (context.get()) ImmNotifyIME(context.get(), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

void ImeField::Settle() {
  if (!hwnd_) return;
  // While a message is being handled the listener may still act on the composition, so the work
  // waits for a posted message.
  if (handling_ > 0) {
    PostMessageW(hwnd_, kSettleMessage, 0, 0);
    return;
  }
  CancelComposition();
  Release(GetParent(hwnd_));
}

bool ImeField::OpenNative() const {
  ImeContext context(hwnd_);
  if (!context.get()) return false;
  DWORD conversion = 0, sentence = 0;
  return ImmGetOpenStatus(context.get()) && ImmGetConversionStatus(context.get(), &conversion, &sentence) &&
         (conversion & IME_CMODE_NATIVE);
}

LRESULT CALLBACK ImeField::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // Every later message finds the field through this pointer.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* field = reinterpret_cast<ImeField*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY && field) {
    // The last message a window gets, so the field learns that its window is gone.
    field->hwnd_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  // Messages sent before CreateWindowExW returns arrive while hwnd_ is still null, so they get the
  // default handling.
  if (field == nullptr || field->listener_ == nullptr || field->hwnd_ != hwnd) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  ++field->handling_;
  const LRESULT result = field->Handle(message, wparam, lparam);
  // When the window was destroyed inside Handle, the count is left as it is and Ensure resets it.
  if (field->hwnd_ == hwnd) --field->handling_;
  return result;
}

LRESULT ImeField::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_IME_SETCONTEXT:
      // The page draws the composition itself, in the sentence's line.
      return DefWindowProcW(hwnd_, message, wparam, lparam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
    case WM_IME_STARTCOMPOSITION:
      listener_->OnImeStart();
      return 0;
    case WM_IME_COMPOSITION: {
      std::optional<std::u16string> result;
      std::optional<std::u16string> composition;
      {
        ImeContext context(hwnd_);
        if (context.get()) {
          if (lparam & GCS_RESULTSTR) result = ReadString(context.get(), GCS_RESULTSTR);
          if (lparam & GCS_COMPSTR) composition = ReadString(context.get(), GCS_COMPSTR);
        }
      }
      // A message with no flag at all cleared the composition; one with others (the caret alone)
      // leaves it as it was.
      if (lparam == 0) composition = std::u16string();
      if (!result && !composition) return 0;
      listener_->OnImeComposition(result, composition);
      return 0;  // handled: no WM_IME_CHAR follows, so nothing arrives twice
    }
    case WM_IME_ENDCOMPOSITION:
      listener_->OnImeEnd();
      return 0;
    case WM_IME_NOTIFY:
      if (wparam == IMN_OPENCANDIDATE) listener_->OnImeCandidateOpen();
      if (wparam == IMN_CHANGECANDIDATE || wparam == IMN_CLOSECANDIDATE) listener_->OnImeCandidateNotice();
      break;
    case WM_KEYDOWN:
      // Backspace goes to the listener as an edit, and other keys fall through to the default only
      // when the listener leaves them.
      if (wparam == VK_BACK) {
        listener_->OnFieldBackspace();
        return 0;
      }
      if (listener_->OnFieldKey(static_cast<UINT>(wparam))) return 0;
      break;
    case WM_CHAR: {
      const auto c = static_cast<char16_t>(wparam);
      // A character outside the basic plane comes as two units, such as 0xD83D then 0xDE00. The
      // high unit waits here, and a low unit with none waiting is dropped.
      if (c >= 0xD800 && c <= 0xDBFF) {
        high_surrogate_ = c;
        return 0;
      }
      std::u16string text;
      if (c >= 0xDC00 && c <= 0xDFFF) {
        if (high_surrogate_ == 0) return 0;
        text = {high_surrogate_, c};
      } else if (c >= 0x20 && c != 0x7F) {
        text = {c};
      }
      high_surrogate_ = 0;
      if (!text.empty()) listener_->OnFieldText(text);
      return 0;  // control characters (Backspace, Enter, Escape) were keys, not text
    }
    case WM_IME_CHAR:
      return 0;  // results were taken from the composition message
    case kSettleMessage:
      CancelComposition();
      Release(GetParent(hwnd_));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Validating the region stops repeated paint messages, and the window itself draws nothing.
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace fg
