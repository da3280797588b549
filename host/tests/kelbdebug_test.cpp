// The debugger's built-in: in the host over tasks started in its table, and through
// the kvhost program with argument files written by the SDK's writer and results read
// back with the SDK's reader.
#include "kelbdebug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "hostfiles.h"
#include "kelbdata.h"
#include "kvbuiltins.h"
#include "kvdatafile.h"
#include "kvdump.h"
#include "kvmodules.h"
#include "kvtasks.h"

namespace {

// [code, arguments...] built from a format (kvdump.h) and the C values.
template <class... A>
KelData Args(const char* format, A... values) {
  // The letters of the format must match the values in number and type, because nothing converts a
  // wrong one. "isi" with 11, "MAIN", 10 builds [11, "MAIN", 10], and "v" takes a ready KelData,
  // which then goes away with the array.
  return KvBuildArray(format, values...);
}

// Calls the built-in; the macro error's code, or 0 with *result set.
int Call(KelData args, KelData* result) {
  // The call's own error record is kept apart from the arguments, so its code can still be read
  // after they are freed.
  KelCallError error;
  bool ok = KelCallBuiltin(*KelFindBuiltin("KelbDebugFuncs"), args, result, &error);
  // The arguments are freed whether the call succeeded or not, so callers hand over what Args
  // built and must not use it again.
  KvFreeData(args);
  return ok ? 0 : error.code;
}

// A failed call is recorded without stopping the test, and the value is still handed back. The
// caller owns it and frees it.
KelData Result(KelData args) {
  KelData result = KV_NULL;
  EXPECT_EQ(Call(args, &result), 0);
  return result;
}

// Takes over the array: the lines are copied into the vector before the array is freed. An element
// of another array must therefore be passed as a copy.
std::vector<std::string> Texts(KelData lines) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(lines); ++i) out.push_back(KvStrPtrFromArray(lines, i));
  KvFreeData(lines);
  return out;
}
using Strings = std::vector<std::string>;

// Reads the number before freeing the result that holds it.
int Int(KelData args) {
  KelData r = Result(args);
  int v = KvIntFromDataPtr(r);
  KvFreeData(r);
  return v;
}

// A result that is not a text becomes a marker string, so a wrong type shows up as a failed
// comparison and is not read as a string.
std::string Text(KelData args) {
  KelData r = Result(args);
  std::string s = KvIsString(r) ? KvStrPtrFromDataPtr(r) : "<not a text>";
  KvFreeData(r);
  return s;
}

// Holds the tasks a test starts. Most built-in codes act on the task in the global kvRunningTask,
// which tests switch by hand.
class DebugFuncs : public ::testing::Test {
protected:
  int Start() {
    int pid = KvTaskStart(KvTask{KV_APP_KEL, "macro"}, -1);
    started_.push_back(pid);
    return pid;
  }
  void TearDown() override {
    // The running task is a global that would otherwise carry over into the next test of this
    // process.
    kvRunningTask = 0;
    for (int pid : started_) KvTaskEnd(pid);
  }
  std::vector<int> started_;
};

// Three breakpoints are set over two tasks, then listed and cleared from one of them, to show that
// each task has its own list.
TEST_F(DebugFuncs, BreakpointsAreSetListedAndClearedPerTask) {
  int a = Start(), b = Start();
  kvRunningTask = a;
  EXPECT_EQ(Int(Args("isiv", 6, "MAIN", 10, KvMakeStrData(-1, "I > 2"))), 1);
  EXPECT_EQ(Int(Args("isi", 6, "SUB", 3)), 1);
  EXPECT_EQ(Int(Args("isi", 6, "SUB", 0)), 0);
  kvRunningTask = b;
  EXPECT_EQ(Int(Args("isi", 6, "OTHER", 1)), 1);
  kvRunningTask = a;
  KelData list = Result(Args("i", 13));
  // The list keeps the order of setting, and a breakpoint without a condition has KV_NULL in the
  // third place.
  KelData expected = KvBuildArray("vv", KvBuildArray("sis", "MAIN", 10, "I > 2"), KvBuildArray("siv", "SUB", 3, KV_NULL));
  EXPECT_TRUE(KvDataEqual(list, expected));
  KvFreeData(list);
  KvFreeData(expected);
  EXPECT_EQ(Int(Args("isi", 11, "MAIN", 10)), 1);
  // The first clear already removed it, so the same request now reports 0.
  EXPECT_EQ(Int(Args("isi", 11, "MAIN", 10)), 0);
  KvFreeData(Result(Args("i", 12)));
  list = Result(Args("i", 13));
  EXPECT_EQ(KvArraySize(list), 0);
  KvFreeData(list);
  kvRunningTask = b;
  list = Result(Args("i", 13));
  EXPECT_EQ(KvArraySize(list), 1);
  KvFreeData(list);
}

TEST_F(DebugFuncs, ResponsesTellWhyATaskDidNotTakeThem) {
  int waiting = Start(), busy = Start();
  KelTaskDebugRecord(waiting)->waiting = true;
  // The ids are read while both tasks live, because busyUid is used again after its task has
  // ended.
  int32_t uid = TaskInfo(waiting)->uid, busyUid = TaskInfo(busy)->uid;
  KelData r = Result(Args("iii", 7, uid, 3));
  // KV_NULL means the response was taken, and it is then found in the task's queue. A refusal
  // comes back as a text giving the reason.
  EXPECT_EQ(r, KV_NULL);
  EXPECT_EQ(KelTaskDebugRecord(waiting)->responses, std::deque<int>{3});
  EXPECT_EQ(Text(Args("iii", 7, busyUid, 3)), "Application not listening now.");
  KvTaskEnd(busy);
  EXPECT_EQ(Text(Args("iii", 7, busyUid, 3)), "Application already completed or hasn't been started yet.");
}

TEST_F(DebugFuncs, FramesVariablesAndStopStatusOfTheDebuggedRun) {
  int pid = Start();
  KelDebugRecord* r = KelTaskDebugRecord(pid);
  // The frames are sized before references to them are taken, since resizing may move the
  // elements.
  r->frames.resize(2);
  KelDebugFrame& method = r->frames[0];
  method.function = "AREA@";
  method.line = 12;
  method.file = "/m/shapes.am";
  method.kind = KEL_FRAME_GET_METHOD;
  KelData box = KelHostMakeObject({"Root", "Shape", "Box"});
  // The frame holds a copy of the object's handle and not the object itself, so box can be freed
  // at once. Code 8 must build an object again from that reference.
  method.objects[0] = KelHeldData(KvCopyData(reinterpret_cast<const KelObjectRec*>(KvRecordOf(box))->handle));
  KvFreeData(box);
  // P is [3, 4, [7, 8]]. The format below names only its first two elements X and Y, so the third
  // prints by index, as P[2,0] and P[2,1].
  method.variables["P"] = KelHeldData(KvBuildArray("iiv", 3, 4, KvBuildArray("ii", 7, 8)));
  method.variables["N"] = KelHeldData(KvMakeIntData(1));
  method.formats = KelHeldData(KvBuildArray("v", KvBuildArray("sss", "P", "X", "Y")));
  KelDebugFrame& macro = r->frames[1];
  macro.function = "MAIN";
  macro.line = 40;
  macro.file = "/m/main.am";
  macro.variables["TOTAL"] = KelHeldData(KvMakeFloatData(2.5));

  // Nothing is followed yet.
  EXPECT_EQ(Result(Args("ii", 8, 0)), KV_NULL);
  EXPECT_EQ(Int(Args("i", 17)), 0);
  KelSetDebuggedTask(pid);
  // Following a task is not enough: the status stays 0 until its record says it is stopped, and
  // then becomes -1.
  EXPECT_EQ(Int(Args("i", 17)), 0);
  r->stopped = true;
  EXPECT_EQ(Int(Args("i", 17)), -1);

  // Where: the frame with its object made from the reference, and one without.
  KelData where = Result(Args("ii", 8, 0));
  // The five elements are function, line, file, object and a last one that is KV_NULL here. The
  // size is asserted because the elements are read by index next.
  ASSERT_EQ(KvArraySize(where), 5);
  EXPECT_STREQ(KvStrPtrFromArray(where, 0), "AREA@");
  EXPECT_EQ(KvIntFromArray(where, 1), 12);
  EXPECT_STREQ(KvStrPtrFromArray(where, 2), "/m/shapes.am");
  EXPECT_EQ(KelHostClassChain(KvArrayElement(where, 3)), (std::vector<std::string>{"Root", "Shape", "Box"}));
  EXPECT_EQ(KvArrayElement(where, 4), KV_NULL);
  KvFreeData(where);
  where = Result(Args("ii", 8, 1));
  EXPECT_EQ(KvArrayElement(where, 3), KV_NULL);
  KvFreeData(where);
  // There are frames 0 and 1 only, and a number past the last gives KV_NULL.
  EXPECT_EQ(Result(Args("ii", 8, 2)), KV_NULL);

  // Printing a variable in a method frame and in a macro frame.
  const struct {
    // Written in either case; the built-in reports names in upper case. In "P[2][n]" the variable
    // N, which is 1, serves as an index, so the line printed is P[2,1] = 8.
    const char* expression;
    // Index into the record's frames: 0 is the method, 1 the macro, which has no P of its own.
    int frame;
    Strings lines;
  } cases[] = {
      {"p", 0, {"*print P in get method AREA@ in object ``Box''", "P.X = 3", "P.Y = 4", "P[2,0] = 7", "P[2,1] = 8"}},
      {"p.y", 0, {"*print P(.Y) in get method AREA@ in object ``Box''", "P.Y = 4"}},
      {"P[2][n]", 0, {"*print P([2][N]) in get method AREA@ in object ``Box''", "P[2,1] = 8"}},
      {"q", 0, {"No variable 'Q' in get method AREA@ in object ``Box''"}},
      {"P", 1, {"No variable 'P' in macro MAIN"}},
      {"total", 1, {"*print TOTAL in macro MAIN", "TOTAL = 2.5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(Result(Args("isi", 14, c.expression, c.frame))), c.lines) << c.expression;
  // The reference reaches into the record itself, so the next print already says "set method".
  method.kind = KEL_FRAME_SET_METHOD;
  EXPECT_EQ(Texts(Result(Args("isi", 14, "n", 0))), (Strings{"*print N in set method AREA@ in object ``Box''", "N = 1"}));

  // Watching variables of the current frame.
  KelData watched = Result(Args("iv", 16, KvBuildArray("ss", "p.x", "nothing")));
  ASSERT_EQ(KvArraySize(watched), 2);
  // Texts frees what it gets, while the elements belong to watched, so copies are passed.
  EXPECT_EQ(Texts(KvCopyData(KvArrayElement(watched, 0))), Strings{"P.X = 3"});
  EXPECT_EQ(Texts(KvCopyData(KvArrayElement(watched, 1))), Strings{"No such variable"});
  KvFreeData(watched);

  // Running to a line of the task named by its unique id.
  EXPECT_EQ(Int(Args("iisi", 18, TaskInfo(pid)->uid, "/m/main.am", 41)), 1);
  EXPECT_EQ(r->runToLine, 41);
  // No task has this id, so the request is answered with 0.
  EXPECT_EQ(Int(Args("iisi", 18, TaskInfo(pid)->uid + 1000, "/m/main.am", 41)), 0);
  // Code 19 names no task and works on the running one, unlike code 18 above, which is given an
  // id.
  kvRunningTask = pid;
  EXPECT_EQ(Int(Args("isi", 19, "SUB", 1)), 1);
  EXPECT_EQ(KelTaskStopFunctions(pid), std::vector<std::string>{"SUB"});
}

TEST_F(DebugFuncs, FlagsEventsPackagesAndTheUnknownCode) {
  KvFreeData(Result(Args("iii", 15, 1, -1)));
  EXPECT_EQ(Int(Args("i", 15)), -1);
  // Puts the value back to 0 so that it does not stay set for later tests in this process.
  KvFreeData(Result(Args("iii", 15, 1, 0)));
  EXPECT_EQ(Int(Args("ii", 15, 0)), 0);

  KvFreeData(Result(Args("i", 4)));
  EXPECT_TRUE(KelDebuggerAttached());
  KvFreeData(Result(Args("i", 5)));
  EXPECT_FALSE(KelDebuggerAttached());

  KelData events = Result(Args("i", 3));
  // Asserted because the last element is read at size minus one, which would be -1 for an empty
  // array.
  ASSERT_GE(KvArraySize(events), 1);
  EXPECT_EQ(KvIntFromArray(events, KvArraySize(events) - 1), 23);
  KvFreeData(events);

  static const char* const macros[] = {"DBG_START@", "DBG_STOP@"};
  // The count must match the macros array. Both are static so that the pointer given to
  // KelInstallModule stays valid after the test returns.
  static const KelModulePackage package{"debugpkg", macros, 2};
  KelInstallModule(1, &package);
  KelData found = Result(Args("is", 2, "debugpkg"));
  KelData expected = KvBuildArray("sv", "debugpkg", KvBuildArray("ss", "DBG_START@", "DBG_STOP@"));
  EXPECT_TRUE(KvDataEqual(found, expected));
  KvFreeData(found);
  KvFreeData(expected);
  EXPECT_EQ(Result(Args("is", 2, "nopkg")), KV_NULL);

  // The text a"b comes back in quotes with its inner quote escaped by a backslash.
  EXPECT_EQ(Text(Args("is", 9, "a\"b")), "\"a\\\"b\"");
  KelData ignored;
  // Neither call is expected to produce a value, so the variable is left unset and is not read.
  EXPECT_EQ(Call(Args("i", 20), &ignored), 4135);
  EXPECT_EQ(Call(Args("i", 0), &ignored), 4135);
}

// ---- through the program ------------------------------------------------------------------

struct ProgramRun {
  // The program's exit status, or -1 when it did not exit by itself, for instance after a signal.
  int status;
  std::string out, err;
};

// Takes over the arguments. Each run has its own directory, which is removed once the output has
// been read.
ProgramRun Kvhost(KelData args) {
  char tmpl[] = "/tmp/kelbdebugXXXXXX";
  std::string dir = mkdtemp(tmpl);
  char* text;
  int length;
  KelWriteDataToBuf(args, &text, &length);
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program starts. The text is copied out of the writer's buffer before that buffer is destroyed.
  std::ofstream(dir + "/args.kel") << std::string(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(args);
  std::string command = std::string(KV_BIN_DIR) + "/kvhost call KelbDebugFuncs " + dir + "/args.kel >" + dir +
                        "/out 2>" + dir + "/err";
  int status = std::system(command.c_str());
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir + "/out"), ReadAll(dir + "/err")};
  std::system(("rm -rf " + dir).c_str());
  return run;
}

TEST(DebugFuncsProgram, ResultsReadBackWithTheSdksReader) {
  const struct {
    // Kvhost frees the arguments and the loop frees the result, so each row can be used only once.
    KelData args;
    KelData result;
  } cases[] = {
      {Args("isvs", 1, "A", KvBuildArray("ii", 1, 2), "[1]"), KvBuildArray("s", "A[1] = 2")},
      {Args("isvsv", 1, "P", KvBuildArray("ii", 1, 2), "", KvBuildArray("v", KvBuildArray("sss", "P", "X", "Y"))),
       KvBuildArray("ss", "P.X = 1", "P.Y = 2")},
      {Args("isis", 6, "MAIN", 3, "I > 1"), KvMakeIntData(1)},
      {Args("is", 9, "two\nlines"), KvMakeStrData(-1, "\"two\\nlines\"")},
      {Args("isi", 11, "MAIN", 3), KvMakeIntData(0)},
      {Args("i", 12), KV_NULL},
      {Args("i", 13), KvMakeArray(0)},
      {Args("isi", 14, "x", 0), KvBuildArray("s", "No variable 'X' in macro")},
      {Args("iii", 15, 1, -1), KV_NULL},
      {Args("i", 15), KvMakeIntData(0)},
      {Args("iv", 16, KvBuildArray("s", "x")), KvBuildArray("v", KvBuildArray("s", "No such variable"))},
      {Args("i", 17), KvMakeIntData(0)},
  };
  for (const auto& c : cases) {
    ProgramRun run = Kvhost(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string out = run.out;
    // Empty output counts as KV_NULL. The reader works on a copy, which leaves run.out whole for
    // the failure message.
    KelData got = out.empty() ? KV_NULL : KvReadKelDatumFromBuf(out.data());
    EXPECT_TRUE(KvDataEqual(got, c.result)) << run.out;
    KvFreeData(got);
    KvFreeData(c.result);
  }
  ProgramRun run = Kvhost(Args("i", 42));
  EXPECT_EQ(run.status, 1);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(run.err.rfind("error 4135: ", 0), 0u) << run.err;
}

}  // namespace
