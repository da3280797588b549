// Drawing one thing: whether it is drawn at all, its local shadow underneath, a copy
// in device units with the device attributes set, and the draw function of its kind,
// which takes the copy through the per-kind transform onto the device.
#include "gedraw.h"

#include <algorithm>

#include "cvt_text.h"
#include "cvtview.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedrawhooks.h"
#include "gehooks.h"
#include "getools.h"
#include "imgtext.h"
#include "kvtext.h"

namespace {

constexpr uint8_t kStateHiding = 0x01, kStateGhostsOff = 0x02, kStateDeferred = 0x08;  // stateFlags
constexpr uint8_t kDrawingSuspended = 0x02;                                          // drawFlags
constexpr uint8_t kFramesShown = 0x40, kReadOut = 0x04;                              // textBoxPrefs
constexpr uint8_t kPrinting = 0x01;                                                  // textFlags
constexpr uint8_t kPlainDrawing = 0x04;                                              // renderFlags

bool transforming(const GE* ge) { return ge->cvt.xform.flags & kXformAny; }
// Scaling without rotation: the simple transform applies to the extents.
bool scalingOnly(const GE* ge) {
  const uint32_t f = ge->cvt.xform.flags;
  return !(f & kXformRotate) && (f & (kXformX | kXformY));
}

}  // namespace

namespace {

// The simple transform of a kind applied to a copy's extents (kind: how its corners
// are put in order); false when the moved copy lies outside the work area.
bool simpleTransform(GE* ge, thing* copy, bool always, int kind) {
  if (!(always ? transforming(ge) : scalingOnly(ge))) return true;
  scaleSimple(ge, copy, kind);
  return !tClipped(ge, copy, 0);
}

int drawBoxText(GE* ge, thing* copy, int flags);

// The draw function of a kind with a scaling routine: the simple transform (whenever
// any transform is on, or only while scaling) and the clip test, then the routine in
// its mode.
template <void (*Scale)(GE*, thing*, int, int), bool AnyTransform, int Kind, int ScaleMode = 0>
int drawScaled(GE* ge, thing* c, int f) {
  if (!simpleTransform(ge, c, AnyTransform, Kind)) return 0;
  Scale(ge, c, f, ScaleMode);
  return 1;
}
constexpr auto drawImage = drawScaled<scaleImage, false, IMAGE, 2>;
constexpr auto drawPoly = drawScaled<scalePoly, false, POLYLINE>;
constexpr auto drawLine = drawScaled<scalePoly, true, LINE>;
constexpr auto drawRect = drawScaled<scaleRect, true, RECTANGLE>;
constexpr auto drawEll = drawScaled<scaleEll, true, ELLIPSE>;
constexpr auto drawRgn = drawScaled<scaleRegion, false, REGION>;
constexpr auto drawInset = drawScaled<scaleInset, false, INSET>;
int drawText(GE*, thing*, int) { return 1; }
// A member drawn with a flag word standing in for its own.
int drawWithFlags(GE* ge, thing* member, const uint8_t* flags, int localShadow) {
  uint8_t saved[4];
  std::copy(member->flags, member->flags + 4, saved);
  std::copy(flags, flags + 4, member->flags);
  const int drawn = drawPart(ge, member, localShadow);
  std::copy(saved, saved + 4, member->flags);
  return drawn;
}

int drawTemplate(GE* ge, thing* c, int f) {
  TemplateData* td = gePlaceholder(c);
  if (!td) return 0;
  if (td->part) {
    if ((td->flags & 0x04) && (ge->taskFlags & 0x40)) return 0;
    if (td->rect) drawWithFlags(ge, td->rect, c->flags, 1);
    const int drawn = drawWithFlags(ge, td->part, c->flags, 1);
    if (td->flags & 0x02) {
      const int32_t r[4] = {td->part->extent.left, td->part->extent.top, td->part->extent.right, td->part->extent.bottom};
      grFillGreyArea(ge, r);
    }
    return drawn;
  }
  if ((ge->textFlags & kPrinting) && td->placeholderKind != 5) return 0;
  if (!simpleTransform(ge, c, false, TEMPLATE)) return 0;
  scaleTemplate(ge, c, f, 0);
  return 1;
}

// A member drawn with its marked bit cleared for the call.
int drawUnmarked(GE* ge, thing* m, int localShadow) {
  const uint8_t saved = m->flags[0];
  m->flags[0] &= uint8_t(~kThingMarked);
  const int drawn = drawPart(ge, m, localShadow);
  m->flags[0] = uint8_t((m->flags[0] & ~kThingMarked) | (saved & kThingMarked));
  return drawn;
}

int drawUDO(GE* ge, thing* c, int f) {
  GroupData* g = geMembers(c);
  if (!g || g->count == 0) return 0;
  int drawn = 0;
  if ((f & kThingGhost) && g->count > ge->dragDetailLimit) {
    // A large group dragged shows its boundary only.
    gsetSysAttrs(ge);
    drawBoundary(ge, c, f);
    return 0;
  }
  if (f & kThingGhost) {
    for (int i = 0; i < g->count; i++) {
      thing* m = g->members[i];
      if (!m) continue;
      const uint8_t saved = m->flags[0];
      m->flags[0] = uint8_t((saved | kThingGhost) & ~kThingMarked);
      drawn |= drawPart(ge, m, 0);
      m->flags[0] = saved;
    }
  } else {
    drawMainLocalGroupShadow(ge, c);
    if (c->clip) geScaleClipMask(ge, c->clip, 0);
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) drawn |= drawUnmarked(ge, g->members[i], 1);
    gResetClipPath(ge);
  }
  if (scalingOnly(ge) && (ge->modeFlags & kReadOut) && (ge->textBoxPrefs & kReadOut) && !(ge->stateFlags & kStateHiding))
    scaleSimple(ge, c, 6);
  return drawn;
}

}  // namespace

int drawTextBounder(GE* ge, thing* box, int fill) {
  const bool framed = box->paths && box->npaths > 0;
  if (box->kind != TEXTBOX || !(framed || fill)) return 0;
  ThingAttr& s = ge->sysAttr;
  const ThingAttr saved = s;
  const uint8_t plain = ge->renderFlags & kPlainDrawing;
  ge->renderFlags |= kPlainDrawing;
  s.w[TA_LINE_JOIN] = 3;
  if (framed) s.w[TA_STYLE] = 4;
  if (fill) {
    s.w[TA_FILL_TYPE] = 5;
    s.w[TA_FILL_PAT] = 0;
    // Behind a text being edited the box is cleared in the text's own erase colour.
    if (int colour; geDrawingHooks().grGetTextEraseColor(ge, box, &colour)) {
      ge->renderFlags = uint8_t((ge->renderFlags & ~kPlainDrawing) | plain);
      s.w[TA_FILL_BG] = colour;
    }
  }
  auto* d = static_cast<TextboxData*>(box->data);
  if (framed) {
    scalePoly(ge, box, kThingGhost, 0);
  } else if (d && d->bounder.pts && d->bounder.npts == 7) {
    // A free text's seven-point outline is filled through its first six points, unstroked.
    path outline = d->bounder;
    outline.npts = 6;
    path* const paths = box->paths;
    const int32_t count = box->npaths;
    box->paths = &outline;
    box->npaths = 1;
    s.w[TA_LINE_TYPE] = s.w[TA_LINE_PAT] = 0;
    scalePoly(ge, box, kThingGhost, 0);
    box->paths = paths;
    box->npaths = count;
  }
  const int32_t background = s.w[TA_FILL_BG];
  s = saved;
  s.w[TA_FILL_BG] = background;
  ge->renderFlags = uint8_t((ge->renderFlags & ~kPlainDrawing) | plain);
  return 1;
}

namespace {

int drawBoxText(GE* ge, thing* c, int f) {
  if (geDrawingHooks().tIsActive(ge, c)) return 0;
  auto* d = static_cast<TextboxData*>(c->data);
  if (f & kThingGhost) {
    if (c->paths && c->npaths > 0) return drawPoly(ge, c, f);
    if (!d || !d->bounder.pts || d->bounder.npts < 1) return 0;
    path outline = d->bounder;
    geScalePaths(ge, 1, &outline, 0, 0);
    GePathEntry& e = ge->pointBuffer[0];
    // A bounder whose fifth point is hardly below the first loses its last two points.
    if (e.pointCount >= 5 && e.points[4].y <= e.points[0].y + 13) e.pointCount -= 2;
    gsetSysAttrs(ge);
    gDrawPath(ge, 0);
    return 1;
  }
  if ((ge->textBoxPrefs & kFramesShown) && !(c->flags[1] & kThingShadowPass)) drawTextBounder(ge, c, 0);
  // Without a window the text is drawn only into a print stream: a document printed
  // with no window open keeps its text.
  if (!ge->shell && !TmAmSE) return 1;
  Kvtext text{};
  tInitTextAttrs(ge, c, &text, (ge->renderFlags & kPlainDrawing) ? 1 : 0);
  const bool fields = c->kind == STXTBOX || (d && (d->flags & 0x02));
  if (fields && !(ge->docKind == 2 && ge->presView == 2)) expand_hdrftr_axtxt(ge, &text, ge->curPage, ge->pageCount);
  kvtSetZoom(&text, ge->zoomX, ge->zoomY);
  // The copy's extent is already in the window's units, where a free text starts; an
  // outline is placed relative to the view's origin and the engine applies the zoom
  // itself, so the view is taken at 100 % here.
  const int32_t zoom[2] = {ge->zoomX, ge->zoomY};
  ge->zoomX = ge->zoomY = 1000;
  tInitTextBounder(ge, c, &text, c->paths && c->npaths > 0 ? 1 : 0);
  ge->zoomX = zoom[0], ge->zoomY = zoom[1];
  // A shadow or emboss copy draws only the text's shadow passes, in the text's own colours.
  if (c->flags[1] & kThingShadowPass) text.stateFlags |= kDrawDropShadow | kNoTextPass;
  if (c->flags[1] & kThingEmbossPass) text.stateFlags |= kDrawCounterShadow | kNoTextPass;
  geDispTx(ge, &text);
  dkvtext(&text);
  return 1;
}

using DrawFunction = int (*)(GE*, thing*, int);
constexpr DrawFunction kDrawTable[14] = {drawBoxText, drawImage, drawText, drawPoly, drawPoly,  drawUDO,     drawLine,
                                         drawRect,    drawEll,   drawEll,  drawInset, drawTemplate, drawBoxText, drawRgn};

}  // namespace

int geDrawKind(GE* ge, thing* copy, int flags) {
  if (copy->kind < 1 || copy->kind > 14) return 0;
  return kDrawTable[copy->kind - 1](ge, copy, flags);
}

int needs_new_rez(GE* ge, const thing* t) {
  const auto* im = t && t->kind == IMAGE ? static_cast<const ImageData*>(t->data) : nullptr;
  return im && (im->spare[0] != ge->zoomX || im->spare[1] != ge->zoomY);
}

void tValidateImage(GE* ge, thing* t) {
  auto* im = static_cast<ImageData*>(t->data);
  if (!im) return;
  // The device's zoomed copy is remade by the device itself at the new zoom.
  if (im->displayImage[0] && needs_new_rez(ge, t)) releaseImageCaches(im);
  im->spare[0] = ge->zoomX;
  im->spare[1] = ge->zoomY;
}

void validateForDraw(GE* ge, thing* t) {
  if (t->kind == IMAGE) tValidateImage(ge, t);
  // An inset's owner data is loaded again first when it is missing or its file changed.
  if (t->kind == INSET && t->data) geHooks().grValidateInset(ge, static_cast<InsetData*>(t->data));
}

thing* geDeviceCopy(GE* ge, const thing* t, int deep) {
  thing* c = tCopy(ge, t, deep, 0, 1, 0);
  if (!c) return nullptr;
  int32_t* boxes[2] = {&c->extent.left, &c->bounds.left};
  for (int32_t* b : boxes) vectToVp(ge, b);
  return c;
}

void gTossCopy(GE* ge, thing* c, int dispose) {
  if (!c) return;
  if (c->kind == IMAGE && c->data) {
    auto* im = static_cast<ImageData*>(c->data);
    im->displayImage[0] = im->displayImage[1] = im->pictureHandle[0] = im->pictureHandle[1] = nullptr;
    im->cmapNumber = 0;
  } else if (c->kind == INSET && c->data) {
    // Its source kind 0: the link or embed entry stays with the source.
    static_cast<InsetData*>(c->data)->flags &= ~(7 << 6);
  } else if (TemplateData* td = gePlaceholder(c); td && td->build) {
    td->build->media.flags &= uint8_t(~0x06);
  }
  disposeThing(ge, c, dispose ? 1 : 0);
}

namespace {

// A device copy that needs no memory of its own: the thing itself with its extents
// in device units, for the kinds whose drawing reads the copy and changes nothing of
// it but its extents (outside a transform). Their kind data, when they have any, is
// copied beside it, as a made copy has its own; anything holding a text box or
// another thing takes a made copy.
struct DeviceView {
  thing view;
  union {
    RectData rect;
    EllData ell;
  } data;
};

bool deviceView(GE* ge, const thing* t, DeviceView* v) {
  if (transforming(ge)) return false;
  switch (t->kind) {
    case POLYLINE:
    case STROKE:
      if (t->data) return false;
      v->view = *t;
      break;
    case RECTANGLE: {
      const auto* r = static_cast<const RectData*>(t->data);
      if (!r || r->textBox) return false;
      v->view = *t;
      v->data.rect = *r;
      v->view.data = &v->data.rect;
      break;
    }
    case ELLIPSE:
    case REGULAR_POLY: {
      const auto* e = static_cast<const EllData*>(t->data);
      if (!e || e->textBox) return false;
      v->view = *t;
      v->data.ell = *e;
      v->view.data = &v->data.ell;
      break;
    }
    default:
      return false;
  }
  int32_t* boxes[2] = {&v->view.extent.left, &v->view.bounds.left};
  for (int32_t* b : boxes) vectToVp(ge, b);
  return true;
}

}  // namespace

int drawObject(GE* ge, thing* t, int localShadow) {
  if (!t) return 0;
  if (ge->eraseCount) doPicture(ge, 1);
  const bool ghost = t->flags[0] & kThingGhost;
  if ((t->flags[2] & kThingUnshown) || tHidden(ge, t) || (ghost && (ge->stateFlags & kStateGhostsOff)) || zipClip(ge) ||
      geDrawingHooks().tIsActive(ge, t))
    return 0;
  t->flags[1] &= uint8_t(~kThingQueued);
  int shadow = 0;
  if (localShadow && !ghost && tLocalShadowed(ge, t)) shadow = drawLocalShadow(ge, t);
  validateForDraw(ge, t);
  DeviceView view;
  const bool viewed = deviceView(ge, t, &view);
  thing* c = viewed ? &view.view : geDeviceCopy(ge, t, 0);
  if (!c) return shadow;
  if (!transforming(ge) && tClipped(ge, c, 0)) {
    if (!viewed) gTossCopy(ge, c, 0);
    return shadow;
  }
  if (c->kind == IMAGE && c->data && t->data) {
    // The copy draws with the source's zoomed images and leaves them with it.
    auto* from = static_cast<ImageData*>(t->data);
    auto* to = static_cast<ImageData*>(c->data);
    std::copy(from->displayImage, from->displayImage + 2, to->displayImage);
    std::copy(from->pictureHandle, from->pictureHandle + 2, to->pictureHandle);
  }
  if (shadow) c->flags[1] |= kThingLocalShadowDrawn;
  if (ghost)
    gsetSysAttrs(ge);
  else
    gsetAttrs(ge, &c->attr, taIsSet(c->attr, TA_STYS), c->attr.w[TA_STYS]);
  const int drawn = geDrawKind(ge, c, t->flags[0]);
  if (!viewed) gTossCopy(ge, c, 0);
  return shadow | drawn;
}

int drawPart(GE* ge, thing* t, int localShadow) {
  if ((ge->stateFlags & kStateDeferred) && !(ge->stateFlags & kStateHiding)) {
    setSHOWN(ge, t);
    return 0;
  }
  return drawObject(ge, t, localShadow);
}

void hidePart(GE* ge, thing* t) {
  if (!t || (ge->drawFlags & kDrawingSuspended)) return;
  if (t->flags[0] & kThingGhost) {
    const uint8_t saved = ge->stateFlags;
    ge->stateFlags |= kStateHiding;
    drawPart(ge, t, 0);
    ge->stateFlags = uint8_t((ge->stateFlags & ~kStateHiding) | (saved & kStateHiding));
  } else {
    setUNSHOWN(ge, t);
  }
}

void drawBoundary(GE* ge, thing* t, int flags) {
  thing* r = makeThing(ge, RECTANGLE, nullptr);
  if (!r) return;
  int32_t box[4] = {t->extent.left, t->extent.top, t->extent.right, t->extent.bottom};
  vectToWin(ge, box);
  r->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  Point* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (r->paths && pts) {
    const Point frame[5] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}, {box[0], box[1]}};
    std::copy(frame, frame + 5, pts);
    r->paths[0] = {5, 0, pts, nullptr};
    r->npaths = 1;
    calcExtents(ge, r);
    vectToVp(ge, &r->extent.left);
    vectToVp(ge, &r->bounds.left);
    drawRect(ge, r, flags);
  } else {
    gfree(ge, pts);
  }
  disposeThing(ge, r, 1);
}

int geDrawTextRecord(GE* ge, thing* box, Kvtext* text) {
  if (!ge->shell || !box || !text || tHidden(ge, box) || zipClip(ge)) return 0;
  thing* c = geDeviceCopy(ge, box, 0);
  if (!c) return 0;
  gsetAttrs(ge, &c->attr, taIsSet(c->attr, TA_STYS), c->attr.w[TA_STYS]);
  kvtSetZoom(text, ge->zoomX, ge->zoomY);
  // Placed as drawBoxText places the box's own text.
  const int32_t zoom[2] = {ge->zoomX, ge->zoomY};
  ge->zoomX = ge->zoomY = 1000;
  tInitTextBounder(ge, c, text, c->paths && c->npaths > 0 ? 1 : 0);
  ge->zoomX = zoom[0], ge->zoomY = zoom[1];
  geDispTx(ge, text);
  gTossCopy(ge, c, 0);
  return 1;
}

int drawDimObject(GE* ge, thing* t, int colour) {
  thing* c = tCopy(ge, t, 1, 0, 1, 0);
  if (!c) return 0;
  // The copy and everything in it take the colour for their fills and lines.
  struct Dim {
    static void apply(thing* x, int colour) {
      for (int w : {int(TA_FILL_FG), int(TA_FILL_BG), int(TA_LINE_FG), int(TA_LINE_BG), kBulletColourWord})
        taSet(x->attr, w, colour);
      if (GroupData* g = geMembers(x))
        for (int i = 0; i < g->count; i++)
          if (g->members[i]) apply(g->members[i], colour);
    }
  };
  Dim::apply(c, colour);
  const int drawn = drawObject(ge, c, 0);
  disposeThing(ge, c, 1);
  return drawn;
}
