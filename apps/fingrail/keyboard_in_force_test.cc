/*
 * Tests KeyboardInForce against a test store and scratch files. SetUp loads the sources once; each
 * test then calls Reload with or without the registered keyboard and checks the returned Change
 * flags and the accessors. The tests follow a keymap file and its included layer file through
 * recorded versions. They show that folded columns change the layout and fingerprint, that a JIS
 * confirmation changes only the fingerprint, and that a fixed keymap gets neither label nor
 * version.
 */
#include "apps/fingrail/keyboard_in_force.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile_store.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

// A 42-key keymap whose only layer lives in a file it includes.
constexpr char kKeymap[] = "/ { keymap { compatible = \"zmk,keymap\";\n#include \"base.dtsi\"\n }; };\n";

// Repeats one key 42 times, so Layer("A") yields a base layer whose every binding is &kp A.
std::string Layer(const char* key) {
  std::string layer = "base { bindings = <";
  for (int i = 0; i < 42; ++i) layer += std::string(" &kp ") + key;
  return layer + ">; };\n";
}

class KeyboardInForceTest : public testing_store::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    KeyboardInForce::Sources sources;
    sources.base_layout = testing::ReadOstravalLayout();
    sources.recommended_keymap = testing::ReadResource("recommended.keymap");
    sources.db = db_.get();
    // A fixed clock, so recorded versions do not depend on when the test runs.
    sources.now_ms = [] { return int64_t{1781092800000}; };
    in_force_.Load(std::move(sources));
    // Load does not touch the database, so the keyboard can be created after it.
    keyboard_ = *CreateKeyboard(*db_, "メイン機", 1781092800000);
  }

  KeyboardInForce in_force_;
  LogicalKeyboard keyboard_;
  fg::testing::ScratchFolder files_;
};

TEST_F(KeyboardInForceTest, AKeymapFileWithItsIncludedFilesIsVersionedAndFollowed) {
  // Without a keyboard the recommended keymap is in force, and nothing is recorded.
  KeyboardInForce::Change change = in_force_.Reload(std::nullopt);
  EXPECT_TRUE(change.keymap);
  EXPECT_TRUE(in_force_.keymap().ok);
  EXPECT_EQ(in_force_.keymap_version(), 0);
  EXPECT_EQ(in_force_.source_label_text(), kTextDefaultKeymap);
  ASSERT_NE(in_force_.route_finder(), nullptr);

  ASSERT_TRUE(fg::testing::WriteTestFile(files_.File(L"corne.keymap"), kKeymap));
  ASSERT_TRUE(fg::testing::WriteTestFile(files_.File(L"base.dtsi"), Layer("A")));
  keyboard_.keymap_path = WideToUtf8(files_.File(L"corne.keymap"));
  change = in_force_.Reload(keyboard_);
  EXPECT_TRUE(change.keymap);
  ASSERT_TRUE(in_force_.keymap().ok);
  EXPECT_EQ(in_force_.keymap().layers[0].bindings[0], (Binding{"kp", {"A"}}));
  EXPECT_EQ(in_force_.keymap_version(), 1);
  // Zero means the argument alone names the source, here the keymap file's path.
  EXPECT_EQ(in_force_.source_label_text(), 0);
  EXPECT_EQ(in_force_.source_label_argument(), *keyboard_.keymap_path);
  const std::string first_hash = in_force_.keymap_hash();

  // Asked again with nothing changed: nothing changes.
  change = in_force_.Reload(keyboard_);
  // Same text, config, keyboard and JIS version: Reload returns before touching anything, so the
  // version number stays.
  EXPECT_FALSE(change.any);
  EXPECT_EQ(in_force_.keymap_version(), 1);

  // A changed included file is a changed keymap and a new version.
  ASSERT_TRUE(fg::testing::WriteTestFile(files_.File(L"base.dtsi"), Layer("B")));
  // The parsed text is joined with its included files, so editing only base.dtsi still changes the
  // compared text and records version 2.
  change = in_force_.Reload(keyboard_);
  EXPECT_TRUE(change.keymap);
  EXPECT_EQ(in_force_.keymap().layers[0].bindings[0], (Binding{"kp", {"B"}}));
  EXPECT_EQ(in_force_.keymap_version(), 2);
  EXPECT_NE(in_force_.keymap_hash(), first_hash);
}

TEST_F(KeyboardInForceTest, FoldedColumnsAndAJisConfirmationChangeWhatTheyChange) {
  in_force_.Reload(keyboard_);
  const std::string fingerprint = in_force_.compat_fingerprint();
  EXPECT_FALSE(in_force_.layout().keys[0].hidden);

  keyboard_.folded_outer_columns = true;
  // A different config rebuilds the layout from the base one, which counts as a keymap change and
  // alters the fingerprint.
  KeyboardInForce::Change change = in_force_.Reload(keyboard_);
  EXPECT_TRUE(change.keymap);
  EXPECT_TRUE(in_force_.layout().keys[0].hidden);
  EXPECT_NE(in_force_.compat_fingerprint(), fingerprint);

  // A confirmed JIS profile changes the fingerprint, not the keymap the pages show.
  const std::string folded_fingerprint = in_force_.compat_fingerprint();
  JisProfile profile;
  profile.keymap_hash = in_force_.keymap_hash();
  profile.confirmed_at = 1781092800000;
  ASSERT_TRUE(SaveJisProfile(*db_, keyboard_.logical_keyboard_id, profile,
                             BuildJisPlan(in_force_.keymap(), in_force_.layout()), in_force_.keymap(), 1781092800000));
  // Only ConfirmedJisVersion differs now (0 to 1), so any is set but keymap is not.
  change = in_force_.Reload(keyboard_);
  EXPECT_TRUE(change.any);
  EXPECT_FALSE(change.keymap);
  EXPECT_EQ(in_force_.jis_version(), 1);
  EXPECT_NE(in_force_.compat_fingerprint(), folded_fingerprint);
}

TEST_F(KeyboardInForceTest, AKeymapGivenFromOutsideIsNeitherNamedNorRecorded) {
  KeyboardInForce::Sources sources;
  sources.base_layout = testing::ReadOstravalLayout();
  sources.fixed_keymap = "/ { keymap { compatible = \"zmk,keymap\";\n" + Layer("C") + " }; };\n";
  sources.db = db_.get();
  // Load clears loaded_, so the next Reload counts as a change even with the same keyboard.
  in_force_.Load(std::move(sources));
  // With a fixed keymap no selection is made, so the label is cleared and RecordKeymapVersion is
  // never called.
  in_force_.Reload(keyboard_);
  EXPECT_EQ(in_force_.keymap().layers[0].bindings[0], (Binding{"kp", {"C"}}));
  EXPECT_EQ(in_force_.source_label_text(), 0);
  EXPECT_TRUE(in_force_.source_label_argument().empty());
  EXPECT_EQ(in_force_.keymap_version(), 0);
}

}  // namespace
}  // namespace fg
