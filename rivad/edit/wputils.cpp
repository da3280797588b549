// Shared editing services.
#include "wputils.h"

#include "wpattrs.h"
#include "wpbead.h"

int WpSkipMarkers(WPX* wp, int bead, bool backward) {
  int last = wp->numBeads - 1;
  for (int i = bead; i >= 1 && i <= last; i += backward ? -1 : 1)
    if (WpClassOf(wp, i) != ED_MARKER) return i;
  return 0;
}

EdTextBead* WpTextBeadLike(WPX* wp, const EdTextBead* model, const char* text, size_t length) {
  EdTextBead* t = EDBeadAllocTextOfLength(wp, text, length);
  EdFreePooledAttrs(wp, &t->attrs->h);
  t->attrs = reinterpret_cast<WpTextRec*>(EdCopyPooledAttrsReally(wp, &model->attrs->h));
  t->word = model->word;
  return t;
}

EdBead* WpCopyBeadForChange(WPX* wp, int i) {
  EdBead* c = edCopyBead(wp, wp->beads[i]);
  if (WpAttrsHeader* rec = EdBeadAttrs(c)) {
    WpAttrsHeader* own = EdCopyPooledAttrsReally(wp, rec);
    EdFreePooledAttrs(wp, rec);
    EdSetBeadAttrs(c, own);
  }
  return c;
}
