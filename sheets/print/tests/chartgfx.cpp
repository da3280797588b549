// The graphics module's side of the chart tests.
#include "chartgfx.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvtstate.h"
#include "commandoutput.h"
#include "gedoc.h"
#include "gepicture.h"
#include "kvgrcodec.h"
#include "kvshlib.h"
#include "kvvalue.h"
#include "ssexport.h"

ChartGraphic::ChartGraphic() {
  // The counter gives each object its own task number, so ending one task's memory in the
  // destructor leaves the other objects' tasks alone.
  static int nextTask = 72;
  task = nextTask++;
  const std::string path = std::string(KV_LIB_DIR) + "/libgraphics.so";
  // The path has to be set before the first call through the imports, because that call loads the
  // module.
  KvSetShlibPath(KV_SHLIB_GRAPHICS, path.c_str());
  InitShlibImportFuncPtrs_GE();
  // The first call through the imports has the host load and bind the module.
  GEEXPORT_KvGetGFXfromUID(0);
  // RTLD_NOLOAD takes a further reference to the module already loaded and yields null if it is
  // not there; the destructor's dlclose gives this reference back.
  lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return;
  // Functions are found by their mangled C++ names, which encode the parameter types, so a changed
  // parameter list in the module makes the lookup return null.
  auto create = reinterpret_cast<int (*)(int, int)>(sym("_Z11GrCreateGFXii"));
  uid = create(task, 0);
  // The module gave its codec to the host it links; the test's own host (linked into
  // the test) is given the same functions.
  static KvGraphicsCodec codec{};
  // The static codec is filled once and shared by later objects; if thimble was not found, the
  // next object tries again.
  if (!codec.thimble) {
    codec.thimble = reinterpret_cast<int (*)(void*, void*, int, int, int)>(sym("_Z9GCthimbleP2GEP9GeFileReciii"));
    codec.freeDocument = reinterpret_cast<void (*)(void*)>(sym("_Z14mlFreeDocumentP2GE"));
    codec.free = reinterpret_cast<void (*)(void*, void*)>(sym("_Z5gfreeP2GEPv"));
  }
  if (codec.thimble && codec.freeDocument && codec.free) KvSetGraphicsCodec(&codec);
  ge = static_cast<GE*>(GEEXPORT_KvGetGFXfromUID(uid));
}

// Tears down in order of dependence: window, charts, chart array, graphic, task memory, and the
// library last, since the functions called before it live there.
ChartGraphic::~ChartGraphic() {
  if (ge && windowOpen) reinterpret_cast<void (*)(GE*)>(sym("_Z13geCloseWindowP2GE"))(ge);
  if (ge) {
    auto freeChart = reinterpret_cast<void (*)(GE*, Chart*)>(sym("_Z11geFreeChartP2GEP5Chart"));
    for (int i = 0; i < ge->chartCount; i++) freeChart(ge, &ge->charts[i]);
    GEEXPORT_gfree(ge, ge->charts);
    // Cleared so that releasing the graphic does not meet charts already freed.
    ge->charts = nullptr, ge->chartCount = 0;
    auto retrieve = reinterpret_cast<int (*)(int, int*, GE**)>(sym("_Z13GrRetrieveGFXiPiPP2GE"));
    auto release = reinterpret_cast<int (*)(GE*, int)>(sym("_Z9GrFreeGFXP2GEi"));
    int position = -1;
    GE* found = nullptr;
    // The release needs the graphic's position, which the lookup by uid supplies; 0 means it was
    // found.
    if (retrieve(uid, &position, &found) == 0) release(found, position);
    // A released graphic's emptied record stays with its task's memory until the
    // task ends; the test's task ends here.
    if (auto endMemory = reinterpret_cast<void (*)(int)>(sym("_Z16KvTaskFreeMemoryi"))) endMemory(task);
  }
  if (lib) dlclose(lib);
}

// Without the library each lookup is null, so callers that do not test the result rely on the
// module being loaded.
void* ChartGraphic::sym(const char* name) const { return lib ? dlsym(lib, name) : nullptr; }

// The block comes from the graphic's own allocator, so it can be given back with gfree, and it is
// zeroed so that unset counts and pointers read as empty.
void* ChartGraphic::gloc(size_t n) {
  void* p = GEEXPORT_gloc(ge, n);
  std::memset(p, 0, n);
  return p;
}

Chart& ChartGraphic::addChart(const char* name, int kind) {
  // The array may move when it grows, so a Chart reference from an earlier call must not be used
  // after this one.
  ge->charts = static_cast<Chart*>(GEEXPORT_regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
  Chart& c = ge->charts[ge->chartCount++];
  // Zeroing leaves the new chart with a null group array and a count of 0, which is what addSeries
  // grows from.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  std::snprintf(c.name, sizeof c.name, "%s", name);
  c.kind = unsigned(kind);
  c.xAxisCount = 1;
  c.xAxes = static_cast<ChartAxis*>(gloc(sizeof(ChartAxis)));
  c.yAxisCount = 1;
  c.yAxes = static_cast<ChartAxis*>(gloc(sizeof(ChartAxis)));
  return c;
}

void ChartGraphic::addSeries(const char* chart, const char* name, int seriesType) {
  Chart& c = chartNamed(chart);
  // Growing may move the groups, so references returned by series() for this chart do not outlast
  // the call.
  c.groups = static_cast<ChartGroup*>(GEEXPORT_regloc(ge, c.groups, sizeof(ChartGroup) * size_t(c.groupCount + 1)));
  ChartGroup& g = c.groups[c.groupCount++];
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  std::snprintf(g.name, sizeof g.name, "%s", name);
  g.seriesType = unsigned(seriesType);
}

// An unknown name gives the first chart, so the graphic must have at least one.
Chart& ChartGraphic::chartNamed(const char* name) {
  for (int i = 0; i < ge->chartCount; i++)
    if (!std::strcmp(ge->charts[i].name, name)) return ge->charts[i];
  return ge->charts[0];
}

ChartGroup& ChartGraphic::series(const char* chart, const char* name) {
  Chart& c = chartNamed(chart);
  for (int i = 0; i < c.groupCount; i++)
    if (!std::strcmp(c.groups[i].name, name)) return c.groups[i];
  return c.groups[0];
}

// Turns each data point into text through the module's converters. With 1 in element 4, 2 and 3 in
// element 5 and the string a in element 3, a point reads "x:1 2,3/a"; the x part is left out when
// element 4 is not an array.
std::vector<std::string> ChartGraphic::macroPoints(const char* chart, const char* name) {
  auto info = reinterpret_cast<void (*)(GE*, Chart*, const ChartGroup*, KelData*)>(
      sym("_Z21createGroupInfoForKELP2GEP5ChartPK10ChartGroupPm"));
  auto datum = reinterpret_cast<void (*)(GE*, const ChartDatum*, KelData*)>(
      sym("_Z17createDatumForKELP2GEPK10ChartDatumPm"));
  std::vector<std::string> out;
  const ChartGroup& g = series(chart, name);
  // The group's record is only checked to be an array and then freed; the returned texts come from
  // the points alone.
  KelData whole = KV_NULL;
  info(ge, &chartNamed(chart), &g, &whole);
  EXPECT_TRUE(KvIsArray(whole));
  KvFreeData(whole);
  auto values = [](KelData a) {
    std::string t;
    for (int k = 0; KvIsArray(a) && k < KvArraySize(a); k++) {
      char n[32];
      std::snprintf(n, sizeof n, "%g", KvFloatFromArray(a, k));
      t.append(k ? "," : "").append(n);
    }
    return t;
  };
  for (int i = 0; i < g.dataCount; i++) {
    KelData d = KV_NULL;
    datum(ge, &g.data[i], &d);
    std::string p;
    if (KvIsArray(KvArrayElement(d, 4))) p = "x:" + values(KvArrayElement(d, 4)) + " ";
    p += values(KvArrayElement(d, 5)) + "/" + KvStrPtrFromArray(d, 3);
    out.push_back(p);
    // The point's string was copied into p, so its data can go now.
    KvFreeData(d);
  }
  return out;
}

// The record points at the caller's buffer, which must live through the call. The constructor
// registers the codec used here; without one the result is -1.
int ChartGraphic::read(char* text, int length) {
  GeFileRec rec{};
  rec.text = text;
  rec.textLen = length;
  const KvGraphicsCodec* codec = KvGetGraphicsCodec();
  return codec ? codec->thimble(ge, &rec, 0, 0, 0) : -1;
}

void ChartGraphic::addRect(int x1, int y1, int x2, int y2) {
  auto init = reinterpret_cast<void (*)(GE*, CvtState*)>(sym("_Z6mlInitP2GEP8CvtState"));
  auto page = reinterpret_cast<void* (*)(GE*, CvtState*, const ThingAttr*)>(
      sym("_Z13cvtAppendPageP2GEP8CvtStatePK9ThingAttr"));
  auto rect = reinterpret_cast<int (*)(GE*, CvtState*, int, int, int, int)>(sym("_Z7CvtRectP2GEP8CvtStateiiii"));
  auto cleanup = reinterpret_cast<void (*)(GE*, CvtState*)>(sym("_Z12mlCleanupCvtP2GEP8CvtState"));
  // ASSERT_TRUE leaves the function at once, which gtest allows only where the return type is
  // void; nothing has been initialised yet, so no cleanup is missed.
  ASSERT_TRUE(init && page && rect && cleanup);
  CvtState st;
  init(ge, &st);
  if (ge->pageCount == 0) page(ge, &st, &ge->defAttr);
  rect(ge, &st, x1, y1, x2, y2);
  cleanup(ge, &st);
}

std::string ChartGraphic::written(bool rev21) {
  auto init = reinterpret_cast<void (*)(GE*, CvtState*)>(sym("_Z6mlInitP2GEP8CvtState"));
  auto write = reinterpret_cast<int (*)(GE*, CvtState*, uint8_t**, int*)>(sym("_Z7grWriteP2GEP8CvtStatePPhPi"));
  auto cleanup = reinterpret_cast<void (*)(GE*, CvtState*)>(sym("_Z12mlCleanupCvtP2GEP8CvtState"));
  if (!init || !write || !cleanup) return "";
  CvtState st;
  init(ge, &st);
  // This has to follow init, which sets up the state, and come before the write.
  if (rev21) cvtSet(&st, kRev21Form);
  uint8_t* out = nullptr;
  int n = 0;
  EXPECT_EQ(write(ge, &st, &out, &n), 0);
  // Copied by length, so zero bytes survive, and before the buffer is freed.
  std::string text(reinterpret_cast<const char*>(out), size_t(n));
  GEEXPORT_gfree(ge, out);
  // The output buffer is gone, so the state must not still point to it when cleanup runs.
  st.outStart = st.outPos = st.outEnd = nullptr;
  cleanup(ge, &st);
  return text;
}

// The toolkit's calls for a widget's X window, declared here so that no toolkit
// header meets the module's and the sheet's names.
extern "C" void* gtk_widget_get_window(void* widget);
extern "C" unsigned long gdk_x11_drawable_get_xid(void* drawable);
extern "C" void gdk_flush();

bool ChartGraphic::openWindow(int width, int height) {
  if (!ge || !std::getenv("DISPLAY")) return false;
  // The chart's texts are measured and drawn with the suite's fonts, set up by the
  // module's host.
  const std::string host = std::string(KV_LIB_DIR) + "/libkvhostdisplay.so";
  // Only a host library that is already loaded gets its fonts set up; dlclose then drops just the
  // reference taken here.
  if (void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    if (auto* dir = static_cast<char**>(dlsym(h, "RuveCorvexDir"))) *dir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    // This changes the environment of the whole process and outlasts the call. It comes before the
    // font setup so that the setup runs with it.
    setenv("HOME", "/nonexistent-home", 1);
    if (auto setup = reinterpret_cast<int (*)()>(dlsym(h, "_Z15KvHostFontSetupv"))) setup();
    dlclose(h);
  }
  reinterpret_cast<void (*)(GE*, int)>(sym("_Z6initGEP2GEi"))(ge, 1);
  reinterpret_cast<void (*)(GE*)>(sym("_Z12grDeviceInitP2GE"))(ge);
  windowOpen = reinterpret_cast<bool (*)(GE*, int, int)>(sym("_Z12geOpenWindowP2GEii"))(ge, width, height);
  // Set after opening, so the zoom is 1000 whatever opening chose; pixelX and pixelY then map 40
  // units to 3 pixels.
  ge->zoomX = ge->zoomY = 1000;
  return windowOpen;
}

Chart& ChartGraphic::addDrawnChart(const char* name, int kind) {
  // The only chart of the graphic.
  auto freeChart = reinterpret_cast<void (*)(GE*, Chart*)>(sym("_Z11geFreeChartP2GEP5Chart"));
  // The charts are freed but their array stays, and addChart resizes it from a count of 0.
  for (int i = 0; i < ge->chartCount; i++) freeChart(ge, &ge->charts[i]);
  ge->chartCount = 0;
  Chart& c = addChart(name, kind);
  // The blank axes from addChart are freed before their pointers are cleared, so they do not leak
  // and setChartDefaults starts with none.
  GEEXPORT_gfree(ge, c.xAxes);
  GEEXPORT_gfree(ge, c.yAxes);
  c.xAxes = c.yAxes = nullptr;
  c.xAxisCount = c.yAxisCount = 0;
  // The corners are inclusive: 4000 by 3000 units, which is 300 by 225 pixels at zoom 1000.
  const int32_t frame[4] = {ge->viewX, ge->viewY, ge->viewX + 3999, ge->viewY + 2999};
  std::memcpy(c.frame, frame, sizeof frame);
  c.defaultAttr = ge->defAttr;
  c.defaultAttr.w[TA_SHADOW_TYPE] = 0;
  reinterpret_cast<void (*)(GE*, Chart*)>(sym("_Z16setChartDefaultsP2GEP5Chart"))(ge, &c);
  // Set again in case the defaults replaced the kind.
  c.kind = unsigned(kind);
  c.legend.hidden = 1;
  return c;
}

std::vector<unsigned> ChartGraphic::drawnWindow(const char* chart, const std::string& png, int* width, int* height) {
  auto build = reinterpret_cast<int (*)(GE*, Chart*, int, thing*, thing*)>(sym("_Z11createChartP2GEP5ChartiP5thingS4_"));
  auto draw = reinterpret_cast<void (*)(GE*)>(sym("_Z10drawScreenP2GE"));
  auto flush = reinterpret_cast<void (*)()>(sym("_Z14geFlushDisplayv"));
  *width = *height = 0;
  if (!windowOpen || build(ge, &chartNamed(chart), 0, nullptr, nullptr) != 0) return {};
  draw(ge);
  // Both flushes must come before the grab: xwd runs as a separate X client and could miss drawing
  // still queued here.
  flush();
  gdk_flush();
  const unsigned long xid = gdk_x11_drawable_get_xid(gtk_widget_get_window(ge->workWidget));
  const Picture p = grabWindow("xwd -silent -id " + std::to_string(xid), png);
  *width = p.width, *height = p.height;
  std::vector<unsigned> out;
  // Pixels go row by row, so pixel (x, y) is at y * width + x.
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) out.push_back(p.at(x, y));
  return out;
}

namespace {
// The mapping chart.h does inline goes to the module for the cases it places out of
// line.
int32_t (*gCoordOther)(GE*, Chart*, int, int, int, double) = nullptr;
}  // namespace

// Gives 0 until coord() has stored the module's function.
int32_t ch_get_coord_other(GE* ge, Chart* chart, int dimension, int axis, int flag, double value) {
  return gCoordOther ? gCoordOther(ge, chart, dimension, axis, flag, value) : 0;
}

int32_t ChartGraphic::coord(const char* chart, int dimension, double value, int flag) {
  // Looked up on each call, so the pointer belongs to the library this object holds, and set
  // before ch_get_coord, which may come back through ch_get_coord_other.
  gCoordOther = reinterpret_cast<int32_t (*)(GE*, Chart*, int, int, int, double)>(
      sym("_Z18ch_get_coord_otherP2GEP5Chartiiid"));
  return ch_get_coord(ge, &chartNamed(chart), dimension, 0, flag, value);
}

// The zoom division truncates before the 3/40 scaling. A point 100 units right of the view's edge
// is at pixel 7 (7.5 cut) with zoom 1000, and at pixel 3 (50 units, 3.75 cut) with zoom 500.
int ChartGraphic::pixelX(int32_t units) const { return int(int64_t(units - ge->viewX) * ge->zoomX / 1000 * 3 / 40); }
int ChartGraphic::pixelY(int32_t units) const { return int(int64_t(units - ge->viewY) * ge->zoomY / 1000 * 3 / 40); }
