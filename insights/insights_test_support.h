// Shared by the insights tests: key statistics rows, stored rounds, another time zone, and the
// bytes of a database file.
#ifndef FINGRAIL_INSIGHTS_INSIGHTS_TEST_SUPPORT_H_
#define FINGRAIL_INSIGHTS_INSIGHTS_TEST_SUPPORT_H_

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/utf.h"
#include "practice/progress/key_stats.h"
#include "practice/progress/session_queries.h"

namespace fg::testing_insights {

// The day the tests take as today: 2026-06-10.
inline constexpr int64_t kToday = 20614;

inline KeyStat Key(int32_t layer, int32_t position, double strokes, double errors = 0, std::string behavior = "kp") {
  KeyStat k;
  k.layer = layer;
  k.position = position;
  k.behavior = std::move(behavior);
  k.strokes = strokes;
  k.errors = errors;
  return k;
}

inline StoredRound Stored(int64_t id, std::string hash, int32_t strokes, bool completed = true, int32_t stage = 1,
                          std::string filter = "all") {
  StoredRound r;
  r.id = id;
  r.row.keymap_hash = std::move(hash);
  r.row.strokes = strokes;
  r.row.completed = completed;
  r.row.stage = stage;
  r.row.filter = std::move(filter);
  r.row.accuracy_x10 = 950;
  r.row.wpm_x10 = 400;
  return r;
}

inline std::string FileBytes(const std::wstring& path) {
  std::ifstream in(WideToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifndef _WIN32
// Runs the body in another time zone and puts the old one back.
class InZone {
 public:
  explicit InZone(const char* zone) {
    had_ = std::getenv("TZ") != nullptr;
    if (had_) old_ = std::getenv("TZ");
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};
#endif

}  // namespace fg::testing_insights

#endif  // FINGRAIL_INSIGHTS_INSIGHTS_TEST_SUPPORT_H_
