// The state of one open graphic (GE) and its page record, with the document's
// memory (every block of a graphic belongs to the task that owns it), the status
// line and the paint-list look-up. Later work adds to these records; the fields
// here are the ones the object library and the text engine already use.
#pragma once

#include <cstddef>
#include <cstdint>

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

struct Page {
  int32_t layerCount;
  GeLayer* layers;
  uint8_t* buffer;
  int32_t bufferLength;
  thing* background;
  thing paintList;  // a GROUP thing held in the page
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
};

struct SpecialThing {
  thing* held;
};

struct Template {
  Page masters[4];
  Page* extraPage;
  SpecialThing special;
  int32_t pageCount;
  Page* pages;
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
};

struct Link {
  char* name;
  char* texts[2];
  void* insetData;
  int32_t word;
  uint32_t flags;  // bit 0 copied with the entry; bit 1 inset data not destroyed with it
};

struct Embed {
  int32_t words[3];
  Link link;
};

struct GeNamedFill {
  char* name;
  int32_t width, height;
  int32_t cmapNumber;  // the colour word; colour map 0 is a map like any other
  uint8_t** rows;
  int32_t depth;  // above 0: one byte a pixel, else one bit a pixel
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

struct GeUndoNode {
  int32_t kind;
  Page* savedPage;
  void* data;
  int32_t cmapNumber;  // a colour-map step: the map changed, and its copy or null
  cmap* cmapCopy;
};

// Undo kinds.
constexpr int kUndoAppend = 1, kUndoColormap = 21;

constexpr uint8_t kGeUndoOff = 0x20;  // prefFlags: undo recording suppressed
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
  int32_t gridDpi, gridFactor;
  int32_t unitsPerInch, unitKind;
  char* unitLabel;  // owned
  int32_t lineWidths[4];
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

struct GE {
  int32_t gfxId;
  int32_t pid;  // the task that owns every block of the document
  void* shell;  // the window; null for a graphic without one
  int32_t docKind;   // 0 drawing, 1 pixel image, 2 presentation
  int32_t presView;  // 1 slides ... 5 outliner (stored text bounds)
  uint8_t drawMode;  // bit 2: draw override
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
  thing* activeText;
  int32_t colorRibbon;
  uint8_t prefFlags;
  int32_t undoKind;
  int32_t undoCount;
  GeUndoNode* undoNodes;
  int32_t modified;
  int32_t workRect[4];     // device x0, y0, x1, y1 that text drawing is clipped to
  int32_t* clipRectPtr;    // a device rectangle replacing workRect, or null
  int32_t shadowShiftX, shadowShiftY;  // added to every point of a shadow copy
  ThingAttr sysAttr;   // outlines in outline mode are drawn with these
  ThingAttr drawAttr;  // the device's current drawing attributes
  int32_t scratchPoints, scratchControls;  // the device path being built
  GeCodecFields cvt;
  GeSession session;
  GePrintRange printRange;
};

void* gloc(GE* ge, size_t size);
void* regloc(GE* ge, void* block, size_t size);
void gfree(GE* ge, void* block);
void textMsg(GE* ge, const char* text);
int objIndex(GE* ge, const thing* t);
// The page whose paint list is current, or null.
Page* geCurrentPage(GE* ge);

// Undo recording: a new step of a kind (the list is emptied first), and the nodes of
// the current step. Nothing is recorded while recording is off.
void setUndo(GE* ge, int kind, int modify);
void copyCmapToUndoList(GE* ge, int mapNumber, const cmap* map);
void incrementUndoCounter(GE* ge);
// Renumbers the references of every saved page of the undo list, last node first,
// after entry `removed` of a table went.
void reduceRefCountInUndoList(GE* ge, int type, int removed);

// The current page's paint list: inserting a thing (a negative index appends; the
// list's boxes are recomputed unless told not to) and finding one at any depth.
int tAddToPaintList(GE* ge, thing* t, int index, int noExtents);
int inPaintList(GE* ge, const thing* t);

// Drawing: take the system attributes as the device's, and empty the device path.
void gsetSysAttrs(GE* ge);
void gResetCounter(GE* ge);
// Shows the busy pointer unless the document suppresses it.
void gSetHourglass(GE* ge);
