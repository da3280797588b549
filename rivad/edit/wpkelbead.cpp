// Beads and attribute records as macro values and back.
#include "wpkelbead.h"

#include <cstring>

#include "wpassert.h"
#include "wpattrs.h"
#include "wpborder.h"
#include "wpkelbeads.h"
#include "wpnames.h"
#include "wpresolve.h"

namespace {

// Element i of an array value, null past its end or when it is no array.
KelData element(KelData array, int i) {
  // Macro arrays may be shorter than expected, so a missing element reads as null and the readers
  // below turn it into a default.
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
// A missing element or one that is not a number reads as 0.
int intAt(KelData array, int i) {
  KelData e = element(array, i);
  return KvIsNumber(e) ? KvIntFromDataPtr(e) : 0;
}
const char* textAt(KelData array, int i) {
  KelData e = element(array, i);
  return KvIsString(e) ? KvStrPtrFromDataPtr(e) : nullptr;
}

// One body for paragraph and style records, which differ in their resize function. The record may
// move when resized, so the caller must go on with the pointer returned here.
template <class R>
R* fillTabs(WPX* wp, R* rec, KelData tabs, int n, R* (*resize)(WPX*, R*, int)) {
  rec = resize(wp, rec, n);
  // Taken after the resize, since the stops lie with the record.
  WpTabStop* stops = WpRecTabs(rec);
  for (int i = 0; i < n; ++i) {
    KelData tab = element(tabs, i);
    WpTabStop& s = stops[i];
    // Clearing the stop first supplies the defaults for missing elements and the final zero of the
    // leader, as strncpy below copies at most one byte less than the field holds.
    s = WpTabStop{};
    // The mask keeps a number from the macro from spilling into the deleted bit, which has its own
    // element.
    s.tabKind = static_cast<uint8_t>(intAt(tab, 0) & WP_TAB_KIND);
    KelData deleted = element(tab, 1);
    if (!KvIsNullWord(deleted) && KvBoolFromDataPtr(deleted)) s.tabKind |= WP_TAB_DELETED;
    s.position = intAt(tab, 2);
    if (const char* leader = textAt(tab, 3)) std::strncpy(s.leader, leader, sizeof s.leader - 1);
    // One byte is kept: "," stores a comma and ",x" does too. An empty string leaves the cleared
    // value.
    if (const char* decimal = textAt(tab, 4); decimal && *decimal) s.decimalChar = static_cast<uint8_t>(*decimal);
  }
  return rec;
}

}  // namespace

// Replaces the record's tab stops with those of a macro array of five-element arrays. Because the
// record may move, its new address is written back through the argument. Null, an empty array or a
// record of another kind leaves everything as it was.
void WpPooledAttrsFromKelTabs(WPX* wp, KelData tabs, WpAttrsHeader** record) {
  const int n = KvIsArray(tabs) ? KvArraySize(tabs) : 0;
  if (n <= 0 || !record || !*record) return;
  if ((*record)->kind == ED_PARAGRAPH)
    *record = &fillTabs(wp, reinterpret_cast<WpParaRec*>(*record), tabs, n, edNormalizePooledParaAttrsSize)->h;
  else if ((*record)->kind == ED_STYLE)
    *record = &fillTabs(wp, reinterpret_cast<WpStyleRec*>(*record), tabs, n, edNormalizePooledStyleAttrsSize)->h;
}

// ---- the For direction: beads and records as macro arrays --------------------------

namespace {

// A null text becomes an empty string, so the macro sees a string in either case.
KelData str(const char* text) { return KvMakeStrData(-1, text ? text : ""); }
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
// For names held in fixed arrays: strnlen stops at the field's size, so a name that fills it
// without a closing zero is not read past its end.
template <size_t N>
KelData fixedStr(const char (&field)[N]) {
  return KvMakeStrData(int(strnlen(field, N)), field);
}

// An array of 12, 17 or 10 flags of a mask; paragraph elements 14 to 16 stand for
// bits 16 to 18.
KelData flagsArray(uint32_t mask, int n, bool para) {
  // Element i shows bit i, except in the paragraph form, where element 13 still shows bit 13 but
  // element 14 shows bit 16. Bits 14 and 15 have no element.
  KelData a = KvMakeArray(n);
  for (int i = 0; i < n; ++i) {
    const int bit = para && i >= 14 ? i + 2 : i;
    a = KvWriteArray(a, i, truth(mask & (1u << bit)));
  }
  return a;
}

// Width, bit 0 of the line flags as a truth value, and the colour name.
KelData lineArray(const WpBorderLine& l) {
  KelData a = KvMakeArray(3);
  a = KvWriteArray(a, 0, KvMakeIntData(l.width));
  a = KvWriteArray(a, 1, truth(l.lineFlags & 1));
  return KvWriteArray(a, 2, str(l.color));
}

// Elements whose mask bit is clear are never written, so a macro can tell a value that is not
// given from one that is 0.
KelData paraArray(const WpParaAttrs& v, uint32_t mask) {
  KelData a = KvMakeArray(17);
  // The value is already built when the mask is tested, so an unwanted one has to be freed here or
  // it would leak.
  auto put = [&](int i, uint32_t bit, KelData e) {
    if (mask & bit) a = KvWriteArray(a, i, e);
    else KvFreeData(e);
  };
  const uint16_t f = v.paraFlags;
  put(0, WP_PM_PAGEBREAK, truth(f & WP_PF_PAGEBREAK));
  put(1, WP_PM_KEEPWITH, truth(f & WP_PF_KEEPWITH));
  put(2, WP_PM_BLOCK, truth(f & WP_PF_BLOCK));
  // The justification sits in the flags from bit 3 up: a field holding 2 is stored as 16 and comes
  // out as 2 again.
  put(3, WP_PM_JUSTIFY, KvMakeIntData((f & WP_PF_JUSTIFY) >> 3));
  // Element 4 is not written; the numbering goes on at 5.
  put(5, WP_PM_INDENTTOLEVEL, truth(f & WP_PF_INDENTTOLEVEL));
  put(6, WP_PM_NOSPELL, truth(f & WP_PF_NOSPELL));
  const int32_t lengths[] = {v.firstIndent, v.leftIndent, v.rightIndent, v.preParaSpacing, v.postParaSpacing,
                             v.lineSpacing};
  // Relies on six consecutive mask bits in the order of the lengths array: i = 0 is the first
  // indent in element 7, i = 5 the line spacing in element 12. Reordering either side would mix up
  // the measures.
  for (int i = 0; i < 6; ++i) put(7 + i, WP_PM_FIRSTINDENT << i, KvMakeIntData(lengths[i]));
  put(13, WP_PM_LEVEL, KvMakeIntData(v.level));
  put(14, WP_PM_HYPHZONE, KvMakeIntData(v.hyphZone));
  put(15, WP_PM_HYPHMINFRAG, KvMakeIntData(v.hyphMinFrag));
  // Three values share one mask bit and travel as an array of their own, built only when wanted,
  // so nothing needs freeing.
  if (mask & WP_PM_LINEGROUP) {
    KelData g = KvMakeArray(3);
    g = KvWriteArray(g, 0, KvMakeIntData(v.lineSpacingMode2));
    g = KvWriteArray(g, 1, KvMakeIntData(v.lineSpacingCountHeight));
    g = KvWriteArray(g, 2, KvMakeIntData(v.lineSpacingSep));
    a = KvWriteArray(a, 16, g);
  }
  return a;
}

KelData borderArray(const WpBorderAttrs& v, uint32_t mask) {
  KelData a = KvMakeArray(10);
  // Border line i uses mask bit i and element i alike; the shading and the margins follow from
  // element 6 on.
  for (int i = 0; i < WP_BORDER_LINES; ++i)
    if (mask & (1u << i)) a = KvWriteArray(a, i, lineArray(v.lines[i]));
  if (mask & WP_BM_SHADING) {
    KelData s = KvMakeArray(4);
    s = KvWriteArray(s, 0, KvMakeIntData(v.shadingStyle));
    s = KvWriteArray(s, 1, str(v.fillName));
    s = KvWriteArray(s, 2, str(v.fgColor));
    s = KvWriteArray(s, 3, str(v.bgColor));
    a = KvWriteArray(a, 6, s);
  }
  if (mask & WP_BM_HMARGIN) a = KvWriteArray(a, 7, KvMakeIntData(v.horizontalMargin));
  if (mask & WP_BM_VMARGIN) a = KvWriteArray(a, 8, KvMakeIntData(v.verticalMargin));
  if (mask & WP_BM_DROPSHADOW) a = KvWriteArray(a, 9, KvMakeIntData(v.dropShadow));
  return a;
}

// Sets element i of the bead array (the array may move).
struct BeadArray {
  KelData a;
  void put(int i, KelData v) { a = KvWriteArray(a, i, v); }
  void num(int i, int v) { put(i, KvMakeIntData(v)); }
};

// The part that paragraphs and styles have in common. Attribute elements hold resolved values,
// with what is inherited, while the flag elements come from the record's own masks. Comparing the
// two tells a macro which values are set here and which come from elsewhere.
template <class R>
void pooledGroups(WPX* wp, int index, const R* rec, BeadArray& out) {
  WpTextAttrs t{};
  WpResolveTextAttrs(wp, &t, index);
  out.put(3, WpBeadForKelTattrs(wp, &t));
  out.put(4, WpBeadForKelTflags(wp, rec->text.textMask));
  WpParaAttrs p{};
  WpResolveParaAttrs(wp, &p, index);
  out.put(6, WpBeadForKelPattrs(wp, &p));
  out.put(7, WpBeadForKelPflags(wp, rec->para.paraMask));
  out.num(10, rec->frame.frameType);
  // The frame's measures are given for type 2 alone; otherwise element 11 stays unset.
  if (rec->frame.frameType == 2) out.put(11, WpBeadForKelFrame(wp, &rec->frame.v));
  // Three states: 0 when the record has no tabs of its own, -1 when it has some, -2 when it has
  // its own but empty set, which is not the same as inheriting.
  out.num(12, rec->localTabs ? (rec->numTabs ? -1 : -2) : 0);
  // Always an array, empty in the 0 and -2 cases, so a macro can take its size without a test.
  KelData tabs = KvMakeArray(rec->localTabs ? rec->numTabs : 0);
  for (int i = 0; rec->localTabs && i < rec->numTabs; ++i) tabs = KvWriteArray(tabs, i, WpBeadForKelTabs(wp, &WpRecTabs(rec)[i]));
  out.put(13, tabs);
  WpBorderAttrs b{};
  uint32_t flags = 0;
  WpResolveBorderAttrs(wp, &b, &flags, index);
  out.put(38, WpBeadForKelBattrs(wp, &b));
  // The flags come from the record's own mask, not from the resolved flags filled in above.
  out.put(39, WpBeadForKelBflags(wp, rec->border.borderMask));
}

KelData seriesArray(const EdSeriesBead* s) {
  KelData a = KvMakeArray(9);
  a = KvWriteArray(a, 0, fixedStr(s->name));
  // Five parallel arrays with one entry for each of the ten levels; they are filled in step and
  // stored in the result when complete.
  KelData styles = KvMakeArray(10), from = KvMakeArray(10), seps = KvMakeArray(10), leaders = KvMakeArray(10),
          trailers = KvMakeArray(10);
  for (int i = 0; i < 10; ++i) {
    styles = KvWriteArray(styles, i, KvMakeIntData(s->formats[i]));
    from = KvWriteArray(from, i, KvMakeIntData(s->from[i]));
    seps = KvWriteArray(seps, i, fixedStr(s->seps[i]));
    leaders = KvWriteArray(leaders, i, fixedStr(s->leaders[i]));
    trailers = KvWriteArray(trailers, i, fixedStr(s->trailers[i]));
  }
  a = KvWriteArray(a, 1, styles);
  a = KvWriteArray(a, 2, truth(s->multiLevel));
  a = KvWriteArray(a, 3, from);
  a = KvWriteArray(a, 4, seps);
  a = KvWriteArray(a, 5, fixedStr(s->leader));
  a = KvWriteArray(a, 6, fixedStr(s->trailer));
  a = KvWriteArray(a, 7, leaders);
  return KvWriteArray(a, 8, trailers);
}

// Element numbers are shared by all bead classes, so a class's size is its highest written element
// plus one: a marker writes up to 19 and gets 20. A new element at the end of a class needs a
// larger count here. Other classes have just the class and the flags.
int elementCount(int cls) {
  switch (cls) {
    case ED_TEXT: return 5;
    case ED_FIELD_START: return 6;
    case ED_GLOSSARY_START: return 16;
    case ED_MARKER: return 20;
    case ED_PARAGRAPH: case ED_STYLE: case ED_CELL_END: return 40;
    case ED_ROW_START: return 47;
    case ED_SECTION: return 85;
    case ED_SERIES: return 86;
    case ED_BITMAP: return 87;
    case ED_DOCUMENT_START: return 96;
    case ED_HDRFTR_START: return 98;
    default: return 2;
  }
}

}  // namespace

// The mask has twelve bits set, one for each of the twelve text flags, so nothing is left out.
KelData WpBeadForKelTattrs(WPX* wp, const WpTextAttrs* attrs) { return WpBeadForKelTattrsLocal(wp, attrs, 0xFFFu); }
KelData WpBeadForKelPattrs(WPX* wp, const WpParaAttrs* attrs) { return WpBeadForKelPattrsLocal(wp, attrs, ~0u); }
KelData WpBeadForKelPattrsLocal(WPX*, const WpParaAttrs* attrs, uint32_t mask) { return paraArray(*attrs, mask); }
// Ten bits, 0 to 9, matching the ten elements of the border array.
KelData WpBeadForKelBattrs(WPX* wp, const WpBorderAttrs* attrs) { return WpBeadForKelBattrsLocal(wp, attrs, 0x3FFu); }
KelData WpBeadForKelBattrsLocal(WPX*, const WpBorderAttrs* attrs, uint32_t mask) { return borderArray(*attrs, mask); }
KelData WpBeadForKelTflags(WPX*, uint32_t mask) { return flagsArray(mask, 12, false); }
KelData WpBeadForKelPflags(WPX*, uint32_t mask) { return flagsArray(mask, 17, true); }
KelData WpBeadForKelBflags(WPX*, uint32_t mask) { return flagsArray(mask, 10, false); }

// Unpacks the small codes from fourteen bits and sets them among the plain measures in the order
// macros expect. For frameBits 421 the fields at bits 0, 2, 5 and 7 are 1, 1, 1 and 3, and those
// from bit 9 up are 0.
KelData WpBeadForKelFrame(WPX*, const WpFrameAttrs* f) {
  const uint32_t bits = f->frameBits;
  const int codes[15] = {int(bits & 3),         int((bits >> 2) & 7),  int((bits >> 5) & 3),  f->xpos,
                         int((bits >> 7) & 3),  int((bits >> 9) & 3),  f->ypos,               int((bits >> 11) & 1),
                         f->width,              int((bits >> 12) & 3), f->height,             f->leftFrameMargin,
                         f->rightFrameMargin,   f->topFrameMargin,     f->bottomFrameMargin};
  KelData a = KvMakeArray(15);
  for (int i = 0; i < 15; ++i) a = KvWriteArray(a, i, KvMakeIntData(codes[i]));
  return a;
}

// Writes the same five elements in the order fillTabs reads them, so a stop passed out to a macro
// can be handed back. Both must change together.
KelData WpBeadForKelTabs(WPX*, const WpTabStop* t) {
  KelData a = KvMakeArray(5);
  a = KvWriteArray(a, 0, KvMakeIntData(t->tabKind & WP_TAB_KIND));
  a = KvWriteArray(a, 1, truth(t->tabKind & WP_TAB_DELETED));
  a = KvWriteArray(a, 2, KvMakeIntData(t->position));
  a = KvWriteArray(a, 3, KvMakeStrData(int(strnlen(t->leader, sizeof t->leader)), t->leader));
  // A decimal character of 0 makes an empty string, which fillTabs reads back as no character.
  const char decimal[2] = {char(t->decimalChar), 0};
  return KvWriteArray(a, 4, str(decimal));
}

// Builds one array for a bead, with its class in element 0, flags in element 1 and the rest at
// numbers fixed for each class. Elements that do not apply stay unset. An index outside 1 to
// numBeads - 1 gives an empty array, not an error.
KelData WpBeadForKel(WPX* wp, int index) {
  if (index < 1 || index >= wp->numBeads) return KvMakeArray(0);
  const EdBead* bead = wp->beads[index];
  // Within the valid range an empty slot means a damaged document, so it stops here before the
  // bead is read.
  if (!bead) WPAsserter(__FILE__, __LINE__);
  const int cls = bead->beadClass;
  BeadArray out{KvMakeArray(elementCount(cls))};
  out.num(0, cls);
  // The low eleven bits of the flags are shown; higher ones are withheld from macros.
  out.num(1, bead->flags & 0x7FF);
  switch (cls) {
    case ED_TEXT: {
      auto* t = static_cast<const EdTextBead*>(bead);
      out.put(2, KvMakeStrData(-1, EdBeadText(t)));
      WpTextAttrs r{};
      // Resolved by index, not from the bead, because inherited values depend on where the bead
      // stands.
      WpResolveTextAttrs(wp, &r, index);
      out.put(3, WpBeadForKelTattrs(wp, &r));
      out.put(4, WpBeadForKelTflags(wp, t->attrs->text.textMask));
      break;
    }
    case ED_PARAGRAPH: {
      auto* p = static_cast<const EdParagraphBead*>(bead);
      pooledGroups(wp, index, p->attrs, out);
      out.put(8, str(p->attrs->styleName));
      // The style's bead index is looked up when a name is given; 0 stands for no style.
      out.num(9, p->attrs->styleName && *p->attrs->styleName ? EdFindStyleByName(wp, p->attrs->styleName) : 0);
      break;
    }
    case ED_STYLE: {
      auto* s = static_cast<const EdStyleBead*>(bead);
      pooledGroups(wp, index, s->attrs, out);
      // For a style, elements 8 and 9 describe its parent, where a paragraph has its own style;
      // the style's own name is in 14.
      out.put(8, str(s->attrs->parentName));
      out.num(9, s->attrs->parentName && *s->attrs->parentName ? EdFindStyleByName(wp, s->attrs->parentName) : 0);
      out.put(14, str(s->attrs->styleName));
      out.put(15, str(s->attrs->glossaryName));
      out.put(16, str(s->attrs->nextStyleName));
      break;
    }
    case ED_FIELD_START: out.num(5, static_cast<const EdFieldStartBead*>(bead)->fieldType); break;
    case ED_GLOSSARY_START: out.put(15, fixedStr(static_cast<const EdGlossaryStartBead*>(bead)->name)); break;
    case ED_MARKER: {
      auto* m = static_cast<const EdMarkerBead*>(bead);
      out.put(17, fixedStr(m->name));
      out.put(18, truth(m->deletable));
      out.put(19, truth(m->persistent));
      break;
    }
    case ED_CELL_END: {
      auto* c = static_cast<const EdCellEndBead*>(bead);
      const WpCellRec* r = c->attrs;
      out.num(20, r->width);
      out.num(21, r->leftCellMargin);
      out.num(22, r->rightCellMargin);
      out.num(23, r->topCellMargin);
      out.num(24, r->bottomCellMargin);
      // The lowest two bits alone hold the value shown here.
      out.num(25, r->cellAlign & 3);
      out.put(26, truth(c->cellFlags & ED_CELL_LOCKED));
      // Unlike str, this leaves the element unset for a missing or empty text.
      auto optional = [&](int i, const char* text) {
        if (text && *text) out.put(i, str(text));
      };
      optional(27, c->entryId);
      optional(28, c->doubleClickMacro);
      optional(29, c->enterMacro);
      optional(30, c->exitMacro);
      out.num(31, int(c->maxChars));
      // Masked before the shift, so neighbouring cell flags do not leak into the number.
      out.num(32, (c->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT);
      out.put(33, truth(c->cellFlags & ED_CELL_UNDERLINE));
      optional(34, c->promptText);
      out.put(35, truth(c->cellFlags & ED_CELL_NEXTIFFULL));
      optional(36, c->nextId);
      out.put(37, truth(c->cellFlags & ED_CELL_LASTINROW));
      WpBorderAttrs b{};
      uint32_t flags = 0;
      WpResolveBorderAttrs(wp, &b, &flags, index);
      out.put(38, WpBeadForKelBattrs(wp, &b));
      out.put(39, WpBeadForKelBflags(wp, r->border.borderMask));
      break;
    }
    case ED_ROW_START: {
      auto* r = static_cast<const EdRowStartBead*>(bead);
      out.put(40, truth(r->heading));
      // The order of this list fixes the element numbers 41 to 46.
      const int32_t words[] = {r->justify, r->leftIndent, r->topRowMargin, r->bottomRowMargin, r->heightMode,
                               r->height};
      for (int i = 0; i < 6; ++i) out.num(41 + i, words[i]);
      break;
    }
    case ED_SECTION: {
      auto* s = static_cast<const EdSectionBead*>(bead);
      // Position decides the element: breakKind is 47 and bindingMargin, the fifteenth, is 61.
      // Inserting a word would shift the rest into wrong numbers.
      const int32_t words[] = {s->breakKind,    s->columns,      s->gutterWidth,    s->pageWidth,
                               s->pageHeight,   s->orientation,  s->paperSize,      s->printSourceTray,
                               s->printDestTray, s->duplex,      s->leftMargin,     s->rightMargin,
                               s->topMargin,    s->bottomMargin, s->bindingMargin};
      for (int i = 0; i < 15; ++i) out.num(47 + i, words[i]);
      // Modes start at 62 and names at 70, which leaves room for eight kinds; element 78 follows
      // directly.
      for (int i = 0; i < WP_HF_COUNT; ++i) {
        out.num(62 + i, s->hdrFtrMode[i]);
        out.put(70 + i, fixedStr(s->hdrFtrName[i]));
      }
      out.num(78, s->sectNumFmt);
      out.num(79, s->sectNumCtl);
      out.num(80, s->sectNumVal);
      out.put(81, fixedStr(s->sectPageSep));
      out.num(82, s->pageNumFmt);
      out.put(83, truth(s->pageNumCtl));
      out.num(84, s->pageNumVal);
      break;
    }
    case ED_SERIES: out.put(85, seriesArray(static_cast<const EdSeriesBead*>(bead))); break;
    case ED_BITMAP: out.put(86, str(static_cast<const EdBitmapBead*>(bead)->name)); break;
    case ED_DOCUMENT_START: {
      auto* d = static_cast<const EdDocumentStartBead*>(bead);
      out.num(87, d->levelIndent);
      // Element 88 is not written for this class.
      out.num(89, d->hyphMethod);
      out.put(90, truth(d->printIndex));
      out.put(91, truth(d->printTOC));
      out.put(92, truth(d->allowWidowOrphan));
      out.put(93, truth(d->facingPages));
      out.num(94, d->headerMargin);
      out.num(95, d->footerMargin);
      break;
    }
    case ED_HDRFTR_START: out.put(97, fixedStr(static_cast<const EdNamedStartBead*>(bead)->name)); break;
    default: break;
  }
  // The handle is taken from out at the end because writing elements may have moved the array.
  return out.a;
}
