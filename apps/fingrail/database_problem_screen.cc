/*
 * Draws the screen shown when the database fails to open and turns clicks on it into retry, quit
 * or stay. Paint records the button rectangles that OnClick tests, so clicks count only after a
 * paint. A failed move sets a flag that the next paint shows.
 */
#include "apps/fingrail/database_problem_screen.h"

#include <algorithm>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/palette.h"

namespace fg {

void DatabaseProblemScreen::Paint(HDC dc, const RECT& client, int dpi) {
  FillSolid(dc, client, palette::kPageBackground);
  const int left = Scale(24, dpi);
  // Content is at most 760 scaled pixels wide, and narrower when the window is.
  const int right = std::min<int>(left + Scale(760, dpi), client.right - Scale(24, dpi));
  int y = Scale(24, dpi);
  y = DrawWrapped(dc, LoadText(instance_, kTextProgramName), left, y, right, palette::kPrimaryText);
  y = DrawWrapped(dc, problem_.message, left, y + Scale(20, dpi), right, palette::kRed);
  if (move_failed_) {
    y = DrawWrapped(dc, problem_.move_failed_message, left, y + Scale(12, dpi), right, palette::kRed);
  }
  y += Scale(20, dpi);
  int x = left;
  move_button_ = {};
  if (problem_.move_aside) {
    move_button_ = DrawButton(dc, LoadText(instance_, kTextMoveAndStart), x, y, palette::kAccent, dpi);
    x = move_button_.right + Scale(8, dpi);
  }
  quit_button_ = DrawButton(dc, LoadText(instance_, kTextQuit), x, y, palette::kKeyOutline, dpi);
}

DatabaseProblemScreen::Outcome DatabaseProblemScreen::OnClick(POINT p) {
  if (problem_.move_aside && Inside(move_button_, p)) {
    if (problem_.move_aside()) return Outcome::kRetry;
    move_failed_ = true;
    return Outcome::kStay;
  }
  return Inside(quit_button_, p) ? Outcome::kQuit : Outcome::kStay;
}

}  // namespace fg
