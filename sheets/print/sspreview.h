// The print preview: the pages a print request would give, paginated by the print
// machinery and drawn by the same page drawing into a window of their own, fitted
// to the window or at actual size; paging through pages and views, scrolling, the
// status line, and margins and column widths dragged with re-pagination.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prtjob.h"
#include "prtlayout.h"

typedef struct _GtkWidget GtkWidget;

// The host's description of the preview window: where it is, its size (the preview
// area) and the scroll bars' values and sizes (0 .. 32767).
struct PreviewDesc {
  uint8_t flags = 0x09;            // bits 0 and 3
  int16_t x = 0, y = 0;
  int16_t width = 0, height = 0, width2 = 0, height2 = 0;
  uint16_t style = 56527;
  int16_t f24a = 24, f24b = 24;
  int32_t hValue = 1, hSize = 32766, vValue = 1, vSize = 32766;
  std::string title, docName;
  int16_t taskWord = 0;
  SSX* ctx = nullptr;
  int (*frame)(void* data, struct TmWindowState* state) = nullptr;
};

// What one page of a preview's page list adds to the page: where its contents lie.
struct PreviewPageInfo {
  int32_t acrossX, rowY, pageNo, across, sequence, originX, originY;
};

struct PreviewViewPages {
  PrintPageList* pages = nullptr;
  int32_t rowHdrWidth = 0, colHdrHeight = 0;
  int32_t* spare = nullptr;
};

struct PreviewCol {
  int32_t number, x;
};

struct PreviewState {
  int32_t previewActive = 0, previewScale = 100, trueSize = 0, deviceStale = 0;
  int16_t previewWin = 0;
  GtkWidget* previewWidget = nullptr;   // the work area
  uintptr_t previewXWin = 0;
  PreviewDesc previewDesc;
  int32_t areaWidth = 8500, areaHeight = 8500;
  int32_t pageLeft = 0, pageTop = 0, pageShownWidth = 0, pageShownHeight = 0;
  int32_t paperWidth = 0, paperHeight = 0;
  int32_t fitToPages = 0;
  int32_t curPage = 0, curView = 0;
  std::vector<PreviewViewPages> pageLists;
  PrintRequest request;
  int32_t previewMargins[4] = {0, 0, 0, 0};   // left, right, top, bottom
  int16_t marginLines[4] = {0, 0, 0, 0};      // left x, right x, top y, bottom y (preview-area mils)
  int16_t marginsShown = 0;
  int32_t previewDrawing = 0;
  int32_t preparedView = -1;   // the entry the print view is prepared for, -1 none
  int16_t rangePreview = 0;
  // Dragging (bit 0 row, 1 column, 2 left, 3 right, 4 top, 5 bottom margin; 6 a drag runs).
  uint8_t dragState = 0;
  std::vector<PreviewCol> prvCols, prvRows;
  int16_t prvColDragged = 0, prvRowDragged = 0;
  int32_t printClip[4] = {0, 0, 16000, 16000};
  // Drawings of the page since the preview opened (the expose test reads it).
  int32_t drawCount = 0;
  // The pointer shape last set.
  int32_t pointerShape = 0;
};

// The preview's own mil and pixel conversions: the window shows 100 pixels a 1000 mils.
constexpr int32_t kPreviewPixPerKMil = 100;
inline int32_t pvMilToPix(int32_t mils) { return int32_t(int64_t(mils) * kPreviewPixPerKMil / 1000); }
inline int32_t pvPixToMil(int32_t px) {
  return int32_t((kPreviewPixPerKMil + int64_t(px) * 1000 - 1) / kPreviewPixPerKMil);
}

PreviewState* ssPreview(SSX* ctx);   // null when no preview is open or was ever made

// ---- start, pagination, drawing -------------------------------------------------
// The entry the macro command's start code and other callers use: opens the preview
// of the request (0), 1 when one is open, else the failure's code with errorTitle and
// errorText set.
int ssOpenPrintPreview(SSX* ctx, const PrintRequest& request);
int SSPreviewStart(SSX* ctx, const PrintRequest& request);
// The fitted page geometry of the paper (shown size, scale, centred place).
void ssPreviewPageGeometry(PreviewState* pv, int landscape, int32_t paperWidth, int32_t paperHeight);
int SSPreview(SSX* ctx);
int SSCalPreviewScaleFactor(SSX* ctx, int32_t* height, int32_t* width);
int PreviewPage(SSX* ctx);
void SSPreviewExit(SSX* ctx);
// The preview (closed first) and the inset state of a context, freed with it.
void ssFreePrintState(SSX* ctx);
int SSPreviewReformat(SSX* ctx, int page, int freePages);
int SSReformatPreviewRange(SSX* ctx, const char* rangeText);
int clearPreviewBlock(SSX* ctx, int32_t x, int32_t y, int32_t width, int32_t height, int inMils, int grey);
void AllocMemForPreviewStruct(SSX* ctx, int count);
void FreeAndNullPreviewStruct(SSX* ctx, int count, int freeList);
// The macro command for previews, codes 1 to 10: 0 or the failure's code.
int SSKelPreviewCode(SSX* ctx, int code, const PrintRequest* request, const char* rangeText);

// ---- navigation -----------------------------------------------------------------
void SSPreviewNextPage(SSX* ctx);
void SSPreviewPrevPage(SSX* ctx);
void SSPreviewNextView(SSX* ctx);
void SSPreviewPrevView(SSX* ctx);
void SSPreviewRepaintWindow(SSX* ctx);
void SSPreviewTrueZoomMode(SSX* ctx);
void SSPreviewScroll(SSX* ctx, char code);
void SSPreviewScrollLeft(SSX* ctx, int32_t d);
void SSPreviewScrollRight(SSX* ctx, int32_t d);
void SSPreviewScrollUp(SSX* ctx, int32_t d);
void SSPreviewScrollDown(SSX* ctx, int32_t d);
void SSPreviewHorScroll(SSX* ctx);
void SSPreviewVertScroll(SSX* ctx);
void SSPreviewGetPage(SSX* ctx, int horizontal);
void SSPreviewStatusMessage(SSX* ctx);
std::string formPreviewStatusString(SSX* ctx);
std::string getcurpagestr(int pageNo, int across);
// The status line last shown.
const std::string& ssPreviewStatusText();

// ---- margins, columns and events ------------------------------------------------
void SSPreviewShowMargins(SSX* ctx);
void SSPreviewHideMargins(SSX* ctx);
int SSPreviewWhatDragged(SSX* ctx, int x, int y);
int ssPreviewDragKind(const PreviewState* pv);
void SSPreviewUpdateDragging(SSX* ctx, int kind, int x, int y);
void SSPreviewUpdate(SSX* ctx);
void SSPreviewResetRowColMargin(SSX* ctx);
void SSPreviewChangePointer(SSX* ctx, int x, int y);
int IsAnyColDragged(SSX* ctx, int x, int y, int* index);
int AllowColDragging(SSX* ctx, int x, int left, int right);
void SSPreviewColDisplayUpdate(SSX* ctx, int32_t w);
void SSPreviewRowColDragSpace(SSX* ctx, int count, int kind);
// Event kinds: 2 a window event (the host's KvXEvent), 3 a scroll-bar callback
// {vertical reason, horizontal reason}.
struct PreviewScrollEvent {
  int32_t vReason, hReason;
};
void HandlePrintPreviewEvent(SSX* ctx, const void* event, int kind);
int CheckForPreviewWindow(const void* event);
int IsPreviewWriteOk();
// The drag line (module-wide).
struct PreviewDragLine {
  int16_t x1, y1, x2, y2;
};
extern PreviewDragLine oldpoints;

// ---- the window -----------------------------------------------------------------
int ssCreatePreviewWin(SSX* ctx, int32_t width, int32_t height);
int ssCreateSSPreviewFrameWindow(void* data, struct TmWindowState* state);
void ssDestroyPreviewWin(SSX* ctx);
// The X window drawing goes to: the preview's work area while the context prints
// with the preview shown, else the current window's work area; 0 when there is none.
uintptr_t ssGetWorkWindowDrawable(SSX* ctx);
// Draws the preview-area rectangle (mils) white or grey on the window.
void ssPreviewPaintArea(SSX* ctx, int32_t x, int32_t y, int32_t w, int32_t h, bool grey);
// The window's lines (margins and drag line: inverted dashes), in pixels.
void SSPreviewDrawLine(SSX* ctx, int count, const int16_t* points);
// The window's status line.
void ssPreviewShowStatus(SSX* ctx, const char* text);
// Copies the window's contents by (dx, dy) pixels.
void ssPreviewCopyArea(SSX* ctx, int dx, int dy);
// Installs the window drawing for the page drawing of one page; removes it.
void ssPreviewBeginDraw(SSX* ctx);
void ssPreviewEndDraw(SSX* ctx);
// The headers and footers are laid out at 100%: the window drawing scales them.
void ssPreviewHeaderScale(SSX* ctx, int32_t scale);
// The page drawing's printed columns: numbers and the x (device mils) of their right grid lines.
void ssPreviewNoteCols(SSX* ctx, const int* cols, const int32_t* rights, int count);
