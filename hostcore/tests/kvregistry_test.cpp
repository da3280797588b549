// The registry: host built-ins and package functions by name, unknown names 4106,
// and a child macro task on a stack of its own.
#include <gtest/gtest.h>

#include "kvbuiltins.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvtasks.h"

namespace {

// The registered native records the task it ran in and that task's top task in globals, which the
// test reads after calling it by name. The direct call checks the returned value, and the task
// start checks the recorded context.
int gSeenTask = -1, gSeenTop = -1;
bool gOwnStack = false;

// The result travels through KelRetData while the return value is the status: an argument of 21
// leaves 42 there and returns 0.
int nativeDouble(uintptr_t args, const void*) {
  gSeenTask = THIMpid();
  gSeenTop = RuveTopPidFromPid(THIMpid());
  gOwnStack = KvInTaskContext();
  KelRetData = KvMakeIntData(2 * KvIntFromArray(args, 0));
  return 0;
}

const char* const kMacros[] = {"TEST_DOUBLE@"};
const KelPackageMacro kNatives[] = {{"TEST_DOUBLE@", nativeDouble, nullptr}};

TEST(KvRegistry, PackageFunctionsAndUnknownNames) {
  // The static flag keeps a repeated run in one process from installing the package twice.
  static bool installed = false;
  if (!installed) {
    KelModulePackage p{"testpkg", kMacros, 1};
    p.natives = kNatives;
    p.nativeCount = 1;
    KelInstallModule(1, &p);
    installed = true;
  }
  uintptr_t result = 0;
  EXPECT_EQ(KelCallByName("TEST_DOUBLE@", &result, 1, KvMakeIntData(21)), 0);
  EXPECT_EQ(KvIntFromDataPtr(result), 42);
  KvFreeData(result);
  EXPECT_EQ(KelCallByName("NO_SUCH_MACRO@", &result, 0), KEL_NO_SUCH_FUNCTION);
  KelData none = KvMakeArray(0);
  EXPECT_EQ(KelbNewTask("NO_SUCH_MACRO@", none), KEL_NO_SUCH_FUNCTION);
  KvFreeData(none);

  KvTask host;
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KelData args = KvAddIntToArray(KvMakeArray(0), 0, 5);
  // The lower-case name reaches the function registered as TEST_DOUBLE@. This run overwrites what
  // the direct call above recorded.
  EXPECT_EQ(KelbNewTask("test_double@", args), 0);
  KvFreeData(args);
  EXPECT_GT(gSeenTask, 0) << "the child runs as a task of its own";
  EXPECT_TRUE(gOwnStack);
  EXPECT_EQ(gSeenTop, THIMpid()) << "it works for the task that started it";
  EXPECT_EQ(TaskInfo(gSeenTask), nullptr) << "and ends with its call";
}

}  // namespace
