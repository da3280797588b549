// The state of one open graphic (GE) and its page record, with the document's
// memory (every block of a graphic belongs to the task that owns it), the status
// line and the paint-list look-up. Later work adds to these records; the fields
// here are the ones the object library and the text engine already use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cvtutl2.h"
#include "kvtext.h"

struct cmap;   // a colour map
struct Chart;  // a chart record of the chart list

struct GeLayer {
  char* name;  // owned
  uint32_t flags;  // bit 0 hidden
};

// Entries own their first, sixth and eleventh words: the texts of three slots.
struct HdrFtrSlot {
  char* text;
  int32_t attr[4];  // font index, size, colour, flag bits
};
struct HdrFtrEntry {
  HdrFtrSlot slots[3];
};
struct HdrFtrPage {
  int32_t headerHeight;
  int32_t footerHeight;
  int32_t headerCount;
  HdrFtrEntry* headers;
  int32_t footerCount;
  HdrFtrEntry* footers;
};
struct HdrFtr {
  uint8_t flags;  // bits 0-2: which headers and footers are on
  HdrFtrPage pages[5];
};

struct GePrintInfo {
  uint32_t flags;
  int32_t pageX, pageWidth, pageY, pageHeight;
  int32_t made;
  int32_t paperWidth, paperHeight;
  int32_t bleed;
  int32_t margins[4];  // left, top, right, bottom
  int32_t guideX, guideY;
  int32_t scale[2];  // percent
  HdrFtr hdrFtr;
};

// Words 0-7 title, text, line and fill colours; 8-22 accents; 23 shadow; 24 custom
// count; 25 the owned custom array; 28, 29 a further foreground and background.
struct ColorScheme {
  int32_t colors[25];
  int32_t* custom;
  int32_t spare[2];
  int32_t extraFg, extraBg;
};

constexpr int kMaxBuildSlots = 32;

struct Page {
  int32_t layerCount;
  GeLayer* layers;
  int32_t curLayer;
  uint8_t* extraData;  // an owned block; a copy of the page never carries it
  int32_t extraCount;
  thing* background;
  thing group;  // the GROUP thing whose members are the page's things, in paint order
  MediaRef media[2];
  void* buffers[2];
  ColorScheme scheme;
  // Slide settings that converted presentations set up.
  uint32_t pageFlags;  // 0x01 hide objects, 0x02 hide background, 0x40 hide slide; 0x04, 0x08 masters
  thing* notes;        // the notes group, or null
  thing* layoutGroup;  // the things moved aside by a relayout, or null
  int32_t slideStyle[3];
  int32_t layoutId[5];  // the slide layout and the content kinds of four placeholders
  int32_t backgroundWords[4];  // the page background setting
  int32_t audio[11];   // word 0 the audio flags, word 1 the second audio word
  int32_t audioLevel;  // the third audio word
  uint16_t* outline;   // the slide's outline text, owned; null for none
  BuildInfo build;     // how the slide is built up in a show
  HdrFtrPage* hdrFtrPage;  // the page's own header and footer, owned; null for none
  // The order the page's placeholders appear in a show, slots indexed by sequence
  // number (empty slots null). Derived from the placeholders' build records and made
  // again on demand; buildOwner is the member record it was made for, so that a copy
  // of the page never takes another page's list.
  int32_t buildCount;
  thing* buildList[kMaxBuildSlots];
  const void* buildOwner;
};

struct SpecialThing {
  thing* held;
};

struct Pagelist;

// A range of the outline view's text and the placeholder it edits. flags: 0x01 the
// first character is a line break of its own, 0x02 folded (titles only), 0x08 no text
// yet, 0x10 dead. kind: 0 title, 1 subtitle, 2 list.
struct OutlineSegment {
  uint32_t flags;
  int32_t kind, page, start, end, ownLength, lineCount;
  thing* placeholder;  // null for a segment that only keeps the slide's structure
  thing* text;         // the placeholder's text box while an edit is under way
};

struct Template {
  Page masters[4];
  Page* extraPage;
  SpecialThing special;
  // The slides parked while a master view is shown: page count (above 0 while
  // parked), current and next page, the page table and the view list.
  int32_t pageCount;
  Page* pages;
  int32_t savedCurPage, savedNextPage;
  Pagelist* savedViewList;
  uint8_t changeFlags[2];  // what of the masters changed since their things were made
  ThingAttr levels[5];
  int32_t viewKind;  // 4 to 8
  // masters: 0 the slide master, 1 handout, 2 outline, 3 notes; extraPage the title master.
  Extent slideExt[2];  // title and body areas of the slide master
  Extent notesExt[2];
  ThingAttr titleAttr[2];
  ThingAttr slideAttr[6];
  ThingAttr notesAttr[6];
  int32_t curView;  // 1 slides
  // The title master's own areas and its title and subtitle attributes.
  Extent titleExt[2];
  ThingAttr titleMasterAttr[2];
  // The outline view's switches: 0x01 titles only, 0x04 lay the outline out again,
  // 0x10 measure its lines again, 0x20 show text attributes, 0x40 show formatting.
  uint8_t outlineFlags;
  // The outline view's segments (owned) and the cursor's segment and offset in it.
  OutlineSegment* segments;
  int32_t segmentCount;
  int32_t curSegment, curOffset;
  // The character words a style command left at the outline cursor for the next
  // characters typed there (while outlineTyping, at the outline index outlineTypingAt).
  ThingAttr typingAttr;
  bool outlineTyping;
  int32_t outlineTypingAt;
  // The text box of the whole outline: member 0 of the outline view's group, which
  // owns it; null outside the view.
  thing* outlineText;
};

struct Link {
  char* name;
  char* texts[2];
  void* insetData;
  int32_t word;
  uint32_t flags;  // bit 0 copied with the entry; bit 1 inset data not destroyed with it
};

// words: 1 the data's length with its terminating zero, 2 the reload word; the data
// in link.name. tempFile: the file the owner edits the data in (owned; null for none).
struct Embed {
  int32_t words[3];
  Link link;
  char* tempFile;
};

struct GeNamedFill {
  char* name;
  int32_t width, height;
  int32_t cmapNumber;  // the colour word; colour map 0 is a map like any other
  uint8_t** rows;
  int32_t depth;  // above 0: one byte a pixel, else one bit a pixel
  int32_t option;  // the boolean given when the pattern was defined; fills match only with equal options
};

struct GeGradient {
  int32_t kind;
  int32_t values[3];
  char* name;  // owned
};

struct GeCallback {
  char* name;
  char** texts;  // null-terminated
  uint32_t flags;  // bits 0 to 2: how and when the macro runs
};

struct GeTag {
  char** texts;  // null-terminated
};

struct GeTextPair {
  char* key;
  char* value;
};

// One node of the undo step: what reverses one change of the command. Every count
// and position is a 32-bit word; the blocks are the node's own.
struct UndoNode {
  int32_t count;  // nodes that follow and belong to this one (combined paths)
  int32_t pos;    // paint-list, page, library, fill, layer or outline index, or map number
  int32_t pos2;   // where the thing or page went (pos when it did not move)
  int32_t mode;   // print view mode of a print set-up step
  int32_t value;  // second value of a print set-up step
  int32_t inPlaceholder;  // 1: the thing was a placeholder's content
  int32_t chartRect[4];   // the chart record's saved rectangle words
  int32_t rectA[4], rectB[4];  // page rectangles of a print scaling step
  int32_t layout[5];      // a page's layout words
  int32_t aux;            // character count, library entry word or object value
  int32_t chartCopyCount, cmapCopyCount, linkCopyCount, embedCopyCount;
  int32_t sorterRef;      // 1: pageCopy only refers to a page table
  int32_t auxWord;        // a saved thing flag word
  void* auxBlock;         // saved outliner characters or a library entry's name
  Chart* chartCopies;
  cmap* cmapCopies;  // things held by the node name them 1-based
  Link* linkCopies;
  Embed* embedCopies;
  GeLayer* layerCopy;
  GeNamedFill* fillCopy;
  GePrintInfo* printCopy;
  Page* pageCopy;
  Template* templateCopy;
  ::thing* thing;  // a copy, or the thing itself when the node owns it
};

// Undo kinds.
constexpr int kUndoAppend = 1, kUndoColormap = 21;

constexpr uint8_t kGeUndoOff = 0x20;  // prefFlags: undo recording suppressed
constexpr uint8_t kGeModified = 0x01;       // fileRec.modFlags: the document was changed
constexpr uint8_t kGeViewCallerText = 0x04;  // viewFlags: the status line shows a caller's text
constexpr uint8_t kGePathAttrStale = 0x80;   // viewFlags: pathAttr must be rebuilt
constexpr uint8_t kGeModePath = 0x20, kGeModePixels = 0x40;  // modeFlags
constexpr uint8_t kGeAutosaveSet = 0x40;  // textFlags: an autosave interval is set
constexpr uint8_t kGeAutosaveDue = 0x04, kGeMainGraphic = 0x20;  // taskFlags
constexpr uint8_t kGeMetric = 0x40;  // aidFlags: metric units
// drawMode: a slide show or an inset draws, without the page's edges and empty
// placeholders.
constexpr uint8_t kGeDrawShow = 0x08;
// drawMode: an inset whose area is not to be cleared draws its things over what the
// target already shows: no paper or desk is filled under them.
constexpr uint8_t kGeDrawOver = 0x10;
constexpr uint8_t kGeFileReadOnly = 0x20;  // fileRec.flags: opened read-only
constexpr uint8_t kGeLockHeld = 0x40;      // fileRec.modFlags: the file lock is held
constexpr uint8_t kGeNoHourglass = 0x40;  // prefFlags: no busy pointer for this document

// The move of a conversion: origins in device units, scale ratios, the rotation
// matrix and the shear.
struct GeTransform {
  uint32_t flags;  // 0x02 rotation or shear, 0x08 x scaling, 0x10 y scaling
  int32_t fromX, fromY;
  int32_t toX, toY;
  int32_t scaleNumX, scaleNumY, scaleDenX, scaleDenY;
  float rotA, rotB, rotD;
  float shearX, shearY;
  int32_t shearRefY, shearRefX;
};

// Document settings that the graphics codec reads, writes and gives defaults.
struct GeCodecFields {
  int32_t defTabSize;
  int32_t dotsPerInch, gridSpacing;
  int32_t unitSize, unitDigits;
  char* unitName;  // owned
  int32_t palLineWidths[4];
  int32_t slideStyle[3];
  int32_t editorSettings[3];
  int32_t rezX, rezY;                    // per mille
  int32_t rezZeroX, rezZeroY;
  int32_t rezFlag;
  int32_t devOffX, devOffY;
  uint32_t slideShowFlags;
  int32_t slideShowValues[3];
  int32_t defAudio[11];
  ThingAttr extraAttr[2];
  GeTransform xform;
  int32_t shearMode;
};

// The editing session kept with a document: its window, view settings and the
// macro run when it opens.
struct GeSession {
  Extent window;         // the document frame
  uint8_t viewByte;      // bit 6 auto-grid, bit 7 sticky
  uint32_t viewWord;     // bits 0 to 3, 6 and 9: rulers, grids, page and readouts
  uint32_t imageFormat;  // bits 3 and 4
  int32_t slideCycle;
  uint16_t* macro;  // owned; null for none
  int32_t macroLength;
  uint32_t zoomFlags;  // bit 5 zoomed
};

// The pages that printing takes: flag bit 1 (`kPrintAllPages`) means every page,
// otherwise pages first to last.
constexpr uint32_t kPrintAllPages = 0x02;
struct GePrintRange {
  uint32_t flags;
  int32_t first, last;
};

// The derived list of the slide-sorter and outline views.
struct Pagelist {
  thing group;  // the miniatures or the outline things
  int32_t dropIndex;
  int32_t rows, columns;
  int32_t hGap, vGap;  // 500 each
  int32_t cellWidth, cellHeight;
};

// The record the host's file and codec calls take.
struct GeFileRec {
  uint8_t flags;     // 0x01 exists, 0x02 L, 0x04 S, 0x08 D, 0x10 T, 0x20 read-only, 0x40 no lock, 0x80 new
  uint8_t modFlags;  // 0x01 modified, 0x04 known by displayName, 0x10 quiet lock, 0x40 lock held
  int32_t docClass;  // 11; 4 after a pixel image was read
  int32_t optE;
  int32_t groupAccess, otherAccess;  // 0 none, 1 read, 2 read and write
  char* displayName;  // owned; null for none
  int32_t revision;
  char* path;  // owned; null for none
  int32_t textLen;
  char* text;
};

// One sub-path of the device path being built: capacities, counts and the arrays.
struct GePathEntry {
  int32_t pointCapacity, controlCapacity;
  int32_t pointCount, controlCount;
  Point* points;
  Point* controls;
};

// The outliner's text record: its text and its own character index, and another
// outliner record it links to, whose text then stands for it; null for none.
struct GeOutlineRecord {
  Kvtext* text;
  int32_t index;
  GeOutlineRecord* linked;
};

// The event record of a graphics window (see the shell's event loop): the kind of
// the event in the low four bits of `kind` and the previous kind in the high four;
// the pointer flags (kGePtr...), the window edges the pointer is beyond during a drag
// (8 left, 2 right, 4 top, 1 bottom) and those of the last step, the click bits (1
// double, 2 triple, 4 quadruple; 0x08 the constraint axis is chosen), the waits, the
// message taken last, the mouse record of the last mouse action (flags kGeMouse...,
// position in dots) and the auto-scroll marker (32767 when no step is pending).
struct GeEventRec {
  uint8_t kind;
  uint8_t pointer;
  uint8_t edges, savedEdges;
  uint8_t clicks;
  int32_t timeout, autosaveTimeout;
  int32_t type, sender;
  size_t size;
  uint8_t body[1148];
  int32_t lastKind;
  uint8_t mouseFlags;
  Point mouse;
  Point anchor;
  int32_t autoScroll, autoScrollRest;
};
constexpr uint8_t kGePtrMoved = 0x04, kGePtrRelease = 0x08, kGePtrExtend = 0x10;
constexpr uint8_t kGeClickAxisChosen = 0x08;
constexpr uint8_t kGeMouseWindow = 0x01, kGeMouseButton1 = 0x02, kGeMouseButton2 = 0x04, kGeMouseButton3 = 0x08,
                  kGeMouseShift = 0x10, kGeMouseConstrain = 0x20;
// shellFlags: a file is being read; a remote client shows the window; the constrain
// modifier is active for the drag; the polygon or curve tool waits for its first
// point; the window was exposed; the host reports every pointer position; a scroll
// redraws.
constexpr uint8_t kGeShellReading = 0x01, kGeShellRemote = 0x02, kGeShellConstrain = 0x04,
                  kGeShellPendingStart = 0x08, kGeShellExposed = 0x10, kGeShellFiltered = 0x20,
                  kGeShellScrolling = 0x40;

struct GE {
  int32_t gfxId;
  int32_t pid;  // the task that owns every block of the document
  void* shell;  // the window; null for a graphic without one
  int32_t docKind;   // 0 drawing, 1 pixel image, 2 presentation
  int32_t presView;  // 1 slides ... 5 outliner (stored text bounds)
  uint8_t drawMode;  // bit 2: draw override; bit 3 (kGeDrawShow): a show or an inset draws; bit 4
                     // (kGeDrawOver): an inset draws over its target
  int32_t deviceFactor;  // per mille
  int32_t zoomX, zoomY;
  int32_t scrollPosX, scrollPosY;
  int32_t viewX, viewY;
  int32_t pageOriginX, pageOriginY;
  int32_t scaleFromWidth, scaleFromHeight, scaleToWidth, scaleToHeight;
  int32_t scaleOffset;
  int32_t nextThingId;
  int32_t pageCount;
  Page* pages;
  int32_t curPage;
  thing* paintList;
  int32_t curLayer;
  int32_t fontCount;
  char** fonts;
  int32_t cmapCount;
  cmap* cmaps;
  int32_t fillCount;
  GeNamedFill* fills;
  int32_t gradCount;
  GeGradient* grads;
  int32_t styleCount;
  ThingAttr* styles;
  int32_t callbackCount;
  GeCallback* callbacks;
  int32_t tagCount;
  GeTag* tags;
  int32_t udoCount;
  UserObject* udos;
  char** udoTexts;  // null-terminated
  int32_t linkCount;
  Link* links;
  int32_t embedCount;
  Embed* embeds;
  int32_t cartCount;
  Embed* carts;
  int32_t chartCount;
  Chart* charts;
  Template* tmpl;
  SpecialThing extraThing;
  int32_t commentCount;
  GeTextPair* comments;
  int32_t hookCount;
  GeTextPair* hooks;
  GePrintInfo printInfo;
  GePrintInfo** handoutPrint;
  GePrintInfo** notesPrint;
  GePrintInfo** outlinePrint;
  HdrFtr hdrFtr;
  void* buffers[2];
  ThingAttr defAttr;
  Kvtext textEdit;
  GeOutlineRecord* outlineEdit;  // the outline view's; null outside it
  thing* activeText;
  thing* newThing;  // the polyline whose points are being edited, or null
  int32_t colorRibbon;
  uint8_t prefFlags;
  int32_t undoKind;
  int32_t undoCount;
  UndoNode* undoNodes;
  int32_t modified;
  int32_t workRect[4];     // device x0, y0, x1, y1 that text drawing is clipped to
  int32_t* clipRectPtr;    // a device rectangle replacing workRect, or null
  int32_t shadowShiftX, shadowShiftY;  // added to every point of a shadow copy
  int32_t shadowShiftOn;               // 1 while a shadow copy is drawn
  ThingAttr sysAttr;   // outlines in outline mode are drawn with these
  ThingAttr devAttr;  // the device's current drawing attributes
  FillPattern* pathAttr;  // built from devAttr for the device; null until first used
  ClipPath* clipPaths;    // owned: the clip outline of device calls; null for none
  int32_t viewRect[4];    // device rectangle of the visible drawing area
  void* workWidget;       // the window's work area, whose window device calls draw into
  GeCodecFields cvt;
  GeSession session;
  GePrintRange printRange;

  GeFileRec fileRec;
  int32_t viewRectGiven;
  int32_t winRect[4];  // window rectangle in device pixels: x0, y0, x1, y1
  int32_t eventWord;
  uint8_t pressFlags;  // of the last press: 0x10 adds to the selection
  Point lastPointer, dragStart, prevPoint, dragPoint;
  int32_t strokeFollows;
  ThingAttr curAttr;  // given to new things
  int32_t markCount;
  int32_t markedBoundTextBoxes, markedTextBoxes, markedEllipses, markedRects, markedStrokes, markedPolylines,
      markedColourImages, markedLines, markedGroups, markedRegularPolys, markedMonoImages, markedRoundRects,
      markedCurves, markedInsets, markedLinkInsets, markedEmbedInsets, markedInsetsA, markedInsetsB, markedInsetsC,
      markedTemplates, markedRegions, markedAxisGroups, markedLocked, markedMultiPath, markedShapes,
      markedAssociated;
  thing* primaryThing;
  uint8_t modeFlags;     // 0x08 rotate, 0x10 shear, 0x20 editing a path, 0x40 pixel editing
  uint8_t stateFlags;    // 0x01 erasing through a hide, 0x08 deferred drawing, 0x40 grid snap, 0x80 sticky points
  uint8_t textBoxPrefs;  // profile switches of rulers, grid, read-outs, palettes and text boxes
  uint8_t aidFlags;      // 0x08 snapping allowed for the drag, 0x20 slow drag, 0x40 metric units, ...
  uint8_t viewFlags;     // 0x04 the status line shows a caller's text, 0x08 set at start, ...
  uint8_t renderFlags;   // 0x01 slide-master areas changed, 0x02 notes-master areas changed, ...
  uint8_t textFlags;     // 0x40 autosave interval set, ...
  uint8_t drawFlags;
  uint8_t taskFlags;     // 0x20 the main graphic of its task
  int32_t pickAperture;
  int32_t dragDetailLimit;
  int32_t smoothPasses;
  int32_t tool, chosenTool;
  int32_t libCount;  // library parts: tools 14 and up
  thing* lastMade;   // the thing made last by a tool
  int32_t textCursor[7];
  // The view's origin before typing first scrolled it, while textScrolled is set:
  // the edit's end scrolls back there.
  int32_t textViewHome[2];
  uint8_t textScrolled;
  ThingAttr* pendingTextAttrs;  // owned; null for none
  int32_t defTransition[3];
  int32_t defPageExtras[11];
  int32_t loadedView;
  char* statusText;  // owned; a caller's status-line text, null for none
  int32_t autosaveInterval, autosaveTimer;
  char** partNames;  // owned, null-terminated; null for none
  int32_t loadedPageMirror, loadedCountMirror;
  int32_t nextPage;
  Pagelist* viewList;  // owned; null outside the slide sorter and outline views
  int32_t editMode;    // path and text editing: 1 add, 2 delete, else selection
  void* pxState;       // the pixel editor's state
  // The image a macro supplied for the remote client: width x height x 4 bytes, owned.
  int32_t macroImageWidth, macroImageHeight;
  uint8_t* macroImage;
  int32_t pointBufferUsed, pointBufferSlots;
  GePathEntry* pointBuffer;  // owned
  int32_t freed;  // 1 once grFreeGraphic ran

  // Device units per pixel as x and y numerators, then x and y denominators, each
  // pair reduced; one pixel (the ratio plus 1), a handle (five pixels) and the dot
  // step of a 4-unit cell, in device units.
  int32_t deviceRatio[4];
  int32_t pixelSizeX, pixelSizeY;
  int32_t handleSizeX, handleSizeY;
  int32_t cellStepX, cellStepY;
  // Start options: the menu bar (2 unless given), the help context, what else the
  // words asked for (kGeStart...), and the size of a new pixel image.
  int32_t menuBar;
  int32_t helpContext;
  uint8_t startFlags;
  int32_t newImageDeep, newImageRows, newImageColumns;
  // The repaint queues: things queued for erasing and for drawing since the last
  // flush, and the document areas (extents and bounds) they cover.
  int32_t eraseCount, drawCount;
  Extent eraseArea, eraseBounds, drawArea, drawBounds;
  // The rubber band of a drag: its job and whether the tool sees the motions too,
  // whether it is anchored at the press, its eight device points, the job and follow
  // flag of the pointer tools, the job kept over a scroll and the offset from the
  // pointer to the corner of a placed part; the read-out texts on the screen and the
  // device points they were drawn at.
  int32_t strokeJob, strokeAnchorAtPress;
  Point strokePoints[8];
  int32_t pointStrokeJob, pointStrokeFollows, savedStrokeJob;
  Point placeOffset;
  int32_t readOutShown;
  Point readOutPosAt, readOutSizeAt;
  char readOutPosText[32], readOutSizeText[32];
  // Snapping: the press's own switches (0x08 no snapping), the thing hit at the press
  // and the thing the pointer stuck to last.
  uint8_t clickFlags;
  thing* downThing;
  thing* stuckThing;
  // The press of the pointer and the path tools: 0x01 the next press starts a new path,
  // 0x04 the thing hit was marked, 0x08 the marked set is dragged; 0x08 of the second
  // an area selection is pending. The handle hit, its vertex or control and sub-path,
  // the device size of the box changed, the drag's outline, the edit function chosen at
  // the press and a handle every hit gets instead of its own (0 for none).
  uint8_t downFlags, downFlags2;
  int32_t downHandle, downIndex, downSubpath;
  int32_t downBoxSize[2];
  thing* ghostThing;
  void (*editFunc)(GE* ge, int mode);
  int32_t forcedHandle;
  // The visible content and the window's area as the scroll area last saw them.
  int32_t contentBox[4], windowBox[4], lastContentBox[4], lastWindowBox[4];
  // The commands' state: the association groups and the next group serial number;
  // the task's exit requests (kGeExit...) and the busy and closing bits the macro
  // dispatcher waits on (kGeMacro...); the autosave's backup state (kGeBackup...)
  // and the time of the last backup; the view controls shown (kGeShow...) and
  // suppressed (kGeSuppress...), the view mode left last, a view switch under way,
  // drawing deferred meanwhile, and the attribute record saved by the handout view.
  int32_t assocCount, groupSerial;
  uint8_t exitFlags, macroFlags, backupFlags, controlsShown, controlsSuppressed, controlsOnScreen;
  int64_t lastBackupTime;
  int32_t prevView;
  int32_t switchingView, drawingSuppressed;
  ThingAttr* savedAttr;
  // The slide view's zoom, view corner and zoomed-to-fit bit, kept while a view of
  // other pages (notes pages, masters, handouts) fits its own page to the window.
  int32_t slideZoomX, slideZoomY, slideViewX, slideViewY;
  uint32_t slideZoomFit;
  bool slideZoomKept;
  ThingAttr dropperAttr;  // the attributes the dropper picked up last
  // The window's event record: the message being handled, the mouse state of a drag
  // and the waits of the event loop; the interactive modes the mouse entries keep.
  GeEventRec ev;
  int32_t constraintMode;   // 3: shapes bounded by the macro language
  int32_t angleConstraint;  // 10 or 5 while the macro language holds an angle
  uint8_t shellFlags;       // kGeShell...
  // The scroll area (x0, y0, x1, y1 in units), the visible width and height in units
  // and the work area's size in pixels.
  int32_t scrollArea[4];
  int32_t visibleW, visibleH;
  int32_t windowPixels[2];
  // The profile's choices: view preferences 0 to 7 (bit n), display flags (kGeDisp...),
  // option flags A (0x01) and B (0x02), two presentation commands hidden, zoom to fit,
  // the tool lock.
  uint8_t viewPrefs, displayFlags, optionFlags;
  uint8_t hidePresCommands, zoomToFit, toolLock;
};
constexpr uint8_t kGeDispP = 0x01, kGeDispQ = 0x02, kGeDispR = 0x04, kGeDispG = 0x08;

constexpr uint8_t kGeExitQuit = 0x01, kGeExitDeleteFile = 0x02;
constexpr uint8_t kGeMacroBusy = 0x01, kGeMacroClosing = 0x02, kGeMacroNewSelection = 0x04;
constexpr uint8_t kGeBackupWritten = 0x01, kGeBackupStale = 0x02;
constexpr uint8_t kGeShowRulers = 0x01, kGeShowTools = 0x10, kGeShowColours = 0x20;
constexpr uint8_t kGeSuppressTools = 0x04, kGeSuppressColours = 0x08, kGeSuppressRulers = 0x10;
// fileRec.modFlags: saved since opened, the title is displayName (kGeKnownByName), the
// codec writes the path's file (else the record's text), the next paste is an import.
constexpr uint8_t kGeFileSaved = 0x02, kGeWriteToFile = 0x08, kGePasteIsImport = 0x20;
// A thing of the page's background, and the thing's association number (0 none) and a
// group's serial number, kept in words the object library leaves to the editor.
constexpr uint8_t kThingBackground = 0x40;  // flags[3]
inline int32_t& geAssociation(thing* t) { return t->spare[1]; }

constexpr uint8_t kGeStartNoWindow = 0x01, kGeStartOptionX = 0x02, kGeStartFitDrawing = 0x04;
constexpr uint8_t kGeKnownByName = 0x04;  // fileRec.modFlags: known by fileRec.displayName

// The document's memory: blocks of the owning task's heap (not cleared). regloc
// adopts an ownerless block and copies a block of another task before it resizes;
// gfree leaves a block of another task alone.
void* gloc(GE* ge, size_t size);
void* regloc(GE* ge, void* block, size_t size);
// One more entry, zeroed, at the end of a table grown in place; null (the table as
// it was) when memory runs out.
template <class T>
T* geGrowTable(GE* ge, T*& table, int32_t& count) {
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) return nullptr;
  table = grown;
  std::memset(static_cast<void*>(&grown[count]), 0, sizeof(T));
  return &grown[count++];
}
void gfree(GE* ge, void* block);
int grGetGraphicPid(GE* ge);

// Hand-over: every block of the document, or of one part of it, becomes the task's
// in place. assignGE hands over the record last and makes the task its owner (`pid`).
void geAssignTransform(GE* ge, path* head, int task);
void geAssignPaths(GE* ge, int count, path* paths, int task);
void geAssignThing(GE* ge, thing* t, int task);
void geAssignHdrFtrPage(GE* ge, HdrFtrPage* page, int task);
void geAssignHdrFtr(GE* ge, HdrFtr* definition, int task);
void geAssignCmap(GE* ge, cmap* map, int task);
void geAssignUndoList(GE* ge, int task);
void assignPage(GE* ge, Page* page, int task);
void assignGE(GE* ge, int task);

// Setting up a document's content: the six structured comments, the print set-ups,
// the colour map, the system and current attributes and, with the flag, the first
// page, which becomes the paint list. initAttrFlags marks every attribute of a
// record present except the style, callback and tag.
int initGE(GE* ge, int withPage);
int initSysAttr(GE* ge);
int initAttrFlags(GE* ge, ThingAttr* attr);
int commentInit(GE* ge);
int printsetupInit(GE* ge);
// A document cleared and set up anew with its first page, the file access of the
// process's creation mask and an empty undo step.
int reInitGe(GE* ge);
// The access of group and others to the document's file, from the process's file
// creation mask (which stays as it is): 0 none, 1 read, 2 read and write.
int GESetAccess(GE* ge);
// Releases a graphic: its file lock, undo step, content and at last the record.
int grFreeGraphic(GE* ge);
// The same but the record itself, which stays, emptied and marked freed, until its
// task's memory goes: the graphic table frees this way, so a handle or a table entry
// read after the free meets the freed bit, never released memory.
int grEmptyGraphic(GE* ge);
// A copy of a text in the document's memory; null when memory runs out.
char* geCopyText(GE* ge, const char* text);

// The status line of the document's window: a text (null: the mode text), a message
// of the catalogue (0: drop the caller's text and show the mode text) with an
// optional beep, and the beep. A document without a window shows nothing.
int textMsg(GE* ge, const char* text);
int statMsg(GE* ge, int code, int beep);
int doBeep(GE* ge);

// The member record of a group thing and the kind data of a placeholder; null for
// any other thing.
inline GroupData* geMembers(const thing* t) {
  return t && t->kind == GROUP ? static_cast<GroupData*>(t->data) : nullptr;
}
inline TemplateData* gePlaceholder(const thing* t) {
  return t && t->kind == TEMPLATE ? static_cast<TemplateData*>(t->data) : nullptr;
}

// The page whose paint list is current, or null.
Page* geCurrentPage(GE* ge);

// Whether a thing can be picked: a hidden thing (itself or its layer) and a thing of
// a locked layer cannot.
int tNotSelectable(GE* ge, thing* t);

// Undo recording: a new step of a kind (the list is emptied first), and the nodes of
// the current step. Nothing is recorded while recording is off or the kind is 0.
int setUndo(GE* ge, int kind, int modify);
// Replays the recorded step and leaves in the list what does it again, so that a
// second call redoes it; a step that cannot be replayed only beeps (message 23568).
void undoLast(GE* ge);
void undoNothing(GE* ge);
int createUndoNode(GE* ge);
// A new cleared node of the step, or null while nothing is recorded.
UndoNode* geNewUndoNode(GE* ge);
void incrementUndoCounter(GE* ge);
void addPositionToUndoList(GE* ge, int position);
void copyCmapToUndoList(GE* ge, int mapNumber, const cmap* map);
void addTemplateInfoToUndoList(GE* ge, int position, int inPlaceholder);
void addCountToUndoList(GE* ge, int count);
void addShiftToUndoList(GE* ge, int position, int newPosition);
// A thing recorded at a position (and where it went): a copy, or the thing itself,
// which then takes its image colour maps, links and embeds out of the document.
int copyThingToUndoList(GE* ge, int position, thing* t);
int copyShiftedThingToUndoList(GE* ge, int position, int newPosition, thing* t);
int addThingToUndoList(GE* ge, int position, thing* t);
// The same into a node of the step already there (a replay keeping what it removed).
void tHoldInUndoNode(GE* ge, UndoNode& n, int position, thing* t);
// A page recorded with what it holds (the page is left empty), or a whole page table
// of the slide sorter by reference.
int addPageToUndoList(GE* ge, int position, Page* page);
// A deep copy of a page at a position (and where it went).
int copyPageToUndoList(GE* ge, int position, const Page* page);
int copyShiftedPageToUndoList(GE* ge, int position, int newPosition, const Page* page);
int slideSortercopyPageToUndoList(GE* ge, int position, Page* pages);
// A library part owned by the node, with its flag word, name block and value.
int addUDOtoUndoList(GE* ge, int position, thing* t, int flagWord, void* name, int value);
// Copies of a fill (with a copy of its colour map), a layer, a print set-up with its
// header and footer texts; a page's layout words, a print scaling step's rectangles
// and a Template taken whole.
int addFillInfoToUndoList(GE* ge, int index, const GeNamedFill* fill);
void addLayerToUndoList(GE* ge, int index, const GeLayer* layer);
void addPageLayoutToUndoList(GE* ge, const Page* page);
void addTemplateToUndoList(GE* ge, Template* tm);
void copyUndoHdrFtrPage(GE* ge, const HdrFtrPage* source, HdrFtrPage* target);
void copyPrintInfoToUndoList(GE* ge, const GePrintInfo* print, int mode, int value);
void copyPrintScaleInfoToUndoList(GE* ge, int mode, int value, const int32_t* rectA, const int32_t* rectB);
// An outline entry's thing copied with its character index and count.
int copyOutlineThingToUndoList(GE* ge, int entry, int charIndex, int count, thing* t);
// The same with the entry's `count` characters of the outliner text from the
// character index (of the linked outliner record when one is set), NUL-terminated.
int addOutlineThingToUndo(GE* ge, int entry, int charIndex, int count, thing* t);
// Clears the erase and outline-box bits of every thing the step holds.
void reset_erase_in_undo(GE* ge);
void reverseUndoList(GE* ge);
// A held thing's references into its node's copies cleared, through groups and
// placeholder contents, so that its release renumbers nothing of the document's.
void tClearListRefs(thing* t);
// Colour references at or above `count` (the size of colour map 0) set to 0: a
// thing's colour attributes (through groups, contents and lines), a scheme's slots,
// a page's things, every page and the schemes of pages with their own, the text
// colours of header and footer records.
void tVerifyColors(GE* ge, thing* t, int count);
void verifyColorScheme(GE* ge, ColorScheme* scheme, int count);
void geVerifyColorInPage(GE* ge, Page* page, int count);
void geVerifyColorInPages(GE* ge, int count);
void geVerifyHdrFtrPage(GE* ge, HdrFtrPage* page, int count);
void geVerifyHdrFtrs(GE* ge, HdrFtr* hf, int count);
// All of those: the pages, the Template's masters, the library, the header and footer
// records of every print set-up and the current attributes.
void geVerifyAllColors(GE* ge, int count);
// The placeholder content of chart `index` (0-based) recorded last, in a node's thing
// or page copy; null when none.
thing* findChartinUndoList(GE* ge, int index);
// Frees what every node holds and the nodes; the kind stays for setUndo to set.
void clearUndoList(GE* ge);
// Renumbers the references of every saved page of the undo list, last node first,
// after entry `removed` of a table went.
void reduceRefCountInUndoList(GE* ge, int type, int removed);

// The current page's paint list: inserting a thing (a negative index appends; the
// list's boxes are recomputed unless told not to), finding one at any depth, and
// the index of the top-level thing that is or stands for it.
int tAddToPaintList(GE* ge, thing* t, int index, int noExtents);
int removeFromPaintList(GE* ge, int index);
int thingSearch(GE* ge, const thing* group, const thing* t);
int inPaintList(GE* ge, const thing* t);
int objIndex(GE* ge, const thing* t);
// The same on any page: inserting (an index above the child count is ignored), the
// index of a top-level thing (the child count when none), and deleting a direct
// child; a filled placeholder keeps its place and loses its content, unless its bit
// 0 says it goes whole (a chart's always keeps its place).
void addToPage(GE* ge, Page* page, thing* t, int index);
int tIndexInPage(GE* ge, Page* page, const thing* t);
void delThingFromPage(GE* ge, Page* page, thing* t);
void delChartObject(GE* ge, Page* page, thing* t);

// Replaces a page's layer table with copies of another's layers (names and their
// hidden, locked and printable bits).
void geCopyLayerInfo(GE* ge, const Page* from, Page* to);

// Master views of a presentation park the slides in the Template and show a
// one-page table of the master; leaving the view brings them back.
void grSavePageInfo(GE* ge);
void grRestoreOldPageInfo(GE* ge);
int grLoadPageInfo(GE* ge);
int grRestorePageInfo(GE* ge);
int gr_copy_vector(GE* ge, Extent* destination, const Extent* source);
// The thing list of a page in the current view, and that of the current page made
// the paint list.
thing* grGetThinglist(GE* ge, int pageIndex);
thing* grLoadThinglist(GE* ge);
// Switches the paint list after `presView` changed; returns the view now loaded.
int grLoadPaintlist(GE* ge);

// The colour scheme of the current page: none outside presentations, in the pixel
// editor and without a Template; the main master's while the slides are parked; a
// page's own, else the title master's for a page of layout 0, else the main master's.
ColorScheme* getColorScheme(GE* ge);
// The colour of a slot name (Color01 ... Color10, Shadow, Accent01 ... Accent15, as
// translated) or of a custom name ("Custom" and two digits from 01): 1 when known.
int getColorIndexFromName(GE* ge, const ColorScheme* scheme, const char* name, int* colour);
// The first slot of a colour of map 0 in palette order: its message number (23653
// on), 23626 and the custom number for a custom colour, -1 for none.
int get_scheme_name(GE* ge, int mapNumber, const ColorScheme* scheme, int colour, int* outColour, int* customNumber);
// The name of custom colour `number` (0-based): "Custom01" and on, translated.
std::string geCustomColorName(int number);
// Recolouring from a scheme: only recolorable things (marked so, or TEXT) change; a
// text box's lines and a group's members take the text colours given, a title
// placeholder's content Color01 and Color06, a body, notes or list placeholder's
// Color02 and Color07, and a chart placeholder's chart the scheme's accents.
int tRecolorable(GE* ge, const thing* t);
void tSubApplyColorScheme(GE* ge, thing* t, const ColorScheme* scheme, int fg, int bg);
void tApplyColorScheme(GE* ge, thing* t);
void grApplyPageColorScheme(GE* ge, const ColorScheme* scheme, Page* page);
// 1 when every slot and custom colour agree (the background fill is not compared).
int ge_compare_scheme(GE* ge, const ColorScheme* a, const ColorScheme* b);
// A colour by its slot or custom name in the current scheme; *colour 0 when unknown.
int zytColorIndexFromName(GE* ge, const char* name, int* colour);
// The message number of the first slot holding the colour, 23679 for none.
int getSchemeNameFromColorIndex(GE* ge, const ColorScheme* scheme, int colour);
// 1 and its position when the colour is a custom colour of the scheme (or, with add,
// has been made one).
int getCustomSchemeFromColorIndex(GE* ge, ColorScheme* scheme, int colour, int* position, int add);
// The source template's main-master scheme copied into the target's (a template is
// made first when the target has none): the fixed slots and the background, not the
// custom colours. 0.
int grCopyColorScheme(GE* source, GE* target);
// The palette of a scheme: the positions of its distinct colours (a new array, the
// caller's), the palette index of a colour (the first slot holding it, counted among
// the distinct ones; the colour itself without a scheme), the slot message and colour
// of a palette index (a colour map's own index for maps other than 0), and the
// current scheme's colour and name of an index.
int32_t* get_color_info_from_scheme(GE* ge, const ColorScheme* scheme, int* count);
int getIndexFromColorIndex(GE* ge, const ColorScheme* scheme, int colour);
int get_scheme_info(GE* ge, int map, const ColorScheme* scheme, int index, int* colour, int* count, int* isMap,
                    int* customNumber);
int index_from_scheme(GE* ge, int index, int* colour, int* count, int* isMap);
int name_from_scheme(GE* ge, int index, std::string* name);
// The same after the source's colour map 0 replaced the target's (references beyond
// it cleared), and the pages follow the scheme; undo cleared. 0.
int grLoadCScheme(GE* source, GE* target);

// Header and footer fields of a rich text replaced by what they stand for: the file
// name and path, the page number and count, the file's date, today's date and the
// time; "##" becomes "#". The modification time of a file in seconds, 0 when it
// cannot be read.
void expand_hdrftr_axtxt(GE* ge, Kvtext* text, int pageIndex, int pageCount);
long get_last_mod_time(GE* ge, const char* path);
// Header and footer records to and from the macro arrays: a page [header offset and
// footer offset in inches, header lines, footer lines], a line three strings, a
// string [text, font name, size in points, colour name, bold, italic, strike-through,
// underline kind, words only]. Missing elements leave their fields as they are;
// extracting a string from a value that is no array gives 0.
int extractHdrFtrString(GE* ge, uintptr_t array, HdrFtrSlot* s);
uintptr_t createHdrFtrString(GE* ge, const HdrFtrSlot* s);
void extractHdrFtrPage(GE* ge, uintptr_t array, HdrFtrPage* page);
uintptr_t createHdrFtrPage(GE* ge, const HdrFtrPage* page);
// Every header and footer string takes the scheme's text colour (its second slot).
void setHdrFtrPageScheme(GE* ge, HdrFtrPage* page, const ColorScheme* scheme);
void grSetHdrFtrTemplateScheme(GE* ge, HdrFtr* definition, const ColorScheme* scheme);
// The rich text of a header or footer string at the zoom, its fields expanded, and
// its device bounder; 0 for a string without text.
int create_text_for_hdrftr(GE* ge, const HdrFtrSlot* s, Kvtext* text, int32_t* bounder, int pageIndex, int pageCount);
// The header and footer of a page: the current page's own in drawings and the slide
// view, else the view's print set-up's for the first page, the last, an odd index or
// any page, in that order of the rules.
const HdrFtrPage* geHdrFtrPageFor(GE* ge, int pageIndex, int pageCount);
// The y of the next header line (down) or footer line (up) after one of a height:
// 1.2 times the height away.
int geHdrFtrLineY(int y, int height, int header);
// Draws the header and footer of a page on the screen or (print 1) on a sheet.
void drawPageHdrFtr(GE* ge, int pageIndex, int pageCount, int print);

// The repaint queues: a thing queued for erasing (marked unshown) or for drawing
// (marked queued), each once, its area added to the queue's; a placeholder's content
// stands for it. Nothing while drawing is suspended. The device area a queue
// repaints: the caller's clip rectangle when set, else the area widened for the
// selection handles (unless printing) and limited to the window.
void setUNSHOWN(GE* ge, thing* t);
void setSHOWN(GE* ge, thing* t);
void geRepaintArea(GE* ge, const Extent* area, int32_t* out);

// Drawing: the attributes of a record (and of style `styleIndex` when asked and in
// the table) that differ from the device's become the device's; the system
// attributes; the empty point buffer (its memory kept).
void gsetAttrs(GE* ge, const ThingAttr* attr, int useStyle, int styleIndex);
void gsetSysAttrs(GE* ge);
void gResetCounter(GE* ge);
// Shows the busy pointer unless the document suppresses it.
void gSetHourglass(GE* ge);
