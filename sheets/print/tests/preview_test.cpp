// The print preview on a real display (the X server DISPLAY names): opened, paged
// and scrolled through the macro command's codes, its margins dragged with xdotool,
// and its window grabbed with xwd and read through netpbm.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <gtk/gtk.h>

#include "kelpreview.h"
#include "kelrangetext.h"
#include "sspreviewops.h"
#include "kvwindow.h"
#include "printjob.h"
#include "prtdraw.h"
#include "sshost.h"
#include "ssjvchart.h"
#include "ssobj.h"
#include "sspreview.h"
#include "ssxinit.h"
#include "ssframe.h"
#include "kvtaskcall.h"
#include <gdk/gdkx.h>
#include "verify.h"
#include "xclose.h"

namespace {

// The windows go to the program's own X server (owndisplay.cpp).
#define NEED_DISPLAY()                                                  \
  do {                                                                  \
    if (!std::getenv("DISPLAY")) {                                      \
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";    \
      GTEST_SKIP() << "no display";                                     \
    }                                                                   \
  } while (0)

struct Preview : PrintJob {
  Preview() { ctx->doc->page.grid = 0; }
  ~Preview() {
    if (ctx->preview) {
      SSPreviewExit(ctx);
      delete ctx->preview;
      ctx->preview = nullptr;
    }
    KvSyncDisplay();
  }
  PreviewState* pv() const { return ctx->preview; }
  int code(int c) {
    PrintRequest r = ssPrintRequestFromSetup(ctx, nullptr);
    const int rc = SSKelPreviewCode(ctx, c, &r, nullptr);
    settle();
    return rc;
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      KvSyncDisplay();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The work area's top-left corner on the screen.
  void origin(int* x, int* y) const { gdk_window_get_origin(pv()->previewWidget->window, x, y); }
  void release() { xdo("mouseup 1"); }
  void xdo(const std::string& args) {
    run("xdotool " + args + " 2>&1");
    settle();
  }
  // Presses at (x, y) of the area, moves to (x2, y2) and releases.
  void moveTo(int x, int y) {
    int ox, oy;
    origin(&ox, &oy);
    xdo("mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y));
  }
  void press(int x, int y) {
    moveTo(x, y);
    xdo("mousedown 1");
  }
  void drag(int x, int y, int x2, int y2) {
    press(x, y);
    moveTo(x2, y2);
    release();
  }
};

// A binary PGM's grey values (comment lines skipped), width x height.
std::vector<int> readPgm(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  int fields[3] = {0, 0, 0};
  for (int& f : fields) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> f;
  }
  in.get();
  *w = fields[0];
  *h = fields[1];
  std::vector<int> px(size_t(*w) * size_t(*h));
  for (int& v : px) v = in.get();
  return px;
}

// The grey values of the area (xwd of the work area's window), width x height.
std::vector<int> grab(Preview& j, int* w, int* h, const std::string& png = "") {
  const std::string pgm = (j.dir / "shot.pgm").string();
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(j.pv()->previewXWin));
  run(std::string("xwd -silent -id ") + id + " | xwdtopnm 2>/dev/null | ppmtopgm > '" + pgm + "'");
  if (!png.empty()) run("pnmtopng '" + pgm + "' > '" + png + "' 2>/dev/null");
  return readPgm(pgm, w, h);
}

}  // namespace

// Drawing goes to the document window's work area, or to the preview's while the
// sheet prints with the preview shown; without either there is none.
TEST(PreviewWindow, TheWorkWindowDrawableFollowsThePrinting) {
  NEED_DISPLAY();
  Preview j;
  VfyContext(j.ctx->task);
  EXPECT_EQ(ssGetWorkWindowDrawable(j.ctx), 0u);
  ASSERT_EQ(mkwindow(j.ctx, 3, "", 0), 1);
  SSFrame* f = ssFrame(j.ctx);
  ASSERT_TRUE(f && f->work && f->work->window);
  const uintptr_t work = uintptr_t(GDK_WINDOW_XID(f->work->window));
  EXPECT_EQ(ssGetWorkWindowDrawable(j.ctx), work);
  EXPECT_EQ(WidgetOfWindow(j.ctx->hostWindows[0]), f->work);
  EXPECT_EQ(WidgetOfWindow(99), nullptr);
  ASSERT_EQ(j.code(1), 0);
  ASSERT_TRUE(j.pv() && j.pv()->previewActive);
  EXPECT_EQ(ssGetWorkWindowDrawable(j.ctx), work);  // not printing
  j.ctx->printFlags |= SS_PRINTING;
  EXPECT_EQ(ssGetWorkWindowDrawable(j.ctx), j.pv()->previewXWin);
  EXPECT_NE(j.pv()->previewXWin, work);
  j.ctx->printFlags &= uint8_t(~SS_PRINTING);
  VfyContext(0);
  SSRemoveWindow(j.ctx);
}

TEST(PreviewGeometry, FittedPagesAndTheirScale) {
  struct Case {
    int landscape;
    int32_t w, h;
    int scale;
    int32_t shownW, shownH, left, top;
  } cases[] = {
      {0, 8500, 11000, 70, 6000, 7764, 1250, 368},
      {1, 11000, 8500, 70, 7764, 6000, 368, 1250},
  };
  for (const Case& c : cases) {
    PreviewState pv;
    ssPreviewPageGeometry(&pv, c.landscape, c.w, c.h);
    EXPECT_EQ(pv.previewScale, c.scale);
    EXPECT_EQ(pv.pageShownWidth, c.shownW);
    EXPECT_EQ(pv.pageShownHeight, c.shownH);
    EXPECT_EQ(pv.pageLeft, c.left);
    EXPECT_EQ(pv.pageTop, c.top);
  }
}

TEST(PreviewGeometry, PercentScalesBelowTenFail) {
  PrintJob j;
  AllocMemForPrintStruct(j.ctx);
  SSPageSetup& p = j.ctx->doc->page;
  p.scaleByPercent = 1;
  struct Case {
    int percent, rc, scale;
  } cases[] = {{8, 1, 8}, {10, 0, 10}, {0, 0, 100}, {501, 0, 100}};
  for (const Case& c : cases) {
    p.scalePercent = uint16_t(c.percent);
    j.ctx->print->prtScaleX = j.ctx->print->prtScaleY = 100;
    int32_t w = 8000, h = 10000;
    EXPECT_EQ(SSCalPreviewScaleFactor(j.ctx, &h, &w), c.rc) << c.percent;
    EXPECT_EQ(j.ctx->print->prtScaleX, c.scale);
    if (c.rc) {
      EXPECT_STREQ(j.ctx->errorTitle, "Print To Fit failed for Preview");
      EXPECT_STREQ(j.ctx->errorText, "Scaling factor 8% too small.\nShould be greater than 10%.\n ");
    }
  }
  FreeAndNullPrintVariables(j.ctx);
}

TEST(PreviewStatus, PageLabels) {
  struct Case {
    int pageNo, across;
    const char* text;
  } cases[] = {{1, 0, "1"}, {2, 0, "2"}, {2, 1, "2A"}, {2, 2, "2B"}, {1, 26, "1Z"},
               {1, 27, "1AA"}, {1, 52, "1AZ"}, {1, 53, "1BA"}};
  for (const Case& c : cases) EXPECT_EQ(getcurpagestr(c.pageNo, c.across), c.text);
}

TEST(PreviewWindow, OpensPagesAndZooms) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 4, 170);   // four pages down
  ASSERT_EQ(j.code(1), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
  PreviewState* pv = j.pv();
  ASSERT_TRUE(pv && pv->previewActive);
  EXPECT_EQ(j.code(1), 1);   // already running
  EXPECT_EQ(pv->previewScale, 70);
  EXPECT_EQ(pv->pageLeft, 1250);
  EXPECT_EQ(pv->pageTop, 368);
  const int pages = int(pv->pageLists[0].pages->pages.size());
  ASSERT_EQ(pages, 4);
  EXPECT_EQ(ssPreviewStatusText(), "View 1 of 1          View: A:                     Page 1 of 4 ");
  EXPECT_EQ(pv->previewDesc.vSize, 8191);
  EXPECT_EQ(pv->previewDesc.hSize, 32766);
  EXPECT_EQ(pv->previewDesc.hValue, 1);
  // Before the first page nothing is drawn again.
  const int drawn = pv->drawCount;
  j.code(5);
  EXPECT_EQ(pv->curPage, 0);
  EXPECT_EQ(pv->drawCount, drawn);
  j.code(4);
  EXPECT_EQ(ssPreviewStatusText(), "View 1 of 1          View: A:                     Page 2 of 4 ");
  j.code(4);
  EXPECT_EQ(pv->previewDesc.vValue, 16382);
  j.code(4);
  const int atLast = pv->drawCount;
  j.code(4);
  EXPECT_EQ(pv->curPage, 3);
  EXPECT_EQ(pv->drawCount, atLast);
  // The thumb dragged to the second page's share.
  pv->previewDesc.vValue = 8191 + 100;
  const PreviewScrollEvent thumb{5, 0};
  HandlePrintPreviewEvent(j.ctx, &thumb, 3);
  EXPECT_EQ(pv->curPage, 1);
  j.code(8);
  EXPECT_EQ(pv->trueSize, 1);
  EXPECT_EQ(pv->previewScale, 100);
  EXPECT_EQ(ssPreviewStatusText(),
            "View 1 of 1          View: A:                     Page 2 of 4           Zoom");
  int w = 0, h = 0;
  const std::string png = std::getenv("KV_SHOT_DIR") ? std::string(std::getenv("KV_SHOT_DIR")) + "/preview-actual.png" : "";
  const std::vector<int> px = grab(j, &w, &h, png);
  ASSERT_EQ(w, 850);
  // Paper white at the top left, text (dark pixels) inside the margins.
  EXPECT_GT(px[5 * size_t(w) + 5], 240);
  int dark = 0;
  for (int y = 50; y < 300; ++y)
    for (int x = 50; x < 400; ++x) dark += px[size_t(y) * size_t(w) + size_t(x)] < 100;
  EXPECT_GT(dark, 50);
  j.code(8);
  EXPECT_EQ(pv->previewScale, 70);
  EXPECT_EQ(pv->pageLeft, 1250);
  // A range of its own: one temporary view a sheet, paged again.
  EXPECT_EQ(SSKelPreviewCode(j.ctx, 3, nullptr, "A1..B3"), 0);
  EXPECT_EQ(pv->rangePreview, 1);
  ASSERT_EQ(pv->request.views.size(), 1u);
  EXPECT_EQ(pv->pageLists[0].pages->pages.size(), 1u);
  EXPECT_EQ(SSKelPreviewCode(j.ctx, 3, nullptr, "not a range (("), 20576);
  j.code(2);
  EXPECT_EQ(pv->previewActive, 0);
}

// The macro built-in reaches the real preview once the module's operations are in:
// the job's view is previewed, and the page steps follow.
TEST(PreviewWindow, TheMacroBuiltInOpensAndStepsIt) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 4, 170);
  ssUsePrintPreview();
  auto call = [&](std::initializer_list<KelData> items) {
    KelData args = KvMakeArray(int(items.size()));
    int k = 0;
    for (KelData d : items) args = KvWriteArray(args, k++, d);
    KelData r = SSKelDoPreviewCmd(j.ctx, args);
    KvFreeData(args);
    if (r) KvFreeData(r);
  };
  // A job of every page of sheet A's main view, on the PostScript device.
  KelData job = KvMakeArray(15);
  job = KvAddStrToArray(job, 0, "");
  job = KvWriteArray(job, 4, KvMakeIntData(1));
  job = KvWriteArray(job, 10, KvAddStrToArray(KvMakeArray(1), 0, "A:"));
  job = KvAddStrToArray(job, 11, "");
  job = KvAddStrToArray(job, 12, "");
  job = KvAddStrToArray(job, 14, "PostScript");
  try {
    call({KvMakeIntData(1), job});
  } catch (const KelMacroError& e) {
    FAIL() << "error " << e.code << " " << e.text;
  }
  PreviewState* pv = j.pv();
  ASSERT_TRUE(pv && pv->previewActive) << (j.ctx->errorText ? j.ctx->errorText : "");
  call({KvMakeIntData(4)});
  EXPECT_EQ(pv->curPage, 1);
  call({KvMakeIntData(2)});
  EXPECT_FALSE(j.pv() && j.pv()->previewActive);
  ssSetPreviewOps(nullptr);
}

// The window manager's close of the preview's window ends the preview, as its Close
// does; a preview opened afterwards has a window of its own, drawn.
TEST(PreviewWindow, ClosingItsWindowEndsThePreviewAndANewOneIsDrawn) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 3, 10);
  ASSERT_EQ(j.code(1), 0);
  GtkWidget* shell = gtk_widget_get_toplevel(j.pv()->previewWidget);
  ASSERT_TRUE(shell && shell->window);
  const unsigned long closed = GDK_WINDOW_XID(shell->window);
  ASSERT_TRUE(kvtesting::SendDeleteWindow(std::getenv("DISPLAY"), closed));
  for (int i = 0; i < 50 && j.pv()->previewActive; ++i) j.settle();
  EXPECT_EQ(j.pv()->previewActive, 0);
  EXPECT_EQ(j.pv()->previewWidget, nullptr);
  EXPECT_EQ(j.pv()->previewXWin, 0u);
  ASSERT_EQ(j.code(1), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
  j.code(8);
  int w = 0, h = 0;
  const std::vector<int> px = grab(j, &w, &h);
  ASSERT_EQ(w, 850);
  int dark = 0;
  for (int y = 50; y < 300; ++y)
    for (int x = 50; x < 400; ++x) dark += px[size_t(y) * size_t(w) + size_t(x)] < 100;
  EXPECT_GT(dark, 50) << "the cells' texts on the new preview's page";
}

TEST(PreviewWindow, LandscapeDefaultsAndScrollingAtActualSize) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 3, 60);
  SSPageSetup& p = j.ctx->doc->page;
  p.flags |= PAGE_LANDSCAPE;
  p.width = p.height = 0;
  ASSERT_EQ(j.code(1), 0);
  EXPECT_EQ(j.pv()->paperWidth, 11000);
  EXPECT_EQ(j.pv()->paperHeight, 8500);
  j.code(2);
  // A page 12 pixels wider than the area.
  p.flags = 0;
  p.width = 8620;
  p.height = 11000;
  ASSERT_EQ(j.code(1), 0);
  PreviewState* pv = j.pv();
  j.code(8);
  SSPreviewScrollLeft(j.ctx, 30);
  EXPECT_EQ(pv->pageLeft, 0);
  const PreviewScrollEvent right{0, 3};
  HandlePrintPreviewEvent(j.ctx, &right, 3);
  EXPECT_EQ(pvMilToPix(pv->pageLeft), -12);
  const int32_t once = pv->pageLeft;
  HandlePrintPreviewEvent(j.ctx, &right, 3);
  EXPECT_EQ(pv->pageLeft, once);
  EXPECT_EQ(pv->previewDesc.hSize, int32_t(8500LL * 32767 / 8620));
  // Back left; then down 30 and up 10.
  SSPreviewScroll(j.ctx, '\'');
  EXPECT_EQ(pv->pageLeft, 0);
  SSPreviewScroll(j.ctx, '%');
  EXPECT_EQ(pvMilToPix(pv->pageTop), -30);
  SSPreviewScroll(j.ctx, '2');
  EXPECT_EQ(pvMilToPix(pv->pageTop), -20);
  // A scroll reason the bars never send is reported and ignored.
  const PreviewScrollEvent bad{9, 7};
  HandlePrintPreviewEvent(j.ctx, &bad, 3);
  EXPECT_EQ(pv->previewActive, 1);
}

TEST(PreviewWindow, OnlyTheLastExposureRepaints) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 3, 10);
  ASSERT_EQ(j.code(1), 0);
  PreviewState* pv = j.pv();
  const int before = pv->drawCount;
  for (int more : {2, 1, 0}) {
    KvXEvent e{KV_EV_EXPOSE, 0, 0, 0, 10, 10, more, 0, 0, 0};
    HandlePrintPreviewEvent(j.ctx, &e, 2);
  }
  EXPECT_EQ(pv->drawCount, before + 1);
}

// The left margin line at scale 70 lies at 1250 + 0.7 x 500 mils = 160 pixels, the top
// one at 368 + 350 = 71 pixels.
TEST(PreviewWindow, MarginDragsWithThePointer) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 3, 10);
  ASSERT_EQ(j.code(1), 0);
  j.code(9);
  PreviewState* pv = j.pv();
  ASSERT_EQ(pvMilToPix(pv->marginLines[0]), 160);
  ASSERT_EQ(pvMilToPix(pv->marginLines[2]), 71);
  if (const char* shots = std::getenv("KV_SHOT_DIR")) {
    int w = 0, h = 0;
    grab(j, &w, &h, std::string(shots) + "/preview-fitted.png");
  }
  // Two pixels off the line starts nothing; a release without a drag changes nothing.
  j.press(162, 300);
  EXPECT_EQ(pv->dragState & 0x40, 0);
  j.release();
  EXPECT_EQ(j.ctx->doc->page.left, 500);
  // One pixel off, and near the top line too: the left margin is dragged.
  j.press(161, 72);
  EXPECT_EQ(pv->dragState, 0x40 | 0x04);
  j.release();
  // 200 pixels right of the page's left edge at 70%: 2000 x 100 / 70 mils.
  j.drag(160, 300, 125 + 200, 300);
  EXPECT_EQ(j.ctx->doc->page.left, 2857);
  EXPECT_EQ(pv->dragState, 0);
  EXPECT_EQ(pv->previewActive, 1);
}

TEST(PreviewWindow, ColumnBoundariesOnlyWithGridLines) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 3, 10);
  ASSERT_EQ(j.code(1), 0);
  j.code(9);
  PreviewState* pv = j.pv();
  ASSERT_GE(pv->prvCols.size(), 0u);
  j.ctx->doc->page.grid = 1;
  j.code(10);
  ASSERT_GE(pv->prvCols.size(), 2u);
  const int x = pv->prvCols[0].x;
  int index = -1;
  EXPECT_EQ(IsAnyColDragged(j.ctx, x + 1, 300, &index), 1);
  EXPECT_EQ(index, 0);
  SSPreviewChangePointer(j.ctx, x, 300);
  EXPECT_EQ(pv->pointerShape, 11);
  // The first column keeps a character and its addend.
  const int left = pvMilToPix(pv->marginLines[0]);
  const int least = pvMilToPix(j.ctx->print->prtCharWidth) + pvMilToPix(j.ctx->print->prtColMargin);
  pv->prvColDragged = 0;
  EXPECT_EQ(AllowColDragging(j.ctx, left + least, left, pvMilToPix(pv->marginLines[1])), 0);
  EXPECT_EQ(AllowColDragging(j.ctx, left + least + 1, left, pvMilToPix(pv->marginLines[1])), 1);
  // A column boundary dragged with the pointer widens the column.
  const int before = j.view()->colWidths[0] == 255 ? j.view()->defColWidth : j.view()->colWidths[0];
  j.drag(x, 300, x + 40, 300);
  const int after = j.view()->colWidths[0] == 255 ? j.view()->defColWidth : j.view()->colWidths[0];
  EXPECT_GT(after, before);
  // Without grid lines the boundary is not there for the pointer.
  j.ctx->doc->page.grid = 0;
  EXPECT_EQ(IsAnyColDragged(j.ctx, x, 300, &index), 0);
  SSPreviewChangePointer(j.ctx, x, 300);
  EXPECT_EQ(pv->pointerShape, 5);
}

// At actual size the page's cell texts lie where Ghostscript puts them in the
// printed PostScript of the same page at 100 pixels an inch.
TEST(PreviewWindow, ActualSizeMatchesThePrintedPage) {
  NEED_DISPLAY();
  Preview j;
  fill(j, 4, 30);
  ASSERT_EQ(j.print(), 0);
  const std::string pgm = (j.dir / "printed.pgm").string();
  run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r100 -dFirstPage=1 -dLastPage=1 -sOutputFile='" + pgm +
      "' '" + j.out() + "' 2>&1");
  int pw = 0, ph = 0;
  const std::vector<int> printed = readPgm(pgm, &pw, &ph);
  ASSERT_EQ(pw, 850);
  ASSERT_EQ(j.code(1), 0);
  j.code(8);
  int w = 0, h = 0;
  j.settle();
  const std::vector<int> shown = grab(j, &w, &h);
  ASSERT_EQ(w, 850);
  ASSERT_GE(h, 700);
  ASSERT_GE(ph, 700);
  const int rows = std::min(h, ph) - 10;
  // The first dark pixel from the top and from the left within each column's band.
  auto edges = [rows](const std::vector<int>& px, int width, int x0, int x1, int* left, int* top) {
    *left = *top = 100000;
    for (int y = 0; y < rows; ++y)
      for (int x = x0; x < x1; ++x)
        if (px[size_t(y) * size_t(width) + size_t(x)] < 128) {
          *left = std::min(*left, x);
          *top = std::min(*top, y);
        }
  };
  for (auto [x0, x1] : {std::pair{0, 140}, {140, 235}, {235, 330}, {330, 425}}) {
    int pl, pt, sl, st;
    edges(printed, pw, x0, x1, &pl, &pt);
    edges(shown, w, x0, x1, &sl, &st);
    ASSERT_LT(pl, 100000);
    EXPECT_LE(std::abs(pl - sl), 2) << x0;
    EXPECT_LE(std::abs(pt - st), 2) << x0;
  }
}

// An object's picture for the remote client, painted by its application into the
// off-screen pixmap, decodes with netpbm to the object's size and colours.
namespace {
int paintRed(const char* name, uintptr_t* result, uintptr_t args) {
  if (result) *result = 0;
  if (std::strcmp(name, "paint_inset_object$") != 0 || KvArraySize(args) != 3) return 0;
  void* drawable = nullptr;
  std::memcpy(&drawable, KvBinaryBytesPtr(KvArrayElement(args, 0)), sizeof drawable);
  GdkGC* gc = gdk_gc_new(GDK_DRAWABLE(drawable));
  GdkColor red{0, 0xffff, 0, 0};
  gdk_gc_set_rgb_fg_color(gc, &red);
  gdk_draw_rectangle(GDK_DRAWABLE(drawable), gc, TRUE, 10, 10, 30, 20);
  g_object_unref(gc);
  return 0;
}
}  // namespace

TEST(RemotePictures, ObjectsArePaintedOffScreenAsBinaryPpm) {
  NEED_DISPLAY();
  Preview j;
  SSObj* o = SSCreateObj(j.ctx, "Pic", SSOBJ_GRAPHICS, nullptr, 0, 0);
  o->instanceId = 5;
  o->width = 64;
  o->height = 48;
  o->xScale = o->yScale = 100;
  const KelInterpreter before = KelSetInterpreter(paintRed);
  const KelData picture = ssJavaGetChart(j.ctx, "Pic");
  KelSetInterpreter(before);
  ASSERT_TRUE(KvIsArray(picture));
  const KelData bits = KvArrayElement(picture, 1);
  const std::string file = (j.dir / "pic.ppm").string();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(KvBinaryBytesPtr(bits)), KvBinarySize(bits));
  }
  KvFreeData(picture);
  EXPECT_NE(run("pamfile '" + file + "'").find("64 by 48"), std::string::npos);
  // A red pixel inside the painted block, white outside, as netpbm reads them.
  EXPECT_EQ(run("pamcut -left 20 -top 20 -width 1 -height 1 '" + file + "' | pamtopnm -plain | tail -1"),
            "255 0 0 \n");
  EXPECT_EQ(run("pamcut -left 2 -top 2 -width 1 -height 1 '" + file + "' | pamtopnm -plain | tail -1"),
            "255 255 255 \n");
  // An object on another sheet than the window's has none.
  j.put("B:A1", "x");
  SSObj* far = SSCreateObj(j.ctx, "Far", SSOBJ_GRAPHICS, nullptr, 0, 1);
  ASSERT_TRUE(far);
  far->instanceId = 6;
  far->width = far->height = 20;
  EXPECT_EQ(ssJavaGetChart(j.ctx, "Far"), 0u);
}
