// The drill generator's per-filter parts. Each appends to the context's builder and returns the
// finished text, or an empty text when a list it must choose from is empty.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_PARTS_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_PARTS_H_

#include "practice/drills/drill.h"
#include "practice/drills/drill_context.h"
#include "practice/drills/key_group_words.h"

namespace fg {

// Key-group words, thumb keys, capitals, home-row words with shortcuts, weak letters.
DrillText KeyGroupDrill(DrillContext& ctx, KeyGroup group);
DrillText ThumbDrill(DrillContext& ctx);
DrillText ShiftDrill(DrillContext& ctx);
DrillText HrmDrill(DrillContext& ctx);
DrillText WeakDrill(DrillContext& ctx);

// English sentences ("all", "letters") and code fragments.
DrillText SentenceDrill(DrillContext& ctx);
DrillText CodingDrill(DrillContext& ctx);

// Random groups of digits, symbols or layer characters, and arrow keys.
DrillText DigitGroupDrill(DrillContext& ctx);
DrillText SymbolGroupDrill(DrillContext& ctx);
DrillText LayerGroupDrill(DrillContext& ctx);
DrillText NavigationDrill(DrillContext& ctx);

// A separator and one Ctrl shortcut drawn from `letters`; nothing when there are none.
void AppendShortcut(DrillContext& ctx, const std::vector<wchar_t>& letters);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_PARTS_H_
