// Macro values as document content.
#include "wpkelbeads.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "wpattrs.h"
#include "wpbead.h"
#include "wpexecute.h"
#include "wpnames.h"
#include "wpstyle.h"
#include "wpvars.h"

namespace {

KelData at(KelData a, int i) { return WpKelElement(a, i); }
int intAt(KelData a, int i) { return WpKelIntAt(a, i); }
const char* textAt(KelData a, int i) { return WpKelTextAt(a, i); }
// The text form of a value: strings as they are, numbers written out.
std::string textOf(KelData v) {
  if (!v) return "";
  if (KvIsString(v)) return KvStrPtrFromDataPtr(v);
  if (KvIsInt(v)) return std::to_string(KvIntFromDataPtr(v));
  if (KvCanBeString(v)) {
    std::string t = KvStrFromDataPtr(v);
    KvFreeTempData();
    return t;
  }
  return "";
}

// A flag array as a mask: element i sets bit i.
uint32_t flagsAt(KelData a, int i) {
  KelData f = at(a, i);
  uint32_t mask = 0;
  if (!f || !KvIsArray(f)) return mask;
  for (int k = 0; k < KvArraySize(f) && k < 32; ++k)
    if (intAt(f, k)) mask |= 1u << k;
  return mask;
}

// A bead's own copy of its pooled record, to change and intern again.
template <class B, class R>
R* ownRecord(WPX* wp, B* bead) {
  R* own = reinterpret_cast<R*>(EdCopyPooledAttrsReally(wp, &bead->attrs->h));
  EdFreePooledAttrs(wp, &bead->attrs->h);
  return own;
}
template <class B, class R>
void intern(WPX* wp, B* bead, R* own) {
  bead->attrs = EdAddPooled(wp, own);
}

void textGroupFrom(WPX* wp, KelData bead, WpTextGroup* g) {
  if (KelData t = at(bead, 3)) WpBeadFromKelTattrsLocal(wp, t, &g->v);
  g->textMask = uint16_t(flagsAt(bead, 4) & 0xFFFu);
}

void paraGroupFrom(KelData bead, WpParaGroup* g) {
  KelData p = at(bead, 6);
  WpParaAttrs& v = g->v;
  const uint16_t bits[] = {WP_PF_PAGEBREAK, WP_PF_KEEPWITH, WP_PF_BLOCK, 0, 0, WP_PF_INDENTTOLEVEL, WP_PF_NOSPELL};
  for (int i : {0, 1, 2, 5, 6})
    if (at(p, i)) v.paraFlags = uint16_t(intAt(p, i) ? v.paraFlags | bits[i] : v.paraFlags & ~bits[i]);
  if (at(p, 3)) v.paraFlags = uint16_t((v.paraFlags & ~WP_PF_JUSTIFY) | ((intAt(p, 3) & 7) << 3));
  int32_t* lengths[] = {&v.firstIndent, &v.leftIndent, &v.rightIndent, &v.preParaSpacing, &v.postParaSpacing,
                        &v.lineSpacing};
  for (int i = 0; i < 6; ++i)
    if (at(p, 7 + i)) *lengths[i] = intAt(p, 7 + i);
  if (at(p, 13)) v.level = int16_t(intAt(p, 13));
  if (at(p, 14)) v.hyphZone = intAt(p, 14);
  if (at(p, 15)) v.hyphMinFrag = intAt(p, 15);
  if (KelData group = at(p, 16)) {
    v.lineSpacingMode2 = uint8_t(intAt(group, 0));
    v.lineSpacingCountHeight = intAt(group, 1);
    v.lineSpacingSep = intAt(group, 2);
  }
  // Pflags elements 14 to 16 stand for mask bits 16 to 18.
  const uint32_t f = flagsAt(bead, 7);
  g->paraMask = (f & 0x3FFFu) | ((f >> 14) & 7u) << 16;
}

// The growing bead list of a plain array.
struct Beads {
  WPX* wp;
  const EdParagraphBead* templatePara;
  std::vector<EdBead*> beads;

  void text(const std::string& t, bool inCell) {
    if (t.empty()) return;
    EdBead* b = EDBeadAllocMbText(wp, t.c_str());
    if (inCell) b->flags |= ED_IN_TABLE;
    beads.push_back(b);
  }
  void paragraph(bool inCell) {
    EdBead* p = templatePara ? edCopyBead(wp, templatePara) : EDBeadAlloc(wp, ED_PARAGRAPH);
    p->flags = uint16_t(inCell ? p->flags | ED_IN_TABLE : p->flags & ~ED_IN_TABLE);
    beads.push_back(p);
  }
  void row(KelData cells, int32_t width) {
    auto* start = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
    start->heightMode = start->height = 0;
    beads.push_back(start);
    const int n = KvArraySize(cells);
    const int32_t cellWidth = std::max<int32_t>(1000, n > 0 ? width / n : width);
    for (int k = 0; k < n; ++k) {
      text(textOf(at(cells, k)), true);
      paragraph(true);
      auto* cell = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      cell->flags |= ED_IN_TABLE;
      WpCellRec* own = ownRecord<EdCellEndBead, WpCellRec>(wp, cell);
      own->width = cellWidth;
      own->leftCellMargin = 100;
      own->rightCellMargin = 10;
      own->topCellMargin = own->bottomCellMargin = 0;
      intern(wp, cell, own);
      if (k == n - 1) cell->cellFlags |= ED_CELL_LASTINROW;
      beads.push_back(cell);
    }
  }
};

}  // namespace

int WpBeadsFromKELArray(WPX* wp, KelData value, int32_t width, const EdParagraphBead* templatePara,
                        EdBead*** list) {
  Beads out{wp, templatePara, {}};
  if (!value || !KvIsArray(value) || KvArraySize(value) == 0) {
    out.text(value && !KvIsArray(value) ? textOf(value) : "", false);
  } else {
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
  auto put = [&](int i, KelData v) { array = KvAddDataToArray(array, i, v); };
  const uint16_t f = a->textFlags;
  const uint16_t bits[] = {WP_TF_BOLD, WP_TF_ITALIC, WP_TF_STRIKE, WP_TF_HIDDEN};
  for (int i = 0; i < 4; ++i)
    if (flags & (1u << i)) put(i, KvMakeIntData(f & bits[i] ? -1 : 0));
  if (flags & WP_TM_CAPS) put(4, KvMakeIntData((f >> 4) & 3));
  if (flags & WP_TM_UNDERLINE) put(5, KvMakeIntData((f >> 6) & 7));
  if (flags & WP_TM_POSITION) put(6, KvMakeIntData(a->position));
  if (flags & WP_TM_HYPHENATE) put(7, KvMakeIntData(f & WP_TF_HYPHENATE ? -1 : 0));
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
    a->size = size < 1 ? 1 : size;
  }
  if (at(t, 11)) a->tag = WpTagName(wp, textAt(t, 11));
  for (int i = 0; i < 12; ++i)
    if (at(t, i)) mask |= 1u << i;
  return mask;
}

EdBead* WpBeadFromKel(WPX* wp, KelData k) {
  if (!k || !KvIsArray(k)) return nullptr;
  const int cls = intAt(k, 0);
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
      WpParaRec* own = ownRecord<EdParagraphBead, WpParaRec>(wp, p);
      textGroupFrom(wp, k, &own->text);
      paraGroupFrom(k, &own->para);
      if (const char* style = textAt(k, 8); *style)
        own->styleName = WpStyleName(wp, style);
      else if (!own->styleName)
        own->styleName = WpStyleName(wp, WpGetTopStyleName(wp));
      intern(wp, p, own);
      b = p;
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
      std::strncpy(m->name, textAt(k, 17), 31);
      m->name[31] = 0;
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
      if (at(k, 25)) own->cellAlign = uint8_t((own->cellAlign & ~3u) | (intAt(k, 25) & 3));
      intern(wp, c, own);
      if (at(k, 37) && intAt(k, 37)) c->cellFlags |= ED_CELL_LASTINROW;
      b = c;
      break;
    }
    case ED_ROW_START: {
      auto* r = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
      int32_t* words[] = {&r->justify, &r->leftIndent, &r->topRowMargin, &r->bottomRowMargin, &r->heightMode,
                          &r->height};
      if (at(k, 40)) r->heading = intAt(k, 40) != 0;
      for (int i = 0; i < 6; ++i)
        if (at(k, 41 + i)) *words[i] = intAt(k, 41 + i);
      b = r;
      break;
    }
    case ED_FIELD_START: {
      auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
      f->fieldType = intAt(k, 5);
      // Edited: the next pass over the fields evaluates it.
      f->fieldFlags |= ED_FLD_OUTDATED;
      wp->fieldsNeedEval = true;
      b = f;
      break;
    }
    default: b = EDBeadAlloc(wp, cls); break;
  }
  // The revision mark of the status word.
  b->flags = uint16_t((b->flags & ~ED_CHANGE_MASK) | (uint32_t(intAt(k, 1)) & ED_CHANGE_MASK));
  return b;
}
