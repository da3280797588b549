// The host's key bindings of a spreadsheet window's menu bar: one table from a key
// (keysym and modifiers) to what it does, either an edit key the spreadsheet's edit
// line takes or a macro text run through the host's registry; and the new macro task
// a bound macro runs in.
#pragma once

#include <cstdint>

#include "kvregistry.h"
#include "kvvalue.h"

// What a binding does.
enum SSKeyAction : int {
  SS_KEY_EDIT,   // an edit key: the logical key code goes to the edit line
  SS_KEY_CALL,   // the registry's native of the macro text with [null, task uid, code]
  SS_KEY_TALK,   // the task is sent the macro message (kind 163) of the code
};
struct SSKeyBinding {
  uint32_t keysym;     // lower-case letters for letter keys
  uint32_t modifiers;  // Shift 1, Control 4, Alt 8, all of them and no others
  SSKeyAction action;
  const char* macro;   // SS_KEY_CALL: the registry name
  int32_t code;        // the editor's key code, the command code or the message code
  int32_t key = -1;    // a logical key: the code the command 1049 is given, with flags 0
  int32_t editCode = -1;  // while a cell is edited the key is this editor key instead
};
// The logical-key command of the macro entry, which the logical key rows call.
constexpr int32_t SS_KEL_LOGICAL_KEY = 1049;

// The key table of a menu bar; the spreadsheet's windows have one menu bar.
struct SSMenuBar {
  const SSKeyBinding* keys;
  int count;
};
const SSMenuBar* KelFindMenuBar(int window);

// The answer of a key's look-up.
// A plain printable key (no Control or Alt, one that types a character, the keypad's
// digits and operators too) is an edit key with its text.
struct SSKeyAnswer {
  bool bound = false;
  bool editKey = false;
  char text[8] = "";     // what a printable key types (KvTypedText: "--" for an em dash)
  bool bell = false;     // ring the bell: the key is not bound and is no plain text key
  const SSKeyBinding* binding = nullptr;
};
SSKeyAnswer ProcessKeyEvent(const SSMenuBar* bar, uint32_t keysym, uint32_t state);

// The macro message of a code as the task takes it from its queue: kind 163, the
// code as one int32.
constexpr int32_t KV_MES_KEL_TALK = 163;
void KvSendKelTalk(int task, int32_t code);

// KelbNewTask is the registry's (kvregistry.h).
