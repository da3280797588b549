// A Word section's properties as the attributes of its Dedir section bead: break
// kind, page size and orientation, margins, columns and page numbering.
#include "w6attr.h"
#include "w6global.h"
#include "w6sep.h"
#include "w6write.h"
#include "wpbead.h"

namespace {

void sectAttr(const SEP* sep, EdSectionBead* s) {
  static constexpr int breaks[] = {0, 1, 2, 4, 3};
  if (sep->bkc <= 4) s->breakKind = breaks[sep->bkc];
  const bool landscape = sep->dmOrientPage != 0;
  s->orientation = landscape ? 1 : 0;
  s->pageWidth = W6Mils(landscape ? sep->yaPage : sep->xaPage);
  s->pageHeight = W6Mils(landscape ? sep->xaPage : sep->yaPage);
  s->columns = sep->ccolM1 + 1;
  if (sep->ccolM1) s->gutterWidth = W6Mils(sep->dxaColumns);
  s->leftMargin = W6Mils(sep->dxaLeft);
  s->rightMargin = W6Mils(sep->dxaRight);
  s->topMargin = W6Mils(static_cast<int16_t>(sep->dyaTop));
  s->bottomMargin = W6Mils(static_cast<int16_t>(sep->dyaBottom));
  s->bindingMargin = W6Mils(sep->dzaGutter);
  s->sectNumFmt = -1;
  s->sectNumCtl = 0;
  s->sectNumVal = 0;
  s->sectPageSep[0] = 0;
  if (sep->fPgnRestart) {
    s->pageNumCtl = 1;
    s->pageNumVal = sep->pgnStart;
  }
  static constexpr int formats[] = {0, 3, 4, 1, 2};
  s->pageNumFmt = sep->nfcPgn <= 4 ? formats[sep->nfcPgn] : 0;
}

// An odd-page restart starts on an odd number, an even-page one on an even number.
void adjustRestart(SEP* sep) {
  if (!sep->fPgnRestart) return;
  if ((sep->bkc == 4 && sep->pgnStart % 2 == 0) || (sep->bkc == 3 && sep->pgnStart % 2 == 1)) ++sep->pgnStart;
}

}  // namespace

void W6OutSectAttr(FilterGlobal*, SEP* sep, EdSectionBead* s) {
  adjustRestart(sep);
  sectAttr(sep, s);
}

void W8OutSectAttr(FilterGlobal*, SEP* sep, EdSectionBead* s) {
  adjustRestart(sep);
  sectAttr(sep, s);
}

void OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* s) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6OutSectAttr(g, sep, s); break;
    case 2: W8OutSectAttr(g, sep, s); break;
    default: W6Error(g, "Can't determine version in OutSectAttr");
  }
}
