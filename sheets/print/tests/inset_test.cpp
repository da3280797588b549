// The sheet as an inset of another document, measured and rendered into a print
// stream that Ghostscript reads back; and placed objects on printed pages, painted
// by a stand-in for their applications that writes each object's name into its
// destination rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "imgse.h"
#include "imgtext.h"
#include "kvinset.h"
#include "kvprint.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "objlist.h"
#include "printjob.h"
#include "prtdraw.h"
#include "shadeblk.h"
#include "sshost.h"
#include "ssobj.h"
#include "ssobjprint.h"
#include "ssinsets.h"
#include "ssprinset.h"
#include "ssxinit.h"

namespace {

KelData arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData d : items) a = KvAddDataToArray(a, i++, d);
  return a;
}
KelData str(const char* s) { return KvMakeStrData(-1, s); }
KelData kint(int v) { return KvMakeIntData(v); }
struct Held {
  KelData v;
  ~Held() { KvFreeData(v); }
};

KelData descriptor(std::initializer_list<std::pair<int, KelData>> parts) {
  KelData d = KvMakeArray(0);
  for (auto& [i, v] : parts) d = KvAddDataToArray(d, i, v);
  return d;
}

int32_t at32(const unsigned char* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// The stand-in application: the painted object's name at its destination.
struct Painted {
  std::string name;
  int32_t dest[4];
};
std::vector<Painted> gPainted;
std::vector<std::string> gCalls;
SSX* gCtx = nullptr;
int gUpdateFails = 0;

int application(const char* name, uintptr_t* result, uintptr_t args) {
  gCalls.push_back(name);
  if (result) *result = 0;
  if (std::strcmp(name, "ss_update_chart$") == 0) {
    if (gUpdateFails) return 23584;
    if (result && KvArraySize(args) >= 5)
      *result = arr({kint(0), kint(0), kint(KvIntFromArray(args, 3) - 1), kint(KvIntFromArray(args, 4) - 1)});
    return 0;
  }
  if (std::strcmp(name, "paint_inset_object$") != 0 || KvArraySize(args) != 3) return 0;
  const KelData data = KvArrayElement(args, 2);
  const unsigned char* d = KvBinaryBytesPtr(data);
  Painted p;
  for (int i = 0; i < 4; ++i) p.dest[i] = at32(d + 1048 + 4 * i);
  // The test's objects carry their names as their descriptors.
  const KelData source = KvArrayElement(args, 1);
  if (KvIsString(source)) p.name = KvStrPtrFromDataPtr(source);
  gPainted.push_back(p);
  if (TmAmSE) {
    if (char* e = KvPrintText(nullptr, ("obj" + p.name).c_str(), p.dest[0] + 20, p.dest[1] + 200, "Helvetica",
                              100000, 10000, 10000, 0, 0, 255, 0, 0, nullptr))
      std::free(e);
  }
  return 0;
}

struct InsetDoc : PrintJob {
  KelInterpreter before;
  InsetDoc() {
    gPainted.clear();
    gCalls.clear();
    gUpdateFails = 0;
    gCtx = ctx;
    before = KelSetInterpreter(application);
  }
  ~InsetDoc() { KelSetInterpreter(before); }
  SSObj* object(const char* name, uint32_t kind, int row1, int col1, int row2, int col2, int instance) {
    SSObj* o = SSCreateObj(ctx, name, kind, nullptr, 0, 0);
    o->rng = Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0};
    o->topXOff = o->topYOff = 0.1;
    o->botXOff = o->botYOff = 0.9;
    o->flags[1] |= OBJ_F2_PRINT;
    o->flags[2] &= uint8_t(~OBJ_F3_INCOMPLETE);
    o->instanceId = instance;
    o->xScale = o->yScale = 100;
    o->sourceInfo = KvMakeStrData(-1, name);
    return o;
  }
  // Renders into a print stream of its own page; the page's words.
  std::string stream(const std::function<void()>& draw) {
    char name[1100];
    std::snprintf(name, sizeof name, "%s/zzinset%%%%%%", tempDir.c_str());
    EXPECT_EQ(KvCreateTempfile(name), 0);
    EXPECT_EQ(SEinit(name), 0);
    TmAmSE = 1;
    se_newpage(0, 8500, 11000, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0);
    draw();
    SEterm();
    TmAmSE = 0;
    char err[256] = {};
    EXPECT_EQ(kvStreamToPostScript(name, out().c_str(), "inset", err), 0) << err;
    ::unlink(name);
    return pageText(1);
  }
  KelData package(KelData source) {
    KelData p = arr({kint(3), kint(ctx->uid)});
    if (source) p = KvAddDataToArray(p, 2, source);
    return p;
  }
};

}  // namespace

TEST(InsetUnits, RectanglesConvertToMils) {
  struct Case {
    double count, per;
    int32_t in[4], out[4];
  } cases[] = {
      {1000, 1, {10, 20, 300, 400}, {10, 20, 300, 400}},
      {100, 1, {10, 20, 300, 400}, {100, 200, 3000, 4000}},
      {72, 1, {72, 0, 144, 36}, {1000, 0, 2000, 500}},
  };
  for (const Case& c : cases) {
    int32_t r[4];
    std::memcpy(r, c.in, sizeof r);
    ssConvertInstanceRectToMils(r, c.count, c.per);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], c.out[i]) << c.count << " " << i;
  }
}

// Each fit rule on a 4,000 by 2,000 mil source.
TEST(InsetUnits, ScaleFactorsFollowTheFitRules) {
  InsetDoc j;
  AllocMemForPrintStruct(j.ctx);
  PrintState& p = *j.ctx->print;
  p.prtTotalWidth = 4000;
  p.prtTotalHeight = 2000;
  struct Case {
    int fit, keep, center;
    int32_t w, h;
    int sx, sy;
    int32_t x;
  } cases[] = {
      {2, 0, 0, 5000, 3000, 100, 100, 0},    // scale if clips, fits: 100%
      {2, 0, 0, 2000, 3000, 50, 150, 0},     // does not fit: scaled to fit
      {1, 1, 0, 8000, 1000, 50, 50, 0},      // a wide place keeps proportions by the height
      {1, 1, 1, 8000, 1000, 50, 50, 3000},   // and centres what is left
      {0, 0, 0, 100, 100, 100, 100, 0},      // clip to fit stays at 100%
  };
  for (const Case& c : cases) {
    InsetPlacement pl;
    pl.dest[2] = c.w;
    pl.dest[3] = c.h;
    pl.fitMode = c.fit;
    pl.keepProportions = c.keep;
    pl.center = c.center;
    int32_t x, y, w, h;
    ssSetInsetScaleFactors(j.ctx, pl, &x, &y, &w, &h);
    EXPECT_EQ(p.prtScaleX, c.sx) << c.fit << " " << c.w;
    EXPECT_EQ(p.prtScaleY, c.sy) << c.fit << " " << c.w;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(w, 4000);
    EXPECT_EQ(h, 2000);
  }
  FreeAndNullPrintVariables(j.ctx);
}

// A sheet over ten inches each way measures as its first page and renders only it.
TEST(Insets, LargeSheetMeasuresAndRendersItsFirstPage) {
  InsetDoc j;
  fill(j, 20, 120);
  int32_t w = 0, h = 0;
  ASSERT_EQ(ssGetDocSourceArea(j.ctx, nullptr, 0, &w, &h), 0);
  EXPECT_LE(w, 10000);
  EXPECT_LE(h, 10000);
  EXPECT_GT(w, 5000);
  EXPECT_NE(ssInsetState(j.ctx).insetFirstPageView, 0u);
  Held pkg{j.package(0)};
  Held desc{descriptor({{1, arr({kint(500), kint(500), kint(w), kint(h)})}, {8, str("clip to fit")}})};
  int rc = -1;
  const std::string text = j.stream([&] { rc = ssPrintInset(j.ctx, nullptr, pkg.v, desc.v); });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(has(text, "c0r0")) << text;
  EXPECT_FALSE(has(text, "c19r") || has(text, "r119")) << text;
}

TEST(Insets, MissingSourcesRenderTheErrorText) {
  InsetDoc j;
  fill(j, 2, 2);
  Held source{arr({kint(0), str("Nowhere")})};
  int32_t w = 0, h = 0;
  EXPECT_EQ(ssGetDocSourceArea(j.ctx, nullptr, source.v, &w, &h), kMsgNoSuchView);
  EXPECT_GT(w, 2);
  EXPECT_GT(h, 2);
  Held pkg{j.package(KvCopyData(source.v))};
  Held desc{descriptor({{1, arr({kint(500), kint(500), kint(6000), kint(2000)})}})};
  int rc = 0;
  const std::string text = j.stream([&] { rc = ssPrintInset(j.ctx, nullptr, pkg.v, desc.v); });
  EXPECT_EQ(rc, kMsgNoSuchView);
  EXPECT_TRUE(has(text, "Nowhere: No such Chart, View or Range in SS doc")) << text;
  // A source description naming nothing it knows, and elements of the wrong kind.
  for (KelData bad : {arr({kint(0), kint(0), kint(0), kint(0), kint(0), kint(0), kint(7)}), arr({kint(0), kint(5)}),
                      descriptor({{2, arr({})}}), descriptor({{3, str("not a range ((")}}),
                      descriptor({{5, arr({kint(1), str("A1")})}})}) {
    Held b{bad};
    EXPECT_EQ(ssGetDocSourceArea(j.ctx, nullptr, b.v, &w, &h), kMsgNoSuchView);
  }
}

TEST(Insets, RangesScaleAndObjectsShowAlone) {
  InsetDoc j;
  fill(j, 6, 30);
  Held range{descriptor({{3, str("B2..C4")}})};
  int32_t w = 0, h = 0;
  ASSERT_EQ(ssGetDocSourceArea(j.ctx, nullptr, range.v, &w, &h), 0);
  Held pkg{j.package(KvCopyData(range.v))};
  // Scaled to fit twice its size: the texts of the range and no others.
  Held desc{descriptor({{1, arr({kint(1000), kint(1000), kint(2 * w), kint(2 * h)})}, {8, kint(1)}})};
  int rc = -1;
  std::string text = j.stream([&] { rc = ssPrintInset(j.ctx, nullptr, pkg.v, desc.v); });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(has(text, "c1r1") && has(text, "c2r3")) << text;
  EXPECT_FALSE(has(text, "c0r0") || has(text, "c3r") || has(text, "r4")) << text;
  // Below ten per cent the inset fails with the scale in the text.
  Held tiny{descriptor({{1, arr({kint(0), kint(0), kint(w / 20), kint(h / 20)})}, {8, str("scale to fit")}})};
  j.stream([&] { rc = ssPrintInset(j.ctx, nullptr, pkg.v, tiny.v); });
  EXPECT_EQ(rc, 1);
  EXPECT_STREQ(j.ctx->errorTitle, "Print To Fit failed");
  const std::string wanted = "Scaling factor " + std::to_string(int(double(w / 20) / w * 100)) +
                             "% too small. Should be greater than 10%";
  EXPECT_NE(std::strstr(j.ctx->errorText, wanted.c_str()), nullptr)
      << "[" << j.ctx->errorText << "]";
  // An object alone, at its own size.
  SSObj* o = j.object("Pie", SSOBJ_GRAPHICS, 20, 4, 25, 5, 7);
  o->srcWidth = 3000;
  o->srcHeight = 1500;
  Held obj{descriptor({{2, str("Pie")}})};
  ASSERT_EQ(ssGetDocSourceArea(j.ctx, nullptr, obj.v, &w, &h), 0);
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 1500);
  Held opkg{j.package(KvCopyData(obj.v))};
  Held odesc{descriptor({{1, arr({kint(2000), kint(2000), kint(6000), kint(6000)})}})};
  gPainted.clear();
  text = j.stream([&] { rc = ssPrintInset(j.ctx, nullptr, opkg.v, odesc.v); });
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(gPainted.size(), 1u);
  EXPECT_EQ(gPainted[0].name, "Pie");
  EXPECT_EQ(gPainted[0].dest[0], 2000);
  EXPECT_EQ(gPainted[0].dest[2], 3000);
  EXPECT_EQ(gPainted[0].dest[3], 1500);
  EXPECT_TRUE(has(text, "objPie")) << text;
  EXPECT_FALSE(has(text, "c0r0")) << text;
}

// The module's entries as another application reaches them.
TEST(Insets, ModuleEntriesMeasureAndRender) {
  InsetDoc j;
  fill(j, 3, 3);
  ssContextRegistry().push_back(j.ctx);
  struct Unregister {
    SSX* ctx;
    ~Unregister() { std::erase(ssContextRegistry(), ctx); }
  } unregister{j.ctx};
  Held pkg{j.package(0)};
  uintptr_t units = 0, size = 0;
  ASSERT_EQ(ssMeasureInsetObject(uintptr_t(pkg.v), &units, &size), 1);
  Held u{KelData(units)}, s{KelData(size)};
  EXPECT_EQ(KvIntFromArray(u.v, 0), 1000);
  EXPECT_STREQ(KvStrPtrFromArray(u.v, 3), "mils");
  EXPECT_GT(KvIntFromArray(s.v, 0), 0);
  Held unknown{arr({kint(3), kint(987654)})};
  EXPECT_EQ(ssMeasureInsetObject(uintptr_t(unknown.v), &units, &size), 0);
  EXPECT_EQ(units, 0u);
  EXPECT_EQ(size, 0u);
  Held desc{descriptor({{1, arr({kint(0), kint(0), kint(4000), kint(2000)})}})};
  int rc = -1;
  const std::string text =
      j.stream([&] { rc = ssRenderAssociatedGraphic(nullptr, uintptr_t(pkg.v), uintptr_t(desc.v)); });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(has(text, "c2r2")) << text;
}

// Objects on printed pages through the print job.
TEST(ObjectPrinting, WhichObjectsPrintAndWhere) {
  InsetDoc j;
  fill(j, 4, 150);
  ViewObj* v = j.view();
  v->nTitleRows = 1;
  v->titleRows[0] = 0;
  j.object("Title", SSOBJ_GRAPHICS, 0, 1, 0, 2, 11);
  SSObj* hidden = j.object("Hidden", SSOBJ_GRAPHICS, 3, 0, 5, 1, 12);
  hidden->flags[0] |= OBJ_F1_HIDDEN;
  j.object("Button", SSOBJ_BUTTON, 3, 0, 5, 1, 13);
  j.object("Audio", SSOBJ_AUDIO, 3, 0, 5, 1, 14);
  SSObj* noPrint = j.object("NoPrint", SSOBJ_GRAPHICS, 3, 0, 5, 1, 15);
  noPrint->flags[1] &= uint8_t(~OBJ_F2_PRINT);
  j.object("Body", SSOBJ_GRAPHICS, 10, 0, 12, 1, 16);
  ASSERT_EQ(j.print(), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
  ASSERT_GE(j.pages(), 2);
  const std::string one = j.pageText(1), two = j.pageText(2);
  EXPECT_TRUE(has(one, "objTitle") && has(two, "objTitle")) << two;
  EXPECT_TRUE(has(one, "objBody"));
  EXPECT_FALSE(has(two, "objBody"));
  for (const char* never : {"objHidden", "objButton", "objAudio", "objNoPrint"}) EXPECT_FALSE(has(one, never)) << never;
  // The title object lies at the same place on both pages.
  std::vector<int32_t> titleY;
  for (const Painted& p : gPainted)
    if (p.name == "Title") titleY.push_back(p.dest[1]);
  ASSERT_GE(titleY.size(), 2u);
  EXPECT_EQ(titleY[0], titleY[1]);
}

TEST(ObjectPrinting, ChartsAreCutAtThePageEdgeAndFailedUpdatesPrintTheOldPicture) {
  InsetDoc j;
  fill(j, 20, 5);
  SSObj* chart = j.object("Wide", SSOBJ_CHART, 1, 3, 3, 14, 21);
  SSObj* pic = j.object("WidePic", SSOBJ_GRAPHICS, 1, 3, 3, 14, 22);
  ASSERT_EQ(j.print(), 0);
  ASSERT_GE(j.pages(), 2);
  const Painted* c = nullptr;
  const Painted* g = nullptr;
  for (const Painted& p : gPainted) {
    if (p.name == "Wide" && !c) c = &p;
    if (p.name == "WidePic" && !g) g = &p;
  }
  ASSERT_TRUE(c && g);
  // The chart runs only to the page's edge; the picture keeps its size under the clip.
  EXPECT_LT(c->dest[2], g->dest[2]);
  EXPECT_EQ(g->dest[2], pic->printRect[2]);
  EXPECT_LT(c->dest[0] + c->dest[2], 8500);
  // The chart was drawn again at its print size, and back afterwards.
  int updates = 0;
  for (const std::string& s : gCalls) updates += s == "ss_update_chart$";
  EXPECT_GE(updates, 2);
  // A chart whose update fails still prints.
  gUpdateFails = 1;
  gPainted.clear();
  ASSERT_EQ(j.print(), 0);
  EXPECT_TRUE(has(j.pageText(1), "objWide"));
  (void)chart;
}

TEST(ObjectPrinting, OutlinesKeepTheThinLineAtHalfScale) {
  InsetDoc j;
  AllocMemForPrintStruct(j.ctx);
  PrintState& p = *j.ctx->print;
  p.prtThinLine = 4;
  for (auto [scale, width] : {std::pair{100, 4}, {50, 4}, {400, 12}}) {
    p.prtScaleX = p.prtScaleY = scale;
    j.stream([&] { SSPrtObjBoundary(j.ctx, 1000, 1000, 500, 500); });
    EXPECT_EQ(prtAttrs.lineWidth, width) << scale;
    EXPECT_EQ(prtAttrs.linePattern, 4);
    EXPECT_EQ(prtAttrs.lineEnd, 3);
  }
  FreeAndNullPrintVariables(j.ctx);
}

// A grey rendering of page 1 of a print job at 50 dots an inch.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  bool inked(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * size_t(width) + size_t(x)]) < 128; }
};
GreyPage greyPageOne(PrintJob& j) {
  const std::string pdf = (j.dir / "out.pdf").string(), pgm = (j.dir / "page").string();
  run("ps2pdf '" + j.out() + "' '" + pdf + "' 2>&1; pdftoppm -r 50 -gray -f 1 -l 1 '" + pdf + "' '" + pgm + "'");
  std::string image;
  for (const auto& e : fs::directory_iterator(j.dir))
    if (e.path().extension() == ".pgm") image = run("cat '" + e.path().string() + "'");
  std::istringstream in(image);
  std::string magic;
  GreyPage g;
  int max = 0;
  in >> magic >> g.width >> g.height >> max;
  in.get();
  g.pixels.assign(std::istreambuf_iterator<char>(in), {});
  if (magic != "P5" || g.pixels.size() < size_t(g.width) * size_t(g.height)) return GreyPage{};
  return g;
}

// A graphic placed over a range of the sheet through the real graphics module, in a
// sheet task of the job's own.
struct GraphicJob : PrintJob {
  int saved = 0;
  GraphicJob() {
    KvSetShlibPath(KV_SHLIB_GRAPHICS, (std::string(KV_LIB_DIR) + "/libgraphics.so").c_str());
    KvSSRegisterInsetMacros();
    KvTask sheet;
    sheet.appKind = KV_APP_SS;
    saved = ctx->task;
    ctx->task = KvTaskStart(sheet, -1);
  }
  ~GraphicJob() {
    SSFreeSheetObjs(ctx, 0);
    KvTaskEnd(ctx->task);
    ctx->task = saved;
  }
  void place(const Rng& over) {
    SSObj* o = SSCreateObj(ctx, "Drawing", SSOBJ_GRAPHICS, nullptr, 0, 0);
    o->rng = over;
    o->topXOff = o->topYOff = 0.1;
    o->botXOff = o->botYOff = 0.9;
    o->flags[1] |= OBJ_F2_PRINT;
    o->flags[2] &= uint8_t(~OBJ_F3_INCOMPLETE);
    o->appType = 2;
    o->xScale = o->yScale = 100;
    EXPECT_EQ(ssCreateInsetObj(ctx, o, KV_GRAPHIC_DOC), 1);
    EXPECT_EQ(ssReadInsetObj(ctx, o, KV_GRAPHIC_DOC), 1);
    EXPECT_EQ(ssMeasureInsetSize(ctx, o), 1);
  }
  void shoot(const char* name) {
    if (const char* dir = std::getenv("KV_SHOT_DIR"))
      run("ps2pdf '" + out() + "' - | pdftoppm -r 50 -png -f 1 -l 1 - '" + std::string(dir) + "/" + name + "'");
  }
};

bool noPrintPeers() { return run("command -v pdftoppm").empty() || run("command -v ps2pdf").empty(); }

// A graphic placed in a sheet prints through the graphics module itself: the printed
// page holds the graphic's lines in the object's place, and a page without the
// object has none there.
TEST(ObjectPrinting, AGraphicPrintsThroughTheGraphicsModule) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the module's host library beside the test's own host";
#endif
  if (noPrintPeers()) GTEST_SKIP() << "no poppler or ghostscript";
  auto printed = [&](bool withObject) {
    GraphicJob j;
    // The page's cells reach past the object, which lies over B3..F15.
    j.put("A1", "x");
    j.put("H20", "y");
    if (withObject) j.place(Rng{2, 14, 1, 0, 5, 0});
    EXPECT_EQ(j.print(), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
    const GreyPage g = greyPageOne(j);
    j.shoot(withObject ? "objprint1" : "objprint0");
    if (g.pixels.empty()) return -1;
    int ink = 0;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) ink += g.inked(x, y);
    return ink;
  };
  const int without = printed(false), with = printed(true);
  ASSERT_GE(without, 0);
  EXPECT_GT(with, without + 20) << "the graphic's lines are on the page";
}

// A graphic cut by the page's edge prints only its part on the page: the graphics
// module's own frame stops at the sheet's frame of the part, no line runs on into
// the margin.
TEST(ObjectPrinting, AGraphicCutByThePageLeavesNoInkOutsideIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the module's host library beside the test's own host";
#endif
  if (noPrintPeers()) GTEST_SKIP() << "no poppler or ghostscript";
  struct Case {
    const char* name;
    Rng over;
  };
  // Page 1 holds columns A..G and rows 1..50 or so.
  const Case cases[] = {{"past the right edge", Rng{4, 12, 4, 0, 10, 0}},
                        {"past the bottom", Rng{40, 70, 1, 0, 3, 0}},
                        {"past the corner", Rng{40, 70, 4, 0, 10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicJob j;
    // The printed cells reach past the object on every side.
    j.put("A1", "x");
    j.put("M90", "z");
    j.place(c.over);
    ASSERT_EQ(j.print(), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
    const GreyPage g = greyPageOne(j);
    j.shoot("objcut");
    ASSERT_FALSE(g.pixels.empty());
    // The sheet's frame of the part on the page: the last column (row) inked along
    // most of the part's height (width); below row 30 px lies no text of the page.
    auto longestRun = [&](bool column, int at) {
      int longest = 0, now = 0;
      for (int i = 0; i < (column ? g.height : g.width); ++i) {
        now = (column ? g.inked(at, i) : g.inked(i, at)) ? now + 1 : 0;
        longest = std::max(longest, now);
      }
      return longest;
    };
    int frameRight = -1, frameBottom = -1, inkRight = -1, inkBottom = -1;
    for (int x = 0; x < g.width; ++x)
      if (longestRun(true, x) > 20) frameRight = x;
    for (int y = 30; y < g.height; ++y)
      if (longestRun(false, y) > 20) frameBottom = y;
    for (int y = 30; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.inked(x, y)) inkRight = std::max(inkRight, x), inkBottom = std::max(inkBottom, y);
    ASSERT_GT(frameRight, 0);
    ASSERT_GT(frameBottom, 0);
    EXPECT_LE(inkRight, frameRight + 2) << "a line runs on to the right of the part";
    EXPECT_LE(inkBottom, frameBottom + 2) << "a line runs on below the part";
  }
}
