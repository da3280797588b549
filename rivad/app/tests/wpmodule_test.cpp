// The module in the test's own process: the export table and its binding, the lazy
// imports, the task mains' options and profile keys, the instance table and the
// WpInstance handlers, and the requests of macro tasks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dsmain.h"
#include "dsprint.h"
#include "kvgrsvc.h"
#include "kvhandles.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpbltn.h"
#include "wpcreate.h"
#include "wpexports.h"
#include "wpimports.h"
#include "wpkelbds.h"
#include "suitedirs.h"
#include "wphost.h"
#include "wplingu.h"
#include "wpmain.h"
#include "wpread.h"
#include "wpvars.h"
#include "wpwrite.h"

namespace {

// The suite's font metrics for the layout of the task's documents.
struct Suite : ::testing::Environment {
  // HOME names a directory that does not exist, so a lookup below it finds nothing that belongs to
  // the account running the tests.
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    KvServeHostTempFiles();
  }
};
// The registration has to happen during static initialisation, before the tests run. The variable
// exists only to get the call made; googletest owns the environment and deletes it.
const auto* gSuite = ::testing::AddGlobalTestEnvironment(new Suite);

// The first expectation holds only while nothing in this process has asked for the table yet.
TEST(WpExports, OneTableBoundOnceSortedAndEnded) {
  EXPECT_FALSE(WpExportsBound());
  const KvShlibEntry* t = WPGetExportTable();
  EXPECT_TRUE(WpExportsBound());
  EXPECT_EQ(WPGetExportTable(), t);
  int n = 0;
  // The table ends at an entry with a null name, so after the loop n is both the number of entries
  // and the index of that end entry.
  for (; t[n].name; ++n) {
    EXPECT_NE(t[n].function, nullptr) << t[n].name;
    // The first entry has no predecessor to compare with. The strict comparison also rules out the
    // same name twice.
    if (n) {
      EXPECT_LT(std::strcmp(t[n - 1].name, t[n].name), 0) << t[n - 1].name << " " << t[n].name;
    }
  }
  EXPECT_EQ(t[n].function, nullptr);
  EXPECT_EQ(n, 38);
  // strcmp order: upper-case names first.
  auto at = [&](const char* name) {
    for (int i = 0; t[i].name; ++i)
      if (std::strcmp(t[i].name, name) == 0) return i;
    return -1;
  };
  // In strcmp order 'F' (70) comes before 'f' (102), and below it 'W' (87) comes before 'h' (104).
  EXPECT_LT(at("KvFreeWPXbyPID"), at("KvfMeasureWpInsetObjectCoords"));
  EXPECT_LT(at("WpxLocalizeDocLinks"), at("htmlPackageInsetObject"));
  EXPECT_GE(at("WPthimble"), 0);
  for (const char* name : {"DCCmdStatus", "EQCmdStatus", "HTMLCmdStatus", "MECmdStatus", "WPUpdateMenuBarInfo",
                           "WpSetRmInfo"})
    EXPECT_GE(at(name), 0) << name;
  // The line fitter's and the spelling check's calls go through the lazy imports:
  // the first loads the linguistic library as module 11.
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_LINGU), 0);
  EXPECT_NE(WpTokens.pub_token(), nullptr);
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_LINGU), 1);
  EXPECT_EQ(WpHyphen.pub_sahypref(0x34), 4);
}

// ---- lazy imports ---------------------------------------------------------------------

TEST(WpImports, GraphicsModuleLoadsOnceOnFirstUseThenPointersAreItsOwn) {
  // The path must be set before the first call through an import pointer, because that call is
  // what loads the module.
  KvSetShlibPath(KV_SHLIB_GRAPHICS, (std::string(KV_LIB_DIR) + "/libgraphics.so").c_str());
  InitShlibImportFuncPtrs();
  // The pointer's value before binding is kept so that the check further down can show it was
  // replaced.
  auto stub = GEEXPORT_makeThing;
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 0);
  // The null result says nothing about binding; the counts below show that this call loaded and
  // installed the module.
  EXPECT_EQ(GEEXPORT_KvGFXFromData(KV_NULL), nullptr);
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 1);
  EXPECT_EQ(KvShlibInstallCount(KV_SHLIB_GRAPHICS), 1);
  ASSERT_NE(GEExpFuncPtrTbl, nullptr);
  const auto* table = static_cast<const KvShlibEntry*>(GEExpFuncPtrTbl);
  // Looks a name up in the module's own table, walking to the null name at its end. A name the
  // table lacks gives null.
  auto entry = [&](const char* name) -> void* {
    for (const KvShlibEntry* e = table; e->name; ++e)
      if (std::strcmp(e->name, name) == 0) return e->function;
    return nullptr;
  };
  // makeThing itself has not been called: one call through another pointer rebinds the module's
  // other pointers as well.
  EXPECT_NE(GEEXPORT_makeThing, stub);
  EXPECT_EQ(reinterpret_cast<void*>(GEEXPORT_makeThing), entry("makeThing"));
  EXPECT_EQ(reinterpret_cast<void*>(GEEXPORT_tAddToGroup), entry("tAddToGroup"));
  EXPECT_EQ(reinterpret_cast<void*>(GEEXPORT_gloc), entry("gloc"));
  GEEXPORT_KvGFXFromData(KV_NULL);
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_GRAPHICS), 1) << "a bound module is not loaded again";
  // Binding again leaves the bound pointers.
  InitShlibImportFuncPtrs_GE();
  EXPECT_EQ(reinterpret_cast<void*>(GEEXPORT_makeThing), entry("makeThing"));
}

TEST(WpImports, MissingModulesAnswerZeroAndAreAskedForAgain) {
  // A module stays loaded for the life of the process: this needs a process that
  // never loaded it (ctest runs each test in one of its own).
  if (KvShlibLoadCount(KV_SHLIB_GRAPHICS) > 0) GTEST_SKIP() << "the graphics module was loaded before";
  KvSetShlibPath(KV_SHLIB_GRAPHICS, "/nonexistent/libgraphics.so");
  KvSetShlibPath(KV_SHLIB_LINGU, "/nonexistent/lingu");
  InitShlibImportFuncPtrs();
  const auto makeStub = GEEXPORT_makeThing;
  // The second round shows that a failed load is not a lasting state: the calls answer zero again
  // instead of failing differently.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(GEEXPORT_makeThing(nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(GEEXPORT_tAddToGroup(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(PROXEXPORT_pub_token(), nullptr);
    EXPECT_EQ(PROXEXPORT_tokinit(nullptr, 0), 0);
  }
  // A failed load leaves the pointer on its stub, and that is what lets a later call try again.
  EXPECT_EQ(GEEXPORT_makeThing, makeStub);
  EXPECT_EQ(GEExpFuncPtrTbl, nullptr);
  EXPECT_EQ(PROXExpFuncPtrTbl, nullptr);
  // Once the library is there the next call binds it.
  KvSetShlibPath(KV_SHLIB_LINGU, nullptr);
  EXPECT_NE(PROXEXPORT_pub_token(), nullptr);
  EXPECT_NE(PROXExpFuncPtrTbl, nullptr);
  // The attempts with the nonexistent path are not counted; only the load that succeeded is.
  EXPECT_EQ(KvShlibLoadCount(KV_SHLIB_LINGU), 1);
  EXPECT_EQ(PROXEXPORT_pub_sahypref(0x34), 4);
}

// ---- tasks in this process -------------------------------------------------------------

int startTask(int32_t kind, const char* name) {
  // Task 0 is the host and has to exist before a task can be started under it. It is made on the
  // first call only, and later calls in the same process find it.
  KvTask host;
  host.name = "host";
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KvTask t;
  t.appKind = kind;
  t.name = name;
  return KvTaskStart(t, 0);
}

// Runs the word-processor task main with the arguments; its status. The task's
// instance is looked at by the probe, which runs in the task's idle moment.
std::function<void(WPX*)> gProbe;
int runWp(std::vector<std::string> args, std::function<void(WPX*)> probe = nullptr) {
  const int pid = startTask(KV_APP_WP, "WPthimble");
  // The idle hook below captures nothing, so the probe reaches it through this global. A run
  // without a probe stores an empty function, which the hook tests before calling.
  gProbe = std::move(probe);
  KvTaskIdleHook old = KvSetTaskIdleHook([](int p) {
    if (gProbe) gProbe(static_cast<WPX*>(KvGetTaskWPXData(p)));
  });
  args.insert(args.begin(), "WPthimble");
  // argv points into the strings of args, so the program name is inserted before this and args
  // must not change until the task main has returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The closing null pointer is in argv but not in the count, as for a C main.
  const int status = KvRunTaskMain(pid, WPthimble, int(argv.size() - 1), argv.data());
  // The former hook goes back before the task ends, so a task run later by other means does not
  // meet this probe.
  KvSetTaskIdleHook(old);
  KvTaskEnd(pid);
  return status;
}

// A directory for one test, removed with its contents when the object goes. The process number and
// the test's name keep tests apart, whether they share a process or run side by side. It can only
// be made inside a running test, since the name comes from the current test's record.
struct TempDir {
  std::string path;
  TempDir() {
    path = ::testing::TempDir() + "wpmod_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(path.c_str(), 0700);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name) const { return path + "/" + name; }
};


TEST(WpTaskMain, ProfileKeysOfTheModule) {
  TempDir d;
  struct Case {
    std::string lines;
    // The values expected after limiting: a cache size of 2 becomes 4, 5000 becomes 1000 and -7
    // becomes -1; an overlap of 0 becomes 3, 50 becomes 20, and without the key it is 1.
    int cache, overlap;
    // One byte for each colour part: "200,10" is 0xc8, 0x0a and a missing third part of 0. In the
    // last case the cell colour "9" gives only the first part, and the other two equal the 2 and 3
    // of the boundary colour "1:2:3".
    unsigned long boundary, cell;
  };
  const Case cases[] = {
      {"wpDsCacheSize: 2\nwpRequiredYOverlap: 0\n", 4, 3, 0x7f7f7f, 0x7f7f7f},
      {"wpDsCacheSize: 5000\nwpRequiredYOverlap: 50\nwpBoundaryColorPixel: 200,10\n", 1000, 20, 0xc80a00, 0x7f7f7f},
      {"wpDsCacheSize: -7\nwpBoundaryColorPixel: 1:2:3\nwpCellBoundaryColorPixel: 9\n", -1, 1, 0x010203, 0x090203},
  };
  for (const Case& c : cases) {
    // The settings outlive a task in this process. Without the reset the last case, which has no
    // overlap key, would start from the 20 of the case before it and not from the default.
    WpSettings() = WpModuleSettings{};
    std::istringstream lines(c.lines);
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);) {
      // The split is at the first colon followed by a space, so the colons inside a value such as
      // "1:2:3" stay in the value.
      const size_t colon = line.find(": ");
      keys.push_back(line.substr(0, colon));
      UPSetByName(keys.back().c_str(), line.substr(colon + 2).c_str());
    }
    EXPECT_EQ(runWp({"-B", "-c", d.file("new.kw")}), 0);
    EXPECT_EQ(WpSettings().cacheSize, c.cache) << c.lines;
    EXPECT_EQ(WpSettings().requiredGobYOverlap, c.overlap) << c.lines;
    EXPECT_EQ(WpSettings().boundaryPixel, c.boundary) << c.lines;
    EXPECT_EQ(WpSettings().cellBoundaryPixel, c.cell) << c.lines;
    // A null value takes the key out again; otherwise the next case and later tests in this
    // process would still read it.
    for (const std::string& k : keys) UPSetByName(k.c_str(), nullptr);
  }
}

TEST(WpTaskMain, CommandLineOptions) {
  TempDir d;
  WpStartInfo seen{};
  std::string path, printer;
  int copies = 0;
  bool batch = false;
  // Copies out what the checks need while the task is alive; the instance is not to be used after
  // runWp has returned.
  auto probe = [&](WPX* wp) {
    path = WpAppOf(wp).path;
    batch = WpAppOf(wp).batch;
  };
  // The window size given on the command line; the screen limits it.
  WpScreenWidth = 899;
  EXPECT_EQ(runWp({"-B", "-w12000", "-h2000", "-c", d.file("a.kw")}, [&](WPX* wp) { probe(wp); }), 0);
  EXPECT_EQ(path, d.file("a.kw"));
  EXPECT_TRUE(batch);
  // getStringArg: attached, next, next beginning with "-" (none).
  const char* argv[] = {"x", "-vdoc.kw", "-v", "other.kw", "-v", "-B", "-v"};
  int i = 1;
  // The 2 is the length of the option itself: "-vdoc.kw" yields what follows those two characters.
  EXPECT_STREQ(getStringArg(2, 7, const_cast<char**>(argv), &i), "doc.kw");
  i = 2;
  EXPECT_STREQ(getStringArg(2, 7, const_cast<char**>(argv), &i), "other.kw");
  // The index now stands on the value it took, so a caller's loop that steps on goes to the next
  // option.
  EXPECT_EQ(i, 3);
  i = 4;
  EXPECT_EQ(getStringArg(2, 7, const_cast<char**>(argv), &i), nullptr);
  // The index stays on the "-v", so the following "-B" is still read as an option of its own.
  EXPECT_EQ(i, 4);
  i = 6;
  EXPECT_EQ(getStringArg(2, 7, const_cast<char**>(argv), &i), nullptr);
  // With nothing after the last "-v" the index ends at the argument count, where a loop over the
  // arguments stops.
  EXPECT_EQ(i, 7);
  // Print sub-options: unknown ones skipped.
  WPX scratch{};
  // This instance lives on the stack and is not made by WpAllocGlobalStruct, so the fields that
  // mark it as an instance of task 0 are filled in by hand.
  scratch.magic = WPX_MAGIC;
  scratch.task = 0;
  WpStartInfo info{};
  // Both forms of value occur: "lp1" and "2" are words of their own, while "-fileout.ps" carries
  // "out.ps" attached. The unknown "-x" stands between them to show that reading goes on after it.
  const char* print[] = {"x", "-P", "-printer", "lp1", "-copies", "2", "-x", "-fileout.ps"};
  WpReadCommandLine(&scratch, 8, const_cast<char**>(print), &info);
  ASSERT_NE(info.printRequest, nullptr);
  EXPECT_EQ(info.printRequest->printer, "lp1");
  EXPECT_EQ(info.printRequest->copies, 2);
  EXPECT_EQ(info.printRequest->outputFile, "out.ps");
  EXPECT_EQ(info.printJob, 1);
  // No "-B" was given: a print request makes the run a batch run by itself.
  EXPECT_TRUE(WpAppOf(&scratch).batch);
  EXPECT_TRUE(WpAppOf(&scratch).readFromFile);
  // The request is freed first because the call still takes the instance, whose application record
  // goes on the next line.
  WpCleanAndFreePrintInfo(&scratch, info.printRequest);
  delete scratch.app;
  (void)seen;
  (void)printer;
  (void)copies;
  // The screen width is global to the process, so the later tests need their usual value back.
  WpScreenWidth = 1280;
}

TEST(WpTaskMain, WindowGeometryAndScreenLimit) {
  struct Case {
    int screenW, profileW, width;
  };
  // A width of 12000 fits a screen of 900 exactly, as 900 * 40 / 3 = 12000. At 899 the same
  // formula gives 11986.67, rounded to 11987. Without a profile entry the width is 9500, which is
  // under the limit for 1280.
  for (Case c : {Case{900, 12000, 12000}, Case{899, 12000, 11987}, Case{1280, 0, 9500}}) {
    // Each start-up on an instance of its own, as a task makes it.
    WPX* wp = WpAllocGlobalStuct(0, 0);
    WpStartInfo info{};
    WpScreenWidth = c.screenW;
    // The third number of the entry is the width. Both the entry and the screen width must be in
    // place before WpCommonInit, which works out the window from them.
    UPSetByName("5276", c.profileW ? ("0 0 " + std::to_string(c.profileW) + " 2000").c_str() : nullptr);
    WpCommonInit(wp, &info);
    EXPECT_EQ(info.width, c.width) << c.screenW;
    WpFreeGlobalStruct(wp);
  }
  UPSetByName("5276", nullptr);
  WpScreenWidth = 1280;
}

TEST(WpTaskMain, IllegalOptionsEndTheTaskWithTheirTexts) {
  for (const char* opt : {"-F", "-i"}) {
    EXPECT_EQ(runWp({"-B", opt}), 1);
    // The exit text is read after runWp has already ended the task, so it has to be kept beyond
    // the task's life.
    EXPECT_NE(KvLastTaskExitData().text.find(std::string("Illegal option ") + opt + ". Use -P instead."),
              std::string::npos);
  }
}

TEST(WpStartUp, NewDocumentAccessAndTheRealPathVariable) {
  TempDir d;
  // A missing path: a new document whose access words come from the creation mask.
  const mode_t old = umask(027);
  int group = -1, other = -1;
  bool fromFile = true;
  EXPECT_EQ(runWp({"-B", "-v", d.file("new.kw")}, [&](WPX* wp) {
              group = WpAppOf(wp).groupAccess;
              other = WpAppOf(wp).otherAccess;
              fromFile = WpAppOf(wp).readFromFile;
            }),
            0);
  umask(old);
  EXPECT_EQ(group, 1);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(fromFile);
  EXPECT_FALSE(std::filesystem::exists(d.file("new.kw"))) << "a batch run writes no new file";
  // "PathNameReal$" names the path the document stands for: a batch run takes it as
  // the document's path and leaves the file it read alone.
  const std::string doc = d.file("real.kw");
  {
    // This instance belongs to no running task main; it only serves to write a small document that
    // carries the variable.
    WPX* w = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    WpMinimumDoc(w, &info);
    KelData real = KvMakeStrData(-1, d.file("stands-for.kw").c_str());
    WpSetDocVar(w, "PathNameReal$", real);
    // Setting the variable does not take the value over, so it is freed here.
    KvFreeData(real);
    std::string message;
    ASSERT_EQ(WpWriteWpDoc2(w, &info.file, doc.c_str(), 0, false, &message), 0) << message;
    WpFreeGlobalStruct(w);
  }
  // The bytes are kept to compare after the run, which shows that the file was not even rewritten
  // with changes.
  std::ifstream in(doc);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  std::string path;
  EXPECT_EQ(runWp({"-B", "-v", doc}, [&](WPX* wp) {
              path = WpAppOf(wp).path;
              fromFile = WpAppOf(wp).readFromFile;
            }),
            0);
  EXPECT_EQ(path, d.file("stands-for.kw"));
  // The document was read from a file, but not from the path it now has, so it does not count as
  // read from its file.
  EXPECT_FALSE(fromFile);
  std::ifstream again(doc);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  EXPECT_FALSE(std::filesystem::exists(d.file("stands-for.kw")));
}

// ---- the links service ---------------------------------------------------------------

TEST(WpLinksService, AnswersOnlyThroughARegisteredHandle) {
  TempDir d;
  // A new document has no links; the answer word is set by the service.
  int32_t answer = 77;
  // The number ties together the address of the answer word and the kind of request it may serve.
  // The command line carries only this number, so the word must stay alive until the handle is
  // unregistered.
  const int32_t handle = KvRegisterTaskHandle(&answer, WP_HANDLE_LINKS_ANSWER);
  ASSERT_GT(handle, 0);
  bool shown = false;
  EXPECT_EQ(runWp({"-c", d.file("x.kw"), "-l", "-hasLinks", std::to_string(handle)}, [&](WPX*) { shown = true; }), 0);
  // Starting from 77, a 0 can only have been written by the service; in the refusals below, an
  // unchanged 77 shows that nothing was written.
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(shown) << "a links-service task ends after answering";
  // An address, an unregistered number or a handle of another kind is refused.
  const std::string address = std::to_string(reinterpret_cast<intptr_t>(&answer));
  // The address and 999999 are well-formed numbers that were never registered; "12abc" is not a
  // number as a whole.
  for (const std::string& bad : {address, std::string("999999"), std::string("12abc")}) {
    answer = 77;
    EXPECT_EQ(runWp({"-c", d.file("x.kw"), "-l", "-hasLinks", bad}), 4135) << bad;
    EXPECT_EQ(answer, 77);
  }
  // The handle is still registered here, but for the answer of "-hasLinks", so another request may
  // not use it.
  EXPECT_EQ(runWp({"-c", d.file("x.kw"), "-l", "-getLinks", std::to_string(handle)}), 4135);
  KvUnregisterTaskHandle(handle);
  // The same number that worked above is refused once its registration is gone.
  EXPECT_EQ(runWp({"-c", d.file("x.kw"), "-l", "-hasLinks", std::to_string(handle)}), 4135);
}

// ---- instances -----------------------------------------------------------------------

// The flow of a document's text: what the document holds, beside its variables.
std::string flowOf(const std::string& doc) {
  // The result includes the opening tag and stops before the closing one. A text that lacks either
  // tag gives an empty string, so a comparison of two flows also needs a check that they are not
  // empty.
  const size_t a = doc.find("<start_flow>"), b = doc.find("<end_flow>");
  return a == std::string::npos || b == std::string::npos ? "" : doc.substr(a, b - a);
}

// The array takes its elements over and call() frees it. A string that is needed afterwards
// therefore goes in as a KvCopyData copy.
KelData args(std::initializer_list<KelData> values) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData v : values) a = KvAddDataToArray(a, i++, v);
  return a;
}

// Calls a handler as the interpreter does: 0 with its value, or the macro error.
int call(int (*h)(KelData), KelData a, KelData* result = nullptr, std::string* text = nullptr) {
  // Handlers hand their value back through this global, not through their return value. It is
  // cleared before the call so that a handler that sets nothing yields null.
  KelRetData = KV_NULL;
  int code = 0;
  try {
    h(a);
  } catch (const KelMacroError& e) {
    code = e.code;
    if (text) *text = e.text;
  }
  // The arguments are freed whether the handler returned or raised a macro error.
  KvFreeData(a);
  // A caller that passes result becomes the owner of the value; without one it is freed here.
  if (result)
    *result = KelRetData;
  else
    KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  return code;
}

TEST(WpInstances, IdsOwnInstanceBufferRoundTripAndErrors) {
  KvServeHostTempFiles();
  std::vector<int32_t> ids;
  int32_t ownUid = 0;
  KelData bufferText = KV_NULL;
  std::string error;
  // The handlers act for the current task, so they are called from the probe, while that task is
  // alive. An ASSERT in here leaves only the probe, not the test.
  auto probe = [&](WPX* own) {
    ownUid = own->uid;
    KelData v;
    // Ids are never reused, also after a free.
    ASSERT_EQ(call(KelbCreateWpInstance, KvMakeArray(0), &v), 0);
    ids.push_back(KvIntFromDataPtr(v));
    ASSERT_EQ(call(KelbDestroyWpInstance, args({v})), 0);
    ASSERT_EQ(call(KelbCreateWpInstance, KvMakeArray(0), &v), 0);
    ids.push_back(KvIntFromDataPtr(v));
    // The task's own instance is left alone by destroy.
    EXPECT_EQ(call(KelbDestroyWpInstance, args({KvMakeIntData(own->uid)})), 0);
    // 0 means the id was found, so the instance survived the destroy call even though that call
    // reported no error.
    EXPECT_EQ(WpRetrieveWPX(own->uid, nullptr, nullptr), 0);
    // Loading into a Dedir task fails.
    EXPECT_EQ(call(KelbLoadWpInstance, args({v, KvMakeIntData(TaskInfo(THIMpid())->uid)})), 4135);
    // The own document as a buffer, read into the second instance: the same text.
    KelData text;
    ASSERT_EQ(call(KelbWriteWpInstanceBuffer, args({KvMakeIntData(own->uid)}), &text), 0);
    ASSERT_TRUE(KvIsString(text));
    KelData status;
    ASSERT_EQ(call(KelbReadWpInstanceBuffer, args({v, KvCopyData(text)}), &status), 0);
    EXPECT_EQ(KvIntFromDataPtr(status), 0);
    KelData again;
    ASSERT_EQ(call(KelbWriteWpInstanceBuffer, args({v}), &again), 0);
    // Only the flows are compared, since the variables of two instances may differ.
    EXPECT_EQ(flowOf(KvStrPtrFromDataPtr(again)), flowOf(KvStrPtrFromDataPtr(text)));
    EXPECT_FALSE(flowOf(KvStrPtrFromDataPtr(text)).empty());
    // The string is handed out of the probe and freed at the end of the test.
    bufferText = text;
    KvFreeData(again);
    // Measuring a document with text: the units record and a shown part.
    const std::string textDoc =
        "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4 changeBarPos:0>\n"
        "<start_styles>\n<style \"Normal\" no-pageBreak no-keepWith no-block justifyLeft firstIndent:0 leftIndent:0 "
        "rightIndent:0 lineSpacingMode2:6 lineSpacingCountHeight:1000 lineSpacingSep:0 preParaSpacing:0 "
        "postParaSpacing:0 level:0 hyphZone:750 hyphMinFrag:2 no-bold no-italic hyphenate color:\"Black\" "
        "face:\"Times\" size:12 position:0 >\n<end_styles>\n<start_flow>\n<text \"Measured text\">\n<para \"Normal\">\n"
        "<section  next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
        "bottomMargin:1440 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n<end_flow>\n<start_vars>\n"
        "<end_vars>\n<end_document>\n*END RIVAD\n";
    ASSERT_EQ(call(KelbReadWpInstanceBuffer, args({v, KvMakeStrData(-1, textDoc.c_str())}), &status), 0);
    ASSERT_EQ(KvIntFromDataPtr(status), 0);
    // The view of the first paragraph (object kind 5, number 1).
    KelData view = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, KV_NULL), 1, KV_NULL), 2, 5), 3, 0), 4, 1);
    KelData object = wpPackageInsetObject(v, view, KV_NULL);
    KvFreeData(view);
    EXPECT_EQ(KvIntFromArray(object, 0), 1);
    // Both arrays are filled by the measuring call and belong to the caller, which frees them
    // below.
    KelData units = KV_NULL, coords = KV_NULL;
    EXPECT_EQ(wpMeasureInsetObjectCoords(object, &units, &coords), 0);
    {
      EXPECT_EQ(KvIntFromArray(units, 0), 1000);
      EXPECT_EQ(KvIntFromArray(units, 1), 1);
      EXPECT_EQ(KvIntFromArray(units, 2), 0);
      EXPECT_STREQ(KvStrPtrFromArray(units, 3), "mils");
      // Only the sign is checked, as the size of the text depends on the font metrics.
      EXPECT_GT(KvIntFromArray(coords, 2), 0);
      EXPECT_GT(KvIntFromArray(coords, 3), 0);
    }
    KvFreeData(units);
    KvFreeData(coords);
    KvFreeData(object);
    // A buffer that is no Dedir document: the read error, the old path kept.
    WPX* second = nullptr;
    ASSERT_EQ(WpRetrieveWPX(KvIntFromDataPtr(v), nullptr, &second), 0);
    WpAppOf(second).path = "before.kw";
    const char* broken = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:";
    // A document that does not parse is no macro error: the call returns 0 and the failure is in
    // its value. Bad arguments, further down, raise an error instead.
    ASSERT_EQ(call(KelbReadWpInstanceBuffer, args({v, KvMakeStrData(-1, broken)}), &status), 0);
    EXPECT_NE(KvIntFromDataPtr(status), 0);
    EXPECT_EQ(WpAppOf(second).path, "before.kw");
    // Bad arguments.
    EXPECT_EQ(call(KelbReadWpInstanceBuffer, args({v, KvMakeIntData(3)}), nullptr, &error), 4135);
    EXPECT_EQ(error, "Bad buffer");
    EXPECT_EQ(call(KelbReadWpInstanceFile, args({KvMakeIntData(9999), KvMakeStrData(-1, "x")}), nullptr, &error), 4135);
    EXPECT_EQ(error, "Bad uid");
    // A file that cannot be read: its error with the path.
    EXPECT_EQ(call(KelbReadWpInstanceFile, args({v, KvMakeStrData(-1, "/nonexistent/doc.kw")}), nullptr, &error),
              10254);
    KvFreeData(v);
  };
  ASSERT_EQ(runWp({"-B", "-c", "/nonexistent-dir/none.kw"}, probe), 0);
  // Guards the indexing below in case the probe was left early by a failed ASSERT.
  ASSERT_EQ(ids.size(), 2u);
  // The first instance was destroyed before the second was made, so a reused number would show
  // here as equal ids.
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_GT(ids[0], ownUid);
  // The secondary instance went with its task.
  EXPECT_NE(WpRetrieveWPX(ids[1], nullptr, nullptr), 0);
  EXPECT_NE(WpRetrieveWPX(ownUid, nullptr, nullptr), 0);
  KvFreeData(bufferText);
}

// ---- requests of macro tasks ----------------------------------------------------------

TEST(WpRequests, PasteTextUnknownCodesAndTheEndRequest) {
  KelData args3 = KvMakeArray(0);
  args3 = KvAddStrToArray(args3, 0, "a");
  args3 = KvAddStrToArray(args3, 1, "");
  args3 = KvAddStrToArray(args3, 2, "bc");
  std::string paste;
  int unknown = 0;
  bool answeredFirst = false;
  const int status = runWp({"-B", "-c", "/nonexistent-dir/none.kw"}, [&](WPX* wp) {
    // The data must be set before the talk call, which picks up both the request code and the
    // data.
    KvSetKelMsgData(args3);
    KvSetKelIpc(2286);
    WpTalkToKel(wp);
    paste = WpAppOf(wp).pasteText;
    KvSetKelIpc(4321);
    WpTalkToKel(wp);
    // An unknown code is answered with an error reply and raises nothing. The 0 stands for any
    // other kind of reply.
    unknown = KvLastKelReply().kind == KvKelReply::kError ? KvLastKelReply().code : 0;
    // A view-only document refuses the overwrite paste.
    wp->viewOnly = true;
    try {
      KvSetKelMsgData(KvMakeArray(0));
      KvSetKelIpc(2286);
      WpTalkToKel(wp);
      // Reached only if the paste returned normally.
      ADD_FAILURE() << "no error";
    } catch (const KelMacroError& e) {
      EXPECT_EQ(e.code, 19480);
      EXPECT_EQ(e.text, "WP_PASTE_OVERWRITE@");
    }
    wp->viewOnly = false;
    // Clears the error reply of the unknown code, so that the reply seen by the sentinel can only
    // come from the end request.
    KvClearKelReply();
    KvSetKelIpc(2237);
    // The end request does not return, so nothing after it could look at the reply. The destructor
    // runs while the stack is unwound and records that a data reply had been given before the task
    // left.
    struct Sentinel {
      bool* flag;
      ~Sentinel() { *flag = KvLastKelReply().kind == KvKelReply::kData; }
    } s{&answeredFirst};
    WpTalkToKel(wp);
    ADD_FAILURE() << "2237 ends the task";
  });
  EXPECT_EQ(status, 0);
  // Each string that is not empty is followed by a null byte and one more ends the list: a, 0, b,
  // c, 0, 0. The length is given because the bytes contain nulls.
  EXPECT_EQ(paste, std::string("a\0bc\0\0", 6));
  EXPECT_EQ(unknown, 4124);
  EXPECT_TRUE(answeredFirst);
}

TEST(WpPackages, SixteenInOrderWithTheInstanceNatives) {
  // Other code in the process may have installed packages already, so positions are counted from
  // here.
  const size_t before = KelInstalledPackages().size();
  WPKelInstall();
  const auto& p = KelInstalledPackages();
  ASSERT_EQ(p.size(), before + 16);
  EXPECT_STREQ(p[before].name, "wplib");
  EXPECT_STREQ(p[before + 14].name, "wpxlib");
  EXPECT_STREQ(p[before + 15].name, "wpfilters");
  EXPECT_NE(KelFindPackageMacro("WPX_READ_FILE$"), nullptr);
  EXPECT_NE(KelFindPackageMacro("wp_initialize_doc$"), nullptr);
  uintptr_t r = 0;
  // The name was found in lower case above and is called in upper case here: letter case does not
  // matter in the lookup.
  EXPECT_EQ(KelCallByName("WP_INITIALIZE_DOC$", &r, 0), 0);
  const int first = WPKelMacroId(0);
  EXPECT_GT(first, 0);
  // The ids of the module's macros run without gaps, so an id is the first one plus the index.
  EXPECT_EQ(WPKelMacroId(5), first + 5);
}

}  // namespace

// ---- the view preferences --------------------------------------------------------------

TEST(WpStartUp, ViewOptionsComeFromTheNumberedPreferencesAndTheirChangesShow) {
  TempDir d;
  struct Entry {
    const char* number;
    const char* value;
  };
  const Entry entries[] = {{"7348", "1"}, {"7346", "1"}, {"7347", "0"}, {"7341", "0"},
                           {"7342", "1"}, {"7344", "1"}, {"7343", "0"}, {"7345", "0"}};
  // The entries are set before the task starts, because the view checked first is the one start-up
  // builds.
  for (const Entry& e : entries) UPSetByName(e.number, e.value);
  DsDisplay shown{};
  bool fieldMethods = true;
  int notices = -1, quietNotices = -1, hyphenation = -1, hyphenationNotices = -1;
  bool pageAfterApply = false;
  EXPECT_EQ(runWp({"-B", "-v", d.file("new.kw")},
                  [&](WPX* wp) {
                    // The probe may be called in more than one idle moment. The count is -1 until
                    // the first pass has set it, and later passes would disturb the results.
                    if (notices >= 0) return;
                    shown = *DsState(wp);
                    fieldMethods = wp->showFieldMethods;
                    // Changing a watched preference: a remote client is told the new view.
                    wp->remoteClient = true;
                    // The list is cleared before each step so that a count covers that step alone.
                    KvJavaClearNotices();
                    UPSetByName("7345", "1");
                    WpRereadPrefs(wp, 1);
                    pageAfterApply = DsState(wp)->pageBoundaries;
                    notices = 0;
                    // The comparison adds 1 for each notice numbered 613; other notices are not
                    // counted.
                    for (const KvJavaNotice& n : KvJavaNotices()) notices += n.number == 613;
                    // Re-reading unchanged preferences tells nobody anything.
                    KvJavaClearNotices();
                    WpRereadPrefs(wp, 1);
                    quietNotices = int(KvJavaNotices().size());
                    // A document hyphenated by its language follows the language's entry:
                    // a change re-lays the document and tells the client.
                    WpBead<EdDocumentStartBead>(wp, 1)->hyphMethod = 4;
                    // This read takes in the changed method first. With the list cleared after it,
                    // the next read reports only the change of entry 5330.
                    WpRereadPrefs(wp, 0);
                    KvJavaClearNotices();
                    UPSetByName("5330", "1");
                    WpRereadPrefs(wp, 1);
                    hyphenation = WpAppOf(wp).hyphenationMode;
                    hyphenationNotices = int(KvJavaNotices().size());
                    UPSetByName("5330", nullptr);
                    wp->remoteClient = false;
                    KvJavaClearNotices();
                  }),
            0);
  // Takes the entries out again for tests that run later in this process.
  for (const Entry& e : entries) UPSetByName(e.number, nullptr);
  EXPECT_TRUE(shown.pilcrows);
  EXPECT_TRUE(shown.breaks);
  EXPECT_FALSE(shown.fieldCodes);
  EXPECT_FALSE(fieldMethods);
  EXPECT_FALSE(shown.showAllBoundaries);
  EXPECT_TRUE(shown.cellBoundaries);
  EXPECT_TRUE(shown.hdrFtrBoundaries);
  EXPECT_FALSE(shown.frameBoundaries);
  EXPECT_FALSE(shown.pageBoundaries) << "the word processor's page boundaries follow entry 7345";
  EXPECT_TRUE(pageAfterApply);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(quietNotices, 0);
  // The entry's value "1" shows up as mode 2, so the number is not carried over as it stands.
  EXPECT_EQ(hyphenation, 2);
  EXPECT_EQ(hyphenationNotices, 1);
}
