// Objects printed with their pages: each object's print rectangle is placed on the
// page (objects anchored in title rows or columns repeat on every page), clipped to
// what the page shows, cleared, and painted by its application at the print scale;
// charts are drawn again at their print size first and put back afterwards.
#include "ssobjprint.h"

#include <algorithm>

#include "imgtext.h"
#include "kvprint.h"
#include "kvvalue.h"
#include "objdraw.h"
#include "objlist.h"
#include "objtable.h"
#include "prtdraw.h"
#include "prtlayout.h"
#include "shadeblk.h"
#include "sshost.h"
#include "ssmacro.h"
#include "sspreview.h"
#include "viewspans.h"

// Left, top, width and height, in mapped print coordinates, of the area a true-size preview shows.
// In that mode it replaces the computed clip, and an object that does not meet it is not painted.
int32_t SSInsDispRect[4] = {0, 0, 0, 0};

namespace {

PrintState& ps(SSX* ctx) { return *ctx->print; }

// True only while an active preview is drawing at true size; the printing flag overrides it, so a
// real print run never takes the preview's clip.
bool previewAt100(SSX* ctx) {
  const PreviewState* pv = ctx->preview;
  return pv && pv->previewActive && pv->previewDrawing && pv->trueSize && !(ctx->printFlags & SS_PRINTING);
}

// The print width of the view's shown columns (rows) from the first up to n, and
// the offset of a fraction of line n.
int32_t flowTo(SSX* ctx, const ViewObj* v, bool isRow, int n, double fraction) {
  // The spans are pairs of first and last line, both inclusive, so hidden lines between two spans
  // add nothing. With columns 50 wide and spans 0-1 and 4-5, column 4 at fraction 0.5 gives 100 +
  // 25 = 125.
  const int32_t* s = isRow ? ssViewRowSpans(v) : ssViewColSpans(v);
  const int count = isRow ? v->nRowSpans : v->nColSpans;
  int32_t at = 0;
  for (int k = 0; k < count; ++k)
    for (int l = s[2 * k]; l >= 0 && l <= s[2 * k + 1] && l < n; ++l)
      at += isRow ? SSGetPrtRowPixelHeight(ctx, v, l) : SSGetPrtColPixelWidth(ctx, v, l);
  const int32_t size = isRow ? SSGetPrtRowPixelHeight(ctx, v, n) : SSGetPrtColPixelWidth(ctx, v, n);
  return at + int32_t(size * fraction);
}

// A title line's offset within the title band.
int32_t titleTo(SSX* ctx, const ViewObj* v, bool isRow, int n, double fraction) {
  // Title lines are summed in the order of the view's title list. A line that is not in the list
  // yields the whole band's extent, so an object that starts in the titles and ends beyond them is
  // cut at the band's end.
  int32_t at = 0;
  const int count = isRow ? v->nTitleRows : v->nTitleCols;
  for (int i = 0; i < count; ++i) {
    const int l = isRow ? v->titleRows[i] : v->titleCols[i];
    const int32_t size = isRow ? SSGetPrtRowPixelHeight(ctx, v, l) : SSGetPrtColPixelWidth(ctx, v, l);
    if (l == n) return at + int32_t(size * fraction);
    at += size;
  }
  return at;
}

// A chart drawn again at its print size for one object's printing: its painted area
// is the frame the redraw answered; at the end it is drawn back at its own size and
// its area restored.
class ChartAtPrintSize {
public:
  // Needs the print rectangle to be laid out already, since its width and height are the size
  // asked for. The source area is saved before the redraw and replaced only when the redraw
  // succeeds; otherwise the object stays untouched and the destructor does nothing.
  ChartAtPrintSize(SSX* ctx, SSObj* obj, bool scalable) : ctx_(ctx), obj_(obj) {
    own_[0] = obj->srcX, own_[1] = obj->srcY, own_[2] = obj->srcWidth, own_[3] = obj->srcHeight;
    int32_t w = 0, h = 0;
    redrawn_ = scalable && ssScaleObjForPrintOnly(ctx, obj, obj->printRect[2], obj->printRect[3], &w, &h);
    if (!redrawn_) return;
    obj->srcX = obj->srcY = 0;
    obj->srcWidth = w;
    obj->srcHeight = h;
  }
  // Runs at the end of each object's turn in the print loop, also when the object is skipped as
  // off the page. The size answered by this second redraw is dropped, because the saved area is
  // put back exactly.
  ~ChartAtPrintSize() {
    if (!redrawn_) return;
    int32_t w = 0, h = 0;
    ssScaleObjForPrintOnly(ctx_, obj_, own_[2], own_[3], &w, &h);
    obj_->srcX = own_[0], obj_->srcY = own_[1], obj_->srcWidth = own_[2], obj_->srcHeight = own_[3];
  }
  ChartAtPrintSize(const ChartAtPrintSize&) = delete;
  ChartAtPrintSize& operator=(const ChartAtPrintSize&) = delete;

private:
  SSX* ctx_;
  SSObj* obj_;
  int32_t own_[4] = {};
  bool redrawn_ = false;
};

}  // namespace

// Both corners are inclusive. A window sink, when set, takes the fill instead of the print device
// and is given no clip; the device gets the current clip only while it is marked in force.
void ssPrtClearBlock(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (ssPrtWindowSink) return ssPrtWindowSink->fill(x0, y0, x1, y1, 5, 1000, 0, true, 0, true);
  const PrintState& p = ps(ctx);
  KvPrintFill(p.prtDevice, x0, y0, x1, y1, 5, 1000, 0, true, 0, true,
              (p.prtClipFlags & PRT_CLIP_IN_FORCE) ? p.prtClip : nullptr);
}

// The kind is tested before the object is read, and a null object answers 0. Buttons and audio
// clips never print, whatever their print flag says.
int ssObjIsPrintAble(SSX*, const SSObj* obj, uint32_t kind) {
  if (kind == SSOBJ_BUTTON || kind == SSOBJ_AUDIO || !obj) return 0;
  return !ssObjIncomplete(obj) && !ssObjHidden(obj) && (obj->flags[1] & OBJ_F2_PRINT) ? 1 : 0;
}

// Without a view the answer is 1; a view with no row or column spans gives 0.
int ssIsObjScalable(SSX*, const SSObj* obj, const ViewObj* v) {
  if (!v) return 1;
  if (v->nRowSpans <= 0 || v->nColSpans <= 0) return 0;
  const int32_t* rows = ssViewRowSpans(v);
  const int32_t* cols = ssViewColSpans(v);
  // Only the last span of each direction counts, and the anchor cells must lie wholly inside it.
  // With row spans 0-1 and 5-20, an object on rows 6 to 10 passes and one on rows 0 to 1 does not.
  const int32_t r0 = rows[2 * (v->nRowSpans - 1)], r1 = rows[2 * v->nRowSpans - 1];
  const int32_t c0 = cols[2 * (v->nColSpans - 1)], c1 = cols[2 * v->nColSpans - 1];
  return obj->rng.row1 >= r0 && obj->rng.row2 <= r1 && obj->rng.col1 >= c0 && obj->rng.col2 <= c1 ? 1 : 0;
}

// Answers 1 only for a chart whose macro returned a frame of at least four elements; in every
// other case the two outputs are left as the caller set them.
int ssScaleObjForPrintOnly(SSX* ctx, SSObj* obj, int32_t width, int32_t height, int32_t* outW, int32_t* outH) {
  if (obj->type != SSOBJ_CHART) return 0;
  // The global is held at 0 during the macro call and put back before any error is shown, so both
  // outcomes leave it as it was.
  const int saved = TmAmSE;
  TmAmSE = 0;
  SetCurSSTask(ctx->task);
  KelData args = KvMakeArray(0);
  args = KvAddIntToArray(args, 0, obj->instanceId);
  args = KvAddStrToArray(args, 1, obj->name);
  args = KvAddIntToArray(args, 2, obj->openTask);
  args = KvAddIntToArray(args, 3, width);
  args = KvAddIntToArray(args, 4, height);
  uintptr_t result = 0;
  const int code = KelCallByNameKelArgArray("ss_update_chart$", &result, args);
  KvFreeData(args);
  TmAmSE = saved;
  int answered = 0;
  if (code) {
    const char* first = KvIsArray(result) && KvArraySize(result) > 1 ? KvStrPtrFromArray(result, 1) : nullptr;
    const char* second = KvIsArray(result) && KvArraySize(result) > 0 ? KvStrPtrFromArray(result, 0) : nullptr;
    KvErrorMessage(0, code, first, second);
  } else if (KvIsArray(result) && KvArraySize(result) >= 4) {
    // The frame is left, top, right, bottom with inclusive ends, hence the added 1: an answer of
    // 0, 0, 399, 299 means 400 by 300.
    int32_t e[4];
    for (int i = 0; i < 4; ++i) e[i] = KvIntFromArray(result, i);
    *outW = e[2] - e[0] + 1;
    *outH = e[3] - e[1] + 1;
    answered = 1;
  }
  KvFreeData(result);
  return answered;
}

// Height comes before width in the arguments, while the rectangle holds x, y, width, height. Areas
// that merely touch do not intersect: one starting at x 10 misses a rectangle covering 0 to 9.
int callIntersectCoord(SSX*, int32_t x, int32_t y, int32_t height, int32_t width, const int32_t* r) {
  return x < r[0] + r[2] && x + width > r[0] && y < r[1] + r[3] && y + height > r[1] ? 1 : 0;
}

// Takes unscaled page units and maps them itself, so callers must not scale the values first.
void SSPrtObjBoundary(SSX* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
  PrintState& p = ps(ctx);
  const int32_t x1 = MapPrtX(ctx, x), y1 = MapPrtY(ctx, y);
  // One is taken off before scaling because the far edge is the last unit inside: width 101 at
  // scale 200 puts it 200 past the left edge. The product is formed in 64 bits so that it cannot
  // overflow before the division.
  const int32_t x2 = x1 + int32_t(int64_t(width - 1) * p.prtScaleX / 100);
  const int32_t y2 = y1 + int32_t(int64_t(height - 1) * p.prtScaleY / 100);
  prtAttrs.linePattern = 4;
  prtAttrs.lineStyle = 0;
  // The line is 3 units thick at scale 100 and shrinks with the scale, but never below the
  // thin-line width.
  prtAttrs.lineWidth = std::max<int32_t>(3 * p.prtScaleX / 100, p.prtThinLine);
  prtAttrs.lineField = 1;
  prtAttrs.lineEnd = 3;
  prtAttrs.flags |= 0x20 | 0x40 | 0x80;
  prtAttrs.flags2 |= 0x01;
  const int32_t pts[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 4; ++i)
    ssPrtLine(ctx, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], prtAttrs.lineWidth, prtAttrs.lineStyle);
}

// Fills the rectangles that the print loop and the chart redraw read, so it must run before them.
// They are unscaled and measured from the start of the shown lines, or of the title band, not from
// a page.
void ssLayoutObjPrintRects(SSX* ctx, int sheet) {
  const ViewObj* v = ps(ctx).prtView;
  if (!v) return;
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  for (int i = 0; i < n && list; ++i) {
    SSObj* o = list[i];
    if (!o) continue;
    // The first anchor row or column alone decides whether the object belongs to the titles; both
    // of its ends are then measured the same way, so that their difference is a true size.
    const bool titleRow = IsTitleRow(ctx, o->rng.row1, ps(ctx).prtViewId) != 0;
    const bool titleCol = IsTitleCol(ctx, o->rng.col1, ps(ctx).prtViewId) != 0;
    const int32_t x0 = titleCol ? titleTo(ctx, v, false, o->rng.col1, o->topXOff) : flowTo(ctx, v, false, o->rng.col1, o->topXOff);
    const int32_t y0 = titleRow ? titleTo(ctx, v, true, o->rng.row1, o->topYOff) : flowTo(ctx, v, true, o->rng.row1, o->topYOff);
    const int32_t x1 = titleCol ? titleTo(ctx, v, false, o->rng.col2, o->botXOff) : flowTo(ctx, v, false, o->rng.col2, o->botXOff);
    const int32_t y1 = titleRow ? titleTo(ctx, v, true, o->rng.row2, o->botYOff) : flowTo(ctx, v, true, o->rng.row2, o->botYOff);
    o->printRect[0] = x0;
    o->printRect[1] = y0;
    // An object whose two ends fall together, as when its lines have no size, still gets an extent
    // of 1.
    o->printRect[2] = std::max(1, x1 - x0);
    o->printRect[3] = std::max(1, y1 - y0);
  }
}

// pageX and pageY are where this page begins in the flow of shown lines, paperX and paperY where
// that point lands on the paper. The clip in force is changed for each object and restored at the
// end.
void PrintAllGraphicObjs(SSX* ctx, int sheet, int, int32_t pageX, int32_t pageY, int32_t paperX, int32_t paperY) {
  PrintState& p = ps(ctx);
  const bool sourceIsObject = (p.prtClipFlags & PRT_CLIP_SOURCE_OBJ) != 0;
  std::vector<SSObj*> objs;
  if (sourceIsObject) {
    if (p.prtSourceObj) objs.push_back(p.prtSourceObj);
  } else {
    SSObj** list = ssGetObjList(ctx, sheet);
    for (int i = 0, n = ssGetNumObjs(ctx, sheet); list && i < n; ++i)
      if (list[i]) objs.push_back(list[i]);
  }
  if (objs.empty()) return;
  const PreviewState* pv = ctx->preview;
  const bool printing = (ctx->printFlags & SS_PRINTING) != 0;
  const bool atActual = !printing && previewAt100(ctx);
  // The last flow position on the page, inclusive. With an area of 0 to 599, a title width of 100
  // and pageX 500, the body holds 500 units and ends at 999.
  const int32_t pageRight = pageX + (p.prtAreaRight - p.prtAreaLeft - p.prtTitleWidth + 1) - 1;
  const int32_t pageBottom = pageY + (p.prtAreaBottom - p.prtAreaTop - p.prtTitleHeight + 1) - 1;
  const uint8_t savedFlags = p.prtClipFlags;
  const int32_t savedClip[4] = {p.prtClip[0], p.prtClip[1], p.prtClip[2], p.prtClip[3]};
  for (SSObj* obj : objs) {
    if (!ssObjIsPrintAble(ctx, obj, obj->type)) continue;
    // A chart redrawn at its print size shows its whole new frame; afterwards it goes
    // back to its own size, so the window and the saved graphic keep it as it was.
    const ChartAtPrintSize printSize(ctx, obj, ssIsObjScalable(ctx, obj, p.prtView) != 0);
    bool inTitleRows = false, inTitleCols = false;
    if (!sourceIsObject && p.prtView) {
      inTitleRows = IsTitleRow(ctx, obj->rng.row1, p.prtViewId) != 0;
      inTitleCols = IsTitleCol(ctx, obj->rng.col1, p.prtViewId) != 0;
    }
    int32_t x = obj->printRect[0], y = obj->printRect[1];
    int32_t right = x + obj->printRect[2] - 1, bottom = y + obj->printRect[3] - 1;
    int32_t extendX = 0, extendY = 0;
    // Title objects are measured within the band, so the page start is added to make them meet
    // every page. The band's size also extends the limit, because their positions count from the
    // band's start and not from the body's.
    if (inTitleRows) {
      y += pageY;
      bottom += pageY;
      extendY = p.prtTitleHeight;
    }
    if (inTitleCols) {
      x += pageX;
      right += pageX;
      extendX = p.prtTitleWidth;
    }
    if (!(x <= pageRight + extendX && right >= pageX && y <= pageBottom + extendY && bottom >= pageY)) continue;
    const int32_t visL = std::max(x, pageX), visT = std::max(y, pageY);
    const int32_t visR = std::min(pageRight + extendX, right), visB = std::min(pageBottom + extendY, bottom);
    int32_t visX = paperX + (visL - pageX), visY = paperY + (visT - pageY);
    const int32_t visW = visR - visL + 1, visH = visB - visT + 1;
    int32_t drawX = paperX + (x - pageX), drawY = paperY + (y - pageY);
    int32_t drawW = obj->printRect[2], drawH = obj->printRect[3];
    // A chart is given only the extent from its own left and top edges to the last visible unit;
    // other kinds keep their full size and rely on the clip. A chart at 900, 200 wide, on a page
    // ending at 999 gets 100.
    if (obj->type == SSOBJ_CHART) {
      drawW = visR - x + 1;
      drawH = visB - y + 1;
    }
    // Body objects move past the title band and title objects do not. With pageX 500, paperX 0 and
    // a title width of 40, a body object at 520 is drawn at 60, while a title object at 10 stays
    // at 10.
    if (!inTitleCols) {
      drawX += p.prtTitleWidth;
      visX += p.prtTitleWidth;
    }
    if (!inTitleRows) {
      drawY += p.prtTitleHeight;
      visY += p.prtTitleHeight;
    }
    int32_t clip[4];
    if (!atActual) {
      // The clip starts one unit early and is one unit longer, so the left and top edges gain a
      // unit and the right and bottom edges stay put: 60 with width 100 becomes 59 with width 101,
      // both ending at 160.
      clip[0] = MapPrtX(ctx, visX - 1);
      clip[1] = MapPrtY(ctx, visY - 1);
      clip[2] = int32_t(int64_t(visW + 1) * p.prtScaleX / 100);
      clip[3] = int32_t(int64_t(visH + 1) * p.prtScaleY / 100);
      if (p.prtClipFlags & PRT_CLIP_PAGE_VALID) {
        const int32_t* c = p.prtPageClip;
        const int32_t l = std::max(clip[0], c[0]), t = std::max(clip[1], c[1]);
        const int32_t r = std::min(clip[0] + clip[2], c[0] + c[2]), b = std::min(clip[1] + clip[3], c[1] + c[3]);
        clip[0] = l;
        clip[1] = t;
        // When the object and the page clip do not overlap, the size becomes 0 rather than
        // negative, and the clearing below is then skipped.
        clip[2] = std::max(0, r - l);
        clip[3] = std::max(0, b - t);
      }
    } else {
      std::copy(SSInsDispRect, SSInsDispRect + 4, clip);
    }
    // Must be set before the clearing and the border, which draw through the shared print state;
    // the painter also gets the same rectangle in its own record.
    std::copy(clip, clip + 4, p.prtClip);
    p.prtClipFlags |= PRT_CLIP_IN_FORCE;
    const int32_t dx = MapPrtX(ctx, drawX), dy = MapPrtY(ctx, drawY);
    const int32_t dw = int32_t(int64_t(drawW) * p.prtScaleX / 100), dh = int32_t(int64_t(drawH) * p.prtScaleY / 100);
    const int32_t cx0 = std::max(dx, clip[0]), cy0 = std::max(dy, clip[1]);
    const int32_t cx1 = std::min(dx + dw, clip[0] + clip[2]) - 1, cy1 = std::min(dy + dh, clip[1] + clip[3]) - 1;
    if (cx1 >= cx0 && cy1 >= cy0) ssPrtClearBlock(ctx, cx0, cy0, cx1, cy1);
    InsetPaint paint;
    paint.dst = SSRect{dx, dy, dw, dh};
    paint.clip = SSRect{clip[0], clip[1], clip[2], clip[3]};
    paint.hasClip = true;
    paint.xScale = obj->xScale / 100 * p.prtScaleX;
    paint.yScale = obj->yScale / 100 * p.prtScaleY;
    paint.print = printing || (pv && pv->previewActive && pv->previewDrawing);
    const int savedSE = TmAmSE;
    // The global is put back after painting, so the border test sees the value from before the
    // call whatever the painter did to it. An object without an instance is not painted but can
    // still get its border here.
    if (!atActual) {
      if (obj->instanceId > 0) ssDoDrawInsetObj(ctx, p.prtDevice, obj, paint);
      TmAmSE = savedSE;
      if (TmAmSE && !(obj->flags[2] & OBJ_F3_NO_BORDER)) SSPrtObjBoundary(ctx, visX, visY, visW, visH);
    } else {
      const int32_t vis[4] = {MapPrtX(ctx, visL), MapPrtY(ctx, visT), int32_t(int64_t(visW) * p.prtScaleX / 100),
                              int32_t(int64_t(visH) * p.prtScaleY / 100)};
      if (callIntersectCoord(ctx, vis[0], vis[1], vis[3], vis[2], SSInsDispRect) && obj->instanceId > 0)
        ssDoDrawInsetObj(ctx, p.prtDevice, obj, paint);
      TmAmSE = savedSE;
    }
  }
  // Only the in-force bit returns to its earlier value; the other clip flags are kept as they now
  // stand.
  p.prtClipFlags = uint8_t((p.prtClipFlags & ~PRT_CLIP_IN_FORCE) | (savedFlags & PRT_CLIP_IN_FORCE));
  std::copy(savedClip, savedClip + 4, p.prtClip);
}
