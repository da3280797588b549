// The document, set-up and session functions and the print set-up functions: names
// and access of real files, the document written to another file and printed into a
// PostScript file that Ghostscript counts, the paper and view options, and the page
// set-up that fits the drawing onto a new page in each of its ways, undoably.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "errcodes.h"
#include "gecodec.h"
#include "gepage.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gejava.h"
#include "gelayers.h"
#include "geshell.h"
#include "grargs.h"
#include "grmacro.h"
#include "kvgrdevice.h"
#include "kvjava.h"
#include "kvtaskmem.h"
#include "kvvalue.h"
#include "suitedirs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTask = 74;

class DocFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/grdocfnXXXXXX";
    dir = mkdtemp(tmpl);
    ge = grMainInit(kTask, 0, 1);
    initGE(ge, 1);
    ge->zoomX = ge->zoomY = 1000;
  }
  void TearDown() override {
    for (KelData v : values) KvFreeData(v);
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
    fs::remove_all(dir);
  }
  KelData keep(KelData v) {
    values.push_back(v);
    return v;
  }
  using Arg = MacroArg;
  KelData make(std::vector<Arg> items) { return makeArgs(items); }
  KelData args(std::vector<Arg> items) { return keep(make(std::move(items))); }
  std::string run(GrMacroFn fn, KelData in, KelData* out = nullptr) {
    KelData result = KV_NULL;
    char* e = fn(ge, in, &result);
    std::string error = e ? e : "";
    gfree(ge, e);
    keep(result);
    if (out) *out = result;
    return error;
  }
  std::string message(int n, const std::string& detail) {
    char* m = grErrorString(ge, n, detail.c_str());
    std::string s = m;
    gfree(ge, m);
    return s;
  }
  std::string file(const char* name, const char* content = "x") {
    const std::string p = (dir / name).string();
    std::ofstream(p) << content;
    return p;
  }
  // A rectangle on the current page, its one layer printable.
  thing* rect(int x0, int y0, int x1, int y1) {
    if (ge->pages[ge->curPage].layerCount == 0) {
      int index = -1;
      setLayerName(ge, &ge->pages[ge->curPage], &index, "Layer 1", 0);
      setPrintableLayer(ge, index, 1);
    }
    ThingAttr a = ge->defAttr;
    a.w[TA_FILL_FG] = 1, a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000, a.w[TA_SHADOW_TYPE] = 0;
    thing* t = makeThing(ge, RECTANGLE, &a);
    initAttrFlags(ge, &t->attr);
    const Point frame[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
    std::memcpy(t->paths[0].pts, frame, sizeof frame);
    t->npaths = 1;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  // A set-up of the page at the canvas origin with no margins.
  void page(int width, int height) {
    GePrintInfo& p = ge->printInfo;
    p.pageX = p.pageY = 0;
    p.pageWidth = width, p.pageHeight = height;
    p.paperWidth = width, p.paperHeight = height;
    for (int32_t& m : p.margins) m = 0;
    ge->pageOriginX = ge->pageOriginY = 0;
  }
  // A PRINT_INFO@ array with only the elements given (index, value).
  KelData info(std::vector<std::pair<int, Arg>> given) {
    std::vector<Arg> items(16);
    for (auto& [i, v] : given) items[size_t(i)] = v;
    return make(items);
  }

  fs::path dir;
  GE* ge = nullptr;
  std::vector<KelData> values;
};

TEST_F(DocFunctions, GuidesReportTheViewOptionsAndTheGridIndex) {
  for (auto [size, index] : std::vector<std::pair<int, int>>{{200, -1}, {250, 3}, {63, 0}, {14, 8}}) {
    ge->cvt.gridSpacing = size;
    KelData g;
    run(grGetGuides, args({}), &g);
    ASSERT_EQ(KvArraySize(g), 9);
    EXPECT_EQ(KvIntFromArray(g, 7), index) << size;
  }
  KelData g;
  ge->textBoxPrefs = 0;
  run(grToggleControls, args({3}));
  run(grToggleControls, args({7}));
  run(grGetGuides, args({}), &g);
  EXPECT_EQ(KvIntFromArray(g, 1), 1);  // grids
  EXPECT_EQ(KvIntFromArray(g, 5), 1);  // page breaks
  EXPECT_EQ(KvIntFromArray(g, 2), 0);
  // Rulers do not change while the pixel editor runs.
  const uint8_t rulers = ge->controlsOnScreen;
  int dummy = 0;
  ge->modeFlags |= kGeModePixels, ge->pxState = &dummy;
  run(grToggleControls, args({2}));
  EXPECT_EQ(ge->controlsOnScreen, rulers);
  ge->modeFlags &= uint8_t(~kGeModePixels), ge->pxState = nullptr;
  run(grToggleControls, args({2}));
  EXPECT_NE(ge->controlsOnScreen, rulers);
  // A remote client is sent the view after a toggle, not after an unknown one.
  KvJavaClearNotices();
  geSetRemote(ge, true);
  run(grToggleControls, args({3}));
  run(grToggleControls, args({42}));
  int views = 0;
  for (const KvJavaNotice& n : KvJavaNotices()) views += n.number == 813;
  EXPECT_EQ(views, 1);
  geSetRemote(ge, false);
  KvJavaClearNotices();
}

TEST_F(DocFunctions, RenameTakesTheFilesAccessAndKeepsTheOldNameOnFailure) {
  const std::string a = file("a.kg"), b = file("b.kg");
  ASSERT_EQ(run(grRename, args({a})), "");
  EXPECT_STREQ(ge->fileRec.path, a.c_str());
  // Group access below all access is raised to it; a new save format marks the change.
  ge->fileRec.modFlags = 0;
  ASSERT_EQ(run(grRename, args({b, 1, 16, 1, 4})), "");
  EXPECT_EQ(ge->fileRec.groupAccess, 4);
  EXPECT_EQ(ge->fileRec.otherAccess, 4);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeModified);
  KelData info;
  run(grGetDocInfo, args({}), &info);
  EXPECT_STREQ(KvStrPtrFromArray(info, 0), b.c_str());
  EXPECT_EQ(KvIntFromArray(info, 2), -1);  // on disk
  EXPECT_EQ(KvIntFromArray(info, 3), 16);
  EXPECT_EQ(KvIntFromArray(info, 6), -1);  // writable
  // A display name opens the document read-only.
  ASSERT_EQ(run(grRename, args({a, 1, Arg(), Arg(), Arg(), Arg(), "Quarterly"})), "");
  EXPECT_STREQ(ge->fileRec.displayName, "Quarterly");
  EXPECT_TRUE(ge->fileRec.flags & kGeFileReadOnly);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeKnownByName);
  // A path past the buffers it is handed on in is refused and the name stays.
  const std::string longPath = "/tmp/" + std::string(1100, 'p');
  EXPECT_NE(run(grRename, args({longPath})), "");
  EXPECT_STREQ(ge->fileRec.path, a.c_str());
  // Writable asked of a file that can only be read: permission denied, old name kept.
  // (A process of the superuser writes any file: an immutable one stands in there.)
  const std::string locked = file("locked.kg");
  chmod(locked.c_str(), 0444);
  const bool immutable = geteuid() == 0;
  if (immutable) CommandOutput("chattr +i '" + locked + "' 2>&1");
  if (access(locked.c_str(), W_OK) != 0) {
    const std::string error = run(grRename, args({locked, 1, Arg(), Arg(), Arg(), 0}));
    errno = EACCES;
    EXPECT_EQ(error, message(ErrnoErr(), locked));
    EXPECT_STREQ(ge->fileRec.path, a.c_str());
  } else {
    ADD_FAILURE() << "no file that cannot be written could be made";
  }
  if (immutable) CommandOutput("chattr -i '" + locked + "' 2>&1");
  KelData str;
  run(grDocStr, args({}), &str);
  EXPECT_STREQ(KvStrPtrFromArray(str, 0), a.c_str());
}

TEST_F(DocFunctions, WriteLocalWritesAnotherFileAndLeavesTheRecord) {
  EXPECT_EQ(run(grWriteLocal, args({})), message(10251, ""));
  rect(1000, 1000, 2000, 2000);
  const std::string own = file("own.kg", "");
  ASSERT_EQ(run(grRename, args({own})), "");
  const std::string copy = (dir / "copy.kg").string();
  ASSERT_EQ(run(grWriteLocal, args({copy})), "");
  EXPECT_STREQ(ge->fileRec.path, own.c_str());
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_GT(fs::file_size(copy), 0u);
  // The copy reads back with the rectangle.
  GE* back = grMainInit(kTask + 1, 0, 2);
  initGE(back, 1);
  std::ifstream in(copy);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  GeFileRec rec{};
  rec.text = text.data();
  rec.textLen = int32_t(text.size());
  EXPECT_EQ(GCthimble(back, &rec, 0, 0, 0), 0);
  EXPECT_EQ(geMembers(back->paintList) ? geMembers(back->paintList)->count : 0, 1);
  grFreeGraphic(back);
  EXPECT_NE(run(grWriteLocal, args({"/tmp/" + std::string(1100, 'q')})), "");
}

TEST_F(DocFunctions, PaperSetUpAndModifiedMark) {
  ASSERT_EQ(run(grPutSetup, args({"11", "8.5", 1})), "");
  EXPECT_EQ(ge->printInfo.paperHeight, 11000);
  EXPECT_EQ(ge->printInfo.paperWidth, 8500);
  EXPECT_TRUE(ge->printInfo.flags & 0x10);
  KelData setup;
  run(grGetSetUp, args({}), &setup);
  EXPECT_STREQ(KvStrPtrFromArray(setup, 0), "11.000");
  EXPECT_STREQ(KvStrPtrFromArray(setup, 1), "8.500");
  EXPECT_EQ(KvIntFromArray(setup, 2), -1);
  run(grPutSetup, args({"1e300", "x"}));  // beyond a measure, and no number
  EXPECT_EQ(ge->printInfo.paperHeight, 2147483647);
  EXPECT_EQ(ge->printInfo.paperWidth, 0);
  ge->fileRec.modFlags = 0;
  run(grHitModify, args({}));
  KelData m;
  run(grGetModified, args({}), &m);
  EXPECT_EQ(KvIntFromArray(m, 0), -1);
  run(grHitModify, args({0}));
  run(grGetModified, args({}), &m);
  EXPECT_EQ(KvIntFromArray(m, 0), 0);
}

TEST_F(DocFunctions, PrintedPagesAreCountedByGhostscript) {
  std::string spool = (dir / "spool").string();
  fs::create_directory(spool);
  RuveTempDir = spool.data();
  geInstallDevice(KvGdkDevice());
  // Two pages with a rectangle each.
  page(8500, 11000);
  for (int32_t& m : ge->printInfo.margins) m = 500;
  rect(1000, 1000, 3000, 3000);
  gAppendPage(ge);
  gSetPage(ge, 1);
  rect(2000, 2000, 4000, 4000);
  gSetPage(ge, 0);
  const std::string out = (dir / "out.ps").string();
  const std::string error = run(grPrint, args({out, "the job", 0, "", 1, 0, 1, 0, 0, Arg(), 0}));
  geInstallDevice({});
  RuveTempDir = nullptr;
  ASSERT_EQ(error, "");
  const std::string boxes = CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + out + "' 2>&1");
  size_t pages = 0;
  for (size_t at = 0; (at = boxes.find("%%HiResBoundingBox", at)) != std::string::npos; at++) pages++;
  EXPECT_EQ(pages, 2u) << boxes;
  // A printer name too long for the job's buffers is refused before anything prints.
  EXPECT_NE(run(grPrint, args({out, std::string(1100, 'n'), 0, "", 1, 0, 1, 0, 0, Arg(), 0})), "");
}

TEST_F(DocFunctions, FillNamesPastTheirBufferAreRefused) {
  GeNamedFill* f = geGrowTable(ge, ge->fills, ge->fillCount);
  ASSERT_NE(f, nullptr);
  *f = GeNamedFill{};
  f->name = static_cast<char*>(gloc(ge, 8));
  std::strcpy(f->name, "Stripes");
  EXPECT_NE(run(grRenameFill, args({0, std::string(1024, 'f')})), "");
  EXPECT_STREQ(ge->fills[0].name, "Stripes");
  EXPECT_EQ(run(grRenameFill, args({0, std::string(1023, 'f')})), "");
  EXPECT_EQ(std::strlen(ge->fills[0].name), 1023u);
}

// ---- print set-up ---------------------------------------------------------------

TEST_F(DocFunctions, PrintInfoElementsAreReadAndChecked) {
  page(8500, 11000);
  EXPECT_EQ(run(grSetPrintInfo, args({0, 1, 5})), [&] {
    char* m = grMessageString(ge, 23600);
    std::string s = m;
    gfree(ge, m);
    return s;
  }());
  thing* t = rect(1000, 1000, 2000, 2000);
  // Only the top margin, scale mode 0: stored, but nothing moves and no undo step.
  ASSERT_EQ(run(grSetPrintInfo, args({0, 1, Arg::of(info({{2, 1.0}}))})), "");
  EXPECT_EQ(ge->printInfo.margins[1], 1000);
  EXPECT_EQ(t->paths[0].pts[0].y, 1000);
  EXPECT_EQ(ge->pageOriginY, 1000);
  EXPECT_NE(ge->undoKind, 23);
  // A left margin wider than the page takes the page's width, the right margin none.
  run(grSetPrintInfo, args({0, 1, Arg::of(info({{4, 9.0}, {5, 1.0}}))}));
  EXPECT_EQ(ge->printInfo.margins[0], 8500);
  EXPECT_EQ(ge->printInfo.margins[2], 0);
  // The printable position counts from 59750 (x) and 58000 (y).
  run(grSetPrintInfo, args({0, 1, Arg::of(info({{12, 0.0}, {13, 1.0}}))}));
  EXPECT_EQ(ge->printInfo.pageX, 59750);
  EXPECT_EQ(ge->printInfo.pageY, 59000);
  // A negative measure and a position off the canvas are ignored element by element.
  run(grSetPrintInfo, args({0, 1, Arg::of(info({{6, -1.0}, {12, 200.0}, {0, 9.0}}))}));
  EXPECT_EQ(ge->printInfo.pageX, 59750);
  EXPECT_EQ(ge->printInfo.paperHeight, 9000);
  for (auto [text, type] : std::vector<std::pair<const char*, int>>{{"PCL5", 3}, {"PCL5 ", 1}, {"pcl5", 1}}) {
    run(grSetPrintInfo, args({0, 1, Arg::of(info({{11, text}}))}));
    EXPECT_EQ(ge->printInfo.made, type) << text;
  }
  run(grSetPrintInfo, args({0, 1, Arg::of(info({{7, 1}, {11, "PCL5"}}))}));
  KelData got;
  run(grGetPrintInfo, args({}), &got);
  ASSERT_EQ(KvArraySize(got), 16);
  EXPECT_EQ(KvIntFromArray(got, 7), 1);  // landscape is 1, not -1
  EXPECT_STREQ(KvStrPtrFromArray(got, 11), "PCL5");
  EXPECT_DOUBLE_EQ(KvFloatFromArray(got, 12), 0.0);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(got, 13), 1.0);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(got, 2), 1.0);
  // The same values again: the pending undo step is cleared.
  setUndo(ge, 23, 1);
  run(grSetPrintInfo, args({3, 1, Arg::of(info({{2, 1.0}}))}));
  EXPECT_EQ(ge->undoCount, 0);
}

// 8500 x 11000 becomes 8264 x 11694: the drawing's corners land where each fit mode puts
// the old printable area in the new one.
TEST_F(DocFunctions, NewPageSizesFitTheDrawingInEachMode) {
  const double w0 = 8500, h0 = 11000, w1 = 8264, h1 = 11694;
  struct Case {
    int mode;
    double left, top, width, height;
  };
  const double fitW = std::trunc(w0 * std::min(h1 / h0, w1 / w0)), fitH = std::trunc(h0 * std::min(h1 / h0, w1 / w0));
  const double tallW = std::trunc(h1 / h0 * w0), tallH = std::trunc(h0 * (h1 / h0));
  const double wideW = std::trunc(w0 * (w1 / w0)), wideH = std::trunc(w1 / w0 * h0);
  const std::vector<Case> cases = {
      {1, 0, 0, w0, h0},
      {2, std::trunc(w1 / 2 - 0.5) - std::trunc(w0 / 2 - 0.5), std::trunc(h1 / 2 - 0.5) - std::trunc(h0 / 2 - 0.5), w0, h0},
      {3, 0, 0, w1, h1},
      {-1, 0, 0, w1, h1},  // a negative mode stretches
      {4, std::trunc((w1 - fitW) * 0.5), std::trunc((h1 - fitH) * 0.5), fitW, fitH},
      {5, std::trunc((w1 - tallW) * 0.5), std::trunc((h1 - tallH) * 0.5), tallW, tallH},
      {6, std::trunc((w1 - wideW) * 0.5), std::trunc((h1 - wideH) * 0.5), wideW, wideH},
  };
  for (const Case& c : cases) {
    page(8500, 11000);
    thing* t = rect(0, 0, 8499, 10999);
    setUndo(ge, 0, 1);
    ASSERT_EQ(run(grSetPrintInfo, args({c.mode, 1, Arg::of(info({{14, w1 / 1000}, {15, h1 / 1000}}))})), "");
    EXPECT_EQ(ge->printInfo.pageWidth, 8264);
    EXPECT_EQ(ge->printInfo.pageHeight, 11694);
    const Point a = t->paths[0].pts[0], b = t->paths[0].pts[2];
    EXPECT_NEAR(a.x, c.left, 1) << c.mode;
    EXPECT_NEAR(a.y, c.top, 1) << c.mode;
    EXPECT_NEAR(b.x - a.x + 1, c.width, 2) << c.mode;
    EXPECT_NEAR(b.y - a.y + 1, c.height, 2) << c.mode;
    // One undo step puts the page and the drawing back.
    EXPECT_EQ(ge->undoKind, 23);
    undoLast(ge);
    EXPECT_EQ(ge->printInfo.pageWidth, 8500);
    EXPECT_NEAR(t->paths[0].pts[2].x, 8499, 1) << c.mode;
    EXPECT_NEAR(t->paths[0].pts[2].y, 10999, 1) << c.mode;
    removeFromPaintList(ge, 0);
  }
}

TEST_F(DocFunctions, HeaderFooterBitsRoundTrip) {
  ASSERT_EQ(run(grSetHdrFtrInfo, args({1, Arg::of(make({1, 0, 1}))})), "");
  EXPECT_EQ(ge->printInfo.hdrFtr.flags & 7, 5);
  EXPECT_EQ(ge->undoKind, 23);
  KelData got;
  run(grGetHdrFtrInfo, args({}), &got);
  ASSERT_EQ(KvArraySize(got), 8);
  EXPECT_EQ(KvIntFromArray(got, 0), 1);
  EXPECT_EQ(KvIntFromArray(got, 1), 0);
  EXPECT_EQ(KvIntFromArray(got, 2), 1);
  EXPECT_TRUE(KvIsArray(KvArrayElement(got, 3)));
  // The base page description read back is accepted as it was given.
  KelData again = make({0, 0, 0, Arg::of(KvCopyData(KvArrayElement(got, 3)))});
  EXPECT_EQ(run(grSetHdrFtrInfo, args({1, Arg::of(again)})), "");
  EXPECT_EQ(ge->printInfo.hdrFtr.flags & 7, 0);
}

TEST_F(DocFunctions, SessionsAndToolInformation) {
  KelData r;
  run(grIsBg, args({}), &r);
  EXPECT_EQ(KvIntFromArray(r, 0), 0);
  run(grUdoInfo, args({}), &r);
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(r, 0)));
  EXPECT_EQ(KvIntFromArray(r, 1), 0);
  run(grGetToolInfo, args({}), &r);
  EXPECT_EQ(KvIntFromArray(r, 0), -1);  // no window, no palette to read
  KelData colours;
  run(grGetColorAttrs, args({}), &colours);
  ASSERT_EQ(KvArraySize(colours), 6);
  EXPECT_EQ(KvIntFromArray(colours, 0), ge->curAttr.w[TA_FILL_FG]);
  EXPECT_EQ(run(grOpenSession, args({12345})), "");
  EXPECT_EQ(run(grCloseSession, args({})), "");
  run(grNextPasteisImport, args({}));
  KelData docInfo;
  run(grGetDocInfo, args({}), &docInfo);
  EXPECT_EQ(KvIntFromArray(docInfo, 8), -1);
}

}  // namespace
