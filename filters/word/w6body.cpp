// The main text of a Word file into Dedir beads: the walk paragraph by paragraph
// (directly, or piece by piece through the piece table), each paragraph's runs,
// and each run's characters with Word's special characters.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvunicode.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "w6attr.h"
#include "w6chp.h"
#include "w6field.h"
#include "kvbytes.h"
#include "w6global.h"
#include "w6picout.h"
#include "w8drawout.h"
#include "w6pap.h"
#include "w6pos.h"
#include "w6sep.h"
#include "w6series.h"
#include "w6text.h"
#include "w6write.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpread.h"

namespace {

constexpr uint16_t kNoParaLast = 0x0001;
constexpr uint8_t kDopRMView = 0x08;  // DOP flag byte 7

// A section's bead after its last paragraph, with the page set-up of section k of
// the section table (Word's defaults when the table has no such section). The
// first section's header and footer distances from the page's edges are the
// document's header and footer margins.
void outSectionBead(FilterGlobal* g, int k, EdDocumentStartBead* docStart) {
  // A section cannot end inside a table row: the row ends first.
  if (W6CloseOpenRow(g)) {
    Note(XLT("a section ends inside a table row: the row is ended there"));
    g->damaged = true;
  }
  auto* s = static_cast<EdSectionBead*>(AddBeadType(g, ED_SECTION));
  EdSetSectionDefaults(s, nullptr);
  const W6SedTable& t = g->sedTable;
  SEP sep;
  W6ConstructSep(g, &sep, k >= 0 && k < t.count ? &t.entries[static_cast<size_t>(k)] : nullptr, nullptr);
  OutSectAttr(g, &sep, s);
  if (k == 0 && docStart) {
    docStart->headerMargin = W6Mils(sep.dyaHdrTop);
    docStart->footerMargin = W6Mils(sep.dyaHdrBottom);
  }
}

// The end of section k as a CP, within the main text.
int32_t sectionEndCp(FilterGlobal* g, int k) {
  const int32_t ccpText = static_cast<int32_t>(g->fib.ccpText);
  const W6SedTable& t = g->sedTable;
  if (k < 0 || k >= t.count) return ccpText;
  return std::clamp(t.cps[static_cast<size_t>(k) + 1], 0, ccpText);
}

int sectionCount(FilterGlobal* g) { return std::max(1, g->sedTable.count); }

// A paragraph of a table cell that holds nothing but drawings (text outside their
// fields is blank) stands where the drawing's anchor places it across the cell.
void placeCellDrawing(FilterGlobal* g, PAP* pap, int from) {
  int depth = 0;
  for (int i = from; i < g->doc->numBeads; ++i) {
    const EdBead* b = GetBeadP(g, i);
    if (!b) continue;
    if (b->beadClass == ED_FIELD_START) ++depth;
    if (b->beadClass == ED_FIELD_END) --depth;
    if (b->beadClass == ED_TEXT && depth <= 0) {
      const char* t = EdBeadText(static_cast<const EdTextBead*>(b));
      if (t[std::strspn(t, " \t")]) return;
    }
  }
  if (g->cellDrawing.jc >= 0) {
    pap->jc = static_cast<uint8_t>(g->cellDrawing.jc);
    pap->mask[PAPM_JC.byte] |= PAPM_JC.bit;
  } else {
    pap->dxaLeft = static_cast<int16_t>(std::min<int32_t>(g->cellDrawing.indent, INT16_MAX));
    pap->mask[PAPM_DXALEFT.byte] |= PAPM_DXALEFT.bit;
  }
}

// The run's character properties as the text bead's attributes.
const CHP* runChp = nullptr;

// A character style's properties over those of its base character styles; the root
// of the chain resolves its toggles against the paragraph style's. False when istd
// names no character style. The chain is walked without recursion and ends at a
// style met twice, so no style sheet can make it deep.
bool charStyleChp(FilterGlobal* g, uint16_t istd, const CHP* paraChp, CHP* out) {
  auto charStyle = [g](uint16_t i) {
    return i < g->cstd && i < g->styles.size() && g->styles[i].present && g->styles[i].sgc == 2 ? &g->styles[i]
                                                                                                : nullptr;
  };
  std::vector<const W6Style*> chain;
  for (const W6Style* s = charStyle(istd); s && std::find(chain.begin(), chain.end(), s) == chain.end();
       s = charStyle(s->istdBase))
    chain.push_back(s);
  if (chain.empty()) return false;
  CHP base{};
  for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
    const bool root = s == chain.rbegin();
    CHP own;
    W6ConstructChp(g, &own, (*s)->hasChpx ? &(*s)->chpx : nullptr, nullptr, root ? paraChp : &base);
    MergeChp(root ? nullptr : &base, &own, out);
    base = *out;
  }
  return true;
}

int32_t textFcOf(FilterGlobal* g, int32_t cp) {
  return g->fib.fcMin + (g->isFarEast ? 2 * cp : cp);
}

EdTextBead* textBead(FilterGlobal* g, const std::string& text, const char* face = nullptr) {
  auto* b = static_cast<EdTextBead*>(
      AddBeadP(g, EDBeadAllocTextOfLength(g->doc, text.data(), text.size())));
  if (runChp) OutTextAttr(g, runChp, nullptr, &b->attrs->text);
  if (face) {
    b->attrs->text.v.face = WpFontName(g->doc, face);
    b->attrs->text.textMask |= WP_TM_FACE;
  }
  return b;
}

bool isSpecial(unsigned c) {
  switch (c) {
    case 0x0C: case 0x0E: case 0x13: case 0x14: case 0x15: case 0x1F:
    case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: return true;
    default: return false;
  }
}

// One character in the suite's 8-bit form. A character the suite has only in the
// Symbol face (the trade mark sign) goes to symbol when given, for a bead of that
// face; one the suite cannot hold becomes "?" and is counted for the run's note.
void convertChar(FilterGlobal* g, unsigned c, bool word97, bool caps, bool macRun, std::string& out,
                 std::string* symbol = nullptr) {
  if (c == 0x0B) c = 0x0A;
  if (c == 0x91) c = 0x60;
  if (c == 0x92) c = 0x27;
  if (c < 0x80) {
    if (c) out += static_cast<char>(caps ? Atoupper(static_cast<int>(c)) : static_cast<int>(c));
    return;
  }
  if (c < 0x100) {
    if (macRun || (!word97 && W6IsMacText(g))) {
      out += W6MacCharText(static_cast<unsigned char>(c));
    } else if (caps) {
      out += static_cast<char>(Atoupper(static_cast<int>(c)));
    } else if (word97 && c >= 0x81 && c <= 0x9F) {
      char text[4];
      int flag;
      undefined2kv(c, text, &flag);
      out += text;
    } else {
      out += static_cast<char>(c);
    }
    return;
  }
  if (g->isFarEast) return;
  if (c >= 0xE001 && c <= 0xF8FE) {
    if ((c >> 8) == 0xF0) {
      out += static_cast<char>(c & 0xFF);
    } else {
      out += '?';
      ++g->replacedChars;
    }
    return;
  }
  char* text = nullptr;
  int kind = 0, length = 0;
  MBunicode2kv(c, &text, &kind, &length);
  if (kind == 0) ++g->replacedChars;
  (kind == 2 && symbol ? *symbol : out).append(text, static_cast<size_t>(length));
  KvFree(text);
}

// The special character at cp that ended a segment.
void special(FilterGlobal* g, unsigned c, int32_t cp, int mode, bool word97, bool macRun) {
  switch (c) {
    // A mark without a CP lies outside the piece table: no field is read there.
    case 0x13:
      if (cp >= 0) BeginReadField(g, cp);
      break;
    case 0x14:
      if (cp >= 0) EndReadFieldInstr(g, cp);
      break;
    case 0x15:
      if (cp >= 0) EndReadField(g);
      break;
    case 0x1F: W6InsertSoftHyphenField(g); break;
    case 0x0C:
      if (word97 && mode == W6_RUN_SECTION) break;
      if (g->inTableRow) {
        ++g->pendingPageBreaks;
      } else if (word97 && g->listBeadIndex > 0) {
        InsertBeadP(g, g->listBeadIndex, EDBeadAlloc(g->doc, ED_PAGE_BREAK));
        g->listBeadIndex = -1;
      } else {
        AddBeadType(g, ED_PAGE_BREAK);
      }
      break;
    case 0x0E:
      if (!g->inTableRow) AddBeadType(g, ED_COLUMN_BREAK);
      break;
    case 0x93: textBead(g, macRun ? "?" : "``"); break;
    case 0x94: textBead(g, macRun ? "\xEE" : "''"); break;
    case 0x95: textBead(g, "\xB7", "Symbol"); break;
    case 0x96: textBead(g, "-", "Symbol"); break;
    case 0x97: textBead(g, "\xBE", "Symbol"); break;
    default: break;
  }
}

// The characters of a run, as 16-bit units.
std::vector<unsigned> runChars(FilterGlobal* g, int32_t fc, int32_t fcEnd, bool wide) {
  const size_t n = static_cast<size_t>(std::max(0, fcEnd - fc));
  // The run must lie in the stream before its buffer is made.
  if (fc < 0) W6Confuse(g, "text");
  WFCheckRange(g, static_cast<uint32_t>(fc), static_cast<uint32_t>(n), "text");
  std::vector<uint8_t> bytes(n + 2, 0);
  if (n) GetTextString(g, fc, fcEnd, bytes.data());
  std::vector<unsigned> chars;
  if (wide) {
    for (KvByteReader r(bytes.data(), n); r.remaining() >= 2;) chars.push_back(r.le16());
  } else {
    for (size_t i = 0; i < n; ++i) chars.push_back(bytes[i]);
  }
  return chars;
}

// Whether the character at cp is a note's reference mark: only main text has them.
bool isNoteReference(FilterGlobal* g, int32_t cp) {
  if (cp < 0 || cp >= static_cast<int32_t>(g->fib.ccpText) || (!g->footnotes.count && !g->endnotes.count)) return false;
  NotesTable* t = nullptr;
  bool endnote = false;
  int i = 0;
  return !GetFootnoteReference(g, cp, &t, &endnote, &i);
}

const char* fontName(FilterGlobal* g, unsigned ftc) {
  return ftc < g->fonts.size() ? g->fonts[ftc].name.c_str() : "";
}

// A picture character: the picture of the store (Word 97) or of the document
// stream (Word 6/95); for an object, its picture when one can be shown and then
// the object's placeholder.
void outPictureChar(FilterGlobal* g, const CHP& chp) {
  if (chp.flags1 & CHP_FLDVANISH) return;
  // The stand-in frame of a drawing placed in the line: the anchor before it gave
  // the drawing, or its placeholder.
  if (const W6FieldEntry* shape = W6ShapeResult(g); shape && shape->shapeAnchored) return;
  // An object character: flagged so, or the picture of an EMBED field.
  const bool object = (chp.flags2 & (CHP_OBJ | CHP_OLE2)) || W6InEmbedField(g);
  // An object the host converts is its inset alone: the inset shows the object.
  const int32_t objectId = chp.flags2 & CHP_OLE2 ? static_cast<int32_t>(chp.fcPic) : W6FieldObject(g);
  if (object && objectId >= 0 && InsertEmbeddedObj(g, objectId, true) == 0) {
    g->linkMethod.clear();
    return;
  }
  if (!(chp.flags2 & CHP_OLE2)) {
    if (GetWordVersion(g) < 2) {
      W6InsertPicture(g, chp.fcPic);
    } else if (const W8PicEntry* e = get_pic_from_blip_table(g, chp.fcPic)) {
      if (object) {
        W6ConvertedPicture shown;
        int32_t w, h;
        W6PictureGoal(e->pic, &w, &h);
        if (W8ConvertStorePicture(*e, &shown)) W6InsertConvertedPicture(g, std::move(shown), w, h);
      } else {
        InsertPictureField(g, *e);
      }
    } else if (!object) {
      InsertUnhandledMessage(g, "  - Unhandled Picture -  ");
    }
  }
  // An object not converted: its picture, then its placeholder.
  if (object) insert_embed_field_info(g);
  g->linkMethod.clear();
}

// A picture, drawn object or symbol run: one character a position, the first at cp
// (-1 when not known).
void outSpecialRun(FilterGlobal* g, const std::vector<unsigned>& chars, const CHP& chp, const W6Chpx* chpx,
                   int32_t cp) {
  for (size_t k = 0; k < chars.size(); ++k) {
    const unsigned c = chars[k];
    // Inside a field's instruction, or in a result that is dropped, a picture or
    // symbol character is left out.
    if (c != 0x13 && c != 0x14 && c != 0x15 && !W6FieldWritesSpecial(g)) continue;
    if (cp >= 0 && isNoteReference(g, cp + static_cast<int32_t>(k))) {
      const int32_t at = cp + static_cast<int32_t>(k);
      if (c == 0x28 && IsCustomFootnoteReference(g, at)) {
        const std::string mark(1, static_cast<char>(chp.chSym & 0xFF));
        InsertFootnoteReference(g, at, &chp, chpx, mark.c_str(), fontName(g, chp.ftcSym));
      } else {
        InsertFootnoteReference(g, at, &chp, chpx, nullptr);
      }
      continue;
    }
    switch (c) {
      case 0x01: outPictureChar(g, chp); break;
      case 0x08:
        if (GetWordVersion(g) == 2 && cp >= 0)
          InsertOfficeArt(g, cp + static_cast<int32_t>(k));
        else
          InsertUnhandledMessage(g, "  - Unhandled Drawing Object -  ");
        break;
      case 0x13:
      case 0x14:
      case 0x15:
        if (cp >= 0) special(g, c, cp + static_cast<int32_t>(k), W6_RUN_INNER, true, false);
        // The separator of an embedded object's field names the object's storage.
        if (c == 0x14 && (chp.flags2 & CHP_OBJ)) W6SetFieldObject(g, static_cast<int32_t>(chp.fcPic));
        break;
      case 0x28: {
        std::string s(1, static_cast<char>(chp.chSym & 0xFF));
        textBead(g, s, "Symbol");
        break;
      }
      default: break;
    }
  }
}

}  // namespace

int OutText(FilterGlobal* g, int32_t fc, int32_t fcEnd, const CHP* chp, const W6Chpx* chpx, int mode, int isUnicode,
            const CHP*, int collect) {
  const int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "Can't determine version in OutText");
  const bool word97 = version == 2;
  // A frame written amid a run (a drawing's anchor in a symbol run) writes its
  // own runs: the rest of this one keeps its attributes after it.
  struct Restore {
    const CHP* outer;
    ~Restore() { runChp = outer; }
  } restore{runChp};
  runChp = chp;
  std::vector<unsigned> chars = runChars(g, fc, fcEnd, (word97 && isUnicode) || g->isFarEast);
  bool cellEnd = false;
  // A cell mark ends the paragraph of a cell. One amid a paragraph, or at the end
  // of a paragraph that its properties put in no table, belongs to no row: the
  // document is damaged. The mark ends the paragraph where it stands last and
  // breaks the line elsewhere, so that the cells' texts stay apart. A paragraph
  // mark amid a paragraph (a run that ends away from its mark) breaks the line
  // there too, so that the words on either side stay apart.
  if (mode == W6_RUN_INNER || mode == W6_RUN_PARA || mode == W6_RUN_SECTION) {
    size_t closing = chars.size();
    if (mode != W6_RUN_INNER)
      while (closing > 0 && (chars[closing - 1] == 13 || chars[closing - 1] == 10 || chars[closing - 1] == 12))
        --closing;
    for (size_t i = 0; i < chars.size(); ++i)
      if (chars[i] == 7) {
        g->damaged = true;
        chars[i] = i + 1 == chars.size() && mode != W6_RUN_INNER ? 13 : 0x0B;
      } else if (chars[i] == 13 && i < closing) {
        g->damaged = true;
        chars[i] = 0x0B;
      }
  }
  auto trim = [&chars](std::initializer_list<unsigned> set) {
    while (!chars.empty() && std::find(set.begin(), set.end(), chars.back()) != set.end()) chars.pop_back();
  };
  if (word97) {
    if (mode == W6_RUN_ROW) return 0;
    if (mode == W6_RUN_CELL && !chars.empty() && chars.back() == 7) {
      chars.pop_back();
      cellEnd = true;
    }
  } else {
    switch (mode) {
      case W6_RUN_PARA: trim({13, 10}); break;
      case W6_RUN_CELL: {
        while (!chars.empty() && (chars.back() == 13 || chars.back() == 10 || chars.back() == 7)) {
          if (chars.back() == 7) cellEnd = true;
          chars.pop_back();
        }
        trim({13, 10, 12});
        break;
      }
      case W6_RUN_SECTION: trim({13, 10, 12}); break;
      case W6_RUN_ROW:
        if (chars.size() <= 1 || (chars.size() >= 2 && chars[chars.size() - 2] == 13 && chars.back() == 7)) return 0;
        break;
      default: break;
    }
  }
  // The run's first CP: note marks and field marks are found by it.
  const int32_t cp0 = GetCp(g, fc);
  if (chp->flags2 & CHP_SPEC) {
    outSpecialRun(g, chars, *chp, chpx, cp0);
    return cellEnd ? 1 : 0;
  }
  if (!word97 && chp->istd == 20) return cellEnd ? 1 : 0;
  const bool macRun = chp->chs == 256;
  const bool caps = chp->flags1 & (CHP_SMALLCAPS | CHP_CAPS);
  const bool deletedHidden = (chp->flags1 & CHP_RMARKDEL) && !(g->dop.flags06b & kDopRMView);
  // The run's next note reference mark, looked up once and again only when passed:
  // the marks lie in the main text in ascending order.
  const auto nextNote = [&](size_t from) {
    if (cp0 < 0) return chars.size();
    const int32_t at = NextNoteReference(g, cp0 + static_cast<int32_t>(from));
    return at < static_cast<int32_t>(g->fib.ccpText) && static_cast<size_t>(at - cp0) < chars.size()
               ? static_cast<size_t>(at - cp0)
               : chars.size();
  };
  size_t note = nextNote(0);
  size_t start = 0;
  while (start <= chars.size()) {
    if (note < start) note = nextNote(start);
    size_t end = start;
    while (end < chars.size() && !isSpecial(chars[end]) && end != note) ++end;
    // Inside a field the reader takes the instruction's characters and says which
    // of the result's are written; a dead field's dropped text may name an index
    // entry.
    std::vector<char> keep(end - start, 1);
    std::string dropped;
    if (cp0 >= 0 && W6InField(g)) {
      for (size_t i = start; i < end; ++i) {
        keep[i - start] = static_cast<char>(W6FieldChar(g, cp0 + static_cast<int32_t>(i), chars[i]));
        if (!keep[i - start] && !g->fieldStack.empty() && g->fieldStack.back().dead)
          dropped += static_cast<char>(chars[i] & 0xFF);
      }
      if (!dropped.empty() && (word97 || g->isFarEast)) W6DeadFieldText(g, dropped);
      W6FieldTextEnd(g, cp0 + static_cast<int32_t>(end));
    }
    if (chp->flags1 & CHP_VANISH) break;
    std::string text;
    if (!deletedHidden)
      for (size_t i = start; i < end; ++i) {
        if (chars[i] == 13 || !keep[i - start]) continue;
        std::string symbol;
        convertChar(g, chars[i], word97, caps, macRun, text, &symbol);
        if (symbol.empty()) continue;
        // The run's text so far, then the symbol in its face.
        if (!text.empty()) textBead(g, text);
        text.clear();
        textBead(g, symbol, "Symbol");
      }
    if (!text.empty()) textBead(g, text);
    if (collect || cellEnd) AddCurrentTextBeadToIndexList(g);
    if (end >= chars.size()) break;
    if (end == note) {
      // A custom mark's text is the character itself.
      std::string mark;
      convertChar(g, chars[end], word97, caps, macRun, mark);
      const int32_t at = cp0 + static_cast<int32_t>(end);
      InsertFootnoteReference(g, at, chp, chpx, IsCustomFootnoteReference(g, at) ? mark.c_str() : nullptr);
    } else {
      special(g, chars[end], cp0 >= 0 ? cp0 + static_cast<int32_t>(end) : -1, mode, word97, macRun);
    }
    start = end + 1;
  }
  return cellEnd ? 1 : 0;
}

void OutPara(FilterGlobal* g, int32_t fc, int32_t fcEnd, const W6Papx* paraHolder, int last,
             const PieceEntry* startPiece, const PieceEntry* endPiece) {
  const int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "OutPara: can't determine version");
  PAP pap;
  // The table borders the row-end paragraph's own sprms set.
  std::fill(std::begin(g->tableBorderMasks), std::end(g->tableBorderMasks), 0u);
  W6ConstructPap(g, &pap, paraHolder, endPiece);
  const W6Style* style = pap.istd < g->styles.size() ? &g->styles[pap.istd] : nullptr;
  const CHP* styleChp = style && style->present ? &style->resolved : nullptr;
  W6RowState& rows = g->rows;
  if (pap.fInTable && !pap.fTtp && !rows.rowStarted) W6TableRowStart(g);
  if (!pap.fInTable) rows.rowEnded = 0;
  if (pap.fTtp && version < 2 && rows.rowStarted && rows.numCells == 0)
    W6Error(g, "OutPara: row end marker before cell material");
  const int firstSlot = g->doc->numBeads;
  // A frame anchored amid the paragraph's text goes in front of the paragraph's
  // beads (see InsertOfficeArt), which then start later.
  const int32_t outerFirstSlot = g->paraFirstSlot;
  g->paraFirstSlot = firstSlot;
  const auto outerDrawing = g->cellDrawing;
  g->cellDrawing = {};
  // The paragraph's number: a Word 97 list's glossary field, or the number text of
  // a Word 6/95 autonumbered paragraph.
  int numberEnd = firstSlot;
  if (version == 2) {
    CHP numberChp = styleChp ? *styleChp : CHP{};
    if (papSet(pap, PAPM_ILFO) ? OutListInfo(g, pap, &numberChp) : OutLstStyle(g, pap)) numberEnd = g->doc->numBeads;
  } else if (papSet(pap, PAPM_ANLD)) {
    W6OutListText(g, pap.anld);
  }
  int cellEnd = 0;
  const int endMode = pap.fTtp ? W6_RUN_ROW : pap.fInTable ? W6_RUN_CELL : last == 1 ? W6_RUN_SECTION : W6_RUN_PARA;
  CHP lastChp{};
  bool haveRun = false;
  auto runs = [&](int32_t from, int32_t to, const PieceEntry* piece, bool reachesEnd) {
    while (from < to) {
      W6Chpx holder;
      CHP chp;
      const int32_t runEnd = W6RunProperties(g, from, to, piece, styleChp, &chp, &holder);
      const int mode = reachesEnd && runEnd == to ? endMode : W6_RUN_INNER;
      cellEnd = OutText(g, from, runEnd, &chp, &holder, mode, piece ? static_cast<int>(piece->isUnicode) : 0,
                        styleChp, pap.shd != 0);
      lastChp = chp;
      haveRun = true;
      from = runEnd;
    }
  };
  if (!startPiece || !endPiece) {
    runs(fc, fcEnd, nullptr, true);
  } else {
    for (const PieceEntry* p = startPiece; p <= endPiece; ++p) {
      const int32_t from = p == startPiece ? fc : p->fc;
      const int32_t to = p == endPiece ? fcEnd : p->fcLim;
      runs(from, to, p, p == endPiece);
      g->listBeadIndex = -1;
    }
  }
  // The paragraph's own beads, after the frames moved in front of them; a page
  // break before the paragraph still goes in front of its frames.
  const int ownSlot = g->paraFirstSlot;
  numberEnd += ownSlot - firstSlot;
  g->paraFirstSlot = outerFirstSlot;
  const bool deletedHidden = (lastChp.flags1 & CHP_RMARKDEL) && !(g->dop.flags06b & kDopRMView);
  if (g->cellDrawing.jc >= 0 || g->cellDrawing.indent >= 0) placeCellDrawing(g, &pap, ownSlot);
  g->cellDrawing = outerDrawing;
  // A deleted numbered paragraph, while deletions are hidden, loses its number.
  if (deletedHidden)
    for (int i = numberEnd - 1; i >= ownSlot; --i) DelBeadP(g, i);
  if (!pap.fTtp && !deletedHidden && last != 2) {
    const bool breakBefore = pap.fPageBreakBefore;
    if (breakBefore)
      pap.mask[PAPM_PAGEBREAK.byte] = static_cast<uint8_t>(pap.mask[PAPM_PAGEBREAK.byte] & ~PAPM_PAGEBREAK.bit);
    auto* para = static_cast<EdParagraphBead*>(AddBeadType(g, ED_PARAGRAPH));
    OutParaAttr(g, &pap, nullptr, &para->attrs, nullptr);
    // Word 97 paragraph marks carry the text attributes of the paragraph's last run.
    if (version == 2 && haveRun) OutTextAttr(g, &lastChp, nullptr, &para->attrs->text);
    // Nothing changes a paragraph's record after this: it joins the pool now, so a
    // long document holds one record per distinct paragraph format, not one each.
    if (WpAttrsHeader* r = EdBeadAttrs(para)) EdSetBeadAttrs(para, EdAddPooledAttrs(g->doc, r));
    // A paragraph in a Word 6/95 autonumbered style begins with its style's
    // numbering glossary.
    if (version < 2 && pap.istd < 256 && g->anldStyleMap[pap.istd] && style && style->beadIndex)
      if (EdBead* b = GetBeadP(g, style->beadIndex); b && b->beadClass == ED_STYLE)
        AutoArrangeBead(g, ownSlot, static_cast<EdStyleBead*>(b)->attrs->styleName);
    // A page break before the paragraph goes in front of all of its beads.
    if (breakBefore) InsertBeadP(g, firstSlot, EDBeadAlloc(g->doc, ED_PAGE_BREAK));
  }
  if (cellEnd == 1 && rows.rowStarted) W6TableCellEnd(g);
  if (pap.fTtp && rows.rowStarted) W6TableRowEnd(g, &pap);
  DelTextBeadIndexList(g);
  if (version == 2) W6DropOpenInstructions(g);
}

void OutSection(FilterGlobal* g, int32_t fc, int32_t fcEnd) {
  const int32_t textEnd = textFcOf(g, static_cast<int32_t>(g->fib.ccpText));
  while (fc < fcEnd && fc < textEnd) {
    W6Papx holder;
    int32_t paraEnd = -1;
    FindPfc(g, fc, &paraEnd, &holder, nullptr);
    if (paraEnd <= fc) paraEnd = fc + 1;
    paraEnd = std::min(paraEnd, fcEnd);
    OutPara(g, fc, paraEnd, &holder, paraEnd == fcEnd ? 1 : 0, nullptr, nullptr);
    fc = paraEnd;
  }
}

void W6EachStoryParagraph(FilterGlobal* g, int32_t cpStart, int32_t cpEnd, int32_t skip, int closingMark,
                          const char* what, const W6ParagraphVisit& visit) {
  int32_t cp = std::min(cpStart + std::max(0, skip), cpEnd);
  if (!W6WalkedByPieces(g)) {
    int32_t fc = textFcOf(g, cp);
    const int32_t fcEnd = textFcOf(g, cpEnd);
    while (fc < fcEnd) {
      W6Papx holder;
      int32_t end = -1;
      FindPfc(g, fc, &end, &holder, nullptr);
      if (end <= fc) end = fc + 1;
      end = std::min(end, fcEnd);
      const bool last = end == fcEnd;
      if (last && end - fc <= closingMark) break;
      visit(fc, end, holder, nullptr, nullptr, last);
      fc = end;
    }
    return;
  }
  const W6Complex& clx = g->clx;
  auto pieceOf = [&clx](int32_t at) {
    for (int32_t i = 0; i < clx.pieceCount; ++i)
      if (clx.pieceCps[static_cast<size_t>(i)] <= at && at < clx.pieceCps[static_cast<size_t>(i) + 1]) return i;
    return -1;
  };
  auto unit = [&clx](int i) { return clx.pieces[static_cast<size_t>(i)].isUnicode ? 2 : 1; };
  auto fcOf = [&](int i, int32_t at) {
    return clx.pieces[static_cast<size_t>(i)].fc + (at - clx.pieceCps[static_cast<size_t>(i)]) * unit(i);
  };
  while (cp < cpEnd) {
    const int start = pieceOf(cp);
    if (start < 0) W6Confuse(g, what);
    const int32_t fc = fcOf(start, cp);
    int cursor = start;
    int32_t end = -1;
    FindParaEnd(g, &cursor, fc, &end);
    int32_t reached = end >= 0 && cursor >= 0 && cursor < clx.pieceCount
                          ? clx.pieceCps[static_cast<size_t>(cursor)] +
                                (end - clx.pieces[static_cast<size_t>(cursor)].fc) / unit(cursor)
                          : cpEnd;
    // No paragraph mark before the story's end: the story ends the paragraph.
    if (reached > cpEnd || reached <= cp) {
      reached = std::max(cpEnd, cp + 1);
      cursor = pieceOf(reached - 1);
      if (cursor < 0) W6Confuse(g, what);
      end = fcOf(cursor, reached - 1) + unit(cursor);
    }
    const bool last = reached >= cpEnd;
    if (last && reached - cp <= closingMark) break;
    W6Papx holder;
    int32_t ignored = -1;
    FindPfc(g, std::max(fc, end - unit(cursor)), &ignored, &holder, nullptr);
    visit(fc, end, holder, &clx.pieces[static_cast<size_t>(start)], &clx.pieces[static_cast<size_t>(cursor)], last);
    cp = reached;
  }
}

void OutStory(FilterGlobal* g, int32_t cpStart, int32_t cpEnd, int32_t skip, int closingMark,
              const char* what, const W6StoryParagraphs* paragraphs) {
  W6EachStoryParagraph(g, cpStart, cpEnd, skip, closingMark, what,
                       [&](int32_t fc, int32_t end, const W6Papx& holder, const PieceEntry* startPiece,
                           const PieceEntry* endPiece, bool last) {
                         OutPara(g, fc, end, &holder, paragraphs ? paragraphs->last : last ? 1 : 0, startPiece,
                                 endPiece);
                         if (paragraphs && paragraphs->after) paragraphs->after(holder);
                       });
}

int32_t W6RunProperties(FilterGlobal* g, int32_t from, int32_t to, const PieceEntry* piece, const CHP* styleChp,
                        CHP* chp, W6Chpx* holder) {
  int32_t runEnd = to;
  FindTfc(g, from, &runEnd, holder);
  if (runEnd <= from || runEnd > to) runEnd = to;
  W6ConstructChp(g, chp, holder, piece, styleChp);
  // A run in a character style: Dedir has no character styles, so the style's
  // properties are the base the run's own sprms go over, and its toggles answer
  // to the style over the paragraph's.
  if (CHP charStyle; charStyleChp(g, chp->istd, styleChp, &charStyle)) {
    CHP toggleBase, own;
    MergeChp(styleChp, &charStyle, &toggleBase);
    W6ConstructChp(g, &own, holder, piece, &toggleBase);
    MergeChp(&charStyle, &own, chp);
  }
  return runEnd;
}

std::vector<unsigned> W6RunChars(FilterGlobal* g, int32_t fc, int32_t fcEnd, bool wide) {
  return runChars(g, fc, fcEnd, wide);
}

void W6ConvertChar(FilterGlobal* g, unsigned c, bool caps, std::string& out) {
  convertChar(g, c, GetWordVersion(g) == 2, caps, false, out);
}

void OutComplexDoc(FilterGlobal* g, EdDocumentStartBead* docStart) {
  const int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "OutComplexDoc: can't determine version");
  const W6Complex& clx = g->clx;
  const int32_t ccpText = static_cast<int32_t>(g->fib.ccpText);
  int section = 0;
  int32_t sectionEnd = sectionEndCp(g, 0);
  auto fcOfCp = [&clx](int i, int32_t cp) {
    const PieceEntry& p = clx.pieces[static_cast<size_t>(i)];
    return p.fc + (cp - clx.pieceCps[static_cast<size_t>(i)]) * (p.isUnicode ? 2 : 1);
  };
  int cur = 0;
  if (clx.pieceCount <= 0) {
    outSectionBead(g, 0, docStart);
    return;
  }
  int32_t fc = clx.pieces[0].fc;
  while (cur < clx.pieceCount && clx.pieceCps[static_cast<size_t>(cur)] < ccpText) {
    const int start = cur;
    int cursor = cur;
    int32_t end = -1;
    W6Papx holder;
    if (!(clx.pieces[static_cast<size_t>(cur)].flags & kNoParaLast)) {
      FindPfc(g, fc, &end, &holder, &cursor);
      // A paragraph whose end lies in a later piece takes in the pieces up to it.
      auto holds = [&clx, &end](int i) {
        const PieceEntry& p = clx.pieces[static_cast<size_t>(i)];
        return end > p.fc && end <= p.fcLim;
      };
      if (end >= 0 && !holds(cursor))
        for (int i = cursor + 1; i < clx.pieceCount; ++i)
          if (holds(i)) {
            cursor = i;
            break;
          }
    } else {
      while (cursor < clx.pieceCount && (clx.pieces[static_cast<size_t>(cursor)].flags & kNoParaLast)) ++cursor;
      if (cursor >= clx.pieceCount) W6Confuse(g, "OutComplexDoc : piece number exceeds limit");
      FindPfc(g, clx.pieces[static_cast<size_t>(cursor)].fc, &end, &holder, &cursor);
    }
    if (cursor >= clx.pieceCount) W6Confuse(g, "OutComplexDoc : piece number exceeds limit");
    const PieceEntry& cp = clx.pieces[static_cast<size_t>(cursor)];
    if (end < 0 || end > cp.fcLim) end = cp.fcLim;
    if (end <= fc && cursor == start) end = fc + 1;
    int last = 0;
    const int32_t cpFirst = clx.pieceCps[static_cast<size_t>(cursor)], cpLast = clx.pieceCps[static_cast<size_t>(cursor) + 1];
    if (sectionEnd > cpFirst && sectionEnd <= cpLast && fcOfCp(cursor, sectionEnd) <= end) {
      last = 1;
      end = fcOfCp(cursor, sectionEnd);
    }
    OutPara(g, fc, end, &holder, last, &clx.pieces[static_cast<size_t>(start)], &cp);
    if (last) {
      if (section + 1 >= sectionCount(g) || sectionEnd >= ccpText) break;
      outSectionBead(g, section++, docStart);
      sectionEnd = sectionEndCp(g, section);
    }
    fc = end;
    cur = cursor;
    if (fc >= cp.fcLim) {
      ++cur;
      if (cur < clx.pieceCount) fc = clx.pieces[static_cast<size_t>(cur)].fc;
    }
  }
  outSectionBead(g, section, docStart);
}

void OutDocument(FilterGlobal* g, EdDocumentStartBead* docStart) {
  const int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "Can't determine version in OutDocument");
  g->hdrFtrIndex = 0;
  if (version < 2)
    for (unsigned bit : {0x01u, 0x02u, 0x04u})
      if (g->dop.grpfIhdt & bit) ++g->hdrFtrIndex;
  W6ResetFields(g);
  g->rows = W6RowState{};
  g->footnoteList.clear();
  g->hdrFtrNames.clear();
  if (W6WalkedByPieces(g)) {
    OutComplexDoc(g, docStart);
    return;
  }
  int32_t cp = 0;
  for (int k = 0; k < sectionCount(g); ++k) {
    const int32_t end = std::max(cp, sectionEndCp(g, k));
    OutSection(g, textFcOf(g, cp), textFcOf(g, end));
    outSectionBead(g, k, docStart);
    cp = end;
  }
}
