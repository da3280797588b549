// Screen units, regions, window geometry and titles, the loop's timers, dropped
// texts and style formats of the spreadsheet window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include <utime.h>

#include <ctime>

#include "attrpool.h"
#include "isrlinks.h"
#include "names.h"
#include "refparse.h"
#include "ssmacro.h"
#include "celltimers.h"
#include "colortab.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "kvmessagebox.h"
#include "kvmsgq.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "socktesting.h"
#include "ssframe.h"
#include "sshint.h"
#include "hyperlink.h"
#include "ssgc.h"
#include "kvgc.h"
#include "testchain.h"
#include "testgridview.h"
#include "ssprofile.h"
#include "sheetdoc.h"
#include "ssdrop.h"
#include "ssloop.h"
#include "ssregions.h"
#include "ssstyles.h"
#include "ssunits.h"
#include "sswindows.h"
#include "ssxinit.h"
#include "startup.h"
#include "sswork.h"
#include "uisvc.h"
#include "sshost.h"
#include "objlist.h"
#include "ssobj.h"
#include "kvfsnotice.h"
#include "marks.h"

namespace {

// A 96-dpi screen: 1000 mils are 96 pixels both ways.
struct Screen : SheetDoc {
  Screen() { ssScreenScale(ctx) = SSScreenScale{}; }
  ~Screen() {
    ssForgetScreenScale(ctx);
    ssForgetGridView(ctx);
    ssForgetLoopState(ctx);
    ssSetCurrentTime(-1);
  }
};

}  // namespace

TEST(ScreenUnits, ConversionsRoundAsStated) {
  Screen s;
  struct {
    int (*fn)(const SSX*, int);
    int in, out;
  } const rows[] = {
      {SSxpixtomil, 0, 0},    {SSxpixtomil, 1, 11},  {SSxpixtomil, 96, 1000}, {SSxpixtomil, 97, 1011},
      {SSxmiltopix, 10, 0},   {SSxmiltopix, 11, 1},  {SSxmiltopix, 1000, 96}, {SSymiltopix, 1011, 97},
      {SSypixtomil, 1, 11},   {SSypointtomil, 10, 139}, {SSymiltopoint, 139, 10}, {SSypointtomil, 72, 1000},
      {SSypointtopix, 0, 0},  {SSypointtopix, 12, 16}, {SSypointtopix, 13, 18}, {SSypixtopoints, 16, 12},
      {SSypixtopoints, 17, 12},
  };
  for (const auto& r : rows) EXPECT_EQ(r.fn(s.ctx, r.in), r.out) << r.in;
  // A pixel size converted to mils and back never shrinks.
  for (int p = 0; p < 300; ++p) EXPECT_GE(SSxmiltopix(s.ctx, SSxpixtomil(s.ctx, p)), p);
}

TEST(ScreenUnits, FittingText) {
  Screen s;
  // Every character 10 pixels wide.
  const SSTextMeasure fixed = [](const char*, int n) { return 10 * n; };
  struct {
    const char* text;
    int width, result, breakPos, fit;
  } const rows[] = {
      {"abcd", 40, 0, 4, 4},             // exactly as wide as the room fits
      {"abcdefgh", 45, 1, 4, 4},         // no blank: the break falls inside the word
      {"ab  cdefgh", 65, 2, 2, 6},       // break after the last non-blank before the blank
      {"abcdef", 5, 2, 0, 0},            // not even the first character fits
      {"", 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    int breakPos = -1, fit = -1, width = -1;
    EXPECT_EQ(SSInqTxExtentWith(s.ctx, r.text, r.width, fixed, &breakPos, &fit, &width), r.result) << r.text;
    EXPECT_EQ(breakPos, r.breakPos) << r.text;
    EXPECT_EQ(fit, r.fit) << r.text;
    EXPECT_EQ(width, 10 * int(std::strlen(r.text))) << r.text;
  }
}


TEST(ScreenRegions, NumbersAndRectangles) {
  Screen s;
  setView(s.ctx, 0, 0);
  EXPECT_EQ(ScreenCordToRgnId(s.ctx, -1, -1), 0);
  EXPECT_EQ(ScreenCordToRgnId(s.ctx, 2, -1), 3);
  EXPECT_EQ(ScreenCordToRgnId(s.ctx, -1, 0), 4);
  EXPECT_EQ(ScreenCordToRgnId(s.ctx, 1, 1), 10);
  int c = 0, r = 0;
  EXPECT_EQ(RgnToCoord(s.ctx, 10, &c, &r), 2);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1);
  int x = 0, w = 0, y = 0, h = 0;
  RgnToXY(s.ctx, 10, &x, &w, &y, &h);
  EXPECT_EQ(x, 40 + 83);
  EXPECT_EQ(w, 83);
  EXPECT_EQ(y, 30 + 19);
  EXPECT_EQ(h, 19);
  RgnToXY(s.ctx, 0, &x, &w, &y, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(h, 20);
  int top = 0, bottom = 0, left = 0, right = 0, region = 0;
  ASSERT_EQ(ssGetXYPosForRowCol(s.ctx, 3, 1, &top, &bottom, &left, &right, &c, &r), 1);
  EXPECT_EQ(left, 40 + 166);
  EXPECT_EQ(right, 40 + 166 + 81);
  EXPECT_EQ(top, 49);
  EXPECT_EQ(bottom, 49 + 17);
  EXPECT_EQ(ssGetXYPosForRowCol(s.ctx, 4, 1, &top, &bottom, &left, &right, &c, &r), 0);
  EXPECT_EQ(ssCoordOnScreenAndRgnId(s.ctx, 2, 0, &region), 1);
  EXPECT_EQ(region, 6);
  EXPECT_EQ(ssCoordOnScreenAndRgnId(s.ctx, 2, 5, &region), 0);
}

TEST(ScreenRegions, PointsToRegions) {
  Screen s;
  // Column edges (e): 122, 205, 288; row edges: 49, 68.
  struct {
    int titleCols, titleRows, x, y, region, withTitle;
  } const rows[] = {
      {0, 0, 50, 5, -1, -1},      // above the title row
      {0, 0, 10, 15, 0, 0},       // the corner
      {0, 0, 121, 15, 1, 1},      // column title: x < e
      {0, 0, 122, 15, 2, 2},      // the edge itself belongs to the next title
      {0, 0, 300, 15, -1, -1},    // past the last column
      {0, 0, 10, 40, 4, 4},       // a row title
      {0, 0, 122, 40, 5, 5},      // cell rows take x <= e
      {0, 0, 200, 49, 6, 6},      // and y <= edge
      {0, 0, 200, 500, 10, 10},   // below the last row counts as the last row
      {1, 0, 100, 15, -1, 1},     // a frozen title column is not pickable
      {1, 0, 122, 40, 6, 5},      // its edge belongs to the next column
      {1, 0, 121, 40, -1, 5},
      {0, 1, 200, 40, -1, 6},     // nor a frozen title row
      {0, 1, 200, 60, 10, 10},
  };
  for (const auto& r : rows) {
    setView(s.ctx, r.titleCols, r.titleRows);
    EXPECT_EQ(XYtoRgn(s.ctx, r.x, r.y), r.region) << r.x << "," << r.y;
    EXPECT_EQ(XYtoRgnWithTitle(s.ctx, r.x, r.y), r.withTitle) << r.x << "," << r.y;
  }
  setView(s.ctx, 1, 1);
  EXPECT_TRUE(isRgnInTitleArea(s.ctx, 5));    // row 0, column 0
  EXPECT_TRUE(isRgnInTitleArea(s.ctx, 10 - 3));  // row 0 (frozen), column 2
  EXPECT_FALSE(isRgnInTitleArea(s.ctx, 0));   // the titles themselves are not
  EXPECT_FALSE(isRgnInTitleArea(s.ctx, 10));  // row 1, column 1
}

TEST(DocumentWindows, Geometry) {
  EXPECT_EQ(ssRowHeaderChars(5), 7);
  EXPECT_EQ(ssRowHeaderChars(4), 9);
  EXPECT_EQ(ssRowHeaderChars(8), 7);
  const SSWinGeometry profile{100, 200, 0, 0};
  SSWinGeometry g = ssFirstWindowGeometry(profile, nullptr, 80, 150);
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.width, 90 * 80);
  EXPECT_EQ(g.height, 24 * 150);
  const SSWinGeometry stored{1, 2, 5000, 3000};
  g = ssFirstWindowGeometry(profile, &stored, 80, 150);
  EXPECT_EQ(g.x, 100);  // the place is always the profile's
  EXPECT_EQ(g.width, 5000);
  const SSWinGeometry least = ssMinimumWindowSize(7, 8, 17);
  EXPECT_EQ(least.width, 68 * 8);
  EXPECT_EQ(least.height, 6 * 17);
  struct {
    SSWinGeometry in, out;
  } const fits[] = {
      {{100, 100, 500, 400}, {100, 100, 500, 400}},
      {{900, 800, 500, 400}, {780, 624, 500, 400}},    // moved back to end at the edge
      {{10, 10, 2000, 1500}, {0, 0, 1280, 1024}},      // cut to the screen
      {{-50, -20, 500, 400}, {0, 0, 500, 400}},
  };
  for (const auto& f : fits) {
    const SSWinGeometry r = ssFitWindowToScreen(f.in, 1280, 1024);
    EXPECT_EQ(r.x, f.out.x);
    EXPECT_EQ(r.y, f.out.y);
    EXPECT_EQ(r.width, f.out.width);
    EXPECT_EQ(r.height, f.out.height);
  }
  const SSFrameGeometry f = ssFrameGeometry({1000, 500, 6000, 4000}, {5000, 1000, 0, 0}, 96, 1000, 96, 1000);
  EXPECT_EQ(f.x, 96);
  EXPECT_EQ(f.y, 48);
  EXPECT_EQ(f.workWidth, 576);
  EXPECT_EQ(f.shellWidth, 576 + 16);
  EXPECT_EQ(f.shellHeight, 384 + 16 + 28);
}

TEST(DocumentWindows, Titles) {
  Screen s;
  ssSetTaskText(s.ctx, &s.ctx->title, "/tmp/book.ks");
  ssSetTaskText(s.ctx, &s.ctx->dispName, "book.ks");
  s.ctx->writable = 1;
  struct {
    int readOnly, writable, w;
    const char *title, *icon;
  } const rows[] = {
      {0, 1, 0, "/tmp/book.ks", "book.ks"},
      {1, 1, 0, "(Read Only) /tmp/book.ks", "book.ks"},
      {0, 0, 0, "(Read Only) /tmp/book.ks", "book.ks"},  // a file that cannot be written
      {1, 1, 2, "(Read Only) /tmp/book.ks:2", "book.ks:2"},
  };
  for (const auto& r : rows) {
    s.ctx->readOnly = r.readOnly;
    s.ctx->writable = r.writable;
    std::string title, icon;
    ssGetWinTitle(s.ctx, r.w, &title, &icon);
    EXPECT_EQ(title, r.title);
    EXPECT_EQ(icon, r.icon);
  }
}

TEST(EventLoop, TimeOutOfTheEarliestActivity) {
  Screen s;
  SSX* ctx = s.ctx;
  ssSetCurrentTime(1000.0);
  SSLoopState& st = ssLoopState(ctx);
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 100000000);  // nothing due: 100000 seconds
  ctx->autoSaveOn = 1;
  ctx->autoSaveDue = 1002.5;
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 2500);
  ctx->readOnly = 1;  // a read-only document is not saved
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 100000000);
  ctx->readOnly = 0;
  st.cellEdit = true;  // nor while a cell is edited
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 100000000);
  st.hintDue = 1000.25;  // the hint does not wait for the edit
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 250);
  st.hintDue = 999;  // overdue gives 0
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 0);
  st.hintDue = -1;
  ASSERT_NE(SSCreateNowFuncTimer(ctx, 1, -1, 0.75, 0, SS_TIMER_NOW), nullptr);
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 750);
  st.backgroundOn = true;  // background calculation runs at once
  ssSetTimers(ctx);
  EXPECT_EQ(st.timeout, 0);
  SSTossTodoList(ctx);
}

TEST(EventLoop, ArraysWorthCompacting) {
  struct {
    int32_t count, deleted;
    int qualified;
    int32_t after;
  } const rows[] = {
      {12, -12, 0, 12}, {13, 6, 1, 6}, {13, -5, 0, 5}, {100, 40, 1, 40}, {100, 39, 0, 39},
      {101, -21, 1, -21}, {101, 20, 0, 20},
  };
  for (const auto& r : rows) {
    int32_t deleted = r.deleted;
    EXPECT_EQ(array_qualified(r.count, &deleted), r.qualified) << r.count << " " << r.deleted;
    EXPECT_EQ(deleted, r.after) << r.count << " " << r.deleted;
  }
}

TEST(DragAndDrop, FirstLineAndFileMessage) {
  const unsigned char twoLines[] = "12.5\r\nsecond";
  EXPECT_EQ(ssDropFirstLine(twoLines, sizeof twoLines - 1), "12.5");
  const unsigned char unix[] = "x\ny";
  EXPECT_EQ(ssDropFirstLine(unix, 3), "x");
  EXPECT_EQ(ssDropFirstLine(unix, 0), "");
  unsigned char m[SS_DROP_FILE_MESSAGE];
  ssMakeDropFileMessage(m, 3, 77, "file:/tmp/a b.ks");
  int32_t head[3];
  std::memcpy(head, m, sizeof head);
  EXPECT_EQ(head[0], 5);
  EXPECT_EQ(head[1], 3);
  EXPECT_EQ(head[2], 77);
  EXPECT_EQ(ssDropFileMessagePath(m), "/tmp/a b.ks");
  ssMakeDropFileMessage(m, 3, 77, "/tmp/plain.ks");
  EXPECT_EQ(ssDropFileMessagePath(m), "/tmp/plain.ks");
  ssMakeDropFileMessage(m, 3, 77, std::string(5000, 'p'));
  EXPECT_EQ(ssDropFileMessagePath(m).size(), SS_DROP_PATH_MAX);
}

TEST(StyleFormats, AddStyles) {
  Screen s;
  const int task = s.ctx->task;
  KelData a = KvTaskMakeArray(task, 3);
  KvArrayDataAddr(a)[0] = KvTaskMakeIntData(task, 1);
  KvArrayDataAddr(a)[2] = KvTaskMakeIntData(task, 2);
  KelData b = KvTaskMakeArray(task, 2);
  KvArrayDataAddr(b)[1] = KvTaskMakeIntData(task, 3);
  KelData m = SSAddStyles(s.ctx, a, b);
  ASSERT_TRUE(KvIsArray(m));
  ASSERT_EQ(KvArraySize(m), 3);
  EXPECT_EQ(KvIntFromArray(m, 0), 1);
  EXPECT_EQ(KvIntFromArray(m, 1), 3);
  EXPECT_EQ(KvIntFromArray(m, 2), 2);
  KelData one = SSAddStyles(s.ctx, KV_NULL, b);
  ASSERT_TRUE(KvIsArray(one));
  EXPECT_EQ(KvIntFromArray(one, 1), 3);
  EXPECT_EQ(SSAddStyles(s.ctx, KV_NULL, KV_NULL), KV_NULL);
  for (KelData d : {a, b, m, one}) KvTaskFreeData(task, d);
}

namespace {
// Queues a message for the task; the window's closing (an X event of kind 0) ends
// the loop after the messages before it.
void post(SSX* ctx, int32_t kind, const std::string& bytes) { KvSendMes(ctx->task, kind, bytes.data(), bytes.size()); }
void postClose(SSX* ctx) {
  const KvXEvent close{KV_EV_DELETE, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  KvSendMes(ctx->task, KV_MES_XEVENT, &close, sizeof close);
}
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(EventLoop, MessagesOfTheQueue) {
  Screen s;
  SSX* ctx = s.ctx;
  ctx->macroError = 0;
  post(ctx, 202, std::string(1, '\0'));  // a macro request without a name
  postClose(ctx);
  ssRunEventLoop(ctx);
  EXPECT_EQ(ctx->macroError, 4135);
  EXPECT_EQ(KvPendingMessages(ctx->task), 0u);
  ctx->macroError = 0;
  ssLoopState(ctx).stop = false;
  post(ctx, 202, " name");  // one beginning with a blank is none either
  postClose(ctx);
  ssRunEventLoop(ctx);
  EXPECT_EQ(ctx->macroError, 4135);

  // A profile notice with flag word 0 reads the profile again: a backup period of 5
  // minutes arms the automatic backup.
  TempDir dir;
  std::ofstream(dir / "profile.txt") << "5322 : 5\n";
  ASSERT_EQ(standaloneReadProfile((dir / "profile.txt").c_str()), 0);
  ctx->autoSaveOn = 0;
  ssLoopState(ctx).stop = false;
  const int32_t flag = 0;
  post(ctx, 125, std::string(reinterpret_cast<const char*>(&flag), sizeof flag));
  postClose(ctx);
  ssRunEventLoop(ctx);
  EXPECT_EQ(ctx->autoSaveOn, 1);
  EXPECT_EQ(ctx->autoSavePeriodMs, 300000);
  std::ofstream(dir / "profile.txt") << "5322 : 0\n";
  standaloneReadProfile((dir / "profile.txt").c_str());
  SSGetProfileInfo(ctx);
}

TEST(EventLoop, AutomaticBackup) {
  EvalSheet s;
  SSX* ctx = s.ctx;
  TempDir dir;
  s.put("A1", "41");
  s.put("A2", "=A1+1");
  s.recalc();
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", (dir / "book.ks").c_str());
  ctx->doc->modified = 1;
  ssSetCurrentTime(5000);
  ctx->autoSaveOn = 1;
  ctx->autoSavePeriodMs = 60000;
  ctx->autoSaveDue = 4999;
  SSLoopState& st = ssLoopState(ctx);
  st.cellEdit = true;  // waits while a cell is edited, its due time kept
  ssPerformTimedActivities(ctx);
  EXPECT_FALSE(std::ifstream(dir / "book.ks.bak").good());
  EXPECT_EQ(ctx->autoSaveDue, 4999);
  st.cellEdit = false;
  const int timeout = ssPerformTimedActivities(ctx);
  EXPECT_EQ(ctx->autoSaveDue, 5060);
  EXPECT_EQ(timeout, 60000);
  // The backup is the document's dump to that file (which names the file it is).
  const std::string backup = fileText(dir / "book.ks.bak");
  ASSERT_EQ(DumpPellum(ctx, ctx->doc->revision, (dir / "book.ks.bak").c_str(), 1, 80, 0), 0);
  EXPECT_EQ(backup, fileText(dir / "book.ks.bak"));
  EXPECT_NE(backup.find("41"), std::string::npos);
  // Not twice without a change.
  std::remove((dir / "book.ks.bak").c_str());
  ssSetCurrentTime(5061);
  EXPECT_EQ(SSAutoSave(ctx), 0);
  // A backup that cannot be written is told once, and not tried again for the change.
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", (dir / "no/such/book.ks").c_str());
  st.backedUp = false;
  const int shown = KvMessageBoxCount();
  EXPECT_EQ(SSAutoSave(ctx), 1);
  EXPECT_EQ(KvMessageBoxCount(), shown + 1);
  EXPECT_EQ(SSAutoSave(ctx), 0);
  EXPECT_EQ(KvMessageBoxCount(), shown + 1);
  ctx->readOnly = 1;
  st.backedUp = false;
  EXPECT_EQ(SSAutoSave(ctx), 0);  // a read-only document is never backed up
  ssForgetLoopState(ctx);
  ssSetCurrentTime(-1);
}

TEST(EventLoop, BackgroundCalculationInSlices) {
  EvalSheet s;
  SSX* ctx = s.ctx;
  constexpr int kCells = 200000;
  putChain(s, kCells);
  s.recalc();
  ASSERT_EQ(s.num("H25000"), kCells);
  obsoleteAll(s);
  ASSERT_GT(ssCountObsCells(ctx), 100);
  ASSERT_TRUE(ssBackCalcEnabled(ctx));
  ssSetTimers(ctx);
  SSLoopState& st = ssLoopState(ctx);
  EXPECT_TRUE(st.backgroundOn);
  EXPECT_EQ(st.timeout, 0);  // background work runs at once
  // Every interrupted slice that calculated 500 cells or more shows the count left.
  // Slices of 2 ms instead of 250 make many slices of the chain; the sanitizer build
  // calculates about a hundred times slower, so its slices are longer, yet short
  // enough that the cells left after the chain's long first pieces (a slice each)
  // take more than one.
#if defined(__SANITIZE_ADDRESS__)
  ssBackCalcSliceMs = 20;
#else
  ssBackCalcSliceMs = 2;
#endif
  int slices = 0, counted = 0;
  while (ssBackCalcEnabled(ctx) && slices < 1000) {
    ASSERT_NE(ssPerformBackgroundRecalc(ctx), 0);
    ++slices;
    const std::string status = ctx->structStrs[SSSTR_MESSAGE];
    if (ssBackCalcEnabled(ctx) && st.progress >= 500 && ssCountObsCells(ctx) > 99) {
      EXPECT_EQ(status.rfind("Cells to Calculate: ", 0), 0u) << status;
      ++counted;
    }
  }
  ssBackCalcSliceMs = 250;
  EXPECT_GT(slices, 1);
  EXPECT_GT(counted, 0);
  EXPECT_FALSE(ssBackCalcEnabled(ctx));
  EXPECT_EQ(std::string(ctx->structStrs[SSSTR_MESSAGE]), "");
  EXPECT_EQ(s.num("H25000"), kCells);
  EXPECT_EQ(ssCountObsCells(ctx), 0);
  std::printf("background calculation of %d cells in %d slices\n", kCells, slices);
  ssForgetLoopState(ctx);
}

namespace {
// A style format array: the elements given by index, the others null.
KelData styleFormat(int task, std::initializer_list<std::pair<int, KelData>> elements) {
  int n = 0;
  for (const auto& e : elements) n = std::max(n, e.first + 1);
  KelData a = KvTaskMakeArray(task, n);
  for (const auto& e : elements) KvArrayDataAddr(a)[e.first] = e.second;
  return a;
}
// A document whose cell A1 holds 5, for the style formats.
struct StyledCell : EvalSheet {
  StyledCell() : cellId(put("A1", "5")) {}
  const uint32_t cellId;
  const int task = ctx->task;
};
}  // namespace

TEST(StyleFormats, TimedFormatAppliedTwiceExpiresToTheEarlierAttributes) {
  StyledCell s;
  SSX* ctx = s.ctx;
  const int task = s.task;
  const uint32_t id = s.cellId;
  const int before = s.cell("A1")->attr;
  ssSetCurrentTime(1000);
  KelData bold = styleFormat(task, {{0, KvTaskMakeIntData(task, 1)}, {13, KvTaskMakeIntData(task, 10)}});
  KelData italic = styleFormat(task, {{1, KvTaskMakeIntData(task, 1)}, {13, KvTaskMakeIntData(task, 20)}});
  EXPECT_EQ(SetCellPAttrsFromStyleFormat(ctx, id, bold, 0), 0);  // timing not allowed: nothing
  EXPECT_EQ(s.cell("A1")->attr, before);
  ASSERT_EQ(SetCellPAttrsFromStyleFormat(ctx, id, bold, 1), 1);
  EXPECT_EQ(SS_GET_CELL_BOLD(ctx, id), 1);
  ASSERT_EQ(SetCellPAttrsFromStyleFormat(ctx, id, italic, 1), 1);
  EXPECT_EQ(ssCountCellTimers(ctx, id, SS_TIMER_ATTR), 1);
  EXPECT_EQ(SS_GET_CELL_ITALIC(ctx, id), 1);
  EXPECT_NE(s.cell("A1")->attr, before);
  ssSetCurrentTime(1015);  // the first duration has passed, the second not
  EXPECT_EQ(SSCheckTodoList(ctx), 0);
  ssSetCurrentTime(1021);
  EXPECT_EQ(SSCheckTodoList(ctx), 1);
  EXPECT_EQ(s.cell("A1")->attr, before);
  EXPECT_EQ(ssCountCellTimers(ctx, id, SS_TIMER_ATTR), 0);
  // Clearing the timed attributes (before a copy or a save) gives them back too.
  ASSERT_EQ(SetCellPAttrsFromStyleFormat(ctx, id, bold, 1), 1);
  SSClearTimedAttrs(ctx);
  EXPECT_EQ(s.cell("A1")->attr, before);
  for (KelData d : {bold, italic}) KvTaskFreeData(task, d);
  ssSetCurrentTime(-1);
}

TEST(StyleFormats, ColourNames) {
  StyledCell s;
  SSX* ctx = s.ctx;
  const int task = s.task;
  const uint32_t id = s.cellId;
  auto text = [&](const char* t) { return KvTaskMakeStrData(task, int(std::strlen(t)), t); };
  SSSetDefaultColors(ctx, &ctx->doc->colorMap);
  const char* known = SSGetColorNameFromIndex(ctx, 2);
  ASSERT_TRUE(known);
  std::string shouted = known;
  for (char& ch : shouted) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  struct {
    int element;
    std::string name;
    int color, fg, bg;  // -1: as before
  } const rows[] = {
      {4, shouted, 2, -1, -1},                  // names ignore case
      {4, "WorkArea Foreground", 253, -1, -1},
      {4, "no such colour", 253, -1, -1},        // unknown: the colour stays
      {11, "no such colour", -1, 253, -1},       // unknown shade colours: the window's
      {12, "no such colour", -1, -1, 254},
      {12, "WorkArea Background", -1, -1, 254},
      {11, known, -1, 2, -1},
  };
  for (const auto& r : rows) {
    KelData f = styleFormat(task, {{r.element, text(r.name.c_str())}});
    SetCellPAttrsFromStyleFormat(ctx, id, f, 1);
    if (r.color >= 0) {
      EXPECT_EQ(SS_GET_CELL_COLOR(ctx, id), r.color) << r.name;
    }
    if (r.fg >= 0) {
      EXPECT_EQ(SS_GET_CELL_SHADES(ctx, id)->fg, r.fg) << r.name;
    }
    if (r.bg >= 0) {
      EXPECT_EQ(SS_GET_CELL_SHADES(ctx, id)->bg, r.bg) << r.name;
    }
    KvTaskFreeData(task, f);
  }
}

TEST(DrawingContexts, ColourFallBacksAndDashPhases) {
  Screen s;
  SSSetDefaultColors(s.ctx, &s.ctx->doc->colorMap);
  const SSColorDef* known = SSGetColorFromIndex(s.ctx, 2);
  ASSERT_TRUE(known);
  const unsigned long pixel = KvPixelFromCMYK(known->cmyk[0], known->cmyk[1], known->cmyk[2], known->cmyk[3], 255);
  EXPECT_EQ(SSGetFgPixel(s.ctx, 2), pixel);
  EXPECT_EQ(SSGetBgPixel(s.ctx, 2), pixel);
  EXPECT_EQ(SSGetFgPixel(s.ctx, 250), KvPixelFromCMYK(0, 0, 0, 255, 255));  // unknown: black
  EXPECT_EQ(SSGetBgPixel(s.ctx, 250), KvPixelFromCMYK(0, 0, 0, 0, 255));    // and white
  SSGridView& v = ssGridView(s.ctx);
  struct {
    int topPhase, leftPhase, position, vertical, dashed, dotted;
  } const rows[] = {
      {0, 0, 0, 1, 0, 0},  {0, 0, 13, 1, 5, 1}, {3, 0, 13, 1, 0, 0}, {3, 0, 13, 0, 5, 1},
      {0, 21, 2, 0, 7, 1}, {-3, 0, 1, 1, 6, 0},
  };
  for (const auto& r : rows) {
    v.topPhase = r.topPhase;
    v.leftPhase = r.leftPhase;
    EXPECT_EQ(GetDashedPatternOffset(s.ctx, r.position, r.vertical), r.dashed) << r.position;
    EXPECT_EQ(GetDottedPatternOffset(s.ctx, r.position, r.vertical), r.dotted) << r.position;
  }
}

// The loop's link polling, its clock set: when the poll is due, a linked document
// saved anew on disk is read again (the trace tells the start and end), and not
// again until the next period; a cell being edited makes the poll wait.
TEST(EventLoop, LinkPollingReloadsAChangedSource) {
  TempDir dir;
  auto writeSource = [&](const char* value) {
    EvalSheet src;
    src.put("A1", value);
    RRng def{};
    Rng r{0, 0, 0, 0, 0, 0};
    RngToRRng(src.ctx, &r, &def);
    RedefName(src.ctx, NameGen(src.ctx, "Price", 1), &def);
    ASSERT_EQ(DumpPellum(src.ctx, 5.0, (dir / "prices.ks").c_str(), 1, 80, 0), 0);
  };
  writeSource("7");
  EvalSheet s;
  SSX* ctx = s.ctx;
  ASSERT_EQ(DumpPellum(ctx, 5.0, (dir / "book.ks").c_str(), 1, 80, 0), 0);
  SSSetDocPath(ctx, (dir / "book.ks").c_str());
  const Coord at{4, 2, 0};  // C5
  ASSERT_EQ(CrtISR(ctx, "Price", "prices.ks", "Local", 0, &at, 0), 1);
  EXPECT_EQ(s.num("C5"), 7);
  writeSource("8");
  const time_t later = time(nullptr) + 60;
  const struct utimbuf t{later, later};
  utime((dir / "prices.ks").c_str(), &t);

  ssSetCurrentTime(1000);
  ctx->linkPollOn = 1;
  ctx->linkPollPeriodMs = 30000;
  ctx->linkPollDue = 1000;
  SSLoopState& st = ssLoopState(ctx);
  st.cellEdit = true;
  ssPerformTimedActivities(ctx);
  EXPECT_EQ(s.num("C5"), 7);
  EXPECT_EQ(ctx->linkPollDue, 1000);
  st.cellEdit = false;
  KVTrace = 1;
  testing::internal::CaptureStderr();
  const int timeout = ssPerformTimedActivities(ctx);
  const std::string trace = testing::internal::GetCapturedStderr();
  KVTrace = 0;
  EXPECT_EQ(s.num("C5"), 8);
  EXPECT_EQ(ctx->linkPollDue, 1030);
  EXPECT_EQ(timeout, 30000);
  const std::string book = dir / "book.ks";
  EXPECT_NE(trace.find("Spreadsheet <" + book + ">:Start updating external link <prices.ks>"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("Spreadsheet <" + book + ">:End updating external link <prices.ks>"), std::string::npos);
  // Read once: the next poll finds the source as it was read.
  writeSource("9");
  utime((dir / "prices.ks").c_str(), &t);
  ssSetCurrentTime(1030);
  ssPerformTimedActivities(ctx);
  EXPECT_EQ(s.num("C5"), 8);
  ctx->linkPollOn = 0;
  ssForgetLoopState(ctx);
  ssSetCurrentTime(-1);
}

// The pointer's moves and presses reaching the loop arm the hover hint for half a
// second over a cell of a web-link range and reset it elsewhere (while no button is
// held); a wheel's release is passed over.
TEST(EventLoop, PointerEventsArmTheHint) {
  Screen s;
  SSX* ctx = s.ctx;
  setView(ctx, 0, 0);
  const Rng linked{0, 1, 2, 0, 2, 0};  // C1:C2
  addWebLinkToRange(ctx, &linked, "http://example.org/");
  ssSetCurrentTime(100);
  SSLoopState& st = ssLoopState(ctx);
  auto pointer = [&](int32_t type, int x, int y, int button) {
    const KvXEvent e{type, 1, x, y, 0, 0, button, 0, 0, 0};
    KvSendMes(ctx->task, KV_MES_XEVENT, &e, sizeof e);
    postClose(ctx);
    st.stop = false;
    ssRunEventLoop(ctx);
  };
  const struct {
    int32_t type;
    int x, y, button;
    double due;
    int timeout;
  } rows[] = {
      {KV_EV_MOTION, 130, 40, 0, 100.5, 500},       // C1
      {KV_EV_MOTION, 210, 40, 0, -1, -1},           // D1: reset
      {KV_EV_BUTTON_PRESS, 130, 55, 1, 100.5, 500}, // C2
      {KV_EV_BUTTON_RELEASE, 130, 55, 1, 100.5, 500},
      {KV_EV_MOTION, 20, 55, 0, -1, -1},            // the row titles
      {KV_EV_BUTTON_RELEASE, 130, 40, 5, -1, -1},   // a wheel's release
  };
  for (const auto& r : rows) {
    pointer(r.type, r.x, r.y, r.button);
    EXPECT_EQ(st.hintDue, r.due) << r.type << " " << r.x;
    if (r.timeout >= 0) {
      EXPECT_EQ(st.timeout, r.timeout) << r.x;
    }
  }
  EXPECT_EQ(st.hintX, 20);
}

// Windows of one document: a window made current by its host window number becomes
// the active one, which SSResetCurWin returns to; unknown numbers and indexes change
// nothing.
TEST(DocumentWindows, CurrentAndActiveWindow) {
  Screen s;
  SSX* ctx = s.ctx;
  ssInitWindow(ctx, 1);
  ssInitWindow(ctx, 2);
  ASSERT_EQ(ctx->nWins, 3);
  ctx->hostWindows[0] = 11;
  ctx->hostWindows[1] = 12;
  ctx->hostWindows[2] = 13;
  const struct {
    const char* what;
    int hostWindow;  // SetNewSSXWin, 0 for none
    int setIndex;    // SSSetCurWin, -9 for none
    bool reset;
    int current, active;
  } steps[] = {
      {"the second window's number", 12, -9, false, 1, 1},
      {"an unknown number", 99, -9, false, 1, 1},
      {"another window for an operation", 0, 2, false, 2, 1},
      {"back to the active one", 0, -9, true, 1, 1},
      {"an index past the table", 0, 3, false, 1, 1},
      {"a negative index", 0, -1, false, 1, 1},
      {"the first window's number", 11, -9, false, 0, 0},
  };
  for (const auto& step : steps) {
    if (step.hostWindow) SetNewSSXWin(ctx, step.hostWindow, 0);
    if (step.setIndex != -9) SSSetCurWin(ctx, step.setIndex);
    if (step.reset) SSResetCurWin(ctx);
    EXPECT_EQ(ctx->curWinIndex, step.current) << step.what;
    EXPECT_EQ(ctx->curWin, &ctx->wins[step.current]) << step.what;
    EXPECT_EQ(ssActiveWin(ctx), step.active) << step.what;
  }
  // The Dedir module's request names the task and the window; an unknown task is
  // passed over.
  KvSetTaskSSXData(ctx->task, static_cast<void*>(ctx));
  ASSERT_EQ(KvGetSSTaskInfo(ctx->task), ctx);
  const SSWpRequest toSecond{ctx->task, 12}, elsewhere{ctx->task + 1000, 11};
  SSSetCurWinFromWp(&toSecond);
  EXPECT_EQ(ctx->curWinIndex, 1);
  SSSetCurWinFromWp(&elsewhere);
  SSSetCurWinFromWp(nullptr);
  EXPECT_EQ(ssActiveWin(ctx), 1);
  KvSetTaskSSXData(ctx->task, static_cast<void*>(nullptr));
  SetNewSSXWin(ctx, 11, 0);
  // Each window keeps its own cursor through the switches.
  ctx->wins[2].openCell = Coord{7, 3, 0};
  SetNewSSXWin(ctx, 13, 1);
  EXPECT_EQ(ctx->curWin->openCell.row, 7);
  EXPECT_EQ(ctx->wins[0].openCell.row, 0);
}

// Notices of the window system reach the loop as kind 204: a re-framed work area
// takes its new size in mils (a second notice of the same size is no change); a file
// dropped onto the window is linked into the sheet at the cursor; a file that cannot
// be read is refused with a message; unknown kinds pass.
TEST(EventLoop, SystemNotices) {
  Screen s;
  SSX* ctx = s.ctx;
  auto notice = [&](const std::vector<int32_t>& words) {
    post(ctx, KV_MES_SYSEVENT, std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
  };
  notice({3, 0, 0, 0, 0, 480, 288, 0});
  postClose(ctx);
  ssRunEventLoop(ctx);
  EXPECT_EQ(ctx->curWin->widthMils, 5000);
  EXPECT_EQ(ctx->curWin->heightMils, 3000);
  EXPECT_EQ(ssGridView(ctx).workWidth, 480);
  EXPECT_TRUE(ssWindowSizeChanged(ctx));
  int32_t again[8] = {3, 0, 0, 0, 0, 480, 288, 0};
  EXPECT_EQ(SSSysEvent(ctx, again, sizeof again, nullptr), 0);
  EXPECT_FALSE(ssWindowSizeChanged(ctx));
  EXPECT_EQ(SSSysEvent(ctx, again, 4, nullptr), 0) << "a short notice has no size: the window keeps its own";
  EXPECT_EQ(ctx->curWin->widthMils, 5000);
  int32_t other[2] = {7, 0};
  EXPECT_EQ(SSSysEvent(ctx, other, sizeof other, nullptr), 7);

  TempDir dir;
  const std::string path = dir / "notes.txt";
  std::ofstream(path) << "dropped text\n";
  ctx->curWin->openCell = Coord{3, 2, 0};  // C4
  const int before = ssGetNumObjs(ctx, 0);
  unsigned char m[SS_DROP_FILE_MESSAGE];
  ssMakeDropFileMessage(m, 0, 0, "file:" + path);
  ssLoopState(ctx).stop = false;
  post(ctx, KV_MES_SYSEVENT, std::string(reinterpret_cast<const char*>(m), sizeof m));
  postClose(ctx);
  ssRunEventLoop(ctx);
  ASSERT_EQ(ssGetNumObjs(ctx, 0), before + 1);
  const SSObj* obj = ssGetObjList(ctx, 0)[before];
  EXPECT_STREQ(obj->path, path.c_str());
  EXPECT_EQ(obj->rng.row1, 3);
  EXPECT_EQ(obj->rng.col1, 2);
  EXPECT_EQ(KvPendingMessages(ctx->task), 0u);
  // A cut message is no drop; an empty path inserts nothing.
  EXPECT_EQ(SSSysEvent(ctx, m, 100, nullptr), 5);
  ssMakeDropFileMessage(m, 0, 0, "");
  EXPECT_EQ(SSSysEvent(ctx, m, sizeof m, nullptr), 0);
  EXPECT_EQ(ssGetNumObjs(ctx, 0), before + 1);
}

// Notices about other tasks' documents: an object showing a document another task
// opened is locked while it is edited and gets its own lock back when that task
// ends; a transfer of type 3 (another task took the selection) drops the marks and
// the pending copy; the zoom corner's command toggles the zoom.
TEST(EventLoop, DocumentNoticesAndTransfers) {
  Screen s;
  SSX* ctx = s.ctx;
  TempDir dir;
  const std::string path = dir / "report.kd";
  std::ofstream(path) << "text\n";
  SSObj* obj = SSCreateObj(ctx, "Report", SSOBJ_DEDIR, path.c_str(), 1, 0);
  ASSERT_TRUE(obj);
  obj->flags[0] &= uint8_t(~OBJ_F1_LOCKED);
  auto notice = [&](int32_t code, const std::string& name) {
    std::string m(reinterpret_cast<const char*>(&code), sizeof code);
    m += name;
    m += '\0';
    post(ctx, KV_MES_APP, m);
    postClose(ctx);
    ssLoopState(ctx).stop = false;
    ssRunEventLoop(ctx);
  };
  const struct {
    int32_t code;
    std::string name;
    int openTask;
    bool locked;
  } steps[] = {
      {18, dir / "other.kd", 0, false},  // another document
      {18, path, 1, true},
      {14, path, 1, true},
      {6, path, 0, false},
      {6, path, 0, false},  // a second end changes nothing
  };
  for (const auto& st : steps) {
    notice(st.code, st.name);
    EXPECT_EQ(obj->openTask, st.openTask) << st.code << " " << st.name;
    EXPECT_EQ((obj->flags[0] & OBJ_F1_LOCKED) != 0, st.locked) << st.code << " " << st.name;
  }
  // An object locked of its own stays locked after the editing task.
  obj->flags[0] |= OBJ_F1_LOCKED;
  notice(18, path);
  notice(6, path);
  EXPECT_TRUE(obj->flags[0] & OBJ_F1_LOCKED);

  const Rng b2{1, 1, 1, 0, 1, 0};
  PutMark(ctx, &b2);
  ctx->doc->clipState = 2;
  int32_t xfer[263] = {3};
  post(ctx, 184, std::string(reinterpret_cast<const char*>(xfer), sizeof xfer));
  const int32_t zoom[3] = {1, 0, 0};
  std::string zoomMessage(reinterpret_cast<const char*>(zoom), sizeof zoom);
  zoomMessage += std::string(4, '\0');
  post(ctx, 112, zoomMessage);
  postClose(ctx);
  ssLoopState(ctx).stop = false;
  const int before = ctx->doc->zoom > 0 ? ctx->doc->zoom : 100;
  ssRunEventLoop(ctx);
  EXPECT_EQ(InfoMarks(ctx, 0), 0);
  EXPECT_EQ(ctx->doc->clipState, 0);
  EXPECT_NE(ctx->doc->zoom, before);
  EXPECT_EQ(KvPendingMessages(ctx->task), 0u);
}
