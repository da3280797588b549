// The module as the host sees it before it has a window: its export table, the lazy
// imports of a sibling module, the registry of contexts and its services, and the
// profile settings.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cellput.h"
#include "exportfind.h"
#include "dumpwrite.h"
#include "filecontents.h"
#include "uisvc.h"
#include "kvhostsvc.h"
#include "suitedirs.h"
#include "kelnatives.h"
#include "kvregistry.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "ssentry.h"
#include "ssexport.h"
#include "ssprofile.h"
#include "ssthimble.h"
#include "ssxinit.h"
#include "startup.h"
#include "textimport.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/ssmoduleXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& file) const { return path + "/" + file; }
};

const KvShlibEntry* find(const KvShlibEntry* table, const char* name) { return FindExport(table, name); }

KelData args(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData d : items) a = KvAddDataToArray(a, i++, d);
  return a;
}

// ssXUtil of the items; the argument array is freed also when the call raises.
KelData util(std::initializer_list<KelData> items) {
  struct Held {
    KelData a;
    ~Held() { KvFreeData(a); }
  } held{args(items)};
  return KelData(ssXUtil(uintptr_t(held.a)));
}

}  // namespace

// Every name the module's table is to hold; those still missing belong to later
// work (windows, sheet tabs, the remote client, the macro surface, charts, insets).
TEST(ExportTable, SortedFoundByNameAndOnlyLaterEntriesMissing) {
  const char* const all[] = {
      "ClearOrDelete", "DAY", "GetCell", "GetExp", "GetObjFromUID", "GetSSPathname", "KelSSCalcGetCellRange",
      "KelbSSCall", "KvCreatePlates", "KvFreeSSXbyPID", "KvGetSSTaskInfo", "KvSSKelExtDocInfo",
      "KvssJavaGetChart", "MONTH", "MarkAll", "MarksKill", "ObjType", "PutCell", "PutForm", "SSChangeLinks",
      "SSCmdStatus", "SSCreateSSX", "SSCvtRev2Graphic", "SSFreeSSXbyUID", "SSGetEditTypeFaceStr", "SSGetLinks", "SSGetSSXFromUid",
      "SSJVGetCurwinId", "SSKelCopy", "SSKelInstall", "SSLocalizeLinks", "SSSetCurWinFromWp", "SSSetRmInfo",
      "SSUpdateMenuBarInfo", "SSXReadFile", "SSXWriteFile", "SSthimble", "SStmatherr", "YEAR",
      "addEntryToFuncTable", "days_between", "getcolstr", "getplatestr", "getrngstr", "getrowstr", "idate",
      "mkshared", "ssDATEVALUE", "ssDAYS360", "ssDoWinXferPaste", "ssEDATE", "ssEOMONTH", "ssMeasureInsetObject",
      "ssNETWORKDAYS", "ssPackageInsetObject", "ssPokeDialogs", "ssRenderAssociatedGraphic", "ssTIMEVALUE",
      "ssWEEKDAY", "ssWORKDAY", "ssXUtil", "ssYEARFRAC", "undate", "x_basis", "x_date", "x_pint"};
  static_assert(std::size(all) == 66);
  const std::set<std::string> later = {
      "KvCreatePlates"};
  const KvShlibEntry* table = SSGetExportTable();
  EXPECT_EQ(ssExportTableReady(), 1);
  EXPECT_EQ(SSGetExportTable(), table);
  int n = 0;
  for (; table[n].name; ++n) {
    EXPECT_NE(table[n].function, nullptr) << table[n].name;
    if (n > 0) {
      EXPECT_LT(std::strcmp(table[n - 1].name, table[n].name), 0) << table[n].name;
    }
  }
  EXPECT_EQ(table[n].function, nullptr);
  int present = 0;
  for (const char* name : all) {
    const KvShlibEntry* e = find(table, name);
    if (e) ++present;
    EXPECT_EQ(e == nullptr, later.count(name) == 1) << name;
  }
  EXPECT_EQ(present, n);  // nothing beyond the list
  EXPECT_EQ(find(table, "SSthimble")->function, reinterpret_cast<void*>(&SSthimble));
}

// Absent, the sibling's stubs answer 0 and try again on the next call; present, the
// first call loads, binds and installs once, later calls go straight through, and a
// second table request leaves the bound pointers alone. The host keeps a module it has
// loaded for the rest of the process, so the fake one is loaded in a child process:
// the other tests of this program bind the real graphics module.
static void loadOnceOnFirstCallAndRetryWhileAbsent() {
  SSGetExportTable();
  KvSetShlibPath(KV_SHLIB_GRAPHICS, "/nonexistent/libgraphics.so");
  ASSERT_EQ(GEExpFuncPtrTbl, nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(GEEXPORT_gloc(nullptr, 16), nullptr);
    EXPECT_EQ(GEEXPORT_GEIsPieChart(nullptr, "c"), 0);
  }
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 0);
  EXPECT_EQ(GEExpFuncPtrTbl, nullptr);

  KvSetShlibPath(KV_SHLIB_GRAPHICS, KV_FAKE_GE);
  void* block = GEEXPORT_gloc(nullptr, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(GEExpFuncPtrTbl, nullptr);
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 1);
  EXPECT_EQ(KvShlibInstallCount(KV_SHLIB_GRAPHICS), 1);
  void* lib = dlopen(KV_FAKE_GE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto* calls = static_cast<int*>(dlsym(lib, "fakeGeCalls"));
  EXPECT_EQ(*calls, 1);
  auto boundGloc = GEEXPORT_gloc;
  SSGetExportTable();
  InitShlibImportFuncPtrs();
  EXPECT_EQ(GEEXPORT_gloc, boundGloc);
  GEEXPORT_gfree(nullptr, block);
  EXPECT_EQ(GEEXPORT_GEIsPieChart(nullptr, "c"), 7);
  EXPECT_EQ(*calls, 3);
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 1);
  EXPECT_EQ(KvShlibInstallCount(KV_SHLIB_GRAPHICS), 1);
  // An import the sibling does not export is left null by the binder.
  EXPECT_EQ(GEEXPORT_regloc, nullptr);
  dlclose(lib);
}

TEST(LazyImports, LoadOnceOnFirstCallAndRetryWhileAbsent) {
  EXPECT_EXIT(
      {
        loadOnceOnFirstCallAndRetryWhileAbsent();
        // No exit handlers: the child shares the parent's display connection.
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Registry, UidsGrowAndFreeingKeepsTheOthersInOrder) {
  const int before = SSNumContexts();
  const int32_t a = SSCreateSSX(0, 1), b = SSCreateSSX(0, 0), c = SSCreateSSX(0, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  SSX* ctx = nullptr;
  ASSERT_EQ(SSGetSSXFromUid(b, &ctx), 0);
  EXPECT_EQ(ctx->secondary, 1);
  EXPECT_EQ(SSFreeSSXbyUID(b), 0);
  EXPECT_EQ(SSFreeSSXbyUID(b), -1);
  EXPECT_EQ(SSGetSSXFromUid(b, &ctx), -1);
  EXPECT_EQ(SSRetrieveSlotIndex(a), before);
  EXPECT_EQ(SSRetrieveSlotIndex(c), before + 1);
  // Uids are never reused.
  const int32_t d = SSCreateSSX(0, 0);
  EXPECT_EQ(d, c + 1);
  for (int32_t uid : {a, c, d}) EXPECT_EQ(SSFreeSSXbyUID(uid), 0);
  EXPECT_EQ(SSNumContexts(), before);
}

// "ssx_destroy$" frees the context made for a placed sheet; a task's own context and
// an unknown id stay as they are.
TEST(Registry, APlacedSheetsContextIsDestroyedByItsObject) {
  ssRegisterNativeMacros();
  const int32_t own = SSCreateSSX(0, 1), placed = SSCreateSSX(0, 0);
  auto destroy = [](KelData id) {
    uintptr_t result = 0;
    const int status = KelCallByName("ssx_destroy$", &result, 1, id);
    KvFreeData(result);
    KvFreeData(id);
    return status;
  };
  EXPECT_EQ(destroy(KvMakeIntData(placed)), 0);
  EXPECT_EQ(destroy(KvMakeIntData(own)), 0);
  EXPECT_EQ(destroy(KvMakeIntData(placed)), 0) << "an unknown id";
  EXPECT_EQ(destroy(KvMakeStrData(1, "x")), 0);
  SSX* ctx = nullptr;
  EXPECT_NE(SSGetSSXFromUid(placed, &ctx), 0);
  EXPECT_EQ(SSGetSSXFromUid(own, &ctx), 0) << "a task's own context stays";
  EXPECT_EQ(SSFreeSSXbyUID(own), 0);
}

TEST(Registry, FreeingByTaskTakesOnlyThatTasksContexts) {
  KvTask t;
  t.appKind = KV_APP_SS;
  const int one = KvTaskStart(t, -1), two = KvTaskStart(t, -1);
  const int32_t a1 = SSCreateSSX(one, 1), b1 = SSCreateSSX(two, 1), a2 = SSCreateSSX(one, 0);
  EXPECT_EQ(KvGetPIDfromSSX(a2), one);
  EXPECT_EQ(KvGetPIDfromSSX(b1), two);
  EXPECT_EQ(KvGetPIDfromSSX(9999999), 0);
  KvFreeSSXbyPID(one);
  SSX* ctx = nullptr;
  EXPECT_EQ(SSGetSSXFromUid(a1, &ctx), -1);
  EXPECT_EQ(SSGetSSXFromUid(a2, &ctx), -1);
  EXPECT_EQ(SSGetSSXFromUid(b1, &ctx), 0);
  // The host frees a task's contexts when the task ends.
  KvSetTaskSSXData(two, b1, KvFreeSSXbyPID, KvGetPIDfromSSX);
  EXPECT_EQ(KvGetSSTaskInfo(two), ctx);
  KvTaskEnd(two);
  EXPECT_EQ(SSGetSSXFromUid(b1, &ctx), -1);
  KvTaskEnd(one);
}

// Codes 1, 3, 4 and 2 round a dump through a context byte for byte; 9's image is
// 4's file and 10 loads it back; 6, 11 and unknown uids give 0.
TEST(XUtil, ContextServicesBySubCode) {
  TempDir dir;
  const std::string path = dir / "book.ks";
  {
    SSX* src = initSS(0);
    src->curWin->openCell = Coord{1, 2, 0};
    ASSERT_NE(PutCell(src, 2, &src->curWin->openCell, SS_KIND_NUMBER, 42.5, 0, 0, 0), 0u);
    ASSERT_EQ(DumpPellum(src, 5.0, path.c_str(), 1, 80, 0), 0);
    ssFreeSSXObj(src);
  }
  const std::string original = FileContents(path);
  KelData made = util({KvMakeIntData(1)});
  ASSERT_TRUE(KvIsInt(made));
  const int uid = KvIntFromDataPtr(made);
  KvFreeData(made);
  EXPECT_EQ(util({KvMakeIntData(3), KvMakeIntData(uid), KvMakeStrData(-1, path.c_str())}), KV_NULL);
  SSX* ctx = nullptr;
  ASSERT_EQ(SSGetSSXFromUid(uid, &ctx), 0);
  ASSERT_NE(GetCell(ctx, 2, 1, 0), 0u);
  EXPECT_EQ(util({KvMakeIntData(4), KvMakeIntData(uid), KvMakeStrData(-1, path.c_str())}), KV_NULL);
  EXPECT_EQ(FileContents(path), original);
  KelData image = util({KvMakeIntData(9), KvMakeIntData(uid)});
  ASSERT_TRUE(KvIsString(image));
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(image)), original);
  // SS_NO_WRITE_TO_BUFFER dumps through a file of its own: the document's file stays.
  const std::string before = FileContents(path);
  setenv("SS_NO_WRITE_TO_BUFFER", "1", 1);
  KelData viaFile = util({KvMakeIntData(9), KvMakeIntData(uid)});
  unsetenv("SS_NO_WRITE_TO_BUFFER");
  ASSERT_TRUE(KvIsString(viaFile));
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(viaFile)), original);
  EXPECT_EQ(FileContents(path), before);
  KvFreeData(viaFile);

  KelData second = util({KvMakeIntData(1)});
  const int uid2 = KvIntFromDataPtr(second);
  KvFreeData(second);
  EXPECT_EQ(util({KvMakeIntData(10), KvMakeIntData(uid2), KvCopyData(image)}), KV_NULL);
  KvFreeData(image);
  SSX* other = nullptr;
  ASSERT_EQ(SSGetSSXFromUid(uid2, &other), 0);
  const uint32_t cell = GetCell(other, 2, 1, 0);
  ASSERT_NE(cell, 0u);
  EXPECT_EQ(CellPtr(other, cell)->value, 42.5);

  for (int code : {6, 11, 0, 99}) EXPECT_EQ(util({KvMakeIntData(code), KvMakeIntData(uid)}), KV_NULL) << code;
  // Code 8 reaches the range functions on the context: column 27 is "AB", "AB" is 27;
  // a bad column raises as the macro call would.
  KelData letters = util({KvMakeIntData(8), KvMakeIntData(uid), KvMakeIntData(2), KvMakeIntData(27)});
  ASSERT_TRUE(KvIsString(letters));
  EXPECT_STREQ(KvStrPtrFromDataPtr(letters), "AB");
  KvFreeData(letters);
  KelData number = util({KvMakeIntData(8), KvMakeIntData(uid), KvMakeIntData(1), KvMakeStrData(-1, "AB")});
  EXPECT_EQ(KvIntFromDataPtr(number), 27);
  KvFreeData(number);
  EXPECT_THROW(util({KvMakeIntData(8), KvMakeIntData(uid), KvMakeIntData(2), KvMakeIntData(702)}), KelMacroError);
  EXPECT_EQ(util({KvMakeIntData(8), KvMakeIntData(987654), KvMakeIntData(2), KvMakeIntData(1)}), KV_NULL);
  EXPECT_EQ(util({KvMakeIntData(3), KvMakeIntData(987654), KvMakeStrData(-1, path.c_str())}), KV_NULL);
  EXPECT_EQ(util({KvMakeIntData(9), KvMakeIntData(987654)}), KV_NULL);
  // Code 10 raises for an unknown uid and for data that is neither text nor bytes.
  EXPECT_THROW(util({KvMakeIntData(10), KvMakeIntData(987654), KvMakeStrData(-1, "x")}), KelMacroError);
  try {
    util({KvMakeIntData(10), KvMakeIntData(uid2), KvMakeIntData(5)});
    ADD_FAILURE();
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 4135);
    EXPECT_EQ(e.path, "ssx_read_buffer$");
  }
  EXPECT_EQ(util({KvMakeIntData(2), KvMakeIntData(uid)}), KV_NULL);
  EXPECT_EQ(SSGetSSXFromUid(uid, &ctx), -1);
  EXPECT_EQ(SSFreeSSXbyUID(uid2), 0);
}

TEST(XUtil, WriteFileAndPackagedInsets) {
  TempDir dir;
  const int32_t uid = SSCreateSSX(0, 0);
  const std::string path = dir / "new.ks";
  EXPECT_EQ(SSXWriteFile(uid, path.c_str()), 0);
  EXPECT_EQ(SSXReadFile(uid, path.c_str(), nullptr), 0);
  EXPECT_THROW(SSXWriteFile(uid, (dir / "no/such/dir.ks").c_str()), KelMacroError);
  EXPECT_THROW(SSXWriteFile(777777, path.c_str()), KelMacroError);
  SSFreeSSXbyUID(uid);

  KelData a = KvMakeStrData(-1, "a"), c = KvMakeIntData(3);
  KelData inset = KelData(ssPackageInsetObject(uintptr_t(a), uintptr_t(KV_NULL), uintptr_t(c)));
  ASSERT_EQ(KvArraySize(inset), 5);
  EXPECT_EQ(KvIntFromArray(inset, 0), 3);
  EXPECT_STREQ(KvStrPtrFromArray(inset, 1), "a");
  EXPECT_EQ(KvArrayElement(inset, 2), KV_NULL);
  EXPECT_EQ(KvIntFromArray(inset, 3), 3);
  EXPECT_EQ(KvArrayElement(inset, 4), KV_NULL);
  KvFreeData(inset);
  KvFreeData(a);
}

// The profile's rules, code by code.
TEST(Profile, SettingsFollowTheirRules) {
  // The module-wide settings go back as they were: a new document takes them, and
  // later tests make documents.
  const auto calc = std::make_tuple(SSBackCalcEnabled, SSCalcOnDisplay, SSCalcVisibleCellsOnly, SSGridStyle,
                                    SSCalcShowObsVals, SSShowNamedViews, SSCursorMovement, SSAsciiDelimiter);
  const auto timers = std::make_tuple(SSAutoSavePeriod, SSAutoSaveEnabled, SSLinkPollPeriod, SSLinkPollEnabled,
                                      SSCalcBackgroundTime, SSShowEditline, SSShowInCellEditline);
  struct Restore {
    std::function<void()> f;
    ~Restore() { f(); }
  } restore{[&] {
    std::tie(SSBackCalcEnabled, SSCalcOnDisplay, SSCalcVisibleCellsOnly, SSGridStyle, SSCalcShowObsVals,
             SSShowNamedViews, SSCursorMovement, SSAsciiDelimiter) = calc;
    std::tie(SSAutoSavePeriod, SSAutoSaveEnabled, SSLinkPollPeriod, SSLinkPollEnabled, SSCalcBackgroundTime,
             SSShowEditline, SSShowInCellEditline) = timers;
  }};
  struct Row {
    int code;
    const char* value;
    int (*read)();
    int expected;
  };
  const Row rows[] = {
      {5322, "90", [] { return SSAutoSavePeriod; }, 3600},
      {5322, "5", [] { return SSAutoSavePeriod; }, 300},
      {5322, "0", [] { return SSAutoSaveEnabled; }, 0},
      {5322, "", [] { return SSAutoSavePeriod; }, -1},
      {5322, "-3", [] { return SSAutoSaveEnabled; }, 0},
      {7378, "", [] { return SSLinkPollPeriod; }, 10},
      {7378, "0", [] { return SSLinkPollEnabled; }, 0},
      {7378, "-5", [] { return SSLinkPollPeriod; }, 0},
      {7378, "30", [] { return SSLinkPollEnabled; }, 1},
      {5269, "5", [] { return SSGridStyle; }, 2},
      {5269, "", [] { return SSGridStyle; }, 2},
      {5269, "0", [] { return SSGridStyle; }, 0},
      {5269, "1", [] { return SSGridStyle; }, 1},
      {5260, "2", [] { return SSCursorMovement; }, 2},
      {5260, "3", [] { return SSCursorMovement; }, 0},
      {5271, "", [] { return int(SSAsciiDelimiter); }, 32},
      {5271, "44", [] { return int(SSAsciiDelimiter); }, 44},
      {2068, "", [] { return SSShowNamedViews; }, 0},
      {2068, "x", [] { return SSShowNamedViews; }, 0},
      {2068, "1", [] { return SSShowNamedViews; }, 1},
      {2087, "abc", [] { return int(SSShowEditline); }, 0},
      {2087, "1", [] { return int(SSShowEditline); }, 1},
      {2072, "2.9", [] { return SSCalcBackgroundTime; }, 2},
  };
  SSX* ctx = initSS(0);
  for (const Row& r : rows) {
    const std::string key = std::to_string(r.code);
    UPSetByName(key.c_str(), r.value);
    SSGetProfileInfo(ctx);
    EXPECT_EQ(r.read(), r.expected) << r.code << " = \"" << r.value << "\"";
    UPSetByName(key.c_str(), nullptr);
  }
  // A profile without the editors' codes keeps both editors shown.
  SSShowEditline = SSShowInCellEditline = 1;
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSShowEditline, 1);
  EXPECT_EQ(SSShowInCellEditline, 1);
  // A number rule keeps the setting for a word and takes any number as a switch.
  UPSetByName("7422", "1");
  SSGetProfileInfo(ctx);
  UPSetByName("7422", "word");
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSCalcShowObsVals, 1);
  UPSetByName("7422", "0");
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSCalcShowObsVals, 0);
  UPSetByName("7422", nullptr);
  // Background calculation is on whenever calculation on display is off.
  UPSetByName("7420", "0");
  UPSetByName("7419", "0");
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSBackCalcEnabled, 1);
  UPSetByName("7420", "1");
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSBackCalcEnabled, 0);
  EXPECT_EQ(SSCalcVisibleCellsOnly, 1);
  // A scope other than "2" is the visible-cells switch, and 7419/7420 are not read.
  UPSetByName("2081", "0");
  UPSetByName("7420", "0");
  SSGetProfileInfo(ctx);
  EXPECT_EQ(SSCalcVisibleCellsOnly, 0);
  EXPECT_EQ(SSCalcOnDisplay, 1);
  for (const char* k : {"2081", "7419", "7420"}) UPSetByName(k, nullptr);
  // The period change is reported and the timers follow it.
  UPSetByName("5322", "2");
  EXPECT_EQ(SSGetProfileInfo(ctx), 1);
  EXPECT_EQ(ctx->autoSaveOn, 1);
  EXPECT_EQ(ctx->autoSavePeriodMs, 120000);
  EXPECT_EQ(SSGetProfileInfo(ctx), 0);
  UPSetByName("5322", nullptr);
  SSGetProfileInfo(ctx);
  EXPECT_EQ(ctx->autoSaveOn, 0);
  EXPECT_STREQ(SSGridLineColorName, "Grey 75");
  ssFreeSSXObj(ctx);
}

// Options that leave no trace in a file: parsed by the task start-up itself.
TEST(TaskOptions, WindowStateTitleAndSlot) {
  // Under a display these starts check the edit line's fonts: the suite's.
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  struct Row {
    std::vector<std::string> options;
    int winState, runHook, slot, keepTitle;
  };
  const Row rows[] = {
      {{"-W0"}, 3, 0, -1, 0},   {{"-W", "-2"}, 3, 0, -1, 0}, {{"-W5"}, 5, 0, -1, 0},
      {{"-WP"}, 3, 1, -1, 0},   {{"-pC"}, 3, 0, 2, 0},       {{"-Ta->b"}, 3, 0, -1, 1},
      {{"-q", "-zT", "x"}, 3, 0, -1, 0},
  };
  for (const Row& r : rows) {
    SSX* ctx = initSS(0, true);
    std::vector<char*> argv{const_cast<char*>("libsheet")};
    for (const std::string& o : r.options) argv.push_back(const_cast<char*>(o.c_str()));
    EXPECT_EQ(SSinit(ctx, int(argv.size()), argv.data()), 1);
    EXPECT_EQ(ctx->winState, r.winState) << r.options[0];
    EXPECT_EQ(ctx->runHook, r.runHook) << r.options[0];
    EXPECT_EQ(ctx->slot, r.slot) << r.options[0];
    EXPECT_EQ(int(ctx->docFlags >> 1 & 1), r.keepTitle) << r.options[0];
    ssFreeSSXObj(ctx);
  }
  // A title longer than its buffer is cut to it.
  SSX* ctx = initSS(0, true);
  std::string longTitle = "-T" + std::string(3000, 't');
  char* argv[] = {const_cast<char*>("libsheet"), longTitle.data()};
  SSinit(ctx, 2, argv);
  EXPECT_EQ(std::strlen(ctx->title), 1025u);
  EXPECT_STREQ(ctx->dispName, ctx->title);
  ssFreeSSXObj(ctx);
  RuveCorvexDir = nullptr;
}
