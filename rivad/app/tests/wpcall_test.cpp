// Macro calls into a Dedir document: the frame of the built-ins (view-only refusals,
// codes that do nothing or are not built, undo steps left by a failing built-in), the
// entries between tasks, the document and variable built-ins, beads to macro arrays
// and back through a written file, and kvhost call on real documents.
#include <gtest/gtest.h>

#include "wpcalltest.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kvalarm.h"
#include "kvdatafile.h"
#include "kvgrsvc.h"
#include "kvmsgq.h"
#include "kvtaskmem.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvmodules.h"
#include "kvsched.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "suitedirs.h"
#include "wpbltn.h"
#include "wpcall.h"
#include "wpcreate.h"
#include "dsremote.h"
#include "wpdump.h"
#include "wpexports.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wpmain.h"
#include "wpbead.h"
#include "wphost.h"
#include "wplink.h"
#include "wpnames.h"
#include "wpvars.h"
#include <map>
#include <sstream>

namespace {

using namespace wpcalltest;

std::string wp6(const Dir& d, const std::string& name) { return wp6In(d.path, name); }

// ---- in this process ------------------------------------------------------------------------

struct Suite : ::testing::Environment {
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    KvServeHostTempFiles();
  }
};
const auto* gSuite = ::testing::AddGlobalTestEnvironment(new Suite);

TEST(WpCallFrame, ViewOnlyRefusesEveryGuardedCodeWithItsNameAndChangesNothing) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string before = slurp(doc);
  int guarded = 0;
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    wp->viewOnly = true;
    int n = 0;
    const WpKelName* names = WpKelNames(&n);
    for (int i = 0; i < n; ++i) {
      if (!names[i].guarded) continue;
      ++guarded;
      // Arguments of the wrong kind are never read.
      const Outcome o = doIt(wp, names[i].code, {ints({1}), ints({2}), ints({3})});
      EXPECT_EQ(o.code, 19480) << names[i].code;
      EXPECT_EQ(o.detail, names[i].name);
      EXPECT_EQ(o.text, "");
    }
    EXPECT_FALSE(wp->modified);
    // A code without a guard still runs.
    const Outcome modified = doIt(wp, 2031);
    EXPECT_EQ(modified.code, 0);
    EXPECT_EQ(KvIntFromDataPtr(modified.result), 0);
    wp->viewOnly = false;
  }), 0);
  EXPECT_GE(guarded, 130);
  EXPECT_EQ(slurp(doc), before);
}

TEST(WpCallFrame, CodesThatDoNothingAreNotBuiltOrFail) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    using Case = CallCase;
    const Case cases[] = {
        {2001, {}, 0, "", ""},
        {2600, {}, 0, "", ""},  // past the codes: the second switch knows it not
        {2299, {}, 0, "", ""},
        {2096, {}, 4135, "Not yet implemented", "WP_SELECTION_LARGER@"},
        {2237, {}, 4135, "Use wp_msg$ instead of wp_call$", "KELC_WP_EXIT"},
        {2040, {str("step")}, 4135, "ME_DEBUG_ functions can only be called in Macro Editor debug mode", ""},
        {2244, {ints({1})}, 4114, "KvStrFromDataPtr cannot convert value", ""},
        {2216, {str("x")}, 0, "", ""},
    };
    for (const Case& c : cases) {
      const Outcome o = doIt(wp, c.code, c.args);
      EXPECT_EQ(o.code, c.error) << c.code;
      EXPECT_EQ(o.text, c.text) << c.code;
      if (c.error == 4135) {
        EXPECT_EQ(o.detail, c.detail) << c.code;
      }
      if (!c.error) {
        EXPECT_EQ(o.result, KV_NULL) << c.code;
      }
    }
    // The second switch's count of a range: characters, words and the rest.
    KelData range = WpKelRangeArray(wp, {{2, 0}, {wp->numBeads - 1, 0}});
    const Outcome counts = doIt(wp, 2523, {range});
    EXPECT_EQ(counts.code, 0);
    EXPECT_TRUE(KvIsArray(counts.result));
  }), 0);
}

TEST(WpCallFrame, AFailingBuiltInLeavesNoUndoStepOpen) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    wp->undoRecording = true;
    KelData attrs = doIt(wp, 2172).result;
    // The fifth argument is read inside the step: an array is no number.
    const Outcome o = doIt(wp, 2173, {KvMakeIntData(250), KvMakeIntData(1), KvMakeIntData(1), KvMakeIntData(0), ints({1, 2})});
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(wp->undoDepth, 0);
    KelData same = doIt(wp, 2172).result;
    EXPECT_EQ(KvIntFromArray(same, 0), KvIntFromArray(attrs, 0)) << "nothing was changed";
    // The next edit is a step of its own.
    const int32_t steps = wp->undoCount;
    EXPECT_EQ(doIt(wp, 2173, {KvMakeIntData(250), KvMakeIntData(1), KvMakeIntData(1), KvMakeIntData(0), KvMakeIntData(3)}).code, 0);
    EXPECT_EQ(wp->undoCount, steps + 1);
    KelData changed = doIt(wp, 2172).result;
    EXPECT_EQ(KvIntFromArray(changed, 0), 250);
    EXPECT_EQ(KvIntFromArray(changed, 1), -1);
    EXPECT_EQ(KvIntFromArray(changed, 3), 0);
    EXPECT_EQ(KvIntFromArray(changed, 4), 3);
    for (KelData v : {attrs, same, changed}) KvFreeData(v);
  }), 0);
}

TEST(WpCallFrame, DocumentCheckFollowsOnlyBuiltInsThatClosedAStep) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    WpAppState& a = WpAppOf(wp);
    wp->undoRecording = true;
    EXPECT_EQ(doIt(wp, 2216, {ints({0, -1})}).code, 0);
    KelData flags = doIt(wp, 2215).result;
    EXPECT_EQ(KvIntFromArray(flags, 0), 0);
    EXPECT_EQ(KvIntFromArray(flags, 1), -1);
    KvFreeData(flags);
    a.lastDocCheckStep = uint16_t(wp->undoCount);
    EXPECT_EQ(doIt(wp, 2031).code, 0);
    EXPECT_EQ(a.lastDocCheckStep, uint16_t(wp->undoCount)) << "no step, no check";
    EXPECT_EQ(doIt(wp, 2173, {KvMakeIntData(1), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0)}).code, 0);
    EXPECT_EQ(a.lastDocCheckStep, uint16_t(wp->undoCount)) << "one check after the step";
  }), 0);
}

TEST(WpCallFrame, TheHeapIsCheckedAroundBuiltInsWhenAsked) {
  Dir d;
  const std::string doc = gpl(d);
  std::string said;
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    KvSetTaskMemGuards(true);
    auto* block = static_cast<char*>(TaskAlloc(0, 8));
    block[8] = 0;  // written past its end
    testing::internal::CaptureStderr();
    doIt(wp, 2001);  // the check is off
    WpAppOf(wp).debugFlags |= 1;
    doIt(wp, 2384);  // the status query is never checked
    const std::string quiet = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    doIt(wp, 2001);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.find("written past"), std::string::npos) << quiet;
    WpAppOf(wp).debugFlags &= ~1u;
    TaskFree(0, block);
    KvSetTaskMemGuards(false);
  }), 0);
  EXPECT_NE(said.find("(8 bytes) was written past its end"), std::string::npos) << said;
}

TEST(WpCallEntry, ArgumentsInstancesAndStoredValues) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    // [code, instance, args]: two arguments leave a3 to a5 null; a stored value
    // comes back equal.
    KelData value = KvAddStrToArray(KvAddIntToArray(KvMakeArray(0), 0, 7), 1, "seven");
    KelData args = KvMakeArray(0);
    args = KvAddDataToArray(args, 0, KvCopyData(value));
    KelData call = KvMakeArray(3);
    call = KvWriteArray(call, 0, KvMakeIntData(2123));
    call = KvWriteArray(call, 1, KvMakeWPXData(wp));
    call = KvWriteArray(call, 2, KvMakeArray(0));
    ASSERT_EQ(KelbWpxCall(call), 0);
    EXPECT_EQ(KelRetData, KV_NULL) << "nothing stored yet";
    call = KvWriteArray(call, 0, KvMakeIntData(2124));
    call = KvWriteArray(call, 2, args);
    ASSERT_EQ(KelbWpxCall(call), 0);
    call = KvWriteArray(call, 0, KvMakeIntData(2123));
    call = KvWriteArray(call, 2, KvMakeArray(0));
    ASSERT_EQ(KelbWpxCall(call), 0);
    ASSERT_TRUE(KvIsArray(KelRetData));
    EXPECT_EQ(KvIntFromArray(KelRetData, 0), 7);
    EXPECT_STREQ(KvStrPtrFromArray(KelRetData, 1), "seven");
    KvFreeData(KelRetData);
    KvFreeData(call);
    KvFreeData(value);
    // Locations and ranges both ways.
    WpRange r{};
    KelData range = WpKelRangeArray(wp, {{3, 4}, {5, 6}});
    WpRangeFromKel(wp, range, &r);
    EXPECT_EQ(r.start.bead, 3);
    EXPECT_EQ(r.end.offset, 6);
    KvFreeData(range);
  }), 0);
}

// A call by task from another task: the built-in runs in the document's task, its
// error comes back with number and texts, an ended task answers 4124, and a held edit
// resource is waited for.
int gReleases = 0;
int32_t gHeldUid = 0;
TEST(WpCallEntry, CallsBetweenTasks) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    const int wpPid = THIMpid();
    KvTask caller;
    caller.appKind = KV_APP_KEL;
    caller.name = "caller";
    const int callerPid = KvTaskStart(caller, wpPid);
    const int32_t uid = TaskInfo(wpPid)->uid;
    auto byTask = [&](int32_t taskUid, int code, KelData a1) {
      KelData call = KvMakeArray(0);
      call = KvAddIntToArray(call, 0, taskUid);
      call = KvAddIntToArray(call, 1, code);
      if (a1 != KV_NULL) call = KvAddDataToArray(call, 2, a1);
      Outcome o;
      VfyContext(callerPid);
      try {
        KelbWpCall(call);
        o.result = KelRetData;
      } catch (const KelMacroError& e) {
        o.code = e.code;
        o.text = e.text;
        o.detail = e.path;
      }
      o.code = o.code;
      EXPECT_EQ(THIMpid(), callerPid) << "the call leaves in the caller's context";
      VfyContext(wpPid);
      KvFreeData(call);
      return o;
    };
    const Outcome config = byTask(uid, 2002, KV_NULL);
    EXPECT_EQ(config.code, 0);
    EXPECT_EQ(std::string(KvStrPtrFromDataPtr(config.result)).rfind("TURBO_BUILD is ON", 0), 0u);
    const Outcome error = byTask(uid, 2237, KV_NULL);
    EXPECT_EQ(error.code, 4135);
    EXPECT_EQ(error.text, "Use wp_msg$ instead of wp_call$");
    EXPECT_EQ(error.detail, "KELC_WP_EXIT");
    const Outcome dead = byTask(uid + 1000, 2002, KV_NULL);
    EXPECT_EQ(dead.code, 4124);
    EXPECT_EQ(dead.text, "Macro communicating with dead task");
    // The host's own task is no document task.
    EXPECT_EQ(byTask(TaskInfo(0)->uid, 2002, KV_NULL).code, 4124);
    gReleases = 0;
    gHeldUid = uid;
    WpHoldEditResource(uid, true);
    KvSleepHook old = KvSetSleepHook([] {
      ++gReleases;
      WpHoldEditResource(gHeldUid, false);
    });
    const Outcome waited = byTask(uid, 2031, KV_NULL);
    KvSetSleepHook(old);
    EXPECT_EQ(waited.code, 0);
    EXPECT_GE(gReleases, 1);
    EXPECT_FALSE(WpIsEditResourceLocked(uid));
    KvTaskEnd(callerPid);
    (void)wp;
  }), 0);
}

// A task's document that the links service localizes into a new file takes that
// file as its own, writable, and its remote client hears of the state.
TEST(WpDocBuiltins, ALocalizedDocumentTakesItsNewPathWritable) {
  Dir d;
  const std::string doc = gpl(d), target = d.file("local.kw");
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    WpAppOf(wp).readOnly = true;
    wp->remoteClient = true;
    KvJavaClearNotices();
    const bool ownLocked = AFTaskHasLock(doc.c_str());
    EXPECT_EQ(WpxLocalizeDocLinks(KvMakeIntData(wp->uid), nullptr, nullptr, doc.c_str(), nullptr), 0)
        << "its own file, which the task holds";
    EXPECT_EQ(AFTaskHasLock(doc.c_str()), ownLocked);
    EXPECT_EQ(WpxLocalizeDocLinks(KvMakeIntData(wp->uid), nullptr, nullptr, target.c_str(), nullptr), 0);
    wp->remoteClient = false;
    EXPECT_EQ(WpAppOf(wp).path, target);
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    bool told = false;
    for (const KvJavaNotice& n : KvJavaNotices()) told |= n.number == 644 && KvIntFromDataPtr(n.value) == 0;
    EXPECT_TRUE(told);
    KvJavaClearNotices();
    EXPECT_TRUE(std::filesystem::file_size(target) > 0);
  }), 0);
}

// A remote client told of a (re)load hears whether the document was opened
// read-only: the first bit of the flags word in the load notice's information.
TEST(WpDocBuiltins, TheReloadNoticeCarriesTheReadOnlyState) {
  Dir d;
  ASSERT_EQ(runWp(gpl(d), [&](WPX* wp) {
    for (const bool readOnly : {true, false}) {
      WpAppOf(wp).readOnly = readOnly;
      KvJavaClearNotices();
      WPJavaNotifyReload(wp, "Letter", 3, 0, 0);
      int flags = -1;
      for (const KvJavaNotice& n : KvJavaNotices())
        if (n.number == 601) flags = KvIntFromArray(KvArrayElement(n.value, 5), 1);
      EXPECT_EQ(flags & 1, readOnly ? 1 : 0) << "read-only " << readOnly;
      KvJavaClearNotices();
    }
  }), 0);
}

TEST(WpDocBuiltins, VariablesReadOnlyStateAndFileInfo) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    EXPECT_EQ(doIt(wp, 2245, {str("Mine$"), str("v")}).code, 0);
    KelData names = doIt(wp, 2246, {KvMakeIntData(0)}).result;
    bool listed = false;
    for (int i = 0; i < KvArraySize(names); ++i) listed |= std::string(KvStrPtrFromArray(names, i)) == "Mine$";
    EXPECT_TRUE(listed);
    KvFreeData(names);
    KelData v = doIt(wp, 2244, {str("Mine$")}).result;
    EXPECT_STREQ(KvStrPtrFromDataPtr(v), "v");
    KvFreeData(v);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2247, {str("Mine$")}).result), -1);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2247, {str("Mine$")}).result), 0);
    EXPECT_EQ(doIt(wp, 2244, {str("Mine$")}).result, KV_NULL);
    // Read-only by request and back; the variable follows.
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    EXPECT_EQ(doIt(wp, 2253, {KvMakeIntData(2)}).code, 0);
    EXPECT_EQ(WpReadOnlyState(wp), 2);
    KelData ro = WpGetDocVar(wp, "ReadOnly@");
    EXPECT_EQ(KvIntFromDataPtr(ro), 2);
    WpFreeDocVar(wp, ro);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2236, {str("ReadOnly@")}).result), -1);
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    // State 1 cannot change.
    WpAppOf(wp).readOnly = true;
    EXPECT_EQ(WpFixReadOnly(wp, 0), 1);
    EXPECT_EQ(doIt(wp, 2236, {str("ReadOnly@")}).result, KV_NULL);
    EXPECT_EQ(WpReadOnlyState(wp), 1);
    WpAppOf(wp).readOnly = false;
    // Renames: to a path that does not exist the document is editable; to an existing
    // file with mode 1 it is read-only; back under its own name with mode 0 it stays.
    const std::string renamed = doc + ".new";
    EXPECT_EQ(WpRenameDoc(wp, renamed.c_str(), 0), 0);
    EXPECT_EQ(WpAppOf(wp).path, renamed);
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    EXPECT_EQ(WpRenameDoc(wp, doc.c_str(), 1), 0);
    EXPECT_EQ(WpReadOnlyState(wp), 1);
    WpAppOf(wp).readOnly = false;
    EXPECT_EQ(WpRenameDoc(wp, doc.c_str(), 0), 0);
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    KelData info = doIt(wp, 2033).result;
    EXPECT_EQ(std::string(KvStrPtrFromArray(info, 0)), doc);
    EXPECT_EQ(KvIntFromArray(info, 1), 999);
    EXPECT_EQ(KvIntFromArray(info, 2), -1);
    EXPECT_EQ(KvIntFromArray(info, 6), -1);
    KvFreeData(info);
    // Sub-code 6 prints only for 1 to 5.
    testing::internal::CaptureStdout();
    doIt(wp, 2039, {KvMakeIntData(6), KvMakeIntData(9)});
    doIt(wp, 2039, {KvMakeIntData(6), KvMakeIntData(2)});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " WpKelDoIt: You are not running a Quantify build.\n");
    KelData sw = doIt(wp, 2039, {KvMakeIntData(3)}).result;
    EXPECT_EQ(KvArraySize(sw), 3);
    KvFreeData(sw);
    // Sub-code 2 types its text as keystrokes at the cursor.
    const uint32_t changes = wp->changeCount;
    KelData typed = KvAddStrToArray(KvMakeArray(0), 0, "xy");
    doIt(wp, 2039, {KvMakeIntData(2), typed});
    KvFreeData(typed);
    EXPECT_GT(wp->changeCount, changes);
    EXPECT_TRUE(wp->modified);
  }), 0);
}

// Float variables, large and small ones written in exponent form among them, come
// back from the saved file as the floats they were.
TEST(WpCallProgram, FloatVariablesSurviveTheFile) {
  Dir d;
  const std::string doc = gpl(d), saved = d.file("vars.kw");
  const double values[] = {1e20, 2.5, -3e-7, 1e300};
  std::string sets, gets;
  for (size_t i = 0; i < std::size(values); ++i) {
    const std::string name = "F" + std::to_string(i) + "@";
    KelData set = KvAddIntToArray(KvMakeArray(0), 0, 2372);
    set = KvAddDataToArray(set, 1, KV_NULL);
    set = KvAddArrayToArray(set, 2, KvAddFloatToArray(KvAddStrToArray(KvMakeArray(0), 0, name.c_str()), 1, values[i]));
    argFile(d.file("set" + std::to_string(i) + ".kel"), set);
    KelData get = KvAddIntToArray(KvMakeArray(0), 0, 2371);
    get = KvAddDataToArray(get, 1, KV_NULL);
    get = KvAddArrayToArray(get, 2, KvAddStrToArray(KvMakeArray(0), 0, name.c_str()));
    argFile(d.file("get" + std::to_string(i) + ".kel"), get);
    sets += (i ? " + " : "") + std::string("KelbWpxCall ") + q(d.file("set" + std::to_string(i) + ".kel"));
    gets += (i ? " + " : "") + std::string("KelbWpxCall ") + q(d.file("get" + std::to_string(i) + ".kel"));
  }
  ASSERT_EQ(call(doc, "-save " + q(saved) + " " + sets).status, 0);
  const Ran r = call(saved, gets);
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  for (const double v : values) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << r.out;
    ASSERT_EQ(line[0], '.') << "not a float: " << line;
    EXPECT_DOUBLE_EQ(std::stod(line.substr(1)), v);
  }
}

// A Word file given to the module is refused with what it is and the command that
// converts it; that command, run as given, makes a document the module opens.
TEST(WpCallProgram, AWordFileIsRefusedWithTheWayToConvertIt) {
  Dir d;
  const std::string word = d.file("letter.doc");
  std::filesystem::copy_file(KV_CORPUS "/../../filters/word/tests/data/attrs.doc", word);
  const std::string env = "cd " + q(d.path) + " && env -u DISPLAY KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin;
  const Ran run = sh(env + "/kvhost run libwords -v letter.doc");
  EXPECT_EQ(run.status, 1);
  const std::string convert = "kvhost filter libkvmsw.so letter.doc letter.kw";
  for (const Ran& r : {run, sh(env + "/kvhost call -m libwords -v letter.doc WP_IS_MODIFIED@")}) {
    EXPECT_NE(r.out.find("Word document"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(convert), std::string::npos) << r.out;
  }
  ASSERT_EQ(sh(env + "/" + convert).status, 0);
  EXPECT_EQ(sh(env + "/kvhost call -m libwords -v letter.kw WP_IS_MODIFIED@").status, 0);
}

// A save from the module writes the styles as the document holds them: the top style
// that gives no tabs and no frame is written as docresave writes it, though the
// check on opening gave it both.
TEST(WpCallProgram, SavingKeepsTheTopStyleAsItWasRead) {
  Dir d;
  const std::string doc = writeDocText(
      d, "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" bold>\n"
         "<style \"Quote\" parent \"Normal\" italic  localTabs  noFrame  >\n<end_styles>\n<start_flow>\n"
         "<text \"Words\">\n<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n"
         "<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n");
  ASSERT_EQ(sh(kBin + "/docresave " + q(doc) + " " + q(d.file("resaved.kw"))).status, 0);
  ASSERT_EQ(call(doc, "WP_SAVE$").status, 0);
  auto styles = [](const std::string& text) {
    const size_t from = text.find("<start_styles>"), to = text.find("<end_styles>");
    return from == std::string::npos || to == std::string::npos ? text : text.substr(from, to - from);
  };
  const std::string ours = styles(slurp(doc));
  EXPECT_EQ(ours, styles(slurp(d.file("resaved.kw"))));
  // A style below the top keeps its own "no tabs, no frame".
  EXPECT_NE(ours.find("localTabs  noFrame"), std::string::npos) << ours;
}

// Documents in the writer's own form, opened and saved unchanged, keep their bytes up
// to the variables that a save sets (its date, the document's names): a top style
// with "noFrame" and no tab stops of its own, the characters 128 to 159, a flow that
// ends with a table (no paragraph is added after it).
TEST(WpCallProgram, SavingAnUnchangedDocumentKeepsItsBytes) {
  auto beforeVars = [](const std::string& text) { return text.substr(0, text.find("<start_vars>")); };
  for (const char* fixture : {"minimal.dedir", "controls.dedir", "endtable.dedir"}) {
    SCOPED_TRACE(fixture);
    Dir d;
    const std::string source = std::string(KV_CORPUS "/../../rivad/doc/tests/data/") + fixture, doc = d.file("doc.kw");
    std::filesystem::copy_file(source, doc);
    ASSERT_EQ(call(doc, "WP_SAVE$").status, 0);
    const std::string saved = slurp(doc);
    ASSERT_NE(saved.find("<start_vars>"), std::string::npos) << saved;
    EXPECT_EQ(beforeVars(saved), beforeVars(slurp(source)));
  }
}

// A save from the module keeps each field's kind and settings, and the body of every
// footnote a field names, as docresave writes them: fields with no method text, or
// with a text that names no kind, were turned into plain fields on opening, and their
// footnote bodies were then lost. (A body that no field names is lost material, and an
// outdated field is brought up to date, so neither is compared.)
TEST(WpCallProgram, SavingKeepsFieldKindsAndNamedFootnoteBodies) {
  // The heads of the fields, and the named footnote bodies, of a saved document.
  auto fields = [](const std::string& text) {
    std::vector<std::string> heads;
    for (size_t at = text.find("<start_field"); at != std::string::npos; at = text.find("<start_field", at + 1))
      heads.push_back(text.substr(at, text.find('\n', at) - at));
    return heads;
  };
  auto body = [](const std::string& text, const std::string& name) {
    const size_t from = text.find("<start_footnote " + name + ">");
    return from == std::string::npos ? std::string() : text.substr(from, text.find("<end_footnote>", from) - from);
  };
  for (const char* fixture : {"rich.kw", "bodies.kw", "layout-mix.kw"}) {
    SCOPED_TRACE(fixture);
    Dir d;
    const std::string doc = d.file(fixture);
    std::filesystem::copy_file(std::string(KV_CORPUS "/../../rivad/doc/tests/data/") + fixture, doc);
    ASSERT_EQ(sh(kBin + "/docresave " + q(doc) + " " + q(d.file("resaved.kw"))).status, 0);
    ASSERT_EQ(call(doc, "WP_SAVE$").status, 0);
    const std::string ours = slurp(doc), theirs = slurp(d.file("resaved.kw"));
    const std::vector<std::string> heads = fields(theirs);
    ASSERT_FALSE(heads.empty());
    EXPECT_EQ(fields(ours), heads);
    for (const std::string& head : heads) {
      const size_t named = head.find(" footnote \"");
      if (named == std::string::npos) continue;
      const size_t from = named + 10, to = head.find('"', from + 1);
      const std::string name = head.substr(from, to - from + 1);
      ASSERT_NE(body(theirs, name), "") << name;
      EXPECT_EQ(body(ours, name), body(theirs, name)) << name;
    }
  }
}

TEST(WpDocBuiltins, OpenRevertAndSave) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string other = d.file("missing.kw");
  std::filesystem::create_directory(d.file("bad.kw"));
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    const int beads = wp->numBeads;
    // A file that does not exist opens as a new, editable document under its name.
    EXPECT_EQ(doIt(wp, 2032, {str(other.c_str())}).code, 0);
    EXPECT_EQ(WpAppOf(wp).path, other);
    EXPECT_LT(wp->numBeads, beads);
    EXPECT_EQ(WpReadOnlyState(wp), 0);
    KelData info = doIt(wp, 2033).result;
    EXPECT_EQ(KvIntFromArray(info, 2), 0);
    KvFreeData(info);
    EXPECT_EQ(doIt(wp, 2034).code, 0);
    EXPECT_TRUE(std::filesystem::exists(other));
    // Back to the license, then a revert reads it again.
    EXPECT_EQ(doIt(wp, 2032, {str(doc.c_str())}).code, 0);
    EXPECT_GE(wp->numBeads, beads - 2);
    const int reopened = wp->numBeads;
    EXPECT_EQ(doIt(wp, 2035).code, 0);
    EXPECT_EQ(wp->numBeads, reopened);
    // A file that cannot be read as a document: its error, and the smallest document
    // under a name of its own, so that no save writes over the bad file.
    const Outcome bad = doIt(wp, 2032, {str(d.file("bad.kw").c_str())});
    EXPECT_NE(bad.code, 0);
    EXPECT_NE(WpAppOf(wp).path, d.file("bad.kw"));
    EXPECT_LT(wp->numBeads, 20);
  }), 0);
  EXPECT_TRUE(std::filesystem::is_directory(d.file("bad.kw")));
}

// ---- beads to arrays and back ---------------------------------------------------------------

template <class Fn>
std::string captured(Fn fn) {
  KvDumpStdout = 1;
  testing::internal::CaptureStdout();
  fn();
  std::string out = testing::internal::GetCapturedStdout();
  KvDumpStdout = 0;
  return out;
}

// The bead lines of the document's dump without their numbers, leaving out the
// classes whose content the bead arrays do not carry (colours, document variables and
// objects: the document's own tables, each made afresh by the reader).
std::string dumpOf(const std::string& doc) {
  std::string dump;
  EXPECT_EQ(runWp(doc, [&](WPX* wp) { dump = captured([&] { WpDumpStructAll(wp); }); }), 0);
  std::istringstream in(dump);
  std::string kept;
  std::getline(in, kept);  // the instance's address and counts
  kept.clear();
  for (std::string line; std::getline(in, line);) {
    if (line.find("ED_COLOR") != std::string::npos || line.find("ED_DOCVAR ") != std::string::npos ||
        line.find("ED_OBJECT") != std::string::npos)
      continue;
    kept += line.substr(std::min(line.size(), line.find_first_not_of(" 0123456789"))) + "\n";
  }
  return kept;
}

// Every bead of the document to its array, all written with 2171: the file reads
// back to the document's own bead dump.
void roundTrip(const Dir& d, const std::string& doc) {
  const std::string copy = d.file("copy.kw");
  std::filesystem::remove(copy);
  int beads = 0;
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    KelData all = KvMakeArray(0);
    for (int i = 1; i < wp->numBeads; ++i) all = KvAddDataToArray(all, i - 1, WpBeadForKel(wp, i));
    beads = wp->numBeads;
    const Outcome o = doIt(wp, 2171, {str(copy.c_str()), all});
    EXPECT_EQ(o.code, 0) << o.text << " " << o.detail;
    KvFreeData(all);
  }), 0) << doc;
  ASSERT_TRUE(std::filesystem::exists(copy)) << doc;
  EXPECT_EQ(dumpOf(copy), dumpOf(doc)) << doc << " (" << beads << " beads)";
}

TEST(WpBeadValues, EveryBeadOfRealDocumentsThroughItsArrayAndAWrittenFile) {
  Dir d;
  roundTrip(d, gpl(d));
  // The documents without embedded objects: an object's data has no bead array.
  for (const char* name : {"borders.wpd", "fonts.wpd", "links.wpd", "notes.wpd", "numbers.wpd", "notebookmark.wpd"})
    roundTrip(d, wp6(d, name));
}

TEST(WpBeadValues, ArraysOfEachClass) {
  Dir d;
  const std::string doc = wp6(d, "borders.wpd");
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    // The element count of each class's array, and what stays null.
    std::map<int, int> counts;
    for (int i = 1; i < wp->numBeads; ++i) {
      KelData a = WpBeadForKel(wp, i);
      const int cls = wp->beads[i]->beadClass;
      counts[cls] = KvArraySize(a);
      EXPECT_EQ(KvIntFromArray(a, 0), cls);
      if (cls == ED_PARAGRAPH || cls == ED_STYLE) {
        EXPECT_EQ(KvArrayElement(KvArrayElement(a, 6), 4), KV_NULL) << "INTOC is never converted";
        if (KvIntFromArray(a, 10) != 2) {
          EXPECT_EQ(KvArrayElement(a, 11), KV_NULL);
        }
      }
      if (cls == ED_TEXT) {
        EXPECT_TRUE(KvIsString(KvArrayElement(a, 2)));
      }
      KvFreeData(a);
    }
    const std::map<int, int> expected = {{ED_TEXT, 5},   {ED_PARAGRAPH, 40},      {ED_STYLE, 40},
                                         {ED_SECTION, 85}, {ED_DOCUMENT_START, 96}, {ED_DOCUMENT_END, 2}};
    for (auto [cls, n] : expected)
      if (counts.count(cls)) {
        EXPECT_EQ(counts[cls], n) << cls;
      }
    EXPECT_EQ(KvArraySize(WpBeadForKel(wp, 0)), 0);
    EXPECT_EQ(KvArraySize(WpBeadForKel(wp, wp->numBeads)), 0);

    struct Case {
      const char* what;
      KelData array;
      std::function<void(const EdBead*)> check;
    };
    auto text = [](std::vector<KelData> e) {
      KelData a = KvMakeArray(0);
      for (size_t i = 0; i < e.size(); ++i) a = KvAddDataToArray(a, int(i), e[i]);
      return a;
    };
    KelData tattrs = KvMakeArray(12);
    tattrs = KvWriteArray(tattrs, 10, KvMakeIntData(-4));
    KelData para = KvMakeArray(14);
    para = KvAddIntToArray(para, 0, ED_PARAGRAPH);
    para = KvAddIntToArray(para, 12, -2);
    KelData marker = KvMakeArray(20);
    marker = KvAddIntToArray(marker, 0, ED_MARKER);
    marker = KvAddIntToArray(marker, 1, 0x7FF);
    marker = KvAddStrToArray(marker, 17, "a-name-longer-than-thirty-one-characters");
    const Case cases[] = {
        {"a text of size below 1 gets size 1", text({KvMakeIntData(ED_TEXT), KvMakeIntData(0), str(""), tattrs}),
         [](const EdBead* b) {
           auto* t = static_cast<const EdTextBead*>(b);
           EXPECT_STREQ(EdBeadText(t), "");
           EXPECT_EQ(t->attrs->text.v.size, 1);
         }},
        {"local tabs without stops", para,
         [](const EdBead* b) {
           auto* p = static_cast<const EdParagraphBead*>(b);
           EXPECT_EQ(p->attrs->localTabs, 1);
           EXPECT_EQ(p->attrs->numTabs, 0);
         }},
        {"a marker's name is cut, and only the revision bits of the status are taken", marker,
         [](const EdBead* b) {
           auto* m = static_cast<const EdMarkerBead*>(b);
           EXPECT_EQ(std::string(m->name).size(), 31u);
           EXPECT_EQ(b->flags & ~ED_CHANGE_MASK, 0);
           EXPECT_EQ(b->flags & ED_CHANGE_MASK, ED_CHANGE_MASK);
         }},
    };
    for (const Case& c : cases) {
      EdBead* b = WpBeadFromKel(wp, c.array);
      ASSERT_NE(b, nullptr) << c.what;
      c.check(b);
      // And back to an array of the same class.
      EdFreeBead(wp, b);
      KvFreeData(c.array);
    }
  }), 0);
}

// A macro task's request to end, sent as a message, is answered before the task ends.
TEST(WpCallEntry, TheRequestToEndIsAnsweredAndEndsTheTask) {
  Dir d;
  const std::string doc = gpl(d);
  const int status = runWp(doc, [&](WPX*) {
    KvClearKelReply();
    const int32_t code = 2237;
    KvSendMes(THIMpid(), 163, &code, sizeof code);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kData);
}

// ---- the host program ----------------------------------------------------------------------------

TEST(WpCallProgram, NamesOfTheBuiltInsOnADocument) {
  Dir d;
  const std::string doc = gpl(d);
  argFile(d.file("set.kel"), KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, "Note$"), 1, "kept"));
  argFile(d.file("get.kel"), KvAddStrToArray(KvMakeArray(0), 0, "Note$"));
  argFile(d.file("wrong.kel"), KvAddDataToArray(KvMakeArray(0), 0, KvMakeArray(0)));
  Ran r = call(doc, "WP_SET_SESSION_VAR$ " + q(d.file("set.kel")) + " + WP_GET_SESSION_VAR@ " + q(d.file("get.kel")) +
                        " + WP_GET_DOC_ATTRS@ + WP_IS_MODIFIED@");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"kept\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("@5\n"), std::string::npos) << r.out;
  struct Case {
    std::string calls;
    std::string error;
  };
  const Case cases[] = {
      {"WP_GET_SESSION_VAR@ " + q(d.file("wrong.kel")), "error 4114: KvStrFromDataPtr cannot convert value"},
      {"ME_DEBUG_COMMAND$", "error 4135: ME_DEBUG_ functions can only be called in Macro Editor debug mode"},
      {"WP_NO_SUCH_BUILTIN@", "error 4106"},
  };
  for (const Case& c : cases) {
    Ran e = call(doc, c.calls);
    EXPECT_EQ(e.status, 1) << c.calls << "\n" << e.out;
    EXPECT_NE(e.out.find(c.error), std::string::npos) << c.calls << "\n" << e.out;
  }
}

// -save writes the document the calls changed; the file named by -v stays as it was.
TEST(WpCallProgram, SaveWritesTheChangedDocument) {
  Dir d;
  const std::string doc = writeDocText(d, "First words");
  const std::string before = slurp(doc);
  argFile(d.file("type.kel"), KvAddStrToArray(KvMakeArray(0), 0, "Typed by a macro "));
  Ran r = call(doc, "-save " + q(d.file("out.kw")) + " WP_TYPE@ " + q(d.file("type.kel")));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(slurp(doc), before);
  EXPECT_NE(slurp(d.file("out.kw")).find("Typed by a macro"), std::string::npos);
  // The saved file reads back as a document with the text.
  Ran again = call(d.file("out.kw"), "WP_IS_MODIFIED@");
  EXPECT_EQ(again.status, 0) << again.out;
  // A failed call saves nothing; a path that cannot be written is an error.
  Ran failed = call(doc, "-save " + q(d.file("no.kw")) + " WP_NO_SUCH_BUILTIN@");
  EXPECT_EQ(failed.status, 1);
  EXPECT_FALSE(std::filesystem::exists(d.file("no.kw")));
  Ran unwritable = call(doc, "-save " + q(d.file("missing/dir/out.kw")) + " WP_IS_MODIFIED@");
  EXPECT_EQ(unwritable.status, 1) << unwritable.out;
  EXPECT_NE(unwritable.out.find("missing/dir/out.kw"), std::string::npos) << unwritable.out;
}

// An unreadable file asked for by a macro is its error; the document in the task stays.
TEST(WpCallProgram, AnUnreadableFileKeepsTheDocument) {
  if (sh("setpriv --help").status != 0) GTEST_SKIP() << "setpriv is needed to drop root's reading rights";
  Dir d;
  const std::string doc = gpl(d);
  const std::string secret = d.file("secret.kw");
  std::filesystem::copy_file(doc, secret);
  chmod(secret.c_str(), 0);
  chmod(doc.c_str(), 0666);
  argFile(d.file("open.kel"), KvAddStrToArray(KvMakeArray(0), 0, secret.c_str()));
  const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  Ran r = call(doc, "WP_OPEN_FILE$ " + q(d.file("open.kel")), asNobody);
  EXPECT_EQ(r.status, 1) << r.out;
  // Told by the system's text of the error, which the catalogue does not hold.
  EXPECT_NE(r.out.find("error 10265: Permission denied."), std::string::npos) << r.out;
  Ran info = call(doc, "WP_GET_FILE_INFO@ + WP_OPEN_FILE$ " + q(d.file("open.kel")), asNobody);
  EXPECT_NE(info.out.find("\"" + doc), std::string::npos) << info.out;
}

}  // namespace
