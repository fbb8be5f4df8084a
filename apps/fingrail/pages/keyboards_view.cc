/*
 * Draws the keyboards page and turns clicks into calls on the row model or on ConnectedKeyboards.
 * The page holds registered keyboard cards with their settings and delete prompt, bootloader
 * confirmations, and each seen device row with the buttons of its registration step. Paint clears
 * and refills hits_ and drawn_, so clicks and ButtonRect act on the last paint. Each click clears
 * the old status and records its act and keyboard id in status_at_. Paint then shows the status
 * once, under the first button group that lists that act and id, or at the end of the page.
 * Successful changes call registrations_changed through Changed.
 */
#include "apps/fingrail/pages/keyboards_view.h"

#include <commdlg.h>

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "devices/endpoint_facts.h"
#include "devices/identity.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr int kNameFieldId = 4401;
constexpr int kMemoFieldId = 4402;
// Stored values of the encoder and nice_view options. The index of each value is the index of its
// option button and its offset from kTextOptionNone.
const char* const kOptionValues[4] = {"none", "left", "right", "both"};

// An unknown or empty value maps to index 0, "none".
int OptionIndex(const std::string& value) {
  for (int i = 0; i < 4; ++i) {
    if (value == kOptionValues[i]) return i;
  }
  return 0;
}

// Gives an empty label both for no id and for an id not among the keyboards; OnSnapshot treats
// empty as gone.
std::string LabelOf(const ConnectedKeyboards& keyboards, std::optional<int64_t> id) {
  if (!id) return "";
  for (const LogicalKeyboard& k : keyboards.keyboards()) {
    if (k.id == *id) return k.user_label;
  }
  return "";
}

}  // namespace

KeyboardsView::KeyboardsView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms,
                             ConnectedKeyboards& keyboards)
    : PageView(instance, db, now_ms), keyboards_(keyboards), model_(keyboards, now_ms) {}

KeyboardsView::~KeyboardsView() {
  if (name_field_) DestroyWindow(name_field_);
  if (memo_field_) DestroyWindow(memo_field_);
}

std::wstring KeyboardsView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

// Up to three arguments are used; any beyond three are ignored. An argument starting with
// kTextArgument holds a text id in decimal after that marker, and the loaded text is used in its
// place. Any other argument is converted from UTF-8.
std::wstring KeyboardsView::Compose(const PageText& text) const {
  std::wstring args[3];
  for (size_t i = 0; i < text.args.size() && i < 3; ++i) {
    const std::string& a = text.args[i];
    if (!a.empty() && a[0] == kTextArgument) {
      args[i] = Text(static_cast<TextId>(std::atoi(a.c_str() + 1)));
    } else {
      args[i] = Utf8ToWide(a);
    }
  }
  return Text(text.id, args[0], args[1], args[2]);
}

// Creates the two fields once owner_ is known and reapplies the font on every layout. The name
// field takes at most 100 characters and the memo field 500.
void KeyboardsView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  if (!owner_) return;
  for (auto [field, id] : {std::pair<HWND*, int>{&name_field_, kNameFieldId}, {&memo_field_, kMemoFieldId}}) {
    if (!*field) {
      *field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, owner_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    }
    if (*field) SendMessageW(*field, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (name_field_) SendMessageW(name_field_, EM_SETLIMITTEXT, 100, 0);
  if (memo_field_) SendMessageW(memo_field_, EM_SETLIMITTEXT, 500, 0);
}

void KeyboardsView::SetActive(bool active) {
  PageView::SetActive(active);
  if (active) {
    // What the page said last time was about then.
    ClearStatus();
    // The keyboards are reread before the model is rebuilt from them.
    keyboards_.Reload();
    model_.Rebuild();
  } else {
    // Hides the child fields, which this page's Paint no longer places.
    if (name_field_) ShowWindow(name_field_, SW_HIDE);
    if (memo_field_) ShowWindow(memo_field_, SW_HIDE);
  }
}

void KeyboardsView::OnSnapshot() {
  model_.Rebuild();
  // A status about a keyboard that is gone no longer applies.
  if (status_at_ && status_at_->second != 0 && LabelOf(keyboards_, status_at_->second).empty() &&
      status_at_->first != Act::kDelete) {
    ClearStatus();
  }
}

// Clears both sources of status, the page's own status_ and the model's, and forgets where it
// belongs.
void KeyboardsView::ClearStatus() {
  status_.reset();
  model_.ClearStatus();
  status_at_.reset();
}

// Draws the status here only if it has not been drawn in this paint, its recorded act is in acts
// and its id matches; otherwise y comes back unchanged. After Save on keyboard 7's memo,
// status_at_ is {kSaveMemo, 7}, so only the call after that memo button draws it.
int KeyboardsView::StatusHere(HDC dc, int x, int y, std::initializer_list<Act> acts, int64_t id) {
  if (status_drawn_ || !status_at_ || status_at_->second != id ||
      std::find(acts.begin(), acts.end(), status_at_->first) == acts.end()) {
    return y;
  }
  return DrawStatus(dc, x, y);
}

int KeyboardsView::DrawStatus(HDC dc, int x, int y, int above) {
  // The page's own status wins over the model's. status_drawn_ keeps it to one appearance per
  // paint, and above adds space only when a line is drawn.
  const std::optional<PageText> status = status_ ? status_ : model_.status();
  if (!status || status_drawn_) return y;
  status_drawn_ = true;
  return Line(dc, Compose(*status), x, y + above, status->refusal ? palette::kRed : palette::kAccent);
}

void KeyboardsView::OnKeystroke(DeviceHandle device) {
  // Keystrokes from a device whose identity is known mark that device's row; all others are
  // ignored.
  if (const std::optional<EndpointIdentity> id = keyboards_.IdentityOf(device)) model_.MarkKeyFrom(id->kind, id->identity);
}

// nth picks among buttons with the same text, since each card has its own Use, counting from 0.
// The count drops only on a text match, so nth 1 returns the second Use.
RECT KeyboardsView::ButtonRect(const std::wstring& text, size_t nth) const {
  for (const Hit& hit : hits_) {
    if (hit.text == text && nth-- == 0) return hit.rect;
  }
  return RECT{};
}

// Remembers whether each field was placed in this paint, so Paint can hide a field that no section
// used.
void KeyboardsView::PlaceField(HDC dc, HWND field, int x, int y, int width) {
  const bool shown = PlaceEditField(dc, field, {x, y, x + width, y + Scale(26, dpi_)}, area_, active_, dpi_);
  if (field == name_field_) name_placed_ = shown;
  if (field == memo_field_) memo_placed_ = shown;
}

int KeyboardsView::Line(HDC dc, const std::wstring& text, int x, int y, COLORREF colour) {
  drawn_.push_back(text);
  return DrawWrapped(dc, text, x, y, area_.right - Scale(24, dpi_), colour) + Scale(4, dpi_);
}

// Acts aimed at a device row rather than a keyboard. Their hits carry the row's device, so Run can
// find the row again if the list changed since the paint.
bool KeyboardsView::ActsOnRow(Act act) {
  return act == Act::kChooseKeyboard || act == Act::kNewKeyboard || act == Act::kRegister || act == Act::kSide ||
         act == Act::kConfirmName || act == Act::kCancel;
}

// Draws a button at x, records its hit and text, and moves x past it plus 8 scaled pixels, so
// calls in a row line up. It returns the button's bottom. For row acts, the device kind and
// identity are copied from the row at hit.row.
int KeyboardsView::Button(HDC dc, const std::wstring& text, int& x, int y, Hit hit, Look look) {
  if (ActsOnRow(hit.act) && hit.row < model_.rows().size()) {
    hit.device_kind = model_.rows()[hit.row].endpoint.kind;
    hit.device = model_.rows()[hit.row].endpoint.identity;
  }
  const COLORREF outline = look == Look::kStep     ? palette::kAccent
                           : look == Look::kDanger ? palette::kRed
                                                   : palette::kSeparator;
  const RECT r = DrawButton(dc, text, x, y, outline, dpi_);
  hit.rect = r;
  hit.text = text;
  hits_.push_back(std::move(hit));
  drawn_.push_back(text);
  x = r.right + Scale(8, dpi_);
  return r.bottom;
}

void KeyboardsView::Paint(HDC dc) {
  hits_.clear();
  drawn_.clear();
  // Resets everything that belongs to a single paint: hits, texts, field placement and whether the
  // status has been drawn.
  name_placed_ = memo_placed_ = false;
  status_drawn_ = false;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  const int x = area_.left + Scale(24, dpi_);
  const int gap = Scale(14, dpi_);
  int y = area_.top + Scale(12, dpi_) - scroll_;
  const int top = y;

  y = Line(dc, Text(kTextHeading), x, y, palette::kSecondaryText) + gap;
  y = Line(dc, Text(kTextRegisteredTitle), x, y, palette::kPrimaryText);
  const std::vector<KeyboardCard> cards = KeyboardCards(keyboards_);
  if (cards.empty()) y = Line(dc, Text(kTextNoneRegistered), x, y, palette::kSecondaryText);
  for (const KeyboardCard& card : cards) y = PaintCard(dc, card, x + Scale(12, dpi_), y + gap / 2);
  // A status whose button is gone with its card (a deleted keyboard) stays under the list.
  if (!status_at_ || !ActsOnRow(status_at_->first)) y = DrawStatus(dc, x, y, gap / 2);
  y = PaintConfirmations(dc, x, y + gap);

  y = Line(dc, Text(kTextDevicesTitle), x, y + gap, palette::kPrimaryText);
  for (size_t i = 0; i < model_.rows().size(); ++i) y = PaintRow(dc, i, x + Scale(12, dpi_), y + gap / 2);
  for (const std::string& serial : keyboards_.powered_only()) {
    const int rx = x + Scale(12, dpi_);
    y = Line(dc, Text(kTextRowTitle, Text(kTextPeripheral), Text(kTextPoweredOnly)), rx, y + gap / 2,
             palette::kPrimaryText);
    y = Line(dc, Text(kTextSerial) + L": " + Utf8ToWide(serial), rx, y, palette::kSecondaryText);
    y = Line(dc, Text(kTextPoweredNote), rx, y, palette::kSecondaryText);
    y = Line(dc, Text(kTextPoweredHowTo), rx, y, palette::kSecondaryText);
  }
  // Catches a status that no StatusHere placed, for example because its card or row is no longer
  // drawn, and shows it at the end.
  y = DrawStatus(dc, x, y, gap);
  content_height_ = y + scroll_ - top + Scale(24, dpi_);
  RestoreDC(dc, saved);
  // A field not placed in this paint is hidden, so it does not stay where a closed card or a
  // finished row left it.
  if (!name_placed_ && name_field_) ShowWindow(name_field_, SW_HIDE);
  if (!memo_placed_ && memo_field_) ShowWindow(memo_field_, SW_HIDE);
}

// Shows the label (marked when in use), the product names joined by " / " or a dash when there are
// none, the connections now, and for each side either its endpoints or an unregistered line.
int KeyboardsView::PaintCard(HDC dc, const KeyboardCard& card, int x, int y) {
  const LogicalKeyboard& k = card.keyboard;
  const std::wstring label = Utf8ToWide(k.user_label);
  y = Line(dc, card.in_use ? label + L" ・ " + Text(kTextInUse) : label, x, y, palette::kPrimaryText);
  std::wstring names;
  for (const std::string& n : card.product_names) names += (names.empty() ? L"" : L" / ") + Utf8ToWide(n);
  y = Line(dc, Text(kTextProductNames, names.empty() ? L"—" : names), x, y, palette::kSecondaryText);
  std::wstring kinds;
  for (EndpointKind kind : card.connected_kinds) {
    kinds += (kinds.empty() ? L"" : L"・") + Text(kind == EndpointKind::kBleHid ? kTextBluetooth : kTextUsb);
  }
  y = Line(dc, kinds.empty() ? Text(kTextNowNotConnected) : Text(kTextConnectedNow, kinds), x, y, palette::kSecondaryText);
  for (Side side : {Side::kLeft, Side::kRight}) {
    const std::vector<DeviceEndpoint>& list = side == Side::kLeft ? card.left : card.right;
    const std::wstring side_text = Text(side == Side::kLeft ? kTextLeftSideTitle : kTextRightSideTitle);
    if (list.empty()) y = Line(dc, Text(kTextSideLine, side_text, Text(kTextUnregistered)), x, y, palette::kSecondaryText);
    for (const DeviceEndpoint& e : list) {
      std::wstring kind = Text(e.kind == EndpointKind::kBleHid      ? kTextBluetooth
                               : e.kind == EndpointKind::kBootloader ? kTextBootloader
                                                                     : kTextUsb);
      // A bootloader endpoint also shows whether its return state, read from its facts, is
      // confirmed.
      if (e.kind == EndpointKind::kBootloader) {
        const ReturnState state = ReadFacts(e.facts).return_state;
        const TextId word = state == ReturnState::kConfirmed ? kTextReturnConfirmed
                         : side == Side::kLeft           ? kTextLeftUnconfirmed
                                                         : kTextRightUnconfirmed;
        kind += L"（" + Text(word) + L"）";
      }
      y = Line(dc, Text(kTextSideLine, side_text, kind), x, y, palette::kSecondaryText);
    }
  }
  y = Line(dc, Text(kTextThroughLeft), x, y, palette::kSecondaryText);
  y = Line(dc,
           Text(kTextSetup, Text(k.folded_outer_columns ? kTextFolded : kTextAllKeys),
                Text(TextAfter(kTextOptionNone, OptionIndex(k.encoder))), Text(TextAfter(kTextOptionNone, OptionIndex(k.nice_view)))),
           x, y, palette::kSecondaryText);
  y = Line(dc, Text(kTextFirmwareType, k.firmware_target ? Utf8ToWide(*k.firmware_target) : Text(kTextNotSet)), x, y,
           palette::kSecondaryText);
  if (!k.hardware_note.empty()) y = Line(dc, Text(kTextMemoLine, Utf8ToWide(k.hardware_note)), x, y, palette::kSecondaryText);
  int bx = x;
  // All three buttons share one line through bx, and y moves below them.
  Button(dc, Text(kTextUse), bx, y, {RECT{}, Act::kUse, 0, k.id}, Look::kStep);
  Button(dc, Text(kTextChangeSettings), bx, y, {RECT{}, Act::kOpenSettings, 0, k.id});
  y = Button(dc, Text(kTextDeleteKeyboard), bx, y, {RECT{}, Act::kAskDelete, 0, k.id}) + Scale(6, dpi_);
  // Every status about this card's buttons, including the delete prompt's own, appears under the
  // card.
  y = StatusHere(dc, x, y, {Act::kUse, Act::kOpenSettings, Act::kAskDelete, Act::kDelete, Act::kCancelDelete}, k.id);
  // The delete question appears only for the keyboard whose delete button was pressed, until
  // Delete or Cancel.
  if (delete_keyboard_ == k.id) {
    y = Line(dc, Text(kTextDeleteQuestion, label), x, y, palette::kRed);
    bx = x;
    Button(dc, Text(kTextDelete), bx, y, {RECT{}, Act::kDelete, 0, k.id}, Look::kDanger);
    y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancelDelete, 0, k.id}) + Scale(6, dpi_);
  }
  if (detail_keyboard_ == k.id) y = PaintSettings(dc, k, x + Scale(12, dpi_), y + Scale(6, dpi_));
  return y;
}

// The name field is not placed here while a device row is being named, because a single name field
// serves both places.
int KeyboardsView::PaintSettings(HDC dc, const LogicalKeyboard& k, int x, int y) {
  const int field_x = x + Scale(120, dpi_);
  const int field_width = Scale(320, dpi_);
  Line(dc, Text(kTextName), x, y + Scale(4, dpi_), palette::kPrimaryText);
  if (!naming_row_) PlaceField(dc, name_field_, field_x, y, field_width);
  int bx = field_x + field_width + Scale(8, dpi_);
  y = Button(dc, Text(kTextSave), bx, y, {RECT{}, Act::kSaveName, 0, k.id}) + Scale(6, dpi_);
  y = StatusHere(dc, field_x, y, {Act::kSaveName}, k.id);
  Line(dc, Text(kTextMemo), x, y + Scale(4, dpi_), palette::kPrimaryText);
  PlaceField(dc, memo_field_, field_x, y, field_width);
  bx = field_x + field_width + Scale(8, dpi_);
  y = Button(dc, Text(kTextSave), bx, y, {RECT{}, Act::kSaveMemo, 0, k.id}) + Scale(4, dpi_);
  y = StatusHere(dc, field_x, y, {Act::kSaveMemo}, k.id);
  y = Line(dc, Text(kTextMemoHelp), field_x, y, palette::kSecondaryText);
  // Draws a titled row of option buttons, with the current choice in the step colour. Each Hit's
  // value is the option's index. The lambda moves the captured y below the row and below any
  // status that belongs to it.
  const auto choices = [&](TextId title, const std::vector<std::pair<TextId, bool>>& options, Act act) {
    Line(dc, Text(title), x, y + Scale(4, dpi_), palette::kPrimaryText);
    int cx = field_x;
    int bottom = y;
    for (size_t i = 0; i < options.size(); ++i) {
      bottom = Button(dc, Text(options[i].first), cx, y, {RECT{}, act, 0, k.id, static_cast<int>(i)},
                      options[i].second ? Look::kStep : Look::kPlain);
    }
    y = StatusHere(dc, field_x, bottom + Scale(6, dpi_), {act}, k.id);
  };
  const std::string target = k.firmware_target.value_or("");
  // The option order 0 "ostraval", 1 "ostraval2", 2 not set is the same mapping Run uses for
  // kFirmware.
  choices(kTextFirmwareChoice, {{kTextOstraval, target == "ostraval"}, {kTextOstraval2, target == "ostraval2"},
                                {kTextNotSet, !k.firmware_target}},
          Act::kFirmware);
  choices(kTextKeyCount, {{kTextAllKeys, !k.folded_outer_columns}, {kTextFolded, k.folded_outer_columns}}, Act::kFolded);
  y = Line(dc, Text(kTextFoldedHelp), field_x, y, palette::kSecondaryText) + Scale(2, dpi_);
  std::vector<std::pair<TextId, bool>> encoder, view;
  for (int i = 0; i < 4; ++i) {
    encoder.push_back({TextAfter(kTextOptionNone, i), OptionIndex(k.encoder) == i});
    view.push_back({TextAfter(kTextOptionNone, i), OptionIndex(k.nice_view) == i});
  }
  choices(kTextEncoder, encoder, Act::kEncoder);
  choices(kTextNiceView, view, Act::kNiceView);
  // No path means the default keymap, the recommended path is named as recommended, and any other
  // path is shown as it is.
  const std::wstring keymap = !k.keymap_path                               ? Text(kTextKeymapDefaultNow)
                              : *k.keymap_path == kRecommendedKeymapPath ? Text(kTextKeymapRecommendedNow)
                                                                         : Text(kTextKeymapNow, Utf8ToWide(*k.keymap_path));
  Line(dc, Text(kTextKeymap), x, y + Scale(4, dpi_), palette::kPrimaryText);
  int kx = field_x;
  Button(dc, Text(kTextChooseKeymap), kx, y, {RECT{}, Act::kChooseKeymap, 0, k.id});
  Button(dc, Text(kTextBackToDefaultKeymap), kx, y, {RECT{}, Act::kDefaultKeymap, 0, k.id});
  y = Button(dc, Text(kTextRecommendedJisLabel), kx, y, {RECT{}, Act::kRecommendedKeymap, 0, k.id}) + Scale(2, dpi_);
  y = StatusHere(dc, field_x, y, {Act::kChooseKeymap, Act::kDefaultKeymap, Act::kRecommendedKeymap}, k.id);
  y = Line(dc, keymap, field_x, y, palette::kSecondaryText) + Scale(4, dpi_);
  int bx2 = x;
  return Button(dc, Text(kTextCloseCard), bx2, y, {RECT{}, Act::kCloseSettings, 0, k.id}) + Scale(6, dpi_);
}

// Draws one block per pending confirmation. A block shows the keyboard and side in bootloader, an
// optional message (green when done), an optional button making the endpoint the right side of
// another keyboard, and OK, whose Hit carries the endpoint id as its id.
int KeyboardsView::PaintConfirmations(HDC dc, int x, int y) {
  for (const PendingConfirmation& c : keyboards_.confirmations().records()) {
    const std::wstring keyboard = Utf8ToWide(LabelOf(keyboards_, c.keyboard_id));
    y = Line(dc,
             Text(kTextKeyboardSide, keyboard, Text(c.side == Side::kRight ? kTextRightSideTitle : kTextLeftSideTitle)) + L" ・ " +
                 Text(kTextBootloader),
             x, y + Scale(6, dpi_), palette::kPrimaryText);
    if (c.message) {
      y = Line(dc, Text(c.message, Utf8ToWide(LabelOf(keyboards_, c.message_keyboard))), x, y,
               c.done ? palette::kGreen : palette::kSecondaryText);
    }
    int bx = x;
    if (c.other_keyboard_shown && c.other_keyboard) {
      Hit move(RECT{}, Act::kMoveRight, 0, *c.other_keyboard);
      move.endpoint = c.endpoint_id;
      Button(dc, Text(kTextMakeRightOf, Utf8ToWide(LabelOf(keyboards_, c.other_keyboard))), bx, y, move, Look::kStep);
    }
    y = Button(dc, Text(kTextOk), bx, y, {RECT{}, Act::kCloseConfirmation, 0, c.endpoint_id}) + Scale(4, dpi_);
  }
  return y;
}

// A finished row with registrations is cut down to one green line plus its message. Every other
// row shows the device's details, its registrations and the buttons of its current step.
int KeyboardsView::PaintRow(HDC dc, size_t index, int x, int y) {
  const DeviceRow& row = model_.rows()[index];
  const SeenEndpoint& e = row.endpoint;
  const TextId connection = e.kind == EndpointKind::kBleHid ? kTextBluetoothConnected : e.kind == EndpointKind::kBootloader ? kTextInBootloaderUsb : kTextUsbConnected;
  const std::wstring kind = Text(e.kind == EndpointKind::kBleHid      ? kTextBluetooth
                                 : e.kind == EndpointKind::kBootloader ? kTextBootloader
                                                                       : kTextUsb);
  if (row.state == RowState::kFinished && !row.registrations.empty()) {
    const PageText& r = row.registrations.front();
    // Reuses the first two arguments of the first registration as keyboard and side.
    PageText where{kTextKeyboardSide, {r.args[0], r.args[1]}};
    y = Line(dc, Text(kTextRegisteredRow, kind, Text(connection), Compose(where)), x, y, palette::kGreen);
    if (row.message) y = Line(dc, Compose(*row.message), x, y, palette::kSecondaryText);
    return y;
  }
  // A reported left half is shown as central and a right half as peripheral.
  const TextId side = e.reported_side == Side::kLeft    ? kTextCentral
                   : e.reported_side == Side::kRight ? kTextPeripheral
                                                     : kTextUnknownSide;
  y = Line(dc, Text(kTextRowTitle, Text(side), Text(connection)), x, y, palette::kPrimaryText);
  if (e.product) y = Line(dc, Text(kTextProduct) + L": " + Utf8ToWide(*e.product), x, y, palette::kSecondaryText);
  y = Line(dc, Text(e.kind == EndpointKind::kBleHid ? kTextAddress : kTextSerial) + L": " + Utf8ToWide(e.identity), x, y,
           palette::kSecondaryText);
  y = Line(dc, L"VID:PID " + Utf8ToWide(std::string(VidPidOf(e.kind))), x, y, palette::kSecondaryText);
  if (e.facts && !e.facts->version.empty()) {
    y = Line(dc, Text(kTextBootloader) + L": " + Utf8ToWide(e.facts->version), x, y, palette::kSecondaryText);
  }
  std::wstring registered;
  for (const PageText& r : row.registrations) registered += (registered.empty() ? L"" : L"、") + Compose(r);
  y = Line(dc, Text(kTextRegistrationState) + L": " + (registered.empty() ? Text(kTextNone) : registered), x, y,
           palette::kSecondaryText);
  if (row.both_connections) y = Line(dc, Text(kTextBothConnections), x, y, palette::kSecondaryText);
  if (row.key_arrived) y = Line(dc, Text(kTextKeyArrived), x, y, palette::kGreen);
  if (row.message) y = Line(dc, Compose(*row.message), x, y, row.message->refusal ? palette::kRed : palette::kAccent);
  int bx = x;
  switch (row.state) {
    case RowState::kChoosing: {
      // A right half can only join an existing keyboard. With none registered it gets only Cancel;
      // otherwise each keyboard is a choice, and only a device that is not a right half can start
      // a new keyboard.
      const bool right = e.reported_side == Side::kRight;
      if (right && keyboards_.keyboards().empty()) {
        y = Line(dc, Text(kTextRightAlone), x, y, palette::kSecondaryText);
        y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancel, index});
        break;
      }
      y = Line(dc, Text(right ? kTextWhichRight : e.reported_side ? kTextWhichLeft : kTextWhich), x, y,
               palette::kPrimaryText);
      int bottom = y;
      for (const LogicalKeyboard& k : keyboards_.keyboards()) {
        bottom = Button(dc, Utf8ToWide(k.user_label), bx, y, {RECT{}, Act::kChooseKeyboard, index, k.id}, Look::kStep);
      }
      if (!right) bottom = Button(dc, Text(kTextNewKeyboard), bx, y, {RECT{}, Act::kNewKeyboard, index});
      y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancel, index});
      y = std::max(y, bottom);
      break;
    }
    case RowState::kNeedName: {
      y = Line(dc, Text(kTextNameHelp), x, y, palette::kSecondaryText);
      // The name field goes only on the row being named; PaintSettings does not place it
      // meanwhile.
      if (naming_row_ == index) PlaceField(dc, name_field_, x, y, Scale(280, dpi_));
      bx = x + Scale(288, dpi_);
      Button(dc, Text(kTextRegisterButton), bx, y, {RECT{}, Act::kRegister, index}, Look::kStep);
      y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancel, index});
      break;
    }
    case RowState::kNeedSide:
      // A value of 0 stands for central and 1 for peripheral; Run maps 0 to Side::kLeft and 1 to
      // Side::kRight.
      Button(dc, Text(kTextCentral), bx, y, {RECT{}, Act::kSide, index, 0, 0}, Look::kStep);
      Button(dc, Text(kTextPeripheral), bx, y, {RECT{}, Act::kSide, index, 0, 1}, Look::kStep);
      y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancel, index});
      break;
    case RowState::kConfirmName:
      Button(dc, Text(kTextConfirmAs, Utf8ToWide(e.product.value_or(""))), bx, y, {RECT{}, Act::kConfirmName, index}, Look::kStep);
      y = Button(dc, Text(kTextCancel), bx, y, {RECT{}, Act::kCancel, index});
      break;
    case RowState::kFinished:
      break;
  }
  return y + Scale(4, dpi_);
}

bool KeyboardsView::OnClick(POINT p) {
  // The first hit in drawing order wins.
  for (const Hit& hit : hits_) {
    if (Inside(hit.rect, p)) {
      const Hit copy = hit;  // running it may repaint and rebuild the list
      Run(copy);
      return true;
    }
  }
  return false;
}

void KeyboardsView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // One notch of WHEEL_DELTA moves 40 scaled pixels. scroll_ stays between 0 and the content
  // height minus the visible height.
  scroll_ = std::clamp(scroll_ - delta * Scale(40, dpi_) / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  if (owner_) InvalidateRect(owner_, &area_, FALSE);
}

void KeyboardsView::Changed() {
  if (registrations_changed) registrations_changed();
}

void KeyboardsView::Run(const Hit& clicked) {
  // Every click replaces the old status and ties the next one to this act and id, so its message
  // appears beside the clicked buttons.
  ClearStatus();
  status_at_ = std::make_pair(clicked.act, clicked.id);
  Hit hit = clicked;
  if (ActsOnRow(hit.act)) {
    // The row is found again by its device: the one drawn beside the button, or none.
    const std::vector<DeviceRow>& rows = model_.rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DeviceRow& r) {
      return r.endpoint.kind == hit.device_kind && r.endpoint.identity == hit.device;
    });
    // If the device is no longer listed, the click does nothing at all, and the owner is not
    // invalidated.
    if (row == rows.end()) return;
    hit.row = static_cast<size_t>(row - rows.begin());
  }
  const auto label = [&](int64_t id) { return LabelOf(keyboards_, id); };
  switch (hit.act) {
    case Act::kChooseKeyboard:
      if (model_.ChooseKeyboard(hit.row, hit.id)) Changed();
      break;
    case Act::kNewKeyboard:
      // Starting a new keyboard clears and focuses the name field. naming_row_ makes PaintRow
      // place the field on this row.
      model_.ChooseNewKeyboard(hit.row);
      naming_row_ = hit.row;
      if (name_field_) {
        SetWindowTextW(name_field_, L"");
        SetFocus(name_field_);
      }
      break;
    case Act::kRegister: {
      const bool changed = model_.RegisterNamed(hit.row, WideToUtf8(WindowText(name_field_)));
      // Naming ends once the row has left kNeedName. A row still in kNeedName keeps its field and
      // the typed text. The size check covers a row list that shrank.
      if (model_.rows().size() > hit.row && model_.rows()[hit.row].state != RowState::kNeedName) naming_row_.reset();
      if (changed) Changed();
      break;
    }
    case Act::kSide:
      if (model_.ChooseSide(hit.row, hit.value == 0 ? Side::kLeft : Side::kRight)) Changed();
      break;
    case Act::kConfirmName:
      if (model_.ConfirmName(hit.row)) Changed();
      break;
    case Act::kCancel:
      if (naming_row_ == hit.row) naming_row_.reset();
      model_.Cancel(hit.row);
      break;
    case Act::kCloseConfirmation:
      keyboards_.CloseConfirmation(hit.id);
      break;
    case Act::kMoveRight:
      if (model_.MoveRight(hit.endpoint, hit.id)) Changed();
      break;
    case Act::kUse:
      if (model_.Use(hit.id)) Changed();
      break;
    case Act::kOpenSettings:
      // Loads the keyboard's current name and memo into the fields. An unknown id leaves them as
      // they were.
      detail_keyboard_ = hit.id;
      for (const LogicalKeyboard& k : keyboards_.keyboards()) {
        if (k.id != hit.id) continue;
        if (name_field_) SetWindowTextW(name_field_, Utf8ToWide(k.user_label).c_str());
        if (memo_field_) SetWindowTextW(memo_field_, Utf8ToWide(k.hardware_note).c_str());
      }
      break;
    case Act::kAskDelete:
      delete_keyboard_ = hit.id;
      break;
    case Act::kCancelDelete:
      delete_keyboard_.reset();
      break;
    case Act::kDelete: {
      // The label is read before removal, because LabelOf gives an empty string afterwards. The
      // status set here names the deleted keyboard and is kept by OnSnapshot because its act is
      // kDelete.
      const std::string name = label(hit.id);
      if (model_.Remove(hit.id)) {
        status_ = PageText{kTextKeyboardDeleted, {name}};
        if (detail_keyboard_ == hit.id) detail_keyboard_.reset();
        Changed();
      }
      // The prompt closes whether or not the removal succeeded.
      delete_keyboard_.reset();
      break;
    }
    case Act::kSaveName:
      if (model_.Rename(hit.id, WideToUtf8(WindowText(name_field_)))) Changed();
      break;
    case Act::kSaveMemo:
      if (model_.SetMemo(hit.id, WideToUtf8(WindowText(memo_field_)))) Changed();
      break;
    case Act::kFirmware: {
      const std::optional<std::string> target = hit.value == 0   ? std::optional<std::string>("ostraval")
                                                : hit.value == 1 ? std::optional<std::string>("ostraval2")
                                                                 : std::nullopt;
      if (model_.SetFirmwareTarget(hit.id, target)) Changed();
      break;
    }
    case Act::kFolded:
    case Act::kEncoder:
    case Act::kNiceView:
      for (const LogicalKeyboard& k : keyboards_.keyboards()) {
        if (k.id != hit.id) continue;
        // Only the clicked option changes. The other two are taken from the keyboard, so
        // SetHardwareOptions always gets a full set. For encoder and nice_view, hit.value indexes
        // kOptionValues.
        const bool folded = hit.act == Act::kFolded ? hit.value == 1 : k.folded_outer_columns;
        const std::string encoder = hit.act == Act::kEncoder ? kOptionValues[hit.value] : k.encoder;
        const std::string view = hit.act == Act::kNiceView ? kOptionValues[hit.value] : k.nice_view;
        if (model_.SetHardwareOptions(hit.id, folded, encoder, view)) Changed();
        break;
      }
      break;
    case Act::kCloseSettings:
      detail_keyboard_.reset();
      break;
    case Act::kChooseKeymap: {
      // A cancelled picker does nothing. A file that cannot be read is refused with a status
      // naming only the file: for C:\maps\a.keymap it shows a.keymap, and a path without
      // separators is shown whole.
      const std::optional<std::wstring> path = choose_keymap_file ? choose_keymap_file(owner_) : std::nullopt;
      if (!path) break;
      const FileBytes read = ReadWholeFile(*path, kMaxKeymapFileBytes);
      const std::string utf8 = WideToUtf8(*path);
      if (read.status != ReadStatus::kOk) {
        status_ = PageText{kTextKeymapRefused, {utf8.substr(utf8.find_last_of("/\\") + 1)}, true};
      } else if (model_.SetKeymap(hit.id, utf8, read.bytes)) {
        Changed();
      }
      break;
    }
    case Act::kDefaultKeymap:
      // Going back to the default passes an empty path and empty bytes.
      if (model_.SetKeymap(hit.id, "", "")) Changed();
      break;
    case Act::kRecommendedKeymap:
      if (model_.UseRecommendedKeymap(hit.id)) Changed();
      break;
  }
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

}  // namespace fg
