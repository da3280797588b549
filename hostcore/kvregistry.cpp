// Calls by name: the interpreter a macro layer installed, then the table of the
// host's built-ins and the installed packages' native functions.
#include "kvregistry.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kvbuiltins.h"
#include "kvmodules.h"
#include "kvsched.h"
#include "kvtasks.h"

namespace {

KelInterpreter gInterpreter = nullptr;

// One call from the table: 0 with the result, or the macro error's code.
int callTable(const char* name, uintptr_t* result, KelData args, KelCallError* error) {
  KelData value = KV_NULL;
  bool ok;
  if (const KelBuiltin* b = KelFindBuiltin(name)) {
    ok = KelCallBuiltin(*b, args, &value, error);
  } else if (const KelPackageMacro* m = KelFindPackageMacro(name)) {
    ok = KelCallPackageMacro(*m, args, &value, error);
  } else {
    return KEL_NO_SUCH_FUNCTION;
  }
  if (!ok) return error->code ? error->code : 4135;
  if (result)
    *result = value;
  else
    KvFreeData(value);
  return 0;
}

}  // namespace

KelInterpreter KelSetInterpreter(KelInterpreter interpreter) {
  KelInterpreter before = gInterpreter;
  gInterpreter = interpreter;
  return before;
}

bool KelRegistryHas(const char* name) { return name && (KelFindBuiltin(name) || KelFindPackageMacro(name)); }

int KelCallByNameKelArgArray(const char* name, uintptr_t* result, uintptr_t args) {
  if (result) *result = 0;
  if (!name) return KEL_NO_SUCH_FUNCTION;
  if (gInterpreter) {
    const int status = gInterpreter(name, result, args);
    if (status != KEL_NO_SUCH_FUNCTION) return status;
  }
  KelCallError error;
  return callTable(name, result, args, &error);
}

int KelCallByName(const char* name, uintptr_t* result, int count, ...) {
  KelData args = KvMakeArray(0);
  va_list ap;
  va_start(ap, count);
  for (int i = 0; i < count; ++i) args = KvAddDataToArray(args, i, KvCopyData(va_arg(ap, uintptr_t)));
  va_end(ap);
  int status = KelCallByNameKelArgArray(name, result, args);
  KvFreeData(args);
  return status;
}

int KelRunStartMacro(const char* name) {
  if (!name || !*name) return 0;
  uintptr_t result = 0;
  const int status = KelCallByName(name, &result, 0);
  if (status != 0) {
    const char* why = KvIsArray(KelData(result)) ? KvStrPtrFromArray(KelData(result), 0) : nullptr;
    std::fprintf(stderr, "kvhost: the start macro %s failed (%d)%s%s\n", name, status, why ? ": " : "", why ? why : "");
  }
  KvFreeData(KelData(result));
  return status;
}

namespace {
struct ChildCall {
  const char* name = nullptr;
  KelData args = KV_NULL;
  int status = 0;
  KelCallError error;
};
ChildCall* gChild = nullptr;

void childMain(int, char**) {
  ChildCall& c = *gChild;
  c.status = callTable(c.name, nullptr, c.args, &c.error);
}
}  // namespace

int KelbNewTask(const char* name, KelData args, char* error, int errorSize) {
  if (error && errorSize > 0) error[0] = 0;
  if (!KelRegistryHas(name)) return KEL_NO_SUCH_FUNCTION;
  KvTask t;
  t.appKind = KV_APP_KEL;
  t.name = name;
  // The macro works for the task that starts it: a built-in without an instance
  // reaches that task's document through the chain of masters.
  if (TaskInfo(THIMpid())) t.master = THIMpid();
  const int pid = KvTaskStart(t, THIMpid());
  if (pid < 0) return 10252;
  ChildCall call;
  call.name = name;
  call.args = args;
  ChildCall* outer = gChild;
  gChild = &call;
  // The macro runs as its own task until it ends; the starting task waits for it
  // (and lets the other tasks run meanwhile).
  int status = KvTaskSpawn(pid, childMain, 0, nullptr) == 0 ? KvRunTasks(pid) : 10252;
  gChild = outer;
  KvTaskEnd(pid);
  if (status == 0) status = call.status;
  if (status && error && errorSize > 0) std::snprintf(error, size_t(errorSize), "%s", call.error.text.c_str());
  return status;
}
