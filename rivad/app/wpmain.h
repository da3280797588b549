// The Dedir module's tasks: the four task mains, the creation and first set-up of a
// task's instance, its command line and profile keys, the start-up sequence that
// reads the document, the one-shot jobs a batch task runs instead of its event loop
// (print, conversion, links service) and the end of the task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wpdoc.h"
#include "wpread.h"

struct WpPrintRequest;
struct WpRuler;
struct WpDebugState;

// The start information of a task main, passed to every start-up step. The words are
// kept 32 bits wide; the print request and the conversion target are pointers.
struct WpStartInfo {
  int32_t sizeGiven;       // -w or -h given
  int32_t x, y;            // window position, mils
  int32_t width, height;   // window size, mils
  int32_t printJob;        // -P
  WpPrintRequest* printRequest;
  int32_t readOnly;        // open without locking
  int32_t tryLock;         // -rx: lock if possible, else read only
  int32_t linksRequest;    // 1 none yet, 2 has-links, 3 get, 4 change, 5 localize
  int32_t conversion;      // 1 graphics file, 2 text layout
  char* conversionTarget;  // task heap
};

// Editor modes of a task.
enum : int32_t { WP_MODE_WP = 1, WP_MODE_ME = 4, WP_MODE_EQ = 12, WP_MODE_HTML = 14 };

// A macro value the loop keeps (its own copy), freed with the loop's state.
class WpKeptValue {
 public:
  WpKeptValue() = default;
  WpKeptValue(const WpKeptValue& o) : v_(o.v_ ? KvCopyData(o.v_) : KV_NULL) {}
  WpKeptValue& operator=(const WpKeptValue& o) {
    if (this != &o) take(o.v_ ? KvCopyData(o.v_) : KV_NULL);
    return *this;
  }
  ~WpKeptValue() { take(KV_NULL); }
  KelData get() const { return v_; }
  // Keeps the value given (the keeper frees it).
  void take(KelData v) {
    if (v_) KvFreeData(v_);
    v_ = v;
  }

 private:
  KelData v_ = KV_NULL;
};

// What the event loop keeps of a task's instance: the idle work's pacing, the
// display requests, the timed jobs and the double-click test.
struct WpLoopState {
  int32_t idleDelay = 0;          // ms before background work may start
  bool quickFormatDone = false;   // the last message's edit was quick-formatted
  bool actionBusy = false;
  bool rulerUpdate = false, scrollToCursor = false, cursorRedraw = false, pointerUpdate = false;
  bool suppressNextScroll = false, contentChangedNotice = false, redrawNotice = false;
  bool buttonHeld = false;
  WpLoc drawnStart{}, drawnEnd{};  // the selection last drawn
  int32_t scrolledHeight = 0;      // the document height the vertical scroll bar shows
  WpRange sentSelection{};         // the selection last sent to the dialogs
  // The values last sent to the dialogs: text and paragraph attributes with their
  // flags, border kind and attributes, the style name.
  WpKeptValue sentTextAttrs, sentParaAttrs, sentBorder, sentStyle;
  bool styleSent = false;
  // Autosave: the change count and time (seconds) of the last save.
  uint32_t savedChangeCount = 0;
  int64_t lastSaveTime = 0;
  // Link polling: links exist, time of the last poll (seconds).
  bool linksExist = false;  // beside the document's own word (pollLinks)
  int64_t lastPollTime = 0;
  // Autoscroll: active, interval and start.
  bool autoScroll = false;
  int32_t autoScrollInterval = 150;
  int64_t autoScrollStartMs = 0;
  // Double click: the last press's time (ms, the event's) and the result.
  uint32_t lastPressTime = 0;
  bool lastPressDouble = false;
  bool pressSeen = false;
  // The press that makes a selection: where it was (window pixels, and its place in
  // the document, bead 0 for none), whether the pointer has moved far enough to drag,
  // the unit being selected (0 characters, 1 words, 2 lines, 3 paragraphs) and the
  // column of the cell pressed in (-1 outside a table).
  int32_t pressX = 0, pressY = 0;
  WpLoc pressLoc{};
  bool dragStarted = false;
  int32_t selectUnit = 0;
  int32_t anchorColumn = -1;
  bool closeAsked = false;        // the close button was pressed with unsaved changes
};

// What the application keeps of an instance beside the document: its mode, command
// line, file, start-up state and the requests of macro tasks. Made with the instance
// and freed with it.
struct WpAppState {
  int32_t taskMode = WP_MODE_WP, menuBarMode = WP_MODE_WP, windowType = WP_MODE_WP;
  bool macroEditor = false, eqnEditor = false, htmlEditor = false, imageText = false;
  bool batch = false;
  bool helpMode = false, helpModeCursor = false;
  bool readFromFile = false;
  int docSource = 0;  // 0 file, 1 clipboard, 2 data buffer
  std::string path, trueName, title, iconTitle;
  std::string startMacro;  // -M: run once the document is open
  WpReadInfo readInfo;
  bool readOnly = false;
  bool docReady = false, initializing = false;
  int readState = 0;  // 0 before the first read, 2 while reading, 3 after
  bool linksUpdatedAtLoad = false;
  // Access words for a later save.
  int accessSettable = 0, groupAccess = 0, otherAccess = 0;
  char decimalSeparator = '.';
  bool showPictures = true;
  int autosaveSeconds = 0, linkPollSeconds = 300;
  int pointerSensitivity = 5, dragDistance = 3;
  uint32_t debugFlags = 0;
  uint32_t wrapFlags = 0;
  bool postTabJustification = false;
  int hyphenationMode = 3;
  // The display option word the preferences give the word processor (read, kept, and
  // watched for changes like the boundary options).
  int displayOptionWord = 0;
  int printDevice = 0;
  std::string printDeviceName;
  // The links service: the handle of the calling task's answer record and the path
  // the changed document is saved under.
  intptr_t linksHandle = 0;
  std::string linksSaveFile;
  // Requests of macro tasks: paste with overwrite, and its text (strings each ended
  // by a NUL, the list by one more).
  bool pasteOverwrite = false;
  std::string pasteText;
  int pastes = 0;
  // The pending message texts of a failed read.
  std::string pendingMessage, pendingArg;
  // The dictionary names macros list for the instance's spelling checks (at most 8).
  std::vector<std::string> dictionaries;
  // Macro calls: read-only by the user's request (state 2 rather than 1), the value
  // macros keep with the instance (its encoding, empty for none) and the undo step
  // the last document check followed.
  bool readOnlyByRequest = false;
  std::string storedValue;
  uint16_t lastDocCheckStep = 0;
  // The two texts macros keep with the instance (empty for none).
  std::string macroSlots[2];
  // The task-end path ran (lock, backup and notices released).
  bool exited = false;
  // The menus' command status: the macro asked for the commands left to it (empty for
  // none), the macro editor's debug mode, the flag that blocks the commands that would
  // replace the document, and the companion flag of the saved paragraph format.
  std::string cmdStatusMacro;
  bool debugMode = false, commandsBlocked = false, savedParaFlag = false;
  // Set by macros: display updates suspended, typing into entry areas, fields written
  // with their split, strict locking of form paragraphs, and a text of their own.
  bool updatesSuspended = false, entryFieldTyping = false, fieldSplitWriting = false;
  std::string macroText;
  WpLoopState loop;
  std::shared_ptr<WpRuler> ruler;  // the window's rulers (wpruler.h)
  std::shared_ptr<WpDebugState> debug;  // the macro editor's debugger (wpdebug.h)
};
WpAppState& WpAppOf(WPX* wp);

// Module-wide settings read from the profile, shared by every task.
struct WpModuleSettings {
  bool incrementalQuickFormat = false, incrementalQuickBackgroundFormat = false, incrementalBackgroundFormat = false;
  int cacheSize = 4;
  int16_t quickBackgroundTimeout = 75;
  int requiredGobYOverlap = 1;
  const char* boundaryColorName = nullptr;
  const char* cellBoundaryColorName = nullptr;
  unsigned long boundaryPixel = 0, cellBoundaryPixel = 0;
  bool boundaryPixelSet = false, cellBoundaryPixelSet = false;
  bool readFromLineCache = false;
};
WpModuleSettings& WpSettings();

// The screen the window geometry is limited to, in pixels (1280 by 1024 when no
// display is open; a display sets its own).
extern int WpScreenWidth, WpScreenHeight;

// Task mains (export table): never return.
extern "C" void WPthimble(int argc, char** argv);
extern "C" void MEthimble(int argc, char** argv);
extern "C" void EQthimble(int argc, char** argv);
extern "C" void HTMLthimble(int argc, char** argv);

// Creation of an instance in a mode: allocated, mode words and editor flags set, the
// common set-up run.
WPX* WPinit(int task, int isTask, WpStartInfo* info);
WPX* MEinit(int task, int isTask, WpStartInfo* info);
WPX* EQinit(int task, int isTask, WpStartInfo* info);
WPX* HTMLinit(int task, int isTask, WpStartInfo* info);
void WpCommonInit(WPX* wp, WpStartInfo* info);
void WpWpProfiles(WPX* wp);
void WpRereadPrefs(WPX* wp, int apply);
void WpSetHyphenation(WPX* wp);
// A numbered profile entry: the host's number, else the stand-alone profile's line
// of that number; 0 when unset.
int WpProfileNumber(int code);

// The command line: options and their sub-options. Strings go to the task heap.
void WpReadCommandLine(WPX* wp, int argc, char** argv, WpStartInfo* info);
// The string argument of option argument i (see the .cpp).
const char* getStringArg(int skip, int argc, char** argv, int* i);

// The task's document window: the display made, the document laid out and drawn;
// 0 when there is no display to show it on.
int WpShowTaskWindow(WPX* wp, WpStartInfo* info);
// The window's event loop, which never returns; set by the loop itself where it is
// linked (the module and its tests), null in programs that link the start-up only.
extern void (*WpRunWindowLoop)(WPX* wp);
// Handles the messages queued for a task without a window once its idle moment is
// over (a macro task's request to end among them); installed with the event loop.
extern void (*WpServeQueuedMessages)(WPX* wp);
// The loop's replay of typed text as keystrokes; set with the loop, null without it.
extern void (*WpReplayKeystrokes)(WPX* wp, const char* text);
// Start-up, reading and task end.
void WpInitAll(WPX* wp, WpStartInfo* info);
int16_t WpReadMainDoc(WPX* wp, const char* buffer, WpStartInfo* info, bool readOnly);
int16_t WpReadMainDocNoINIT(WPX* wp, const char* buffer, bool readOnly);
void WpDocNameVars(WPX* wp);
void WpSetAccessForNewDoc(WPX* wp);
void WpSetAccessFromFile(WPX* wp, const char* path);
int16_t WpProcessLinksServices(WPX* wp, WpStartInfo* info);
int16_t WpProcessStartConversion(WPX* wp, WpStartInfo* info);
// 4135 with the file and the reason said, when the batch task's output (a
// conversion, a print file, a save) may not be written from its document: the
// target is the document itself, or the document was a file that is not text.
int16_t WpRefuseBatchOutput(WPX* wp, const char* target);
[[noreturn]] void WpExit(WPX* wp, int status);
// The task-end releases without ending the task: the lock, the autosave copy, undo.
void WpReleaseTaskResources(WPX* wp);
void WpCleanAndFreePrintInfo(WPX* wp, WpPrintRequest* request);

// Kinds of the records a calling task registers with the host for a links service
// (kvhandles.h): the has-links answer word and a links record.
enum : int { WP_HANDLE_LINKS_ANSWER = 1, WP_HANDLE_LINKS_RECORD = 2 };
