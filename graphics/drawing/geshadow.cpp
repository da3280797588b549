// Shadows: a copy of a thing in one flat colour moved by the shadow offsets, and for
// an emboss a second copy moved the other way in a washed-out colour. Background
// shadows are a pass of their own under every thing; local shadows are drawn just
// before their thing.
#include <algorithm>

#include "cmaps.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedrawhooks.h"
#include "gedraw.h"
#include "getools.h"

namespace {

constexpr uint8_t kFramesShown = 0x40;  // textBoxPrefs

bool colourImage(const thing* t) {
  return t->kind == IMAGE && t->data && static_cast<const ImageData*>(t->data)->depth > 1;
}

// The attributes of a shadow: its colour for every fill and line and for bullets,
// solid fills where the thing fills or strokes, the thing's own drawing mode.
ThingAttr shadowAttrs(const thing* c, int colour) {
  const ThingAttr& a = c->attr;
  ThingAttr s{};
  for (int w : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG}) taSet(s, w, colour);
  taSet(s, TA_LINE_JOIN, a.w[TA_LINE_JOIN]);
  if (a.w[kBulletKindWord]) {
    taSet(s, kBulletKindWord, 2);
    taSet(s, kBulletColourWord, colour);
  }
  // An image paints no fill, whatever fill words its document gave it.
  if (colourImage(c) || (c->kind != IMAGE && (a.w[TA_FILL_PAT] || a.w[TA_FILL_TYPE]))) {
    taSet(s, TA_FILL_TYPE, 5);
    taSet(s, TA_FILL_PAT, 1000);
  }
  const int mode = a.w[TA_LINE_JOIN];
  if ((a.w[TA_LINE_PAT] || a.w[TA_LINE_TYPE]) && ((mode != 7 && mode != 13) || a.w[TA_LINE_TYPE] == 1)) {
    taSet(s, TA_LINE_TYPE, 5);
    taSet(s, TA_LINE_PAT, 1000);
  }
  return s;
}

// The present words of a record given to a thing.
void applyAttrs(thing* t, const ThingAttr& a) {
  for (int w = 0; w < TA_WORD_COUNT; w++)
    if (taIsSet(a, w)) taSet(t->attr, w, a.w[w]);
}

// A text-box frame switch held off for a scope.
struct FramesOff {
  GE* ge;
  uint8_t saved;
  explicit FramesOff(GE* g) : ge(g), saved(g->textBoxPrefs & kFramesShown) { ge->textBoxPrefs &= uint8_t(~kFramesShown); }
  ~FramesOff() { ge->textBoxPrefs |= saved; }
};

bool transforming(const GE* ge) { return ge->cvt.xform.flags & kXformAny; }

// A device copy of a thing for its shadow; null when it lies outside the work area.
thing* shadowCopy(GE* ge, thing* t) {
  validateForDraw(ge, t);
  thing* c = geDeviceCopy(ge, t, 1);
  if (c && !transforming(ge) && tClipped(ge, c, 1)) {
    gTossCopy(ge, c, 1);
    return nullptr;
  }
  return c;
}

bool skipped(GE* ge, thing* t) {
  return (t->flags[2] & kThingUnshown) || tHidden(ge, t) || (t->flags[0] & kThingGhost) || geDrawingHooks().tIsActive(ge, t) ||
         zipClip(ge);
}

int eachMember(GE* ge, thing* c, int (*draw)(GE*, thing*, int), int arg) {
  if (GroupData* g = geMembers(c)) {
    int drawn = 0;
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) drawn |= eachMember(ge, g->members[i], draw, arg);
    return drawn;
  }
  return draw(ge, c, arg);
}

int localShadowOf(GE* ge, thing* c, int) { return drawShadowObject(ge, c, c->attr.w[TA_SHADOW_COLOR], c->flags[0]); }

// The shadow of a thing's copy and, when it is embossed in this pass (1 background,
// 2 local), its highlight; a text box embosses itself through its text engine.
int shadowAndEmboss(GE* ge, thing* t, uint8_t passBits, int pass) {
  thing* c = shadowCopy(ge, t);
  if (!c) return 0;
  c->flags[1] |= passBits;
  const bool embossed = tEmbossed(ge, c, pass);
  if (embossed && c->kind == TEXTBOX) c->flags[1] |= kThingEmbossPass;
  int drawn = drawShadowObject(ge, c, c->attr.w[TA_SHADOW_COLOR], t->flags[0]);
  if (embossed && !(c->flags[1] & kThingEmbossPass)) drawn |= drawShadowEmbossed(ge, c, pass);
  gTossCopy(ge, c, 1);
  return drawn;
}

}  // namespace

int drawShadowObject(GE* ge, thing* c, int colour, int flags) {
  ThingAttr& a = c->attr;
  if (a.w[TA_SHADOW_X] == 0 && a.w[TA_SHADOW_Y] == 0) return 0;
  // A colour image casts the shadow of its outline.
  const bool image = colourImage(c);
  void* imageData = c->data;
  path* imagePaths = c->paths;
  const int32_t imagePathCount = c->npaths;
  if (image) {
    c->paths = copyPaths(ge, 1, &static_cast<ImageData*>(imageData)->corners);
    c->npaths = c->paths ? 1 : 0;
    c->kind = RECTANGLE;
    c->data = nullptr;
  }
  ge->shadowShiftOn = 1;
  ge->shadowShiftX = int32_t(int64_t(a.w[TA_SHADOW_X]) * ge->zoomX / 1000);
  ge->shadowShiftY = int32_t(int64_t(a.w[TA_SHADOW_Y]) * ge->zoomY / 1000);
  ThingAttr s = shadowAttrs(c, colour);
  if (image) {
    taSet(s, TA_FILL_TYPE, 5);
    taSet(s, TA_FILL_PAT, 1000);
  }
  c->flags[2] &= uint8_t(~kThingChartPart);
  if (c->kind != TEXTBOX) applyAttrs(c, s);
  if (c->kind != TEXTBOX && c->kind != POLYLINE && c->kind != STROKE) {
    for (Extent* e : {&c->extent, &c->bounds}) {
      e->left += ge->shadowShiftX, e->right += ge->shadowShiftX;
      e->top += ge->shadowShiftY, e->bottom += ge->shadowShiftY;
    }
  }
  if (c->kind != TEXTBOX) gsetAttrs(ge, &s, taIsSet(c->attr, TA_STYS), c->attr.w[TA_STYS]);
  geDrawKind(ge, c, flags);
  if (image) {
    disposePaths(ge, c->npaths, c->paths);
    c->paths = imagePaths;
    c->npaths = imagePathCount;
    c->kind = IMAGE;
    c->data = imageData;
    static_cast<ImageData*>(imageData)->cmapNumber = 0;
  }
  ge->shadowShiftOn = 0;
  return 1;
}

int drawShadowEmbossed(GE* ge, thing* c, int pass) {
  if (c->kind != TEXTBOX && c->attr.w[TA_SHADOW_TYPE] != (pass == 1 ? 3 : 4)) return 0;
  c->attr.w[TA_SHADOW_X] = -c->attr.w[TA_SHADOW_X];
  c->attr.w[TA_SHADOW_Y] = -c->attr.w[TA_SHADOW_Y];
  int colour = 0;
  bool temporary = false;
  if (c->kind != TEXTBOX) {
    NamedColor washed;
    grWashoutColor(ge, 0, c->attr.w[TA_SHADOW_COLOR], &washed);
    temporary = grGetTempColor(ge, washed.cyan, washed.magenta, washed.yellow, washed.black, 0, washed.key, &colour);
  }
  int drawn;
  {
    FramesOff off(ge);
    c->flags[1] |= kThingEmbossPass;
    drawn = drawShadowObject(ge, c, colour, c->flags[0]);
    c->flags[1] &= uint8_t(~kThingEmbossPass);
  }
  if (temporary && ge->cmaps) gDeleteColor(ge, &ge->cmaps[0], colour);
  return drawn;
}

int drawBackShadow(GE* ge, thing* t) {
  if (!tShadowed(ge, t)) return 0;
  if (ge->eraseCount) doPicture(ge, 1);
  if (t->kind == TEMPLATE || t->kind == INSET || skipped(ge, t)) return 0;
  return shadowAndEmboss(ge, t, 0, 1);
}

int drawLocalShadow(GE* ge, thing* t) {
  if (!tShadowed(ge, t)) return 0;
  if (ge->eraseCount) doPicture(ge, 1);
  if (t->kind == TEMPLATE || t->kind == INSET || t->kind == GROUP || (t->flags[1] & kThingLocalShadowDrawn) ||
      skipped(ge, t))
    return 0;
  FramesOff off(ge);
  return shadowAndEmboss(ge, t, kThingShadowPass, 2);
}

int drawMainLocalGroupShadow(GE* ge, thing* group) {
  GroupData* g = geMembers(group);
  if (!g || (group->flags[1] & kThingLocalShadowDrawn)) return 0;
  const int kind = group->attr.w[TA_SHADOW_TYPE];
  if (kind != 2 && kind != 4) return 0;
  FramesOff off(ge);
  int drawn = 0;
  for (int pass = 0; pass < (kind == 4 ? 2 : 1); pass++) {
    for (int i = 0; i < g->count; i++) {
      thing* m = g->members[i];
      if (!m || (m->flags[0] & kThingGhost)) continue;
      const uint8_t saved = m->flags[0];
      m->flags[0] &= uint8_t(~kThingMarked);
      thing* c = shadowCopy(ge, m);
      m->flags[0] = saved;
      if (!c) continue;
      c->flags[1] |= kThingShadowPass;
      drawn |= pass == 0 ? eachMember(ge, c, localShadowOf, 0) : eachMember(ge, c, drawShadowEmbossed, 2);
      gTossCopy(ge, c, 1);
    }
  }
  return drawn;
}

int shadowDraw(GE* ge, thing* t, int drawAll, int forced, int keepMarks) {
  if (!t) return drawAll;
  if (GroupData* g = geMembers(t)) {
    const int own = t->attr.w[TA_SHADOW_TYPE];
    const bool all = forced || own == 1 || own == 3;
    const int flag = all ? 1 : (t->flags[1] & kThingQueued) != 0;
    for (int i = 0; i < g->count; i++) {
      thing* m = g->members[i];
      if (!m || (m->flags[0] & kThingGhost) || tHidden(ge, m)) continue;
      if (TemplateData* td = gePlaceholder(m); td && td->part) m = td->part;
      if (flag || drawAll || (m->flags[1] & kThingQueued)) drawAll = shadowDraw(ge, m, drawAll, flag, keepMarks);
    }
    return drawAll;
  }
  if (!tBackShadowed(ge, t) || !(forced || drawAll || (t->flags[1] & kThingQueued))) return drawAll;
  uint8_t saved[4];
  std::copy(t->flags, t->flags + 4, saved);
  t->flags[1] |= kThingShadowPass;
  if (!keepMarks) t->flags[0] &= uint8_t(~(kThingMarked | 0x01));
  const int drawn = drawBackShadow(ge, t);
  std::copy(saved, saved + 4, t->flags);
  return drawAll | drawn;
}
