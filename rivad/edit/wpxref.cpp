// A page-based cross reference names the top or bottom of its page among its options.
#include "wpxref.h"

#include <cstring>

#include "wpbead.h"

int WpXRefFieldIsPageBased(WPX* wp, int bead) {
  if (bead < 1 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_FIELD_START) return 0;
  auto* f = WpBead<EdFieldStartBead>(wp, bead);
  const char* data = reinterpret_cast<const char*>(EdBeadData(f));
  for (int i = 2; i < f->numArgs && i < ED_MAX_FIELD_ARGS; ++i) {
    const int off = f->argOffsets[i];
    if (off < 0 || off >= f->bufLen) continue;
    if (std::strcmp(data + off, "-pageTop") == 0 || std::strcmp(data + off, "-pageBottom") == 0) return 1;
  }
  return 0;
}
