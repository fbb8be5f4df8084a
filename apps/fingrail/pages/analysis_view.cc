/*
 * Shows the analysis page: what to practise next, the speed trend per day, a heat map of the
 * keyboard, a before/after keymap comparison and optional detail tables. Becoming active or any
 * option click calls Rebuild, which asks the context for the current keyboard, rebuilds
 * AnalysisData from the database with options_ and repaints the owner. Paint draws the sections
 * top to bottom, carrying a running y shifted by scroll_, and records each button with its command
 * in hits_ and each text in drawn_. OnClick reads only the hits of the latest paint, so clicks
 * only work after a paint. The heat map's keyboard drawing is cached by a key that changes with
 * each rebuild, DPI and size.
 */
#include "apps/fingrail/pages/analysis_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "keyboard/binding_view.h"
#include "platform/utf.h"

namespace fg {
namespace {

// A pair's space shown as ␣, so "「 f」" does not read as one letter.
std::wstring Visible(std::wstring text) {
  // Works on the copy taken by value, so the caller's text is left unchanged.
  for (wchar_t& c : text) {
    if (c == L' ') c = L'\u2423';
  }
  return text;
}
// In 96-dpi units; Scale converts it to the current DPI.
constexpr int kChartHeight = 150;

// Formats one value into a 48-character buffer; for example L"%.1f%%" with 12.34 gives "12.3%".
std::wstring Format(const wchar_t* format, double v) {
  wchar_t buffer[48];
  std::swprintf(buffer, 48, format, v);
  return buffer;
}

// Rounds half up for non-negative values: 2.5 gives "3", 2.4 gives "2".
std::wstring Count(double v) { return std::to_wstring(static_cast<int64_t>(v + 0.5)); }


}  // namespace

AnalysisView::AnalysisView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, AnalysisContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)) {}

// Loads the text for id from the instance's resources and fills in up to three arguments.
std::wstring AnalysisView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

void AnalysisView::Layout(const RECT& area, int dpi, HFONT font) {
  PageView::Layout(area, dpi, font);
  // Clearing keyboard_area_ makes the EqualRect test in PaintHeatMap fail, so the keyboard is
  // fitted to the new area at the next paint.
  keyboard_area_ = {};  // fitted again at the next paint
}

void AnalysisView::SetActive(bool active) {
  PageView::SetActive(active);
  // Only activation rebuilds; a page that is left keeps its data until shown again.
  if (active) Rebuild();
}

void AnalysisView::Rebuild() {
  // Without a keyboard callback, a keyboard or a database, data_ stays a default AnalysisData.
  keyboard_ = context_.keyboard ? context_.keyboard() : std::nullopt;
  data_ = AnalysisData{};
  if (db_ && keyboard_) data_ = BuildAnalysis(*db_, *keyboard_, options_, now_ms_());
  // rebuilds_ is part of the heat map's cache key, so every rebuild forces the keyboard to be
  // drawn again.
  ++rebuilds_;
  // options_ takes back the combine choice and heat layer that BuildAnalysis settled on, so the
  // next rebuild starts from what is shown.
  options_.combine = data_.combined;
  options_.heat_layer = data_.heat_layer;
  if (owner_) InvalidateRect(owner_, nullptr, FALSE);
}

// Searches the hits of the latest paint and returns the first whose text matches; several start
// buttons share one text, so the first recommendation's wins. Before any paint, or with no match,
// the rectangle is empty.
RECT AnalysisView::ButtonRect(const std::wstring& text) const {
  for (const Hit& hit : hits_) {
    if (hit.text == text) return hit.rect;
  }
  return RECT{};
}

int AnalysisView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  drawn_.push_back(text);
  // Returns the y below the wrapped text plus a 4-unit gap, which callers use as the next line's
  // top.
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(4, dpi_);
}

RECT AnalysisView::Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool primary) {
  // A primary button is outlined in the accent colour, any other in the separator colour; the
  // drawn rectangle becomes the hit area.
  hit.rect = DrawButton(dc, text, x, y, primary ? palette::kAccent : palette::kSeparator, dpi_);
  hit.text = text;
  hits_.push_back(hit);
  drawn_.push_back(text);
  return hit.rect;
}

void AnalysisView::Paint(HDC dc) {
  // Both lists are rebuilt on every paint so they describe only what this paint drew; the repaint
  // after clamping clears them again.
  hits_.clear();
  drawn_.clear();
  // The clip keeps scrolled content inside the page area; the DC is restored before a repaint so
  // the clips do not stack.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  const int margin = Scale(24, dpi_);
  const int x = area_.left + margin;
  const int right = area_.right - margin;
  // Content starts scroll_ pixels higher, so scrolling down moves everything up; top keeps that
  // shifted start.
  int y = area_.top + Scale(16, dpi_) - scroll_;
  const int top = y;
  const std::wstring label = context_.keyboard_label ? Utf8ToWide(context_.keyboard_label()) : L"";
  y = Line(dc, Text(kTextHeader, label), x, y, right, palette::kPrimaryText);
  if (data_.ready) {
    if (!data_.other_keyboards.empty()) {
      // The combine toggle appears only when other keyboards exist, and its text shows the
      // opposite of the current state.
      const RECT b = Button(dc, Text(data_.combined ? kTextSeparate : kTextCombine), x, y,
                            {RECT{}, data_.combined ? Command::kCombineOff : Command::kCombineOn}, false);
      y = Line(dc, Text(kTextCombineNote), x, b.bottom + Scale(4, dpi_), right, palette::kSecondaryText);
    }
    // Recommendations fill the left half and the trend the right; the next section starts below
    // whichever column ends lower.
    const int middle = (area_.left + area_.right) / 2;
    const int left_bottom = PaintRecommendations(dc, x, y + Scale(8, dpi_), middle - margin);
    const int right_bottom = PaintTrend(dc, middle, y + Scale(8, dpi_), right);
    y = std::max(left_bottom, right_bottom) + Scale(12, dpi_);
    y = PaintHeatMap(dc, x, y, right) + Scale(12, dpi_);
    y = PaintComparison(dc, x, y, right) + Scale(12, dpi_);
    // The details button sits below the comparison, and the tables are painted only while
    // details_open_ is set.
    const RECT b = Button(dc, Text(details_open_ ? kTextCloseTables : kTextOpenTables), x, y, {RECT{}, Command::kDetails},
                          false);
    y = b.bottom + Scale(10, dpi_);
    if (details_open_) y = PaintDetails(dc, x, y, right);
  }
  content_height_ = y + scroll_ - top + Scale(24, dpi_);
  RestoreDC(dc, saved);
  // Content that shrank (tables closed, another keyboard) must not leave the view scrolled past
  // its end: clamp and paint once more.
  const int limit = std::max(0, content_height_ - static_cast<int>(area_.bottom - area_.top));
  if (scroll_ > limit) {
    scroll_ = limit;
    // The second pass paints with the clamped offset; it no longer exceeds the limit.
    Paint(dc);
  }
}

int AnalysisView::PaintRecommendations(HDC dc, int x, int y, int right) {
  // The counting-anew note in the accent colour appears when data_ says the counts restart.
  y = Line(dc, Text(kTextWhatNext), x, y, right, palette::kPrimaryText);
  if (data_.counting_anew) y = Line(dc, Text(kTextCountingAnew), x, y, right, palette::kAccent);
  for (size_t i = 0; i < data_.recommendations.size(); ++i) {
    const Recommendation& r = data_.recommendations[i];
    // A recommendation tied to a hand names it, 0 being the left hand and any other value the
    // right; without one the argument is empty.
    const std::wstring hand = r.hand ? Text(*r.hand == 0 ? kTextLeftHand : kTextRightHand) : L"";
    std::wstring sentence;
    // Each kind fills its own placeholders: key errors show the ratio as a percent (0.083 gives
    // "8.3%") plus the count, slow pairs show the ratio as a plain factor.
    switch (r.kind) {
      case RecommendationKind::kHrmHold:
      case RecommendationKind::kHrmTap:
        sentence = Text(RecommendationTextId(r.kind), hand, std::to_wstring(r.count));
        break;
      case RecommendationKind::kLayerTap:
        sentence = Text(RecommendationTextId(r.kind), std::to_wstring(r.count));
        break;
      case RecommendationKind::kKeyErrors:
        sentence = Text(RecommendationTextId(r.kind), r.label, Format(L"%.1f%%", r.ratio * 100), std::to_wstring(r.count));
        break;
      case RecommendationKind::kSlowBigram:
        sentence = Text(RecommendationTextId(r.kind), r.label, Format(L"%.1f", r.ratio));
        break;
      default:
        sentence = Text(RecommendationTextId(r.kind));
    }
    y = Line(dc, std::to_wstring(i + 1) + L". " + sentence, x, y, right, palette::kPrimaryText);
    // Items are numbered from 1, and each gets an indented start button carrying its index; only
    // the first is drawn as primary.
    const RECT b = Button(dc, Text(kTextStartThis), x + Scale(16, dpi_), y, {RECT{}, Command::kStart, static_cast<int32_t>(i)},
                          i == 0);
    y = b.bottom + Scale(8, dpi_);
  }
  return y;
}

int AnalysisView::PaintTrend(HDC dc, int x, int y, int right) {
  y = Line(dc, Text(kTextDailyTrend, std::to_wstring(kTrendDays)), x, y, right, palette::kPrimaryText);
  // Without any points a single line replaces the chart, and its bottom is returned as the
  // section's end.
  if (data_.trend.empty()) return Line(dc, Text(kTextNoRounds), x, y, right, palette::kSecondaryText);
  // Speed per day on a 30-day axis ending today: English in the accent colour, Japanese in blue.
  const int axis = Scale(36, dpi_);
  const RECT plot = {x + axis, y + Scale(6, dpi_), right - Scale(8, dpi_), y + Scale(kChartHeight, dpi_)};
  FillSolid(dc, {plot.left, plot.top, plot.right, plot.bottom}, palette::kKeyFace);
  // Both series share one vertical scale, so low and high span every point of either.
  double low = 1e9, high = 0;
  for (const auto* series : {&data_.trend.wpm, &data_.trend.japanese}) {
    for (const TrendPoint& p : *series) {
      low = std::min(low, p.value);
      high = std::max(high, p.value);
    }
  }
  // A margin of 5 around the values, on steps of 10: no point sits on the frame.
  low = std::max(0.0, std::floor((low - 5) / 10) * 10);
  high = std::max(low + 10, std::ceil((high + 5) / 10) * 10);
  // today is the day of the English series' last point, or of the Japanese series' last point when
  // the English one is empty.
  const int64_t today = data_.trend.wpm.empty() ? data_.trend.japanese.back().day : data_.trend.wpm.back().day;
  const int64_t first = today - (kTrendDays - 1);
  SetTextColor(dc, palette::kSecondaryText);
  // Labels only the top and bottom of the scale, each right-aligned against the plot's left edge.
  for (const auto& [value, py] : {std::pair<double, int>{high, plot.top}, {low, plot.bottom}}) {
    const std::wstring t = Format(L"%.0f", value);
    RECT r = {x, py - Scale(8, dpi_), plot.left - Scale(4, dpi_), py + Scale(8, dpi_)};
    DrawTextW(dc, t.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    drawn_.push_back(t);
  }
  const int inset = Scale(6, dpi_);  // the first and last day's dots stay inside the frame
  const auto point = [&](const TrendPoint& p) {
    // Days map linearly across the plot inside the inset: the first day lands at left + inset and
    // today at right − inset.
    const int px = plot.left + inset + static_cast<int>((plot.right - plot.left - 2 * inset) * (p.day - first) / (kTrendDays - 1));
    // low maps to the plot's bottom and high to its top.
    const int py = plot.bottom - static_cast<int>((plot.bottom - plot.top) * (p.value - low) / (high - low));
    return POINT{px, py};
  };
  const COLORREF blue = RGB(0x4F, 0x9D, 0xE8);
  for (const auto& [series, colour] : {std::pair<const std::vector<TrendPoint>*, COLORREF>{&data_.trend.wpm, palette::kAccent},
                                       {&data_.trend.japanese, blue}}) {
    std::vector<POINT> points;
    for (const TrendPoint& p : *series) {
      // Points older than the window's first day are not drawn.
      if (p.day >= first) points.push_back(point(p));
    }
    if (points.empty()) continue;
    // The pen is at least one pixel wide, and the previous pen is selected back before the pen
    // object leaves scope.
    GdiObject pen(CreatePen(PS_SOLID, std::max(1, Scale(2, dpi_)), colour));
    HGDIOBJ old = SelectObject(dc, pen.get());
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, old);
    const int dot = Scale(3, dpi_);
    for (const POINT& p : points) FillSolid(dc, {p.x - dot, p.y - dot, p.x + dot, p.y + dot}, colour);
  }
  y = plot.bottom + Scale(4, dpi_);
  RECT legend = {plot.left, y, plot.right, y + Scale(18, dpi_)};
  // The second unit is named only when a Japanese series exists.
  const std::wstring units = Text(kTextWpmColumn) + (data_.trend.japanese.empty() ? L"" : L" / " + Text(kTextCpm));
  DrawTextW(dc, units.c_str(), -1, &legend, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
  drawn_.push_back(units);
  return legend.bottom + Scale(4, dpi_);
}

int AnalysisView::PaintHeatMap(HDC dc, int x, int y, int right) {
  y = Line(dc, Text(kTextHeatTitle), x, y, right, palette::kPrimaryText);
  if (data_.counting_anew) y = Line(dc, Text(kTextCountingAnew), x, y, right, palette::kAccent);
  int bx = x;
  // The button of the current mode, and below that of the current layer, is drawn as primary.
  RECT b = Button(dc, Text(kTextErrorRate), bx, y, {RECT{}, Command::kErrorRate}, data_.heat_mode == HeatMode::kErrorRate);
  bx = b.right + Scale(8, dpi_);
  b = Button(dc, Text(kTextSlowness), bx, y, {RECT{}, Command::kSlowness}, data_.heat_mode == HeatMode::kSlowness);
  bx = b.right + Scale(24, dpi_);
  const Keymap* keymap = keyboard_ ? keyboard_->keymap : nullptr;
  if (keymap) {
    for (int layer = 0; layer < static_cast<int>(keymap->layers.size()); ++layer) {
      b = Button(dc, LayerLabel(*keymap, layer), bx, y, {RECT{}, Command::kLayer, layer}, layer == data_.heat_layer);
      bx = b.right + Scale(6, dpi_);
    }
  }
  // b is the last button drawn, the last layer's or the slowness button, so the keyboard starts
  // below the button row.
  y = b.bottom + Scale(8, dpi_);
  const int height = Scale(260, dpi_);
  const RECT area = {x, y, right, y + height};
  // The area moves with scroll_, so scrolling refits the keyboard too.
  if (!EqualRect(&area, &keyboard_area_) && keyboard_ && keyboard_->layout) {
    keyboard_area_ = area;
    painter_.Fit(*keyboard_->layout, area);
  }
  if (context_.renderer && keyboard_ && keyboard_->layout && keymap) {
    const auto visual = [&](unsigned p) {
      KeyVisual v;
      const BindingView binding = BindingViewAt(*keymap, data_.heat_layer, p);
      v.label = binding.tap_label;
      if (p < data_.heat.size() && data_.heat[p].has_data) {
        const HeatCell& cell = data_.heat[p];
        // A key with data gets an error level of at least 0.02, so even a perfect key looks
        // different from one without data.
        v.error_level = static_cast<float>(std::max(cell.value, 0.02));
        v.sublabel = data_.heat_mode == HeatMode::kErrorRate ? Format(L"%.1f%%", cell.figure) : Format(L"×%.1f", cell.figure);
      } else {
        v.dim = true;  // no data: faded, no number
        v.muted = true;
      }
      return v;
    };
    // The heat map changes only with the data: a repaint for anything else (scrolling, the window
    // uncovered) copies the keyboard drawn last time instead of drawing it again.
    const RECT& drawn = painter_.drawn();
    // The key combines the rebuild count, the DPI and the drawn size, for example "3|144|900x390";
    // the position is not part of it.
    const std::wstring key = std::to_wstring(rebuilds_) + L"|" + std::to_wstring(dpi_) + L"|" +
                             std::to_wstring(drawn.right - drawn.left) + L"x" + std::to_wstring(drawn.bottom - drawn.top);
    // A matching kept picture is copied instead of drawn; a fresh drawing is kept only when it was
    // painted in full, so a clipped one is not reused.
    if (!kept_keyboard_.Show(key, dc, drawn)) {
      painter_.Paint(dc, dpi_, visual, *context_.renderer);
      kept_legends_ = painter_.legends();
      if (WhollyPainted(dc, drawn)) kept_keyboard_.Keep(key, dc, drawn);
    }
    // The legends of the latest real drawing are added to drawn_ whether the keyboard was drawn or
    // copied.
    drawn_.insert(drawn_.end(), kept_legends_.begin(), kept_legends_.end());
  }
  y = area.bottom + Scale(4, dpi_);
  return Line(dc, Text(HeatModeNoteTextId(data_.heat_mode)), x, y, right, palette::kSecondaryText);
}

int AnalysisView::PaintComparison(HDC dc, int x, int y, int right) {
  y = Line(dc, Text(kTextCompare), x, y, right, palette::kPrimaryText);
  const KeymapComparison& c = data_.comparison;
  // Without a valid comparison the section shows a single line saying it comes later.
  if (!c.ok) return Line(dc, Text(kTextCompareLater), x, y, right, palette::kSecondaryText);
  y = Line(dc, Text(kTextAccuracyColumn) + L"  " + Format(L"%.1f%%", c.before.accuracy) + L" → " + Format(L"%.1f%%", c.after.accuracy),
           x + Scale(12, dpi_), y, right, palette::kPrimaryText);
  y = Line(dc, Text(kTextWpmColumn) + L"  " + Format(L"%.1f", c.before.wpm) + L" → " + Format(L"%.1f", c.after.wpm),
           x + Scale(12, dpi_), y, right, palette::kPrimaryText);
  return Line(dc, Text(kTextCompareNote), x, y, right, palette::kSecondaryText);
}

int AnalysisView::PaintDetails(HDC dc, int x, int y, int right) {
  const DetailTables& d = data_.details;
  const int indent = x + Scale(12, dpi_);
  const TextLookup lookup = RawTextLookup(instance_);
  // A key or pair without a mean interval shows an em dash instead of a number.
  const auto interval = [](const std::optional<int64_t>& ms) { return ms ? std::to_wstring(*ms) : std::wstring(L"—"); };
  y = Line(dc, Text(kTextKeyTable), x, y, right, palette::kPrimaryText);
  if (d.keys.empty()) y = Line(dc, Text(kTextNoRows), indent, y, right, palette::kSecondaryText);
  for (const KeyTableRow& r : d.keys) {
    // With a keymap a key is named by its layer label and key name; without one only its position
    // number is shown.
    const std::wstring name = keyboard_ && keyboard_->keymap
                                  ? LayerLabel(*keyboard_->keymap, r.layer) + L" " +
                                        KeyName(*keyboard_->keymap, r.layer, static_cast<unsigned>(r.position), lookup)
                                  : std::to_wstring(r.position);
    y = Line(dc,
             name + L"  " + Text(kTextRowFigures, Count(r.strokes), Format(L"%.1f%%", r.error_percent), interval(r.mean_interval_ms)) +
                 Text(kTextRowCauses, Count(r.layer_tap), Count(r.hrm), Count(r.other)),
             indent, y, right, palette::kSecondaryText);
  }
  y = Line(dc, Text(kTextFingerTable), x, y + Scale(8, dpi_), right, palette::kPrimaryText);
  if (d.fingers.empty()) y = Line(dc, Text(kTextNoRows), indent, y, right, palette::kSecondaryText);
  for (const FingerTableRow& r : d.fingers) {
    std::wstring name = Text(r.right_hand ? kTextRightHand : kTextLeftHand);
    if (r.finger) name += Text(TextAfter(kTextLittleFinger, static_cast<int>(*r.finger)));
    // Rows with a finger name the hand and the finger and are indented fully; rows without one
    // name only the hand and sit closer to the margin.
    y = Line(dc, name + L"  " + Text(kTextFingerFigures, Count(r.strokes), Format(L"%.1f%%", r.error_percent)),
             r.finger ? indent : x + Scale(6, dpi_), y, right, palette::kSecondaryText);
  }
  y = Line(dc, Text(kTextPairTable), x, y + Scale(8, dpi_), right, palette::kPrimaryText);
  if (d.bigrams.empty()) y = Line(dc, Text(kTextNoRows), indent, y, right, palette::kSecondaryText);
  for (const BigramTableRow& r : d.bigrams) {
    // Each pair sits in 「」 with its spaces made visible.
    y = Line(dc,
             L"「" + Visible(r.bigram) + L"」  " +
                 Text(kTextRowFigures, std::to_wstring(r.strokes), Format(L"%.1f%%", r.error_percent), interval(r.mean_interval_ms)),
             indent, y, right, palette::kSecondaryText);
  }
  return y;
}

bool AnalysisView::OnClick(POINT p) {
  // The first hit containing the point handles the click, and any hit returns true.
  for (const Hit& hit : hits_) {
    if (!Inside(hit.rect, p)) continue;
    switch (hit.command) {
      case Command::kStart:
        // The start callback is optional, and the index is checked against the current
        // recommendations; starting returns without a rebuild.
        if (start && hit.value < static_cast<int32_t>(data_.recommendations.size())) {
          const Recommendation r = data_.recommendations[static_cast<size_t>(hit.value)];
          start(r.stage, r.filter);
        }
        return true;
      case Command::kErrorRate:
        options_.heat_mode = HeatMode::kErrorRate;
        break;
      case Command::kSlowness:
        options_.heat_mode = HeatMode::kSlowness;
        break;
      case Command::kCombineOn:
        options_.combine = true;
        break;
      case Command::kCombineOff:
        options_.combine = false;
        break;
      case Command::kDetails:
        details_open_ = !details_open_;
        break;
      case Command::kLayer:
        options_.heat_layer = hit.value;
        break;
    }
    // Every other command changes options_ or the details toggle first, so the rebuild and the
    // repaint it asks for use the new choice.
    Rebuild();
    return true;
  }
  return false;
}

void AnalysisView::OnWheel(int delta, WPARAM, LPARAM) {
  const int visible = area_.bottom - area_.top;
  // A positive delta (wheel turned away) scrolls up; one notch of WHEEL_DELTA moves Scale(40,
  // dpi_) pixels, and the offset stays between 0 and the content height less the visible height,
  // as measured at the last paint.
  scroll_ = std::clamp(scroll_ - delta * Scale(40, dpi_) / WHEEL_DELTA, 0, std::max(0, content_height_ - visible));
  // Only the page's area is invalidated, without erasing.
  if (owner_) InvalidateRect(owner_, &area_, FALSE);
}

}  // namespace fg
