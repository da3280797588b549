// Developer dumps: the level tags of a bead line, dumps without a current
// instance, separate bead arrays, the module's instance table, an instance's
// cache of other applications' instances and the host's task table.
#include <algorithm>
#include <string>

#include "docfixture.h"
#include "kvtasks.h"
#include "wpdump.h"

namespace {

template <class Fn>
std::string captured(Fn fn) {
  KvDumpStdout = 1;
  testing::internal::CaptureStdout();
  fn();
  std::string out = testing::internal::GetCapturedStdout();
  KvDumpStdout = 0;
  return out;
}

}  // namespace

// The indentation is process-wide: a whole-document dump leaves it at one tab,
// which bead lines dumped on their own then show.
class DumpDoc : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    WpDumpSetWPX(wp);
    captured([&] { WpDumpStructAll(wp); });
  }
  void TearDown() override {
    WpDumpResetWPX();
    DocTest::TearDown();
  }
};

TEST_F(DumpDoc, BeadLinesTagTheFieldLevel) {
  struct Case {
    int level;
    const char* line;
  } cases[] = {{0, "     7 \tED_PAGE_BREAK\n"}, {14, "     7 \t{14}ED_PAGE_BREAK\n"},
               {40, "     7 \t{32+}ED_PAGE_BREAK\n"}, {64, "     7 \t{64+}ED_PAGE_BREAK\n"},
               {200, "     7 \t{128+}ED_PAGE_BREAK\n"}};
  EdBead* b = bead(ED_PAGE_BREAK);
  for (const Case& c : cases) {
    EdSetFieldLevel(b, c.level);
    EXPECT_EQ(captured([&] { WpDumpBeadOne(b, 7); }), c.line) << c.level;
  }
  EdFreeBead(wp, b);
}

TEST_F(DocTest, DumpsNeedACurrentInstance) {
  WpDumpResetWPX();
  if (WpNumWPX() == 0) {
    int result = 0;
    EXPECT_EQ(captured([&] { result = WpDumpRange(1, 3); }), "There are no WPX structures!\n");
    EXPECT_EQ(result, -1);
  }
  WpDumpSetWPX(wp);
  int result = 0;
  std::string out = captured([&] { result = WpDumpRange(0, 1000); });
  EXPECT_EQ(result, 0);
  // Clamped to the whole array: the header line, then every bead.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), wp->numBeads);
  EXPECT_NE(out.find("    11 \tED_DOCUMENT_END\n"), std::string::npos);
  WpDumpResetWPX();
}

TEST_F(DumpDoc, SeparateArraysAreDumpedUpToTheirTerminator) {
  EdBead* array[] = {bead(ED_PAGE_BREAK), bead(ED_COLUMN_BREAK), nullptr};
  EdBead* none[] = {nullptr};
  struct Case {
    const char* what;
    EdBead* const* array;
    int first, last;  // last -1: the whole array
    const char* out;
  } cases[] = {
      {"whole", array, 0, -1, "     0 \tED_PAGE_BREAK\n     1 \tED_COLUMN_BREAK\n"},
      {"a range past the end", array, 1, 9, "     1 \tED_COLUMN_BREAK\n"},
      {"a range ending before slot 0", array, 0, -5, ""},
      {"empty", none, 0, -1, "*** There are no beads in this array ***\n"},
      {"none", nullptr, 0, -1, "*** NULL array passed ***\n"},
  };
  for (const Case& c : cases) {
    std::string out = captured([&] {
      if (c.last == -1)
        WpDumpArrayAll(c.array);
      else
        WpDumpArrayRange(c.array, c.first, c.last);
    });
    EXPECT_EQ(out, c.out) << c.what;
  }
  for (EdBead* b : array)
    if (b) EdFreeBead(wp, b);
}

// Listed instances get unique ids in the order they are made; the table keeps them
// until they are freed.
TEST(InstanceDump, OneLinePerInstanceOfTheTable) {
  if (WpNumWPX() == 0) {
    testing::internal::CaptureStdout();
    WpxDumpInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "There are no wpP structures\n");
  }
  WPX* first = WpAllocGlobalStuct(7, 1);
  WPX* second = WpAllocGlobalStuct(8, 1);
  WPX* unlisted = WpAllocGlobalStuct(9, 0);
  EXPECT_GT(first->uid, 0);
  EXPECT_EQ(second->uid, first->uid + 1);
  EXPECT_EQ(unlisted->uid, -1);

  auto line = [](WPX* wp) {
    testing::internal::CaptureStdout();
    WpxDumpOne(wp);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, 2), "0x");
    return out.substr(out.find("  uid"));
  };
  EXPECT_EQ(line(unlisted), "  uid: -1  pid: 9  WPX  '<no name>'\n");
  first->name = "report.wp";
  std::string uid = std::to_string(first->uid);
  EXPECT_EQ(line(first), "  uid: " + uid + "  pid: 7  TASK  'report.wp'\n");
  testing::internal::CaptureStdout();
  WpxDumpInfo();
  std::string all = testing::internal::GetCapturedStdout();
  EXPECT_NE(all.find("  uid: " + uid + "  pid: 7  TASK  'report.wp'\n"), std::string::npos);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), WpNumWPX());
  EXPECT_EQ(all.find("uid: -1"), std::string::npos);
  TaskFree(9, unlisted);
  // Freed here: nothing in this program ends their tasks' instances with the
  // tasks, and a later test ends every task, which frees the tasks' memory.
  WpFreeGlobalStruct(first);
  WpFreeGlobalStruct(second);
}

TEST(InstanceDump, MacroValuesNameListedInstancesByUniqueId) {
  static WPX* listed = WpAllocGlobalStuct(0, 1);  // kept by the table
  KelData id = KvMakeIntData(listed->uid);
  KelData text = KvMakeStrData(1, "1");
  KelData unknown = KvMakeIntData(listed->uid + 1000);
  EXPECT_EQ(KvWPXFromData(id), listed);
  EXPECT_EQ(KvWPXFromData(text), nullptr);
  EXPECT_EQ(KvWPXFromData(unknown), nullptr);
  for (KelData d : {id, text, unknown}) KvFreeData(d);
  // A freed instance leaves the table: its value names nothing any more.
  WPX* gone = WpAllocGlobalStuct(0, 1);
  const int count = WpNumWPX();
  KelData goneId = KvMakeIntData(gone->uid);
  ASSERT_EQ(KvWPXFromData(goneId), gone);
  WpFreeGlobalStruct(gone);
  EXPECT_EQ(KvWPXFromData(goneId), nullptr);
  EXPECT_EQ(WpNumWPX(), count - 1);
  EXPECT_EQ(KvWPXFromData(id = KvMakeIntData(listed->uid)), listed);
  for (KelData d : {goneId, id}) KvFreeData(d);
}

namespace {

// The graphics module's handle lookup as a bound module would answer: one live
// graphic, handle 7.
GE* fakeGfxFromData(KelData d) {
  static char graphic;
  return KvIsInt(d) && KvIntFromDataPtr(d) == 7 ? reinterpret_cast<GE*>(&graphic) : nullptr;
}

}  // namespace

// Entries of the current dump instance's cache; entries for documents and
// graphics say when their handle names no live instance.
TEST_F(DocTest, InstanceCacheDumpsOneLinePerEntry) {
  WpDumpSetWPX(wp);
  EXPECT_EQ(captured([] { WpDumpInstanceCache(); }), "There is nothing in the instance cache\n");

  static WPX* live = WpAllocGlobalStuct(0, 1);
  WpInstanceCacheEntry cache[] = {
      {1, 100, 2, live->uid, WP_CACHE_WP, "memo.wp", false},
      {2, 0, 0, 0, WP_CACHE_WP, "freed", false},
      {3, 120, 1, live->uid + 1000, WP_CACHE_WP, nullptr, true},
      {4, 130, 1, 7, WP_CACHE_GE, "chart", true},
      {5, 140, 1, 8, WP_CACHE_GE, "logo", true},
      {6, 150, 3, 12, WP_CACHE_SS, "budget", false},
      {7, 160, 1, 13, WP_CACHE_ME, "tools", false},
      {8, 170, 1, 14, WP_CACHE_HTML, "page", false},
      {9, 180, 1, 15, 99, "odd", false},
  };
  std::string uid = std::to_string(live->uid), lost = std::to_string(live->uid + 1000);
  const char* wpLost = "   *** The above WPX is NOT in the WPX array!\n";
  const char* gfxLost = "   *** The above GFX is NOT in the GFX array!\n";
  struct Case {
    bool bound;  // the graphics module bound
    std::string out;
  } cases[] = {
      {true, "cacheId: 1  'memo.wp'  lastUsed: 100  refCnt: 2  handle_uid: " + uid +
                 "  obj:NO  [WP]\n"},
      {true, "cacheId: 2  refCnt: 0  [EMPTY SLOT]\n"},
      {true, "cacheId: 3  'NULL'  lastUsed: 120  refCnt: 1  handle_uid: " + lost +
                 "  obj:yes  [WP]\n" + wpLost},
      {true, "cacheId: 4  'chart'  lastUsed: 130  refCnt: 1  handle_uid: 7  obj:yes  [GE]\n"},
      {false, std::string("cacheId: 4  'chart'  lastUsed: 130  refCnt: 1  handle_uid: 7  "
                          "obj:yes  [GE]\n") + gfxLost},
      {true, std::string("cacheId: 5  'logo'  lastUsed: 140  refCnt: 1  handle_uid: 8  "
                         "obj:yes  [GE]\n") + gfxLost},
      {true, "cacheId: 6  'budget'  lastUsed: 150  refCnt: 3  handle_uid: 12  obj:NO  [SS]\n"},
      {true, "cacheId: 7  'tools'  lastUsed: 160  refCnt: 1  handle_uid: 13  obj:NO  [ME]\n"},
      {true, "cacheId: 8  'page'  lastUsed: 170  refCnt: 1  handle_uid: 14  obj:NO  [HTML]\n"},
      {true, "cacheId: 9  'odd'  lastUsed: 180  refCnt: 1  handle_uid: 15  obj:NO  [???]\n"},
  };
  const WpExportEntry graphics[] = {
      {"KvGFXFromData", reinterpret_cast<void (*)()>(&fakeGfxFromData)}, {nullptr, nullptr}};
  std::string whole;
  for (const Case& c : cases) {
    ASSERT_EQ(WpBindGraphicsExports(c.bound ? graphics : nullptr), c.bound ? 1 : 0);
    int id = std::stoi(c.out.substr(9));
    EXPECT_EQ(captured([&] { WpDumpInstanceOne(&cache[id - 1]); }), c.out);
    if (c.bound) whole += c.out;
  }
  wp->instanceCache = cache;
  wp->numInstanceCache = int(std::size(cache));
  WpBindGraphicsExports(graphics);
  EXPECT_EQ(captured([] { WpDumpInstanceCache(); }), whole);
  WpBindGraphicsExports(nullptr);
  wp->instanceCache = nullptr;
  wp->numInstanceCache = 0;
  WpDumpResetWPX();
}

// The host's task table as a program sets it up: the host's own slot, tasks of
// each application kind with their windows, dialogs and relatives, and a slot
// freed and taken again by a task with a new unique id.
TEST(TaskDump, UsedSlotsDumpAsTheFixture) {
  int dummy = 0;
  KvTask host;
  host.name = "kvhost";
  ASSERT_EQ(KvTaskStart(host, -1), 0);
  KvTask doc;
  doc.appKind = KV_APP_WP;
  doc.name = "report.wp";
  doc.window = 3;
  doc.largeWindowId = 62914563;
  doc.instance = &dummy;
  ASSERT_EQ(KvTaskStart(doc, 0), 1);
  ASSERT_EQ(KvTaskStart(KvTask{}, 0), 2);
  KvTask sheet;
  sheet.appKind = KV_APP_SS;
  sheet.name = "budget";
  sheet.master = 1;
  sheet.dialog = 5;
  ASSERT_EQ(KvTaskStart(sheet, 1), 3);
  KvTask macro;
  macro.appKind = KV_APP_KEL;
  macro.parasite = 1;
  ASSERT_EQ(KvTaskStart(macro, 0), 4);
  KvTask drawing;  // a window wins over a dialog
  drawing.appKind = KV_APP_GE;
  drawing.name = "logo";
  drawing.window = 4;
  drawing.largeWindowId = 62914600;
  drawing.dialog = 6;
  ASSERT_EQ(KvTaskStart(drawing, 4), 5);
  KvTaskEnd(2);
  KvTask other;
  other.appKind = 999;
  other.name = "other";
  ASSERT_EQ(KvTaskStart(other, 2), 2);  // its parent has ended: none

  EXPECT_EQ(captured([] { WpDumpTasks(); }), readFile(KV_TEST_DATA "/tasks.dump"));
  struct Case {
    int pid;
    const char* out;
  } cases[] = {{6, "Pid 6: not in use\n"},
               {99, "Pid 99: not in use\n"},
               {100, "Pid 100: illegal number (MAX_PIDS = 100)\n"},
               {-1, "Pid -1: illegal number (MAX_PIDS = 100)\n"}};
  for (const Case& c : cases) EXPECT_EQ(captured([&] { WpDumpTask(c.pid); }), c.out) << c.pid;

  // A full table refuses a further task; every slot is then dumped.
  int started = 0;
  while (KvTaskStart(KvTask{}, -1) >= 0) ++started;
  EXPECT_EQ(started, MAX_PIDS - 6);
  std::string all = captured([] { WpDumpTasks(); });
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), MAX_PIDS);
  for (int pid = 0; pid < MAX_PIDS; ++pid) KvTaskEnd(pid);
  EXPECT_EQ(captured([] { WpDumpTasks(); }), "");
}
