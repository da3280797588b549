// The spreadsheet's key table and the macro tasks its bound macros run in.
#include "sskeys.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <string>

#include "kvbuiltins.h"
#include "kvkeys.h"
#include "kvmsgq.h"
#include "kvtasks.h"
#include "sshost.h"

namespace {

// Modifier bits that take part in a binding: Shift, Control and Alt (Mod1); the lock
// keys and the pointer buttons do not.
constexpr uint32_t kModifierMask = 1u | 4u | 8u;

// A logical key: the macro entry's logical-key command with [code, 0].
constexpr SSKeyBinding logical(uint32_t keysym, uint32_t mods, int32_t key, int32_t editCode = -1) {
  return SSKeyBinding{keysym, mods, SS_KEY_CALL, "KelbSSCall", SS_KEL_LOGICAL_KEY, key, editCode};
}
// A key of the editors only: it acts while a cell is edited.
constexpr SSKeyBinding editor(uint32_t keysym, uint32_t mods, int32_t code) {
  return SSKeyBinding{keysym, mods, SS_KEY_EDIT, nullptr, code};
}

// One row per binding. Ctrl+S saves the document as File > Save does, a failure told
// in an alert; Ctrl+W closes it through the exit message the frame's close request sends.
// The logical key codes are this table's to give: the arrows 48 up, 49 down, 9 right,
// 10 left (the shifted arrows 3400 left, 3401 right, 3402 up, 3403 down), Return 47
// and Shift+Return 59, Tab 45 and Shift+Tab 46, Escape 43, the page keys 36 and 37,
// F2 (edit the cell) 4, F9 (calculate) 44, Delete and BackSpace (clear) 8, Ctrl+X
// (cut) 69, Ctrl+C (copy) 70, Ctrl+V (paste) 71, Ctrl+Z (undo) 82. While a cell is
// edited the editor is offered a key's code first, and 4 and 8 are its Backspace and
// delete-to-the-start: there Delete deletes the character at the cursor (editor code
// 3), BackSpace the one before it (4), and F2 does nothing (code 0, no editor key),
// and the text-editing keys act: Ctrl+BackSpace the word 5, Ctrl+K to the end 7,
// Ctrl+U to the start 8, End 13, Home 14.
constexpr SSKeyBinding kSheetKeys[] = {
    {GDK_s, 4, SS_KEY_CALL, "SS_SAVE$", 0},
    {GDK_w, 4, SS_KEY_TALK, nullptr, 1106},
    logical(GDK_Up, 0, 48),
    logical(GDK_Down, 0, 49),
    logical(GDK_Right, 0, 9),
    logical(GDK_Left, 0, 10),
    logical(GDK_Left, 1, 3400),
    logical(GDK_Right, 1, 3401),
    logical(GDK_Up, 1, 3402),
    logical(GDK_Down, 1, 3403),
    logical(GDK_Return, 0, 47),
    logical(GDK_KP_Enter, 0, 47),
    logical(GDK_Return, 1, 59),
    logical(GDK_Tab, 0, 45),
    logical(GDK_Tab, 1, 46),
    logical(GDK_ISO_Left_Tab, 1, 46),
    logical(GDK_Escape, 0, 43),
    logical(GDK_Page_Up, 0, 36),
    logical(GDK_Page_Down, 0, 37),
    logical(GDK_F2, 0, 4, 0),
    logical(GDK_F9, 0, 44),
    logical(GDK_Delete, 0, 8, 3),
    logical(GDK_BackSpace, 0, 8, 4),
    logical(GDK_x, 4, 69),
    logical(GDK_c, 4, 70),
    logical(GDK_v, 4, 71),
    logical(GDK_z, 4, 82),
    editor(GDK_BackSpace, 4, 5),
    editor(GDK_k, 4, 7),
    editor(GDK_u, 4, 8),
    editor(GDK_End, 0, 13),
    editor(GDK_Home, 0, 14),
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
  if (!(mods & (4u | 8u))) {
    const std::string typed = KvTypedText(keysym);
    if (!typed.empty() && typed.size() < sizeof a.text) {
      a.bound = a.editKey = true;
      typed.copy(a.text, typed.size());
    }
  }
  return a;
}

void KvSendKelTalk(int task, int32_t code) { KvSendMes(task, KV_MES_KEL_TALK, &code, sizeof code); }

