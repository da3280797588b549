// The layout of a printout in mils: the printed sizes of rows and columns, the
// fitting of a text into a width, the preparation of a view for print (used area,
// manual breaks that apply, totals, titles and headers), the cutting of a prepared
// view into pages (across first, then down) and the choice of the print scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ssx.h"

// Bits of SSX::printFlags.
enum : uint8_t { SS_PRINTING = 1 << 0, SS_RANGE_VIEWS = 1 << 1, SS_INSET_CONTEXT = 1 << 2 };

// Message numbers of the view preparation.
constexpr int kMsgViewEmpty = 27725;
constexpr int kMsgTooWide = 10286;
constexpr int kMsgNoSuchView = 20647;

struct PrintPage {
  int32_t x, y;                 // offset of the first column and row within the cell area
  int32_t firstCol, lastCol;
  int32_t firstRow, lastRow;
  int32_t width, height;        // cells plus titles, headers and the text inset
  int16_t continues;            // lies right of the previous page of its page row
  int32_t numRows, numCols;
  void* previewInfo;
};

struct PrintPageList {
  int32_t count = 0;
  int32_t pageRowsLess1 = -1;
  std::vector<PrintPage> pages;
};

struct PrintState {
  PrintPageList* prtPageList = nullptr;
  void* prtDevice = nullptr;
  int16_t prtCharHeight = 0, prtCharWidth = 0;
  int16_t prtColMargin = 39, prtRowPad = 39, prtTextInset = 19;
  int16_t prtDevNum = 1;
  uint8_t prtClipFlags = 0;     // bit 0 mono: black and white; every print path clears it
  int32_t prtThinLine = 4;
  uint32_t prtViewId = 0;
  ViewObj* prtView = nullptr;
  int32_t prtTotalWidth = 0, prtTotalHeight = 0;
  int32_t prtTitleWidth = 0, prtTitleHeight = 0;
  int32_t prtRowHdrWidth = 0, prtColHdrHeight = 0;
  int32_t prtMaxColWidth = 0, prtMaxRowHeight = 0;
  int32_t prtAreaLeft = 0, prtAreaRight = 0, prtAreaTop = 0, prtAreaBottom = 0;
  int32_t prtLastRow = -1, prtLastCol = -1;
  FontRecord prtDefFont{};
  std::vector<int32_t> prtBreaks;    // row breaks first, then column breaks
  int16_t prtNumBreaks = 0, prtNumRowBreaks = 0, prtNumColBreaks = 0;
  int32_t prtScaleX = 100, prtScaleY = 100;
  // The rows of the last page cut: the pages across one page row share them.
  struct RowCut {
    int32_t firstRow = -1, y = 0, room = 0;
    int32_t last = 0, extent = 0, advance = 0, count = 0;
  } rowCut;
  // The margins the page mapping keeps at 100% (the page set-up's left and top).
  int32_t mapLeft = 0, mapTop = 0;
  // An inset of one object: the object alone is printed (prtClipFlags bit sourceIsObject).
  struct SSObj* prtSourceObj = nullptr;
  // The page clip of an inset (device mils, valid with its flag) and the print clip.
  int32_t prtPageClip[4] = {0, 0, 0, 0};
  int32_t prtClip[4] = {0, 0, 16000, 16000};
};

// Makes the context's print state (with an empty page list) unless it has one; frees it.
PrintState& AllocMemForPrintStruct(SSX* ctx);
void FreeAndNullPrintVariables(SSX* ctx);

enum : uint8_t {
  PRT_CLIP_MONO = 1 << 0,
  PRT_CLIP_SOURCE_OBJ = 1 << 1,   // an inset of one object
  PRT_CLIP_PAGE_VALID = 1 << 2,   // prtPageClip holds the inset's visible rectangle
  PRT_CLIP_IN_FORCE = 1 << 3,     // prtClip limits what is drawn
};

// The printer's monochrome bit (2 or 0) after loading the screen's and the printer's
// descriptions (the printer's is the screen's with displayOnly).
extern int Zis_mono_setup;
int SSgetMilPixInfo(SSX* ctx, int device, int displayOnly);
// The printer kind of the context's print state from the host, and its description.
void SSSetupPrintInfo(SSX* ctx);

// ---- units and sizes ------------------------------------------------------------
inline int32_t SS_xpixtomil(SSX*, int32_t v) { return v; }
inline int32_t SS_ypixtomil(SSX*, int32_t v) { return v; }
inline int32_t SS_xmiltopix(SSX*, int32_t v) { return v; }
inline int32_t SS_ymiltopix(SSX*, int32_t v) { return v; }
int32_t SSIypointtomil(SSX* ctx, double points);
int32_t SSIymiltopoints(SSX* ctx, int32_t mils);
// The typeface name, point size, bold and italic of a font record (defaults filled in).
struct PrtFont {
  const char* face;
  int size, bold, italic, underline;
};
PrtFont ssPrtFont(SSX* ctx, const FontRecord& font);
// Width of length characters (-1: the whole text) at 100%, in mils; the font's
// height with its ascent and descent.
int32_t SSNonZoomImgTextWidth(SSX* ctx, const FontRecord& font, const char* text, int length);
int32_t SSNonZoomImgTextHeight(SSX* ctx, const FontRecord& font, int32_t* ascent, int32_t* descent);
// The character metrics of the font into the print state; the font is kept as the
// default cell font.
void SetUpCharFontsAndSizes(SSX* ctx, const FontRecord& font);
int32_t SSGetPrtColPixelWidth(SSX* ctx, const ViewObj* view, int col);
int32_t SSGetPrtRowPixelHeight(SSX* ctx, const ViewObj* view, int row);
int getPrintRowHeight(SSX* ctx, const ViewObj* view, int row);
// 0 the text fits (breakAt and fitCount its length, width the room), 1 no word
// break, 2 a word break at breakAt.
int SSImgInqTxExtent16(SSX* ctx, const char* text, const FontRecord& font, int32_t room, int* breakAt,
                       int* fitCount, int32_t* width);
// 0 when the text fits (first the whole text); -1 when it was cut after the
// characters that fit (first those, rest the remainder).
int SSImgSplitString16(SSX* ctx, const char* text, int32_t room, const FontRecord& font, std::string* first,
                       std::string* rest, int32_t* width);

// ---- views ----------------------------------------------------------------------
// A view's row or column spans as pointers into its record.
const int32_t* ssViewRowSpans(const ViewObj* v);
const int32_t* ssViewColSpans(const ViewObj* v);
int GetNextRowColInView(const ViewObj* view, int n, bool isColumn);
int GetPrevRowColInView(const ViewObj* view, int n, bool isColumn);
// A private copy of the named view of the sheet ("Current", "All" and the empty name
// select the main view; "All" shows everything); 0 when there is none.
uint32_t SSGetView(SSX* ctx, const char* name, int sheet);
int ssSetViewForPrint(SSX* ctx, const char* viewName, int sheet);
int ssSetViewFromPrintFromVID(SSX* ctx, uint32_t viewId);
void ssDelPrintView(SSX* ctx, uint32_t viewId);
// The used area of the view; -1 for none.
void CompViewBounds(SSX* ctx, const ViewObj* view, int* lastRow, int* lastCol);
void GetTitleSizes(SSX* ctx);
void GetDescrSizes(SSX* ctx);
// The full preparation of the print view: 0, kMsgViewEmpty or kMsgTooWide.
int InsInitialize(SSX* ctx, ViewObj* view, int sheet, int deviceKind, const FontRecord& font,
                  const char* rangeText);

// ---- pages ----------------------------------------------------------------------
int pageBrkRow(SSX* ctx, int row);
int pageBrkCol(SSX* ctx, int col);
int CheckForHiddenPageBrks(SSX* ctx, int a, int b, bool isRow);
int FormatPageSS(SSX* ctx, int32_t roomWidth, int32_t roomHeight, PrintPage* page, PrintPage* next, int* done);
int FormatSS(SSX* ctx, PrintPageList* list, int32_t roomWidth, int32_t roomHeight);

// The marks of the sheet window: the last column and row of every page from the
// start on. Pages are cut as for print up to the last column (row) with a size of
// its own; beyond it every page takes as many lines as fit of the first line's size,
// a manual break still starting a page. 0 when the room leaves no cell.
int getRowColPageBrks(SSX* ctx, const ViewObj* view, int32_t roomWidth, int32_t roomHeight,
                      std::vector<int16_t>* colMarks, std::vector<int16_t>* rowMarks, int startCol, int startRow,
                      bool doCols, bool doRows);
// The same for a named view of the sheet on the document's stored paper at 100%:
// 1, or 0 when the view cannot be prepared or the paper leaves no room.
int ssPrintPageBrks(SSX* ctx, const char* viewName, int sheet, const FontRecord& font, std::vector<int16_t>* colMarks,
                    std::vector<int16_t>* rowMarks, int startCol, int startRow, bool doCols, bool doRows,
                    bool printHeaders);
// Makes the window's page ends the ones printing cuts (the program prints).
void ssUsePrintPageBreaks();

// ---- scale ----------------------------------------------------------------------
double ssGetMinScaleFactor(SSX* ctx, int pagesWide, int pagesTall, double f, int32_t availWidth,
                           int32_t availHeight);
void ssSetZoomFactorAndSizes(SSX* ctx, int pagesWide, int pagesTall, int32_t* availWidth, int32_t* availHeight);
void getNewOffsets(SSX* ctx, int centerVert, int centerHoriz, int32_t availWidth, int32_t availHeight,
                   const PrintPage& page, int32_t* x, int32_t* y);
// Print coordinates to the device: the scale applied around the page's margins.
int32_t MapPrtX(SSX* ctx, int32_t x);
int32_t MapPrtY(SSX* ctx, int32_t y);
