// Text boxes in the raster: the text engine lays the box out at the raster's zoom and
// hands each glyph image back, which is painted through the text's fill.
#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "imgpath.h"
#include "imgraster.h"
#include "imgtext.h"
#include "kvfont.h"
#include "kvtdisplay.h"
#include "kvtext.h"

namespace {

// The text's view context while a raster draws it: the resolutions first, for the
// engine's mil-pixel conversions, then the document and the raster's state.
struct RasterTextView {
  ImgView view;
  GE* ge;
  CvtState* cvt;
  const thing* box;
};

// The off-screen drawable the engine is given: runs without a fill would draw on
// it, and nothing reaches the screen.
GdkDrawable* textDrawable() {
  static GdkPixmap* pixmap = nullptr;
  if (!pixmap && Dpy) {
    pixmap = gdk_pixmap_new(gdk_get_default_root_window(), 1, 1, -1);
    if (pixmap) kvtInitGCs(pixmap);
  }
  return pixmap;
}

// A text drawn into the raster view of the text box being drawn: its bullets, which
// come laid out at the raster's scale already (at the document's zoom, which is the
// raster's while it is drawn) and placed in the box text's zoomed units.
char* drawInView(void* view, Kvtext* text) {
  const RasterTextView& v = *static_cast<const RasterTextView*>(view);
  GdkDrawable* drawable = textDrawable();
  if (!drawable || !v.cvt->raster) return nullptr;
  text->viewContext = view;
  char* err = dispTx(nullptr, drawable, text, nullptr);
  text->viewContext = nullptr;
  return err;
}

void paintGlyph(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill) {
  const RasterTextView& v = *static_cast<const RasterTextView*>(view);
  GE* ge = v.ge;
  CvtState* cvt = v.cvt;
  const bmap* b = cvt->raster;
  if (!b || !image || !fill || x >= b->width || y >= b->height) return;
  FillPattern fp = *fill;
  if (fp.fill.patternKind == 0 && fp.fill.patternIndex == -1) {
    fp.fillFlags |= 2;
    fp.fill.patternKind = 5;
    fp.fill.patternIndex = 1000;
  }
  Point box[5] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
  Point* lists[1] = {box};
  const int counts[1] = {5};
  // A run without colours of its own is solid in the box's text colour: with no
  // fill map every glyph pixel takes the colour given for outside the map.
  const bool plain = (fp.fill.foreColor.key & kColorTransparent) && (fp.fill.backColor.key & kColorTransparent);
  const uint32_t bg = plain ? ge_rgb_from_cmap(ge, 0, v.box->attr.w[TA_FILL_FG]) : cvt_get_rgb(fp.fill.backColor);
  if (plain || (create_gmap(ge, cvt, &fp, 1, counts, lists, 0) && cvt->fillMap))
    for (int r = 0; r < height && r < image->height; r++)
      for (int col = 0; col < width && col < image->width; col++)
        if (gdk_image_get_pixel(image, col, r) != 0) transfer_pixel(ge, cvt, x + col, y + r, 1, 0, nullptr, 0, bg);
  destroy_fillmap(ge, cvt);
}

// Places the text at the box's corner (or in its outline) in the raster's pixels.
void digitizeInitTextBounder(GE* ge, CvtState* cvt, thing* t, Kvtext* text, const Extent& rect, int zoomX,
                             int zoomY) {
  const bmap* b = cvt->raster;
  const auto* d = static_cast<const TextboxData*>(t->data);
  if (!t->paths || t->npaths < 1) {
    const int offX = d ? d->textOffsetX : 0, offY = d ? d->textOffsetY : 0;
    // Offsets far off the raster stay far off it, within what the layout can add to.
    auto pixel = [](double v) { return int32_t(std::clamp(v, -double(1 << 30), double(1 << 30))); };
    const Point at{pixel((double(rect.left) - b->originX + offX) * zoomX / 1000),
                   pixel((double(rect.top) - b->originY + offY) * zoomY / 1000)};
    kvtRemoveFieldWidth(text);
    setPos(text, at);
    geApplyAlignment(ge, text, t);
    geApplyBounder(ge, text, t, nullptr);
    geApplyLineHeight(ge, text, t);
    // A tab steps to the box's stops, as in the window, where it had no width.
    geApplyTabRulerInfo(ge, text, t);
    if (d) kvtSetFieldWidth(text, d->fieldWidth);
    geApplyFieldTransform(ge, text, t);
    return;
  }
  std::vector<path> moved(size_t(t->npaths));
  std::vector<std::vector<Point>> points(size_t(t->npaths)), controls(size_t(t->npaths));
  for (int i = 0; i < t->npaths; i++) {
    const path& p = t->paths[i];
    for (int j = 0; p.pts && j < p.npts; j++) points[i].push_back({p.pts[j].x - b->originX, p.pts[j].y - b->originY});
    for (int j = 0; p.ctl && j < p.nctl; j++) controls[i].push_back({p.ctl[j].x - b->originX, p.ctl[j].y - b->originY});
    moved[i] = {int32_t(points[i].size()), int32_t(controls[i].size()), points[i].data(),
                controls[i].empty() ? nullptr : controls[i].data()};
  }
  TxOutline outline{t->npaths, moved.data()};
  geApplyBounder(ge, text, t, &outline);
  geApplyLineHeight(ge, text, t);
  geApplyFieldTransform(ge, text, t);
  geApplyAlignment(ge, text, t);
}

}  // namespace

uint32_t TarnPixels[256];

void init_pixels(GE* ge) {
  static int once = -1;
  if (once != -1) return;
  once = 1;
  extract_rgb_cmap(ge, 0, 256, KvColors);
  uint32_t white = 0, black = 0;
  KvGetRealPixel(2, 0, 0, 0, 0, 255, &white);
  if (KvColors[white] != 0xFFFFFFu) {
    KvColors[2] = 0xFFFFFFu;
    white = 2;
  }
  KvGetRealPixel(2, 0, 0, 0, 255, 255, &black);
  if (KvColors[black] != 0) {
    KvColors[1] = 0;
    black = 1;
  }
  TarnPixels[0] = white;
  for (int i = 1; i < 256; i++) TarnPixels[i] = black;
}

int digitizeTextboxPart(GE* ge, thing* t, CvtState* cvt, const Extent& rect, int pass) {
  if (!t) return 0;
  if (t->kind != TEXTBOX) return digitizePart(ge, cvt, t, pass);
  if (!cvt->raster) return 0;
  uint32_t flags = 0;
  if (pass == 0) {
    if (tLocalShadowed(ge, t)) flags |= kDrawDropShadow;
    if (tEmbossed(ge, t, 2)) flags |= kDrawCounterShadow;
  } else {
    if (!tBackShadowed(ge, t)) return 0;
    flags = kDrawDropShadow | kNoTextPass;
    if (tEmbossed(ge, t, 1)) flags |= kDrawCounterShadow;
  }
  GdkDrawable* drawable = textDrawable();
  if (!drawable) return 1;  // no display: the fonts cannot be measured
  init_pixels(ge);
  Kvtext text;
  std::memset(&text, 0, sizeof text);
  tInitTextAttrs(ge, t, &text, 0);
  const int zoom = 1000 * cvt->raster->xRes / 75;
  kvtSetZoom(&text, zoom, zoom);
  digitizeInitTextBounder(ge, cvt, t, &text, rect, zoom, zoom);
  text.stateFlags |= flags;
  RasterTextView view{{cvt->raster->xRes, cvt->raster->yRes}, ge, cvt, t};
  text.viewContext = &view;
  imgTextSink = {&view, paintGlyph, drawInView};
  int status = 0;
  if (char* err = dispTx(nullptr, drawable, &text, nullptr)) {
    freeErrString(err);
    status = 1;
  }
  imgTextSink = {};
  text.viewContext = nullptr;
  dkvtext(&text);
  return status;
}

