// What the window shows instead of its pages when the database could not be opened: the reason,
// and the way out the user has (move the file aside and start afresh, or quit).
#ifndef FINGRAIL_APPS_FINGRAIL_DATABASE_PROBLEM_SCREEN_H_
#define FINGRAIL_APPS_FINGRAIL_DATABASE_PROBLEM_SCREEN_H_

#include <windows.h>

#include <functional>
#include <string>

namespace fg {

struct DatabaseProblem {
  std::wstring message;
  std::function<bool()> move_aside;  // present only when the file may be moved aside
  std::wstring move_failed_message;
};

class DatabaseProblemScreen {
 public:
  DatabaseProblemScreen(DatabaseProblem problem, HINSTANCE instance) : problem_(std::move(problem)), instance_(instance) {}

  void Paint(HDC dc, const RECT& client, int dpi);

  enum class Outcome : int { kStay = 0, kRetry = 1, kQuit = 2 };
  // A click: the file moved aside (start again), quit, or stay (a failed move is then shown).
  Outcome OnClick(POINT p);

  bool move_failed() const { return move_failed_; }
  // The buttons' hit areas, valid after a paint (the move button empty when there is none).
  RECT move_button() const { return move_button_; }
  RECT quit_button() const { return quit_button_; }

 private:
  DatabaseProblem problem_;
  HINSTANCE instance_;
  bool move_failed_ = false;
  RECT move_button_ = {};
  RECT quit_button_ = {};
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_DATABASE_PROBLEM_SCREEN_H_
