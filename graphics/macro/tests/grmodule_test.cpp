// The graphics module as the host loads it: its macro names through the package
// registry (case ignored) on a window-less graphic, and the host program calling
// them by name with argument files.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "grargs.h"
#include "kvdatafile.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvbuiltins.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "suitedirs.h"
#include "xserver.h"

namespace fs = std::filesystem;

// libkvhost.so carries the graphics document's code too (through the Word filter it
// links), so once libgraphics.so is loaded the process holds two copies of the chart
// tables' constants. The address sanitizer reports that as a one-definition clash;
// this test's process, and the host program it runs, are where the two meet.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
constexpr const char* kNoOdrCheck = ":detect_odr_violation=0";

namespace {

KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

class GraphicsModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KvSetShlibPath(KV_SHLIB_GRAPHICS, KV_LIB_DIR "/libgraphics.so");
    exports = KvLoadShlib(KV_SHLIB_GRAPHICS, "the test");
    ASSERT_NE(exports, nullptr);
    reinterpret_cast<int (*)()>(entry("GEKelInstall"))();
  }
  static void* entry(const char* name) {
    for (const KvShlibEntry* e = exports; e && e->name; ++e)
      if (std::strcmp(e->name, name) == 0) return e->function;
    return nullptr;
  }
  // The macros run in a task of the test's own: a destroyed graphic's emptied record
  // stays until its task ends, which the test's does here.
  void SetUp() override {
    char tmpl[] = "/tmp/grmoduleXXXXXX";
    dir = mkdtemp(tmpl);
    task = KvTaskStart(KvTask{}, 0);
    if (task == 0) task = KvTaskStart(KvTask{}, 0);  // slot 0 stands for the host itself
    running = kvRunningTask;
    kvRunningTask = task;
  }
  void TearDown() override {
    fs::remove_all(dir);
    kvRunningTask = running;
    KvTaskEnd(task);
  }
  int task = 0, running = 0;
  // Calls a macro by name; its result, or the error's text in *error.
  KelData call(const char* name, KelData args, std::string* error = nullptr) {
    const KelPackageMacro* macro = KelFindPackageMacro(name);
    EXPECT_NE(macro, nullptr) << name;
    KelData result = KV_NULL;
    KelCallError e;
    const bool ok = macro && KelCallPackageMacro(*macro, args, &result, &e);
    KvFreeData(args);
    if (error) *error = ok ? "" : e.text;
    else EXPECT_TRUE(ok) << name << ": " << e.text;
    return result;
  }
  GE* graphic(KelData handle) {
    auto fn = reinterpret_cast<GE* (*)(KelData)>(entry("KvGFXFromData"));
    return fn(handle);
  }
  static inline const KvShlibEntry* exports = nullptr;
  std::string dir;
};

TEST_F(GraphicsModule, TheSuiteHoldsAnIconDocumentForEachApplication) {
  for (const char* name : {"wpobj.kg", "geobj.kg", "ssobj.kg", "peobj.kg", "sqlobj.kg", "htmlobj.kg", "showobj.kg",
                           "chobj.kg", "auobj.kg", "unkobj.kg"}) {
    const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
    call("GFX_READ_FILE@", arr({h, str(std::string(KV_GFXCONV_SUITE) + "/" + name)}));
    const GroupData* page = geMembers(graphic(h)->paintList);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_EQ(page->count, 2) << name << ": the frame and the application's mark";
    call("DESTROY_GRAPHIC@", arr({h}));
  }
}

TEST_F(GraphicsModule, SelectGroupAndWriteGiveOneGroupOfTheThingsBackToFront) {
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  ASSERT_TRUE(KvIsInt(h));
  call("GFX_READ_FILE@", arr({h, str(KV_TEST_DATA "/three.kg")}));
  call("gfx_select_all@", arr({h}));  // names match in any case
  call("GFX_Group@", arr({h}));
  const std::string out = dir + "/grouped.kg";
  call("GFX_WRITE_FILE@", arr({h, str(out)}));
  const KelData back = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("GFX_READ_FILE@", arr({back, str(out)}));
  GE* ge = graphic(back);
  ASSERT_NE(ge, nullptr);
  const GroupData* page = geMembers(ge->paintList);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->count, 1);
  const GroupData* group = geMembers(page->members[0]);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->count, 3);
  EXPECT_EQ(group->members[0]->kind, RECTANGLE);
  EXPECT_EQ(group->members[1]->kind, ELLIPSE);
  EXPECT_EQ(group->members[2]->kind, LINE);
  // The graphic read keeps its own name.
  EXPECT_EQ(ge->fileRec.path, nullptr);
  call("DESTROY_GRAPHIC@", arr({back}));
  call("DESTROY_GRAPHIC@", arr({h}));
}

TEST_F(GraphicsModule, AZoomEntryZoomsOnlyTheNamedGraphic) {
  const KelData a = call("CREATE_GRAPHIC@", KvMakeArray(0));
  const KelData b = call("CREATE_GRAPHIC@", KvMakeArray(0));
  EXPECT_EQ(KvIntFromDataPtr(b), KvIntFromDataPtr(a) + 1);
  call("GFX_150DPI@", arr({a}));
  EXPECT_EQ(graphic(a)->zoomX, 2000);
  EXPECT_EQ(graphic(a)->zoomY, 2000);
  EXPECT_EQ(graphic(b)->zoomX, 1000);
  const KelData zoom = call("GFX_GET_ZOOM@", arr({a}));
  EXPECT_EQ(KvIntFromDataPtr(zoom), 200);
  std::string error;
  call("GFX_150DPI@", arr({KV_NULL}), &error);
  EXPECT_EQ(error, KvGetStr(23623));
  call("DESTROY_GRAPHIC@", arr({a}));
  // A destroyed graphic's handle names no graphic; its id is not given again.
  call("DESTROY_GRAPHIC@", arr({a}), &error);
  EXPECT_EQ(error, KvGetStr(23623));
  const KelData c = call("CREATE_GRAPHIC@", KvMakeArray(0));
  EXPECT_EQ(KvIntFromDataPtr(c), KvIntFromDataPtr(b) + 1);
  call("DESTROY_GRAPHIC@", arr({b}));
  call("DESTROY_GRAPHIC@", arr({c}));
}

TEST_F(GraphicsModule, ADocumentTextMustBeAGraphicsDocument) {
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  std::string error;
  call("READ_GRAPHIC_BUFFER@", arr({h, str("BEGIN GRAPHICS")}), &error);
  EXPECT_EQ(error, KvGetStr(23577));
  call("READ_GRAPHIC_BUFFER@", arr({h, str("*BEGIN RIVAD VERSION=500/420 ENCODING=7BIT\n*END RIVAD\n")}), &error);
  EXPECT_EQ(error, KvGetStr(1));
  std::ifstream in(KV_TEST_DATA "/three.kg");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  call("READ_GRAPHIC_BUFFER@", arr({h, str(text)}));
  ASSERT_EQ(geMembers(graphic(h)->paintList)->count, 3);
  const KelData written = call("WRITE_GRAPHIC_BUFFER@", arr({h}));
  ASSERT_TRUE(KvIsString(written));
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(written)).substr(0, 15), "*BEGIN GRAPHICS");
  KvFreeData(written);
  call("DESTROY_GRAPHIC@", arr({h}));
}

// The pixels a netpbm program prints in the plain form, as red, green and blue
// samples of 0 to 255 (a bitmap's 1 is black).
struct PlainPixels {
  int width = 0, height = 0;
  std::vector<int> rgb;
};

PlainPixels plainPixels(const std::string& command) {
  PlainPixels p;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return p;
  char magic[3] = "";
  int max = 1;
  if (std::fscanf(pipe, "%2s %d %d", magic, &p.width, &p.height) == 3 && (std::string(magic) == "P1" || std::fscanf(pipe, "%d", &max) == 1)) {
    if (std::string(magic) == "P1") {
      for (int c; int(p.rgb.size()) < p.width * p.height * 3 && (c = std::fgetc(pipe)) != EOF;)
        if (c == '0' || c == '1') p.rgb.insert(p.rgb.end(), 3, c == '1' ? 0 : 255);
    } else {
      for (int v; int(p.rgb.size()) < p.width * p.height * 3 && std::fscanf(pipe, "%d", &v) == 1;) p.rgb.push_back(v * 255 / max);
    }
  }
  pclose(pipe);
  return p;
}

TEST_F(GraphicsModule, ARasterFileBecomesOnePixelImageWithThePeersPixels) {
  const std::string png = dir + "/made.png", pbm = dir + "/made.pbm";
  ASSERT_EQ(std::system(("convert -size 5x3 'xc:#ff0000' -fill '#0000ff' -draw 'point 1,1' -fill '#20a040' -draw 'point 4,2' " + png).c_str()), 0);
  ASSERT_EQ(std::system(("pbmmake -gray 7 3 > " + pbm).c_str()), 0);
  const struct {
    std::string path, shown;
  } cases[] = {{png, "pngtopnm -plain " + png}, {pbm, "pnmtoplainpnm " + pbm}};
  for (const auto& c : cases) {
    const PlainPixels want = plainPixels(c.shown);
    ASSERT_GT(want.width, 0) << c.shown;
    const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
    call("READ_RASTER_FILE@", arr({h, str(c.path)}));
    GE* ge = graphic(h);
    EXPECT_EQ(ge->docKind, 1);
    const GroupData* page = geMembers(ge->paintList);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->count, 1) << c.path;
    ASSERT_EQ(page->members[0]->kind, IMAGE);
    const auto* im = static_cast<const ImageData*>(page->members[0]->data);
    ASSERT_EQ(im->width, want.width);
    ASSERT_EQ(im->height, want.height);
    // A bitmap keeps one bit a pixel; a picture in colour becomes colour-map indices.
    ASSERT_EQ(im->depth, c.path == pbm ? 1 : 8);
    std::vector<int> got;
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) {
        const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
        if (im->depth == 1) {
          got.insert(got.end(), 3, (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255);
          continue;
        }
        const NamedColor& e = ge->cmaps[im->cmapNumber].entries[row[x]];
        got.insert(got.end(), {255 - std::min(255, e.cyan + e.black), 255 - std::min(255, e.magenta + e.black),
                               255 - std::min(255, e.yellow + e.black)});
      }
    EXPECT_EQ(got, want.rgb) << c.path;
    EXPECT_EQ(ge->fileRec.path, nullptr);  // the graphic keeps its own name
    call("DESTROY_GRAPHIC@", arr({h}));
  }
  // Bytes no loader knows, and no file at all, are errors of their own.
  const std::string junk = dir + "/junk.png";
  std::ofstream(junk) << "not a picture at all";
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  std::string error;
  for (const std::string& bad : {junk, std::string(KV_TEST_DATA "/huge.png")}) {
    call("READ_RASTER_FILE@", arr({h, str(bad)}), &error);
    EXPECT_EQ(error, KvGetStr(25608)) << bad;  // a picture too large is refused before it is made
  }
  call("READ_RASTER_FILE@", arr({h, str(dir + "/none.png")}), &error);
  EXPECT_FALSE(error.empty());
  call("DESTROY_GRAPHIC@", arr({h}));
}

TEST_F(GraphicsModule, ThePalettesAndPageBarsCommandTextsRunTheirMacros) {
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  GE* ge = graphic(h);
  ASSERT_NE(ge, nullptr);
  // The graphic is the task's, as a window's is.
  KvSetTaskData(task, KvIntFromDataPtr(h), nullptr, nullptr);
  auto launch = [&](const std::string& text) { call("GR_PALETTE_LAUNCHER$", arr({str(text)})); };
  // A tool by its number or its name, chosen once or kept.
  launch("7 GR_TOOL_LOCK@ 3");
  EXPECT_EQ(ge->tool, 3);
  EXPECT_TRUE(ge->toolLock);
  launch("7 GR_TOOL_PICK@ 0");
  EXPECT_EQ(ge->tool, 0);
  EXPECT_FALSE(ge->toolLock);
  // The page bar on a document of three pages, each with things.
  call("GFX_READ_FILE@", arr({h, str(KV_TEST_DATA "/three.kg")}));
  ge = graphic(h);
  auto builtin = reinterpret_cast<int (*)(KelData)>(entry("KelbGraphicFuncs"));
  for (int i = 0; i < 2; i++) {
    KelData add = arr({KvMakeIntData(7283), h, KvMakeArray(0)});
    EXPECT_EQ(builtin(add), 0);
    KvFreeData(add);
  }
  ASSERT_EQ(ge->pageCount, 3);
  const struct {
    const char* text;
    int page;
  } pages[] = {{"7 GR_FIRST_PAGE@", 0},    {"7 GR_NEXT_PAGE_DLG@", 1},  {"7 GR_LAST_PAGE@", 2},
               // Past the last page is a new one.
               {"7 GR_NEXT_PAGE_DLG@", 3}, {"7 GR_PREVIOUS_PAGE@", 2}, {"  7   GR_FIRST_PAGE@  ", 0}};
  for (const auto& c : pages) {
    launch(c.text);
    EXPECT_EQ(ge->curPage, c.page) << c.text;
  }
  // A text without its window's number or its macro runs nothing.
  for (const char* bad : {"", "GR_LAST_PAGE@", "7", "x GR_LAST_PAGE@"}) {
    launch(bad);
    EXPECT_EQ(ge->curPage, 0) << bad;
  }
  KvSetTaskData(task, 0, nullptr, nullptr);
  call("DESTROY_GRAPHIC@", arr({h}));
}

TEST_F(GraphicsModule, EveryPackageNameIsInstalledOnceAndUnbuiltOnesAreUnknown) {
  // The eight packages in their order, each installed once, 2208 distinct names.
  const char* const order[] = {"gelib", "gelib2", "gelib3", "gechart", "gechart2", "dialogs", "filtlib", "prchart"};
  std::vector<const KelModulePackage*> ours;
  for (const KelModulePackage& p : KelInstalledPackages())
    for (const char* name : order)
      if (std::strcmp(p.name, name) == 0) ours.push_back(&p);
  ASSERT_EQ(ours.size(), 8u);
  std::set<std::string> names;
  int total = 0;
  for (size_t i = 0; i < ours.size(); i++) {
    EXPECT_STREQ(ours[i]->name, order[i]);
    EXPECT_EQ(ours[i]->nativeCount, ours[i]->macroCount) << ours[i]->name;
    for (int k = 0; k < ours[i]->macroCount; k++, total++) {
      std::string n = ours[i]->macros[k];
      for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
      names.insert(n);
    }
  }
  EXPECT_EQ(total, 2211);
  EXPECT_EQ(names.size(), 2211u);
  EXPECT_EQ(ours[0]->macroCount, 1304);
  EXPECT_EQ(ours[6]->macroCount, 339);
  // Names match in any case: the module's callback macro finds the package's.
  const KelPackageMacro* callback = KelFindPackageMacro("gr_do_callback$");
  ASSERT_NE(callback, nullptr);
  EXPECT_STREQ(callback->name, "GR_DO_CALLBACK$");
  // A dialog box, and a name no package defines.
  std::string error;
  for (const char* box : {"GR_BULLET_DLG@", "CHART_SHEET_DLG@", "GR_GET_TEXT_ATTRS@", "gr_do_callback$"}) {
    call(box, KvMakeArray(0), &error);
    EXPECT_EQ(error, "no such function") << box;
  }
  EXPECT_EQ(KelFindPackageMacro("NO_SUCH_NAME@"), nullptr);
}

TEST_F(GraphicsModule, TheLayoutDocumentHasALayerForEachPlaceOfALayout) {
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("READ_GRAPHIC_FILE@", arr({h, str(KV_GFXCONV_SUITE "/layouts.kg")}));
  const GE* ge = graphic(h);
  ASSERT_GE(ge->pageCount, 1);
  const Page& page = ge->pages[ge->curPage];
  const std::vector<std::string> want = {"Title",     "Subtitle",  "Frame_1_1", "Frame_2_1", "Frame_2_2",
                                         "Frame_3_1", "Frame_3_2", "Frame_4_1", "Frame_4_2", "Frame_4_3",
                                         "Frame_4_4", "Frame_0_1", "Object"};
  std::vector<std::string> got;
  for (int i = 0; i < page.layerCount; i++) got.push_back(page.layers[i].name ? page.layers[i].name : "");
  EXPECT_EQ(got, want);
  // Each layer holds the frame of its place.
  const GroupData* things = geMembers(ge->paintList);
  ASSERT_NE(things, nullptr);
  ASSERT_EQ(things->count, int(want.size()));
  for (int i = 0; i < things->count; i++) {
    EXPECT_EQ(things->members[i]->kind, RECTANGLE);
    EXPECT_EQ(things->members[i]->layer, i);
  }
  call("DESTROY_GRAPHIC@", arr({h}));
}

// The suite directory of a filter run: filters/gfxconv is the converter given, the
// rest of the converter's suite beside it.
class FilterRun : public GraphicsModule {
 protected:
  void SetUp() override {
    GraphicsModule::SetUp();
    suite = dir + "/suite";
    tmp = dir + "/tmp";
    fs::create_directories(suite + "/filters");
    fs::create_directories(tmp);
    for (const auto& e : fs::directory_iterator(KV_GFXCONV_SUITE)) fs::create_symlink(e.path(), suite + "/" + e.path().filename().string());
    savedSuite = RuveCorvexDir;
    savedTmp = RuveTempDir;
    RuveCorvexDir = suite.data();
    RuveTempDir = tmp.data();
    KelSetSysVar("DISPLAY", "kv-test:7");
    KelSetSysVar("SYSTEM_LANG_DIR", (suite + "/eng").c_str());
  }
  void TearDown() override {
    RuveCorvexDir = savedSuite;
    RuveTempDir = savedTmp;
    for (const char* v : {"fltQuantSlow", "fltQuantBest", "DISPLAY", "SYSTEM_LANG_DIR"}) KelSetSysVar(v, "");
    unsetenv("GRREC_OUT");
    unsetenv("GRREC_ERR");
    unsetenv("GRREC_STATUS");
    unsetenv("GRREC_WRITE");
    GraphicsModule::TearDown();
  }
  // A converter that records its arguments one a line and writes the error lines
  // and the status it is told.
  void recordingConverter() {
    const std::string path = suite + "/filters/gfxconv";
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$GRREC_OUT\"\n"
                           "[ -n \"$GRREC_ERR\" ] && printf '%s' \"$GRREC_ERR\" >&2\n"
                           "[ -n \"$GRREC_WRITE\" ] && printf '%s' \"$GRREC_WRITE\" > \"$2\"\nexit ${GRREC_STATUS:-0}\n";
    fs::permissions(path, fs::perms::owner_all);
    setenv("GRREC_OUT", (dir + "/args.txt").c_str(), 1);
  }
  void realConverter() { fs::create_symlink(std::string(KV_BIN_DIR) + "/gfxconv", suite + "/filters/gfxconv"); }
  // The real converter opens its display for the fonts: a private server of the test's.
  void realConverterOn(const kvtesting::PrivateXServer& server) {
    ASSERT_FALSE(server.display().empty());
    KelSetSysVar("DISPLAY", server.display().c_str());
    realConverter();
  }
  std::vector<std::string> recorded() {
    std::vector<std::string> lines;
    std::ifstream in(dir + "/args.txt");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The recorded words after the command head (converter, input, output, five
  // directory options, the quantisation words, -display and its name).
  std::vector<std::string> options() {
    std::vector<std::string> all = recorded();
    auto d = std::find(all.begin(), all.end(), "-display");
    return d == all.end() || d + 1 == all.end() ? all : std::vector<std::string>(d + 2, all.end());
  }
  size_t leftInTmp() { return size_t(std::distance(fs::directory_iterator(tmp), fs::directory_iterator())); }
  std::string suite, tmp;
  char* savedSuite = nullptr;
  char* savedTmp = nullptr;
};

KelData num(double v) { return KvMakeFloatData(v); }

TEST_F(FilterRun, ExportsBuildTheConvertersArgumentsInOrder) {
  recordingConverter();
  const std::string doc = std::string(KV_TEST_DATA) + "/three.kg";
  using V = std::vector<std::string>;
  const struct {
    const char* macro;
    std::vector<double> more;  // depth, reduce, zoom, quality, width, height; NaN for null
    V want;
  } cases[] = {
      {"FILTER_GR_TO_JPEG@", {}, {"-o", "jpg", "-z", "75", "-b", "8", "-D", "75"}},
      {"FILTER_GR_TO_TIFFM@", {24, 0}, {"-o", "tif", "-z", "75", "-b", "24"}},
      {"FILTER_GR_TO_TIFFI@", {8, -1, 150}, {"-o", "tif", "-e", "1", "-z", "150", "-b", "8", "-r", "1", "-r"}},
      {"FILTER_GR_TO_JPEG90@", {8, 0, 100, NAN, 640, 480}, {"-o", "jpg", "-z", "100", "-b", "8", "-D", "90", "-W", "640", "-H", "480"}},
      {"FILTER_GR_TO_PNG@", {1, -1}, {"-o", "png", "-b", "8", "-r", "1"}},
      {"FILTER_GR_TO_EPS@", {1}, {"-o", "eps", "-b", "1"}},
      {"FILTER_GR_TO_PGM@", {8, -1}, {"-o", "pgm", "-z", "75", "-b", "24"}},
      {"FILTER_GR_TO_GIF@", {1}, {"-o", "gif", "-z", "75", "-B", "0", "-b", "1"}},
      {"FILTER_GR_TO_GR400@", {}, {"-o", "kg", "-A", "0"}},
      {"FILTER_GR_TO_JPEG_HTML@", {8, 0, 150, 60}, {"-o", "html2", "-z", "150", "-D", "60", "-b", "8", "-T", "@suite"}},
  };
  for (const auto& c : cases) {
    KelData args = arr({str(doc), str(dir + "/out")});
    for (size_t i = 0; i < c.more.size(); i++) args = KvAddDataToArray(args, int(i) + 2, std::isnan(c.more[i]) ? KV_NULL : num(c.more[i]));
    const KelData result = call(c.macro, args);
    EXPECT_EQ(KvIntFromDataPtr(result), -1) << c.macro;
    V want = c.want;
    for (std::string& w : want)
      if (w == "@suite") w = suite;  // the template directory: no user's "image.tpl", the suite's
    EXPECT_EQ(options(), want) << c.macro;
    EXPECT_EQ(leftInTmp(), 0u) << c.macro;  // both capture files gone
  }
  // The head: converter, input, output, the directories, the display.
  const V head = recorded();
  ASSERT_GE(head.size(), 15u);
  EXPECT_EQ(V(head.begin(), head.begin() + 15),
            (V{suite + "/filters/gfxconv", doc, dir + "/out", "-t", tmp, "-s", suite, "-L", suite + "/eng", "-G", "", "-S", "", "-display", "kv-test:7"}));
  // Both quantisation preferences: -q 1 before -q 2, ahead of the display.
  KelSetSysVar("fltQuantSlow", "1");
  KelSetSysVar("fltQuantBest", "1");
  call("FILTER_GR_TO_PPM@", arr({str(doc), str(dir + "/out")}));
  const V withQ = recorded();
  EXPECT_EQ(V(withQ.begin() + 13, withQ.begin() + 19), (V{"-q", "1", "-q", "2", "-display", "kv-test:7"}));
}

TEST_F(FilterRun, AFailedExportRaisesTheConvertersErrorLinesAndLeavesNoTemporaryFile) {
  recordingConverter();
  setenv("GRREC_ERR", "cannot read font\nno colour map\nout of memory\n", 1);
  setenv("GRREC_STATUS", "3", 1);
  std::string error;
  call("FILTER_GR_TO_XWD@", arr({str(KV_TEST_DATA "/three.kg"), str(dir + "/x.xwd")}), &error);
  EXPECT_EQ(error, dir + "/x.xwd: Export Failed\ncannot read font\nno colour map\nout of memory");
  EXPECT_EQ(leftInTmp(), 0u);
  // An import returns the converter's status; a reader raises for the source.
  const KelData status = call("FILTER_GIF_TO_GR@", arr({str(dir + "/a.gif"), str(dir + "/a.kg")}));
  EXPECT_EQ(KvIntFromDataPtr(status), 3);
  EXPECT_EQ(options(), (std::vector<std::string>{"-i", "gif"}));
  call("GE_READ_GIF$", arr({str(dir + "/a.gif"), str("ge_io_paste$")}), &error);
  EXPECT_NE(error.find(KvGetStr(25600)), std::string::npos) << error;
  EXPECT_EQ(leftInTmp(), 0u);
  // No display name: the converter is not run.
  KelSetSysVar("DISPLAY", "");
  const char* display = std::getenv("DISPLAY");
  const std::string kept = display ? display : "";
  unsetenv("DISPLAY");
  call("FILTER_GR_TO_PNG@", arr({str(KV_TEST_DATA "/three.kg"), str(dir + "/p.png")}), &error);
  EXPECT_EQ(error, KvGetStr(25605));
  if (!kept.empty()) setenv("DISPLAY", kept.c_str(), 1);
}

// One HTTP upload taken on a local port: the request's body, answered with a status.
class UploadServer {
 public:
  explicit UploadServer(int status) : status_(status) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    listen(fd_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~UploadServer() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  std::string body() {
    if (thread_.joinable()) thread_.join();
    return body_;
  }

 private:
  void serve() {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::string got;
    char buf[4096];
    size_t length = std::string::npos, start = std::string::npos;
    for (ssize_t r; (r = read(c, buf, sizeof buf)) > 0;) {
      got.append(buf, size_t(r));
      if (start == std::string::npos && (start = got.find("\r\n\r\n")) != std::string::npos) {
        start += 4;
        std::string lower = got.substr(0, start);
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = lower.find("content-length:");
        length = at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 15, nullptr, 10);
        if (lower.find("expect: 100-continue") != std::string::npos) {
          const char* go = "HTTP/1.1 100 Continue\r\n\r\n";
          (void)!write(c, go, std::strlen(go));
        }
      }
      if (start != std::string::npos && got.size() >= start + length) break;
    }
    if (start != std::string::npos) body_ = got.substr(start, length);
    const std::string answer = "HTTP/1.1 " + std::to_string(status_) + " Done\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!write(c, answer.data(), answer.size());
    close(c);
  }
  int status_, fd_ = -1, port_ = 0;
  std::thread thread_;
  std::string body_;
};

TEST_F(FilterRun, ADestinationGivenAsALocationIsWrittenThere) {
  recordingConverter();
  setenv("GRREC_WRITE", "converted", 1);
  const std::string doc = std::string(KV_TEST_DATA) + "/three.kg";
  // A file location is its path.
  EXPECT_EQ(KvIntFromDataPtr(call("FILTER_GR_TO_PNG@", arr({str(doc), str("file://" + dir + "/f.png")}))), -1);
  EXPECT_EQ(recorded().at(2), dir + "/f.png");
  // A web location: the converter writes an owner-only file of its own, which is sent.
  UploadServer server(201);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/up.png";
  EXPECT_EQ(KvIntFromDataPtr(call("FILTER_GR_TO_PNG@", arr({str(doc), str(url)}))), -1);
  const std::string staged = recorded().at(2);
  EXPECT_EQ(staged.rfind(tmp + "/", 0), 0u) << staged;
  EXPECT_EQ(server.body(), "converted");
  EXPECT_EQ(leftInTmp(), 0u) << "the staged file is removed";
  // A location that takes nothing: the export fails naming it, and leaves nothing.
  UploadServer refusing(403);
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/no.png";
  std::string error;
  call("FILTER_GR_TO_PNG@", arr({str(doc), str(refused)}), &error);
  EXPECT_NE(error.find(refused), std::string::npos) << error;
  EXPECT_EQ(leftInTmp(), 0u);
}

TEST_F(FilterRun, NamesWithQuotesAndBlanksArriveWholeAndRawDimensionsAreChecked) {
  recordingConverter();
  const std::string odd = dir + "/it's a \"file\" $HOME `x`.kg";
  fs::copy_file(KV_TEST_DATA "/three.kg", odd);
  call("FILTER_GR_TO_CGM@", arr({str(odd), str(dir + "/o ut.cgm")}));
  const std::vector<std::string> got = recorded();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[1], odd);
  EXPECT_EQ(got[2], dir + "/o ut.cgm");
  // The raw import asks its dimensions; the test answers for the dialog.
  static std::vector<int> answer;
  static const KelBuiltin dims[] = {{"GET_RAW_DIMENSIONS$", [](KelData) -> KelData {
                                       if (answer.empty()) return KV_NULL;
                                       KelData a = KvMakeArray(2);
                                       KvAddIntToArray(a, 0, answer[0]);
                                       KvAddIntToArray(a, 1, answer[1]);
                                       return a;
                                     }}};
  KelRegisterBuiltins(dims);
  const struct {
    std::vector<int> wh;
    std::string error;
  } cases[] = {{{}, "Image dimensions unset"}, {{0, 10}, "Illegal image width - 0"}, {{10, -2}, "Illegal image height - -2"}};
  for (const auto& c : cases) {
    answer = c.wh;
    std::string error;
    call("GE_READ_RAW$", arr({str(dir + "/r.raw"), str("ge_io_paste$")}), &error);
    EXPECT_EQ(error, c.error);
  }
  answer = {64, 32};
  std::string error;
  call("GE_READ_RAW$", arr({str(dir + "/r.raw"), str("ge_io_paste$")}), &error);
  EXPECT_EQ(options(), (std::vector<std::string>{"-i", "raw", "-h", "32", "-w", "64"}));
  EXPECT_EQ(leftInTmp(), 0u);
  // Nothing provides the Gerber converter.
  call("GR_IMPORT_GEBER$", arr({str(dir + "/g.gbr"), str(dir + "/g.kg")}), &error);
  EXPECT_EQ(error, "No filter " + suite + "/filters/gerb2gr");
}

TEST_F(FilterRun, TheRealConverterExportsAPngAt75DotsPerInchAndReadsOneBack) {
  kvtesting::PrivateXServer server;
  realConverterOn(server);
  if (HasFatalFailure()) return;
  const std::string png = dir + "/three.png";
  call("FILTER_GR_TO_PNG@", arr({str(KV_TEST_DATA "/three.kg"), str(png)}));
  // The drawing spans 2.5 by 2.58 inches (its line ends and the pen add a pixel or
  // two): at 75 dots per inch about 188 by 194 pixels.
  FILE* pipe = popen(("identify -format '%w %h' '" + png + "'").c_str(), "r");
  char line[128] = "";
  ASSERT_NE(pipe, nullptr);
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(line, "%d %d", &width, &height), 2) << line;
  EXPECT_NEAR(width, 2500 * 75 / 1000, 3) << line;
  EXPECT_NEAR(height, 2580 * 75 / 1000, 3) << line;
  // A picture ImageMagick made comes in as one image with netpbm's pixels.
  const std::string made = dir + "/made.png", kg = dir + "/made.kg";
  ASSERT_EQ(std::system(("convert -size 6x4 'xc:#ff0000' -fill '#0000ff' -draw 'point 2,1' " + made).c_str()), 0);
  const KelData status = call("FILTER_PNG_TO_GR@", arr({str(made), str(kg)}));
  ASSERT_EQ(KvIntFromDataPtr(status), 0);
  const PlainPixels want = plainPixels("pngtopnm -plain " + made);
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("READ_GRAPHIC_FILE@", arr({h, str(kg)}));
  GE* ge = graphic(h);
  const GroupData* page = geMembers(ge->paintList);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->count, 1);
  ASSERT_EQ(page->members[0]->kind, IMAGE);
  const auto* im = static_cast<const ImageData*>(page->members[0]->data);
  ASSERT_EQ(im->width, want.width);
  ASSERT_EQ(im->height, want.height);
  std::vector<int> got;
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
      if (im->depth == 24) {
        got.insert(got.end(), {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
        continue;
      }
      const NamedColor& e = ge->cmaps[im->cmapNumber].entries[row[x]];
      got.insert(got.end(), {255 - std::min(255, e.cyan + e.black), 255 - std::min(255, e.magenta + e.black),
                             255 - std::min(255, e.yellow + e.black)});
    }
  EXPECT_EQ(got, want.rgb);
  call("DESTROY_GRAPHIC@", arr({h}));
  EXPECT_EQ(leftInTmp(), 0u);
}

TEST_F(FilterRun, AGifImportedIntoTheWindowIsItsDocumentAtThePicturesSize) {
  kvtesting::PrivateXServer server;
  realConverterOn(server);
  if (HasFatalFailure()) return;
  const std::string gif = dir + "/it's a picture.gif";
  ASSERT_EQ(std::system(("ppmmake rgb:ff/00/00 9 5 | ppmtogif > \"" + gif + "\" 2>/dev/null").c_str()), 0);
  // The graphic stands for the test task's window: GR_ macros of the task address it.
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("LOAD_GRAPHIC@", arr({h, KV_NULL}));
  for (const bool skipPrompt : {false, true}) {
    KelSetSysVar("kvSkipSACPrompt", skipPrompt ? "1" : "");
    call("GR_IMPORT_GIF@", arr({str(gif)}));
    const GE* ge = graphic(h);
    ASSERT_NE(ge->fileRec.path, nullptr);
    EXPECT_EQ(std::string(ge->fileRec.path), gif);  // named after the source
    EXPECT_TRUE(ge->fileRec.modFlags & kGePasteIsImport);
    EXPECT_EQ(bool(ge->fileRec.modFlags & kGeModified), skipPrompt) << skipPrompt;
    EXPECT_EQ(leftInTmp(), 0u);
  }
  KelSetSysVar("kvSkipSACPrompt", "");
  // A plain save never writes over the picture the document came from: the document
  // goes beside it under the picture's name with the document suffix.
  std::ifstream gifIn(gif, std::ios::binary);
  const std::string gifBytes((std::istreambuf_iterator<char>(gifIn)), {});
  call("GE_DO_FILING$", arr({KvMakeIntData(0)}));
  std::ifstream gifAgain(gif, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(gifAgain)), {}), gifBytes);
  const std::string beside = dir + "/it's a picture.kg";
  EXPECT_EQ(std::string(graphic(h)->fileRec.path), beside);
  // Written out and read back by the codec: one image of the picture's pixels.
  const std::string saved = beside;
  call("DESTROY_GRAPHIC@", arr({h}));
  std::ifstream in(saved);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The loaded module's own codec reads it (the test links no codec of its own).
  void* module = dlopen(KV_LIB_DIR "/libgraphics.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  auto mlInit = reinterpret_cast<void (*)(GE*, CvtState*)>(dlsym(module, "_Z6mlInitP2GEP8CvtState"));
  auto grRead = reinterpret_cast<int (*)(GE*, CvtState*, const char*, int)>(dlsym(module, "_Z6grReadP2GEP8CvtStatePKci"));
  auto mlCleanupCvt = reinterpret_cast<void (*)(GE*, CvtState*)>(dlsym(module, "_Z12mlCleanupCvtP2GEP8CvtState"));
  auto mlFreeDocument = reinterpret_cast<void (*)(GE*)>(dlsym(module, "_Z14mlFreeDocumentP2GE"));
  ASSERT_TRUE(mlInit && grRead && mlCleanupCvt && mlFreeDocument);
  GE back{};
  CvtState st;
  mlInit(&back, &st);
  st.fileName = nullptr;
  st.inSize = int(text.size());
  ASSERT_EQ(grRead(&back, &st, text.c_str(), 0), 0);
  const GroupData* page = geMembers(back.paintList);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->count, 1);
  ASSERT_EQ(page->members[0]->kind, IMAGE);
  const auto* im = static_cast<const ImageData*>(page->members[0]->data);
  EXPECT_EQ(im->width, 9);
  EXPECT_EQ(im->height, 5);
  mlCleanupCvt(&back, &st);
  mlFreeDocument(&back);
  dlclose(module);
  // A format the suite cannot convert says so.
  std::string error;
  call("GR_IMPORT_IGES@", arr({str(gif)}), &error);
  EXPECT_EQ(error, "Macro not supported.");
}

TEST_F(FilterRun, APicturePastedIntoAGraphicWithoutAWindowJoinsItsThings) {
  kvtesting::PrivateXServer server;
  realConverterOn(server);
  if (HasFatalFailure()) return;
  const std::string gif = dir + "/pasted.gif";
  ASSERT_EQ(std::system(("ppmmake rgb:00/ff/00 6 4 | ppmtogif > \"" + gif + "\" 2>/dev/null").c_str()), 0);
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("GFX_READ_FILE@", arr({h, str(KV_TEST_DATA "/three.kg")}));
  call("LOAD_GRAPHIC@", arr({h, KV_NULL}));
  call("GE_PASTE_GIF@", arr({str(gif)}));
  const GroupData* page = geMembers(graphic(h)->paintList);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->count, 4);  // the three things and the picture
  ASSERT_EQ(page->members[3]->kind, IMAGE);
  const auto* im = static_cast<const ImageData*>(page->members[3]->data);
  EXPECT_EQ(im->width, 6);
  EXPECT_EQ(im->height, 4);
  EXPECT_EQ(graphic(h)->fileRec.path, nullptr);  // a paste leaves the name alone
  EXPECT_EQ(leftInTmp(), 0u);
  // Undo takes the paste back.
  auto builtin = reinterpret_cast<int (*)(KelData)>(entry("KelbGraphicFuncs"));
  KelData undo = arr({KvMakeIntData(7093), h, KV_NULL});
  EXPECT_EQ(builtin(undo), 0);
  KvFreeData(undo);
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  EXPECT_EQ(geMembers(graphic(h)->paintList)->count, 3);
  call("DESTROY_GRAPHIC@", arr({h}));
}

TEST_F(FilterRun, AGifImportedAsANewDocumentOpensInAWindowOfItsOwn) {
  kvtesting::PrivateXServer server;
  realConverterOn(server);
  if (HasFatalFailure()) return;
  const std::string gif = dir + "/new picture.gif", copies = dir + "/copies";
  ASSERT_EQ(std::system(("ppmmake rgb:00/80/ff 7 3 | ppmtogif > \"" + gif + "\" 2>/dev/null").c_str()), 0);
  fs::create_directory(copies);
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  call("LOAD_GRAPHIC@", arr({h, KV_NULL}));
  // The new window's task runs on the test's server, its copy of the document kept
  // where the test looks.
  const char* env[] = {"DISPLAY", "TMPDIR"};
  std::string kept[2];
  for (int i = 0; i < 2; i++) kept[i] = std::getenv(env[i]) ? std::getenv(env[i]) : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("TMPDIR", copies.c_str(), 1);
  call("GE_IMPORT_GIF@", arr({str(gif)}));
  for (int i = 0; i < 2; i++)
    if (kept[i].empty()) unsetenv(env[i]);
    else setenv(env[i], kept[i].c_str(), 1);
  // The calling window's document keeps its name and is not marked.
  EXPECT_EQ(graphic(h)->fileRec.path, nullptr);
  EXPECT_FALSE(graphic(h)->fileRec.modFlags & kGePasteIsImport);
  EXPECT_EQ(leftInTmp(), 0u);
  call("DESTROY_GRAPHIC@", arr({h}));
  // The new window shows the source's name.
  const std::string look = "DISPLAY=" + server.display() + " xdotool search --name 'new picture' 2>/dev/null";
  std::string window;
  for (int i = 0; i < 200 && window.empty(); i++) {
    window = CommandOutput(look);
    if (window.empty()) usleep(100000);
  }
  ASSERT_FALSE(window.empty());
  const std::string pid = CommandOutput("DISPLAY=" + server.display() + " xdotool getwindowpid " + window.substr(0, window.find('\n')) + " 2>/dev/null");
  ASSERT_GT(std::atoi(pid.c_str()), 0) << pid;
  kill(std::atoi(pid.c_str()), SIGTERM);
  // Its copy goes with it.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; i++) {
    gone = fs::is_empty(copies);
    if (!gone) usleep(50000);
  }
  EXPECT_TRUE(gone);
}

// The built-in of the loaded module reaches the chart and page set-up functions by code.
TEST_F(GraphicsModule, TheBuiltInMakesChartsAndPageSetUps) {
  const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
  ASSERT_TRUE(KvIsInt(h));
  auto builtin = reinterpret_cast<int (*)(KelData)>(entry("KelbGraphicFuncs"));
  ASSERT_NE(builtin, nullptr);
  auto run = [&](int code, KelData args) {
    KelData a = arr({KvMakeIntData(code), h, args});
    EXPECT_EQ(builtin(a), 0) << code;
    KvFreeData(a);
    const KelData out = KelRetData;
    KelRetData = KV_NULL;
    return out;
  };
  KvFreeData(run(7109, arr({str("Sales")})));
  KelData names = run(7105, KV_NULL);
  ASSERT_TRUE(KvIsArray(names));
  ASSERT_EQ(KvArraySize(names), 1);
  EXPECT_STREQ(KvStrPtrFromArray(names, 0), "Sales");
  KvFreeData(names);
  KelData info = KvMakeArray(16);
  info = KvAddFloatToArray(info, 2, 1.25);
  KvFreeData(run(7140, arr({KvMakeIntData(0), KvMakeIntData(1), info})));
  KelData back = run(7141, KV_NULL);
  ASSERT_TRUE(KvIsArray(back));
  EXPECT_DOUBLE_EQ(KvFloatFromArray(back, 2), 1.25);
  KvFreeData(back);
  call("DESTROY_GRAPHIC@", arr({h}));
}

struct Outcome {
  int status;
  std::string out, err;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An argument value written as a data file for kvhost call (the value freed).
std::string argFile(const std::string& path, KelData args) {
  char* text;
  int length;
  KelWriteDataToBuf(args, &text, &length);
  std::ofstream(path) << std::string(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(args);
  return path;
}

// kvhost with the words after its name, its output and status.
Outcome kvhostRun(const std::string& dir, std::vector<std::string> words) {
  std::vector<std::string> argv{std::string(KV_BIN_DIR) + "/kvhost"};
  argv.insert(argv.end(), words.begin(), words.end());
  const std::string out = dir + "/out", err = dir + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(options ? options : "") + kNoOdrCheck).c_str(), 1);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
}

// kvhost call <name> [argument file], its output and status.
Outcome kvhost(const std::string& dir, const std::string& name, KelData args) {
  std::vector<std::string> words{"call", name};
  if (args != KV_NULL) words.push_back(argFile(dir + "/args.kel", args));
  return kvhostRun(dir, words);
}

TEST_F(GraphicsModule, TheHostProgramCallsTheModuleOnADocument) {
  const std::string doc = KV_TEST_DATA "/three.kg", saved = dir + "/saved.kg";
  const std::string count = argFile(dir + "/count.kel", arr({KvMakeIntData(7213), KV_NULL, KvMakeArray(0)}));
  const std::string add = argFile(dir + "/add.kel", arr({KvMakeIntData(7211), KV_NULL, KvMakeArray(0)}));
  // The built-in with a null handle works on the document, which is saved after the calls.
  const Outcome one = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", doc, "KelbGraphicFuncs", count});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "#1\n");
  const Outcome added = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", doc, "-save", saved, "KelbGraphicFuncs",
                                        add, "+", "KelbGraphicFuncs", count});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.out.find("#2\n"), std::string::npos) << added.out;
  const Outcome back = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", saved, "KelbGraphicFuncs", count});
  EXPECT_EQ(back.out, "#2\n") << back.err;
  // A document that does not read is an error naming it.
  const Outcome missing = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", dir + "/none.kg", "KelbGraphicFuncs", count});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(dir + "/none.kg"), std::string::npos) << missing.err;
}

// The numbers of the first line of a saved document that starts with the keyword.
std::vector<long> numbersAfter(const std::string& text, const std::string& keyword) {
  const size_t at = text.find("\n" + keyword + " ");
  std::vector<long> out;
  if (at == std::string::npos) return out;
  const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  for (const char* p = line.c_str() + keyword.size(); *p;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end != p) {
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

// The places' y of a saved drawing's rectangles, in the order they are written: a
// chart's plot frame first, then its bars (then its legend's).
std::vector<long> barTops(const std::string& text) {
  std::vector<long> tops;
  for (size_t at = text.find(".RECT AT ("); at != std::string::npos; at = text.find(".RECT AT (", at + 1))
    tops.push_back(std::strtol(text.c_str() + text.find(',', at) + 1, nullptr, 10));
  return tops;
}

// Exact rotation by 90 degrees through the host program turns a marked rectangle and
// a marked group about their centres: the marked area's width and height change
// places, and the saved file holds the turned things.
TEST_F(GraphicsModule, TheHostProgramRotatesTheMarkedThingsExactly) {
  const std::string wide = dir + "/wide.kg", grouped = dir + "/grouped.kg";
  std::ofstream(wide) << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (0,0)\n"
                         " PNTS (0,0)(2000,0)(2000,1000)(0,1000)(0,0)\n.RECT AT (3000,0)\n"
                         " PNTS (0,0)(1000,0)(1000,1000)(0,1000)(0,0)\nEND PICTURE\n\n*END GRAPHICS\n";
  {
    const KelData h = call("CREATE_GRAPHIC@", KvMakeArray(0));
    call("GFX_READ_FILE@", arr({h, str(wide)}));
    call("GFX_SELECT_ALL@", arr({h}));
    call("GFX_GROUP@", arr({h}));
    call("GFX_WRITE_FILE@", arr({h, str(grouped)}));
    call("DESTROY_GRAPHIC@", arr({h}));
  }
  auto fns = [](int code, KelData args) { return arr({KvMakeIntData(code), KV_NULL, args}); };
  const std::string all = argFile(dir + "/all.kel", fns(7063, arr({KvMakeIntData(0)})));
  const std::string turn = argFile(dir + "/turn.kel", fns(7076, arr({KvMakeFloatData(90.0)})));
  const std::string area = argFile(dir + "/area.kel", fns(7145, KV_NULL));
  // The marked area (x, y, width, height in inches) before and after the turn.
  std::string output;
  auto areas = [&](const std::string& doc, const std::string& saved) {
    const Outcome r = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", doc, "-save", saved, "KelbGraphicFuncs", all,
                                      "+", "KelbGraphicFuncs", area, "+", "KelbGraphicFuncs", turn, "+",
                                      "KelbGraphicFuncs", area});
    EXPECT_EQ(r.status, 0) << r.err;
    output = r.out;
    std::vector<std::vector<double>> found;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line == "@4") found.emplace_back();
      else if (!found.empty() && found.back().size() < 4 && (line[0] == '#' || line[0] == '.'))
        found.back().push_back(std::atof(line.c_str() + 1));
    }
    return found;
  };
  // Both span 4 by 1 inches. Apart, each rectangle turns about its own centre: the
  // first becomes 1 wide and 2 high about (1000, 500), the square keeps its place.
  // The group turns whole about its centre.
  const struct {
    std::string doc;
    double width, height;
  } cases[] = {{wide, 3.5, 2}, {grouped, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::string saved = dir + "/turned.kg";
    const std::vector<std::vector<double>> a = areas(c.doc, saved);
    ASSERT_EQ(a.size(), 2u) << output;
    ASSERT_EQ(a[0].size(), 4u);
    ASSERT_EQ(a[1].size(), 4u);
    EXPECT_NEAR(a[0][2], 4, 0.01);
    EXPECT_NEAR(a[0][3], 1, 0.01);
    const std::string text = readAll(saved);
    EXPECT_NEAR(a[1][2], c.width, 0.01) << text;
    EXPECT_NEAR(a[1][3], c.height, 0.01) << text;
    // The first rectangle's place (a group's members are written indented).
    const std::vector<long> at = numbersAfter(text, c.doc == wide ? ".RECT AT" : " .RECT AT");
    ASSERT_EQ(at.size(), 2u) << text;
    EXPECT_NEAR(at[0], c.doc == wide ? 500 : 1500, 1) << text;
    EXPECT_NEAR(at[1], c.doc == wide ? -500 : 500, 1) << text;
  }
}

// A drawing's chart that keeps its numbers in a data sheet is drawn on the page and,
// its record's data changed, drawn again from it: the bars follow the new values.
TEST_F(GraphicsModule, ADrawingsChartIsBuiltFromItsRecordOnThePage) {
  const std::string doc = dir + "/chart.kg", once = dir + "/once.kg", twice = dir + "/twice.kg";
  std::ofstream(doc) << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nCHART \"Sales\"\n TYPE <1 0 0>\n"
                        " EXTENT <60250 58500 64250 61500>\n ROWDAT <\"\"  \"Q1\" \"Q2\">\n"
                        " ROWDAT <\"North\" 10.000000 20.000000>\n DATGROUP <\"North\" 0>\n  DATATYPE <2 0 \"\" 0 0 0>\n"
                        "  DAT <0 \"\" \"\" \"\">\n   X <1.000000 >\n   Y <10.000000 >\n"
                        "  DAT <0 \"\" \"\" \"\">\n   X <2.000000 >\n   Y <20.000000 >\n END DATGROUP\nEND CHART\n\n"
                        "PICTURE\nEND PICTURE\n\n*END GRAPHICS\n";
  auto fns = [](int code, KelData args) { return arr({KvMakeIntData(code), KV_NULL, args}); };
  const std::string draw = argFile(dir + "/draw.kel", fns(7137, arr({KvMakeStrData(-1, "Sales")})));
  Outcome r = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", doc, "-save", once, "KelbGraphicFuncs", draw});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<long> before = barTops(readAll(once));
  ASSERT_GE(before.size(), 3u) << readAll(once);
  EXPECT_GT(before[1], before[2]) << "20 stands higher than 10";
  // The first point becomes 30: the first bar now stands above the second.
  KelData datum = arr({KV_NULL, KV_NULL, KV_NULL, KV_NULL, arr({KvMakeIntData(1)}), arr({KvMakeIntData(30)}),
                       arr({KvMakeIntData(0)})});
  const std::string set = argFile(
      dir + "/set.kel", fns(7124, arr({KvMakeStrData(-1, "Sales"), KvMakeStrData(-1, "North"), KvMakeIntData(0), datum})));
  r = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", once, "-save", twice, "KelbGraphicFuncs", set, "+",
                      "KelbGraphicFuncs", draw});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<long> after = barTops(readAll(twice));
  ASSERT_GE(after.size(), 3u) << readAll(twice);
  EXPECT_LT(after[1], after[2]) << readAll(twice);
}

// A text box read and saved by the module keeps a frame that holds its text, with or
// without the suite's font map to measure it by; its text stays where it stood.
TEST_F(GraphicsModule, ATextBoxOpenedAndSavedKeepsAFrameAroundItsText) {
  const std::string doc = dir + "/box.kg", saved = dir + "/saved.kg";
  std::ofstream(doc) << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (1004,2829)\n"
                        " TXTXYOFF <-4 171>\n T_PNTS (0,0)(0,0)(2000,0)(2000,600)(0,600)(0,0)(2000,0)\n"
                        " .STR\n  SIZE 120000\n  \"one two\"\nEND PICTURE\n\n*END GRAPHICS\n";
  const std::string count = argFile(dir + "/count.kel", arr({KvMakeIntData(7213), KV_NULL, KvMakeArray(0)}));
  for (const char* home : {KV_TEXTFONTS_SUITE, "/nonexistent-suite"}) {
    SCOPED_TRACE(home);
    setenv("KVHOME", home, 1);
    const Outcome run = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", doc, "-save", saved, "KelbGraphicFuncs", count});
    unsetenv("KVHOME");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readAll(saved);
    const std::vector<long> frame = numbersAfter(text, " T_PNTS");
    ASSERT_EQ(frame.size(), 14u) << text;
    long width = 0, height = 0;
    for (size_t i = 0; i < 14; i += 2) width = std::max(width, frame[i]), height = std::max(height, frame[i + 1]);
    EXPECT_GT(width, 300) << text;
    EXPECT_GT(height, 80) << text;
    std::vector<long> at = numbersAfter(text, ".TXT AT"), offset = numbersAfter(text, " TXTXYOFF");
    ASSERT_EQ(at.size(), 2u) << text;
    offset.resize(2);
    EXPECT_EQ(at[0] + offset[0], 1000) << text;
    EXPECT_EQ(at[1] + offset[1], 3000) << text;
  }
}

// A picture given to the host program opens as a pixel image whose editor the
// built-ins reach in batch: marked, edited, inverted, asked for its state, saved as
// a suite bitmap.
TEST_F(GraphicsModule, TheHostProgramRunsThePixelEditorsBuiltInsOnAPicture) {
  const std::string png = dir + "/picture.png";
  ASSERT_EQ(std::system(("ppmpat -gingham2 16 12 | pnmquant 4 2>/dev/null | pnmtopng > " + png).c_str()), 0);
  auto code = [&](const char* name, int number, KelData args) {
    return argFile(dir + "/" + name + ".kel", arr({KvMakeIntData(number), KV_NULL, args}));
  };
  const std::string mark = code("mark", 7063, arr({KvMakeIntData(0)})), edit = code("edit", 7065, arr({KvMakeIntData(3)}));
  const std::string info = code("info", 7032, KvMakeArray(0)), invert = code("invert", 7030, KvMakeArray(0));
  const std::string modified = code("modified", 7036, KvMakeArray(0));
  const Outcome plain = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", png, "-save", dir + "/plain.im", "KelbGraphicFuncs", mark});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Outcome run = kvhostRun(dir, {"call", "-m", "libgraphics", "-v", png, "-save", dir + "/inverted.im", "KelbGraphicFuncs",
                                      mark, "+", "KelbGraphicFuncs", edit, "+", "KelbGraphicFuncs", modified, "+",
                                      "KelbGraphicFuncs", info, "+", "KelbGraphicFuncs", invert, "+", "KelbGraphicFuncs", modified});
  ASSERT_EQ(run.status, 0) << run.err;
  // Mark and edit answer nothing; then unmodified, the pen's colours and fill style,
  // the inversion, modified.
  EXPECT_EQ(run.out, "-\n-\n@1\n#0\n@3\n#1\n#0\n#0\n-\n@1\n#1\n") << run.err;
  // Saved as the pixel image it is, a suite bitmap, whose pixels the inversion changed.
  const std::string before = readAll(dir + "/plain.im"), after = readAll(dir + "/inverted.im");
  EXPECT_EQ(before.rfind("*BEGIN RASTER", 0), 0u) << before.substr(0, 80);
  EXPECT_NE(before.find("\nDATA"), std::string::npos);
  EXPECT_NE(before.substr(before.find("WIDTH")), after.substr(after.find("WIDTH")));
}

// The print built-in's argument file: every page of the document to the PostScript
// file named, through the printer class "PostScript".
std::string printArgs(const std::string& dir, const std::string& ps) {
  KelData job = KvMakeArray(11);
  job = KvAddStrToArray(job, 0, ps.c_str());
  job = KvAddStrToArray(job, 1, "ps");
  job = KvAddStrToArray(job, 3, "PostScript");
  job = KvAddIntToArray(job, 4, 1);
  job = KvAddIntToArray(job, 6, 1);  // every page
  job = KvAddDataToArray(job, 9, KvMakeArray(0));
  for (int i : {2, 5, 7, 8, 10}) job = KvAddIntToArray(job, i, 0);
  return argFile(dir + "/print.kel", arr({KvMakeIntData(7099), KV_NULL, job}));
}

// The marks ghostscript finds on a printed file's pages, in points from the sheet's
// lower left corner; false when it finds none.
bool inkBox(const std::string& ps, int box[4], std::string* said) {
  *said = CommandOutput("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + ps + " 2>&1");
  return std::sscanf(said->c_str(), "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]) == 4;
}

// Printed by the print built-in in a task without a window, a page shows its things:
// ghostscript finds marks where the drawing has them, in points from the sheet's
// lower left corner (the line starts an inch in, the rectangle's top is 1.5 inch
// down a letter sheet).
TEST_F(GraphicsModule, TheHostProgramPrintsTheThingsOfAPage) {
  const std::string ps = dir + "/page.ps";
  const Outcome run =
      kvhostRun(dir, {"call", "-m", "libgraphics", "-v", KV_TEST_DATA "/three.kg", "KelbGraphicFuncs", printArgs(dir, ps)});
  ASSERT_EQ(run.status, 0) << run.err;
  int b[4];
  std::string box;
  ASSERT_TRUE(inkBox(ps, b, &box)) << box;
  EXPECT_NEAR(b[0], 72, 2) << box;
  EXPECT_NEAR(b[3], 792 - 108, 2) << box;
  EXPECT_GT(b[2] - b[0], 100) << box;
  EXPECT_GT(b[3] - b[1], 100) << box;
}

// A drawing whose things are filled with named fills prints, and the task ends
// cleanly after it (the drawing records made for the print point at the fills'
// rows, which the document frees): the file is whole, both rectangles on the page,
// the second an inch and a half right of the first.
TEST_F(GraphicsModule, ADrawingWithNamedFillsPrintsAndEndsCleanly) {
  const std::string ps = dir + "/fills.ps";
  const Outcome run = kvhostRun(
      dir, {"call", "-m", "libgraphics", "-v", KV_TEST_DATA "/named_fills.kg", "KelbGraphicFuncs", printArgs(dir, ps)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + ps + " >/dev/null 2>&1").c_str()), 0);
  int b[4];
  std::string box;
  ASSERT_TRUE(inkBox(ps, b, &box)) << box;
  EXPECT_NEAR(b[2] - b[0], 180, 4) << box;
  EXPECT_NEAR(b[3] - b[1], 72, 4) << box;
}

// A printed pattern is its bits, as the window shows it: ghostscript's page at 75
// dots an inch (a pattern's bit to a dot) holds only ink and paper inside each
// patterned rectangle, the share of ink the window's (patterns 2, 10 and 15, the
// bricks); the solid pattern is solid, the eight-bit fill without a colour map white,
// the 25 % share one grey.
TEST_F(GraphicsModule, PrintedPatternsAreTheirBits) {
  const std::string ps = dir + "/patterns.ps", pgm = dir + "/patterns.pgm";
  // The suite holds the pattern file.
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const Outcome run = kvhostRun(
      dir, {"call", "-m", "libgraphics", "-v", KV_TEST_DATA "/patterned_fills.kg", "KelbGraphicFuncs", printArgs(dir, ps)});
  unsetenv("KVHOME");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r75 -sOutputFile=" + pgm + " " + ps +
                         " >/dev/null 2>&1").c_str()),
            0);
  std::istringstream in(readAll(pgm));
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 20, '\n');  // ghostscript's comment line
  in >> width >> height >> max;
  in.get();
  ASSERT_EQ(magic, "P5");
  const std::string grey((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(grey.size(), size_t(width) * size_t(height));
  struct Case {
    int x, y;  // the rectangle's corner in mils, half an inch from the page's
    double ink;
  };
  const Case cases[] = {{0, 0, 0.25},     {1500, 0, 1.0},      {3000, 0, 0.25},
                        {4500, 0, 0.407}, {1500, 1500, 0.625}, {3000, 1500, 0.0}};
  for (const Case& c : cases) {
    const int x0 = (500 + c.x) * 75 / 1000 + 3, y0 = (500 + c.y) * 75 / 1000 + 3, side = 66;
    int inked = 0, between = 0;
    for (int y = y0; y < y0 + side; ++y)
      for (int x = x0; x < x0 + side; ++x) {
        const int v = uint8_t(grey[size_t(y) * size_t(width) + size_t(x)]);
        inked += v < 128;
        between += v > 64 && v < 192;
      }
    EXPECT_NEAR(double(inked) / (side * side), c.ink, 0.01) << c.x << "," << c.y;
    EXPECT_EQ(between, 0) << c.x << "," << c.y << ": ink or paper, no grey";
  }
  const int share = uint8_t(grey[size_t((500 + 1500) * 75 / 1000 + 30) * size_t(width) + 500 * 75 / 1000 + 30]);
  EXPECT_NEAR(share, 255 * 0.75, 16) << "the share's grey";
}

TEST_F(GraphicsModule, TheHostProgramCallsTheModulesNames) {
  const Outcome made = kvhost(dir, "CREATE_GRAPHIC@", KV_NULL);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "#1\n");
  const Outcome few = kvhost(dir, "KelbGraphicFuncs", arr({KvMakeIntData(7002)}));
  EXPECT_EQ(few.status, 1);
  EXPECT_EQ(few.err, std::string("error 4135: ") + KvGetStr(23620) + "\n");
  const Outcome none = kvhost(dir, "KelbGraphicFuncs", arr({KvMakeIntData(7002), KvMakeIntData(99), KV_NULL}));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, std::string("error 4135: ") + KvGetStr(23623) + "\n");
}

}  // namespace
