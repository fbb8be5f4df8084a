/*
 * Draws the side bar's page icons with Direct2D from fixed tables of shapes on an 18-unit grid.
 * DrawTabIcon maps the page number to one table. The Draw template scales that table's grid units
 * to the box's width, strokes lines and rectangles with the given width and fills dots. A page
 * number outside 0 to 5 draws nothing.
 */
#include "apps/fingrail/ui/tab_icons.h"

namespace fg {
namespace {

// One element of an icon: a line between two grid points, a rectangle with corners at them, or a
// filled dot.
struct Shape {
  enum Kind { kLine, kRect, kDot } kind;
  float x1, y1, x2, y2;  // grid units; a dot is a circle at (x1, y1) of radius x2
};

// Today: a calendar. Practice: a keyboard. Analysis: bars. Keymap: four keys. Firmware: a chip.
// Settings: three sliders.
constexpr Shape kToday[] = {{Shape::kRect, 2, 3, 16, 16}, {Shape::kLine, 2, 7, 16, 7}, {Shape::kLine, 6, 1, 6, 5},
                            {Shape::kLine, 12, 1, 12, 5}, {Shape::kDot, 9, 11.5f, 1.2f, 0}};
constexpr Shape kPractice[] = {{Shape::kRect, 1, 5, 17, 14}, {Shape::kLine, 4, 8, 5, 8}, {Shape::kLine, 8, 8, 10, 8},
                               {Shape::kLine, 13, 8, 14, 8}, {Shape::kLine, 5, 11, 13, 11}};
constexpr Shape kAnalysis[] = {{Shape::kLine, 1, 16, 17, 16}, {Shape::kLine, 4, 15, 4, 10},
                               {Shape::kLine, 9, 15, 9, 4}, {Shape::kLine, 14, 15, 14, 7}};
constexpr Shape kKeymap[] = {{Shape::kRect, 2, 2, 8, 8}, {Shape::kRect, 10, 2, 16, 8}, {Shape::kRect, 2, 10, 8, 16},
                             {Shape::kRect, 10, 10, 16, 16}};
constexpr Shape kFirmware[] = {{Shape::kRect, 4, 4, 14, 14}, {Shape::kLine, 7, 1, 7, 4},   {Shape::kLine, 11, 1, 11, 4},
                               {Shape::kLine, 7, 14, 7, 17}, {Shape::kLine, 11, 14, 11, 17}, {Shape::kLine, 1, 7, 4, 7},
                               {Shape::kLine, 1, 11, 4, 11}, {Shape::kLine, 14, 7, 17, 7},  {Shape::kLine, 14, 11, 17, 11}};
constexpr Shape kSettings[] = {{Shape::kLine, 2, 5, 16, 5},   {Shape::kLine, 2, 9, 16, 9},  {Shape::kLine, 2, 13, 16, 13},
                               {Shape::kDot, 6, 5, 1.6f, 0}, {Shape::kDot, 12, 9, 1.6f, 0}, {Shape::kDot, 8, 13, 1.6f, 0}};

// N is the table's length, taken from the array type, so each table is drawn whole without a
// separate count.
template <size_t N>
void Draw(ID2D1RenderTarget* target, ID2D1Brush* brush, const Shape (&shapes)[N], const D2D1_RECT_F& box,
          float stroke) {
  // Only the box's width sets the scale, so the box is taken as square; a 36-pixel box gives a
  // unit of 2, which puts grid point (9, 11.5) at 18 and 23 pixels from its corner.
  const float unit = (box.right - box.left) / 18.0f;
  const auto at = [&](float x, float y) { return D2D1::Point2F(box.left + x * unit, box.top + y * unit); };
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Shape::kLine:
        // The stroke width is in pixels and is not scaled by the unit.
        target->DrawLine(at(s.x1, s.y1), at(s.x2, s.y2), brush, stroke);
        break;
      case Shape::kRect: {
        const D2D1_POINT_2F a = at(s.x1, s.y1), b = at(s.x2, s.y2);
        target->DrawRectangle(D2D1::RectF(a.x, a.y, b.x, b.y), brush, stroke);
        break;
      }
      case Shape::kDot:
        // A dot's radius is x2 grid units in both directions (1.2 units is 2.4 pixels at a unit of
        // 2); y2 is not read.
        target->FillEllipse(D2D1::Ellipse(at(s.x1, s.y1), s.x2 * unit, s.x2 * unit), brush);
        break;
    }
  }
}

}  // namespace

void DrawTabIcon(ID2D1RenderTarget* target, ID2D1Brush* brush, int page, const D2D1_RECT_F& box, float stroke) {
  switch (page) {
    case 0: Draw(target, brush, kToday, box, stroke); break;
    case 1: Draw(target, brush, kPractice, box, stroke); break;
    case 2: Draw(target, brush, kAnalysis, box, stroke); break;
    case 3: Draw(target, brush, kKeymap, box, stroke); break;
    case 4: Draw(target, brush, kFirmware, box, stroke); break;
    case 5: Draw(target, brush, kSettings, box, stroke); break;
    default: break;
  }
}

}  // namespace fg
