// Editing inside an equation. The bead is changed on a copy, installed with
// edReplaceBead, like every other bead.
#include "eqnedit.h"

#include <algorithm>
#include <cstring>

#include "wpapp.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"

namespace {

// Gives null unless the selection starts in an existing EQUATION bead; bead 0 and indexes past the
// last are refused, so both callers need only test the pointer.
EdEquationBead* equationAtCursor(WPX* wp) {
  const int b = wp->selStart.bead;
  if (b < 1 || b >= wp->numBeads || WpClassOf(wp, b) != ED_EQUATION) return nullptr;
  return WpBead<EdEquationBead>(wp, b);
}

}  // namespace

void EqnInsertText(WPX* wp, const char* text) {
  EdEquationBead* eq = equationAtCursor(wp);
  const int n = int(std::strlen(text));
  if (!eq || n == 0) return;
  const int b = wp->selStart.bead, old = eq->numTokens;
  // A stale offset is pulled into 0..old; at equal to old appends behind the last token.
  const int at = std::clamp(wp->selStart.offset, 0, old);
  EqnToken proto{};
  proto.eqnTokKind = 2;
  proto.tmplKind = 1;
  if (at > 0 && EdEqnTokens(eq)[at - 1].eqnTokKind == 2) {
    const EqnToken& before = EdEqnTokens(eq)[at - 1];
    proto.eqnStyle = before.eqnStyle;
    proto.attrs = before.attrs;
    proto.textMask = before.textMask;
  } else {
    proto.eqnStyle = EqnHashName(wp, "Math");
  }
  auto* copy = static_cast<EdEquationBead*>(edCopyBead(wp, eq));
  copy->numTokens = old + n;
  // The new count must stand before the size is normalized, and the call may hand back another
  // block, so the tokens are fetched from its result.
  copy = edNormalizeEquationBeadSize(wp, copy);
  EqnToken* t = EdEqnTokens(copy);
  // The ranges overlap, hence memmove: with 5 tokens, at 2 and n 1, tokens 2 to 4 go to 3 to 5.
  std::memmove(t + at + n, t + at, size_t(old - at) * sizeof(EqnToken));
  for (int i = 0; i < n; ++i) {
    t[at + i] = proto;
    t[at + i].charData[0] = static_cast<uint8_t>(text[i]);
  }
  edReplaceBead(wp, b, copy);
  WpSetUnaryCursor(wp, b, at + n, false);
}

void EqnApplyAttrs(WPX* wp, uint32_t mask, const WpTextAttrs* values) {
  EdEquationBead* eq = equationAtCursor(wp);
  if (!eq) return;
  const int b = wp->selStart.bead;
  const int from = std::clamp(wp->selStart.offset, 0, eq->numTokens);
  // A selection that ends in another bead reaches to the equation's last token.
  const int to = wp->selEnd.bead == b ? std::clamp(wp->selEnd.offset, from, eq->numTokens) : eq->numTokens;
  if (from == to) return;
  auto* copy = static_cast<EdEquationBead*>(edCopyBead(wp, eq));
  for (int i = from; i < to; ++i) {
    EqnToken& t = EdEqnTokens(copy)[i];
    WpTextAttrs merged = *values;
    WpMergeAttrs(wp, &merged, mask, &t.attrs);
    t.attrs = merged;
    // Bits set earlier stay, so the token remembers each attribute it was ever given here.
    t.textMask |= mask & WP_TM_ALL;
  }
  edReplaceBead(wp, b, copy);
}
