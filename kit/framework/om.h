// The output manager's state: the records it keeps while it turns the intermediate
// stream into calls of an output module (fonts, paragraph formats, page, tabs,
// columns, borders, autonumbers, graphic frames, tables, output channels), and the
// manager operations that the modules' callbacks may call. One layout is shared
// by the manager and every module built on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vdio.h"
#include "vdunits.h"

// ---- Records -----------------------------------------------------------------

inline constexpr uint8_t kOmUnset8 = 255;
inline constexpr int32_t kOmAttrUnset = 32000;

// A font. Unset fields: family, underline, strike-out, revision bar and script 255,
// size 0, attribute 32000, colour 255 255 255 with a zero fourth byte.
struct OmFont {
  char name[81];
  uint8_t family;
  int32_t size;        // target font units
  int32_t attribute;   // 0 plain, 1 italic, 2 bold, 3 bold italic, 4, 5
  uint8_t underline, strikeOut, revisionBar, script;
  uint8_t colour[4];   // RGB and a fourth byte
  char colourName[25];
  // Field by field as the default would, the arrays compared as blocks: the
  // manager compares fonts at every character of text.
  bool operator==(const OmFont& o) const {
    return family == o.family && size == o.size && attribute == o.attribute && underline == o.underline &&
           strikeOut == o.strikeOut && revisionBar == o.revisionBar && script == o.script &&
           memcmp(colour, o.colour, sizeof colour) == 0 && memcmp(name, o.name, sizeof name) == 0 &&
           memcmp(colourName, o.colourName, sizeof colourName) == 0;
  }
};

// A tab stop: position relative to the left margin (target tab units), kind (the
// tab record code: 112 left, 113 right, 114 centre, 116 decimal), alignment and
// fill characters.
struct OmTabStop {
  int32_t position;
  int16_t kind;
  uint8_t align;
  uint8_t fill;
  bool operator==(const OmTabStop&) const = default;
};
inline constexpr int kOmTabSlots = 40;  // a format holds at most 39 stops
inline constexpr int kOmMaxTabs = 39;

// Indent block of a paragraph format (target units).
struct OmIndents {
  int32_t outdent;          // total from leading backspaces and LNEGIND
  int32_t leftBlock, leftBlockTab;
  int32_t rightBlock;
  int32_t firstLine, firstLineTab;
  int32_t hanging, hangingTab;
  int32_t firstEff, leftEff, rightEff;  // effective indents
  bool operator==(const OmIndents&) const = default;
};

// A paragraph format (also an element of the format list).
struct OmParaFormat {
  char name[61];
  char targetName[63];
  OmFont font;
  OmIndents indents;
  int32_t lineSpacing, spaceBefore, spaceAfter;
  int16_t frameAlign, paraAlign;
  int16_t keepWord;  // cleared at every paragraph start, kept by a format call when positive
  uint8_t widowLimit, orphanLimit, hyphMode, hyphLimit;
  int16_t tabCount;
  OmTabStop tabs[kOmTabSlots];
};

// Page geometry; bottom and right margins are measured from those edges.
struct OmPage {
  int32_t width, height, top, bottom, left, inner, right, outer;
  uint8_t extra[4];  // extra[0]: page-number format
};

// One side of a paragraph border.
struct OmBorderSide {
  uint8_t type;
  int32_t thickness, thickness2;
  uint8_t pattern, xpattern;
  uint8_t colour[3], colour2[3];
  int32_t reserved;
};

struct OmBorder {
  uint8_t flags1, flags2, shadow, pattern, xfill;
  uint8_t fill[4], background[4];
  int selected;  // index into sides, -1 none
  OmBorderSide sides[5];  // left, right, top, bottom, fifth
};

struct OmColumns {
  int32_t start[24], end[24];
  int32_t current;
  uint8_t align;
  int32_t currentStart;
  int32_t count;
  uint8_t active;
};

// A character format definition; its font holds only the fields set inside it.
struct OmCharFormat {
  int32_t position;  // source position of the defining record
  char name[61];
  char targetName[63];
  OmFont font;
};

inline constexpr int kOmAnumLevels = 12;
struct OmAnumLevel {
  uint8_t symbol;
  char prefix[62], suffix[62], levelPrefix[62], levelSuffix[62];
  int32_t levelDisplay;
  int16_t start, next;
  uint8_t display;
};
struct OmAnumDef {
  char name[80];
  uint8_t level;  // current level, 0-based, always below kOmAnumLevels
  OmAnumLevel levels[kOmAnumLevels];
};

struct OmXref {
  char text1[1024], text2[1024];
  uint8_t kind, flag, values[3];
};
struct OmHyper {
  char text1[1024], text2[1024];
  uint8_t kind, value;
};

inline constexpr int kOmColours = 256;
struct OmColourEntry {
  uint8_t rgb[3];
  char name[25];
};

// ---- Graphic frames ----------------------------------------------------------

struct OmPoint {
  int32_t x, y;
  bool operator==(const OmPoint&) const = default;
};
struct OmSize {
  int32_t width, height;
};

struct OmLineAttr {
  uint8_t style, pattern, xpattern;
  uint32_t colour;
  int32_t thickness;
  bool operator==(const OmLineAttr&) const = default;
};
struct OmFillAttr {
  uint8_t noFill, pattern, xpattern;
  uint32_t colour, background;
  bool operator==(const OmFillAttr&) const = default;
};

// An open polygon group: the fill a closing path inside it takes.
struct OmPolyGroup {
  uint8_t pattern, xpattern;
  uint32_t colour;
  int16_t rotation;
};

struct OmRaster {
  int mapKind;  // 0 none, 1 RGB, 2 8-bit grey or indexed
  int32_t mapLength, height, width, depth, dataLength;
  uint8_t runLength;
  int16_t rotation;
  FILE* file;        // open while the module is called
  char name[1024];
  int id;
  int counter;       // PROGSPEC records of the object
  OmPoint corner1, corner2;
};

struct OmExtFile {
  int format;  // 20..37
  uint8_t link;
  char path[1024];
};

struct OmRasterFile {
  int id;
  char name[1024];
};

inline constexpr int32_t kOmKindRaster = 4096;
inline constexpr int32_t kOmKindEpsi = 8192;
inline constexpr int32_t kOmKindExternal = INT32_MIN;  // hexadecimal 80000000
inline constexpr int32_t kOmKindSpline = 0x4000;

// The context of an open graphic frame.
struct OmGraphic {
  char ext[4];            // side-file extension; empty: no side file
  char sideName[1024];
  int savedChannel;
  int callouts, objects, rasters, epsis, externals, vOverflow, hOverflow;
  bool borderFound;
  long borderPos;
  bool captionFound;
  long captionPos;
  uint8_t wrap[2];
  int32_t frameWidth, frameHeight, frameX, frameY, xOffset, yOffset, calloutX;
  int32_t clipping, clip[4];
  uint8_t wrapMode, hAlign, anchor, vRef, hRef, vAlign, align6;
  int16_t rotation;
  int16_t scale[2];
  long calloutLength;     // characters of the open call-out's or text block's text
  OmFillAttr fill, fillWritten;
  OmLineAttr line, lineWritten;
  int32_t lineEnds[2];
  uint8_t curved;
  int32_t kind;
  uint8_t skipGroups;
  std::vector<int> groups;             // kinds of the groups begun
  std::vector<OmPolyGroup> polyGroups; // open polygon groups
  std::vector<OmPoint> points;         // elements in use: pointIndex
  std::vector<OmSize> sizes;           // elements in use: sizeIndex
  int pointIndex = 0, sizeIndex = 0;
  std::vector<OmRasterFile> rasterFiles;
  OmRaster raster;
  OmExtFile external;
};

// ---- Tables ------------------------------------------------------------------

inline constexpr int kOmTblColumns = 32;
struct OmTblBorder {
  uint8_t type;
  int32_t thickness;
  uint8_t pattern, xpattern;
  uint8_t colour[3];
};
struct OmTable {
  char name[60];
  int headerRows, rows;
  int32_t spaceBefore, spaceAfter;
  int alignment;
  int32_t rowHeight;
  int columns, currentColumn;
  uint8_t straddleLeft;
  int textAttrKind;
  int32_t widths[kOmTblColumns];
  uint8_t cellAlign[kOmTblColumns], cellVAlign[kOmTblColumns];
  long cellBreak[kOmTblColumns];
  OmTblBorder cellBorders[4];
  uint8_t shadePattern, shadeXPattern, shadeColour[3], shadeBack[3];
  int32_t hStraddle, vStraddle;
  OmTblBorder borders[4];
  uint8_t props[3];  // property bytes A, B, C
};

// ---- Output channels -----------------------------------------------------------

inline constexpr int kOmChannels = 11;  // channels 1..9, 11, 12
struct OmChannels {
  int current;
  FILE* files[kOmChannels];
};

// ---- The state record --------------------------------------------------------

struct OmState {
  int32_t depth;
  uint32_t status;
  uint32_t modeFlags;
  uint8_t bodyStarted;
  uint32_t support;
  uint8_t exclusiveSideFiles;  // set by a writer whose side files stay (every named side file is new)
  uint32_t openBlocks;
  OmCharFormat* activeCharFormat;
  OmParaFormat defaultFormat, writtenFormat, currentFormat, endedFormat;
  OmFont defaultFont, currentFont, requestedFont, writtenFont;
  OmPage writtenPage, page, pageAtTable;
  int32_t firstPageFlags[2], firstPageNumber, columnCount, gutter;
  uint8_t fontLock, tabsAtIndents;
  int32_t colourCount;
  OmColourEntry colourTable[kOmColours];
  int32_t rawBottom, rawRight;
  uint8_t headerKind, footerKind;
  int32_t rightLimit, savedRightLimit, lineLimit;
  int32_t position, rightTabPos, columnUnit, tabStart;
  uint8_t tabType, tabFill, tabAlign;
  int32_t tabSlack;
  int16_t tabsInEffectCount;
  OmTabStop tabsInEffect[kOmTabSlots];
  int16_t footnoteNumber;
  uint8_t footnoteNumbering, footnotePlacing;
  int32_t charUnit;
  uint8_t leader;
  int32_t indentSaved, lineIndent;
  uint8_t lastOutChar;
  OmTable* table;
  OmGraphic* graphic;
  OmBorder border;
  int16_t graphicFileCount;
  int32_t tableCount;
  OmColumns columns;
  char indexToken[256];
  OmAnumDef anumDef;
  uint8_t hofUsage;
  int32_t maxPageWidth, minBottomMargin, minTextWidth;
  int32_t farLeft, farLeftShift, centreLeft, centreShift;
  OmChannels channels;
  uint8_t frameEnded, endsParaFirst;
  uint8_t mergeFormats[4];  // DATEFORM, TIMEFORM, DATESEP, TIMESEP
  uint8_t cellBreaks;
  uint8_t paraContent;
  OmXref* xref;
  OmHyper* hyper;
  uint8_t tocMark[4];  // level, kind, first switch, second switch
  int32_t sectionStarts;  // SECTION records that opened a section's group so far
};

extern OmState om;

// Process-wide values beside the state record.
extern long prevControlPos;  // source position of the record being dispatched (its 00 byte)
extern long portMaxWidth;    // the widest portrait page, in page units
extern long srcTabUnits;     // unit code of the stream's tab positions

// status bits (1u << n).
enum OmStatusBit : uint32_t {
  OMS_INIT = 1u << 0, OMS_PARA_OPEN = 1u << 1, OMS_TEXT = 1u << 2, OMS_NO_TEXT_YET = 1u << 3,
  OMS_PARA_ENDING = 1u << 4, OMS_FIRST_PARA = 1u << 5, OMS_START_AFTER_CALL = 1u << 6,
  OMS_FORCE_PARA = 1u << 7, OMS_FORMAT_CONTENT = 1u << 8, OMS_FULL_FORMAT = 1u << 9,
  OMS_NO_INDENTS = 1u << 10, OMS_FULL_FORMAT2 = 1u << 11, OMS_INDENT_OVERRIDE = 1u << 12,
  OMS_TABS_CHANGED = 1u << 13, OMS_OPEN_QUOTE = 1u << 14, OMS_ALIGN_REGION = 1u << 15,
  OMS_TEMP_INDENT = 1u << 17, OMS_COLUMNS_CHANGED = 1u << 18, OMS_FTN_FIRST = 1u << 19,
  OMS_FTN_BODY = 1u << 20, OMS_GR_STARTED1 = 1u << 21, OMS_GR_STARTED2 = 1u << 22,
  OMS_NEW_OBJECT = 1u << 23, OMS_GROUP_DUE = 1u << 24, OMS_POLYGROUP_DUE = 1u << 25,
  OMS_CALLOUT = 1u << 26, OMS_TEXTBLOCK = 1u << 27, OMS_CALLOUT_TEXT = 1u << 28,
  OMS_TEXTBLOCK_TEXT = 1u << 29, OMS_IN_CELL = 1u << 30, OMS_IN_HOF = 1u << 31,
};
inline constexpr uint32_t kOmGraphicText = OMS_CALLOUT | OMS_TEXTBLOCK | OMS_CALLOUT_TEXT | OMS_TEXTBLOCK_TEXT;

// modeFlags bits.
enum OmModeBit : uint32_t {
  OMM_SIDE = 1u << 0, OMM_CELL_BREAKS = 1u << 2, OMM_REVISIT = 1u << 3, OMM_XREF = 1u << 4,
  OMM_HYPER = 1u << 5, OMM_HIDDEN = 1u << 6, OMM_CFMT_DEF = 1u << 7, OMM_CFMT_RUN = 1u << 8,
  OMM_CFMT_START = 1u << 9, OMM_TOC = 1u << 10, OMM_COLUMNS_OFF = 1u << 11,
  OMM_COLUMN_BREAK = 1u << 12,
};

// ---- Manager operations that modules may call ---------------------------------

// value * to / from in 64-bit arithmetic, truncated toward zero; 0 when a unit is 0.
// The result is held within ±kOmValueLimit, far beyond any page, so that the sums
// and differences of a few positions, which the manager and the modules compute in
// 32 bits, cannot overflow whatever values a stream carries.
inline constexpr long kOmValueLimit = 1L << 26;
long Om_ConvertValue(long value, long from, long to);

// Output channels: 0 the target, 1 a named file (always created new: an existing file
// of the name is refused), 2..9, 11, 12 anonymous temporary files.
void Om_InitOutFiles();
void Om_SetOutFile(int channel, const char* name);
FILE* Om_GetOutFile(int channel);
void Om_PutOutCh(int byte);
void Om_PutOutString(const char* text);
void Om_PutOutBlock(int count, const uint8_t* bytes);
void Om_PutOutShort(int order, unsigned value);
void Om_PutOutLong(int order, unsigned long value);
long Om_GetOutFileLength(int channel);
void Om_RewindFile(int channel);
void Om_ConcatFile(int source, int target);
// Closes the channel; for channel 1 also removes path when it still names the file
// the channel made.
void Om_RemoveOutFile(int channel, const char* path);
void Om_CloseAllFiles();

// Code blocks.
uint32_t Om_GetBlockFlag(int code, int code2);
void Om_SetCodeBlock(int code, int code2);
void Om_ClearCodeBlock(int code, int code2);
// The bit of each record code (no second code) that opens a group, 0 for the
// others: asked for at every paragraph, record and text run, so taken inline.
struct OmBlockIndex {
  uint32_t bits[256];
};
extern const OmBlockIndex kOmBlockIndex;
inline int Om_IsInCodeBlock(int code, int code2) {
  if (code == 0) return om.openBlocks != 0;
  if (code2 == 0 && code > 0 && code < 256 && kOmBlockIndex.bits[code])
    return (om.openBlocks & kOmBlockIndex.bits[code]) != 0;
  return (om.openBlocks & Om_GetBlockFlag(code, code2)) != 0;
}

// State stack (0, or 22 without memory; restore -1 when empty).
int Om_SaveState(int fresh);
int Om_RestoreState();

// Re-enters the manager's loop on the stream from the current position (a nested
// run returns when Done is set and leaves Done clear).
int Om_ReadInputNested();
// Ends a nested pass at its group's closing record (in place of setting Done).
void Om_EndPass();
// Whether the last nested pass ran to the source's end before its closing record.
bool Om_PassCut();

// Paragraphs and text.
void Om_StartPara();
void Om_EndPara();
void Om_InitializeText();
void Om_UpdateFont();
void Om_InitFont(const OmFont& font);
void Om_WriteSpace();
void Om_TabToPosition(long target);
void Om_EndTab();
void Om_UpdatePageProps();
void Om_ActivateParaIndents(OmParaFormat* format);
int Om_GetFontFaceID(const char* name);
int Om_GetColorIndex(int32_t* count, OmColourEntry* table, const uint8_t* rgb);
void Om_SetFontUnset(OmFont* font);

// Reading the source, for the manager and for modules that read ahead.

// The next source byte, or -1 once the source is exhausted. The source's last
// byte comes with Done set and the read position left on it.
inline int omGetIn() {
  if (Done) return -1;
  long before = Bcount + IRead;
  int c = GetIn();
  if (Done && !(Bcount + IRead == before && before <= Bcount + ILast)) return -1;
  return c;
}
// Steps back over the byte that omGetIn just returned.
inline void omUnget() {
  if (Done) Done = 0;
  else if (InFile && IRead >= 1 && IRead - 1 <= ILast) --IRead;  // Iseek's step inside the buffer
  else Iseek(Itell() - 1);
}

// Reads the record whose 00 was just read; false (error 4) when the source ends
// inside it.
bool omReadRecord();
// Remembers the source position; restore() moves back there with Done as it
// was then (clear, unless the look-ahead began on the source's last byte, which
// has been read already).
struct OmLookAhead {
  long start;
  int done;
  OmLookAhead() : start(Itell()), done(Done) {}
  void restore() const {
    Iseek(start);
    Done = done;
  }
};

// A page record (page size, margins) taken into the page state; the value in the
// target's page units.
void Om_PageRecord(int code, long value);

// Named formats: the stored paragraph format or character format of a name
// (exact, case-sensitive), or null.
OmParaFormat* Om_FormatSearch(const char* name);
OmCharFormat* Om_CharFmtSearch(const char* name);

// Graphic geometry offered to modules.
long Omgr_GetMidPoint(long a, long b);
void Omgr_EllipseToPolygon();
void Omgr_QuarterEllipseToPolyline(long sx, long sy, long ex, long ey, long kx, long ky, long cx,
                                   long cy);
void Omgr_RotateEllipse();
void Omgr_GetEllArcPoint(OmPoint* out, long cx, long cy, int angle, long rx, long ry);
OmPoint Omgr_RotatePoint(OmPoint p, double angle, OmPoint centre);
int32_t Omgr_ToCoord(double v);  // truncated, held within the 32-bit range
long Omgr_GetDistance(OmPoint a, OmPoint b);
int Omgr_ReadRasHeader(FILE* file, OmRaster* raster);
int Omgr_ReadEpsiHeader(FILE* file, OmRaster* raster);

// Skips a number reference's group that was just opened, the characters after
// it that `skipped` names and the records up to the next Unicode run (left
// unread) or text, and writes two blanks in their place.
void Om_SkipNumberReference(bool (*skipped)(int c));

// Resets the manager to its load state (one process may run several conversions,
// e.g. in tests).
void OmResetState();
