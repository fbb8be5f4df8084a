// The JIS plan of the keymap in force together with the keyboard's profile, and what the user does
// to it: correct an intention, place a character on purpose, clear a decision, drop a symbol from
// those that must be typeable or bring it back, confirm, export. Every change is saved as the
// profile's version before it is taken; the plan page shows this state and forwards its input.
#ifndef FINGRAIL_KEYBOARD_JIS_PLAN_SESSION_H_
#define FINGRAIL_KEYBOARD_JIS_PLAN_SESSION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/jis_checks.h"
#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/jis_profile_export.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

// Where the profile lives and what the keymap in force is.
struct JisPlanTarget {
  Database* db = nullptr;   // none: nothing is saved
  std::string keyboard_id;  // empty: no keyboard registered, nothing is saved
  std::string keymap_hash;  // KeymapHash of the keymap text in force
  // The keyboard's own keymap was read cleanly, rather than the bundled copy standing in for a
  // file that could not be read: only then may a keymap change move the profile's decisions on.
  bool own_keymap_read = false;
};

// A result sentence of the text table with its %1.
struct JisPlanMessage {
  TextId text = {};  // none when 0
  std::wstring argument;
  bool refusal = false;  // a refusal or a failure, drawn in the error colour
  bool operator==(const JisPlanMessage&) const = default;
};

enum class JisAction {
  kSaved,      // the profile changed and was saved
  kRefused,    // the input broke a rule; the message says which
  kUnchanged,  // nothing to change
  kNotSaved,   // no keyboard or database, or the save failed; nothing changed
};

class JisPlanSession {
 public:
  // Rebuilds the plan, loads the newest profile and, after a keymap change, moves the profile to
  // the new keymap (kept confirmed only when every condition still holds; message kTextConfirmationCarried or kTextConfirmationLost).
  // The keymap and layout must outlive the session or the next Reload.
  void Reload(const Keymap& keymap, const PhysicalLayout& layout, JisPlanTarget target, int64_t now_ms);

  // The rows with the profile applied.
  const std::vector<JisPlanRow>& rows() const { return rows_; }
  // Indexes into rows() of those the table shows: differences and decisions.
  std::vector<size_t> AttentionRows() const;
  const JisChecks& checks() const { return checks_; }
  const JisProfile& profile() const { return profile_; }
  // Decisions of the loaded profile that the keymap no longer has a row for. They stay in the
  // stored version they came from; the next save starts a new version without them.
  const std::vector<DroppedJisDecision>& dropped() const { return dropped_; }
  const JisPlanMessage& message() const { return message_; }

  bool CanSave() const { return target_.db != nullptr && !target_.keyboard_id.empty(); }
  bool CanConfirm() const { return CanSave() && checks_.AllPass() && !checks_.confirmed; }

  // 3634: `character` becomes what the row is meant to type; its override goes.
  JisAction ChangeIntent(size_t row, std::wstring_view character, int64_t now_ms);
  // 3635: `character` is placed on purpose, for `reason`; the row's intent edit goes.
  JisAction PlaceOnPurpose(size_t row, std::wstring_view character, std::wstring_view reason, int64_t now_ms);
  // 3636: the row's intent edit and override go.
  JisAction ClearDecision(size_t row, int64_t now_ms);
  // 3637: one of the 32 ASCII symbols need not be typeable, for `reason`.
  JisAction ExcludeSymbol(std::wstring_view character, std::wstring_view reason, int64_t now_ms);
  // 3642: the symbol must be typeable again.
  JisAction RestoreSymbol(wchar_t symbol, int64_t now_ms);
  // 3624: allowed only while CanConfirm().
  JisAction Confirm(int64_t now_ms);
  // kTextExport: writes the profile as shown to `file`; sets the message to kTextExported or kTextNotExported.
  JisExportResult Export(const std::wstring& file, const WholeFileWriter& write);
  JisExportResult Export(const std::wstring& file);

 private:
  // Saves `next` and takes it; false (and nothing changes) when it could not be saved.
  bool Store(JisProfile next, int64_t now_ms);
  JisAction StoreEdit(JisProfile next, int64_t now_ms);
  JisAction Refuse(TextId text);
  void Recompute();

  const Keymap* keymap_ = nullptr;
  const PhysicalLayout* layout_ = nullptr;
  JisPlanTarget target_;
  std::vector<JisPlanRow> base_;
  std::vector<JisPlanRow> rows_;
  JisChecks checks_;
  JisProfile profile_;
  std::vector<DroppedJisDecision> dropped_;
  JisPlanMessage message_;
};

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PLAN_SESSION_H_
