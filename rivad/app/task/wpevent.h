// A Dedir task's event loop: one turn runs the idle work (action list, the
// formatter's background work, cursor and pointer updates) while no host message
// waits, waits for one as long as the timed jobs allow, and routes it: window
// events to the display and editing, keys through the window's key bindings,
// typed text to the cursor, re-framing, scroll bars, macro requests, macros to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wpdoc.h"

struct KvXEvent;

// One turn; returns after one message was handled.
void WpMainLoop(WPX* wp);
int WpHaveIncomingMessage();
// Whether a message arrived within the milliseconds (it stays queued).
int WpTimedWait(WPX* wp, int32_t ms);
// Handles one host message; the key press's result for typed text (already
// absorbed), else 0.
int WpEventRoutine(WPX* wp, int32_t type, const void* data, size_t length, uint32_t* savedChangeCount,
                   bool* savedQuickFormat);
int WpXEvent(WPX* wp, const KvXEvent* event);
int WpXKeyPressEvent(WPX* wp, const KvXEvent* event, int fromWindow);
void WpPseudoKeystrokes(WPX* wp, const char* text);
// A system event: {kind, ...}; kind 3 re-framed (words 5 and 6 the new size),
// kind 5 a file dropped (word 4 non-zero: a type that cannot be dropped, the name
// from word 5 on).
void WpSysEvent(WPX* wp, const int32_t* data, size_t length);
// An application message of another task (KV_MES_APP): a file opened, written or
// closed refreshes the insets linked to it unless it is this document; kind 20 the
// ruler's face.
void WpACMessage(WPX* wp, const void* data, size_t length);
// A clipboard transfer handed to the task as a message: kind 0 answers a request
// for the copy, 1 pastes delivered data, 3 empties a copy buffer (0 primary, the
// selection cleared too; 1 clipboard).
struct KvXferRequest;
struct WpXferMessage {
  int32_t kind;
  int32_t buffer;
  KvXferRequest* request;
};
void WpWinXferMessage(WPX* wp, const void* data, size_t length);
// The event tests.
int WpMiddleButtonPaste(WPX* wp, const KvXEvent* event);
int WpMouseAdjust(WPX* wp, const KvXEvent* event);
int WpMouseWheelScrollUp(WPX* wp, const KvXEvent* event);
int WpMouseWheelScrollDown(WPX* wp, const KvXEvent* event);
// Whether the press is a double click of the one before (at most 499 ms and the
// drag distance apart); remembers it for the next.
int WpIsDoubleClick(WPX* wp, const KvXEvent* event);
// The pointer's share of editing: a press places the cursor (with adjust the
// selection grows to the point), a drag moves the cursor end of the selection.
void WpButtonDown(WPX* wp, int x, int y, int adjust);
void WpMouseDrag(WPX* wp, int x, int y, int extend, int fromAutoScroll);
void WpButtonUp(WPX* wp, int x, int y, int adjust);
// The keystroke pacing after a message: the idle delay becomes 450 ms when the
// message changed the document with a quick format, 0 for another change.
void WpPaceKeystroke(WPX* wp, uint32_t savedChangeCount, bool savedQuickFormat, bool quickNow);
// A key command's look-up and run: the window's key bindings (the suite's key
// file "words"); a command runs as a new macro task when the registry has it.
int WpRunKeyCommand(WPX* wp, const char* command);
// The close button: ends the task, or with unsaved changes shows the host's
// message and keeps it.
void WpCloseRequested(WPX* wp);
// Installs the loop's hooks (message test, action list, key command native).
void WpInstallEventLoop();
