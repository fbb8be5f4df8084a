/*
 * Tests for CheckBundle and RejectTextId, built on the fixture's good bundle of a manifest and
 * three images (left, right, settings reset). Each broken bundle in the table differs from the
 * good one by one change, and it must give exactly the listed rejects, in order, and must not be
 * importable. Other tests cover the total-size limit at its edge, the order in which several
 * reasons are collected, which images stay on offer, names matched without case, and names that
 * differ only in case listed in either order.
 */
#include "firmware/bundle_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "firmware/safe_file_name.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/text_ids.h"

namespace fg {

// Lets gtest print a Reject in failure messages as its code number, subject and detail. It is
// declared in fg, beside Reject, so argument-dependent lookup finds it.
void PrintTo(const Reject& r, std::ostream* os) {
  *os << "{" << static_cast<int>(r.code) << ", \"" << r.subject << "\", \"" << r.detail << "\"}";
}

namespace {

using fg::testing::BundleFiles;
using fg::testing::FixtureTarget;
using fg::testing::GoodBundle;
using fg::testing::LeftTarget;
using fg::testing::MakeBundle;
using fg::testing::MakeImage;
using fg::testing::PokeBlockWord;
using fg::testing::ResetTarget;
using fg::testing::RightTarget;
using C = RejectCode;

// A 64-character hex value put in place of a manifest hash or fingerprint in the cases below.
const std::string kOtherHash(64, '0');

// Matches names exactly, with case. The callers dereference the result unchecked, so the name must
// be one the fixture writes.
BundleEntry* FindEntry(std::vector<BundleEntry>& entries, const std::string& name) {
  for (BundleEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The change is applied before MakeBundle builds the bundle, so the manifest describes the changed
// right target. The left and reset images stay as they were, and a case's rejects name only
// ostraval_right.uf2.
std::vector<BundleEntry> WithRight(const std::function<void(FixtureTarget&)>& change) {
  FixtureTarget right = RightTarget();
  change(right);
  return MakeBundle({LeftTarget(), right, ResetTarget()}).Entries();
}

// GoodBundle has four files (the 34-entry case adds 30 to reach 34), and the first one is the
// manifest. So image i pairs with files[i + 1], and the images come out in manifest order.
TEST(CheckBundle, AGoodBundleIsImportableWithEveryImage) {
  const BundleFiles files = GoodBundle();
  const BundleCheck check = CheckBundle(files.Entries());
  EXPECT_TRUE(check.rejects.empty());
  ASSERT_TRUE(check.manifest.has_value());
  EXPECT_TRUE(check.importable());
  ASSERT_EQ(check.images.size(), 3u);
  const ImageRole roles[] = {ImageRole::kCentral, ImageRole::kPeripheral, ImageRole::kSettingsReset};
  for (size_t i = 0; i < 3; ++i) {
    const AcceptedImage& image = check.images[i];
    EXPECT_EQ(image.analysis.role, roles[i]);
    EXPECT_TRUE(image.fingerprint_matched);
    EXPECT_EQ(image.bytes, files.files[i + 1].second);
    EXPECT_EQ(image.target.file, files.files[i + 1].first);
    // The two values must be equal as strings, not merely equal as hashes.
    EXPECT_EQ(image.analysis.sha256, image.target.uf2_sha256);
  }
}

TEST(CheckBundle, EachBrokenBundleGivesItsReasons) {
  struct Case {
    const char* name;
    std::function<std::vector<BundleEntry>()> make;
    std::vector<Reject> expected;
  };
  // The subject of every reject that concerns the right image.
  const std::string right = "ostraval_right.uf2";
  const Case cases[] = {
      {"no manifest",
       [] {
         BundleFiles b = GoodBundle();
         b.Remove("manifest.json");
         return b.Entries();
       },
       {{C::kNoManifest, "manifest.json", ""}}},
      {"manifest over 1 MiB",
       [] {
         BundleFiles b = GoodBundle();
         // Appending the whole limit in spaces puts the manifest over the limit by its original
         // length. The size check returns before any parsing, so no schema reject appears.
         b.Find("manifest.json")->append(kBundleMaxManifestBytes, ' ');
         return b.Entries();
       },
       {{C::kManifestTooLarge, "manifest.json", ""}}},
      {"manifest not read whole",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         // The listed size is kept while the bytes are cleared, so the bytes no longer match the
         // size. The manifest is refused as unread rather than validated as empty text.
         FindEntry(e, "manifest.json")->bytes.clear();
         return e;
       },
       {{C::kFileTooLargeOrUnread, "manifest.json", ""}}},
      {"schema",
       [] {
         BundleFiles b = GoodBundle();
         std::string& m = *b.Find("manifest.json");
         // 18 is the length of the quoted key, the colon and the digit, so only the version digit
         // changes.
         m.replace(m.find("\"format_version\":1"), 18, "\"format_version\":2");
         return b.Entries();
       },
       {{C::kSchema, "format_version", "知らない format_version"}}},
      {"name leaves the folder",
       [] {
         FixtureTarget left = LeftTarget();
         left.file = "../x.uf2";
         BundleFiles b = MakeBundle({left, RightTarget()});
         // The entry under the unsafe name is dropped because a folder listing could not hold it.
         // An unsafe target is never looked up among the files, so no missing-file reject follows.
         b.Remove("../x.uf2");
         return b.Entries();
       },
       {{C::kUnsafeName, "../x.uf2", ""}}},
      {"device name",
       [] {
         FixtureTarget left = LeftTarget();
         left.file = "CON.uf2";
         BundleFiles b = MakeBundle({left, RightTarget()});
         // No stray-image reject is expected even though the name is unsafe, because every
         // target's name goes into the list that stray images are checked against.
         b.Remove("CON.uf2");
         return b.Entries();
       },
       {{C::kUnsafeName, "CON.uf2", ""}}},
      {"same file twice", [] { return MakeBundle({LeftTarget(), LeftTarget()}).Entries(); },
       {{C::kOverlap, "ostraval_left.uf2", ""}, {C::kOverlap, "Ostraval left", ""}}},
      {"same keyboard and side",
       [] {
         FixtureTarget second = LeftTarget();
         second.file = "another_left.uf2";
         // Only the key overlaps here, so both images are still analysed and accepted. The bundle
         // is refused on the overlap alone.
         return MakeBundle({LeftTarget(), second}).Entries();
       },
       {{C::kOverlap, "Ostraval left", ""}}},
      {"17 targets",
       [] {
         std::vector<FixtureTarget> targets;
         for (int i = 0; i < 17; ++i) {
           // Right targets are used so that the product-name check, which applies to central
           // images only, ignores the renamed keyboards. Each distinct keyboard avoids a key
           // overlap.
           FixtureTarget t = RightTarget();
           t.keyboard = "K" + std::to_string(i);
           t.file = "r" + std::to_string(i) + ".uf2";
           targets.push_back(t);
         }
         // 18 entries stay under the entry limit. The 17th image is not analysed, but it is not
         // stray either, because the manifest names it.
         return MakeBundle(targets).Entries();
       },
       {{C::kTooManyTargets, "17", ""}}},
      {"34 entries",
       [] {
         BundleFiles b = GoodBundle();
         // 4 fixture files plus 30 notes make 34 entries, two over the limit. The notes lack the
         // .uf2 ending, so none of them is stray.
         for (int i = 0; i < 30; ++i) b.Put("note" + std::to_string(i) + ".txt", "x");
         return b.Entries();
       },
       {{C::kTooManyEntries, "34", ""}}},
      {"image over 4 MiB",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         BundleEntry* image = FindEntry(e, "ostraval_right.uf2");
         image->size = kBundleMaxImageBytes + 1;
         // The bytes are cleared as ReadBundleFolder leaves them for a file over the image limit.
         // The total stays under its limit.
         image->bytes.clear();
         return e;
       },
       {{C::kFileTooLargeOrUnread, right, ""}}},
      {"image not read whole",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         // 512 bytes against a larger listed size reads as a partial read.
         FindEntry(e, "ostraval_right.uf2")->bytes.resize(512);
         return e;
       },
       {{C::kFileTooLargeOrUnread, right, ""}}},
      {"missing image",
       [] {
         BundleFiles b = GoodBundle();
         b.Remove("ostraval_right.uf2");
         return b.Entries();
       },
       {{C::kMissingFile, right, ""}}},
      {"stray image",
       [] {
         BundleFiles b = GoodBundle();
         // Only extra.UF2 is stray. The ending is matched without case, and a name that is nothing
         // but ".uf2" does not count as an image.
         b.Put("extra.UF2", "x");
         b.Put("readme.txt", "x");
         b.Put(".uf2", "x");
         return b.Entries();
       },
       {{C::kStrayImage, "extra.UF2", ""}}},
      {"link",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         BundleEntry* image = FindEntry(e, "ostraval_right.uf2");
         image->is_link = true;
         // The link is found under the target's name and skipped without analysis, so it gives no
         // missing-file reject.
         image->bytes.clear();
         return e;
       },
       {{C::kLink, right, ""}}},
      {"folder",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         // The fields in order are name, is_link, is_directory, size and bytes. A folder without
         // the .uf2 ending gives only the directory reject.
         e.push_back(BundleEntry{"sub", false, true, 0, ""});
         return e;
       },
       {{C::kDirectory, "sub", ""}}},
      {"file hash", [] { return WithRight([](FixtureTarget& t) { t.uf2_sha256 = kOtherHash; }); },
       {{C::kFileHashMismatch, right, ""}}},
      {"content hash", [] { return WithRight([](FixtureTarget& t) { t.application_content_hash = kOtherHash; }); },
       {{C::kAppHashMismatch, right, ""}}},
      {"uf2 checks",
       [] {
         return WithRight([](FixtureTarget& t) {
           // The manifest hashes are built from the changed image, so only the UF2 checks fail.
           // The detail joins both problem names with a comma.
           PokeBlockWord(t.image, 2, 8, 0x2001);
           PokeBlockWord(t.image, 3, 28, 0x12345678);
         });
       },
       {{C::kUf2Checks, right, "flags,family"}}},
      {"role", [] { return WithRight([](FixtureTarget& t) { t.image = MakeImage(ImageRole::kCentral); }); },
       {{C::kContentMismatch, right, "manifest: right (ble_peripheral) / UF2: left (ble_central)"}}},
      {"reset role",
       [] {
         FixtureTarget reset = ResetTarget();
         reset.image = MakeImage(ImageRole::kCentral);
         // A settings-reset target expects the reset role whatever its side.
         return MakeBundle({LeftTarget(), reset}).Entries();
       },
       {{C::kContentMismatch, "settings_reset-left.uf2", "manifest: settings_reset / UF2: left (ble_central)"}}},
      {"keyboard name",
       [] {
         FixtureTarget left = LeftTarget();
         // The image names a different product than the target's keyboard. The detail text is the
         // same whatever the image names.
         left.image = MakeImage(ImageRole::kCentral, "Ostraval 2");
         return MakeBundle({left}).Entries();
       },
       {{C::kContentMismatch, "ostraval_left.uf2", "manifest: keyboard Ostraval / UF2: (名前が無い)"}}},
      {"fingerprint inputs",
       [] {
         return WithRight([](FixtureTarget& t) {
           // 12 is the length of the module name being replaced. Fingerprint parsing then fails at
           // that module's name, and the else-if keeps the changed build fingerprint from adding a
           // second reject.
           t.fingerprint_inputs.replace(t.fingerprint_inputs.find("zmk-ostraval"), 12, "zmk ostraval");
           t.build_fingerprint = kOtherHash;
         });
       },
       {{C::kFingerprintUnreadable, right, "modules[0].name"}}},
      {"fingerprint", [] { return WithRight([](FixtureTarget& t) { t.build_fingerprint = kOtherHash; }); },
       {{C::kFingerprintMismatch, right, ""}}},
      // Pipes and devices are never read; the reason names what they are, not a hash or JSON fault.
      {"manifest is a pipe",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         BundleEntry* manifest = FindEntry(e, "manifest.json");
         *manifest = BundleEntry{"manifest.json", false, false, 0, "", true};
         return e;
       },
       {{C::kNotRegularFile, "manifest.json", ""}}},
      {"image is a device",
       [] {
         std::vector<BundleEntry> e = GoodBundle().Entries();
         *FindEntry(e, "ostraval_right.uf2") = BundleEntry{"ostraval_right.uf2", false, false, 0, "", true};
         return e;
       },
       {{C::kNotRegularFile, right, ""}}},
      {"an image twice in different case",
       [] {
         BundleFiles b = GoodBundle();
         // A different image under a name that differs only in case. The detail names the entry
         // listed first. Neither file is analysed, yet the name is neither missing nor stray.
         b.Put("OSTRAVAL_RIGHT.uf2", MakeImage(ImageRole::kPeripheral, "", 20));
         return b.Entries();
       },
       {{C::kAmbiguousName, "OSTRAVAL_RIGHT.uf2", "ostraval_right.uf2"}}},
      {"a second manifest in different case",
       [] {
         BundleFiles b = GoodBundle();
         // The second manifest is never parsed, so its invalid text gives no schema reject.
         b.Put("Manifest.json", "not json");
         return b.Entries();
       },
       {{C::kAmbiguousName, "Manifest.json", "manifest.json"}}},
  };
  for (const Case& c : cases) {
    const BundleCheck check = CheckBundle(c.make());
    EXPECT_EQ(check.rejects, c.expected) << c.name;
    // Every rejected case also checks importable(), not only the reject list.
    EXPECT_FALSE(check.importable()) << c.name;
  }
}

TEST(CheckBundle, TheTotalCountsEveryEntry) {
  std::vector<BundleEntry> entries = GoodBundle().Entries();
  uint64_t total = 0;
  for (const BundleEntry& entry : entries) total += entry.size;
  // big.bin is sized to make the total exactly one byte over the limit. It is neither a target nor
  // a .uf2 file, so its empty bytes are never looked at.
  entries.push_back(BundleEntry{"big.bin", false, false, kBundleMaxTotalBytes - total + 1, ""});
  const std::vector<Reject> expected = {{C::kTotalTooLarge, std::to_string(kBundleMaxTotalBytes + 1), ""}};
  EXPECT_EQ(CheckBundle(entries).rejects, expected);
  // At exactly the limit the bundle passes, because the check is a strict greater-than.
  entries.back().size -= 1;
  EXPECT_TRUE(CheckBundle(entries).importable());
}

TEST(CheckBundle, EveryReasonIsCollected) {
  std::vector<BundleEntry> entries = WithRight([](FixtureTarget& t) { t.build_fingerprint = kOtherHash; });
  // The fields are name, is_link, is_directory, size and bytes. "cache" is marked as both a link
  // and a folder, and the link check comes first, so it gives only kLink.
  entries.push_back(BundleEntry{"old.uf2", false, false, 1, "x"});
  entries.push_back(BundleEntry{"cache", true, true, 0, ""});
  std::erase_if(entries, [](const BundleEntry& e) { return e.name == "settings_reset-left.uf2"; });
  // Rejects come in phase order: the walk over entries, then stray images, then each target in
  // manifest order. That puts the right target's fingerprint before the missing reset image.
  const std::vector<Reject> expected = {{C::kLink, "cache", ""},
                                        {C::kStrayImage, "old.uf2", ""},
                                        {C::kFingerprintMismatch, "ostraval_right.uf2", ""},
                                        {C::kMissingFile, "settings_reset-left.uf2", ""}};
  EXPECT_EQ(CheckBundle(entries).rejects, expected);
}

TEST(CheckBundle, OnlyImagesTrueToTheManifestAreOffered) {
  // A fingerprint that does not match still leaves the image on offer (for the unknown-origin
  // shelf); bytes that differ from what the manifest vouches for do not.
  const BundleCheck fingerprint = CheckBundle(WithRight([](FixtureTarget& t) { t.build_fingerprint = kOtherHash; }));
  ASSERT_EQ(fingerprint.images.size(), 3u);
  EXPECT_FALSE(fingerprint.images[1].fingerprint_matched);
  EXPECT_TRUE(fingerprint.images[0].fingerprint_matched);
  // A hash mismatch drops the image, and an unknown role makes CheckImage return before it adds
  // the image. Either way the right image is left out and the other two keep their order.
  for (const auto& change : std::vector<std::function<void(FixtureTarget&)>>{
           [](FixtureTarget& t) { t.uf2_sha256 = kOtherHash; },
           [](FixtureTarget& t) { t.application_content_hash = kOtherHash; },
           [](FixtureTarget& t) { t.image = MakeImage(ImageRole::kUnknown); }}) {
    const BundleCheck check = CheckBundle(WithRight(change));
    ASSERT_EQ(check.images.size(), 2u);
    EXPECT_EQ(check.images[0].target.file, "ostraval_left.uf2");
    EXPECT_EQ(check.images[1].target.file, "settings_reset-left.uf2");
  }
}

TEST(CheckBundle, ManifestNamesMatchListedNamesInAnyCase) {
  BundleFiles files = GoodBundle();
  std::string image = *files.Find("ostraval_right.uf2");
  files.Remove("ostraval_right.uf2");
  // Both the image and the manifest are renamed with other letter case. The manifest is still
  // found, and the target's lower-case name still matches.
  files.Put("OSTRAVAL_RIGHT.UF2", image);
  std::string manifest = *files.Find("manifest.json");
  files.Remove("manifest.json");
  files.Put("Manifest.JSON", manifest);
  const BundleCheck check = CheckBundle(files.Entries());
  EXPECT_TRUE(check.importable());
  EXPECT_EQ(check.images.size(), 3u);
}

TEST(CheckBundle, NamesEqualWithoutCaseGiveTheSameVerdictInEitherOrder) {
  // Whichever of the two files the folder lists first, the bundle is refused for the ambiguity and
  // for nothing that depends on which file would have been read.
  for (const char* second : {"manifest.JSON", "OSTRAVAL_LEFT.UF2"}) {
    BundleFiles files = GoodBundle();
    files.Put(second, "something else");
    std::vector<BundleEntry> entries = files.Entries();
    for (int order = 0; order < 2; ++order) {
      if (order == 1) std::reverse(entries.begin(), entries.end());
      const BundleCheck check = CheckBundle(entries);
      ASSERT_EQ(check.rejects.size(), 1u) << second << " " << order;
      EXPECT_EQ(check.rejects[0].code, C::kAmbiguousName) << second;
      EXPECT_FALSE(check.importable());
      // No accepted image may come from either file under the ambiguous name.
      for (const AcceptedImage& image : check.images) EXPECT_NE(AsciiLower(image.target.file), AsciiLower(second));
    }
  }
}

// Spot checks, including codes that share a text with another code.
TEST(RejectTextId, EveryCodeHasItsText) {
  EXPECT_EQ(RejectTextId(C::kNoManifest), kTextRejectNoManifest);
  EXPECT_EQ(RejectTextId(C::kTotalTooLarge), kTextRejectLimit);
  EXPECT_EQ(RejectTextId(C::kDirectory), kTextRejectLink);
  EXPECT_EQ(RejectTextId(C::kFingerprintMismatch), kTextRejectFingerprint);
  EXPECT_EQ(RejectTextId(C::kNotRegularFile), kTextRejectNotRegularFile);
  EXPECT_EQ(RejectTextId(C::kAmbiguousName), kTextRejectCaseOnly);
}

}  // namespace
}  // namespace fg
