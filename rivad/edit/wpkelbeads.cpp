// Macro values as document content.
#include "wpkelbeads.h"

#include <algorithm>
#include <type_traits>
#include <cstring>
#include <vector>

#include "wpattrs.h"
#include "wpbead.h"
#include "wpexecute.h"
#include "wpgloss.h"
#include "wpkelbead.h"
#include "wpnames.h"
#include "wpstyle.h"
#include "wpvars.h"

namespace {

// A non-null result means the element was given, even when its integer is 0. The branches below
// that clear a bit depend on this: they test at() for presence and then intAt() for the value.
KelData at(KelData a, int i) { return WpKelElement(a, i); }
int intAt(KelData a, int i) { return WpKelIntAt(a, i); }
const char* textAt(KelData a, int i) { return WpKelTextAt(a, i); }
// The text form of a value: strings as they are, numbers written out.
std::string textOf(KelData v) {
  if (!v) return "";
  if (KvIsString(v)) return KvStrPtrFromDataPtr(v);
  if (KvIsInt(v)) return std::to_string(KvIntFromDataPtr(v));
  if (KvCanBeString(v)) {
    // The converted string lies in temporary storage, so it is copied before KvFreeTempData
    // releases that storage.
    std::string t = KvStrFromDataPtr(v);
    KvFreeTempData();
    return t;
  }
  // A value with no text form, such as a nested array, gives an empty string, which Beads::text
  // then drops without making a bead.
  return "";
}

// A flag array as a mask: element i sets bit i.
uint32_t flagsAt(KelData f) {
  uint32_t mask = 0;
  if (!f || !KvIsArray(f)) return mask;
  // The limit of 32 keeps the shift within the width of the mask; later elements are ignored. The
  // array [1, 0, 1] gives 5.
  for (int k = 0; k < KvArraySize(f) && k < 32; ++k)
    if (intAt(f, k)) mask |= 1u << k;
  return mask;
}

// A bead's own copy of its pooled record, to change and intern again.
template <class B, class R>
R* ownRecord(WPX* wp, B* bead) {
  // The copy is taken before the bead lets go of the pooled record, because the release may end
  // that record's life. From here until intern() the bead's attrs pointer must not be used, so
  // each ownRecord call is paired with an intern call.
  R* own = reinterpret_cast<R*>(EdCopyPooledAttrsReally(wp, &bead->attrs->h));
  EdFreePooledAttrs(wp, &bead->attrs->h);
  return own;
}
template <class B, class R>
void intern(WPX* wp, B* bead, R* own) {
  // The bead takes the pointer the pool returns, which need not be own; callers do not touch own
  // after this.
  bead->attrs = EdAddPooled(wp, own);
}

// Element 3 carries the values and element 4 says which of them count. The mask returned by
// WpBeadFromKelTattrsLocal is dropped on purpose of this split: without element 4 the mask becomes
// 0, even if values were filled in.
void textGroupFrom(WPX* wp, KelData bead, WpTextGroup* g) {
  if (KelData t = at(bead, 3)) WpBeadFromKelTattrsLocal(wp, t, &g->v);
  g->textMask = uint16_t(flagsAt(at(bead, 4)) & 0xFFFu);
}

// Works like textGroupFrom with elements 6 and 7, but the flags go through WpBeadFromKelFlags
// because paragraph elements do not match mask bits one to one.
void paraGroupFrom(WPX* wp, KelData bead, WpParaGroup* g) {
  if (KelData p = at(bead, 6)) WpBeadFromKelPattrsLocal(wp, p, &g->v);
  g->paraMask = WpBeadFromKelFlags(at(bead, 7), true);
}

// The growing bead list of a plain array.
struct Beads {
  WPX* wp;
  const EdParagraphBead* templatePara;
  // Holds the new beads in document order until WpBeadsFromKELArray turns them into the caller's
  // list.
  std::vector<EdBead*> beads;

  void text(const std::string& t, bool inCell) {
    if (t.empty()) return;
    EdBead* b = EDBeadAllocMbText(wp, t.c_str());
    if (inCell) b->flags |= ED_IN_TABLE;
    beads.push_back(b);
  }
  void paragraph(bool inCell) {
    EdBead* p = templatePara ? edCopyBead(wp, templatePara) : EDBeadAlloc(wp, ED_PARAGRAPH);
    // The template may come from inside or outside a table, so its in-table bit is set or cleared
    // for the new place instead of being inherited. The other flags of the copy stay.
    p->flags = uint16_t(inCell ? p->flags | ED_IN_TABLE : p->flags & ~ED_IN_TABLE);
    beads.push_back(p);
  }
  // Emits ROW_START, then for each cell an optional TEXT, a PARAGRAPH and a CELL_END. The caller
  // passes a non-empty array, since the last cell is what closes the row.
  void row(KelData cells, int32_t width) {
    auto* start = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
    start->heightMode = start->height = 0;
    beads.push_back(start);
    const int n = KvArraySize(cells);
    // Integer division shares the width, with a floor of 1000. A width of 6000 gives four cells
    // 1500 each; eight cells would get 750, so they are raised to 1000 and the row becomes 8000
    // wide, more than was available.
    const int32_t cellWidth = std::max<int32_t>(1000, n > 0 ? width / n : width);
    for (int k = 0; k < n; ++k) {
      text(textOf(at(cells, k)), true);
      paragraph(true);
      auto* cell = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      cell->flags |= ED_IN_TABLE;
      // Width and margins belong to the pooled record, so they are changed in a private copy.
      // Writing through the bead could alter other beads that share the record.
      WpCellRec* own = ownRecord<EdCellEndBead, WpCellRec>(wp, cell);
      own->width = cellWidth;
      own->leftCellMargin = 100;
      own->rightCellMargin = 10;
      own->topCellMargin = own->bottomCellMargin = 0;
      intern(wp, cell, own);
      // This flag is on the bead itself, not in the pooled record, so it can be set after
      // interning.
      if (k == n - 1) cell->cellFlags |= ED_CELL_LASTINROW;
      beads.push_back(cell);
    }
  }
};

}  // namespace

uint32_t WpBeadFromKelFlags(KelData flags, bool para) {
  // For a paragraph, bits 0 to 13 stay in place and bits 14 to 16 move up by two. Elements 0 and
  // 14 set give f = 0x4001, which becomes 0x10001.
  const uint32_t f = flagsAt(flags);
  // Paragraph elements 14 to 16 stand for mask bits 16 to 18.
  return para ? (f & 0x3FFFu) | ((f >> 14) & 7u) << 16 : f;
}

uint32_t WpBeadFromKelPattrsLocal(WPX*, KelData p, WpParaAttrs* v) {
  // The zeros at 3 and 4 keep the table aligned with the element numbers; the loop skips both.
  // Element 3 is a multi-bit code handled below, and element 4 is not read.
  const uint16_t bits[] = {WP_PF_PAGEBREAK, WP_PF_KEEPWITH, WP_PF_BLOCK, 0, 0, WP_PF_INDENTTOLEVEL, WP_PF_NOSPELL};
  uint32_t mask = 0;
  for (int i : {0, 1, 2, 5, 6})
    if (at(p, i)) {
      // An element given as 0 clears the flag and still reports its mask bit, so "explicitly off"
      // differs from "not given".
      v->paraFlags = uint16_t(intAt(p, i) ? v->paraFlags | bits[i] : v->paraFlags & ~bits[i]);
      mask |= 1u << i;
    }
  if (at(p, 3)) {
    // The old three-bit code is cleared before the new one is put in at bit 3; a code of 2 is
    // stored as 16.
    v->paraFlags = uint16_t((v->paraFlags & ~WP_PF_JUSTIFY) | ((intAt(p, 3) & 7) << 3));
    mask |= WP_PM_JUSTIFY;
  }
  // The order must follow both elements 7 to 12 and the consecutive mask bits that start at
  // WP_PM_FIRSTINDENT, because one index drives all three.
  int32_t* lengths[] = {&v->firstIndent, &v->leftIndent, &v->rightIndent, &v->preParaSpacing, &v->postParaSpacing,
                        &v->lineSpacing};
  for (int i = 0; i < 6; ++i)
    if (at(p, 7 + i)) *lengths[i] = intAt(p, 7 + i), mask |= WP_PM_FIRSTINDENT << i;
  if (at(p, 13)) v->level = int16_t(intAt(p, 13)), mask |= WP_PM_LEVEL;
  if (at(p, 14)) v->hyphZone = intAt(p, 14), mask |= WP_PM_HYPHZONE;
  if (at(p, 15)) v->hyphMinFrag = intAt(p, 15), mask |= WP_PM_HYPHMINFRAG;
  // Three values share a single mask bit, so they are replaced together; an array in element 16
  // cannot change just one of them.
  if (KelData group = at(p, 16)) {
    v->lineSpacingMode2 = uint8_t(intAt(group, 0));
    v->lineSpacingCountHeight = intAt(group, 1);
    v->lineSpacingSep = intAt(group, 2);
    mask |= WP_PM_LINEGROUP;
  }
  return mask;
}

// The whole bit word is rebuilt, so no earlier frame bits survive. Wrap 1 with horizontal
// alignment 2 and the rest 0 gives 1 | 2 << 2 = 9. The masks keep an out-of-range code from
// spilling into the next field. The positions sit between the codes, at elements 3 and 6, which is
// why the element numbers skip.
void WpBeadFromKelFrame(WPX*, KelData f, WpFrameAttrs* v) {
  // Each code masked to its field: wrap, horizontal alignment and reference,
  // vertical alignment and reference, fixed width, height mode.
  v->frameBits = uint32_t(intAt(f, 0) & 3) | uint32_t(intAt(f, 1) & 7) << 2 | uint32_t(intAt(f, 2) & 3) << 5 |
                 uint32_t(intAt(f, 4) & 3) << 7 | uint32_t(intAt(f, 5) & 3) << 9 | uint32_t(intAt(f, 7) & 1) << 11 |
                 uint32_t(intAt(f, 9) & 3) << 12;
  v->xpos = intAt(f, 3);
  v->ypos = intAt(f, 6);
  v->width = intAt(f, 8);
  v->height = intAt(f, 10);
  v->leftFrameMargin = intAt(f, 11);
  v->rightFrameMargin = intAt(f, 12);
  v->topFrameMargin = intAt(f, 13);
  v->bottomFrameMargin = intAt(f, 14);
}

int WpBeadsFromKELArray(WPX* wp, KelData value, int32_t width, const EdParagraphBead* templatePara,
                        EdBead*** list) {
  Beads out{wp, templatePara, {}};
  // Null and an empty array give an empty list and a count of 0; any other value that is not an
  // array gives at most one TEXT.
  if (!value || !KvIsArray(value) || KvArraySize(value) == 0) {
    out.text(value && !KvIsArray(value) ? textOf(value) : "", false);
  } else {
    // The array ["a", ["b", "c"]] gives TEXT and PARAGRAPH, then ROW_START and twice TEXT,
    // PARAGRAPH, CELL_END: eight beads. An empty text element still gives its PARAGRAPH, so blank
    // lines are kept.
    for (int i = 0; i < KvArraySize(value); ++i) {
      KelData e = KvArrayElement(value, i);
      if (e && KvIsArray(e)) {
        // A row without cells would leave a row start with no last cell.
        if (KvArraySize(e) > 0) out.row(e, width);
      } else {
        out.text(textOf(e), false);
        out.paragraph(false);
      }
    }
  }
  *list = WpValueList(wp, out.beads.data(), int(out.beads.size()));
  return int(out.beads.size());
}

KelData WpBeadForKelTattrsLocal(WPX*, const WpTextAttrs* a, uint32_t flags) {
  KelData array = KvMakeArray(12);
  // Adding an element may return a different array, so the variable is reassigned each time; the
  // lambda must capture it by reference.
  auto put = [&](int i, KelData v) { array = KvAddDataToArray(array, i, v); };
  const uint16_t f = a->textFlags;
  const uint16_t bits[] = {WP_TF_BOLD, WP_TF_ITALIC, WP_TF_STRIKE, WP_TF_HIDDEN};
  for (int i = 0; i < 4; ++i)
    if (flags & (1u << i)) put(i, KvMakeIntData(f & bits[i] ? -1 : 0));
  // Caps occupy two bits from bit 4 and underline three bits from bit 6, the same layout
  // WpBeadFromKelTattrsLocal writes. An underline field of 0x80 reads as 2 and is written back as
  // 0x80.
  if (flags & WP_TM_CAPS) put(4, KvMakeIntData((f >> 4) & 3));
  if (flags & WP_TM_UNDERLINE) put(5, KvMakeIntData((f >> 6) & 7));
  if (flags & WP_TM_POSITION) put(6, KvMakeIntData(a->position));
  if (flags & WP_TM_HYPHENATE) put(7, KvMakeIntData(f & WP_TF_HYPHENATE ? -1 : 0));
  // A record without a name yields an empty string, so a flagged element is still present in the
  // array.
  auto name = [](const char* n) { return KvMakeStrData(int(std::strlen(n ? n : "")), n ? n : ""); };
  if (flags & WP_TM_COLOR) put(8, name(a->color));
  if (flags & WP_TM_FACE) put(9, name(a->face));
  if (flags & WP_TM_SIZE) put(10, KvMakeIntData(a->size));
  if (flags & WP_TM_TAG) put(11, name(a->tag));
  return array;
}

uint32_t WpBeadFromKelTattrsLocal(WPX* wp, KelData t, WpTextAttrs* a) {
  uint32_t mask = 0;
  const uint16_t bits[] = {WP_TF_BOLD, WP_TF_ITALIC, WP_TF_STRIKE, WP_TF_HIDDEN};
  // Elements that are absent leave the record's bits alone, so the caller may start from an
  // existing record and have it only partly overwritten.
  for (int i = 0; i < 4; ++i)
    if (at(t, i)) a->textFlags = uint16_t(intAt(t, i) ? a->textFlags | bits[i] : a->textFlags & ~bits[i]);
  if (at(t, 4)) a->textFlags = uint16_t((a->textFlags & ~WP_TF_CAPS) | ((intAt(t, 4) & 3) << 4));
  if (at(t, 5)) a->textFlags = uint16_t((a->textFlags & ~WP_TF_UNDERLINE) | ((intAt(t, 5) & 7) << 6));
  if (at(t, 6)) a->position = int16_t(intAt(t, 6));
  if (at(t, 7)) a->textFlags = uint16_t(intAt(t, 7) ? a->textFlags | WP_TF_HYPHENATE : a->textFlags & ~WP_TF_HYPHENATE);
  if (at(t, 8)) a->color = WpColorName(wp, textAt(t, 8));
  if (at(t, 9)) a->face = WpFontName(wp, textAt(t, 9));
  if (at(t, 10)) {
    const int16_t size = int16_t(intAt(t, 10));
    // Sizes below 1 are raised to 1; a given 0 is therefore stored as 1 and not as "no size".
    a->size = size < 1 ? 1 : size;
  }
  if (at(t, 11)) a->tag = WpTagName(wp, textAt(t, 11));
  // The text mask matches the elements one to one, so presence alone builds it: elements 0 and 10
  // give 0x401.
  for (int i = 0; i < 12; ++i)
    if (at(t, i)) mask |= 1u << i;
  return mask;
}

void WpBorderFromKelArray(WPX* wp, KelData b, WpBorderAttrs* v) {
  *v = WpBorderAttrs{};
  // Lines that are not given keep the zeros of the cleared record, because nothing is merged with
  // what v held before.
  for (int i = 0; i < WP_BORDER_LINES; ++i) {
    KelData line = at(b, i);
    if (!line) continue;
    v->lines[i].width = int16_t(intAt(line, 0));
    v->lines[i].lineFlags = intAt(line, 1) ? 1 : 0;
    v->lines[i].color = WpColorName(wp, textAt(line, 2));
  }
  if (KelData shading = at(b, 6)) {
    v->shadingStyle = intAt(shading, 0);
    v->fillName = WpTagName(wp, textAt(shading, 1));
    v->fgColor = WpColorName(wp, textAt(shading, 2));
    v->bgColor = WpColorName(wp, textAt(shading, 3));
  }
  if (at(b, 7)) v->horizontalMargin = int16_t(intAt(b, 7));
  if (at(b, 8)) v->verticalMargin = int16_t(intAt(b, 8));
  if (at(b, 9)) v->dropShadow = intAt(b, 9);
}

namespace {

void borderFrom(WPX* wp, KelData b, WpBorderAttrs* v) { WpBorderFromKelArray(wp, b, v); }

// The groups a paragraph and a style share: text, paragraph, border, frame, tabs.
template <class R>
R* pooledGroupsFrom(WPX* wp, KelData k, R* own) {
  // The groups are filled before the tab work, which can replace the record. Callers must go on
  // with the returned pointer, not the one they passed in.
  textGroupFrom(wp, k, &own->text);
  paraGroupFrom(wp, k, &own->para);
  if (KelData b = at(k, 38)) borderFrom(wp, b, &own->border.v);
  own->border.borderMask = flagsAt(at(k, 39)) & 0x3FFu;
  own->frame.frameType = uint16_t(intAt(k, 10));
  // A frame kind of 2 without a frame array keeps the record's frame as it is.
  if (own->frame.frameType == 2)
    if (KelData f = at(k, 11); f && KvIsArray(f) && KvArraySize(f) > 0) WpBeadFromKelFrame(wp, f, &own->frame.v);
  // The tab functions work on the common header and may hand back another address, so the record
  // is held through rec until they are done.
  WpAttrsHeader* rec = &own->h;
  // Element 12 decides whether the record has its own tab stops. When it is set and element 13 has
  // none, the record keeps localTabs at 1 with zero stops, which differs from localTabs at 0.
  if (intAt(k, 12)) {
    KelData tabs = at(k, 13);
    if (tabs && KvIsArray(tabs) && KvArraySize(tabs) > 0) WpPooledAttrsFromKelTabs(wp, tabs, &rec);
    else if (rec->kind == ED_PARAGRAPH)
      rec = &edNormalizePooledParaAttrsSize(wp, reinterpret_cast<WpParaRec*>(rec), 0)->h;
    else
      rec = &edNormalizePooledStyleAttrsSize(wp, reinterpret_cast<WpStyleRec*>(rec), 0)->h;
    // own is taken again from rec before it is written to, since the old address may no longer be
    // valid.
    own = reinterpret_cast<R*>(rec);
    own->localTabs = 1;
  } else {
    // The branch is chosen at compile time, because each normalizing call accepts just one of the
    // two record types.
    if constexpr (std::is_same_v<R, WpParaRec>) own = edNormalizePooledParaAttrsSize(wp, own, 0);
    else own = edNormalizePooledStyleAttrsSize(wp, own, 0);
    own->localTabs = 0;
  }
  return own;
}

template <size_t N>
void putText(char (&field)[N], const char* text, size_t limit = N - 1) {
  // Clearing the full field and copying at most N - 1 characters leaves a terminating zero however
  // long the text is. A limit larger than the field is cut to N - 1.
  std::memset(field, 0, N);
  std::strncpy(field, text ? text : "", std::min(limit, N - 1));
}

// A cell's optional text: interned when given, kept otherwise.
void cellText(WPX* wp, KelData k, int i, const char** field) {
  if (at(k, i)) *field = WpTagName(wp, textAt(k, i));
}

}  // namespace

// Element 0 picks the class, and each case reads its own elements of the one shared numbering. Of
// element 1, just the change bits reach the status word; the other flags stay as allocation left
// them. The bead belongs to the caller.
EdBead* WpBeadFromKel(WPX* wp, KelData k) {
  if (!k || !KvIsArray(k)) return nullptr;
  const int cls = intAt(k, 0);
  // Checked before anything is allocated, so a rejected array leaves nothing to free.
  if (cls < ED_TEXT || cls > ED_LAST_CLASS || cls == ED_UNNAMED19) return nullptr;
  EdBead* b = nullptr;
  switch (cls) {
    case ED_TEXT: {
      auto* t = EDBeadAllocMbText(wp, textAt(k, 2));
      WpTextRec* own = ownRecord<EdTextBead, WpTextRec>(wp, t);
      textGroupFrom(wp, k, &own->text);
      intern(wp, t, own);
      b = t;
      break;
    }
    case ED_PARAGRAPH: {
      auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
      // The record is copied, filled and possibly moved by pooledGroupsFrom; the pointer it
      // returns is the one to name the style in and intern.
      WpParaRec* own = pooledGroupsFrom(wp, k, ownRecord<EdParagraphBead, WpParaRec>(wp, p));
      // A named style wins, then the style the new bead already had, and the top style last, so a
      // paragraph is not left without a style when a top style exists.
      if (const char* style = textAt(k, 8); *style)
        own->styleName = WpStyleName(wp, style);
      else if (!own->styleName)
        own->styleName = WpStyleName(wp, WpGetTopStyleName(wp));
      intern(wp, p, own);
      b = p;
      break;
    }
    case ED_STYLE: {
      auto* st = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
      WpStyleRec* own = pooledGroupsFrom(wp, k, ownRecord<EdStyleBead, WpStyleRec>(wp, st));
      own->styleName = WpStyleName(wp, textAt(k, 14));
      const char* top = WpGetTopStyleName(wp);
      // The top style becomes the parent by default, except for the top style itself, which would
      // otherwise be its own parent.
      if (const char* parent = textAt(k, 8); *parent)
        own->parentName = WpStyleName(wp, parent);
      else if (!own->parentName && top && std::strcmp(textAt(k, 14), top) != 0)
        own->parentName = WpStyleName(wp, top);
      if (const char* gloss = textAt(k, 15); *gloss) own->glossaryName = WpGlossaryName(wp, gloss);
      if (const char* next = textAt(k, 16); *next) own->nextStyleName = WpStyleName(wp, next);
      intern(wp, st, own);
      b = st;
      break;
    }
    case ED_BITMAP: {
      auto* m = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
      m->name = WpLinkName(wp, textAt(k, 86));
      b = m;
      break;
    }
    case ED_MARKER: {
      auto* m = static_cast<EdMarkerBead*>(EDBeadAlloc(wp, ED_MARKER));
      putText(m->name, textAt(k, 17), 31);
      m->deletable = intAt(k, 18) != 0;
      m->persistent = intAt(k, 19) != 0;
      b = m;
      break;
    }
    case ED_CELL_END: {
      auto* c = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      WpCellRec* own = ownRecord<EdCellEndBead, WpCellRec>(wp, c);
      if (at(k, 20)) own->width = intAt(k, 20);
      int16_t* margins[] = {&own->leftCellMargin, &own->rightCellMargin, &own->topCellMargin, &own->bottomCellMargin};
      for (int i = 0; i < 4; ++i)
        if (at(k, 21 + i)) *margins[i] = int16_t(intAt(k, 21 + i));
      // Replaces the low two bits and keeps the rest: an old value of 5 with element 2 gives 4 | 2
      // = 6.
      if (at(k, 25)) own->cellAlign = uint8_t((own->cellAlign & ~3u) | (intAt(k, 25) & 3));
      if (KelData border = at(k, 38)) borderFrom(wp, border, &own->border.v);
      own->border.borderMask = flagsAt(at(k, 39)) & 0x3FFu;
      // The record is finished here; what follows is stored on the bead itself.
      intern(wp, c, own);
      auto flag = [&](int i, uint8_t bit) {
        // An absent element leaves the allocated bit as it is, while a given 0 clears it.
        if (at(k, i)) c->cellFlags = uint8_t(intAt(k, i) ? c->cellFlags | bit : c->cellFlags & ~bit);
      };
      flag(26, ED_CELL_LOCKED);
      flag(33, ED_CELL_UNDERLINE);
      flag(35, ED_CELL_NEXTIFFULL);
      flag(37, ED_CELL_LASTINROW);
      if (at(k, 32))
        c->cellFlags = uint8_t((c->cellFlags & ~ED_CELL_CASE_MASK) | ((intAt(k, 32) & 3) << ED_CELL_CASE_SHIFT));
      if (at(k, 31)) c->maxChars = uint32_t(intAt(k, 31));
      cellText(wp, k, 27, &c->entryId);
      cellText(wp, k, 28, &c->doubleClickMacro);
      cellText(wp, k, 29, &c->enterMacro);
      cellText(wp, k, 30, &c->exitMacro);
      cellText(wp, k, 34, &c->promptText);
      cellText(wp, k, 36, &c->nextId);
      b = c;
      break;
    }
    case ED_ROW_START: {
      auto* r = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
      // Listed in the order of elements 41 to 46, and written just when given, so a short array
      // keeps the allocated row values.
      int32_t* words[] = {&r->justify, &r->leftIndent, &r->topRowMargin, &r->bottomRowMargin, &r->heightMode,
                          &r->height};
      if (at(k, 40)) r->heading = intAt(k, 40) != 0;
      for (int i = 0; i < 6; ++i)
        if (at(k, 41 + i)) *words[i] = intAt(k, 41 + i);
      b = r;
      break;
    }
    case ED_SECTION: {
      auto* s = static_cast<EdSectionBead*>(EDBeadAlloc(wp, ED_SECTION));
      int32_t* words[] = {&s->breakKind,     &s->columns,      &s->gutterWidth,   &s->pageWidth,
                          &s->pageHeight,    &s->orientation,  &s->paperSize,     &s->printSourceTray,
                          &s->printDestTray, &s->duplex,       &s->leftMargin,    &s->rightMargin,
                          &s->topMargin,     &s->bottomMargin, &s->bindingMargin};
      // Unlike the row above, the fifteen words from element 47 on are stored without a presence
      // test, so the array's reading replaces every allocated default. The order of the table is
      // the order of the elements.
      for (int i = 0; i < 15; ++i) *words[i] = intAt(k, 47 + i);
      for (int i = 0; i < WP_HF_COUNT; ++i) {
        // Modes start at element 62 and names at 70, with the same index in both.
        s->hdrFtrMode[i] = intAt(k, 62 + i);
        putText(s->hdrFtrName[i], textAt(k, 70 + i), 30);
      }
      s->sectNumFmt = intAt(k, 78);
      s->sectNumCtl = intAt(k, 79);
      s->sectNumVal = intAt(k, 80);
      putText(s->sectPageSep, textAt(k, 81), 30);
      s->pageNumFmt = intAt(k, 82);
      s->pageNumCtl = intAt(k, 83) ? 1 : 0;
      s->pageNumVal = intAt(k, 84);
      b = s;
      break;
    }
    case ED_SERIES:
      // A described series is built by its own reader; without element 85 a plain series bead is
      // made.
      b = at(k, 85) ? static_cast<EdBead*>(WpSeriesBeadFromKel(wp, at(k, 85))) : EDBeadAlloc(wp, ED_SERIES);
      break;
    case ED_FIELD_START: {
      auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
      f->fieldType = intAt(k, 5);
      // Edited: the next pass over the fields evaluates it.
      f->fieldFlags |= ED_FLD_OUTDATED;
      // The bead's flag marks the field, and this one tells the document that some field is
      // waiting; both are set together.
      wp->fieldsNeedEval = true;
      b = f;
      break;
    }
    case ED_HDRFTR_START: {
      auto* h = static_cast<EdNamedStartBead*>(EDBeadAlloc(wp, ED_HDRFTR_START));
      putText(h->name, textAt(k, 97), 31);
      b = h;
      break;
    }
    case ED_GLOSSARY_START: {
      auto* g = static_cast<EdGlossaryStartBead*>(EDBeadAlloc(wp, ED_GLOSSARY_START));
      putText(g->name, textAt(k, 15), 30);
      b = g;
      break;
    }
    case ED_DOCUMENT_START: {
      auto* d = static_cast<EdDocumentStartBead*>(EDBeadAlloc(wp, ED_DOCUMENT_START));
      d->levelIndent = intAt(k, 87);
      d->hyphMethod = intAt(k, 89);
      d->printIndex = intAt(k, 90) != 0;
      d->printTOC = intAt(k, 91) != 0;
      d->allowWidowOrphan = intAt(k, 92) != 0;
      d->facingPages = intAt(k, 93) != 0;
      d->headerMargin = intAt(k, 94);
      d->footerMargin = intAt(k, 95);
      b = d;
      break;
    }
    // Classes with no elements of their own here are made as plain beads, so the other elements of
    // the array are not used.
    default: b = EDBeadAlloc(wp, cls); break;
  }
  // The revision mark of the status word.
  b->flags = uint16_t((b->flags & ~ED_CHANGE_MASK) | (uint32_t(intAt(k, 1)) & ED_CHANGE_MASK));
  return b;
}
