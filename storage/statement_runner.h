// The one way the stores run a statement: prepare (cached), bind, step to the end, reset. A query
// that fails part-way reports failure; it never hands back the rows it read before as if they were
// all, nor a count of 0 for a count it could not read.
#ifndef FINGRAIL_STORAGE_STATEMENT_RUNNER_H_
#define FINGRAIL_STORAGE_STATEMENT_RUNNER_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "storage/database.h"

namespace fg {

// Binds nothing, for statements without parameters.
inline void NoBindings(Statement&) {}

// Calls `each(const Statement&)` for every row. False when the statement does not compile or a
// bind or step fails; the rows `each` saw are then not the whole answer.
template <typename Bind, typename Each>
[[nodiscard]] bool ForEachRow(Database& db, const char* sql, Bind&& bind, Each&& each) {
  Statement* s = db.Prepare(sql);
  if (s == nullptr) return false;
  s->Reset();
  bind(*s);
  while (s->Step()) each(static_cast<const Statement&>(*s));
  const bool ok = s->ok();
  s->Reset();
  return ok;
}

// Every row converted; none when the query failed anywhere.
template <typename Bind, typename Convert>
[[nodiscard]] auto QueryRows(Database& db, const char* sql, Bind&& bind, Convert&& convert)
    -> std::optional<std::vector<decltype(convert(std::declval<const Statement&>()))>> {
  std::vector<decltype(convert(std::declval<const Statement&>()))> rows;
  if (!ForEachRow(db, sql, bind, [&](const Statement& s) { rows.push_back(convert(s)); })) return std::nullopt;
  return rows;
}

// The first row converted, or an empty optional when there is none; `found` tells the two apart
// from a failure, which returns false.
template <typename Bind, typename Row, typename Convert>
[[nodiscard]] bool QueryFirstRow(Database& db, const char* sql, Bind&& bind, Convert&& convert,
                                 std::optional<Row>& found) {
  found.reset();
  return ForEachRow(db, sql, bind, [&](const Statement& s) {
    if (!found) found = convert(s);
  });
}

// The first column of the first row as an integer: a count or an aggregate. None when the query
// failed, returned no row or gave NULL (MAX over no rows).
template <typename Bind>
[[nodiscard]] std::optional<int64_t> QueryInt(Database& db, const char* sql, Bind&& bind) {
  std::optional<int64_t> value;
  bool first = true;
  const bool ok = ForEachRow(db, sql, bind, [&](const Statement& s) {
    if (first) value = s.ColumnOptionalInt64(0);
    first = false;
  });
  return ok ? value : std::nullopt;
}

// Runs a statement that returns no rows.
template <typename Bind>
[[nodiscard]] bool RunStatement(Database& db, const char* sql, Bind&& bind) {
  Statement* s = db.Prepare(sql);
  if (s == nullptr) return false;
  s->Reset();
  bind(*s);
  return s->Run();
}

// Runs an update of one row; true only when it succeeded and changed exactly one row, so an update
// of a row that is gone never reports success.
template <typename Bind>
[[nodiscard]] bool UpdateOne(Database& db, const char* sql, Bind&& bind) {
  return RunStatement(db, sql, bind) && db.Changes() == 1;
}

}  // namespace fg

#endif  // FINGRAIL_STORAGE_STATEMENT_RUNNER_H_
