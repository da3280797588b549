// The event loop of a graphics task: one host message at a time handed to the
// handler of its type, then the mouse handler for the mouse event it produced; an
// idle queue's time-out drives autosave and the further scrolling of a drag that
// left the window.
#pragma once

#include <cstddef>
#include <cstdint>

struct GE;
struct GeEventRec;

// The message types a graphics task handles.
enum : int32_t {
  kGeMesNotice = 1, kGeMesNotice2 = 101, kGeMesProfile = 125, kGeMesKey = 129, kGeMesSync = 163,
  kGeMesXfer = 184, kGeMesDummy = 210, kGeMesMenu = 202, kGeMesAsync = 203, kGeMesSystem = 204,
  kGeMesScroll = 205, kGeMesPointer = 206,
};
constexpr size_t kGeMesBody = 1052;
// The body of a window-system event (type 204): the event (2 expose, 3 resize, 5
// drop) and its values: a rectangle x, y, width, height in dots; a width and height in
// pixels; a flag word (non-zero: the text itself) and up to 1025 bytes of text.
struct GeSysEvent {
  int32_t event;
  int32_t values[4];
  int32_t dropFlag;
  char text[1026];
};

void geKernel(GE* ge, GeEventRec* ev);
int getEvent(GE* ge, GeEventRec* ev);
int geGetMessage(GE* ge, GeEventRec* ev);
void filterReset(GE* ge, GeEventRec* ev);
// Handles the message the record holds; the event kind it leaves.
int geDispatch(GE* ge, GeEventRec* ev);
void doTimeOut(GE* ge, GeEventRec* ev);
void doSysRegen(GE* ge, const int32_t* rect);
void doSysConfig(GE* ge, int widthPixels, int heightPixels);
void doSysDrop(GE* ge, const GeSysEvent* drop);
// A menu command: the macro the body names starts as a task of its own (a blank name
// says there is none to run); the message is absorbed.
void doMenubar(GE* ge, const GeEventRec* ev);
// A selection-transfer message (type 184): its first word the kind (0 supply, 1
// receive, 2 paste the primary selection, 3 the selection was taken away, real when
// the word at byte 1040 is 0). The host hands supply and receive requests straight to
// the document's converter, so their messages only end in the common steps: the
// marks reported, path editing ended when no text is edited, the pointer set.
void doGeWinXferMesaage(GE* ge, const uint8_t* body, size_t size);
void doKeyboardEv(GE* ge, int character);

int ge_need_autosave(GE* ge, const GeEventRec* ev);
void ge_start_autosave_timer(GE* ge, const GeEventRec* ev);
void ge_set_autosave_timer(GE* ge, GeEventRec* ev);
int ge_autosave_timer_expired(GE* ge);
int ge_autosave(GE* ge, const GeEventRec* ev);
