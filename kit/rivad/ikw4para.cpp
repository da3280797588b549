// Paragraph properties of the Dedir-format reader. A paragraph's properties
// follow its text, so the flow looks ahead to the statement that carries them,
// writes the paragraph start (style call, margins, indents, spacing, tabs,
// border group, character properties) and seeks back to the text.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ikw4.h"
#include "ikw4memo.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

Kw4Para curPara;
int32_t CharPos = 0, maxPos = 0, prevSpPos = 0, enSpaceSize = 0;
int32_t kw4PlacedFrames = 0, paraPlacedAtStart = 0;

const uint8_t kwShade2PatMap[23] = {0, 14, 15, 16, 18, 19, 17, 5, 6, 11, 2, 1, 7, 11, 12, 10, 9, 8, 0, 14, 14, 14, 14};
const uint8_t kwShade2XPatMap[23] = {13, 11, 8, 6, 5, 3, 0, 21, 19, 15, 23, 25, 17, 39, 32, 36, 38, 28, 13, 10, 10, 10, 10};

namespace {

// The property names, in table order; the first 23 are character properties.
enum ParaProp : int {
  PP_FACE, PP_SIZE, PP_BOLD, PP_NOBOLD, PP_ITALIC, PP_NOITALIC, PP_STRIKE, PP_NOSTRIKE,
  PP_UL, PP_WORDUL, PP_ULNOTABS, PP_DUL, PP_DWORDUL, PP_DULNOTABS, PP_NOUL, PP_COLOR,
  PP_POSITION, PP_CAPS, PP_NOCAPS, PP_HIDDEN, PP_NOHIDDEN, PP_HYPH, PP_NOHYPH,
  PP_JLEFT, PP_JRIGHT, PP_JCENTER, PP_JFULL, PP_ITL, PP_NOITL, PP_FIRST, PP_LEFT, PP_RIGHT,
  PP_LSPACE, PP_PRE, PP_POST, PP_LEVEL, PP_HZONE, PP_HMINFRAG, PP_LOCALTABS,
  PP_LT, PP_LEFTTAB, PP_RT, PP_RIGHTTAB, PP_CT, PP_CENTERTAB, PP_DT, PP_DECIMALTAB, PP_TAG,
  PP_LB, PP_LEFTB, PP_RB, PP_RIGHTB, PP_TB, PP_TOPB, PP_BB, PP_BOTTOMB, PP_HB, PP_HORIZB,
  PP_VB, PP_VERTB, PP_SHADING, PP_HMARGIN, PP_VMARGIN, PP_DROPSHADOW, PP_PARENT, PP_NEXTSTYLE,
  PP_PAGEBREAK, PP_NOPAGEBREAK, PP_KEEPWITH, PP_NOKEEPWITH, PP_BLOCK, PP_NOBLOCK, PP_GLOSSARY,
  PP_NOFRAME, PP_BACKGROUND, PP_JUMPOVER, PP_TOPFM, PP_BOTTOMFM, PP_LEFTFM, PP_RIGHTFM, PP_FM,
  PP_HEIGHT, PP_WIDTH, PP_MAXHEIGHT, PP_MINHEIGHT, PP_XPOS, PP_YPOS, PP_XMARGINREL,
  PP_XCOLUMNREL, PP_XCENTER, PP_XRIGHT, PP_XOUTSIDE, PP_XINSIDE, PP_YCENTER, PP_YBOTTOM,
  PP_YMARGINREL, PP_YPARAREL, PP_CHANGES, PP_SPELLCHECK, PP_COUNT
};
constexpr int kCharProps = 23;

const char* const ParaPropList[PP_COUNT] = {
    "face", "size", "bold", "no-bold", "italic", "no-italic", "strikethru", "no-strikethru",
    "underline", "word-underline", "underline-no-tabs", "double-underline", "double-word-underline",
    "double-underline-no-tabs", "no-underline", "color", "position", "caps", "no-caps", "hidden",
    "no-hidden", "hyphenate", "no-hyphenate", "justifyLeft", "justifyRight", "justifyCenter",
    "justifyFull", "indentToLevel", "no-indentToLevel", "firstIndent", "leftIndent", "rightIndent",
    "lineSpacing", "preParaSpacing", "postParaSpacing", "level", "hyphZone", "hyphMinFrag",
    "localTabs", "lT", "leftTab", "rT", "rightTab", "cT", "centerTab", "dT", "decimalTab", "tag",
    "lB", "leftBorder", "rB", "rightBorder", "tB", "topBorder", "bB", "bottomBorder", "hB",
    "horizontalBorder", "vB", "verticalBorder", "shading", "horizontalMargin", "verticalMargin",
    "dropShadow", "parent", "nextStyle", "pageBreak", "no-pageBreak", "keepWith", "no-keepWith",
    "block", "no-block", "glossary", "noFrame", "background", "jumpOver", "topFrameMargin",
    "bottomFrameMargin", "leftFrameMargin", "rightFrameMargin", "frameMargin", "height", "width",
    "maxHeight", "minHeight", "xpos", "ypos", "xposMarginRelative", "xposColumnRelative",
    "xposTypeCenter", "xposTypeRight", "xposTypeOutside", "xposTypeInside", "yposTypeCenter",
    "yposTypeBottom", "yposMarginRelative", "yposParaRelative", "Changes", "spellcheck",
};

void stringInto(char* to, const char* empty) {
  Ikw4GetLitString();
  Ikw4CopyName(to, NameBuf[0] ? NameBuf : empty);
}

// A tab property: the position, then an optional fill string (for a decimal tab
// first the alignment string).
void readTab(Kw4Para* r, uint8_t kind) {
  int32_t pos = Ikw4GetLength();
  if (r->tabCount >= kKw4MaxTabs) return;
  Kw4Tab& t = r->tabs[r->tabCount++];
  t.kind = kind;
  t.pos = pos;
  t.align = '.';
  t.fill = ' ';
  if (Ikw4Prev(1) != ':') return;
  Ikw4GetLitString();
  if (kind == TABDECIM) {
    if (NameBuf[0]) t.align = uint8_t(NameBuf[0]);
    if (Ikw4Prev(1) != ':') return;
    Ikw4GetLitString();
  }
  if (NameBuf[0]) t.fill = uint8_t(NameBuf[0]);
}

void readBorder(Kw4Border* b) {
  b->width = Ikw4GetInteger();
  b->dbl = uint8_t(Ikw4GetInteger());
  stringInto(b->color, "Black");
}

void applyProp(Kw4Para* r, int k) {
  switch (k) {
    case PP_FACE: stringInto(r->face, "Times"); break;
    case PP_SIZE:
      r->size = std::clamp(Ikw4GetInteger(), -kKw4MaxSize, kKw4MaxSize);
      Ikw4SetEnSpace(r->size);
      break;
    case PP_BOLD: case PP_NOBOLD: r->bold = k == PP_BOLD; break;
    case PP_ITALIC: case PP_NOITALIC: r->italic = k == PP_ITALIC; break;
    case PP_STRIKE: case PP_NOSTRIKE: r->strike = k == PP_STRIKE; break;
    case PP_UL: case PP_WORDUL: case PP_ULNOTABS: r->underline = 1; break;
    case PP_DUL: case PP_DWORDUL: case PP_DULNOTABS: r->underline = 2; break;
    case PP_NOUL: r->underline = 0; break;
    case PP_COLOR: stringInto(r->color, "Black"); break;
    case PP_POSITION: {
      int32_t v = Ikw4GetInteger();
      r->position = v == 0 ? 0 : v > 0 ? 1 : 3;
      break;
    }
    case PP_CAPS: case PP_NOCAPS: r->caps = k == PP_CAPS; break;
    case PP_HIDDEN: case PP_NOHIDDEN: r->hidden = k == PP_HIDDEN; break;
    case PP_HYPH: case PP_NOHYPH: r->hyphenate = k == PP_HYPH; break;
    case PP_JLEFT: case PP_JRIGHT: case PP_JCENTER: case PP_JFULL: r->just = uint8_t(k - PP_JLEFT); break;
    case PP_ITL: case PP_NOITL: r->indentToLevel = k == PP_ITL; break;
    case PP_FIRST: r->firstIndent = Ikw4GetLength(); break;
    case PP_LEFT: r->leftIndent = Ikw4GetLength(); break;
    case PP_RIGHT: r->rightIndent = Ikw4GetLength(); break;
    case PP_LSPACE: r->lineSpacing = Ikw4GetLength(); break;
    case PP_PRE: r->spaceBefore = Ikw4GetLength(); break;
    case PP_POST: r->spaceAfter = Ikw4GetLength(); break;
    case PP_LEVEL: r->level = std::clamp<int32_t>(Ikw4GetInteger(), 0, kKw4MaxLevel); break;
    case PP_HZONE: r->hyphZone = Ikw4GetInteger(); break;
    case PP_HMINFRAG: r->hyphMinFrag = Ikw4GetInteger(); break;
    case PP_LOCALTABS: r->tabCount = 0; break;
    case PP_LT: case PP_LEFTTAB: readTab(r, TABLEFT); break;
    case PP_RT: case PP_RIGHTTAB: readTab(r, TABRIGHT); break;
    case PP_CT: case PP_CENTERTAB: readTab(r, TABCENTR); break;
    case PP_DT: case PP_DECIMALTAB: readTab(r, TABDECIM); break;
    case PP_TAG: Ikw4SkipLitString(); break;
    case PP_LB: case PP_LEFTB: readBorder(&r->borders[KW_LEFT]); break;
    case PP_RB: case PP_RIGHTB: readBorder(&r->borders[KW_RIGHT]); break;
    case PP_TB: case PP_TOPB: readBorder(&r->borders[KW_TOP]); break;
    case PP_BB: case PP_BOTTOMB: readBorder(&r->borders[KW_BOTTOM]); break;
    case PP_HB: case PP_HORIZB: readBorder(&r->borders[KW_HORIZ]); break;
    case PP_VB: case PP_VERTB: readBorder(&r->borders[KW_VERT]); break;
    case PP_SHADING: {
      int32_t v = Ikw4GetInteger();
      r->shading = v < 0 || v > 22 ? 1 : v;
      stringInto(r->shadeFg, "Black");
      stringInto(r->shadeBg, "White");
      Ikw4GetLitString();
      break;
    }
    case PP_HMARGIN: r->hMargin = Ikw4GetLength(); break;
    case PP_VMARGIN: r->vMargin = Ikw4GetLength(); break;
    case PP_DROPSHADOW: r->dropShadow = uint8_t(Ikw4GetInteger()); break;
    case PP_PARENT: case PP_NEXTSTYLE: Ikw4GetLitString(); break;
    case PP_PAGEBREAK: case PP_NOPAGEBREAK: r->pageBreak = k == PP_PAGEBREAK; break;
    case PP_KEEPWITH: case PP_NOKEEPWITH: r->keepWith = k == PP_KEEPWITH; break;
    case PP_BLOCK: case PP_NOBLOCK: r->block = k == PP_BLOCK; break;
    case PP_GLOSSARY: stringInto(r->glossary, ""); break;
    case PP_NOFRAME: r->framed = 0; break;
    case PP_BACKGROUND: case PP_JUMPOVER:
      r->framed = 1;
      r->jumpOver = k == PP_JUMPOVER;
      r->wrap = 0;
      break;
    case PP_TOPFM: r->framed = 1; r->frameTop = Ikw4GetLength(); break;
    case PP_BOTTOMFM: r->framed = 1; r->frameBottom = Ikw4GetLength(); break;
    case PP_LEFTFM: r->framed = 1; r->frameLeft = Ikw4GetLength(); break;
    case PP_RIGHTFM: r->framed = 1; r->frameRight = Ikw4GetLength(); break;
    case PP_FM: r->framed = 1; r->frameMargin = Ikw4GetLength(); break;
    case PP_HEIGHT: r->framed = 1; r->frameHeight = Ikw4GetLength(); break;
    case PP_WIDTH: r->framed = 1; r->frameWidth = Ikw4GetLength(); break;
    case PP_MAXHEIGHT: case PP_MINHEIGHT: r->framed = 1; Ikw4GetInteger(); break;
    case PP_XPOS: r->framed = 1; r->xpos = Ikw4GetLength(); break;
    case PP_YPOS: r->framed = 1; r->ypos = Ikw4GetLength(); break;
    case PP_XMARGINREL: r->framed = 1; r->xref = 1; break;
    case PP_XCOLUMNREL: r->framed = 1; r->xref = 2; break;
    case PP_XCENTER: r->framed = 1; r->xtype = 2; break;
    case PP_XRIGHT: r->framed = 1; r->xtype = 1; break;
    case PP_XOUTSIDE: r->framed = 1; r->xtype = 1; r->inout = 18; break;
    case PP_XINSIDE: r->framed = 1; r->xtype = 0; r->inout = 17; break;
    case PP_YCENTER: r->framed = 1; r->ytype = 6; break;
    case PP_YBOTTOM: r->framed = 1; r->ytype = 5; break;
    case PP_YMARGINREL: r->framed = 1; r->yref = 1; break;
    case PP_YPARAREL: r->framed = 1; r->yref = 2; break;
    case PP_CHANGES:
      Ikw4GetName(0, 0, 0);
      r->changed = strcmp(NameBuf, "added") == 0 || strcmp(NameBuf, "deleted") == 0 ||
                   strcmp(NameBuf, "changed") == 0;
      break;
    default: break;
  }
}

bool sameBorder(const Kw4Border& a, const Kw4Border& b) {
  return a.width == b.width && a.dbl == b.dbl && strcmp(a.color, b.color) == 0;
}

// Reads the properties of the paragraph statement at the read position into
// curPara (after its style) and sets or clears the bottom-border join.
void readFoundPara(uint32_t* copy) {
  Ikw4ProcessPara();
  paraPropPos = 0;
  bool join = false;
  if (curPara.borders[KW_BOTTOM].width != 0) {
    long at = Itell();
    uint32_t flags = kw4State;
    if (Ikw4FindNextPara()) {
      static Kw4Para next;
      memset(&next, 0, sizeof next);
      Ikw4ReadParaProps(&next);
      join = next.dropShadow == curPara.dropShadow;
      for (int s : {KW_LEFT, KW_RIGHT, KW_TOP, KW_BOTTOM})
        join = join && sameBorder(next.borders[s], curPara.borders[s]);
    }
    kw4State = (kw4State & ~(KWS_FLD_CODE | KWS_FLD_VALUE)) | (flags & (KWS_FLD_CODE | KWS_FLD_VALUE));
    Done = 0;
    Ikw4Seek(at);
  }
  if (join) {
    kwSet(KWS_BORDER_JOIN);
    if (copy) *copy |= KWS_BORDER_JOIN;
  } else {
    kwClear(KWS_BORDER_JOIN);
    if (copy) *copy &= ~KWS_BORDER_JOIN;
  }
}

void readTextProps() {
  Ikw4Seek(textPropPos);
  kwSet(KWS_TEXT_PROPS);
  Ikw4ReadParaProps(&curPara);
  kwClear(KWS_TEXT_PROPS);
  textPropPos = 0;
}

}  // namespace

namespace {

// Paragraph statements repeat, and one whose style is defined replaces the
// current paragraph whole: a statement whose bytes equal those of one read
// shortly before gives the same paragraph record.
struct ParaRead {
  Kw4Para para;
  bool enSpaceSet;  // the statement set a size, and with it the en space
  int32_t enSpace;
};
Kw4KeptStatements<ParaRead, 4, 256> keptParaReads;
int enSpaceSets = 0;
bool cellEndsPara = false;  // the open paragraph ends with its cell
bool placedTextSaid = false;  // the run has said that a placed text paragraph lost its place

}  // namespace

void Ikw4SetEnSpace(int32_t size) {
  enSpaceSize = (size * 1000 / 72) * 69 / 100;
  ++enSpaceSets;
}

void Ikw4ResetPara() {
  keptParaReads.clear();
  cellEndsPara = false;
  placedTextSaid = false;
}

// The Dedir writer ends the frame items of a placed picture's paragraph with a
// line spacing of the frame's own ("lineSpacing:100", or 0 for a frame placed
// relative to its paragraph), after the paragraph's line spacing when that differs
// from its style's. Read as the paragraph's, it raised the paragraph's spacing on
// the way back, and the next trip wrote that as the paragraph's own; so a line
// spacing right after a frame item is the frame's and the paragraph keeps its own.
static bool frameProp(int k) { return k >= PP_BACKGROUND && k <= PP_YPARAREL; }

void Ikw4ReadParaProps(Kw4Para* record) {
  if (!kwIs(KWS_TEXT_PROPS)) record->wrap = 1;
  bool afterFrame = false;
  while (Ikw4NextProp()) {
    int k = Ikw4CheckName(ParaPropList, PP_COUNT);
    if (k >= 0 && k < kCharProps && !kwIs(KWS_TEXT_PROPS | KWS_PREFIX)) k = -1;
    if (k == PP_LSPACE && afterFrame)
      Ikw4GetLength();
    else
      applyProp(record, k);
    afterFrame = frameProp(k);
    Ikw4SkipWhite();
  }
}

void Ikw4StartFoundPara(uint32_t* copy) {
  if (paraPropPos) {
    Ikw4Seek(paraPropPos);
    readFoundPara(copy);
    if (textPropPos) readTextProps();
    Ikw4WriteParaStart(&curPara);
  } else if (textPropPos) {
    readTextProps();
    Ikw4WriteTextProps(&curPara);
  }
}

void Ikw4InitProps(int mode) {
  textPropPos = paraPropPos = 0;
  propPrevPos = Itell();
  uint32_t copy = kw4State;
  if (mode == 0) Ikw4GetStyle(&curPara, curPara.name, 2);
  bool found = false, closedByCell = false;
  const uint32_t known = KWS_PARA_KNOWN | KWS_TEXT_KNOWN;
  long first = 0;
  while (!found && !Ikw4AtEnd()) {
    int cmd = Ikw4NextStatement(&first);
    if (cmd == -2) break;
    bool inCode = kwIs(KWS_FLD_CODE) && !kwIs(KWS_FLD_VALUE);
    switch (cmd) {
      case KWC_T:
        Ikw4SkipWhite();
        if (!inCode && !kwIs(KWS_TEXT_KNOWN)) {
          Ikw4SkipLitString();
          Ikw4SkipWhite();
          kwSet(KWS_TEXT_KNOWN);
          copy |= KWS_TEXT_KNOWN;
          textPropPos = Itell();
          if (mode == 0) found = true;
        }
        break;
      case KWC_P:
        Ikw4SkipWhite();
        if (!kwIs(KWS_PARA_KNOWN)) {
          kwSet(known);
          copy |= known;
          paraPropPos = Itell();
          if (mode == 1) found = true;
        } else if (mode == 0) {
          Ikw4WriteParaEnd();
          Ikw4SkipCommand(0);
          Ikw4SkipWhite();
          copy &= ~KWS_PARA_KNOWN;
          propPrevPos = Itell();
          mode = 1;
          continue;
        }
        break;
      case KWC_SECTION:
        Ikw4SkipWhite();
        if (kwIs(KWS_IN_HOF | KWS_IN_FTN)) break;  // a body has no sections of its own
        if (mode != 2) {
          bool para = kwIs(KWS_PARA_KNOWN), text = kwIs(KWS_TEXT_KNOWN);
          if (para && !text) {
            Ikw4WriteParaEnd();
            Ikw4SkipCommand(0);
            kwClear(KWS_TEXT_KNOWN | KWS_SECT_KNOWN);
            copy &= ~(known | KWS_SECT_KNOWN);
          } else if (!para && !text) {
            Ikw4SkipCommand(0);
            kwClear(KWS_SECT_KNOWN);
            copy &= ~KWS_SECT_KNOWN;
          } else {
            break;
          }
          Ikw4SkipWhite();
          propPrevPos = Itell();
          mode = 2;
          continue;
        }
        if (kwIs(KWS_PARA_KNOWN)) {
          kw4State = copy | KWS_SECT_KNOWN;
          Ikw4ProcSectionProps();
          return;
        }
        break;
      case KWC_S_F:
        kwSet(KWS_FLD_CODE);
        break;
      case KWC_E_F:
        if (mode == 0 && kwIs(KWS_FLD_CODE) && !kwIs(KWS_TEXT_KNOWN)) {
          kwSet(KWS_TEXT_KNOWN);
          copy |= KWS_TEXT_KNOWN;
          found = true;
        }
        kwClear(KWS_FLD_CODE | KWS_FLD_VALUE);
        break;
      case KWC_FV:
        kwSet(KWS_FLD_VALUE);
        break;
      case KWC_CE:
        if (mode != 2) {
          // A cell end with the cell's text before it and no paragraph statement
          // between (the form the suite's library writes for a cell's last
          // paragraph) closes that paragraph itself: the text is read, in the
          // properties in force.
          if (mode == 1 && textPropPos)
            closedByCell = true;
          else
            propPrevPos = first;
          kwSet(known);
          copy |= known;
          found = true;
        }
        break;
      case KWC_RS:
        if (mode != 2) {
          if (!kwIs(KWS_FLD_CODE)) propPrevPos = first;
          kwSet(known);
          copy |= known;
          found = true;
        }
        break;
      case KWC_PAGE_BREAK:
      case KWC_COLUMN_BREAK:
      case KWC_PICTURE:
        if (!inCode && !kwIs(KWS_TEXT_KNOWN)) {
          kwSet(KWS_TEXT_KNOWN);
          copy |= KWS_TEXT_KNOWN;
          Ikw4SkipToClose(0);
          textPropPos = Itell();
          if (mode == 0) found = true;
        }
        break;
      case KWC_START_FOOTNOTE:
      case KWC_END_FOOTNOTE:
        if (mode == 1 && kwIs(KWS_IN_FTN) && Ikw4FtnReplaying()) {
          Ikw4EndFootnote();
          return;
        }
        break;
      case KWC_START_HDRFTR:
      case KWC_END_HDRFTR:
        if (mode == 1 && kwIs(KWS_IN_HOF) && hofPrevPos) {
          Ikw4EndHof();
          return;
        }
        break;
      case KWC_START_DATA:
        Ikw4SkipData();
        break;
      case KWC_END_FLOW:
        // A flow whose last material no section statement closes takes the
        // default page, as if one stood before its end.
        if (mode == 2 && kwIs(KWS_PARA_KNOWN | KWS_TEXT_KNOWN) && !kwIs(KWS_IN_HOF | KWS_IN_FTN)) {
          kw4State = copy | KWS_SECT_KNOWN;
          Ikw4ProcSectionProps();
          return;
        }
        flowEnded = true;
        Done = 1;
        break;
      default:
        break;
    }
    if (mode == 2 && kwIs(KWS_SECT_KNOWN)) return;
    if (!Done) {
      Ikw4SkipCommand(0);
      Ikw4SkipWhite();
    }
  }
  if (Done && !flowEnded && !ErrType) {
    // The source is cut before the statement looked for: what stands before the
    // cut is written, a section in the page in force and a paragraph in its
    // style; the run reports the cut at its end.
    Done = 0;
    if (mode == 2 && kwIs(KWS_PARA_KNOWN | KWS_TEXT_KNOWN) && !kwIs(KWS_IN_HOF | KWS_IN_FTN)) {
      kw4State = copy | KWS_SECT_KNOWN;
      Ikw4ProcSectionProps(false);
      return;
    }
    if (mode != 2 && textPropPos) {
      Ikw4GetStyle(&curPara, curPara.name, 2);
      readTextProps();
      Ikw4WriteParaStart(&curPara);
      copy |= known;
      Done = 0;  // the text's properties may run to the cut
    } else {
      Done = 1;
    }
  } else if (closedByCell && !Done) {
    Ikw4GetStyle(&curPara, curPara.name, 2);
    readTextProps();
    Ikw4WriteParaStart(&curPara);
    cellEndsPara = true;
  } else if (!Done) {
    Ikw4StartFoundPara(&copy);
  }
  Ikw4Seek(propPrevPos);
  kw4State = copy;
  propPrevPos = 0;
}

void Ikw4ProcessPara() {
  // While the prefix is read the styles are still being made.
  const Kw4StmtBytes stmt = kwIs(KWS_PREFIX) ? Kw4StmtBytes{} : keptParaReads.here();
  const uint32_t tag = kw4State & KWS_TEXT_PROPS;
  if (const ParaRead* k = keptParaReads.find(stmt, tag)) {
    VdLink keep = curPara.link;
    curPara = k->para;
    curPara.link = keep;
    if (k->enSpaceSet) enSpaceSize = k->enSpace;
    return;
  }
  const int sets = enSpaceSets;
  Ikw4GetLitString();
  char name[kKw4StrSize];
  Ikw4CopyName(name, NameBuf);
  const bool whole = Ikw4GetStyle(&curPara, name, 1);
  Ikw4ReadParaProps(&curPara);
  if (!whole || !stmt.from) return;
  static ParaRead k;
  k.para = curPara;
  k.enSpaceSet = enSpaceSets != sets;
  k.enSpace = enSpaceSize;
  keptParaReads.keep(stmt, tag, k);
}

int Ikw4FindNextPara() {
  Ikw4SkipLine();
  Ikw4SkipWhite();
  long first = 0;
  while (!Ikw4AtEnd()) {
    int cmd = Ikw4NextStatement(&first);
    if (cmd == -2) break;
    uint32_t fields = kw4State & (KWS_FLD_CODE | KWS_FLD_VALUE);
    switch (cmd) {
      case KWC_P:
        Ikw4SkipWhite();
        return 1;
      case KWC_SECTION: case KWC_CE: case KWC_RS: case KWC_PAGE_BREAK: case KWC_COLUMN_BREAK:
        return 0;
      case KWC_S_F:
        Ikw4FldSkip();
        kw4State = (kw4State & ~(KWS_FLD_CODE | KWS_FLD_VALUE)) | fields;
        continue;
      case KWC_FV:
        Ikw4FldSkipValue();
        kw4State = (kw4State & ~(KWS_FLD_CODE | KWS_FLD_VALUE)) | fields;
        continue;
      case KWC_END_FLOW:
        Done = 1;
        break;
      default:
        break;
    }
    if (!Done) {
      Ikw4SkipCommand(0);
      Ikw4SkipWhite();
    }
  }
  Done = 0;
  return 0;
}

void Ikw4EndCellPara() {
  if (!cellEndsPara) return;
  cellEndsPara = false;
  Ikw4WriteParaEnd();
}

void Ikw4WriteParaStart(Kw4Para* record) {
  PutSControl(FORMCALL, record->name);
  Ikw4WriteParaProps(record);
  PutBControl(PARSTART, 0);
  if (!kwIs(KWS_IN_GRAPHIC)) paraPlacedAtStart = kw4PlacedFrames;
  kwClear(KWS_PARA_TEXT);
  prevSpPos = 0;
  maxPos = int32_t(std::clamp<int64_t>(int64_t{curPg.width} - curPg.right - record->rightIndent - curPara.hyphZone,
                                       INT32_MIN, INT32_MAX));
}

namespace {

void writeParaProps(Kw4Para* record);

// A paragraph start's records depend only on the paragraph record, a few page
// measures, two state bits, the level indent and the colour table, and most
// paragraphs of a document repeat one of a few. The records written for the
// last few are kept with what writing them changed (the record's tabs, the text
// position, the font row) and written again as they stand. (A new document
// changes the colour table, so nothing kept from another matches.)
struct ParaStartKey {
  Kw4Para para;  // from its first field after the link
  int32_t left, right, inner, outer, width, columns, gutter, levIndent;
  uint32_t state, colorGen;
};
struct ParaStartAfter {
  int32_t tabCount;
  Kw4Tab tabs[kKw4MaxTabs];
  int32_t charPos;
  int fontRow;
};
Kw4KeptRecords<ParaStartKey, ParaStartAfter, 8> keptStarts;

}  // namespace

void Ikw4WriteParaProps(Kw4Para* record) {
  // Only the current paragraph of the flow.
  if (record != &curPara || kwIs(KWS_PREFIX | KWS_WRITING_STYLE | KWS_IN_GRAPHIC) || !keptStarts.replayable()) {
    writeParaProps(record);
    return;
  }
  // The record is compared where it stands, from its first field after the link.
  constexpr size_t from = offsetof(Kw4Para, defined);
  const char* const para = reinterpret_cast<const char*>(&curPara) + from;
  const uint32_t state = kw4State & (KWS_IN_TABLE | KWS_BORDER_JOIN);
  auto same = [&](const ParaStartKey& k) {
    return k.left == curPg.left && k.right == curPg.right && k.inner == curPg.inner && k.outer == curPg.outer &&
           k.width == curPg.width && k.columns == curPg.columns && k.gutter == curPg.gutter &&
           k.levIndent == docLevIndent && k.state == state && k.colorGen == kw4ColorGen &&
           memcmp(reinterpret_cast<const char*>(&k.para) + from, para, sizeof(Kw4Para) - from) == 0;
  };
  if (const ParaStartAfter* a = keptStarts.replayIf(same)) {
    curPara.tabCount = a->tabCount;
    memcpy(curPara.tabs, a->tabs, sizeof curPara.tabs);
    CharPos = a->charPos;
    Ikw4SetFontRow(a->fontRow);
    return;
  }
  auto fill = [&](ParaStartKey& k) {
    memcpy(reinterpret_cast<char*>(&k.para) + from, para, sizeof(Kw4Para) - from);
    k.left = curPg.left;
    k.right = curPg.right;
    k.inner = curPg.inner;
    k.outer = curPg.outer;
    k.width = curPg.width;
    k.columns = curPg.columns;
    k.gutter = curPg.gutter;
    k.levIndent = docLevIndent;
    k.state = state;
    k.colorGen = kw4ColorGen;
  };
  if (ParaStartAfter* a = keptStarts.recordAs(fill, [record] { writeParaProps(record); })) {
    a->tabCount = curPara.tabCount;
    memcpy(a->tabs, curPara.tabs, sizeof a->tabs);
    a->charPos = CharPos;
    a->fontRow = Ikw4FontRow();
  }
}

namespace {

void writeParaProps(Kw4Para* record) {
  static Kw4Para p;
  p = *record;
  if (!kwIs(KWS_PREFIX) && p.indentToLevel) {
    p.firstIndent += docLevIndent * p.level;
    p.leftIndent += docLevIndent * p.level;
  }
  int32_t L = curPg.left, R = curPg.right, I = curPg.inner, O = curPg.outer, W = curPg.width;
  if (p.leftIndent < 0 || p.firstIndent < 0) {
    int32_t m = std::min(p.leftIndent, p.firstIndent);
    L += m;
    // An inner margin follows the left margin only where the page has one.
    if (L < 1)
      L = I = 0;
    else if (I)
      I += m;
    if (p.leftIndent <= p.firstIndent) {
      p.leftIndent = 0;
      p.firstIndent -= m;
    } else {
      p.firstIndent = 0;
      p.leftIndent -= m;
    }
  }
  if (p.rightIndent < 0) {
    R += p.rightIndent;
    if (R < 1)
      R = O = 0;
    else if (O)
      O += p.rightIndent;
    p.rightIndent = 0;
  }
  CharPos = curPg.left + p.leftIndent;
  if (!kwIs(KWS_IN_TABLE)) {
    Ikw4PutNum(LMARGIN, L);
    Ikw4PutNum(RMARGIN, W - R);
    if (I || O) {
      Ikw4PutNum(IN_MARG, I);
      Ikw4PutNum(OUT_MARG, W - O);
    }
  }
  if (p.firstIndent == p.leftIndent) {
    Ikw4PutNum(LBLKIND, p.leftIndent);
    PutBControl(HANGIND, 0);
    PutBControl(PARAIND, 0);
  } else if (p.leftIndent < p.firstIndent) {
    Ikw4PutNum(LBLKIND, p.leftIndent);
    PutBControl(HANGIND, 0);
    Ikw4PutNum(PARAIND, p.firstIndent);
  } else {
    CharPos = curPg.left + p.firstIndent;
    Ikw4PutNum(LBLKIND, p.firstIndent);
    Ikw4PutNum(HANGIND, p.leftIndent);
    PutBControl(PARAIND, 0);
  }
  Ikw4PutNum(RBLKIND, p.rightIndent);
  PutBControl(ALIGNTYP, p.just);
  // The Dedir writer writes the spacing beyond the font's line height rounded to
  // the nearest thousandth of an inch: the same height comes back, or every round
  // trip of a 10, 11 or 12 point paragraph lost a thousandth.
  Ikw4PutNum(NORMLSPC, (p.size * 125 + 4) / 9 + p.lineSpacing);
  if (kwIs(KWS_IN_TABLE)) {
    PutBControl(BEGBLSPC, 0);
    PutBControl(ENDBLSPC, 0);
  } else {
    Ikw4PutNum(BEGBLSPC, p.spaceBefore);
    Ikw4PutNum(ENDBLSPC, p.spaceAfter);
    Ikw4PutNum(PCOLUMN, curPg.columns);
    Ikw4PutNum(PGUTTER, curPg.columns >= 2 ? curPg.gutter : 0);
  }
  PutBControl(HYPHMODE, p.hyphenate);
  PutBControl(HYPHMAX, 0);
  PutBControl(WIDOWLIM, 0);
  PutBControl(ORPHNLIM, 0);
  PutBControl(PAGEPROP, p.keepWith ? 4 : 3);
  PutBControl(PAGEPROP, p.block ? 2 : 1);
  if (p.pageBreak && !kwIs(KWS_PREFIX)) PutBControl(PAGBREAK, 0);
  Ikw4WriteTabs(&p);
  Ikw4WriteBorder(&p, 3);
  Ikw4WriteTextProps(&p);
}

}  // namespace

void Ikw4WriteTabs(Kw4Para* record) {
  PutBControl(TABCLR, 0);
  Kw4Para* t = kwIs(KWS_WRITING_STYLE) ? record : &curPara;
  bool prefix = kwIs(KWS_PREFIX);
  if (t == &curPara && !prefix && t->indentToLevel)
    for (int i = 0; i < t->tabCount; ++i)
      t->tabs[i].pos = int32_t(std::clamp<int64_t>(t->tabs[i].pos + int64_t{docLevIndent} * t->level, INT32_MIN, INT32_MAX));
  auto insertLeft = [t](int at, int32_t pos) {
    if (t->tabCount >= kKw4MaxTabs) return;  // the list is full: no implicit tab
    memmove(&t->tabs[at + 1], &t->tabs[at], sizeof(Kw4Tab) * size_t(t->tabCount - at));
    t->tabs[at] = Kw4Tab{uint8_t(TABLEFT), pos, '.', ' '};
    ++t->tabCount;
  };
  int32_t left = t->leftIndent, first = t->firstIndent;
  bool toOutput = prefix;
  if (!prefix && t->tabCount == 0 && left > first) {
    insertLeft(0, left);
  } else if (left != 0 && !prefix && left > first && t->tabCount > 0) {
    for (int i = 0; i < t->tabCount; ++i) {
      if (t->tabs[i].pos == left) break;
      if (t->tabs[i].pos > left) {
        insertLeft(i, left);
        break;
      }
    }
  }
  if (!toOutput) {
    int32_t limit = curPg.width - curPg.left - curPg.right - left;
    for (int i = 0; i < t->tabCount; ++i) {
      if (t->tabs[i].pos == limit) break;
      if (t->tabs[i].pos > limit) {
        if (t->tabs[i].kind == TABRIGHT) t->tabs[i].pos = limit;
        t->tabCount = i + 1;
        break;
      }
    }
    int32_t base = t->tabCount ? t->tabs[t->tabCount - 1].pos / 500 * 500 : 0;
    for (int32_t pos = base + 500; pos < limit && t->tabCount < kKw4MaxTabs; pos += 500)
      t->tabs[t->tabCount++] = Kw4Tab{uint8_t(TABLEFT), pos, '.', ' '};
  }
  if (t->tabCount == 0) return;
  PutBControl(TABDEF, 1);
  PutBControl(TABFILL, 32);
  for (int i = 0; i < t->tabCount; ++i) {
    const Kw4Tab& tab = t->tabs[i];
    if (tab.kind == TABDECIM && tab.align != '.') {
      PutBControl(TABCHAR, tab.align);
      Ikw4PutNum(TABALIGN, tab.pos);
    } else {
      Ikw4PutNum(tab.kind, tab.pos);
    }
  }
  PutBControl(TABDEF, 0);
}

void Ikw4WriteBorder(Kw4Para* record, int flags) {
  Kw4Para& r = *record;
  int shade = r.shading >= 0 && r.shading <= 22 ? r.shading : 1;
  if (r.borders[KW_LEFT].width == 0 && r.borders[KW_RIGHT].width == 0 && r.borders[KW_TOP].width == 0 &&
      r.borders[KW_BOTTOM].width == 0 && kwShade2PatMap[shade] == 0)
    return;
  static const uint8_t shadow[5] = {0, 5, 2, 4, 3};
  PutBControl(OBJ_BORD, 1);
  PutBControl(B_SHADOW, r.dropShadow <= 4 ? shadow[r.dropShadow] : 0);
  PutBControl(B_FLAGS, flags);
  PutBControl(PATTERN, kwShade2PatMap[shade]);
  PutXBControl(XFPATTRN, kwShade2XPatMap[shade]);
  Ikw4PutColor(COLOR, r.shadeFg, 0x81000000u);
  Ikw4PutColor(COLOR, r.shadeBg, 0x88000000u);
  struct Side {
    int index, code;
  };
  const Side sides[5] = {{KW_LEFT, 3}, {KW_TOP, 2}, {KW_RIGHT, 5}, {KW_BOTTOM, 4}, {KW_HORIZ, 1}};
  for (int s = 0; s < (kwIs(KWS_BORDER_JOIN) ? 5 : 4); ++s) {
    const Kw4Border& b = r.borders[sides[s].index];
    PutBControl(B_TYPE, sides[s].code);
    PutBControl(B_TYPE, b.dbl ? 8 : b.width ? 7 : 6);
    for (int n = 0; n < (b.dbl ? 3 : 1); ++n) PutLControl(GRTHICK, b.width);
    Ikw4PutColor(COLOR, b.color, 0x82000000u);
    PutBControl(B_TYPE, 0);
  }
  PutBControl(OBJ_BORD, 0);
}

// The stream places a frame's pictures only: a paragraph placed on the page that
// holds none keeps its text in the flow, but its position, size and wrap have no
// record to go to, and the run says so.
static void sayPlacedTextLost() {
  if (placedTextSaid || !curPara.framed || kwIs(KWS_IN_GRAPHIC | KWS_PREFIX) || kw4PlacedFrames != paraPlacedAtStart)
    return;
  placedTextSaid = true;
  fprintf(stderr,
          "fromkv4: a paragraph placed on the page holds no picture; the stream places pictures only, so its text "
          "is written in the flow without its position, size and wrap.\n");
}

void Ikw4WriteParaEnd() {
  sayPlacedTextLost();
  Ikw4EndCurrentTab();
  PutOut(13);
  CharPos = curPg.left + curPara.firstIndent;
  kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN | KWS_FLD_CODE | KWS_FLD_VALUE | KWS_TEXT_PROPS);
}
