// A reference to the number of a numbered paragraph inside note text, which
// the writers leave out: the paragraph's own number field shows it.
#include "om.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

void Om_SkipNumberReference(bool (*skipped)(int c)) {
  SkipControl();
  Om_ClearCodeBlock(ANUMREF, 0);
  int c;
  while ((c = omGetIn()) > 0 && skipped(c)) {
  }
  while (c == 0) {
    long at = Itell() - 1;
    if (!omReadRecord()) return;
    if (CCode1 == VDUNICOD) {
      Iseek(at);
      VdUnicodeIn = 0;
      c = -1;
      break;
    }
    c = omGetIn();
  }
  if (c > 0) omUnget();
  Om_WriteSpace();
  Om_WriteSpace();
}
