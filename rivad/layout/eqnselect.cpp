// Attributes of a selection inside an equation: the tokens of the EQUATION bead
// that holds the selection, from the selection's start offset to its end offset.
#include "eqnselect.h"

#include "wpbead.h"
#include "wpresolve.h"

void EqnResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* out) {
  *flags = 0;
  *out = {};
  int b = wp->selStart.bead;
  if (b < 1 || b >= wp->numBeads || WpClassOf(wp, b) != ED_EQUATION) return;
  auto* eq = WpBead<EdEquationBead>(wp, b);
  int from = wp->selStart.offset < 0 ? 0 : wp->selStart.offset;
  int to = wp->selEnd.bead == b ? wp->selEnd.offset : eq->numTokens;
  if (to > eq->numTokens) to = eq->numTokens;
  const EqnToken* tokens = EdEqnTokens(eq);
  for (int i = from; i < to; ++i) {
    if (i == from) {
      *out = tokens[i].attrs;
      *flags = WP_TM_ALL;
    } else {
      WpMatchAllTextAttrs(wp, flags, out, &tokens[i].attrs);
    }
  }
}
