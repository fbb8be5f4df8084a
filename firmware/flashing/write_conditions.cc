/*
 * Decides whether a shelf image may be written to the one bootloader drive now attached, by
 * matching that drive against the bootloader endpoint registered for the job's keyboard and half.
 * EvaluateWriteConditions reads the registered facts, picks a single unambiguous drive, parses the
 * image bytes, and folds the results into eight strong conditions that must all pass and up to
 * five weak warnings the user has to confirm. Passed and AllStrongPassed then answer questions
 * over the strong list.
 */
#include "firmware/flashing/write_conditions.h"

#include <algorithm>

#include "devices/endpoint_facts.h"
#include "devices/identity.h"
#include "devices/info_uf2.h"
#include "uf2/image_map.h"
#include "uf2/image_role.h"
#include "uf2/uf2_checks.h"
#include "uf2/uf2_image.h"

namespace fg {
namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The half a role belongs to; absent for roles that name none.
std::optional<Side> SideOfRole(ImageRole role) {
  if (role == ImageRole::kCentral) return Side::kLeft;
  if (role == ImageRole::kPeripheral) return Side::kRight;
  return std::nullopt;
}

// Reads the role as the registered facts store it; any other text, such as "unknown" or an empty
// string, gives no side.
std::optional<Side> SideOfRoleName(const std::string& name) {
  if (name == "central") return Side::kLeft;
  if (name == "peripheral") return Side::kRight;
  return std::nullopt;
}

}  // namespace

bool WriteConditions::Passed(int id) const {
  return std::any_of(strong.begin(), strong.end(), [&](const StrongCondition& c) { return c.id == id && c.passed; });
}

// An empty list counts as not passed, so a default WriteConditions never permits a write.
bool WriteConditions::AllStrongPassed() const {
  return !strong.empty() &&
         std::all_of(strong.begin(), strong.end(), [](const StrongCondition& c) { return c.passed; });
}

std::string_view RoleNameOfSide(Side side) { return side == Side::kLeft ? "central" : "peripheral"; }

WriteConditions EvaluateWriteConditions(const WriteSubject& subject, const std::vector<BootloaderDrive>& drives,
                                        bool side_confirmed) {
  WriteConditions c;
  const Side side = subject.job.side;
  for (const DeviceEndpoint& e : subject.endpoints) {
    // If several endpoints match, the last one in the list is kept.
    if (e.kind == EndpointKind::kBootloader && e.side == side && e.keyboard_id == subject.job.keyboard) {
      c.registered_bootloader = e;
    }
  }
  EndpointFacts registered;
  // Cleared so that, with no registered bootloader, SideOfRoleName below finds no registered side.
  registered.current_role.clear();
  if (c.registered_bootloader) registered = ReadFacts(c.registered_bootloader->facts);
  const bool has_registered = c.registered_bootloader.has_value();

  // A bootloader that several volumes claim is as good as two drives: none of them is trusted.
  const bool one_drive = drives.size() == 1 && !drives.front().facts.ambiguous_drive;
  if (one_drive) c.drive = drives.front();
  const BootloaderDrive* drive = c.drive ? &*c.drive : nullptr;

  // Only an S140 6.1.1 SoftDevice gives an expected start; without one, uf2_ok fails, so an S132
  // registration fails condition 4 along with the shape check.
  if (has_registered && Contains(registered.softdevice, "S140") && Contains(registered.softdevice, "6.1.1")) {
    c.expected_start = kAppStartAfterSoftDevice;
  }
  const bool reset_job = subject.image && subject.image->settings_reset();
  ImageRole role = ImageRole::kUnknown;
  std::optional<ParsedUf2> parsed;
  // Without verified bytes the role stays unknown, which fails the role match in sides_ok as well
  // as uf2_ok.
  if (subject.image_bytes) {
    parsed = ParseUf2(*subject.image_bytes);
    role = ClassifyRole(BuildImageMap(*parsed));
  }

  // An empty drive serial fails even if the registered identity is empty too; both identities are
  // normalized before they are compared.
  const bool serial_ok = drive && has_registered && !drive->serial.empty() &&
                         NormalizeIdentity(drive->serial) == NormalizeIdentity(c.registered_bootloader->identity);
  const bool uf2_ok = parsed && c.expected_start && ValidateUf2(*parsed, *c.expected_start).ok;

  // Built up in steps: the registered half, the image's stored side (waived for a settings-reset
  // job), the parsed role, the role the drive runs now, and the role recorded at registration.
  // Example: for a left job whose drive's CURRENT.UF2 is peripheral, SideOfRole gives right and
  // this fails.
  bool sides_ok = has_registered && c.registered_bootloader->side == side && subject.image.has_value();
  if (sides_ok) sides_ok = reset_job || subject.image->side == side;
  const ImageRole expected_role =
      reset_job ? ImageRole::kSettingsReset : (side == Side::kLeft ? ImageRole::kCentral : ImageRole::kPeripheral);
  sides_ok = sides_ok && role == expected_role;
  // A drive whose current role is unknown neither proves nor contradicts the side.
  if (drive) {
    const std::optional<Side> current = SideOfRole(drive->facts.role);
    sides_ok = sides_ok && (!current || *current == side);
  }
  const std::optional<Side> registered_side = SideOfRoleName(registered.current_role);
  sides_ok = sides_ok && (!registered_side || *registered_side == side);
  // A side the user chose is taken on trust only once they say so again for this very drive: a
  // right image on what is really the left half breaks the pairing of both.
  const bool drive_shows_side = drive && SideOfRole(drive->facts.role).has_value();
  // No confirmation is needed when the registration recorded a role or the drive shows one now;
  // without a registered bootloader this stays false and condition 0 fails instead.
  c.side_unproven = has_registered && !registered_side && !drive_shows_side;

  const bool shape_ok = drive && has_registered && !registered.model.empty() &&
                        drive->facts.model == registered.model && drive->facts.board_id == registered.board_id &&
                        drive->facts.softdevice == registered.softdevice &&
                        // The images are nRF52840 applications over S140, whatever was registered.
                        IsExpectedBootloader(drive->facts);

  // Condition 7 passes once the user confirms, even though side_unproven stays true.
  c.strong = {{0, has_registered}, {3, one_drive}, {1, serial_ok},
              {2, drive && drive->facts.has_info},  {4, uf2_ok},    {5, sides_ok},
              {6, shape_ok},       {kSideProvenCondition, !c.side_unproven || side_confirmed}};

  // Label, serial, version and date are compared only when both a drive and a registration exist,
  // so without a drive no warning is raised here.
  if (drive && has_registered) {
    if (drive->facts.volume_label != registered.volume_label ||
        drive->facts.volume_serial != registered.volume_serial) {
      c.weak.push_back({0, ""});
    }
    if (drive->facts.version != registered.version || drive->facts.date != registered.date) c.weak.push_back({1, ""});
  }
  if (drive && (!drive->facts.has_current || drive->facts.role == ImageRole::kUnknown)) c.weak.push_back({2, ""});
  // Settings-reset images and images with no target keyboard never raise warnings 3 or 4.
  const bool normal_image = subject.image && !reset_job && !subject.image->target_keyboard.empty();
  // Only a left job compares the product the drive runs now; the warning carries the image's
  // target as its argument.
  if (normal_image && side == Side::kLeft && drive && drive->product && *drive->product != subject.image->target_keyboard) {
    c.weak.push_back({3, subject.image->target_keyboard});
  }
  // Warning 4 carries the product derived from the keyboard's firmware target; the tests expect
  // "ostraval2" to give "Ostraval 2".
  const std::string product = subject.keyboard ? ProductOfFirmwareTarget(subject.keyboard->firmware_target) : std::string();
  if (normal_image && !product.empty() && subject.image->target_keyboard != product) c.weak.push_back({4, product});
  return c;
}

}  // namespace fg
