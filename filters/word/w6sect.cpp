// A Word section's properties as the attributes of its Dedir section bead: break
// kind, page size and orientation, margins, columns and page numbering.
#include <cstdio>

#include "w6attr.h"
#include "w6global.h"
#include "w6sep.h"
#include "w6write.h"
#include "wpbead.h"

namespace {

// Values sep does not set stay as the bead had them: an unknown break kind, a gutter with one
// column, a page number without a restart.
void sectAttr(const SEP* sep, EdSectionBead* s) {
  // Indexed by Word's break code. The last two trade places: bkc 3 (even page) becomes 4 and bkc 4
  // (odd page) becomes 3.
  static constexpr int breaks[] = {0, 1, 2, 4, 3};
  if (sep->bkc <= 4) s->breakKind = breaks[sep->bkc];
  const bool landscape = sep->dmOrientPage != 0;
  s->orientation = landscape ? 1 : 0;
  // The bead takes the sheet upright and lets orientation carry the turn: a landscape section with
  // xaPage 15840 and yaPage 12240 gets its width from 12240 and its height from 15840.
  s->pageWidth = W6Mils(landscape ? sep->yaPage : sep->xaPage);
  s->pageHeight = W6Mils(landscape ? sep->xaPage : sep->yaPage);
  s->columns = sep->ccolM1 + 1;
  if (sep->ccolM1) s->gutterWidth = W6Mils(sep->dxaColumns);
  s->leftMargin = W6Mils(sep->dxaLeft);
  s->rightMargin = W6Mils(sep->dxaRight);
  // The sprm operand was stored as an unsigned word. The cast brings back the sign, so 0xFA60
  // counts as -1440 and not 64096.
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
  // Indexed by Word's number format: Arabic, upper and lower Roman, upper and lower letters. Roman
  // 1 and 2 become 3 and 4, letters 3 and 4 become 1 and 2, and codes above 4 fall back to 0.
  static constexpr int formats[] = {0, 3, 4, 1, 2};
  s->pageNumFmt = sep->nfcPgn <= 4 ? formats[sep->nfcPgn] : 0;
}

// An odd-page restart starts on an odd number, an even-page one on an even number.
void adjustRestart(SEP* sep) {
  if (!sep->fPgnRestart) return;
  if ((sep->bkc == 4 && sep->pgnStart % 2 == 0) || (sep->bkc == 3 && sep->pgnStart % 2 == 1)) ++sep->pgnStart;
}

// The six header and footer slots in the order Word keeps their stories.
enum { SLOT_EVEN_HEADER, SLOT_ODD_HEADER, SLOT_EVEN_FOOTER, SLOT_ODD_FOOTER, SLOT_FIRST_HEADER, SLOT_FIRST_FOOTER };

// Fills the header and footer modes of one section bead. start() must run first, since present()
// and missing() overwrite its modes slot by slot. Even and first-page slots number a state one
// higher than odd ones: 1, 2, 3 for untouched, named and missing, against 0, 1, 2.
struct Slots {
  FilterGlobal* g;
  EdSectionBead* s;
  bool facing, title;

  void set(int hf, int mode, const char* name = nullptr) {
    s->hdrFtrMode[hf] = mode;
    if (name) std::snprintf(s->hdrFtrName[hf], sizeof s->hdrFtrName[hf], "%s", name);
  }
  void start() {
    if (facing) {
      s->hdrFtrMode[WP_HF_EVEN_HEADER] = 1;
      s->hdrFtrMode[WP_HF_ODD_HEADER] = 0;
      s->hdrFtrMode[WP_HF_ODD_FOOTER] = 0;
      s->hdrFtrMode[WP_HF_EVEN_FOOTER] = 1;
    }
    if (title) s->hdrFtrMode[WP_HF_FIRST_HEADER] = s->hdrFtrMode[WP_HF_FIRST_FOOTER] = 1;
  }
  // A slot whose story is present takes its name; an even story without facing
  // pages is consumed unnamed.
  void present(int slot, int story) {
    switch (slot) {
      case SLOT_EVEN_HEADER:
      case SLOT_EVEN_FOOTER: {
        const int hf = slot == SLOT_EVEN_HEADER ? WP_HF_EVEN_HEADER : WP_HF_EVEN_FOOTER;
        if (facing) set(hf, 2, GenerateHdrFtrName(g, story));
        else s->hdrFtrMode[hf] = 0;
        break;
      }
      case SLOT_ODD_HEADER: set(WP_HF_ODD_HEADER, 1, GenerateHdrFtrName(g, story)); break;
      case SLOT_ODD_FOOTER: set(WP_HF_ODD_FOOTER, 1, GenerateHdrFtrName(g, story)); break;
      case SLOT_FIRST_HEADER:
        if (title) set(WP_HF_FIRST_HEADER, 2, GenerateHdrFtrName(g, story));
        break;
      case SLOT_FIRST_FOOTER:
        if (title) set(WP_HF_FIRST_FOOTER, 2, GenerateHdrFtrName(g, story));
        break;
      default: break;
    }
  }
  void missing(int slot) {
    switch (slot) {
      case SLOT_EVEN_HEADER: if (facing) s->hdrFtrMode[WP_HF_EVEN_HEADER] = 3; break;
      case SLOT_ODD_HEADER: if (facing) s->hdrFtrMode[WP_HF_ODD_HEADER] = 2; break;
      case SLOT_EVEN_FOOTER: if (facing) s->hdrFtrMode[WP_HF_EVEN_FOOTER] = 3; break;
      case SLOT_ODD_FOOTER: if (facing) s->hdrFtrMode[WP_HF_ODD_FOOTER] = 2; break;
      case SLOT_FIRST_HEADER: if (title) s->hdrFtrMode[WP_HF_FIRST_HEADER] = 3; break;
      case SLOT_FIRST_FOOTER: if (title) s->hdrFtrMode[WP_HF_FIRST_FOOTER] = 3; break;
      default: break;
    }
  }
};

Slots slotsOf(FilterGlobal* g, const SEP* sep, EdSectionBead* s) {
  // Facing pages is a setting of the whole document, the title page one of this section.
  return Slots{g, s, (g->dop.w00 & kDopFacingPages) != 0, sep->fTitlePage != 0};
}

}  // namespace

// Stories are handed out by a running index shared by all sections, so sections must be written in
// document order. With grpfIhdt 0x0A, bits 1 and 3 give the odd header and odd footer the next two
// stories, and the other four slots count as missing.
void W6OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* s) {
  adjustRestart(sep);
  sectAttr(sep, s);
  if (!sep->grpfIhdt) return;
  Slots slots = slotsOf(g, sep, s);
  slots.start();
  for (int slot = 0; slot < 6; ++slot) {
    if ((sep->grpfIhdt & (1u << slot)) && g->hdrFtrIndex < g->hdrFtrCount)
      slots.present(slot, g->hdrFtrIndex++);
    else
      slots.missing(slot);
  }
}

// Here a section owns six consecutive stories whether used or not, so the index moves by six. A
// story of zero length is neither present nor missing, and its slot keeps the mode from start().
void W8OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* s) {
  adjustRestart(sep);
  sectAttr(sep, s);
  if (g->hdrFtrLastCp == -1) return;
  Slots slots = slotsOf(g, sep, s);
  slots.start();
  const int32_t first = g->hdrFtrIndex;
  g->hdrFtrIndex += 6;
  for (int slot = 0; slot < 6; ++slot) {
    const int32_t story = first + slot;
    if (story < 0 || story >= g->hdrFtrCount) {
      slots.missing(slot);
      continue;
    }
    const size_t i = static_cast<size_t>(story);
    // The last story has no following CP in the list, so hdrFtrLastCp closes it.
    const int32_t end = i + 1 < g->hdrFtrCps.size() ? g->hdrFtrCps[i + 1] : g->hdrFtrLastCp;
    if (g->hdrFtrCps[i] != end) slots.present(slot, story);
  }
}

void OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* s) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6OutSectAttr(g, sep, s); break;
    case 2: W8OutSectAttr(g, sep, s); break;
    default: W6Error(g, "Can't determine version in OutSectAttr");
  }
}
