/*
 * Turns a drill request into drill text. Generate refuses requests it cannot serve and clamps the
 * stage and word target. It then builds one round's state on its own stack (typeability answers,
 * seeded random draws, the item builder and the weak-key word picker) and hands it to Dispatch
 * inside a DrillContext. Dispatch routes each practice filter to its drill. Because nothing
 * outlives the call, the request and its seed alone decide the text. MaxDifficultyFor decides
 * whether hard sentences may appear, and EmptyDrillTextId picks the message shown for an empty
 * drill.
 */
#include <algorithm>

#include "platform/text_ids.h"
#include "practice/drills/drill.h"
#include "practice/drills/drill_parts.h"
#include "practice/drills/stages.h"

namespace fg {
namespace {

// Far above any real round (30 minutes ask for 3000 words); a corrupt request must not make the
// generator run for ever.
constexpr int64_t kMaxTargetWords = 100'000;

// Japanese filters give empty text here too, and the trailing return covers any value outside the
// listed cases.
DrillText Dispatch(DrillContext& ctx) {
  switch (ctx.request.filter) {
    case PracticeFilter::kAll:
    case PracticeFilter::kLetters:
      return SentenceDrill(ctx);
    case PracticeFilter::kHome:
      return KeyGroupDrill(ctx, KeyGroup::kHome);
    case PracticeFilter::kLeft:
      return KeyGroupDrill(ctx, KeyGroup::kLeft);
    case PracticeFilter::kRight:
      return KeyGroupDrill(ctx, KeyGroup::kRight);
    case PracticeFilter::kTopRow:
      return KeyGroupDrill(ctx, KeyGroup::kTopRow);
    case PracticeFilter::kBottomRow:
      return KeyGroupDrill(ctx, KeyGroup::kBottomRow);
    case PracticeFilter::kThumb:
      return ThumbDrill(ctx);
    case PracticeFilter::kShift:
      return ShiftDrill(ctx);
    case PracticeFilter::kHrm:
      return HrmDrill(ctx);
    case PracticeFilter::kWeak:
      return WeakDrill(ctx);
    case PracticeFilter::kNumbers:
      return DigitGroupDrill(ctx);
    case PracticeFilter::kSymbols:
      return SymbolGroupDrill(ctx);
    case PracticeFilter::kLayers:
      return LayerGroupDrill(ctx);
    case PracticeFilter::kNavigation:
      return NavigationDrill(ctx);
    case PracticeFilter::kCoding:
      return CodingDrill(ctx);
    case PracticeFilter::kJp:
    case PracticeFilter::kMixed:
    case PracticeFilter::kHiragana:
    case PracticeFilter::kKanji:
      return {};
  }
  return {};
}

}  // namespace

// Both conditions must hold, after clamping: stage 9 reads as 6 and gives kHard at level 20, while
// stage 2 stays kNormal even at level 99.
Difficulty MaxDifficultyFor(int32_t stage, int level) {
  return ClampStage(stage) >= 3 && level >= 20 ? Difficulty::kHard : Difficulty::kNormal;
}

DrillText DrillGenerator::Generate(const DrillRequest& request) const {
  if (!keymap_ || !layout_ || keymap_->layers.empty()) return {};
  // A filter value outside the enumeration is refused before it can reach Dispatch's switch.
  if (!PracticeFilterFromValue(static_cast<int32_t>(request.filter))) return {};
  DrillRequest clamped = request;
  clamped.stage = ClampStage(request.stage);
  // A negative target becomes 0, which the drills turn into empty text.
  clamped.target_words = std::clamp<int64_t>(request.target_words, 0, kMaxTargetWords);
  if (!FilterOpenAtStage(clamped.filter, clamped.stage) || IsJapaneseFilter(clamped.filter)) return {};

  // Order matters: the builder and picker hold references to typeable and random, and the weight
  // map queries typeable, so all of them must exist before Dispatch and live through it.
  Typeability typeable(*keymap_, *layout_, clamped.stage);
  DrillRandom random(clamped.seed);
  DrillBuilder out(typeable);
  // The weak drill may weight every pick, while other filters cap weighted picks at three tenths
  // of the target with integer division: 300 words allow 90, and 5 words allow 1.
  const int64_t quota =
      clamped.filter == PracticeFilter::kWeak ? clamped.target_words : clamped.target_words * 3 / 10;
  WordPicker picker(random, BuildWeightMap(*keymap_, clamped.weak_keys, typeable), quota);
  DrillContext ctx{clamped, *keymap_, *layout_, corpus_, typeable, random, out, picker};
  return Dispatch(ctx);
}

// Only the sentence and coding filters read the corpus, so only they report an empty corpus; every
// other empty drill gets the generic message.
TextId EmptyDrillTextId(PracticeFilter filter, const TextCorpus& corpus) {
  const bool corpus_filter =
      filter == PracticeFilter::kAll || filter == PracticeFilter::kLetters || filter == PracticeFilter::kCoding;
  return corpus_filter && corpus.empty() ? kTextNoCorpus : kTextNoDrill;
}

}  // namespace fg
