// The spreadsheet's key table and the macro tasks its bound macros run in.
#include "sskeys.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>

#include "kvbuiltins.h"
#include "kvmsgq.h"
#include "kvtasks.h"
#include "sshost.h"

namespace {

// Modifier bits that take part in a binding: Shift, Control and Alt (Mod1); the lock
// keys and the pointer buttons do not.
constexpr uint32_t kModifierMask = 1u | 4u | 8u;

// One row per binding. Ctrl+S saves the document with the save command of the macro
// entry; Ctrl+W closes it through the exit message the frame's close request sends.
constexpr SSKeyBinding kSheetKeys[] = {
    {GDK_s, 4, SS_KEY_CALL, "KelbSSCall", 1010},
    {GDK_w, 4, SS_KEY_TALK, nullptr, 1106},
};
constexpr SSMenuBar kSheetBar{kSheetKeys, int(std::size(kSheetKeys))};

uint32_t lowerKey(uint32_t keysym) { return keysym >= GDK_A && keysym <= GDK_Z ? keysym - GDK_A + GDK_a : keysym; }

}  // namespace

const SSMenuBar* KelFindMenuBar(int) { return &kSheetBar; }

SSKeyAnswer ProcessKeyEvent(const SSMenuBar* bar, uint32_t keysym, uint32_t state) {
  SSKeyAnswer a;
  const uint32_t key = lowerKey(keysym), mods = state & kModifierMask;
  for (int i = 0; bar && i < bar->count; ++i) {
    const SSKeyBinding& b = bar->keys[i];
    if (b.keysym != key || b.modifiers != mods) continue;
    a.bound = true;
    a.editKey = b.action == SS_KEY_EDIT;
    a.binding = &b;
    return a;
  }
  // A character typed with Control or Alt that nothing binds is refused audibly;
  // modifier keys pressed alone and plain characters are not.
  const bool modifierKey = keysym >= GDK_Shift_L && keysym <= GDK_Hyper_R;
  a.bell = !modifierKey && (mods & (4u | 8u)) != 0;
  return a;
}

void KvSendKelTalk(int task, int32_t code) { KvSendMes(task, KV_MES_KEL_TALK, &code, sizeof code); }

int KelbNewTask(const char* name, KelData args, char* error, int errorSize) {
  if (error && errorSize > 0) error[0] = 0;
  const KelBuiltin* b = name ? KelFindBuiltin(name) : nullptr;
  if (!b) return KEL_NO_SUCH_FUNCTION;
  KvTask t;
  t.appKind = KV_APP_KEL;
  t.name = name;
  const int parent = THIMpid();
  const int pid = KvTaskStart(t, parent);
  if (pid < 0) return 10252;
  // The macro runs as its own task until it returns; the starting task is current
  // again afterwards.
  const int before = kvRunningTask;
  kvRunningTask = pid;
  KelData result = KV_NULL;
  KelCallError e;
  const bool ok = KelCallBuiltin(*b, args, &result, &e);
  kvRunningTask = before;
  KvTaskEnd(pid);
  if (result != KV_NULL) KvFreeData(result);
  if (ok) return 0;
  if (error && errorSize > 0) std::snprintf(error, size_t(errorSize), "%s", e.text.c_str());
  return e.code ? e.code : 4135;
}
