// Drawing attributes of things: an attribute record, whose colours are entries of
// colour map 0 and whose fills are numbers into the document's tables, resolved into
// a self-contained drawing record for the painter and taken back from one; and the
// tests of whether a thing, or anything inside it, casts a shadow or is embossed.
#include <cstring>
#include <initializer_list>

#include "cmaps.h"
#include "gedoc.h"
#include "kvtext.h"

namespace {

// Resolving starts in gsetPathAttrFromAttr, which clears the drawing record, fills its fill and
// line slots through setSlot and getFillData, then adds line, shadow and flag words.
// gextractAttrFromPathAttr goes the other way and looks each colour up in map 0 again. Both
// directions rely on the same two conventions: pattern numbers of type 0 are held one lower in the
// record, and a bit in fillFlags2 marks a gradient. The shadow tests stand apart: the is...
// functions read one thing's own shadow word, and the t... functions apply them through anyInside
// to its contents.
constexpr uint8_t kDrawOverride = 4;

const NamedColor* map0Entry(GE* ge, int entry) {
  if (ge->cmapCount < 1 || !ge->cmaps) return nullptr;
  const cmap& m = ge->cmaps[0];
  if (entry < 0 || entry >= m.count) return nullptr;
  return &m.entries[entry];
}

// An entry outside map 0 leaves the target untouched, so the caller must have cleared it first.
void copyEntry(GE* ge, int entry, NamedColor* out) {
  if (const NamedColor* e = map0Entry(ge, entry)) kvtCopyColor(e, out, nullptr);
}

// The colours, kind, pattern, gradient and picture words of one slot; which is 0
// for the fill, 1 for the line.
void setSlot(GE* ge, const ThingAttr* a, FillPattern* fp, int which) {
  FillSlot& s = which == 0 ? fp->fill : fp->line;
  const int type = a->w[which == 0 ? TA_FILL_TYPE : TA_LINE_TYPE];
  const int pattern = a->w[which == 0 ? TA_FILL_PAT : TA_LINE_PAT];
  copyEntry(ge, a->w[which == 0 ? TA_FILL_FG : TA_LINE_FG], &s.foreColor);
  copyEntry(ge, a->w[which == 0 ? TA_FILL_BG : TA_LINE_BG], &s.backColor);
  // Type 0 counts its patterns from 1, with 0 meaning none: pattern 1 gives index 0, pattern 0
  // gives -1. Other types keep their number.
  s.patternKind = type;
  // Words of a read document may hold any value: the index wraps as a word.
  s.patternIndex = type != 0 ? pattern : int(unsigned(pattern) - 1u);
  const uint8_t gradientBit = which == 0 ? 2 : 4;
  if (type == 6) {
    fp->fillFlags2 |= gradientBit;
    if (pattern >= 0 && pattern < ge->gradCount && ge->grads) {
      const GeGradient& g = ge->grads[pattern];
      // The gradient's kind replaces the type: kinds 0, 1 and 2 become 2, 3 and 4, others 6. As a
      // plain type may also be 2, only the flag bit set above tells the two apart later.
      s.patternKind = g.kind >= 0 && g.kind <= 2 ? 2 + g.kind : 6;
      s.gradient3 = g.values[2];
      s.gradient1 = g.values[0];
      s.gradient2 = g.values[1];
    }
  } else {
    fp->fillFlags2 &= uint8_t(~gradientBit);
  }
  getFillData(ge, fp, type, pattern, which);
}

}  // namespace

// Takes the pattern already lowered by one, so type 0 with pattern 0 arrives as -1 and is the one
// unfilled case among valid patterns.
int isFilled(GE*, int type, int patternMinusOne) { return type != 0 || patternMinusOne >= 0; }

// Clears the slot's picture fields first, so a type other than 1 or a number outside the table
// ends with depth 0 and no bitmap.
void getFillData(GE* ge, FillPattern* fp, int type, int pattern, int which) {
  FillSlot& s = which == 0 ? fp->fill : fp->line;
  s.bitmapHeight = s.bitmapWidth = s.bitmapDepth = 0;
  s.bitmap = nullptr;
  s.spare = 0;
  s.bitmapCmap = nullptr;
  if (type == 1 && pattern >= 0 && pattern < ge->fillCount && ge->fills) {
    const GeNamedFill& f = ge->fills[pattern];
    s.bitmapHeight = f.height;
    s.bitmapWidth = f.width;
    // What is stored is the table of row pointers under a cast, not the pixels.
    s.bitmap = reinterpret_cast<uint8_t*>(f.rows);  // shared with the document
    if (f.depth > 0) {
      s.bitmapDepth = 8;
      // A map number out of range leaves the depth at 8 with a null map.
      if (f.cmapNumber >= 0 && f.cmapNumber < ge->cmapCount) s.bitmapCmap = &ge->cmaps[f.cmapNumber];
    } else {
      s.bitmapDepth = 1;
    }
  }
  fp->fillFlags2 &= uint8_t(~(which == 0 ? 8 : 16));
}

// The old contents are overwritten without releasing the colour names, so a caller reusing a
// record frees them first. The clearing has to precede setSlot, which skips missing colours and
// sets bits in fillFlags2.
void gsetPathAttrFromAttr(GE* ge, const ThingAttr* a, FillPattern* fp) {
  std::memset(fp, 0, sizeof *fp);
  setSlot(ge, a, fp, 0);
  setSlot(ge, a, fp, 1);
  fp->lineStyle = a->w[TA_STYLE];
  fp->lineWidth = rez_line(ge, a->w[TA_THICKNESS]);
  fp->shadowKind = a->w[TA_SHADOW_TYPE];
  copyEntry(ge, a->w[TA_SHADOW_COLOR], &fp->shadowColor);
  fp->shadowOffsetX = a->w[TA_SHADOW_X];
  fp->shadowOffsetY = a->w[TA_SHADOW_Y];
  const int join = a->w[TA_LINE_JOIN];
  fp->lineJoin = join == 0 || join == 6 || join == 15 ? join : 3;
  fp->fillFlags = 0;
  if (isFilled(ge, a->w[TA_FILL_TYPE], int(unsigned(a->w[TA_FILL_PAT]) - 1u))) fp->fillFlags |= 2;
  if (isFilled(ge, a->w[TA_LINE_TYPE], int(unsigned(a->w[TA_LINE_PAT]) - 1u))) fp->fillFlags |= 4;
  if (ge->drawMode & kDrawOverride) {
    // Frames and rubber bands are drawn in the system colour, never see-through.
    fp->fillFlags |= 0xe0;
    fp->fillFlags2 |= 1;
    // This changes the record's own copies, not the colour map; the shadow colour keeps its
    // transparent bit.
    for (NamedColor* c : {&fp->fill.foreColor, &fp->fill.backColor, &fp->line.foreColor, &fp->line.backColor})
      c->key &= ~kColorTransparent;
  } else {
    fp->fillFlags &= 0x07;
    fp->fillFlags2 &= uint8_t(~1);
  }
}

namespace {

// The transparent bit travels as a separate argument, so it is masked out of the key. A colour map
// 0 lacks is added to it, so extracting can change the document.
int entryFor(GE* ge, const NamedColor& c) {
  return getColormapEntry(ge, ge, 0, c.name, (c.key & kColorTransparent) ? 1 : 0, c.key & ~kColorTransparent,
                          c.cyan, c.magenta, c.yellow, c.black);
}

}  // namespace

// The thing's thickness and join words stay as they were.
void gextractAttrFromPathAttr(GE* ge, const FillPattern* fp, thing* t) {
  ThingAttr& a = t->attr;
  a.w[TA_FILL_FG] = entryFor(ge, fp->fill.foreColor);
  a.w[TA_FILL_BG] = entryFor(ge, fp->fill.backColor);
  a.w[TA_LINE_FG] = entryFor(ge, fp->line.foreColor);
  a.w[TA_LINE_BG] = entryFor(ge, fp->line.backColor);
  a.w[TA_SHADOW_COLOR] = entryFor(ge, fp->shadowColor);
  // The flag is asked before the kind: a gradient of kind 1 was stored as 3 and must come back as
  // type 6.
  const int fillType = (fp->fillFlags2 & 2) ? 6 : fp->fill.patternKind;
  a.w[TA_FILL_TYPE] = fillType;
  a.w[TA_FILL_PAT] = fillType != 0 ? fp->fill.patternIndex : fp->fill.patternIndex + 1;
  const int lineType = (fp->fillFlags2 & 4) ? 6 : fp->line.patternKind;
  a.w[TA_LINE_TYPE] = lineType;
  a.w[TA_LINE_PAT] = lineType != 0 ? fp->line.patternIndex : fp->line.patternIndex + 1;
  a.w[TA_SHADOW_TYPE] = fp->shadowKind;
  a.w[TA_SHADOW_X] = fp->shadowOffsetX;
  a.w[TA_SHADOW_Y] = fp->shadowOffsetY;
  a.w[TA_STYLE] = fp->lineStyle;
}

// Cyan is the top byte and black the lowest, so magenta and yellow at 255 give 0x00ffff00. The
// fallback 255 is therefore plain black.
uint32_t packedCMYK(GE* ge, int entry, int mapNumber) {
  if ((ge->drawMode & kDrawOverride) || mapNumber < 0 || mapNumber >= ge->cmapCount || !ge->cmaps) return 255;
  const cmap& m = ge->cmaps[mapNumber];
  if (entry < 0 || entry >= m.count) return 255;
  const NamedColor& c = m.entries[entry];
  return uint32_t(c.cyan) << 24 | uint32_t(c.magenta) << 16 | uint32_t(c.yellow) << 8 | c.black;
}

// --- Shadows ------------------------------------------------------------------------------

int isShadowed(GE*, const thing* t) {
  const int k = t->attr.w[TA_SHADOW_TYPE];
  return k >= 1 && k <= 4;
}
int isBackShadowed(GE*, const thing* t) {
  const int k = t->attr.w[TA_SHADOW_TYPE];
  return k == 1 || k == 3;
}
int isLocalShadowed(GE*, const thing* t) {
  const int k = t->attr.w[TA_SHADOW_TYPE];
  return k == 2 || k == 4;
}
// Here which is 1 for the back kind and 2 for the local one; other values give 0.
int isEmbossed(GE*, const thing* t, int which) {
  const int k = t->attr.w[TA_SHADOW_TYPE];
  return (which == 1 && k == 3) || (which == 2 && k == 4);
}

namespace {

// Any text child of a text box, any member of a group, a template's placeholder,
// else the thing itself.
template <typename Test>
int anyInside(GE* ge, const thing* t, Test test) {
  // Null members are allowed and count as no.
  if (!t) return 0;
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    const auto* d = static_cast<const TextboxData*>(t->data);
    for (int i = 0; i < d->childCount; i++)
      if (anyInside(ge, d->children[i], test)) return 1;
  } else if (t->kind == GROUP && t->data) {
    const auto* g = static_cast<const GroupData*>(t->data);
    for (int i = 0; i < g->count; i++)
      if (anyInside(ge, g->members[i], test)) return 1;
  } else if (t->kind == TEMPLATE && t->data) {
    // The part's answer is final: the template's own shadow word counts only when it has no part.
    if (const thing* part = static_cast<const TemplateData*>(t->data)->part) return anyInside(ge, part, test);
  }
  // Also reached by a text box or group in which nothing matched, so its own word still counts.
  return test(t);
}

}  // namespace

int tShadowed(GE* ge, const thing* t) {
  return anyInside(ge, t, [ge](const thing* x) { return isShadowed(ge, x); });
}
int tBackShadowed(GE* ge, const thing* t) {
  return anyInside(ge, t, [ge](const thing* x) { return isBackShadowed(ge, x); });
}
int tLocalShadowed(GE* ge, const thing* t) {
  return anyInside(ge, t, [ge](const thing* x) { return isLocalShadowed(ge, x); });
}
int tEmbossed(GE* ge, const thing* t, int which) {
  return anyInside(ge, t, [ge, which](const thing* x) { return isEmbossed(ge, x, which); });
}
