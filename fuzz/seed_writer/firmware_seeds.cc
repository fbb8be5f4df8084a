// Seeds for the manifest, fingerprint and UF2 fuzzers, all made by the bundle fixture. The manifest
// fuzzer checks each manifest against the fixture's good images, so the seeds are the good bundle's
// manifest, the same with every optional member present or absent, and manifests that reach each
// reason the bundle check gives after a manifest validates.
#include <string>
#include <vector>

#include "firmware/build_fingerprint.h"
#include "firmware/bundle_check.h"
#include "firmware/manifest.h"
#include "firmware/testing/bundle_fixture.h"
#include "fuzz/seed_writer/generated.h"
#include "uf2/uf2_analysis.h"

namespace fg::fuzzing {
namespace {

using testing::FixtureTarget;

// A 64-digit hex value shaped like a SHA-256. It is used wherever a seed needs a well-formed hash
// other than the fixture's own, and the loops below check that each such seed still reaches its
// reject.
constexpr char kOtherHash[] = "1111111111111111111111111111111111111111111111111111111111111111";
// Forty hex digits, the shape of a commit id. It fills optional commit members and the commit of
// an added module.
constexpr char kOtherCommit[] = "fedcba9876543210fedcba9876543210fedcba98";

// Replaces the member or adds it at the end; a null value removes it.
void Put(yyjson_mut_doc* doc, yyjson_mut_val* object, const char* name, yyjson_mut_val* value) {
  // The member is removed before it is added because yyjson's add appends without looking for an
  // existing key, so skipping the removal would leave the name twice. A replaced member therefore
  // moves to the end of the object.
  yyjson_mut_obj_remove_key(object, name);
  if (value != nullptr) yyjson_mut_obj_add_val(doc, object, name, value);
}

// yyjson_mut_strcpy copies the text into the document, so the value does not depend on the
// caller's buffer.
yyjson_mut_val* Text(yyjson_mut_doc* doc, const char* text) { return yyjson_mut_strcpy(doc, text); }

// This is the element at `index` of the root's "targets" array. The edits below treat 0 as the
// left target and 1 as the right, which is the order of `all`.
yyjson_mut_val* Target(yyjson_mut_val* root, size_t index) {
  return yyjson_mut_arr_get(yyjson_mut_obj_get(root, "targets"), index);
}

// As the manifest fuzzer sees it: the fixture's images beside the given manifest.
BundleCheck CheckWithGoodImages(const std::string& manifest) {
  testing::BundleFiles bundle = testing::GoodBundle();
  bundle.Put("manifest.json", manifest);
  return CheckBundle(bundle.Entries());
}

// This is a linear scan that is true when any reject has the code. A seed may reach other rejects
// besides the one it is checked for.
bool HasReject(const BundleCheck& check, RejectCode code) {
  for (const Reject& reject : check.rejects) {
    if (reject.code == code) return true;
  }
  return false;
}

// Every seed here is checked before it is added. A failed check still adds the seed, but the
// recorded error makes main exit before it writes any file.
void AddManifestSeeds(Generated& out) {
  // These three targets match the images of the good bundle. Seeds that list fewer targets leave
  // an image that the manifest does not name.
  const std::vector<FixtureTarget> all = {testing::LeftTarget(), testing::RightTarget(), testing::ResetTarget()};
  // The compact manifest of all three targets is the starting text for every EditJson seed below.
  const std::string bundle = testing::ManifestText(all);

  // Manifests the whole bundle check accepts.
  const std::vector<std::pair<std::string, std::string>> importable = {
      {"bundle.json", bundle},
      {"bundle-indented.json", EditJson(bundle, [](yyjson_mut_doc*, yyjson_mut_val*) {}, true)},
      {"optional-members.json",
       EditJson(bundle,
                [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
                  // The tool and toolchain objects are looked up by name. Each optional member
                  // gets a value other than the fixture's, JSON null, an empty array or false, and
                  // the result must still import.
                  Put(doc, yyjson_mut_obj_get(root, "tool"), "desktop_commit", Text(doc, kOtherCommit));
                  Put(doc, yyjson_mut_obj_get(root, "toolchain"), "repo_digest",
                      Text(doc, "registry.invalid/zmk-build-arm@sha256:1111"));
                  Put(doc, root, "ostraval_layout_commit", Text(doc, kOtherCommit));
                  Put(doc, root, "ostraval_layout_sha256", Text(doc, kOtherHash));
                  Put(doc, root, "config_commit", yyjson_mut_null(doc));
                  Put(doc, root, "config_dirty", yyjson_mut_true(doc));
                  Put(doc, root, "other_modules", yyjson_mut_arr(doc));
                  yyjson_mut_val* left = Target(root, 0);
                  // A null value removes the left target's keymap while its keymap_hash is
                  // replaced. The import check below confirms the manifest is still accepted that
                  // way.
                  Put(doc, left, "keymap", nullptr);
                  Put(doc, left, "keymap_hash", Text(doc, kOtherHash));
                  Put(doc, left, "jis_profile_version", yyjson_mut_null(doc));
                  yyjson_mut_val* right = Target(root, 1);
                  Put(doc, right, "studio", yyjson_mut_false(doc));
                  Put(doc, right, "snippets", yyjson_mut_arr(doc));
                  // The array is built inside `doc` and only then attached to the right target
                  // through Put.
                  yyjson_mut_val* args = yyjson_mut_arr(doc);
                  yyjson_mut_arr_add_strcpy(doc, args, "-DCONFIG_ZMK_SLEEP=y");
                  yyjson_mut_arr_add_strcpy(doc, args, "-DCONFIG_ZMK_USB_LOGGING=n");
                  Put(doc, right, "cmake_args", args);
                })},
      {"inputs-without-optional.json", [&] {
         // Fingerprint inputs with neither keymap nor version: the fixture recomputes the
         // fingerprint the manifest records.
         std::vector<FixtureTarget> targets = all;
         // The loop edits copies of `all`, so the other seeds keep the full fingerprint inputs.
         // Removing a key that is absent leaves the object unchanged.
         for (FixtureTarget& t : targets) {
           t.fingerprint_inputs = EditJson(t.fingerprint_inputs, [](yyjson_mut_doc*, yyjson_mut_val* root) {
             yyjson_mut_obj_remove_key(root, "keymap");
             yyjson_mut_obj_remove_key(root, "fingerprint_version");
           });
         }
         return testing::ManifestText(targets);
       }()},
  };
  // Each importable seed must pass the whole bundle check, not only manifest validation.
  for (const auto& [name, text] : importable) {
    if (!CheckWithGoodImages(text).importable()) out.Fail("manifest seed " + name + " is no longer importable");
    out.Seed("fuzz_manifest", name, text);
  }

  // Manifests that validate, each reaching one reason of the bundle check.
  FixtureTarget other_fingerprint = testing::RightTarget();
  // The right target keeps its files but records a different fingerprint.
  other_fingerprint.build_fingerprint = kOtherHash;
  FixtureTarget other_hashes = testing::RightTarget();
  // Both the file hash and the application content hash change, and the seed must reach
  // kFileHashMismatch.
  other_hashes.uf2_sha256 = kOtherHash;
  other_hashes.application_content_hash = kOtherHash;
  // Only left_as_right and the reset target are listed, so the right image may also be reported.
  // HasReject asks only that kContentMismatch be among the rejects.
  FixtureTarget left_as_right = testing::LeftTarget();
  left_as_right.side = "right";
  left_as_right.shield = "ostraval_right";
  FixtureTarget other_keyboard = testing::LeftTarget();
  other_keyboard.keyboard = "Other";
  FixtureTarget unreadable_inputs = testing::ResetTarget();
  // "{}" is valid JSON with none of the input members. The manifest still validates, which
  // check.manifest must confirm, but no fingerprint can be computed from it.
  unreadable_inputs.fingerprint_inputs = "{}";
  unreadable_inputs.build_fingerprint = kOtherHash;
  FixtureTarget upper_case = testing::LeftTarget();
  // Five targets mix an upper-case name, a name leaving the folder, a missing file and the reset
  // target listed twice. Only kUnsafeName is required; the rest may add further rejects.
  upper_case.file = "OSTRAVAL_LEFT.UF2";
  FixtureTarget unsafe = testing::RightTarget();
  unsafe.file = "../ostraval_right.uf2";
  FixtureTarget missing = testing::RightTarget();
  missing.file = "missing.uf2";
  // Each row is a seed name, the targets its manifest lists, and the reject it must reach.
  const struct {
    const char* name;
    std::vector<FixtureTarget> targets;
    RejectCode reaches;
  } rejected[] = {
      {"left-right.json", {testing::LeftTarget(), testing::RightTarget()}, RejectCode::kStrayImage},
      {"fingerprint-mismatch.json", {testing::LeftTarget(), other_fingerprint, testing::ResetTarget()},
       RejectCode::kFingerprintMismatch},
      {"hash-mismatch.json", {testing::LeftTarget(), other_hashes, testing::ResetTarget()},
       RejectCode::kFileHashMismatch},
      {"role-mismatch.json", {left_as_right, testing::ResetTarget()}, RejectCode::kContentMismatch},
      {"other-keyboard.json", {other_keyboard, testing::RightTarget(), testing::ResetTarget()},
       RejectCode::kContentMismatch},
      {"unreadable-inputs.json", {testing::LeftTarget(), testing::RightTarget(), unreadable_inputs},
       RejectCode::kFingerprintUnreadable},
      {"names.json", {upper_case, unsafe, missing, testing::ResetTarget(), testing::ResetTarget()},
       RejectCode::kUnsafeName},
  };
  for (const auto& seed : rejected) {
    const std::string text = testing::ManifestText(seed.targets);
    const BundleCheck check = CheckWithGoodImages(text);
    // A seed that no longer validates fails as well, since it would then reach only the validator
    // and not the bundle check.
    if (!check.manifest || !HasReject(check, seed.reaches)) {
      out.Fail(std::string("manifest seed ") + seed.name + " no longer reaches its reject");
    }
    out.Seed("fuzz_manifest", seed.name, text);
  }

  // One manifest with an error in nearly every kind of member, so the validator's reasons are
  // reached from the start.
  const std::string errors = EditJson(bundle, [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
    // Each Put breaks a different kind of member: a version, an empty id, a string where a boolean
    // belongs, a short commit, an unknown member, malformed digests, an unknown side, a real or
    // array in place of another type, and bad snippet items.
    Put(doc, root, "format_version", yyjson_mut_sint(doc, 2));
    Put(doc, root, "build_id", Text(doc, ""));
    Put(doc, root, "config_dirty", Text(doc, "no"));
    Put(doc, root, "zephyr_commit", Text(doc, "0123"));
    Put(doc, root, "extra", yyjson_mut_null(doc));
    Put(doc, yyjson_mut_obj_get(root, "toolchain"), "base_image_digest", Text(doc, "md5:00"));
    Put(doc, yyjson_mut_obj_get(root, "tool"), "files_sha256", Text(doc, "AA"));
    yyjson_mut_val* left = Target(root, 0);
    Put(doc, left, "side", Text(doc, "middle"));
    Put(doc, left, "jis_profile_version", yyjson_mut_real(doc, 1.5));
    Put(doc, left, "fingerprint_version", yyjson_mut_sint(doc, 2));
    Put(doc, left, "fingerprint_inputs", yyjson_mut_arr(doc));
    yyjson_mut_val* snippets = yyjson_mut_arr(doc);
    yyjson_mut_arr_add_strcpy(doc, snippets, "");
    yyjson_mut_arr_add_int(doc, snippets, 7);
    Put(doc, Target(root, 1), "snippets", snippets);
    Put(doc, Target(root, 2), "studio", yyjson_mut_sint(doc, 1));
  });
  // The threshold of ten tolerates a few edits that stop producing their own error, but it fails
  // when most of them do.
  if (ValidateManifest(errors).errors.size() < 10) out.Fail("manifest seed schema-errors.json lost its errors");
  out.Seed("fuzz_manifest", "schema-errors.json", errors);
}

// The inputs are taken from a validated manifest rather than from FixtureTarget, so the seeds are
// exactly what validation hands on. If the manifest does not validate, nothing is seeded.
void AddFingerprintSeeds(Generated& out) {
  // The inputs exactly as a validated manifest carries them.
  const ManifestResult carried =
      ValidateManifest(testing::ManifestText({testing::LeftTarget(), testing::RightTarget(), testing::ResetTarget()}));
  if (!carried.manifest) {
    out.Fail("the fixture's manifest does not validate");
    return;
  }
  for (const ManifestTarget& target : carried.manifest->targets) {
    // Seeds are named by shield. Two targets with the same shield would share one path, and the
    // later seed would replace the earlier one.
    out.Seed("fuzz_fingerprint", target.shield + ".json", target.fingerprint_inputs);
  }
  // Every edited seed below starts from the first target's inputs.
  const std::string& inputs = carried.manifest->targets.front().fingerprint_inputs;

  const std::vector<std::pair<std::string, std::string>> good = {
      {"indented.json", EditJson(inputs, [](yyjson_mut_doc*, yyjson_mut_val*) {}, true)},
      {"without-optional.json", EditJson(inputs,
                                         [](yyjson_mut_doc*, yyjson_mut_val* root) {
                                           yyjson_mut_obj_remove_key(root, "keymap");
                                           yyjson_mut_obj_remove_key(root, "fingerprint_version");
                                         })},
      {"empty-lists.json", EditJson(inputs,
                                    [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
                                      // All four lists are replaced by empty arrays, and the
                                      // fingerprint must still compute.
                                      for (const char* name : {"modules", "snippets", "cmake_args", "files"}) {
                                        Put(doc, root, name, yyjson_mut_arr(doc));
                                      }
                                    })},
      {"many.json", EditJson(inputs,
                             [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
                               // Order that the fingerprint sorts away next to order it keeps.
                               yyjson_mut_val* modules = yyjson_mut_obj_get(root, "modules");
                               // Each list gains one item at its end; ComputeBuildFingerprint must
                               // still succeed on the result.
                               yyjson_mut_val* module = yyjson_mut_arr_add_obj(doc, modules);
                               yyjson_mut_obj_add_str(doc, module, "name", "zmk-aaa");
                               yyjson_mut_obj_add_str(doc, module, "commit", kOtherCommit);
                               yyjson_mut_val* files = yyjson_mut_obj_get(root, "files");
                               yyjson_mut_val* file = yyjson_mut_arr_add_obj(doc, files);
                               yyjson_mut_obj_add_str(doc, file, "path", "boards/shields/ostraval/ostraval.overlay");
                               yyjson_mut_obj_add_str(doc, file, "sha256", kOtherHash);
                               yyjson_mut_arr_add_str(doc, yyjson_mut_obj_get(root, "snippets"), "zmk-usb-logging");
                               yyjson_mut_arr_add_str(doc, yyjson_mut_obj_get(root, "cmake_args"), "-DCONFIG_ZMK_SLEEP=y");
                             })},
  };
  for (const auto& [name, text] : good) {
    if (!ComputeBuildFingerprint(text).ok) out.Fail("fingerprint seed " + name + " no longer computes");
    out.Seed("fuzz_fingerprint", name, text);
  }
  // One refused input per kind of rule: a path leaving the configuration, a name twice.
  const std::string escaping = EditJson(inputs, [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
    // This keymap path starts inside config but climbs out of it with "..".
    Put(doc, root, "keymap", Text(doc, "config/../ostraval.keymap"));
  });
  const std::string twice = EditJson(inputs, [](yyjson_mut_doc* doc, yyjson_mut_val* root) {
    yyjson_mut_val* modules = yyjson_mut_obj_get(root, "modules");
    // yyjson's append does not copy, so the first module is deep-copied into `doc` before being
    // appended a second time.
    yyjson_mut_arr_append(modules, yyjson_mut_val_mut_copy(doc, yyjson_mut_arr_get_first(modules)));
  });
  // The escaping seed must fail naming "keymap" as the error. The duplicate seed may fail with any
  // error.
  if (ComputeBuildFingerprint(escaping).error != "keymap" || ComputeBuildFingerprint(twice).error.empty()) {
    out.Fail("a refused fingerprint seed is accepted");
  }
  out.Seed("fuzz_fingerprint", "escaping-keymap.json", escaping);
  out.Seed("fuzz_fingerprint", "module-twice.json", twice);
}

void AddUf2Seeds(Generated& out) {
  // Two pages each: the vector table and the role's marker fit in the first.
  const struct {
    const char* name;
    ImageRole role;
  } roles[] = {{"central.uf2", ImageRole::kCentral},
               {"peripheral.uf2", ImageRole::kPeripheral},
               {"settings-reset.uf2", ImageRole::kSettingsReset}};
  for (const auto& [name, role] : roles) {
    // Each image is analysed before it is seeded; an image that analyses as bad sets the writer's
    // error.
    const std::string image = testing::MakeUf2(testing::MakeAppContent(role, testing::kTestKeyboard, 2));
    if (!AnalyzeUf2(image).ok) out.Fail(std::string("uf2 seed ") + name + " is no longer a good image");
    out.Seed("fuzz_uf2", name, image);
  }
  std::string other_family = testing::MakeUf2(testing::MakeAppContent(ImageRole::kCentral, testing::kTestKeyboard, 2));
  // This rewrites the 32-bit word at byte 28 of block 1, where a UF2 block header holds its family
  // ID. Unlike the seeds above, this image is not analysed before it is written.
  testing::PokeBlockWord(other_family, 1, 28, 0x12345678);
  out.Seed("fuzz_uf2", "other-family.uf2", other_family);
}

}  // namespace

// The order of the three calls affects only which failure is recorded first. Files are keyed by
// path, so the output does not depend on it.
void AddFirmwareSeeds(Generated& out) {
  AddManifestSeeds(out);
  AddFingerprintSeeds(out);
  AddUf2Seeds(out);
}

}  // namespace fg::fuzzing
