// The attributes of text between the document's attribute record and the text
// engine's runs: what a range has in common, paragraph indents, spacing and bullets
// written into whole paragraphs, field margins, transform and alignment, and small
// stand-alone edit records made from an attribute record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvt_text.h"
#include "cvtedit.h"
#include "cvtview.h"
#include "gedoc.h"
#include "getextedit.h"
#include "kvfont.h"
#include "kvtext.h"

namespace {

void paragraph(GE* ge, Kvtext* text, int index, int* s, int* e) {
  grGetParagraphIndices(ge, text, index, s, e);
  if (*e < 0) *e = text->length;
  if (*s < 0) *s = 0;
}

// The value of an attribute in a run; false for one the run does not carry.
bool runValue(GE* ge, const TextAttr& r, int w, int32_t* v) {
  const Indent* in = r.indent;
  const Bullet* b = r.bullet;
  switch (w) {
    case TA_FONT: *v = r.fontName ? GetFontIndex(ge, r.fontName) : 0; return true;
    case TA_SIZE: *v = r.size; return true;
    case TA_UNDERLINE: *v = r.underline & 3; return true;
    case TA_THRU: *v = (r.attrFlags >> 2) & 1; return true;
    case TA_BOLD: *v = r.bold; return true;
    case TA_ITALICS: *v = r.italic; return true;
    case TA_SCALE: *v = r.scaleX; return true;
    case TA_SHEAR: *v = r.shear; return true;
    case TA_ANGLE: *v = r.angle; return true;
    case TA_XYOFFS: *v = r.spacingX; return true;
    case TA_SUBSUP: *v = r.offsetY; return true;
    case TA_PARA0: *v = in ? in->firstIndent - in->leftIndent : 0; return true;
    case TA_PARA0 + 1: *v = in ? in->leftIndent : 0; return true;
    case TA_PARA0 + 2: *v = in ? in->rightIndent : 0; return true;
    case TA_PARA0 + 3: *v = b ? b->showBullet : 0; return true;
    case TA_PARA0 + 4: *v = b ? b->size : 1000; return true;
    case TA_PARA0 + 5: *v = b ? b->color : 1; return true;
    case TA_PARA0 + 6: *v = b ? b->font : 0; return true;
    case TA_PARA0 + 7: *v = b ? b->character : 111; return true;
    case TA_VSPACE0: *v = in ? in->spaceBefore - in->lineAdvance : 0; return true;
    case TA_VSPACE1: *v = in ? in->spaceAfter : 0; return true;
    case TA_VSPACE2: *v = in ? in->lineAdvance : 0; return true;
    default: return false;
  }
}

constexpr int kFillWords[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 16, 17};

}  // namespace

int32_t sizeToLineHeight(int32_t size) { return int32_t(std::trunc(double(size) * 1000 / 720000 + 0.5)); }

void geGetCharAttr(GE* ge, Kvtext* text, int32_t first, int32_t end, ThingAttr* attr) {
  int at = first;
  if (first == end && first > 0 && first < text->length && text->chars[first] == 10) at = first - 1;
  TextAttr* runs = nullptr;
  int number = 0;
  getTextAttrs(text, at, std::max(1, end - first), &runs, &number);
  for (int i = 0; i < number; i++) {
    const TextAttr& r = runs[i];
    thing scratch{};
    bool fillRead = false;
    for (int w = 0; w < TA_WORD_COUNT; w++) {
      if (!taIsSet(*attr, w)) continue;
      int32_t v = 0;
      if (std::find(std::begin(kFillWords), std::end(kFillWords), w) != std::end(kFillWords)) {
        if (!r.fill) continue;
        if (!fillRead) gextractAttrFromPathAttr(ge, r.fill, &scratch), fillRead = true;
        v = scratch.attr.w[w];
      } else if (!runValue(ge, r, w, &v)) {
        continue;
      }
      if (i > 0 && attr->w[w] != v) {
        attr->set[w / 8] &= uint8_t(~(1u << (w % 8)));
        continue;
      }
      attr->w[w] = v;
    }
  }
  freeTextAttrs(runs, number);
}

int32_t geSetParaAttr(GE* ge, Kvtext* text, int32_t first, int32_t end, ThingAttr* attr, int heightFlag) {
  if (first == end && first > 0 && first < text->length && text->chars[first] == 10) first = end - 1;
  int32_t a = std::max(0, first);
  do {
    int ps = 0, pe = 0;
    paragraph(ge, text, a, &ps, &pe);
    TextAttr* runs = nullptr;
    int number = 0;
    getTextAttrs(text, ps, std::max(1, pe - ps), &runs, &number);
    if (heightFlag && taIsSet(*attr, TA_SIZE) && !taIsSet(*attr, TA_VSPACE2)) {
      int32_t size = attr->w[TA_SIZE];
      for (int i = 0; i < number; i++) size = std::max(size, runs[i].size);
      taSet(*attr, TA_VSPACE2, sizeToLineHeight(size));
    }
    const int32_t* w = attr->w;
    int index = ps;
    for (int i = 0; i < number && index < pe; i++) {
      TextAttr& r = runs[i];
      if (!r.indent) r.indent = kvtNewDefaultIndent(text->heap);
      if (!r.bullet) {
        r.bullet = kvtNewDefaultBullet(text->heap);
        if (Bullet* b = r.bullet) {
          b->size = 1000, b->color = 1, b->character = 111, b->owner = ge;
          b->measure = kvtBulletSize, b->draw = kvtBulletDraw;
          b->bulletData = static_cast<ThingAttr*>(txloc(text->heap, sizeof(ThingAttr)));
          if (b->bulletData) *b->bulletData = *attr;
        }
      }
      if (Indent* in = r.indent) {
        if (taIsSet(*attr, TA_PARA0 + 1)) in->leftIndent = w[TA_PARA0 + 1];
        if (taIsSet(*attr, TA_PARA0)) in->firstIndent = w[TA_PARA0] + in->leftIndent;
        if (taIsSet(*attr, TA_PARA0 + 2)) in->rightIndent = w[TA_PARA0 + 2];
        if (taIsSet(*attr, TA_VSPACE2)) {
          in->spaceBefore = in->spaceBefore - in->lineAdvance + w[TA_VSPACE2];
          in->lineAdvance = w[TA_VSPACE2];
        }
        if (taIsSet(*attr, TA_VSPACE0)) in->spaceBefore = w[TA_VSPACE0] + in->lineAdvance;
        if (taIsSet(*attr, TA_VSPACE1)) in->spaceAfter = w[TA_VSPACE1];
      }
      if (Bullet* b = r.bullet) {
        if (taIsSet(*attr, TA_PARA0 + 3)) b->showBullet = w[TA_PARA0 + 3];
        if (taIsSet(*attr, TA_PARA0 + 4)) b->size = w[TA_PARA0 + 4];
        if (taIsSet(*attr, TA_PARA0 + 5)) b->color = w[TA_PARA0 + 5];
        if (taIsSet(*attr, TA_PARA0 + 6)) b->font = w[TA_PARA0 + 6];
        if (taIsSet(*attr, TA_PARA0 + 7)) b->character = w[TA_PARA0 + 7];
      }
      const int n = std::min(r.count, pe - index);
      if (n > 0) setTextAttrs(text, &r, TA_INDENT | TA_BULLET, index, n);
      index += std::max(n, 1);
    }
    freeTextAttrs(runs, number);
    a = pe + 1;
  } while (a < end);
  return a;
}

void geSetFieldAttr(GE*, Kvtext* text, const ThingAttr* attr) {
  int32_t m[4] = {text->leftMargin, text->rightMargin, text->topMargin, text->bottomMargin};
  bool changed = false;
  if (taIsSet(*attr, TA_L_SPACE)) {
    const int32_t h = attr->w[TA_L_SPACE];
    kvtSetLineHeight(text, h);
    m[0] = h / 2, m[1] = h / 2, m[2] = h, m[3] = h / 4;
    changed = true;
  } else {
    for (int i = 0; i < 4; i++)
      if (taIsSet(*attr, TA_MARGIN0 + i)) m[i] = attr->w[TA_MARGIN0 + i], changed = true;
  }
  if (changed) {
    // A fixed field width or a text without a frame takes no margins.
    if (kvtFixedWidth(text) || text->bounder.pathCount == 0) m[0] = m[1] = m[2] = m[3] = 0;
    kvtSetBounder(text, nullptr, m[0], m[1], m[2], m[3], nullptr, nullptr);
  }
  TextAttr x{};
  uint32_t mask = 0;
  if (taIsSet(*attr, TA_SHR_ANG1)) x.angle = attr->w[TA_SHR_ANG1], mask |= TA_ANGLE_BIT;
  if (taIsSet(*attr, TA_FLD_XSCALE)) x.scaleX = attr->w[TA_FLD_XSCALE], mask |= TA_SCALEX;
  if (taIsSet(*attr, TA_FLD_YSCALE)) x.scaleY = attr->w[TA_FLD_YSCALE], mask |= TA_SCALEY;
  if (taIsSet(*attr, TA_SHR_ANG0)) x.shear = attr->w[TA_SHR_ANG0], mask |= TA_SHEAR_BIT;
  if (mask) kvtSetFieldTransform(text, &x, mask);
  if (taIsSet(*attr, TA_HOR_JUST)) kvtSetAlignment(text, attr->w[TA_HOR_JUST]);
}

int32_t geGetLineHeight(GE*, Kvtext* text) {
  const int32_t h = text->lineHeight;
  TextAttr* runs = nullptr;
  int number = 0;
  getTextAttrs(text, 0, std::max(1, text->length), &runs, &number);
  int32_t result = h;
  for (int i = 0; i < number; i++)
    if (runs[i].indent && runs[i].indent->lineAdvance != 0 && runs[i].indent->lineAdvance != h) result = 0;
  freeTextAttrs(runs, number);
  return result;
}

int32_t geGetMaxLineHeight(GE*, Kvtext* text) {
  TextAttr* runs = nullptr;
  int number = 0;
  getTextAttrs(text, 0, std::max(1, text->length), &runs, &number);
  int32_t most = 0;
  for (int i = 0; i < number; i++)
    if (runs[i].indent) most = std::max(most, runs[i].indent->lineAdvance);
  freeTextAttrs(runs, number);
  return most ? most : text->lineHeight;
}

Kvtext* geCreateTx(GE* ge, const ThingAttr* attr, Point at) {
  auto* text = static_cast<Kvtext*>(gloc(ge, sizeof(Kvtext)));
  if (!text) return nullptr;
  std::memset(text, 0, sizeof *text);
  thing holder{};
  holder.attr = *attr;
  holder.kind = TEXTBOX;
  geApplyTextDefAttrs(ge, &holder, text, 1);
  setPos(text, at);
  geSetFieldAttr(ge, text, attr);
  if (char* err = constructForPrint(text)) {
    postSysErr(ge, err);
    dkvtext(text);
    gfree(ge, text);
    return nullptr;
  }
  kvtSetZoom(text, ge->zoomX, ge->zoomY);
  return text;
}

// --- Levels, bullets and build steps ------------------------------------------------------

ThingAttr* levelRecord(GE* ge, int kind, int level, int n) {
  if (!ge->tmpl) return nullptr;
  level = std::clamp(level, 0, 4);
  const ThingAttr* from = nullptr;
  if (kind == 2 || kind == 14) from = &ge->tmpl->slideAttr[1 + level];
  else if (kind == 6) from = &ge->tmpl->notesAttr[1 + level];
  if (!from) return nullptr;
  auto* copy = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  if (!copy) return nullptr;
  *copy = *from;
  if (kind == 14) {
    taSet(*copy, TA_PARA0 + 6, copy->w[TA_FONT]);
    taSet(*copy, TA_PARA0 + 7, '0' + (n % 10));
  }
  return copy;
}

int grGetParaIndex(GE* ge, Kvtext* text, int32_t index) {
  if (index <= 0) return 0;
  int count = 0, i = 0;
  for (;;) {
    int s = 0, e = 0;
    paragraph(ge, text, i, &s, &e);
    count++;
    // The walk ends at the index, or where it no longer moves.
    if (e >= index || e <= i) break;
    i = e;
  }
  return count;
}

int grSetBulletLevel(GE* ge, int up) {
  thing* active = ge->activeText;
  if (!active || (ge->docKind == 2 && ge->presView == 5)) return 0;
  if (!(active->flags[1] & kThingPromptHolder)) return 0;
  const TemplateData* td = gePlaceholder(tGetTextTemplate(ge, active));
  const int kind = td ? td->placeholderKind : -1;
  if (kind != 2 && kind != 6 && kind != 14) return 0;
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = nullptr;
  Kvtext* text = &ge->textEdit;
  int i = ge->textCursor[2];
  if (ge->textCursor[2] == ge->textCursor[3] && i > 0 && i < text->length && text->chars[i] == 10) i--;
  int ps = 0, pe = 0, a = 0, tabs = 0;
  if (text->length > 0) {
    paragraph(ge, text, i, &ps, &pe);
    a = ps + (text->chars[ps] == 10 ? 1 : 0);
    for (int k = a; k < pe && text->chars[k] == 9; k++) tabs++;
  }
  const int wanted = std::clamp(up ? tabs + 1 : tabs - 1, 0, 4);
  if (wanted == tabs) return 0;
  geLiftHilite(ge);
  geLiftTextCursor(ge);
  if (up) {
    const uint16_t tab = 9;
    insChars(text, &tab, a, 1);
    for (int k : {2, 3})
      if (ge->textCursor[k] >= a) ge->textCursor[k]++;
    pe++;
  } else {
    delChars(text, a, 1);
    for (int k : {2, 3})
      if (ge->textCursor[k] > a) ge->textCursor[k]--;
    pe--;
  }
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
  if (ThingAttr* record = levelRecord(ge, kind, wanted, grGetParaIndex(ge, text, ps) + 1)) {
    geSetCharAttr(ge, text, ps, pe, record);
    geSetParaAttr(ge, text, ps, pe, record, 0);
    gfree(ge, record);
  }
  kvtSetZoom(text, ge->zoomX, ge->zoomY);
  if (char* err = constructForPrint(text)) freeErrString(err);
  geDispTx(ge, text);
  geDrawTextCursor(ge, text, 0);
  geHiliteText(ge, text, ge->textCursor[2], ge->textCursor[3] - ge->textCursor[2]);
  return 1;
}

int32_t grGetParagraphBounderies(GE* ge, Kvtext* text, int step, int level, int32_t* start, int32_t* end) {
  int steps = 0, i = 0;
  int32_t stepStart = 0;
  *start = *end = 0;
  for (;;) {
    int s = 0, e = 0;
    paragraph(ge, text, i, &s, &e);
    const int bullets = grGetNumberofBullets(ge, text, s, e);
    if (steps == 0 || (level > 0 && bullets <= level)) {
      if (steps >= step && steps > 0) break;
      steps++;
      stepStart = s;
    }
    *start = stepStart, *end = e;
    if (e >= text->length || e <= i) break;
    i = e;
  }
  return *end;
}

int tGetParaLevels(GE* ge, thing* placeholder, int level) {
  const TemplateData* td = gePlaceholder(placeholder);
  if (!td || !td->part) return 0;
  if (td->placeholderKind != 2 || td->part->kind != TEXTBOX) return 1;
  Kvtext text{};
  tInitTextEdit(ge, td->part, &text, 0, 0);
  int end = 0;
  const int n = grGetNumOfParagraphs(ge, &text, 0, text.length, level, &end);
  dkvtext(&text);
  return n;
}
