// The layout of a document: pages hold rects, rects hold urects, urects hold lines
// and lines hold gobs. Every length and position is in mils, in document
// coordinates (pages stacked one below the other). Children live in one
// contiguous task-heap array beside their count; each child's first word points
// back at its parent, and every resize rewrites the back pointers one level down.
#pragma once

#include <cstdint>

#include "wpdoc.h"

// Line end states, also the results of the urect, rect and page formatters.
enum FmStatus : int {
  FM_ERR = 0, FM_STOP = 1, FM_CONT = 2, FM_MORE = 3, FM_DOC_END = 4, FM_FRM_END = 5,
  FM_SECT = 6, FM_PG_BRK = 7, FM_COL_BRK = 8, FM_ROW_STRT = 9, FM_ROW_END = 10,
  FM_CELL_END = 11, FM_FTNOT_END = 12, FM_HDRFTR_END = 13,
};
extern const char* const linestatusnames[14];

enum FmRectKind : int {
  FM_FLOW_RECT = 0, FM_HEADER_RECT = 1, FM_FOOTER_RECT = 2, FM_FRAME_RECT = 3,
  FM_FOOTNOTE_RECT = 4, FM_ENDDOC_RECT = 5, FM_BAR_RECT = 6,
};

enum FmGobKind : int {
  FM_TEXT = 0, FM_LEFT_TAB, FM_RIGHT_TAB, FM_CENTER_TAB, FM_DECIMAL_TAB, FM_BITMAP, FM_PILCRO,
  FM_LEFT_BRDR, FM_RIGHT_BRDR, FM_TOP_BRDR, FM_BOTTOM_BRDR, FM_HORIZ_BRDR, FM_SHADING,
  FM_BUTTON, FM_PAGE_BRK, FM_SECT_BRK, FM_COLUMN_BRK, FM_FRAME_ANCH, FM_EQN, FM_EVAL_FLD,
  FM_NEWLINE, FM_CHNG_BAR, FM_CHNG_DEL, FM_CHNG_ADD, FM_ERROR, FM_FLD_STRT, FM_FLD_SPLIT,
  FM_FLD_END,
};
extern const char* const gobtypenames[28];

struct FmPage;
struct FmRect;
struct FmURect;
struct FmLine;
struct FmGobChunk;

// A rectangle: x, y, width, height.
struct FmRectangle {
  int32_t x, y, width, height;
};

// Gob flag bits.
constexpr uint8_t FM_GOB_MOVED_BORDER = 1u << 0, FM_GOB_ENTRY_TEXT = 1u << 2,
                  FM_GOB_ENTRY_OPTION = 1u << 3, FM_GOB_STRETCHABLE = 1u << 4,
                  FM_GOB_PRINTER_CODE = 1u << 5;

struct FmGob {
  FmLine* line;
  // The blocks a gob may own and whether its text is its own lie together, ahead of
  // the rest: cleaning a page reads only these of every gob.
  WpTabStop* tabStop;  // owned copy, tab gobs only
  char* text;          // owned unless textBorrowed, or none
  int32_t* misspells;  // two words per mark, owned
  void* dsPtr;         // the display's: never taken over by a copy
  uint8_t kind;
  uint8_t gobFlags;
  // The text lies in the block of an earlier text gob of the line that it was
  // split from, which frees it: set only by the justification's split.
  uint8_t textBorrowed;
  // How many of the gobs right after this one are pieces of its text that own
  // nothing (255 at most): cleaning the line passes over them. Justification sets
  // it; a gob put in or taken out among them, or one of them taking a block of its
  // own (FmGobTakesBlocks), ends the run before it.
  uint8_t piecesAfter;
  int32_t eqnCode;  // -1: the one gob of a whole equation
  int32_t revision;
  int32_t x, y, width, height;
  // The line formatter's metrics.
  int32_t ascent;      // baseline offset from the gob's top
  int32_t extraWidth;  // added to reach a field's minimum width
  int32_t attrDex;     // font-table index
  int32_t displayMark; // set to -1 when format-character widths are settled
  WpLoc start, end;
  int32_t spellWord;
  int32_t numMisspells;
  // The display's: never taken over by a copy.
  int32_t dsWord;
};

// Line flag bits.
constexpr uint8_t FM_LINE_KIND = 3u, FM_LINE_DIRTY = 1u << 2, FM_LINE_QUEUED = 1u << 3,
                  FM_LINE_QUICK = 1u << 4, FM_LINE_NOHYPH = 1u << 5;
constexpr int FM_TEXT_LINE = 0, FM_BORDER_LINE = 1;
constexpr uint16_t FM_NO_BASELINE = 65535;

struct FmLine {
  FmURect* urect;
  uint8_t flags;
  // The gob array lies in a chunk of the instance's gob store instead of a block
  // of its own (fmutils); copies of a line take blocks of their own.
  uint8_t gobsInStore;
  uint16_t status;
  uint16_t baseline;
  int32_t x, y, height;
  // Display fill-in.
  int32_t paraAlign, paraWord;
  WpRange paraRange, shownRange;
  WpLoc start, end;
  int32_t numGobs;
  FmGob* gobs;
};

// Urect flag bits. RESUMED marks the cells of a row that goes on from the rect
// before: each starts where its cell was cut there (FmRect::rowResumed).
constexpr uint8_t FM_URECT_KIND = 3u, FM_URECT_DIRTY = 1u << 2, FM_URECT_CELLFLAG = 1u << 3,
                  FM_URECT_HEADING = 1u << 4, FM_URECT_SPLITALIGNED = 1u << 5,
                  FM_URECT_FIRSTROW = 1u << 6, FM_URECT_RESUMED = 1u << 7;
constexpr int FM_PLAIN_URECT = 0, FM_CELL_URECT = 1;

struct FmURect {
  FmRect* rect;
  uint8_t flags;
  int32_t leftInset, rightInset, topInset, bottomInset;
  int32_t heightUsed;
  int32_t spaceBelow, spaceAbove;
  int32_t splitCount, splitIndex, splitBottom;
  int32_t x, y, width, height;
  // Display fill-in for cells.
  int32_t tableNum, cellColumn;
  WpRange rowRange, cellRange;
  WpLoc start, end;
  int32_t numLines;
  int32_t endStatus;
  FmLine* lines;
  // The lines `lines` has room for, read when a line is added at the end; kept
  // by whatever sets `lines` to a block (a urect without lines may hold any).
  int32_t linesRoom;
};

// A table row cut at the foot of a flow rect: where each of its cells goes on in
// the next flow rect, at the cell's CELL_END when all of it was placed. The
// locations are an owned array; a rect keeps them when its urects are dropped.
struct FmRowCut {
  int32_t row;  // the row's ROW_START, 0 when no row is cut
  int32_t numCells;
  WpLoc* at;
  WpLoc next;  // where the next rect starts: where the first cut cell goes on
};

// Rect flag bits.
constexpr uint8_t FM_RECT_KIND = 7u, FM_RECT_DIRTY = 1u << 3, FM_RECT_WRAP_SHIFT = 4,
                  FM_RECT_WRAP = 3u << 4, FM_RECT_ENDSBREAK = 1u << 7;
constexpr uint8_t FM_RECT2_BALANCING = 1u << 0, FM_RECT2_NOHEADINGROWS = 1u << 1;

struct FmRect {
  // What the driver reads of every rect it walks, together at the front.
  FmPage* page;
  uint8_t flags;
  uint8_t flags2;
  int32_t bead;
  WpLoc start, end;
  int32_t headingRowBead;
  int32_t numURects;
  // The start bead last found in no table row, 0 when not known: only an edit of
  // that bead can put it in one, and the edit lets go of it.
  int32_t plainStartBead;
  FmURect* urects;
  int32_t numColumns;
  int32_t column;
  int32_t stopBead;
  int32_t x, y, width, height;
  int32_t flowStartBead;  // display fill-in
  int32_t dsWord;
  // The row cut at the rect's foot, and the one the rect goes on with (the rect
  // before's cut, as the rect's start is the rect before's end).
  FmRowCut rowCut, rowResumed;
};

// Page flag and status bits.
constexpr uint8_t FM_PAGE_PARITY = 7u, FM_PAGE_LANDSCAPE = 1u << 3, FM_PAGE_HASHEADER = 1u << 4,
                  FM_PAGE_HASFOOTER = 1u << 5, FM_PAGE_MOVED = 1u << 6,
                  FM_PAGE_QUICKFORMATTED = 1u << 7;
constexpr uint8_t FM_PAGE_NEEDSFORMAT = 1u << 0, FM_PAGE_FLOWCHANGED = 1u << 1,
                  FM_PAGE_DISPLAYCOPY = 1u << 2;

struct FmPage {
  int32_t pageNum;
  uint8_t flags;
  uint8_t status;
  // Read of every page the driver walks, so kept beside the status.
  int32_t numFootnoteRects, numEndDocRects, numBarRects, numFrameRects;
  int32_t numRects;
  FmRect* rects;
  int32_t userPageNum;
  int32_t leftMargin, rightMargin;
  int32_t topMargin, bottomMargin, bindingMargin;
  int32_t y;
  int32_t pageWidth, pageHeight;
  int32_t printSourceTray, printDestTray, duplex;
  int32_t sectionBead;
  int32_t breakBead;
  int32_t flowX, flowY, flowWidth, flowHeight;
  // The display's.
  int32_t dsWords[3];
  void* dsRegions;
  void* dsBorders;
  // Set when the page was placed below the pages before it: the gap between pages
  // then and the widest page up to this one, so that a page added or resized moves
  // only the pages from it on.
  bool placed;
  int32_t placedGap, placedWidest;
  // A row cut at the flow's foot above a note's reference line, which goes on with
  // its note: the row's ROW_START and the line's top, 0 for none.
  int32_t cutRowBead, cutRowAbove;
  // The count of pages a page-count field on the page showed when it was laid out,
  // 0 when the page shows none: a page laid out before the last one is laid out
  // again once the count is known.
  int32_t pageCountShown;
};

// Field readers.
inline int FmRectKindOf(const FmRect* r) { return r->flags & FM_RECT_KIND; }
inline bool FmRectDirty(const FmRect* r) { return r->flags & FM_RECT_DIRTY; }
inline int FmURectKindOf(const FmURect* u) { return u->flags & FM_URECT_KIND; }
inline bool FmURectIsCell(const FmURect* u) { return FmURectKindOf(u) == FM_CELL_URECT; }
inline int FmLineKindOf(const FmLine* l) { return l->flags & FM_LINE_KIND; }
inline bool FmPageHasHeader(const FmPage* p) { return p->flags & FM_PAGE_HASHEADER; }
inline bool FmPageHasFooter(const FmPage* p) { return p->flags & FM_PAGE_HASFOOTER; }
inline int FmPageParity(const FmPage* p) { return p->flags & FM_PAGE_PARITY; }

// A queued work item of the formatter.
struct FmWorkItem {
  int32_t kind;  // 1 frame, 2 section, 3 page break, 4 footnote, 5 end-of-document note
  int32_t bead;
};

// The module's incremental-formatting switches.
extern bool gIncrementalQuickFormat;
extern bool gIncrementalBackgroundFormat;
extern bool gIncrementalQuickBackgroundFormat;

// Border and shading gobs (kinds LEFT_BRDR to SHADING) keep their place when text moves.
inline bool FmGobIsBorderKind(int kind) { return kind >= FM_LEFT_BRDR && kind <= FM_SHADING; }
