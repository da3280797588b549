/*
 * Paints objects over the cells of the current window and repairs those stacked above a changed
 * one. SSDrawGraphicObj cuts the object's window rectangle down to its visible part, then hands it
 * to the frame hook or, through ssDoDrawInsetObj, to the macro function that paints insets. Damage
 * is kept in the objects themselves, as a redraw flag and a rectangle: ssTagDamagedObjects spreads
 * it up the sheet's list, whose order is the stacking order, and ssRedispDamagedObjs paints and
 * clears it. RedisplayAllObjs is the separate pass over the objects of the current sheet that
 * carry the flag.
 */
#include "objdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objgeom.h"
#include "objlist.h"
#include "ssmacro.h"
#include "sshost.h"
#include "ssunits.h"

SSObjFramePainter ssObjFramePainterHook = nullptr;
SSObjDrawable ssObjDrawableHook = nullptr;

namespace {

// Copies the bytes in the machine's own order, and needs no alignment of p.
void put32(unsigned char* p, int32_t v) { std::memcpy(p, &v, 4); }

// The caller must have checked curWin, which is used here without a test.
SSRect workArea(const SSX* ctx) {
  const int32_t* a = ctx->curWin->workRect;
  return SSRect{a[0], a[1], a[2], a[3]};
}

// The object's rectangle in the current window, from the window's list.
bool windowRect(SSX* ctx, const SSObj* obj, SSRect* out) {
  const SSRect* r = ssGetObjRectFromWinList(ctx, obj);
  if (!r) return false;
  *out = *r;
  return true;
}

}  // namespace

// The record is zeroed first, so fields not written below read as 0. Scales are expected here as
// factors, not per cent.
void ssMakeInsetInfo(const SSObj* obj, const InsetPaint& p, unsigned char out[INSET_DATA_SIZE]) {
  std::memset(out, 0, INSET_DATA_SIZE);
  out[0] = 0xF7;
  out[1] = p.hasClip ? 0x8F : 0x80;
  // The low four bits go with the clip rectangle, which is written further down under the same
  // condition.
  out[2] = 0xCF;
  out[3] = 0x07;
  out[4] = uint8_t((ssObjClipMode(obj) & 3) << 6);
  int border;
  // On paper a border is simply on or off. On screen a button has none and a linked object gets
  // kind 2.
  if (p.print) border = (obj->flags[2] & OBJ_F3_NO_BORDER) ? 0 : 1;
  else if ((obj->flags[2] & OBJ_F3_NO_BORDER) || obj->type == SSOBJ_BUTTON) border = 0;
  else border = ssObjLinked(obj) ? 2 : 1;
  // A linked, centred object on screen, with a border and not proportional, gives 2 + 0x10 + 0x20
  // + (2 << 6) = 0xB2.
  out[5] = uint8_t(((obj->flags[2] & OBJ_F3_PROPORTIONAL) ? 1 : 0) | ((obj->flags[2] & OBJ_F3_CENTERED) ? 2 : 0) |
                   0x10 | (p.print ? 0 : 0x20) | (border << 6));
  // An object flagged as a new document is not reported as open, even when the request says so.
  const bool open = p.open && !(obj->flags[3] & OBJ_F4_NEW_DOC);
  out[6] = uint8_t((open ? 1 : 0) | (border ? 2 : 0));
  put32(out + 8, 1000);
  put32(out + 12, 1);
  put32(out + 16, 0);
  put32(out + 1048, p.dst.x);
  put32(out + 1052, p.dst.y);
  put32(out + 1056, p.dst.width);
  put32(out + 1060, p.dst.height);
  if (p.hasClip) {
    put32(out + 1064, p.clip.x);
    put32(out + 1068, p.clip.y);
    put32(out + 1072, p.clip.width);
    put32(out + 1076, p.clip.height);
  }
  // Scales travel as whole thousandths, cut off rather than rounded: 1.25 becomes 1250 and 0.3335
  // becomes 333.
  put32(out + 1080, int32_t(std::trunc(p.xScale * 1000)));
  put32(out + 1084, int32_t(std::trunc(p.yScale * 1000)));
}

void ssInsetScaleFactors(SSX* ctx, const SSObj* obj, double* fx, double* fy) {
  const int zoom = ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100;
  *fx = *fy = 1;
  // A chart fills its object as the window lays it out over the cells, whose widths
  // on screen are not their widths on paper: its on-sheet size over its own, at every
  // zoom.
  if (zoom == 100 && obj->type != SSOBJ_CHART) {
    // At 100% only clip mode 1 scales: a destination of 3000 over a source of 2000 gives 1.5. In
    // the other modes both factors stay 1.
    if (ssObjClipMode(obj) != 1) return;
    if (obj->srcWidth) *fx = double(obj->dstWidth) / obj->srcWidth;
    if (obj->srcHeight) *fy = double(obj->dstHeight) / obj->srcHeight;
    return;
  }
  // The on-sheet size in pixels is converted to mils first, since the source size is in mils. A
  // size of 3000 mils over a source of 4000 gives 0.75.
  if (obj->srcWidth) *fx = double(SSxpixtomil(ctx, obj->width)) / obj->srcWidth;
  if (obj->srcHeight) *fy = double(SSypixtomil(ctx, obj->height)) / obj->srcHeight;
}

int ssDoDrawInsetObj(SSX* ctx, void* drawable, const SSObj* obj, const InsetPaint& paint) {
  // The request is copied because its percentages become factors here: 150 turns into 1.5, which
  // the record stores as 1500.
  InsetPaint p = paint;
  p.xScale /= 100;
  p.yScale /= 100;
  unsigned char data[INSET_DATA_SIZE];
  ssMakeInsetInfo(obj, p, data);
  KelData args = KvMakeArray(0);
  // The datum holds the pointer value itself, not the data it points to.
  args = KvAddDataToArray(args, 0, KvMakeBinaryData(int(sizeof drawable), &drawable));
  // A chart with an instance gets a descriptor made for it; other objects send a copy of
  // sourceInfo, so the object keeps its own when the arguments are freed. Without either, the
  // integer 0 holds the place.
  KelData object = obj->type == SSOBJ_CHART && obj->instanceId > 0 ? ssChartPaintInsetObj(ctx, obj)
                   : obj->sourceInfo                                  ? KvCopyData(obj->sourceInfo)
                                                                      : KvMakeIntData(0);
  args = KvAddDataToArray(args, 1, object);
  args = KvAddDataToArray(args, 2, KvMakeBinaryData(INSET_DATA_SIZE, data));
  SetCurSSTask(ctx->task);
  uintptr_t result = 0;
  const int status = KelCallByNameKelArgArray("paint_inset_object$", &result, args);
  // Only the status matters to callers, so the result is dropped whether or not the call
  // succeeded.
  KvFreeData(result);
  KvFreeData(args);
  return status;
}

SSRect ssModifyRectForTitles(SSX* ctx, SSRect r) {
  const SSWin* w = ctx->curWin;
  if (!w) return r;
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, w->view));
  const int32_t wx = w->workRect[0], wy = w->workRect[1];
  // An object that starts in the title columns and runs past them is cut at the band's edge, as
  // the cells beyond may be scrolled. With wx 0 and a band of 80, x 50 and width 100 leave a width
  // of 30.
  if (w->titleColW > 0 && r.x >= wx && r.x < wx + w->titleColW && r.x + r.width > wx + w->titleColW) {
    // The spans are pairs, rows before columns, so the first column span starts at 2 * nRowSpans.
    // While topLeft is still at that column, the object stays whole.
    const int firstCol = v && v->nColSpans ? v->spans[2 * v->nRowSpans] : 0;
    if (w->topLeft.col != firstCol) r.width = wx + w->titleColW - r.x;
  }
  if (w->titleRowH > 0 && r.y >= wy && r.y < wy + w->titleRowH && r.y + r.height > wy + w->titleRowH) {
    const int firstRow = v && v->nRowSpans ? v->spans[0] : 0;
    if (w->topLeft.row != firstRow) r.height = wy + w->titleRowH - r.y;
  }
  return r;
}

int SSDrawGraphicObj(SSX* ctx, SSObj* obj, const SSRect* clip) {
  // The drag copy is a snapshot for comparison and must not be painted as an object.
  if (!ctx->curWin || obj == ctx->dragCopy || ssObjIncomplete(obj)) return 0;
  SSRect full;
  if (!windowRect(ctx, obj, &full)) return 0;
  // From here r shrinks to the visible part, while full keeps the whole rectangle; the painters
  // need both to place the object and to clip it.
  SSRect r = ssModifyRectForTitles(ctx, full);
  if (clip && !RectsIntersect(r, *clip, &r)) return 0;
  if (!RectsIntersect(r, workArea(ctx), &r)) return 0;
  if (obj->type == SSOBJ_BUTTON || obj->instanceId <= 0) {
    if (ssObjFramePainterHook) ssObjFramePainterHook(ctx, obj, full, r);
    return 1;
  }
  InsetPaint p;
  // The application draws into the whole window: the destination is the object's
  // rectangle there and the clip its visible part.
  p.dst = SSRect{SSxpixtomil(ctx, full.x), SSypixtomil(ctx, full.y), SSxpixtomil(ctx, full.width),
                 SSypixtomil(ctx, full.height)};
  p.clip = SSRect{SSxpixtomil(ctx, r.x), SSypixtomil(ctx, r.y), SSxpixtomil(ctx, r.width), SSypixtomil(ctx, r.height)};
  p.hasClip = true;
  double fx, fy;
  ssInsetScaleFactors(ctx, obj, &fx, &fy);
  // The object's own scale is in per cent and so is the product: a factor of 0.5 with a scale of
  // 200 gives 100, which ssDoDrawInsetObj divides by 100.
  p.xScale = fx * obj->xScale;
  p.yScale = fy * obj->yScale;
  p.open = obj->openTask != 0;
  void* drawable = ctx->curWin->widgets[0];
  if (!drawable && ssObjDrawableHook) drawable = ssObjDrawableHook(ctx);
  return ssDoDrawInsetObj(ctx, drawable, obj, p) == 0 ? 1 : 0;
}

int ssSetObjectDamagedRect(SSX* ctx, SSObj* obj, SSRect r) {
  SSRect own, overlap;
  // Without a window rectangle or an overlap the object is not marked, and the 0 stops the spread
  // at this object.
  if (!windowRect(ctx, obj, &own) || !RectsIntersect(own, r, &overlap)) return 0;
  obj->flags[3] |= OBJ_F4_REDRAW;
  if (!obj->damaged) {
    obj->damaged = 1;
    obj->damageRect[0] = overlap.x, obj->damageRect[1] = overlap.y;
    obj->damageRect[2] = overlap.width, obj->damageRect[3] = overlap.height;
  } else {
    const SSRect old{obj->damageRect[0], obj->damageRect[1], obj->damageRect[2], obj->damageRect[3]};
    const SSRect u = UnionOfRects(old, own);
    obj->damageRect[0] = u.x, obj->damageRect[1] = u.y, obj->damageRect[2] = u.width, obj->damageRect[3] = u.height;
  }
  return 1;
}

// A negative index means that the place of obj is looked up; an object not in the list marks
// nothing.
void ssTagDamagedObjects(SSX* ctx, SSObj* obj, int index) {
  const int sheet = ssObjSheet(obj);
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  if (index < 0)
    for (int i = 0; i < n; ++i)
      if (list[i] == obj) index = i;
  SSRect changed;
  if (index < 0 || !windowRect(ctx, obj, &changed)) return;
  for (int i = index + 1; i < n; ++i) {
    SSObj* o = list[i];
    if (!o || ssObjIncomplete(o) || ssObjHidden(o)) continue;
    // Damage passes on: if A touches B and B touches C, a change of A marks C even where A and C
    // are apart. Each call starts above its own index, so the recursion ends at the top of the
    // list.
    if (ssSetObjectDamagedRect(ctx, o, changed)) ssTagDamagedObjects(ctx, o, i);
  }
}

void ssRedispDamagedObjs(SSX* ctx, SSObj* obj) {
  if (ssObjIncomplete(obj)) return;
  ssTagDamagedObjects(ctx, obj, -1);
  const int sheet = ssObjSheet(obj);
  SSObj** list = ssGetObjList(ctx, sheet);
  bool above = false;
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i) {
    SSObj* o = list[i];
    if (o == obj) {
      // The changed object is not painted here and keeps its own flag; the caller draws it
      // beforehand, as SSEndDragging does.
      above = true;
      continue;
    }
    if (!above || !o || ssObjIncomplete(o) || (o->flags[1] & OBJ_F2_DIALOG_LOCK) || !(o->flags[3] & OBJ_F4_REDRAW))
      continue;
    const SSRect damage{o->damageRect[0], o->damageRect[1], o->damageRect[2], o->damageRect[3]};
    // An object flagged for redraw but without recorded damage is drawn whole.
    SSDrawGraphicObj(ctx, o, o->damaged ? &damage : nullptr);
    o->damaged = 0;
    o->flags[3] &= uint8_t(~OBJ_F4_REDRAW);
  }
}

void RedisplayAllObjs(SSX* ctx) {
  if (!ctx->curWin) return;
  const int sheet = ctx->curWin->curSheet;
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i) {
    SSObj* o = list[i];
    if (!o || ssObjIncomplete(o) || !(o->flags[3] & OBJ_F4_REDRAW) || (o->flags[1] & OBJ_F2_DIALOG_LOCK)) continue;
    // A hidden object loses its mark without being painted, whereas a dialog-locked one is skipped
    // above and keeps it.
    if (!ssObjHidden(o)) SSDrawGraphicObj(ctx, o, nullptr);
    o->flags[3] &= uint8_t(~OBJ_F4_REDRAW);
  }
  ctx->redrawAllObjs = 0;
}
