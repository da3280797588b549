// Releasing inset data goes through the owner's macro, with the data as its argument.
#include <gtest/gtest.h>

#include <string>

#include "grmacro.h"
#include "kvvalue.h"
#include "sshost.h"

namespace {
std::string called;
int64_t seen = -1;
int fakeInterpreter(const char* name, uintptr_t* result, uintptr_t args) {
  called = name;
  seen = KvIntFromArray(KvArrayElement(args, 0), 0);
  *result = KvMakeStrData(4, "done");
  return 0;
}
}  // namespace

TEST(InsetData, DestroyRunsTheOwnersMacro) {
  const KelInterpreter old = KelSetInterpreter(fakeInterpreter);
  grDestroyInsetData(nullptr, nullptr);
  EXPECT_EQ(called, "");
  KelData data = KvWriteArray(KvMakeArray(1), 0, KvMakeIntData(42));
  grDestroyInsetData(nullptr, reinterpret_cast<void*>(data));  // freed by the call
  EXPECT_EQ(called, "gr_kill_ins$");
  EXPECT_EQ(seen, 42);
  KelSetInterpreter(old);
}
