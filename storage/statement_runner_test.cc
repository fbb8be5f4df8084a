/*
 * Tests the statement runner against a one-column table holding 1 to 4. A row list comes back
 * whole or not at all, and a first row is told apart from no row and from failure. A NULL
 * aggregate reads as absent, and a one-row update succeeds only when exactly one row changed.
 */
#include "storage/statement_runner.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

constexpr char kAllNumbers[] = "SELECT n FROM numbers ORDER BY n";
// abs() of the smallest integer overflows: the step of that row fails after the rows before it.
constexpr char kFailsAtThree[] =
    "SELECT CASE WHEN n = 3 THEN abs(-9223372036854775807 - 1) ELSE n END FROM numbers ORDER BY n";
constexpr char kCountAbove[] = "SELECT count(*) FROM numbers WHERE n > ?1";
constexpr char kLargestAbove[] = "SELECT max(n) FROM numbers WHERE n > ?1";
constexpr char kRenumber[] = "UPDATE numbers SET n = ?2 WHERE n = ?1";
constexpr char kNoSuchTable[] = "SELECT n FROM no_such_table";

class StatementRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened with no schema steps; the table is made by hand, and Exec returning 0 is taken as
    // success.
    OpenResult opened = Database::Open(dir_.File(L"runner.db"), {});
    ASSERT_TRUE(opened.database);
    db_ = std::move(opened.database);
    ASSERT_EQ(db_->Exec("CREATE TABLE numbers (n INTEGER); INSERT INTO numbers VALUES (1), (2), (3), (4)"), 0);
  }

  testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

// The converter used by every query here: the first column as a 64-bit integer.
int64_t Number(const Statement& s) { return s.ColumnInt64(0); }

TEST_F(StatementRunnerTest, ARowListIsWholeOrAbsent) {
  EXPECT_EQ(QueryRows(*db_, kAllNumbers, NoBindings, Number), (std::vector<int64_t>{1, 2, 3, 4}));
  // Two rows were read before the failure: they are not handed back as the answer.
  EXPECT_EQ(QueryRows(*db_, kFailsAtThree, NoBindings, Number), std::nullopt);
  EXPECT_EQ(QueryRows(*db_, kNoSuchTable, NoBindings, Number), std::nullopt);
  // The cached statement is usable again after its failure.
  EXPECT_EQ(QueryRows(*db_, kAllNumbers, NoBindings, Number)->size(), 4u);
}

TEST_F(StatementRunnerTest, AFirstRowIsToldApartFromNoRowAndFromFailure) {
  std::optional<int64_t> row;
  EXPECT_TRUE(QueryFirstRow(*db_, kAllNumbers, NoBindings, Number, row));
  EXPECT_EQ(row, 1);
  // count(*) of n > 0 returns one row whose value is 4.
  EXPECT_TRUE(QueryFirstRow(
      *db_, kCountAbove, [](Statement& s) { s.BindInt64(1, 0); }, Number, row));
  EXPECT_EQ(row, 4);
  // The failed query must leave row empty even though it held 4: QueryFirstRow clears it before
  // running.
  EXPECT_FALSE(QueryFirstRow(*db_, kNoSuchTable, NoBindings, Number, row));
  EXPECT_EQ(row, std::nullopt);
}

TEST_F(StatementRunnerTest, ACountIsNeverAFailureReadAsZero) {
  // Rows 3 and 4 are above 2. Nothing is above 9, so count gives a real 0 while max gives NULL.
  EXPECT_EQ(QueryInt(*db_, kCountAbove, [](Statement& s) { s.BindInt64(1, 2); }), 2);
  EXPECT_EQ(QueryInt(*db_, kCountAbove, [](Statement& s) { s.BindInt64(1, 9); }), 0);
  EXPECT_EQ(QueryInt(*db_, kLargestAbove, [](Statement& s) { s.BindInt64(1, 9); }), std::nullopt);  // NULL
  EXPECT_EQ(QueryInt(*db_, kNoSuchTable, NoBindings), std::nullopt);
}

TEST_F(StatementRunnerTest, AnUpdateOfOneRowSucceedsOnlyWhenItChangedOne) {
  EXPECT_TRUE(UpdateOne(*db_, kRenumber, [](Statement& s) {
    s.BindInt64(1, 4);
    s.BindInt64(2, 5);
  }));
  // Row 4 became 5 in the update above, so this update matches nothing and Changes() is 0.
  EXPECT_FALSE(UpdateOne(*db_, kRenumber, [](Statement& s) {
    s.BindInt64(1, 4);  // gone now
    s.BindInt64(2, 6);
  }));
  EXPECT_FALSE(RunStatement(*db_, "DELETE FROM no_such_table", NoBindings));
  // The failed update and the failed delete leave the table as the first update made it.
  EXPECT_EQ(QueryRows(*db_, kAllNumbers, NoBindings, Number), (std::vector<int64_t>{1, 2, 3, 5}));
}

}  // namespace
}  // namespace fg
