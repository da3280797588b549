// Fuzz target of the debugger's paths and variable expressions: the input, up to its
// first newline, is the path of the display lines of a fixed nested value (code 1);
// the rest is a variable expression printed in the stopped frame that holds that value
// (code 14). Either gives lines or nothing, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kelbdebug.h"
#include "kvbuiltins.h"
#include "kvdump.h"
#include "kvtasks.h"

namespace {

// [1, [2, [3, "x"]], "text", binary, null] with formats naming V's elements.
KelData Value() {
  return KvBuildArray("ivsvv", 1, KvBuildArray("iv", 2, KvBuildArray("is", 3, "x")), "text",
                      KvMakeBinaryData(4, "abcd"), KV_NULL);
}
KelData Formats() { return KvBuildArray("v", KvBuildArray("sss", "V", "ONE", "INNER")); }

// A stopped run whose frame 0 holds V and the index variable I.
int StoppedRun() {
  int pid = KvTaskStart(KvTask{KV_APP_KEL, "fuzz"}, -1);
  KelDebugRecord* r = KelTaskDebugRecord(pid);
  r->stopped = true;
  r->frames.resize(1);
  r->frames[0].function = "MAIN";
  r->frames[0].variables["V"] = KelHeldData(Value());
  r->frames[0].variables["I"] = KelHeldData(KvMakeIntData(1));
  r->frames[0].formats = KelHeldData(Formats());
  KelSetDebuggedTask(pid);
  return pid;
}

void Call(KelData args) {
  KelData result;
  KelCallError error;
  if (KelCallBuiltin(*KelFindBuiltin("KelbDebugFuncs"), args, &result, &error)) KvFreeData(result);
  KvFreeData(args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int pid = StoppedRun();
  (void)pid;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string path = input.substr(0, newline);
  std::string expression = newline == std::string::npos ? "" : input.substr(newline + 1);
  // The texts go into KEL strings, which end at a NUL.
  Call(KvBuildArray("isvsv", 1, "V", Value(), path.c_str(), Formats()));
  Call(KvBuildArray("isi", 14, expression.c_str(), 0));
  return 0;
}
