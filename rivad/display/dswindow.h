// A task instance's document window: its creation with the work area and scroll
// bars, the set-up of the display for each editor mode, resizes, the zoom and the
// scroll bars.
#pragma once

#include "fmtypes.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;
typedef union _GdkEvent GdkEvent;

void DsInit(WPX* wp, int x, int y, int widthMils, int heightMils);
// Builds the window-state record and the window; a failure's code, 0 on success.
int DsCreateWindow(WPX* wp, int x, int y, int widthMils, int heightMils);
void WpWindowReFramed(WPX* wp, int width, int height);
// An exposure of the document window repaired (the event loop's, and the host's
// while one of its dialogs waits).
struct KvXEvent;
void DsWindowExposed(WPX* wp, const KvXEvent* event);

void DsSetZoomFactor(WPX* wp, int zx, int zy, int keepView);
void DsChangeZoomFactor(WPX* wp, int zx, int zy);
int DsGetPageWidthZoomFactor(WPX* wp);
int DsGetPageHeightZoomFactor(WPX* wp);
int DsGetFullPageZoomFactor(WPX* wp);
void DsAdjustZoomFactor(WPX* wp);

// The view moved to a document pixel (dsscroll); with updateBar the scroll bar
// follows.
void DsScrollVertical(WPX* wp, int top, int updateBar);
void DsScrollHorizontal(WPX* wp, int left, int updateBar);

void DsAdjustVScroll(WPX* wp);
void DsAdjustHScroll(WPX* wp);
void DsModifyVScroll(WPX* wp);
void DsModifyHScroll(WPX* wp);
void DsModifyVScrollGtk(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                        double pageStep);
void DsModifyHScrollGtk(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                        double pageStep);
void DsVScrollGtkSetCallback(GtkWidget* bar, WPX* wp);
void DsHScrollGtkSetCallback(GtkWidget* bar, WPX* wp);
void DsVScrollGtkCallback(GtkAdjustment* adjustment, WPX* wp);
void DsHScrollGtkCallback(GtkAdjustment* adjustment, WPX* wp);
void DsNoExposeCallback(GtkWidget* widget, GdkEvent* event, WPX* wp);
void DsNoExpose(WPX* wp);

void DsFixBackgroundColor(WPX* wp);
void DsSetBackgroundColor(WPX* wp, int c, int m, int y, int k);
