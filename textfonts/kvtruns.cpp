// Attribute runs: the public TextAttr record turned into run values and back, the
// text's default attributes, the split-change-merge of a range, look-ups by
// position, and the paragraph queries on a run's bullet. A change of attributes
// that can alter letterforms drops the caches of the run and of its characters.
#include <cstdlib>
#include <cstring>

#include "kvtext.h"

// Stays null until txAttDefaults first needs it and puts "Times" here. A value set before that is
// kept, and each run takes its own copy of the name.
const char* kvDefaultSerifFont = nullptr;

namespace {

bool has(uint32_t mask, uint32_t bit) { return (mask & bit) != 0; }

char* dup(const char* s) { return s ? kvStrdup(s) : nullptr; }

// The old string is freed before the new one is copied, so value must not point into *slot.
void replaceName(char** slot, const char* value) {
  std::free(*slot);
  *slot = dup(value);
}

// The copy belongs to the caller. A null source gives null, and so does a duplication that leaves
// f unset.
FillPattern* dupFill(const FillPattern* src, void* context) {
  if (!src) return nullptr;
  FillPattern* f = nullptr;
  kvtDuplicateFillPattern(src, &f, context);
  return f;
}

Indent* dupIndent(const Indent* src, void* context) {
  if (!src) return nullptr;
  Indent* i = kvtNewDefaultIndent(context);
  kvtCopyIndent(src, i, context);
  return i;
}

Bullet* dupBullet(const Bullet* src, void* context) {
  if (!src) return nullptr;
  Bullet* b = kvtNewDefaultBullet(context);
  kvtCopyBullet(src, b, context);
  return b;
}

DropShadow* dupShadow(const DropShadow* src, void* context) {
  if (!src) return nullptr;
  auto* d = static_cast<DropShadow*>(txloc(context, sizeof(DropShadow)));
  if (!d) return nullptr;
  // Cleared first, so that any field kvtCopyDropShadow does not write is zero.
  std::memset(d, 0, sizeof *d);
  kvtCopyDropShadow(src, d, context);
  return d;
}

Bullet* bulletOf(const Indent* i) { return i ? i->bullet : nullptr; }

// An indent whose bullet is switched off counts the same as a run with no bullet.
bool showsBullet(const TxAttr* run) { return run && run->indent && run->indent->bullet && run->indent->bullet->showBullet; }

// Two nulls are equal, but a null differs from an empty string.
int differingStrings(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!a || !b) return 1;
  return std::strcmp(a, b) != 0;
}

// Only what defines the bullet is compared. The results of measuring (metric0, metric1, width,
// height) and bulletFlags are left out, so bullets that differ only there count as equal.
int differingBullets(const Bullet* a, const Bullet* b) {
  if (!a && !b) return 0;
  if (!a || !b) return 1;
  return a->offsetX != b->offsetX || a->offsetY != b->offsetY || a->showBullet != b->showBullet ||
         a->color != b->color || a->size != b->size || a->font != b->font || a->character != b->character ||
         a->measure != b->measure || a->draw != b->draw;
}

// The bullet is part of the comparison, so a change of bullet alone also makes the indents differ.
int differingIndents(const Indent* a, const Indent* b) {
  if (!a && !b) return 0;
  if (!a || !b) return 1;
  if (a->firstIndent != b->firstIndent || a->leftIndent != b->leftIndent || a->rightIndent != b->rightIndent ||
      a->spaceBefore != b->spaceBefore || a->lineAdvance != b->lineAdvance || a->spaceAfter != b->spaceAfter)
    return 1;
  return differingBullets(a->bullet, b->bullet);
}

// The measure hook is optional. Its results are stored in the bullet itself, so it has to run
// again when the bullet is replaced or the size it was measured for changes.
void callMeasure(TxAttr* run, int32_t size) {
  Bullet* b = bulletOf(run->indent);
  if (b && b->measure) b->measure(run->indent, size, &b->metric0, &b->metric1, &b->width, &b->height);
}

int runIndex(const Kvtext* text, const TxAttr* run) { return run ? int(run - text->runs) : -1; }

// Mode 1 asks whether the run goes on after pos, any other mode whether it begins before pos. In a
// run of 5, offset 4 needs no split in mode 1 and offset 0 needs none in mode 2.
bool needSplit(const Kvtext* text, int pos, int mode) {
  int off = 0;
  const TxAttr* run = attrSegAtPos(text, pos, &off);
  if (!run) return false;
  return mode == 1 ? off != run->count - 1 : off != 0;
}

}  // namespace

int affectsLetterforms(uint32_t mask) { return (mask & kLetterformMask) != 0; }
int affectsFontName(uint32_t mask) { return (mask & kFontNameMask) != 0; }

// The record is cleared without freeing anything, so it must not own strings or other parts when
// it comes in. Afterwards it owns its font name and has to be given to tossTxAttr. The result is
// the mask of the hard defaults.
uint32_t txAttDefaults(TxAttr* run) {
  std::memset(run, 0, sizeof *run);
  if (!kvDefaultSerifFont) kvDefaultSerifFont = "Times";
  run->fontName = kvStrdup(kvDefaultSerifFont);
  run->pointSize = 12.0f;
  // size holds the point size times 10000, so 12.0 is stored as 120000. The two must be changed
  // together, because attrChange compares pointSize while bullets are measured with size.
  run->size = 120000;
  run->lineColor = 255;
  run->textColor = 255;
  run->charXform = {1, 0, 10000, 10000, 0};
  defaultTransform(&run->zoomedXform);
  return kHardDefaultMask;
}

// Frees what the run owns but not the record itself, which may be a local or an element of the run
// array. The pointers are cleared so that a second call, or a copy into the record, finds nothing
// left to free.
void tossTxAttr(TxAttr* run) {
  if (!run) return;
  kvtFreeFillPattern(run->fill);
  kvtFreeFillPattern(run->backFill);
  std::free(run->screenFontName);
  std::free(run->fontName);
  std::free(run->fontFullName);
  kvtFreeIndent(run->indent);
  kvtFreeDropShadow(run->dropShadow);
  run->fill = run->backFill = nullptr;
  run->screenFontName = run->fontName = run->fontFullName = nullptr;
  run->indent = nullptr;
  run->dropShadow = nullptr;
}

void copyTxAttr(TxAttr* dst, const TxAttr* src, void* context) {
  // The destination's old parts are freed first, so it must be either zeroed or a valid run, and
  // it must not be the source.
  tossTxAttr(dst);
  *dst = *src;
  // The assignment above left dst pointing at the source's strings, fills, indent and shadow. Each
  // is replaced by a copy, or both runs would free the same memory. Pointers not replaced here,
  // such as targetMetrics, stay shared.
  dst->fontName = dup(src->fontName);
  dst->fontFullName = dup(src->fontFullName);
  dst->screenFontName = dup(src->screenFontName);
  dst->fill = dupFill(src->fill, context);
  dst->backFill = dupFill(src->backFill, context);
  dst->indent = dupIndent(src->indent, context);
  dst->dropShadow = dupShadow(src->dropShadow, context);
}

TxAttr* attrSegAtPos(const Kvtext* text, int pos, int* offset) {
  *offset = 0;
  // Null is returned only when there are no runs; with runs present every position yields one.
  // Negative positions give the first run, and positions past the end are treated as the end.
  if (!text || !text->runs || text->runCount < 1) return nullptr;
  if (pos < 0 || text->length == 0) return text->runs;
  if (pos > text->length) pos = text->length;
  // The run sought is the first that reaches past pos or ends the text. Look-ups
  // mostly go forward through a text, so each starts from the run the last one
  // found, stepping back while the run before it is already the one: a pass over
  // a text's runs stays linear in their number.
  int i = 0, s = 0;
  // The hint is believed when the array address matches and the index is in range, which does not
  // reveal runs changed in place. Code that inserts, removes or resizes runs must therefore call
  // kvtMoveRunHint or kvtForgetRunHint.
  if (text->hintRuns == text->runs && text->hintRun >= 0 && text->hintRun < text->runCount) {
    i = text->hintRun;
    s = text->hintStart;
  }
  while (i > 0 && (s > pos || s >= text->length)) s -= text->runs[--i].count;
  // The hint is stored in the text even though the text is passed as const, so a look-up is not a
  // pure read.
  auto found = [&](int index, int start) {
    text->hintRuns = text->runs;
    text->hintRun = index;
    text->hintStart = start;
    return &text->runs[index];
  };
  for (; i < text->runCount; i++) {
    const int count = text->runs[i].count;
    if (s + count > pos) {
      *offset = pos - s;
      return found(i, s);
    }
    // This run ends the text without holding pos, so the offset stays 0. With runs of 4 and 6 in a
    // text of 10, position 5 gives the second run at offset 1, and position 10 gives the second
    // run at offset 0.
    if (s + count >= text->length) return found(i, s);
    s += count;
  }
  // Reached when the runs together cover less than the text's length. The last run stands in, and
  // the hint is left alone.
  return &text->runs[text->runCount - 1];
}

// A position takes its attributes from the character before it; at the start of the text it takes
// those of the first run.
TxAttr* inheritedAttr(const Kvtext* text, int pos) {
  int off;
  return attrSegAtPos(text, pos > 0 ? pos - 1 : pos, &off);
}

// Returns the one-based number of the run at index and hands out the run. If the index lies beyond
// the text, run stays null and the result is the number of runs needed to cover the length: runs
// of 4 and 6 over 10 characters give 2 for index 5.
int segCount(const Kvtext* text, int index, TxAttr** run) {
  *run = nullptr;
  if (!text || text->length == 0 || !text->runs) return 0;
  int remaining = text->length;
  for (int i = 0; i < text->runCount; i++) {
    if (i == index) {
      *run = &text->runs[i];
      return i + 1;
    }
    remaining -= text->runs[i].count;
    if (remaining < 1) return i + 1;
  }
  return text->runCount;
}

// Only fields named in mask are written, so run must be initialised beforehand. base serves solely
// as the source of a size for measuring the bullet when the mask brings none.
void copyInTextAttr(const TextAttr* attr, TxAttr* run, const TxAttr* base, uint32_t mask, void* context) {
  // A null name, fill or back fill leaves the run's value as it was, even with its bit set. Indent
  // and drop shadow behave differently: there null removes what the run had.
  if (has(mask, TA_NAME) && attr->fontName) replaceName(&run->fontName, attr->fontName);
  if (has(mask, TA_FILL) && attr->fill) {
    kvtFreeFillPattern(run->fill);
    run->fill = dupFill(attr->fill, context);
  }
  if (has(mask, TA_BACKFILL) && attr->backFill) {
    kvtFreeFillPattern(run->backFill);
    run->backFill = dupFill(attr->backFill, context);
  }
  if (has(mask, TA_BOLD_BIT)) run->bold = attr->bold;
  if (has(mask, TA_ITALIC_BIT)) run->italic = attr->italic;
  if (has(mask, TA_SIZE_BIT)) {
    run->size = attr->size;
    // Keeps the two sizes in step: a size of 105000 gives 10.5 points.
    run->pointSize = float(attr->size / 10000.0);
  }
  if (has(mask, TA_UNDERLINE_BIT)) run->underline = attr->underline;
  if (has(mask, TA_STRIKE)) {
    // The public record carries strike-through as the value 4 in attrFlags; copyOutTextAttr writes
    // it back the same way.
    if (attr->attrFlags & 4) run->runFlags |= kRunStrikeThrough;
    else run->runFlags &= ~kRunStrikeThrough;
  }
  if (has(mask, TA_OFFSETX)) run->offsetX = attr->offsetX;
  if (has(mask, TA_OFFSETY)) run->offsetY = attr->offsetY;
  if (has(mask, TA_SPACINGX)) run->spacingX = attr->spacingX;
  if (has(mask, TA_SPACINGY)) run->spacingY = attr->spacingY;
  if (has(mask, TA_CODEPAIR)) {
    run->codePair[0] = attr->codePair[0];
    run->codePair[1] = attr->codePair[1];
  }
  // The zoomed transform is reset whatever the mask says. Each change to charXform below then
  // clears kSxrtComputed, since a transform worked out earlier no longer matches.
  defaultTransform(&run->zoomedXform);
  if (has(mask, TA_ANGLE_BIT)) run->charXform.angle = attr->angle, run->zoomedXform.flags &= ~kSxrtComputed;
  if (has(mask, TA_SCALEX)) run->charXform.scaleX = attr->scaleX, run->zoomedXform.flags &= ~kSxrtComputed;
  if (has(mask, TA_SCALEY)) run->charXform.scaleY = attr->scaleY, run->zoomedXform.flags &= ~kSxrtComputed;
  if (has(mask, TA_SHEAR_BIT)) run->charXform.shear = attr->shear, run->zoomedXform.flags &= ~kSxrtComputed;
  if (has(mask, TA_TEXTCOLOR)) run->textColor = attr->textColor;
  if (has(mask, TA_BACKCOLOR)) run->backColor = attr->backColor;
  if (has(mask, TA_DIRECTPIXEL)) {
    run->directPixel = attr->directPixel;
    run->runFlags |= kRunDirectPixel;
  }
  if (has(mask, TA_LINECOLOR)) run->lineColor = attr->lineColor;
  if (has(mask, TA_LINEBACKCOLOR)) run->lineBackColor = attr->lineBackColor;
  if (has(mask, TA_INDENT)) {
    kvtFreeIndent(run->indent);
    run->indent = dupIndent(attr->indent, context);
  }
  // This has to follow the indent step, which may have just replaced the indent that holds the
  // bullet. The old bullet goes first, so a set bit with no bullet given removes it.
  if (has(mask, TA_BULLET)) {
    if (run->indent) {
      kvtFreeBullet(run->indent->bullet);
      run->indent->bullet = nullptr;
    }
    // A bullet given directly wins over one that hangs on the given indent.
    const Bullet* b = attr->bullet ? attr->bullet : bulletOf(attr->indent);
    if (b) {
      if (!run->indent) run->indent = kvtNewDefaultIndent(context);
      if (run->indent) run->indent->bullet = dupBullet(b, context);
    }
    // The run being filled often starts out zeroed, so its own size counts only if this call set
    // it; otherwise the bullet is measured at the size of base.
    callMeasure(run, has(mask, TA_SIZE_BIT) ? run->size : base->size);
  }
  if (has(mask, TA_DROPSHADOW)) {
    kvtFreeDropShadow(run->dropShadow);
    run->dropShadow = dupShadow(attr->dropShadow, context);
  }
}

// The reverse of copyInTextAttr. Owned parts already in attr are freed before being replaced, so
// attr must be zeroed or valid. A part the run lacks leaves attr's old one in place, so only a
// zeroed record comes out as a true picture of the run.
void copyOutTextAttr(TextAttr* attr, const TxAttr* run, uint32_t mask, void* context) {
  if (has(mask, TA_NAME) && run->fontName) replaceName(&attr->fontName, run->fontName);
  if (has(mask, TA_FILL) && run->fill) {
    kvtFreeFillPattern(attr->fill);
    attr->fill = dupFill(run->fill, context);
  }
  if (has(mask, TA_BACKFILL) && run->backFill) {
    kvtFreeFillPattern(attr->backFill);
    attr->backFill = dupFill(run->backFill, context);
  }
  if (has(mask, TA_BOLD_BIT)) attr->bold = run->bold;
  if (has(mask, TA_ITALIC_BIT)) attr->italic = run->italic;
  if (has(mask, TA_SIZE_BIT)) attr->size = run->size;
  if (has(mask, TA_UNDERLINE_BIT)) attr->underline = run->underline;
  if (has(mask, TA_STRIKE)) {
    if (run->runFlags & kRunStrikeThrough) attr->attrFlags |= 4;
    else attr->attrFlags &= ~4u;
  }
  if (has(mask, TA_OFFSETX)) attr->offsetX = run->offsetX;
  if (has(mask, TA_OFFSETY)) attr->offsetY = run->offsetY;
  if (has(mask, TA_SPACINGX)) attr->spacingX = run->spacingX;
  if (has(mask, TA_SPACINGY)) attr->spacingY = run->spacingY;
  if (has(mask, TA_CODEPAIR)) {
    attr->codePair[0] = run->codePair[0];
    attr->codePair[1] = run->codePair[1];
  }
  if (has(mask, TA_ANGLE_BIT)) attr->angle = run->charXform.angle;
  if (has(mask, TA_SCALEX)) attr->scaleX = run->charXform.scaleX;
  if (has(mask, TA_SCALEY)) attr->scaleY = run->charXform.scaleY;
  if (has(mask, TA_SHEAR_BIT)) attr->shear = run->charXform.shear;
  if (has(mask, TA_TEXTCOLOR)) attr->textColor = run->textColor;
  if (has(mask, TA_BACKCOLOR)) attr->backColor = run->backColor;
  if (has(mask, TA_LINECOLOR)) attr->lineColor = run->lineColor;
  if (has(mask, TA_LINEBACKCOLOR)) attr->lineBackColor = run->lineBackColor;
  if (has(mask, TA_DIRECTPIXEL)) {
    attr->directPixel = run->directPixel;
    attr->attrFlags |= 2;
  }
  if (has(mask, TA_INDENT) && run->indent) {
    kvtFreeIndent(attr->indent);
    attr->indent = dupIndent(run->indent, context);
  }
  // The bullet lives inside the run's indent, but the public record gets a copy of its own, which
  // freeTextAttr frees separately from attr->indent.
  if (has(mask, TA_BULLET) && bulletOf(run->indent)) {
    kvtFreeBullet(attr->bullet);
    attr->bullet = dupBullet(run->indent->bullet, context);
  }
  if (has(mask, TA_DROPSHADOW) && run->dropShadow) {
    kvtFreeDropShadow(attr->dropShadow);
    attr->dropShadow = dupShadow(run->dropShadow, context);
  }
}

// Builds a complete run: each field comes from given where its bit is set and from base elsewhere.
// out is emptied first, so it must be initialised and must be neither given nor base.
void foldDefaults(uint32_t mask, const TxAttr* given, const TxAttr* base, TxAttr* out, void* context) {
  tossTxAttr(out);
  *out = *base;
  // After the plain copy these pointers still belong to base, so they are cleared before anything
  // can free them. The full and screen font names stay null, because they would belong to base's
  // choice of font and not to the folded one.
  out->fontName = out->fontFullName = out->screenFontName = nullptr;
  out->fill = out->backFill = nullptr;
  out->indent = nullptr;
  out->dropShadow = nullptr;
  auto pick = [&](uint32_t bit) { return has(mask, bit) ? given : base; };
  out->fontName = dup(pick(TA_NAME)->fontName);
  out->fill = dupFill(pick(TA_FILL)->fill, context);
  out->backFill = dupFill(pick(TA_BACKFILL)->backFill, context);
  out->bold = pick(TA_BOLD_BIT)->bold;
  out->italic = pick(TA_ITALIC_BIT)->italic;
  out->size = pick(TA_SIZE_BIT)->size;
  out->pointSize = pick(TA_SIZE_BIT)->pointSize;
  out->underline = pick(TA_UNDERLINE_BIT)->underline;
  // Strike-through follows its bit. The direct-pixel flag is not inherited from base: it is set
  // only when the mask asks for it, and directPixel is 0 otherwise.
  out->runFlags = (base->runFlags & ~(kRunStrikeThrough | kRunDirectPixel)) |
                  (pick(TA_STRIKE)->runFlags & kRunStrikeThrough);
  out->offsetX = pick(TA_OFFSETX)->offsetX;
  out->offsetY = pick(TA_OFFSETY)->offsetY;
  out->spacingX = pick(TA_SPACINGX)->spacingX;
  out->spacingY = pick(TA_SPACINGY)->spacingY;
  out->codePair[0] = pick(TA_CODEPAIR)->codePair[0];
  out->codePair[1] = pick(TA_CODEPAIR)->codePair[1];
  out->textColor = pick(TA_TEXTCOLOR)->textColor;
  out->backColor = pick(TA_BACKCOLOR)->backColor;
  out->lineColor = pick(TA_LINECOLOR)->lineColor;
  out->lineBackColor = pick(TA_LINEBACKCOLOR)->lineBackColor;
  if (has(mask, TA_DIRECTPIXEL)) {
    out->directPixel = given->directPixel;
    out->runFlags |= kRunDirectPixel;
  } else {
    out->directPixel = 0;
  }
  // The four parts of the transform are picked one by one through member pointers, so an angle can
  // come from given while the scales stay those of base.
  struct {
    uint32_t bit;
    int32_t TxXform::*field;
  } const xf[] = {{TA_ANGLE_BIT, &TxXform::angle}, {TA_SCALEX, &TxXform::scaleX}, {TA_SCALEY, &TxXform::scaleY},
                  {TA_SHEAR_BIT, &TxXform::shear}};
  for (const auto& f : xf) {
    out->charXform.*f.field = pick(f.bit)->charXform.*f.field;
    if (has(mask, f.bit)) out->zoomedXform.flags &= ~kSxrtComputed;
  }
  out->indent = dupIndent(pick(TA_INDENT)->indent, context);
  // Indent and bullet have separate bits but share one structure. With TA_INDENT set and TA_BULLET
  // clear, the result has the given indent carrying base's bullet, so the bullet is settled after
  // the indent has been copied.
  const Bullet* b = bulletOf(has(mask, TA_BULLET) ? given->indent : base->indent);
  if (b) {
    if (!out->indent) out->indent = kvtNewDefaultIndent(context);
    if (out->indent) {
      kvtFreeBullet(out->indent->bullet);
      out->indent->bullet = dupBullet(b, context);
    }
  } else if (out->indent) {
    // The chosen side has no bullet, so one that arrived with the indent must not survive.
    kvtFreeBullet(out->indent->bullet);
    out->indent->bullet = nullptr;
  }
  out->dropShadow = dupShadow(pick(TA_DROPSHADOW)->dropShadow, context);
}

// A fill or drop shadow on either side always counts as a change: they are never
// compared field by field.
int attrChange(TxAttr* run, const TxAttr* next, uint32_t mask, int apply, void* context) {
  // With apply at 0 this is a trial: the first difference returns 1 before any field is written.
  // Otherwise every differing field named in mask is copied from next, and the result tells
  // whether there was one.
  int changed = 0;
// The macro returns from attrChange itself in a trial, so tests placed after it are reached only
// if everything before them was equal or has been applied.
#define KVT_CHANGE(cond, action) \
  if (cond) {                    \
    if (!apply) return 1;        \
    action;                      \
    changed = 1;                 \
  }
  KVT_CHANGE(has(mask, TA_NAME) && differingStrings(run->fontName, next->fontName),
             replaceName(&run->fontName, next->fontName))
  KVT_CHANGE(has(mask, TA_FILL) && (run->fill || next->fill), kvtFreeFillPattern(run->fill); run->fill = dupFill(next->fill, context))
  KVT_CHANGE(has(mask, TA_BACKFILL) && (run->backFill || next->backFill),
             kvtFreeFillPattern(run->backFill); run->backFill = dupFill(next->backFill, context))
  KVT_CHANGE(has(mask, TA_BOLD_BIT) && run->bold != next->bold, run->bold = next->bold)
  KVT_CHANGE(has(mask, TA_ITALIC_BIT) && run->italic != next->italic, run->italic = next->italic)
  KVT_CHANGE(has(mask, TA_SIZE_BIT) && run->pointSize != next->pointSize,
             run->pointSize = next->pointSize; run->size = next->size)
  KVT_CHANGE(has(mask, TA_UNDERLINE_BIT) && run->underline != next->underline, run->underline = next->underline)
  KVT_CHANGE(has(mask, TA_STRIKE) && (run->runFlags & kRunStrikeThrough) != (next->runFlags & kRunStrikeThrough),
             run->runFlags = (run->runFlags & ~kRunStrikeThrough) | (next->runFlags & kRunStrikeThrough))
  KVT_CHANGE(has(mask, TA_OFFSETX) && run->offsetX != next->offsetX, run->offsetX = next->offsetX)
  KVT_CHANGE(has(mask, TA_OFFSETY) && run->offsetY != next->offsetY, run->offsetY = next->offsetY)
  KVT_CHANGE(has(mask, TA_SPACINGX) && run->spacingX != next->spacingX, run->spacingX = next->spacingX)
  KVT_CHANGE(has(mask, TA_SPACINGY) && run->spacingY != next->spacingY, run->spacingY = next->spacingY)
  if (has(mask, TA_CODEPAIR)) {
    // The order within the pair does not matter, and a zero in next never counts. A run with {1,
    // 2} is unchanged by {2, 1}, while {3, 0} replaces both values. After a replacement the second
    // pass finds its value already present.
    for (int k = 0; k < 2; k++) {
      const uint16_t c = next->codePair[k];
      KVT_CHANGE(c && c != run->codePair[0] && c != run->codePair[1],
                 run->codePair[0] = next->codePair[0];
                 run->codePair[1] = next->codePair[1])
    }
  }
  KVT_CHANGE(has(mask, TA_ANGLE_BIT) && run->charXform.angle != next->charXform.angle,
             run->charXform.angle = next->charXform.angle; run->zoomedXform.flags &= ~kSxrtComputed)
  KVT_CHANGE(has(mask, TA_SCALEX) && run->charXform.scaleX != next->charXform.scaleX,
             run->charXform.scaleX = next->charXform.scaleX; run->zoomedXform.flags &= ~kSxrtComputed)
  KVT_CHANGE(has(mask, TA_SCALEY) && run->charXform.scaleY != next->charXform.scaleY,
             run->charXform.scaleY = next->charXform.scaleY; run->zoomedXform.flags &= ~kSxrtComputed)
  KVT_CHANGE(has(mask, TA_SHEAR_BIT) && run->charXform.shear != next->charXform.shear,
             run->charXform.shear = next->charXform.shear; run->zoomedXform.flags &= ~kSxrtComputed)
  KVT_CHANGE(has(mask, TA_TEXTCOLOR) && run->textColor != next->textColor, run->textColor = next->textColor)
  KVT_CHANGE(has(mask, TA_BACKCOLOR) && run->backColor != next->backColor, run->backColor = next->backColor)
  KVT_CHANGE(has(mask, TA_LINECOLOR) && run->lineColor != next->lineColor, run->lineColor = next->lineColor)
  KVT_CHANGE(has(mask, TA_LINEBACKCOLOR) && run->lineBackColor != next->lineBackColor,
             run->lineBackColor = next->lineBackColor)
  if (has(mask, TA_DIRECTPIXEL)) {
    const bool a = run->runFlags & kRunDirectPixel, b = next->runFlags & kRunDirectPixel;
    // The pixel matters only while the flag is on; two runs without the flag are equal whatever
    // directPixel holds.
    KVT_CHANGE(a != b || (a && run->directPixel != next->directPixel),
               run->runFlags = (run->runFlags & ~kRunDirectPixel) | (next->runFlags & kRunDirectPixel);
               run->directPixel = b ? next->directPixel : 0)
  }
  KVT_CHANGE(has(mask, TA_INDENT) && differingIndents(run->indent, next->indent), {
    if (next->indent) {
      // A run without an indent gets a default one to copy into, while an existing indent is
      // overwritten in place. The bullet test further down then sees the indent as it stands after
      // this step.
      if (!run->indent) run->indent = kvtNewDefaultIndent(context);
      if (run->indent) kvtCopyIndent(next->indent, run->indent, context);
    } else {
      kvtFreeIndent(run->indent);
      run->indent = nullptr;
    }
  })
  KVT_CHANGE(has(mask, TA_BULLET) && differingBullets(bulletOf(run->indent), bulletOf(next->indent)), {
    if (const Bullet* nb = bulletOf(next->indent)) {
      if (!run->indent) run->indent = kvtNewDefaultIndent(context);
      if (run->indent) {
        if (!run->indent->bullet) run->indent->bullet = kvtNewDefaultBullet(context);
        if (run->indent->bullet) {
          kvtCopyBullet(nb, run->indent->bullet, context);
          run->indent->bullet->bulletFlags |= 1;
        }
      }
    } else if (run->indent) {
      kvtFreeBullet(run->indent->bullet);
      run->indent->bullet = nullptr;
    }
  })
  KVT_CHANGE(has(mask, TA_DROPSHADOW) && (run->dropShadow || next->dropShadow),
             kvtFreeDropShadow(run->dropShadow); run->dropShadow = dupShadow(next->dropShadow, context))
#undef KVT_CHANGE
  if (affectsLetterforms(mask)) {
    // These names are derived from the attributes and go by the mask, not by changed. This point
    // is also reached by a trial that finds no difference, so such a call can drop the cached
    // names as well.
    std::free(run->screenFontName);
    run->screenFontName = nullptr;
  }
  if (affectsFontName(mask)) {
    std::free(run->fontFullName);
    run->fontFullName = nullptr;
  }
  return changed;
}

void fieldDefaults(Kvtext* text) {
  text->zoomX = text->zoomY = 1000;
  // Sets bit 1 of the flags and keeps the other bits that were there.
  text->fieldXform = {text->fieldXform.flags | 1, 0, 10000, 10000, 0};
}

// The per-character records go with the characters, so that none is left behind
// past the new length.
void kvtDefaultText(Kvtext* text) {
  txfree(text->chars);
  text->chars = nullptr;
  text->charCapacity = 0;
  // The loop needs the old length to reach every record, which is why length is set to 0 only near
  // the end.
  for (int i = 0; i < text->length && text->perChars; i++) tossPerChar(&text->perChars[i]);
  txfree(text->perChars);
  text->perChars = nullptr;
  text->perCharCapacity = 0;
  for (int i = 0; i < text->runCount; i++) tossTxAttr(&text->runs[i]);
  // The run array may be kept at the same address, so a stale hint would still look valid.
  kvtForgetRunHint(text);
  text->runCount = 0;
  TxAttr first{};
  if (text->defaultAttr) copyTxAttr(&first, text->defaultAttr, text->heap);
  else txAttDefaults(&first);
  first.count = 0;
  if (!text->runs || text->runCapacity < 1) {
    // Room for six runs is made when there is no array yet. If that fails, the text is left with
    // no runs and kAttrsReady is not set here; setTextAttrs checks runCount for this case.
    auto* runs = static_cast<TxAttr*>(retxloc(text->heap, text->runs, sizeof(TxAttr) * 6));
    if (!runs) {
      tossTxAttr(&first);
      return;
    }
    text->runs = runs;
    text->runCapacity = 6;
  }
  // The plain copy hands over ownership of the strings and other parts, so first must not be
  // tossed after it.
  text->runs[0] = first;
  text->runCount = 1;
  fieldDefaults(text);
  text->length = 0;
  text->stateFlags |= kAttrsReady;
}

// Puts a copy covering the characters before pos in front of the run, which keeps the rest: a run
// of 10 split at offset 4 becomes 4 and 6. At offset 0 this would make an empty run, so callers
// ask needSplit first.
int doSplit(Kvtext* text, int pos) {
  int off = 0;
  TxAttr* run = attrSegAtPos(text, pos, &off);
  if (!run) return 0;
  const int at = runIndex(text, run);
  TxAttr copy{};
  copyTxAttr(&copy, run, text->heap);
  copy.count = off;
  // The insertion may move the array, so the run pointer from the look-up is not used after it;
  // the index is.
  void* array = text->runs;
  if (!insertItems(kItemRun, at, &copy, 1, &array, text->runCount, &text->runCapacity, text->heap)) {
    tossTxAttr(&copy);
    return 0;
  }
  // The old address is kept because the hint records which array it was taken from.
  const TxAttr* before = text->runs;
  text->runs = static_cast<TxAttr*>(array);
  text->runCount++;
  text->runs[at + 1].count -= off;
  // The split run keeps its start; the ones after it move up one.
  kvtMoveRunHint(text, before, at, 1, 0);
  return 1;
}

namespace {

// Removes a run whose characters the run after it has taken over (or an empty one).
int deleteRun(Kvtext* text, int at) {
  void* array = text->runs;
  const TxAttr* before = text->runs;
  // The count and the hint are read before the deletion, which shifts the following runs down.
  const int taken = text->runs[at].count;
  // If the hint names the run that takes over, its start moves back by the removed count. With
  // runs of 4 and 6, a hint at the second run with start 4 becomes index 0 with start 0.
  const bool next = text->hintRuns == before && text->hintRun == at + 1;
  if (!deleteItems(kItemRun, at, 1, &array, text->runCount, &text->runCapacity, text->heap)) return 0;
  text->runs = static_cast<TxAttr*>(array);
  text->runCount--;
  // The run after it now starts where the removed one did.
  kvtMoveRunHint(text, before, at, -1, next ? -taken : 0);
  return 1;
}

}  // namespace

// Joins neighbouring runs with equal attributes, from the run holding start to the one just after
// the range. A join adds the count to the later run and deletes the earlier, so three equal runs
// of 2, 3 and 5 become 5 and 5, then 10.
int checkJoin(Kvtext* text, int start, int n) {
  int off;
  int i = runIndex(text, attrSegAtPos(text, start, &off));
  int end = runIndex(text, attrSegAtPos(text, start + n, &off));
  if (i < 0) return 0;
  while (i < end && i + 1 < text->runCount) {
    TxAttr* run = &text->runs[i];
    const bool empty = run->count <= 0;
    // After a join, i already names the merged run, which is then compared with its next
    // neighbour; only a real difference moves on. Empty runs are folded in without comparing.
    if (empty || !attrChange(run, &text->runs[i + 1], kFullAttrMask, 0, text->heap)) {
      text->runs[i + 1].count += run->count;
      if (!deleteRun(text, i)) return 0;
      // The run holding the range's end moved down one with the rest.
      end--;
      // With the empty run gone, the run before it has a new neighbour, so the walk steps back to
      // compare those two.
      if (empty && i > 0) i--;
    } else {
      i++;
    }
  }
  // A run left empty at the end covers nothing and has no successor to join.
  while (text->runCount > 1 && text->runs[text->runCount - 1].count <= 0)
    if (!deleteRun(text, text->runCount - 1)) return 0;
  return 1;
}

namespace {

// Does nothing when from is greater than to, which happens when the range touches at most two
// runs.
void applyToRange(Kvtext* text, TxAttr* next, uint32_t mask, int from, int to) {
  for (int i = from; i <= to && i < text->runCount; i++) attrChange(&text->runs[i], next, mask, 1, text->heap);
}

}  // namespace

int setTextAttrs(Kvtext* text, const TextAttr* attr, uint32_t mask, int start, int count) {
  if (!text || !attr || start < 0) return 0;
  // A count of -1 means everything from start to the end of the text.
  if (count == -1) count = text->length - start;
  if (start + count > text->length || start < text->edit.editStart) return 0;
  if (text->edit.trackEdits) {
    // The snapshot must be taken before the first change, and it is taken only if no old text is
    // held yet.
    if (!text->oldText) kvtSnapshotText(text, start);
    for (int i = start; i < start + count && text->perChars; i++) text->perChars[i].charFlags |= kAttrChanged;
  }
  TxAttr hard{}, given{}, next{};
  txAttDefaults(&hard);
  const TxAttr* base = text->defaultAttr ? text->defaultAttr : &hard;
  // The public record becomes a run in two steps: given holds only the fields named in mask, then
  // foldDefaults completes it from the text's defaults. The runs are compared and changed against
  // next.
  copyInTextAttr(attr, &given, base, mask, text->heap);
  foldDefaults(mask, &given, base, &next, text->heap);
  if (!(text->stateFlags & kAttrsReady)) kvtDefaultText(text);
  int result = 1;
  if (text->runCount < 1) {
    result = 0;
  } else {
    int off;
    const int last = start + count - 1;
    int first = runIndex(text, attrSegAtPos(text, start, &off));
    int lastRun = runIndex(text, attrSegAtPos(text, last, &off));
    // Runs strictly between the first and the last lie wholly inside the range and need no split,
    // so they are changed at once.
    applyToRange(text, &next, mask, first + 1, lastRun - 1);
    bool touched = false;
    // The end runs may reach outside the range, so each is tried first and split only if it would
    // change. A run of 10 with start 3 and count 4 is cut at 7 into 7 and 3, then at 3 into 3, 4
    // and 3.
    if (attrChange(&text->runs[lastRun], &next, mask, 0, text->heap)) {
      touched = true;
      if (needSplit(text, last, 1) && !doSplit(text, start + count)) result = 0;
    }
    if (result) {
      // The split may have moved the array and shifted indices, so runs are looked up again by
      // position after each one.
      first = runIndex(text, attrSegAtPos(text, start, &off));
      if (attrChange(&text->runs[first], &next, mask, 0, text->heap)) {
        touched = true;
        if (needSplit(text, start, 2) && !doSplit(text, start)) result = 0;
      }
    }
    if (result) {
      if (touched) {
        first = runIndex(text, attrSegAtPos(text, start, &off));
        lastRun = runIndex(text, attrSegAtPos(text, last, &off));
        attrChange(&text->runs[first], &next, mask, 1, text->heap);
        // When the range lies in a single run, one application is enough.
        if (lastRun != first) attrChange(&text->runs[lastRun], &next, mask, 1, text->heap);
      }
      if (!checkJoin(text, start, count)) result = 0;
    }
  }
  // These flags are dropped even when a split failed, since inner runs may already have been
  // changed.
  if (affectsLetterforms(mask)) {
    for (int i = start; i < start + count && text->perChars; i++)
      text->perChars[i].charFlags &= uint8_t(~(kLetterformReady | kScreenMeasured | kTargetMeasured));
    text->stateFlags &= ~kMeasured;
  }
  // An indent moves lines without altering any glyph, so the text must be measured again but the
  // characters keep their caches.
  if (has(mask, TA_INDENT)) text->stateFlags &= ~kMeasured;
  text->stateFlags &= ~kDisplayable;
  tossTxAttr(&hard);
  tossTxAttr(&given);
  tossTxAttr(&next);
  return result;
}

int setDefaultTextAttrs(Kvtext* text, const TextAttr* attr, uint32_t mask) {
  if (!text || !attr) return 0;
  TxAttr hard{}, given{};
  txAttDefaults(&hard);
  copyInTextAttr(attr, &given, &hard, mask, text->heap);
  // The new record is allocated before the old default is touched, so a failure leaves the old one
  // in force.
  auto* next = static_cast<TxAttr*>(txloc(text->heap, sizeof(TxAttr)));
  if (!next) {
    tossTxAttr(&hard);
    tossTxAttr(&given);
    return 0;
  }
  // foldDefaults frees whatever its output holds, so fresh memory has to be zeroed first.
  std::memset(next, 0, sizeof *next);
  foldDefaults(mask, &given, &hard, next, text->heap);
  tossTxAttr(&hard);
  tossTxAttr(&given);
  if (text->defaultAttr) {
    tossTxAttr(text->defaultAttr);
    txfree(text->defaultAttr);
  }
  text->defaultAttr = next;
  text->defaultMask = mask;
  for (int i = 0; i < text->length && text->perChars; i++) text->perChars[i].charFlags &= uint8_t(~kTargetMeasured);
  // Clearing kAttrsReady makes the next setTextAttrs call kvtDefaultText, which builds the first
  // run from the new default.
  text->stateFlags &= ~(kAttrsReady | kMeasured | kDisplayable);
  return 1;
}

int getDefaultTextAttr(Kvtext* text, TextAttr* attr) {
  if (!text || !attr) return 0;
  // Without a default of its own the text leaves attr untouched, yet the result is still 1.
  if (text->defaultAttr) copyOutTextAttr(attr, text->defaultAttr, kFullAttrMask, text->heap);
  return 1;
}

// Unlike getDefaultTextAttr, this allocates the record and returns 0 when there is no default. The
// caller owns the result and can release it with freeTextAttrs and a number of 1.
int kvtGetDefTextAttr(Kvtext* text, TextAttr** out) {
  *out = nullptr;
  if (!text || !text->defaultAttr) return 0;
  auto* a = static_cast<TextAttr*>(txloc(text->heap, sizeof(TextAttr)));
  if (!a) return 0;
  std::memset(a, 0, sizeof *a);
  copyOutTextAttr(a, text->defaultAttr, kFullAttrMask, text->heap);
  *out = a;
  return 1;
}

int getHardcodedDefaults(TextAttr* attr, void* context) {
  TxAttr hard{};
  const uint32_t mask = txAttDefaults(&hard);
  copyOutTextAttr(attr, &hard, mask, context);
  tossTxAttr(&hard);
  return 1;
}

// Hands out one record for each run the range touches, in an array the caller releases with
// freeTextAttrs. A count of 0 is treated as 1, and a negative one reaches to the end of the text.
int getTextAttrs(Kvtext* text, int start, int count, TextAttr** out, int* number) {
  if (!text || !out || !number) {
    if (out) *out = nullptr;
    if (number) *number = 0;
    return 0;
  }
  *out = nullptr;
  *number = 0;
  if (count == 0) count = 1;
  if (count < 0) count = text->length - start;
  if (text->runs && text->runCount > 0) {
    int off;
    const int first = runIndex(text, attrSegAtPos(text, start, &off));
    const int last = runIndex(text, attrSegAtPos(text, start + count - 1, &off));
    const int n = last - first + 1;
    auto* a = static_cast<TextAttr*>(txloc(text->heap, sizeof(TextAttr) * n));
    if (!a) return 0;
    // Zeroing is required, because copyOutTextAttr frees the old pointers before it replaces them.
    std::memset(a, 0, sizeof(TextAttr) * size_t(n));
    for (int i = 0; i < n; i++) {
      copyOutTextAttr(&a[i], &text->runs[first + i], kFullAttrMask, text->heap);
      // This is the length of the whole run, not of its part inside the range: with runs of 4 and
      // 6, start 2 and count 4 give counts of 4 and 6.
      a[i].count = text->runs[first + i].count;
    }
    *out = a;
    *number = n;
    return 1;
  }
  // With no runs yet, a single record is made up from the defaults the first run would get; its
  // count stays 0.
  auto* a = static_cast<TextAttr*>(txloc(text->heap, sizeof(TextAttr)));
  if (!a) return 0;
  std::memset(a, 0, sizeof *a);
  TxAttr hard{}, folded{};
  txAttDefaults(&hard);
  if (text->defaultAttr) {
    foldDefaults(text->defaultMask, text->defaultAttr, &hard, &folded, text->heap);
    copyOutTextAttr(a, &folded, kFullAttrMask, text->heap);
  } else {
    copyOutTextAttr(a, &hard, kFullAttrMask, text->heap);
  }
  tossTxAttr(&hard);
  tossTxAttr(&folded);
  *out = a;
  *number = 1;
  return 1;
}

TxAttr* kvtAttrAtPos(Kvtext* text, int pos) {
  int off;
  return attrSegAtPos(text, pos, &off);
}

int kvtAttAtPos(Kvtext* text, TextAttr* attr, int pos) {
  if (const TxAttr* run = kvtAttrAtPos(text, pos)) copyOutTextAttr(attr, run, kFullAttrMask, text->heap);
  return 0;
}

// Frees the parts and clears their pointers but keeps the record, so it also suits records that
// live on the stack or inside an array.
void freeTextAttr(TextAttr* attr) {
  if (!attr) return;
  std::free(attr->fontName);
  kvtFreeFillPattern(attr->fill);
  kvtFreeFillPattern(attr->backFill);
  kvtFreeIndent(attr->indent);
  kvtFreeDropShadow(attr->dropShadow);
  kvtFreeBullet(attr->bullet);
  attr->fontName = nullptr;
  attr->fill = attr->backFill = nullptr;
  attr->indent = nullptr;
  attr->dropShadow = nullptr;
  attr->bullet = nullptr;
}

void freeTextAttrs(TextAttr* array, int number) {
  if (!array) return;
  for (int i = 0; i < number; i++) freeTextAttr(&array[i]);
  // The array came from txloc and goes back through txfree, whereas the font names inside it are
  // released with std::free.
  txfree(array);
}

void freeTxString(char* s) { std::free(s); }

void kvtToggleForegroundColor(Kvtext* text, int pixel) {
  for (int i = 0; i < text->runCount; i++) {
    // The flag is flipped run by run, so runs that had it on lose it. The new pixel is stored in
    // both cases, and a second call restores the flags but not the old pixel values.
    text->runs[i].runFlags ^= kRunDirectPixel;
    text->runs[i].directPixel = pixel;
  }
}

// A bullet belongs to the first line of a paragraph only: at the start of the text or just after a
// line feed (10), and not if the previous record is marked kOverflow.
int kvtHasBullet(Kvtext* text, const TxAttr* run, const PerChar* prev, int index) {
  if (!showsBullet(run)) return 0;
  // An empty text still shows its bullet. The test comes first because there are no characters to
  // look back at.
  if (text->length == 0) return 1;
  if (index != 0 && text->chars[index - 1] != 10) return 0;
  if (!prev) return 1;
  return (prev->lineFlags & kOverflow) ? 0 : 1;
}

int kvtNeedToIgnoreTabs(Kvtext* text, int pos) {
  const TxAttr* run = kvtAttrAtPos(text, pos);
  // Testing pos against 0 first keeps chars[-1] from being read.
  return showsBullet(run) && (pos == 0 || text->chars[pos - 1] == 10);
}

// Without a visible bullet, or for any character other than a tab (9), the answer is 1. In a
// bulleted run a tab marked kOverflow has no width, unless the character before it is 0.
int kvtTabHasWidth(Kvtext* text, const TxAttr* run, const PerChar* rec, int index) {
  if (!showsBullet(run)) return 1;
  if (text->length == 0) return 0;
  if (!rec || rec->ch != 9) return 1;
  if (index > 0 && text->chars[index - 1] == 0) return 1;
  return (rec->lineFlags & kOverflow) ? 0 : 1;
}

int kvtGetOffsets(Kvtext* text, int pos, int* right, int* left) {
  *right = *left = 0;
  TxAttr* run = kvtAttrAtPos(text, pos);
  if (run && run->indent) {
    int advance;
    Sxrt ident;
    // A default transform is passed in place of the run's zoomed one, so the offsets do not depend
    // on the run's own scaling. The advance is not used.
    defaultTransform(&ident);
    kvtGetIndentLineVals(text, run, &ident, pos, &advance, right, left);
  }
  // Without a run or an indent both offsets stay 0, and so does the difference.
  return *left - *right;
}
