// The graphics module as the host loads it: its macro names through the package
// registry (case ignored) on a window-less graphic, and the host program calling
// them by name with argument files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "gedoc.h"
#include "grargs.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "kvvalue.h"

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

TEST_F(GraphicsModule, NamesOfMacrosNotBuiltAreUnknown) {
  for (const char* name : {"GR_GET_TEXT_ATTRS@", "GFX_READ_PNG_FILE@", "GR_INS_WPX$", "NO_SUCH_NAME@"})
    EXPECT_EQ(KelFindPackageMacro(name), nullptr) << name;
  int packages = 0;
  for (const KelModulePackage& p : KelInstalledPackages()) packages += std::strncmp(p.name, "ge", 2) == 0 || std::strcmp(p.name, "dialogs") == 0 ||
                                                             std::strcmp(p.name, "filtlib") == 0 || std::strcmp(p.name, "prchart") == 0;
  EXPECT_EQ(packages, 8);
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

// kvhost call <name> [argument file], its output and status.
Outcome kvhost(const std::string& dir, const std::string& name, KelData args) {
  std::vector<std::string> argv{std::string(KV_BIN_DIR) + "/kvhost", "call", name};
  if (args != KV_NULL) {
    char* text;
    int length;
    KelWriteDataToBuf(args, &text, &length);
    argv.push_back(dir + "/args.kel");
    std::ofstream(argv.back()) << std::string(text, size_t(length));
    KelDestroyDataBuf();
    KvFreeData(args);
  }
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
