// The plan page's decisions against a real database: edits saved as versions, confirmation, what
// a keymap change does to a confirmed profile, decisions whose rows are gone, and the export.
#include "keyboard/jis_plan_session.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/jis_profile_json.h"
#include "keyboard/jis_profile_store.h"
#include "keyboard/keymap_source.h"
#include "keyboard/testing/ostraval_model.h"
#include "keyboard/testing/test_keymaps.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_ids.h"
#include "storage/jis_profile_rows.h"
#include "storage/schema.h"

namespace fg {
namespace {

using testing::SampleKeymap;

using testing::OstravalLayout;
using testing::ReadSourceFile;
using testing::RecommendedKeymap;

constexpr char kKeyboard[] = "kb-001";


class JisPlanSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  JisPlanTarget Target(const std::string& hash, bool own = true) { return {db_.get(), kKeyboard, hash, own}; }
  // The row of the plan with that key.
  size_t Row(const std::string& key) {
    for (size_t i = 0; i < session_.rows().size(); ++i) {
      if (RowKey(session_.rows()[i]) == key) return i;
    }
    ADD_FAILURE() << "no row " << key;
    return SIZE_MAX;
  }
  int64_t Count(const char* sql) {
    Statement* s = db_->Prepare(sql);
    s->Reset();
    const int64_t n = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return n;
  }
  JisProfileRow Stored() {
    bool failed = false;
    return LatestJisProfileRow(*db_, kKeyboard, &failed).value_or(JisProfileRow{});
  }

  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  JisPlanSession session_;
};

TEST_F(JisPlanSessionTest, EditsAreCheckedSavedAsOneUnconfirmedVersionAndChangeTheRows) {
  const Keymap keymap = SampleKeymap("jis_us_symbols.keymap");
  session_.Reload(keymap, OstravalLayout(), Target("h1"), 100);
  EXPECT_EQ(session_.AttentionRows().size(), 18u);
  EXPECT_FALSE(session_.CanConfirm());
  const size_t at = Row("1:2:tap");  // LS(N2): "@" meant, '"' typed

  // Each refusal names its rule, as a refusal.
  const auto refused = [&](JisAction action) {
    EXPECT_EQ(action, JisAction::kRefused);
    EXPECT_TRUE(session_.message().refusal);
    return session_.message().text;
  };
  EXPECT_EQ(refused(session_.ChangeIntent(at, L"", 1)), 3643);
  EXPECT_EQ(refused(session_.ChangeIntent(at, L"ab", 1)), 3643);
  EXPECT_EQ(refused(session_.PlaceOnPurpose(at, L"\"", L"", 1)), 3645);
  EXPECT_EQ(refused(session_.PlaceOnPurpose(at, L"\"", L"  \u3000", 1)), 3645);
  EXPECT_EQ(refused(session_.PlaceOnPurpose(at, L"", L"理由", 1)), 3643);
  EXPECT_EQ(refused(session_.ExcludeSymbol(L"a", L"理由", 1)), 3644);
  EXPECT_EQ(refused(session_.ExcludeSymbol(L"~~", L"理由", 1)), 3644);
  EXPECT_EQ(refused(session_.ExcludeSymbol(L"~", L"", 1)), 3645);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles"), 0);

  // Accepting the difference: the row now means what it types, and counts no more.
  EXPECT_EQ(session_.PlaceOnPurpose(at, L"\"", L"JISの並びのまま", 200), JisAction::kSaved);
  EXPECT_EQ(session_.message(), (JisPlanMessage{kTextSaved, L"1"}));
  EXPECT_TRUE(session_.rows()[at].override);
  EXPECT_TRUE(session_.rows()[at].ok);
  EXPECT_EQ(session_.checks().fix_count, 17);
  // Changing the intention replaces the override; the row differs again, with a new candidate.
  EXPECT_EQ(session_.ChangeIntent(at, L"#", 300), JisAction::kSaved);
  EXPECT_FALSE(session_.rows()[at].override);
  EXPECT_TRUE(session_.rows()[at].intent_edited);
  EXPECT_EQ(session_.rows()[at].candidate, "LS(N3)");
  EXPECT_EQ(session_.ExcludeSymbol(L"|", L"使わない", 400), JisAction::kSaved);
  EXPECT_EQ(session_.checks().missing_symbols, L"\\_");
  EXPECT_EQ(session_.RestoreSymbol(L'|', 500), JisAction::kSaved);
  EXPECT_EQ(session_.RestoreSymbol(L'|', 500), JisAction::kUnchanged);
  EXPECT_EQ(session_.ClearDecision(at, 600), JisAction::kSaved);
  EXPECT_EQ(session_.ClearDecision(at, 600), JisAction::kUnchanged);
  EXPECT_EQ(session_.rows()[at].candidate, "LBKT");

  // Every edit rewrote the one unconfirmed version, and what is stored reads back as shown.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles"), 1);
  EXPECT_EQ(session_.ChangeIntent(at, L"#", 700), JisAction::kSaved);
  JisPlanSession again;
  again.Reload(keymap, OstravalLayout(), Target("h1"), 800);
  EXPECT_EQ(again.profile(), session_.profile());
  EXPECT_EQ(again.profile().keymap_hash, "h1");
  EXPECT_EQ(again.message().text, 0);
}

TEST_F(JisPlanSessionTest, ConfirmingOpensTheStagesAndTheNextEditStartsAVersion) {
  const Keymap& keymap = RecommendedKeymap();
  session_.Reload(keymap, OstravalLayout(), Target("h1"), 100);
  ASSERT_TRUE(session_.CanConfirm());
  EXPECT_EQ(session_.Confirm(1000), JisAction::kSaved);
  EXPECT_EQ(session_.message().text, kTextConfirmed);
  EXPECT_TRUE(session_.checks().confirmed);
  EXPECT_EQ(session_.checks().confirmed_version, 1);
  EXPECT_FALSE(session_.CanConfirm());
  EXPECT_EQ(session_.Confirm(1001), JisAction::kUnchanged);
  EXPECT_EQ(Stored().confirmed_at, 1000);

  EXPECT_EQ(session_.ChangeIntent(Row("0:22:tap"), L"=", 2000), JisAction::kSaved);
  EXPECT_EQ(session_.message(), (JisPlanMessage{kTextSaved, L"2"}));
  EXPECT_FALSE(session_.checks().confirmed);
  EXPECT_FALSE(session_.CanConfirm());  // "-" now meant as "=": a difference
  EXPECT_EQ(session_.ClearDecision(Row("0:22:tap"), 2100), JisAction::kSaved);
  EXPECT_EQ(session_.Confirm(3000), JisAction::kSaved);
  EXPECT_EQ(session_.profile().version, 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles WHERE confirmed_at IS NOT NULL"), 2);
}

TEST_F(JisPlanSessionTest, WithoutAKeyboardOrDatabaseThePlanIsShownButNothingChanges) {
  for (const JisPlanTarget& target : {JisPlanTarget{nullptr, kKeyboard, "h1", true},
                                      JisPlanTarget{db_.get(), "", "h1", true}}) {
    JisPlanSession session;
    session.Reload(RecommendedKeymap(), OstravalLayout(), target, 1);
    EXPECT_FALSE(session.rows().empty());
    EXPECT_FALSE(session.CanConfirm());
    EXPECT_EQ(session.Confirm(2), JisAction::kUnchanged);
    EXPECT_EQ(session.ExcludeSymbol(L"~", L"理由", 2), JisAction::kNotSaved);
    EXPECT_TRUE(session.profile().excluded.empty());
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles"), 0);
}

TEST_F(JisPlanSessionTest, AKeymapChangeCarriesTheConfirmationOnlyWhileEveryConditionHolds) {
  const Keymap& recommended = RecommendedKeymap();
  session_.Reload(recommended, OstravalLayout(), Target("h1"), 100);
  ASSERT_EQ(session_.Confirm(1000), JisAction::kSaved);

  // The same symbols under a new hash: still confirmed, as the next version.
  session_.Reload(recommended, OstravalLayout(), Target("h2"), 2000);
  EXPECT_EQ(session_.message().text, kTextConfirmationCarried);
  EXPECT_EQ(session_.profile().version, 2);
  EXPECT_EQ(session_.profile().confirmed_at, 2000);
  EXPECT_EQ(Stored().keymap_hash, "h2");

  // A keymap that leaves symbols out breaks the conditions: the confirmation goes.
  const Keymap missing = SampleKeymap("jis_missing_symbols.keymap");
  session_.Reload(missing, OstravalLayout(), Target("h3"), 3000);
  EXPECT_EQ(session_.message(), (JisPlanMessage{kTextConfirmationLost, L"", true}));
  EXPECT_EQ(session_.profile().version, 3);
  EXPECT_FALSE(Stored().confirmed_at);
  // Reloading the same keymap again changes nothing more.
  session_.Reload(missing, OstravalLayout(), Target("h3"), 4000);
  EXPECT_EQ(session_.message().text, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles"), 3);
}

TEST_F(JisPlanSessionTest, OnTheStandInCopyOfAnUnreadableKeymapNothingIsCarriedOver) {
  session_.Reload(RecommendedKeymap(), OstravalLayout(), Target("h1"), 100);
  ASSERT_EQ(session_.Confirm(1000), JisAction::kSaved);
  // The keyboard's file could not be read; the bundled copy stands in under its own hash.
  const Keymap missing = SampleKeymap("jis_missing_symbols.keymap");
  session_.Reload(missing, OstravalLayout(), Target("stand-in", /*own=*/false), 2000);
  EXPECT_EQ(session_.message().text, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jis_profiles"), 1);
  EXPECT_EQ(Stored().keymap_hash, "h1");
  EXPECT_EQ(Stored().confirmed_at, 1000);
}

TEST_F(JisPlanSessionTest, DecisionsWhoseRowsAreGoneAreReportedAndKeptInTheirVersion) {
  const Keymap us = SampleKeymap("jis_us_symbols.keymap");
  session_.Reload(us, OstravalLayout(), Target("h1"), 100);
  ASSERT_EQ(session_.ChangeIntent(Row("2:1:tap"), L"!", 200), JisAction::kSaved);  // a digit key
  ASSERT_EQ(session_.PlaceOnPurpose(Row("1:2:tap"), L"\"", L"このまま", 300), JisAction::kSaved);
  const std::string stored_body = Stored().body;

  // A keymap with one layer: the layer-1 and layer-2 rows are gone; the base row at 0:23 stays.
  const Keymap morphs = SampleKeymap("jis_mod_morphs.keymap");
  session_.Reload(morphs, OstravalLayout(), Target("h1"), 400);
  ASSERT_EQ(session_.dropped().size(), 2u);
  EXPECT_EQ(session_.dropped()[0].row_key, "2:1:tap");
  EXPECT_FALSE(session_.dropped()[0].override);
  EXPECT_EQ(session_.dropped()[1].row_key, "1:2:tap");
  EXPECT_EQ(session_.dropped()[1].character, L"\"");
  for (const JisPlanRow& row : session_.rows()) EXPECT_FALSE(row.intent_edited || row.override);

  // The next edit is a new version without them; the version that holds them is as it was.
  ASSERT_EQ(session_.ExcludeSymbol(L"~", L"使わない", 500), JisAction::kSaved);
  EXPECT_EQ(session_.profile().version, 2);
  EXPECT_TRUE(session_.profile().overrides.empty());
  EXPECT_EQ(session_.dropped().size(), 2u);
  Statement* first = db_->Prepare("SELECT body FROM jis_profiles WHERE version = 1");
  first->Reset();
  ASSERT_TRUE(first->Step());
  EXPECT_EQ(std::string(first->ColumnText(0)), stored_body);
  first->Reset();
  EXPECT_EQ(session_.ExcludeSymbol(L"`", L"使わない", 600), JisAction::kSaved);
  EXPECT_EQ(session_.profile().version, 2);  // nothing left to keep: edits rewrite version 2
}

TEST_F(JisPlanSessionTest, ExportWritesTheWholeProfileOrNothing) {
  const Keymap& keymap = RecommendedKeymap();
  session_.Reload(keymap, OstravalLayout(), Target("h1"), 100);
  ASSERT_EQ(session_.ExcludeSymbol(L"~", L"使わない", 200), JisAction::kSaved);
  const std::wstring file = dir_.File(L"jis-profile.json");

  JisExportResult result = session_.Export(file);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.path, file);
  EXPECT_EQ(session_.message(), (JisPlanMessage{kTextExported, file}));
  const std::string written = fg::testing::ReadTestFile(file);
  EXPECT_EQ(written, WriteJisProfile(session_.profile(), session_.rows(), keymap).value_or(""));
  EXPECT_NE(written.find("\"required_symbols\": \"!\\\"#$%&'()*+,-./:;<=>?@[\\\\]^_`{|}\","), std::string::npos);
  std::string error;
  EXPECT_EQ(ReadJisProfile(written, &error).value_or(JisProfile{}), session_.profile()) << error;

  // A folder that is not there: nothing is made.
  result = session_.Export(JoinPath(dir_.File(L"gone"), L"jis-profile.json"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(session_.message(), (JisPlanMessage{kTextNotExported, JoinPath(dir_.File(L"gone"), L"jis-profile.json"), true}));
  EXPECT_FALSE(PathExists(dir_.File(L"gone")));

  // A write that fails keeps the file as it was: through a writer that fails, and for real when
  // a folder holds the name.
  ASSERT_EQ(session_.ExcludeSymbol(L"^", L"使わない", 300), JisAction::kSaved);
  result = session_.Export(file, [](const std::wstring&, const std::string&) { return false; });
  EXPECT_EQ(result.message, kTextNotExported);
  EXPECT_EQ(fg::testing::ReadTestFile(file), written);
  const std::wstring taken = dir_.File(L"taken.json");
  ASSERT_TRUE(CreateFolder(taken));
  result = session_.Export(taken);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(session_.message().text, kTextNotExported);
  EXPECT_TRUE(IsFolder(taken));
}

}  // namespace
}  // namespace fg
