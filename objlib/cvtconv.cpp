// The readers' side of making things: numbered things, the paint list, font names.
#include "cvtconv.h"

#include "cvt_text.h"
#include "gedoc.h"

thing* CvtPartGenesis2(GE* ge, CvtState* state, int kind, const ThingAttr* attr) {
  thing* t = makeThing(ge, kind, attr);
  if (!t) return nullptr;
  t->id = state->objectCounter++;
  return t;
}

void cvtAddToPaintList(GE* ge, thing* t, int index) {
  if (ge->paintList && ge->paintList->kind == GROUP && ge->paintList->data) tAddToGroup(ge, ge->paintList, t, index);
}

int CvtGetIndexToKvFonts(GE* ge, CvtState* state, const char* name) {
  state->fontIndex = GetFontIndex(ge, name ? name : "Times");
  return state->fontIndex;
}
