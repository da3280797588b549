// PowerPoint 95 drawing objects: the drawing-style record of an object turned into
// the current attributes, and the object into a rectangle, a rounded rectangle, an
// ellipse or one of the auto-shapes of the Office-drawing converter.
#include <cstdio>

#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvtxform.h"
#include "escher.h"
#include "gedoc.h"
#include "sshape.h"

namespace {


// The old foreground is held in a local because the first taSet overwrites its slot before the
// background is written.
void swapFillColors(ThingAttr& a) {
  const int32_t fg = a.w[TA_FILL_FG];
  taSet(a, TA_FILL_FG, a.w[TA_FILL_BG]);
  taSet(a, TA_FILL_BG, fg);
}

// The shading of fill type 5; styles without a gradient leave the fill as it was.
void shading(GE* ge, CvtState* st, uint32_t detail) {
  // The four bytes of the detail, low to high, are style, variant, angle and colour count:
  // 0x01000203 gives style 3, variant 2, angle 0, one colour. Angle and count are only printed;
  // the gradient depends on style and variant alone.
  const int s = int(detail & 0xFF), v = int((detail >> 8) & 0xFF), angle = int((detail >> 16) & 0xFF),
            colours = int(detail >> 24);
  std::printf("Style:%d \t Cols:%d\t angle:%d\t variant:%d \n", s, colours, angle, v);
  ThingAttr& a = st->curAttrs;
  EscherGradient g{0, 0, 0, 0};
  switch (s) {
    case 1: g.angle = 90; break;
    case 2: g.angle = 0; break;
    case 3: g.angle = 45; break;
    case 4: g.angle = -45; break;
    case 5: {
      g.style = 2;
      swapFillColors(a);
      static constexpr int8_t kFocus[4][2] = {{-100, -100}, {100, -100}, {-100, 100}, {100, 100}};
      // A variant above 3 keeps the focus at 0, 0, though the colours have been swapped already.
      if (v >= 0 && v <= 3) g.xFocus = kFocus[v][0], g.yFocus = kFocus[v][1];
      break;
    }
    case 7:
      g.style = 1;
      if (v == 0) swapFillColors(a);
      break;
    default: return;
  }
  // For the linear styles the variant picks two independent things: 0 and 2 swap the colours, 2
  // and 3 set gradient style 3, and 1 does neither.
  if (s >= 1 && s <= 4) {
    if (v == 0) swapFillColors(a);
    else if (v == 2) g.style = 3, swapFillColors(a);
    else if (v == 3) g.style = 3;
  }
  // An equal gradient already in the document is reused. The colours are not part of the key, as
  // they stay in the thing's attributes. If adding fails too, the fill type and pattern keep their
  // earlier values.
  int index = getGradientFillIndexFromGE(ge, &g);
  if (index < 0) index = addGradientFillToGE(ge, &g);
  if (index < 0) return;
  taSet(a, TA_FILL_TYPE, 6);
  taSet(a, TA_FILL_PAT, index);
}

// Defaults of the adjust values of object types 0 to 14 (adjust 1, adjust 2).
void defaults95(EscherOptRecord* o, int32_t type) {
  // An adjust value given by the record wins over the default. adjustGiven is not set here, so a
  // default never counts as given.
  auto put = [o](int n, int32_t v) {
    if (!o->adjustGiven[n]) o->adjust[n] = v;
  };
  switch (type) {
    case 1: put(0, 10800); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 12: put(0, 5400); break;
    case 9: put(0, 16200), put(1, 5400); break;
    case 11: put(0, 16200); break;
    default: break;
  }
}

}  // namespace

// Sets only the pattern and its kind, not the colours. Pattern 4, for example, takes kTint[2] and
// becomes an 87.5 percent tint; a number outside 2 to 37 changes nothing.
void setFillPatternType95(GE*, CvtState* st, int32_t pattern) {
  // Patterns 2 to 37: a tint of the given strength in tenths of a percent (kind 5) or
  // one of the editor's hatches (kind 0).
  static constexpr int16_t kTint[] = {250, 125, 875, 125, 500, 125};  // patterns 2 to 7
  ThingAttr& a = st->curAttrs;
  auto put = [&](int32_t value, int32_t kind) {
    taSet(a, TA_FILL_PAT, value);
    taSet(a, TA_FILL_TYPE, kind);
  };
  if (pattern >= 2 && pattern <= 7) return put(kTint[pattern - 2], 5);
  switch (pattern) {
    case 22:
    case 28: return put(125, 5);
    case 16: return put(625, 5);
    case 17: return put(375, 5);
    case 8:
    case 12:
    case 23:
    case 31: return put(10, 0);
    case 9:
    case 13:
    case 21:
    case 24:
    case 32: return put(9, 0);
    case 10:
    case 14:
    case 25:
    case 33: return put(6, 0);
    case 11:
    case 15:
    case 26:
    case 34: return put(7, 0);
    case 18:
    case 19: return put(8, 0);
    case 20: return put(18, 0);
    case 27: return put(23, 0);
    case 29:
    case 35: return put(19, 0);
    case 30: return put(25, 0);
    case 36:
    case 37: return put(21, 0);
    default: return;
  }
}

void ppt_set_current_attrs95(GE* ge, CvtState* st) {
  // The style record is used once: it is freed and cleared at the end, so a further call without a
  // new record returns here and keeps the current attributes.
  EscherState* es = st->escher.state;
  if (!es || !es->style95) return;
  const Ppt95Style& s = *es->style95;
  mlKvColormap(ge);
  ThingAttr& a = st->curAttrs;
  // The -1 at width style 5 leaves the thickness as it was, as does a style outside 0 to 9.
  static constexpr int16_t kWidth[10] = {28, 56, 112, 168, 224, -1, 56, 56, 56, 56};
  if (s.lineOff) taSet(a, TA_THICKNESS, 0);
  else if (s.lineWidthStyle >= 0 && s.lineWidthStyle <= 9 && kWidth[s.lineWidthStyle] >= 0)
    taSet(a, TA_THICKNESS, kWidth[s.lineWidthStyle]);
  taSet(a, TA_LINE_PAT, 1000);
  taSet(a, TA_LINE_TYPE, 5);
  static constexpr int8_t kDash[5] = {0, 2, 1, 6, 3};
  if (s.dashStyle >= 0 && s.dashStyle <= 4) taSet(a, TA_STYLE, kDash[s.dashStyle]);
  taSet(a, TA_LINE_FG, ppt_get_color(ge, st, s.lineColor));
  taSet(a, TA_LINE_BG, ppt_get_color(ge, st, s.lineBackColor));
  // The fill colours must be set before the fill type is handled, because shading may swap them in
  // place.
  taSet(a, TA_FILL_FG, ppt_get_color(ge, st, s.fillColor));
  taSet(a, TA_FILL_BG, ppt_get_color(ge, st, s.fillBackColor));
  if (s.noFill) {
    taSet(a, TA_FILL_PAT, 0);
    taSet(a, TA_FILL_TYPE, 0);
  } else {
    switch (s.fillType) {
      case 1:
      case 2:
        taSet(a, TA_FILL_PAT, 1000);
        taSet(a, TA_FILL_TYPE, 5);
        break;
      case 3:
        taSet(a, TA_FILL_PAT, 0);
        taSet(a, TA_FILL_TYPE, 5);
        break;
      case 4: setFillPatternType95(ge, st, int32_t(s.fillDetail)); break;
      case 5: shading(ge, st, s.fillDetail); break;
      // Any other fill type keeps the pattern and type left in the current attributes.
      default: break;
    }
  }
  gfree(ge, es->style95);
  es->style95 = nullptr;
}

void pptAddPaintObject95(GE* ge, CvtState* st, int32_t type, Extent* anchor) {
  if (!anchor) return;
  escher_add_origin(ge, anchor);
  // Runs before the checks below, so the style record is consumed and the attributes change even
  // when no thing is made.
  ppt_set_current_attrs95(ge, st);
  if (!(st->escher.flags & kEscShapePending)) return;
  // An anchor without width or height makes no thing.
  if (anchor->left == anchor->right || anchor->top == anchor->bottom) return;
  thing* t = nullptr;
  if (type >= -3 && type <= -1) {
    t = CvtPartGenesis2(ge, st, type == -1 ? ELLIPSE : RECTANGLE, &st->curAttrs);
    if (!t) return;
    t->paths = ppt_path_from_extents(ge, nullptr, anchor);
    if (!t->paths) {
      // The thing is not in the paint list yet, so it has to be disposed of here.
      disposeThing(ge, t, 1);
      return;
    }
    t->npaths = 1;
    t->extent = *anchor;
    if (type == -2) {
      auto* d = static_cast<RectData*>(t->data);
      // The corner radii are a quarter of each side: a width of 400 gives 100. The subtraction is
      // done in 64 bits so that extreme coordinates cannot overflow it.
      d->radiusX = int32_t((int64_t(anchor->right) - anchor->left) / 4);
      d->radiusY = int32_t((int64_t(anchor->bottom) - anchor->top) / 4);
    } else if (type == -1) {
      auto* d = static_cast<EllData*>(t->data);
      d->startAngle = 0;
      d->endAngle = 3600;
    }
  } else if (type >= 0 && type <= 14) {
    // Objects come without a property table: a record of the state's, or a blank one.
    EscherState* es = st->escher.state;
    EscherOptRecord blank{};
    // The state's own record pointer is remembered, since blank and local live on this stack frame
    // and must not be reachable after the block.
    EscherOptRecord* saved = es ? es->opt : nullptr;
    EscherState local{};
    if (!es) es = &local;
    if (!es->opt) es->opt = &blank;
    EscherState* before = st->escher.state;
    st->escher.state = es;
    // The defaults go in before the shape is created, while the record is installed in the state.
    defaults95(es->opt, type);
    t = escher_create_rect(ge, st, 4 + type, anchor);
    // The stored shape type is one above the number passed to the call: object type 1 passes 5 and
    // stores 6.
    if (t) static_cast<RectData*>(t->data)->shape[kShapeType] = 5 + type;
    es->opt = saved;
    st->escher.state = before;
  }
  if (!t) return;
  // Until this succeeds the thing belongs to this function; lastShape changes only for a thing
  // that was added.
  if (!cvtAddToPaintList(ge, t, -1)) {
    disposeThing(ge, t, 1);
    return;
  }
  st->escher.lastShape = t;
}
