// Sections of the Dedir-format reader. A section statement closes its section's
// text; when the look-ahead reaches it, the section group is written, each header
// and footer body that the section needs is replayed from its logged position
// (a nested pass between a saved and a restored reader state), and then the page
// layout and column records and the section's first paragraph start follow.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ikw4.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

// Turns a section statement into page layout records, in steps that can span several reader
// passes. Ikw4ProcSectionProps fills curPg and opens the section group; Ikw4WriteNextHof then
// starts one due body and returns. Ikw4EndHof, at the end of that body, asks for the next, and
// writeLayout closes the group once none is left. curPg carries page size, margins, column state
// and body positions from section to section, so Ikw4ResetSection has to run before a new
// document.
Kw4Page curPg;
int kv4HofID = 0, sectionCount = 0;

namespace {

// The values index SectionPropList, so both must change together. Eight names after Continuous
// have no enumerator, which makes SP_COUNT 26 + 9 = 35.
enum SectProp : int {
  SP_WIDTH, SP_HEIGHT, SP_LEFT, SP_RIGHT, SP_TOP, SP_BOTTOM, SP_BINDING,
  SP_HOF_FIRST, SP_HOF_LAST = SP_HOF_FIRST + 7,
  SP_PAGESEP, SP_PAGENUMFMT, SP_COLUMNS, SP_GUTTER, SP_GUTTERWIDTH, SP_DUPLEX, SP_LANDSCAPE,
  SP_NEXTCOLUMN, SP_NEXTPAGE, SP_ODDPAGE, SP_EVENPAGE, SP_CONTINUOUS,
  SP_COUNT = SP_CONTINUOUS + 9
};
const char* const SectionPropList[SP_COUNT] = {
    "pageWidth", "pageHeight", "leftMargin", "rightMargin", "topMargin", "bottomMargin",
    "bindingMargin", "oddHeader", "evenHeader", "firstHeader", "lastHeader", "oddFooter",
    "evenFooter", "firstFooter", "lastFooter", "sectPageSep", "pageNumFmt", "columns", "gutter",
    "gutterWidth", "duplex", "landscape", "next_column", "next_page", "odd_page", "even_page",
    "Continuous", "sectNumFmt", "sectNumCtl", "sectNumVal", "pageNumCtl", "pageNumVal",
    "paperSize", "printSourceTray", "printDestTray",
};
// The index found here becomes the slot's kind; 4, which no name yields, marks a slot the
// statement has not named.
const char* const hdrftrRefList[] = {"Normal", "UseGlossary", "None", "Inherit"};

// The odd/even pair of a section takes over the bodies of the previous section.
void takeOver(Kw4Hof& odd, Kw4Hof& even) {
  odd.kind = even.kind = 4;
  if (!odd.pos && !odd.prevPos) return;
  // prevPos comes first because a slot that inherits has pos 0 and holds its body in prevPos
  // alone. Either way all four positions end up equal.
  if (odd.prevPos) {
    int32_t p = odd.prevPos;
    even.prevPos = p;
    odd.pos = even.pos = p;
  } else {
    int32_t p = odd.pos;
    odd.prevPos = even.prevPos = p;
    even.pos = p;
  }
}

// Here kind 4 means the statement did not name the slot. An unnamed odd slot with a carried body
// lends it to an unnamed even slot, then becomes Inherit with pos 0 and state 2: it is not
// replayed, but prevPos stays for the next takeOver. A named odd body is copied to an unnamed even
// slot, so nextOfGroup sees equal positions and writes one shared body.
void defaultsOf(Kw4Hof& odd, Kw4Hof& even) {
  if (odd.prevPos && odd.kind == 4) {
    odd.kind = 0;
    odd.pos = odd.prevPos;
    odd.state = 1;
    if (even.kind == 4) even = odd;
    odd.kind = 3;
    odd.pos = 0;
    odd.state = 2;
  } else if (even.kind == 4 && odd.pos) {
    even = odd;
  }
}

// The column pre-scan: a "columns" property in the first characters of the
// statement closes an open column group before the section group starts.
void columnPrescan(int32_t oldCols) {
  long at = Itell();
  char text[kKw4SectPrescan + 1];
  int n = 0;
  while (n < kKw4SectPrescan) {
    int c = Ikw4Get();
    if (c == '>' || (c == 26 && Done)) break;
    text[n++] = char(c);
  }
  text[n] = 0;
  // Reading ahead may have met the end of the input; Done is cleared so that the property loop can
  // read the same characters again.
  Done = 0;
  Ikw4Seek(at);
  const char* p = strstr(text, "columns");
  if (!p) return;
  p += 7;
  while (*p && !isdigit(uint8_t(*p))) ++p;
  int32_t count = 0;
  while (isdigit(uint8_t(*p)) && count < 100000) count = count * 10 + (*p++ - '0');
  curPg.columns = count;
  // With a columns property the gutter starts from 0 again; without one the previous section's
  // gutter carries over.
  curPg.gutter = 0;
  // Going from 2 columns to 3 ends the open group here, and writeLayout opens the new one. A
  // change to 1 column is left to writeLayout.
  if (count != oldCols && count >= 2 && curPg.colOpen) {
    PutBControl(COLCONT, 0);
    curPg.colOpen = 0;
  }
}

void take(Kw4Hof& h, int code) {
  h.state = 2;
  Ikw4CreateHof(h.pos, code, h.name);
}

void empty(Kw4Hof& h, int code) {
  // Ikw4CreateHof comes back to nextOfGroup through Ikw4EndHof before it returns for an empty
  // body, so the slot must be settled first or it would be chosen again without end.
  h.state = 2;
  h.pos = 0;
  Ikw4CreateHof(0, code, h.name);
}

// One group of slots (headers or footers): replays at most one body; false when
// none of the group is due.
bool nextOfGroup(Kw4Hof& first, Kw4Hof& odd, Kw4Hof& even, const int code[4]) {
  // The first writeLayout clears pending, so a first-page body is written only in the document's
  // first section.
  if (first.kind != 2 && first.pos && first.pending && first.state == 1) {
    take(first, code[0]);
    return true;
  }
  if (odd.pos && odd.pos == even.pos && (odd.state == 1 || even.state == 1)) {
    if (odd.kind != 2 && even.kind != 2 && odd.state == 1 && even.state == 1) {
      // One body serves both page sides: settling the even slot too writes a header once with code
      // 1, not twice with 5 and 3.
      even.state = 2;
      take(odd, code[1]);
      return true;
    }
    if (odd.kind != 2 && odd.state == 1) {
      take(odd, code[2]);
      return true;
    }
    if (odd.state == 0) {
      empty(odd, code[2]);
      return true;
    }
    if (even.kind != 2 && even.state == 1) {
      take(even, code[3]);
      return true;
    }
    if (even.state != 0) return false;
    empty(even, code[3]);
    return true;
  }
  if (odd.kind != 2 && odd.state == 1) {
    take(odd, code[2]);
    return true;
  }
  if (odd.pos && odd.state == 0) {
    empty(odd, code[2]);
    return true;
  }
  if (even.kind != 2 && even.state == 1) {
    take(even, code[3]);
    return true;
  }
  // A carried position in state 0 gets an empty body. For example, oddHeader None with no
  // evenHeader leaves the even slot holding the old position.
  if (even.pos && even.state == 0) {
    empty(even, code[3]);
    return true;
  }
  return false;
}

void writeLayout() {
  Kw4Page& g = curPg;
  g.hof[KWH_FIRST_HDR].pending = 0;
  g.hof[KWH_FIRST_FTR].pending = 0;
  kwClear(KWS_LAYOUT);
  Ikw4PutNum(PAGEWIDE, g.width);
  Ikw4PutNum(PAGEHIGH, g.height);
  PutBControl(ALIGNTYP, g.orient);
  Ikw4PutNum(LMARGIN, g.left);
  // Right and bottom margins go out as positions from the left and top edges: by default 8500 -
  // 750 = 7750.
  Ikw4PutNum(RMARGIN, g.width - g.right);
  if (g.inner || g.outer) {
    Ikw4PutNum(IN_MARG, g.inner);
    Ikw4PutNum(OUT_MARG, g.width - g.outer);
  }
  Ikw4PutNum(TMARGIN, g.top);
  Ikw4PutNum(BMARGIN, g.height - g.bottom);
  PutBControl(PNUMFORM, g.pnFormat);
  PutSControl(PNUMFORM, g.pnSep);
  Ikw4PutNum(PCOLUMN, g.columns);
  Ikw4PutNum(PGUTTER, g.columns > 1 ? g.gutter : 0);
  bool colStart = false, colEnd = false;
  bool first = sectionCount == 0;
  auto singleColumn = [&] {
    if (g.colOpen && g.columns == 1) {
      g.colOpen = 0;
      if (!first) colEnd = true;
    }
  };
  if (!g.nextColumn || g.columns <= 1) {
    if (!g.colOpen && g.columns >= 2) {
      PutBControl(COLCLR, 0);
      PutBControl(COLALIGN, 0);
      for (int k = 1; k <= g.columns && k <= kKw4MaxSectCols; ++k) {
        Ikw4PutNum(COLDEF, k);
        // With a width of 3250 and a gutter of 500, column 2 starts at 3750, counted from the
        // start of column 1.
        Ikw4PutNum(COLPOSIT, (g.gutter + g.colWidth[k - 1]) * (k - 1));
        Ikw4PutNum(COLWIDTH, g.colWidth[k - 1]);
      }
      PutBControl(COLDEF, 0);
      g.colOpen = 1;
      g.curColumn = 1;
      colStart = true;
    } else {
      singleColumn();
    }
  } else {
    g.nextColumn = 0;
    if (g.colOpen) colStart = true;
  }
  // In a single column next_column becomes a page break. The first section writes no break, but
  // the request is still cleared.
  if (g.sectStart != 0 || (g.nextColumn && g.columns <= 1)) {
    if (!first) PutBControl(PAGBREAK, g.sectStart);
    g.nextColumn = 0;
    g.sectStart = 0;
  }
  PutBControl(SECTION, 0);
  if (colStart) {
    // A new group writes 1 and leaves curColumn at 2, which the next next_column section then
    // writes.
    Ikw4PutNum(COLCONT, g.curColumn);
    ++g.curColumn;
  } else if (colEnd) {
    PutBControl(COLCONT, 0);
  }
  ++sectionCount;
  if (!Done) Ikw4StartFoundPara(nullptr);
  Ikw4Seek(propPrevPos);
  paraPropPos = textPropPos = propPrevPos = 0;
}

}  // namespace

void Ikw4ResetSection() {
  memset(&curPg, 0, sizeof curPg);
  // Lengths are in thousandths of an inch, so the default page is 8.5 by 11 inches.
  curPg.width = 8500;
  curPg.height = 11000;
  curPg.left = curPg.right = 750;
  curPg.top = curPg.bottom = 1000;
  curPg.columns = 1;
  curPg.curColumn = 1;
  curPg.gutter = 500;
  curPg.orient = 12;
  strcpy(curPg.pnSep, "-");
  for (Kw4Hof& h : curPg.hof) {
    h.pending = 1;
    h.kind = 2;
  }
  maxPos = 7500;
  kv4HofID = 0;
  sectionCount = 0;
}

void Ikw4ProcSectionProps(bool read) {
  Kw4Page& g = curPg;
  // Saved before columns returns to 1, since columnPrescan compares against the previous section's
  // count.
  int32_t oldCols = g.columns;
  g.columns = 1;
  strcpy(g.pnSep, "-");
  g.pnFormat = 0;
  g.orient = 12;
  takeOver(g.hof[KWH_ODD_HDR], g.hof[KWH_EVEN_HDR]);
  takeOver(g.hof[KWH_ODD_FTR], g.hof[KWH_EVEN_FTR]);
  for (int s : {KWH_FIRST_HDR, KWH_LAST_HDR, KWH_FIRST_FTR, KWH_LAST_FTR}) g.hof[s].kind = 2;
  for (Kw4Hof& h : g.hof) h.state = 0;
  columnPrescan(oldCols);
  PutBControl(SECTION, 1);
  while (read && Ikw4NextProp()) {
    int k = Ikw4CheckName(SectionPropList, SP_COUNT);
    switch (k) {
      case SP_WIDTH: g.width = Ikw4GetLength(); break;
      case SP_HEIGHT: g.height = Ikw4GetLength(); break;
      case SP_LEFT: g.left = Ikw4GetLength(); break;
      case SP_RIGHT: g.right = Ikw4GetLength(); break;
      case SP_TOP: g.top = Ikw4GetLength(); break;
      case SP_BOTTOM: g.bottom = Ikw4GetLength(); break;
      case SP_BINDING: g.binding = Ikw4GetLength(); break;
      case SP_PAGESEP:
        Ikw4GetLitString();
        if (NameBuf[0]) Ikw4CopyName(g.pnSep, NameBuf);
        break;
      case SP_PAGENUMFMT: {
        int32_t v = Ikw4GetInteger();
        g.pnFormat = kwAnumSymMap[v >= 0 && v <= 4 ? v : 0];
        break;
      }
      case SP_COLUMNS: g.columns = Ikw4GetInteger(); break;
      case SP_GUTTER: case SP_GUTTERWIDTH: g.gutter = Ikw4GetLength(); break;
      case SP_DUPLEX: PutBControl(PAGEPROP, Ikw4GetInteger() ? 11 : 12); break;
      case SP_LANDSCAPE: g.orient = 13; break;
      case SP_NEXTCOLUMN: g.nextColumn = 1; break;
      case SP_NEXTPAGE: case SP_ODDPAGE: g.sectStart = 1; break;
      case SP_EVENPAGE: g.sectStart = 2; break;
      case SP_CONTINUOUS: g.sectStart = 0; break;
      default:
        // The subtraction relies on the hof slots lying in the order of the header and footer
        // names. Values of the properties after Continuous are read and dropped, so that the next
        // property is found.
        if (k >= SP_HOF_FIRST && k <= SP_HOF_LAST)
          Ikw4IdentifyHof(&g.hof[k - SP_HOF_FIRST]);
        else if (k > SP_CONTINUOUS)
          Ikw4GetInteger();
        break;
    }
    Ikw4SkipWhite();
  }
  if (g.columns < 1) g.columns = 1;
  if (g.columns > kKw4MaxSectCols) g.columns = kKw4MaxSectCols;  // the record holds 20 columns
  if (g.binding) {
    g.left += g.binding;
    g.inner = g.left;
    g.outer = g.right;
    g.binding = 0;
  } else {
    g.inner = g.outer = 0;
  }
  if (read) Ikw4SkipCommand(0);
  // A section statement the document cuts keeps what was read of it: the text
  // it closes is still to be written, and the run reports the cut at its end.
  if (read && Done && !flowEnded && !ErrType) Done = 0;
  // A page of 8500 by 11000 becomes 11000 by 8500; one already wider than high is left alone.
  if (g.orient == 13 && g.width < g.height) {
    int32_t w = g.width;
    g.width = g.height;
    g.height = w;
  }
  // The same condition under which writeLayout defines a new column group; an open group keeps its
  // widths.
  if (!g.nextColumn && !g.colOpen && g.columns >= 2)
    for (int k = 0; k < g.columns; ++k)
      g.colWidth[k] = (g.width - g.right - g.left - (g.columns - 1) * g.gutter) / g.columns;
  kwSet(KWS_LAYOUT);
  Ikw4HofDefaults();
  // May return with a body only started and the section group still open; the layout then follows
  // from the last Ikw4EndHof.
  Ikw4WriteNextHof();
}

void Ikw4IdentifyHof(Kw4Hof* slot) {
  Ikw4GetName(0, 0, 0);
  int k = Ikw4CheckName(hdrftrRefList, 4);
  if (k == 0 || k == 1) {
    slot->kind = k;
    Ikw4GetLitString();
    // A name missing from the log leaves both positions 0, so the previous section's body is not
    // inherited either.
    slot->prevPos = slot->pos = 0;
    for (auto* e = static_cast<Kw4Body*>(_LListGetFirst(hofLL)); e; e = static_cast<Kw4Body*>(_LListGetNext(hofLL)))
      if (strcmp(e->name, NameBuf) == 0) {
        slot->pos = int32_t(e->pos);
        slot->state = 1;
        Ikw4CopyName(slot->name, NameBuf);
        break;
      }
  } else if (k == 3) {
    slot->kind = 3;
    slot->pos = 0;
  } else {
    slot->kind = 2;
    slot->pos = slot->prevPos = 0;
  }
}

void Ikw4HofDefaults() {
  defaultsOf(curPg.hof[KWH_ODD_HDR], curPg.hof[KWH_EVEN_HDR]);
  defaultsOf(curPg.hof[KWH_ODD_FTR], curPg.hof[KWH_EVEN_FTR]);
}

void Ikw4WriteNextHof() {
  // Codes in the order first page, both sides, odd only, even only.
  static const int hdr[4] = {7, 1, 5, 3}, ftr[4] = {8, 2, 6, 4};
  Kw4Hof* h = curPg.hof;
  if (nextOfGroup(h[KWH_FIRST_HDR], h[KWH_ODD_HDR], h[KWH_EVEN_HDR], hdr)) return;
  if (nextOfGroup(h[KWH_FIRST_FTR], h[KWH_ODD_FTR], h[KWH_EVEN_FTR], ftr)) return;
  writeLayout();
}

void Ikw4CreateHof(long pos, int code, const char* name) {
  if (pos) {
    if (name[0])
      PutSControl(HOF_ID, name);
    else
      PutBControl(HOF_ID, ++kv4HofID);
    PutBControl(HOFCONT, code);
    // Must be taken before the seek, as Ikw4EndHof returns here once the body has been read.
    hofPrevPos = Itell();
    Ikw4Seek(pos);
    Ikw4SaveState();
    kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
    kwSet(KWS_SECT_KNOWN | KWS_IN_HOF);
    return;
  }
  PutSControl(HOF_ID, "Empty");
  PutBControl(HOFCONT, code);
  // Zero tells Ikw4EndHof that the reader never moved, so it does not seek.
  hofPrevPos = 0;
  Ikw4SaveState();
  auto* first = static_cast<Kw4Para*>(_LListGetFirst(stylesLL));
  if (first && first->name[0]) PutSControl(FORMCALL, first->name);
  PutBControl(PARSTART, 0);
  Ikw4WriteParaEnd();
  Ikw4EndHof();
}

void Ikw4EndHof() {
  PutBControl(HOFCONT, 0);
  if (hofPrevPos) {
    Ikw4Seek(hofPrevPos);
    hofPrevPos = 0;
  }
  Ikw4RestoreState();
  kwClear(KWS_IN_HOF);
  Ikw4WriteNextHof();
}

void Ikw4LogHOF() {
  char name[kKw4StrSize];
  Ikw4ReadBodyName(name);
  Ikw4LogBody(hofLL, KWL_HOF, name);
}
