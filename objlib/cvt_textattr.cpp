// The attributes of a graphics text in both of their forms: the words of the text
// box's and each TEXT child's attribute record, and the attribute runs of the Kvtext
// that lays the text out. Colours go through colour map 0, fills through the drawing
// record, paragraph words into the indent and bullet records.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "cmaps.h"
#include "cvt_text.h"
#include "gedoc.h"
#include "kvdisplaypix.h"

namespace {

// The paragraph and spacing words that live in a run's indent.
constexpr int kIndentWords[] = {TA_PARA0, TA_PARA0 + 1, TA_PARA0 + 2, TA_VSPACE0, TA_VSPACE1, TA_VSPACE2};

// The character attributes of the default record and the string record.
constexpr uint32_t kDefaultMask = 0x830883e;
constexpr uint32_t kStringMask = 0x8308f3e;

char* fontNameOf(GE* ge, int index) {
  if (!ge->fonts || index < 0 || index >= ge->fontCount) return nullptr;
  return ge->fonts[index];
}

// A drawing record of the attribute words, copied whole (its picture rows too) onto
// the heap; the stack record's colour names go with it.
FillPattern* newFill(GE* ge, const ThingAttr* a, void* heap) {
  FillPattern fp;
  gsetPathAttrFromAttr(ge, a, &fp);
  FillPattern* out = nullptr;
  kvtDuplicateFillPattern(&fp, &out, heap);
  for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor,
                        &fp.shadowColor})
    std::free(c->name);
  return out;
}

// What geSet*Attrs put into the record; the font name is the document's.
void releaseTemporaries(TextAttr* a) {
  kvtFreeFillPattern(a->fill);
  kvtFreeIndent(a->indent);
  kvtFreeBullet(a->bullet);
  a->fill = nullptr;
  a->indent = nullptr;
  a->bullet = nullptr;
}

void ownText(GE* ge, Kvtext* text) {
  text->heap = reinterpret_cast<void*>(intptr_t(ge->pid));
  text->ownerWord = reinterpret_cast<uintptr_t>(ge);
}

// A scale word of 0, as in a cleared attribute record, leaves the characters
// unscaled: the engine would otherwise shrink them to nothing.
// A measure of a text as the text engine takes it. Documents come from outside: a
// size, offset, spacing or indent is held to 2^24 (1677 points in ten-thousandths,
// 16777 inches in mils), so that the engine's sums of a line stay in 32 bits.
constexpr int32_t kTextMeasureMax = 1 << 24;
int32_t measure(int32_t v) { return std::clamp(v, -kTextMeasureMax, kTextMeasureMax); }

// A character scale (10000 the font's own width) is held to a hundred times.
int32_t characterScale(int32_t word) { return word ? std::clamp(word, -1000000, 1000000) : 10000; }

int countOf(Kvtext* text, int start, int end) { return end < 0 ? text->length - start : end - start; }

const NamedColor* map0(GE* ge, int entry) {
  if (ge->cmapCount < 1 || !ge->cmaps || entry < 0 || entry >= ge->cmaps[0].count) return nullptr;
  return &ge->cmaps[0].entries[entry];
}

void takeColor(GE* ge, int entry, NamedColor* c, bool* changed) {
  if (const NamedColor* e = map0(ge, entry)) {
    kvtCopyColor(e, c, nullptr);
    *changed = true;
  }
}

// One slot's colour, kind and pattern groups: the pattern word counts from 1 in a
// slot of kind 0.
void updateSlot(GE* ge, const ThingAttr* a, FillSlot* s, int fg, int bg, int type, int pattern, bool* changed) {
  if (taIsSet(*a, fg)) takeColor(ge, a->w[fg], &s->foreColor, changed);
  if (taIsSet(*a, bg)) takeColor(ge, a->w[bg], &s->backColor, changed);
  if (taIsSet(*a, type)) {
    s->patternKind = a->w[type];
    *changed = true;
  }
  if (taIsSet(*a, pattern)) {
    s->patternIndex = s->patternKind != 0 ? a->w[pattern] : a->w[pattern] - 1;
    *changed = true;
  }
}

// The attribute words' groups that belong to a run's fill.
bool updateFill(GE* ge, const ThingAttr* a, FillPattern* f) {
  bool changed = false;
  updateSlot(ge, a, &f->fill, TA_FILL_FG, TA_FILL_BG, TA_FILL_TYPE, TA_FILL_PAT, &changed);
  updateSlot(ge, a, &f->line, TA_LINE_FG, TA_LINE_BG, TA_LINE_TYPE, TA_LINE_PAT, &changed);
  auto word = [&](int k, int32_t* field) {
    if (!taIsSet(*a, k)) return;
    *field = a->w[k];
    changed = true;
  };
  word(TA_SHADOW_TYPE, &f->shadowKind);
  if (taIsSet(*a, TA_SHADOW_COLOR)) takeColor(ge, a->w[TA_SHADOW_COLOR], &f->shadowColor, &changed);
  word(TA_SHADOW_X, &f->shadowOffsetX);
  word(TA_SHADOW_Y, &f->shadowOffsetY);
  return changed;
}

// The walk over the runs that a range touches: each with its own part of the range.
template <typename Visit>
void eachRunInRange(Kvtext* text, int start, int count, Visit visit) {
  if (count <= 0 || start < 0 || start + count > text->length) return;
  TextAttr* runs = nullptr;
  int n = 0;
  if (!getTextAttrs(text, start, count, &runs, &n) || !runs) return;
  int off = 0;
  attrSegAtPos(text, start, &off);
  int runStart = start - off;
  for (int i = 0; i < n; i++) {
    const int from = runStart > start ? runStart : start;
    int to = runStart + runs[i].count;
    if (to > start + count) to = start + count;
    if (to > from) visit(&runs[i], from, to - from);
    runStart += runs[i].count;
  }
  freeTextAttrs(runs, n);
}

void thingWordsFromFill(GE* ge, ThingAttr* a, const FillPattern* fill) {
  thing holder{};
  holder.attr = *a;
  gextractAttrFromPathAttr(ge, fill, &holder);
  *a = holder.attr;
}

void characterWords(GE* ge, ThingAttr* a, const TextAttr* r) {
  if (r->fontName) a->w[TA_FONT] = GetFontIndex(ge, r->fontName);
  a->w[TA_BOLD] = r->bold;
  a->w[TA_ITALICS] = r->italic;
  a->w[TA_SIZE] = r->size;
  a->w[TA_UNDERLINE] = r->underline & 3;
  a->w[TA_THRU] = (r->attrFlags & 4) ? 1 : 0;
  a->w[TA_SUBSUP] = r->offsetY;
  a->w[TA_XYOFFS] = r->spacingX;
  if (r->fill) thingWordsFromFill(ge, a, r->fill);
}

}  // namespace

void geSetTextDefAttrs(GE* ge, const ThingAttr* a, TextAttr* out, uint32_t* mask, int withBullets, void* heap) {
  std::memset(out, 0, sizeof *out);
  out->fontName = fontNameOf(ge, a->w[TA_FONT]);
  out->bold = a->w[TA_BOLD];
  out->italic = a->w[TA_ITALICS];
  out->size = measure(a->w[TA_SIZE]);
  out->underline = a->w[TA_UNDERLINE];
  if (a->w[TA_THRU] & 1) out->attrFlags |= 4;
  out->offsetY = measure(a->w[TA_SUBSUP]);
  out->spacingX = measure(a->w[TA_XYOFFS]);
  out->textColor = packedCMYK(ge, a->w[TA_FILL_FG], 0);
  out->fill = newFill(ge, a, heap);
  *mask = kDefaultMask;
  if (withBullets) geSetBulletAttr(ge, a, out, mask, heap);
}

void geSetTextStrAttrs(GE* ge, const ThingAttr* a, TextAttr* out, uint32_t* mask, int withBullets, int directPixel,
                       void* heap) {
  geSetTextDefAttrs(ge, a, out, mask, withBullets, heap);
  out->angle = measure(a->w[TA_ANGLE]);
  out->scaleX = characterScale(a->w[TA_SCALE]);
  out->shear = measure(a->w[TA_SHEAR]);
  *mask |= kStringMask;
  if (directPixel) {
    *mask |= TA_DIRECTPIXEL;
    out->directPixel = int32_t(KvGetForegroundPixel(nullptr));
    if (out->fill) {
      out->fill->fill.patternKind = 0;
      out->fill->fill.patternIndex = 4;
    }
  }
}

void geSetBulletAttr(GE* ge, const ThingAttr* a, TextAttr* out, uint32_t* mask, void* heap) {
  *mask |= TA_BULLET | TA_INDENT;
  kvtFreeIndent(out->indent);
  kvtFreeBullet(out->bullet);
  Indent* in = kvtNewDefaultIndent(heap);
  Bullet* b = kvtNewDefaultBullet(heap);
  const int32_t* w = a->w;
  if (in) {
    in->leftIndent = measure(w[TA_PARA0 + 1]);
    in->firstIndent = measure(w[TA_PARA0]) + in->leftIndent;
    in->rightIndent = measure(w[TA_PARA0 + 2]);
    in->lineAdvance = measure(w[TA_VSPACE2]);
    in->spaceBefore = measure(w[TA_VSPACE0]) + in->lineAdvance;
    in->spaceAfter = measure(w[TA_VSPACE1]);
  }
  if (b) {
    b->showBullet = w[TA_PARA0 + 3];
    b->size = measure(w[TA_PARA0 + 4]);
    b->color = w[TA_PARA0 + 5];
    b->font = w[TA_PARA0 + 6];
    b->character = w[TA_PARA0 + 7];
    b->owner = ge;
    b->bulletData = static_cast<ThingAttr*>(txloc(heap, sizeof(ThingAttr)));
    if (b->bulletData) *b->bulletData = *a;
    b->measure = kvtBulletSize;
    b->draw = kvtBulletDraw;
  }
  out->indent = in;
  out->bullet = b;
}

void geApplyTextDefAttrs(GE* ge, thing* t, Kvtext* text, int withBullets) {
  ownText(ge, text);
  TextAttr a;
  uint32_t mask = 0;
  geSetTextDefAttrs(ge, &t->attr, &a, &mask, withBullets, text->heap);
  setDefaultTextAttrs(text, &a, mask);
  // An empty text takes its defaults now, so that the zoom and frame set next are not
  // reset by its first insertion or layout.
  if (text->length == 0) kvtDefaultText(text);
  releaseTemporaries(&a);
}

void geApplyTextSubAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int withBullets, int directPixel) {
  TextAttr a;
  uint32_t mask = 0;
  geSetTextStrAttrs(ge, &t->attr, &a, &mask, withBullets, directPixel, text->heap);
  setTextAttrs(text, &a, mask, start, count);
  releaseTemporaries(&a);
}

void geApplyTextStrAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int directPixel) {
  geApplyTextSubAttrs(ge, t, text, start, count, 1, directPixel);
}

void geApplyTextNoIndentAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int directPixel) {
  geApplyTextSubAttrs(ge, t, text, start, count, 0, directPixel);
}

void geApplyBounder(GE*, Kvtext* text, const thing* t, const TxOutline* bounder) {
  const int32_t* m = &t->attr.w[TA_MARGIN0];
  if (bounder)
    kvtSetBounder(text, bounder, m[0], m[1], m[2], m[3], nullptr, nullptr);
  else
    kvtSetBounder(text, nullptr, 0, 0, 0, 0, nullptr, nullptr);
}

void geApplyLineHeight(GE*, Kvtext* text, const thing* t) { kvtSetLineHeight(text, t->attr.w[TA_L_SPACE]); }

void geApplyFieldTransform(GE*, Kvtext* text, const thing* t) {
  TextAttr a{};
  a.angle = t->attr.w[TA_SHR_ANG1];
  a.scaleX = t->attr.w[TA_FLD_XSCALE];
  a.scaleY = t->attr.w[TA_FLD_YSCALE];
  a.shear = t->attr.w[TA_SHR_ANG0];
  kvtSetFieldTransform(text, &a, TA_ANGLE_BIT | TA_SCALEX | TA_SHEAR_BIT | TA_SCALEY);
}

void geApplyTabRulerInfo(GE*, Kvtext* text, const thing* box) {
  const auto* d = static_cast<const TextboxData*>(box->data);
  if (d) kvtSetTabInfo(text, d->tabSize, d->tabCount, d->tabs);
}

void geApplyAlignment(GE*, Kvtext* text, const thing* t) { kvtSetAlignment(text, t->attr.w[TA_HOR_JUST]); }

void tInsTextChars(GE* ge, thing* box, Kvtext* text, int directPixel) {
  const auto* d = static_cast<const TextboxData*>(box->data);
  if (!d || !d->children) return;
  int at = 0;
  for (int i = 0; i < d->childCount; i++) {
    thing* c = d->children[i];
    if (!c || c->kind != TEXT || !c->data) continue;
    const auto* td = static_cast<const TextData*>(c->data);
    if (!td->chars || td->length <= 0) continue;
    if (!insChars(text, td->chars, at, td->length)) continue;
    geApplyTextStrAttrs(ge, c, text, at, td->length, directPixel);
    at += td->length;
  }
}

void tInitTextAttrs(GE* ge, thing* box, Kvtext* text, int directPixel) {
  geApplyTextDefAttrs(ge, box, text, 1);
  tInsTextChars(ge, box, text, directPixel);
}

void geSetCharAttr(GE* ge, Kvtext* text, int start, int end, const ThingAttr* a) {
  const int count = countOf(text, start, end);
  if (count <= 0) return;
  TextAttr ch{};
  uint32_t mask = 0;
  auto take = [&](int word, uint32_t bit, int32_t* field) {
    if (!taIsSet(*a, word)) return;
    *field = a->w[word];
    mask |= bit;
  };
  if (taIsSet(*a, TA_FONT)) {
    ch.fontName = fontNameOf(ge, a->w[TA_FONT]);
    mask |= TA_NAME;
  }
  take(TA_SIZE, TA_SIZE_BIT, &ch.size);
  take(TA_BOLD, TA_BOLD_BIT, &ch.bold);
  take(TA_ITALICS, TA_ITALIC_BIT, &ch.italic);
  take(TA_UNDERLINE, TA_UNDERLINE_BIT, &ch.underline);
  if (taIsSet(*a, TA_THRU)) {
    if (a->w[TA_THRU] & 1) ch.attrFlags |= 4;
    mask |= TA_STRIKE;
  }
  take(TA_SCALE, TA_SCALEX, &ch.scaleX);
  ch.scaleX = characterScale(ch.scaleX);
  take(TA_SHEAR, TA_SHEAR_BIT, &ch.shear);
  take(TA_ANGLE, TA_ANGLE_BIT, &ch.angle);
  take(TA_XYOFFS, TA_SPACINGX, &ch.spacingX);
  take(TA_SUBSUP, TA_OFFSETY, &ch.offsetY);
  if (taIsSet(*a, TA_FILL_FG)) {
    ch.textColor = packedCMYK(ge, a->w[TA_FILL_FG], 0);
    mask |= TA_TEXTCOLOR;
  }
  if (mask) setTextAttrs(text, &ch, mask, start, count);
  eachRunInRange(text, start, count, [&](TextAttr* run, int from, int n) {
    // A run without a fill starts from an empty one.
    if (!run->fill) run->fill = kvtNewFillPattern(text->heap);
    if (run->fill && updateFill(ge, a, run->fill)) setTextAttrs(text, run, TA_FILL, from, n);
  });
}

int geSetIndentAttr(GE*, Kvtext* text, int start, int end, const ThingAttr* a) {
  bool any = false;
  for (int k : kIndentWords)
    any = any || taIsSet(*a, k);
  if (!any) return 0;
  const int32_t* w = a->w;
  eachRunInRange(text, start, countOf(text, start, end), [&](TextAttr* run, int from, int n) {
    if (!run->indent) run->indent = kvtNewDefaultIndent(text->heap);
    Indent* in = run->indent;
    if (!in) return;
    if (taIsSet(*a, TA_PARA0 + 1)) in->leftIndent = w[TA_PARA0 + 1];
    if (taIsSet(*a, TA_PARA0)) in->firstIndent = w[TA_PARA0] + in->leftIndent;
    if (taIsSet(*a, TA_PARA0 + 2)) in->rightIndent = w[TA_PARA0 + 2];
    if (taIsSet(*a, TA_VSPACE2)) {
      in->spaceBefore = in->spaceBefore - in->lineAdvance + w[TA_VSPACE2];
      in->lineAdvance = w[TA_VSPACE2];
    }
    if (taIsSet(*a, TA_VSPACE0)) in->spaceBefore = w[TA_VSPACE0] + in->lineAdvance;
    if (taIsSet(*a, TA_VSPACE1)) in->spaceAfter = w[TA_VSPACE1];
    setTextAttrs(text, run, TA_BULLET | TA_INDENT, from, n);
  });
  return 0;
}

void geUpdateDefAttrFromTextAtts(GE* ge, Kvtext* text, thing* t) {
  int32_t* w = t->attr.w;
  w[TA_L_SPACE] = text->lineHeight;
  w[TA_MARGIN0] = text->leftMargin;
  w[TA_MARGIN0 + 1] = text->rightMargin;
  w[TA_MARGIN0 + 2] = text->topMargin;
  w[TA_MARGIN0 + 3] = text->bottomMargin;
  TextAttr* d = nullptr;
  if (kvtGetDefTextAttr(text, &d) && d) {
    characterWords(ge, &t->attr, d);
    freeTextAttr(d);
    txfree(d);
  }
  TextAttr f{};
  kvtGetFieldTransform(text, &f);
  w[TA_SHR_ANG1] = f.angle;
  w[TA_FLD_XSCALE] = f.scaleX;
  w[TA_FLD_YSCALE] = f.scaleY;
  w[TA_SHR_ANG0] = f.shear;
  w[TA_HOR_JUST] = kvtGetAlignment(text);
}

void geUpdateAttrFromTextAtts(GE* ge, ThingAttr* a, const TextAttr* r) {
  characterWords(ge, a, r);
  int32_t* w = a->w;
  w[TA_ANGLE] = r->angle;
  w[TA_SCALE] = r->scaleX;
  w[TA_SHEAR] = r->shear;
  const int32_t* def = ge->defAttr.w;
  if (const Indent* in = r->indent) {
    w[TA_PARA0] = in->firstIndent - in->leftIndent;
    w[TA_PARA0 + 1] = in->leftIndent;
    w[TA_PARA0 + 2] = in->rightIndent;
    w[TA_VSPACE0] = in->spaceBefore - in->lineAdvance;
    w[TA_VSPACE1] = in->spaceAfter;
    w[TA_VSPACE2] = in->lineAdvance;
  } else {
    for (int k : kIndentWords)
      w[k] = def[k];
  }
  const Bullet* b = r->bullet ? r->bullet : r->indent ? r->indent->bullet : nullptr;
  if (b) {
    w[TA_PARA0 + 3] = b->showBullet;
    w[TA_PARA0 + 4] = b->size;
    w[TA_PARA0 + 5] = b->color;
    w[TA_PARA0 + 6] = b->font;
    w[TA_PARA0 + 7] = b->character;
  } else {
    for (int k = TA_PARA0 + 3; k <= TA_PARA0 + 7; k++) w[k] = def[k];
  }
}
