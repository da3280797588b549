// The host's rulers for the document windows: a horizontal ruler above the work
// area and a vertical one beside it, drawing areas of ours. A ruler draws its ticks
// from the increments and the zoom it is given and the markers it is told of
// (margins, indents, tabs, table and frame edges), and reports the user's drags as
// numbered actions to the callbacks its owner installs. Every position it takes or
// reports is a ruler pixel: horizontally the work area's x, vertically its y.
#pragma once

typedef struct _GtkWidget GtkWidget;

// What a callback is for; each receives the ruler, an action code, its values (see
// below) and the owner's data. On the horizontal ruler:
//   KV_RULER_TABS      0 insert from the tab-kind button, 1 move, 2 remove (dragged
//                      off the ruler): kind, start position, release position (the
//                      release snapped to the nearest tick mark);
//   KV_RULER_INDENTS   0 first-line [x], 1 left, the first-line moving with it
//                      [left x, first-line x], 2 right [x];
//   KV_RULER_SECTION   0 left margin [x], 1 right margin [x], 2 gutter [gap width];
//   KV_RULER_FRAME     0 frame moved [left x, right x], 1 frame width [left x, right x];
//   KV_RULER_TABLE     0 row indent [indent from the table's origin], 1 column
//                      width [column, width];
//   KV_RULER_MOTION    a drag's guide: [state, x], state 4 at the press, 3 while
//                      moving, 0 at the release.
// On the vertical ruler:
//   KV_RULER_VMARGINS  [which (0 top, 1 bottom), distance dragged];
//   KV_RULER_VTABLE    2 row height [row, height];
//   KV_RULER_VMOTION   [state, y] as for KV_RULER_MOTION.
enum KvRulerPart : int {
  KV_RULER_TABS, KV_RULER_INDENTS, KV_RULER_SECTION, KV_RULER_FRAME, KV_RULER_TABLE, KV_RULER_MOTION,
  KV_RULER_VMARGINS, KV_RULER_VTABLE, KV_RULER_VMOTION, KV_RULER_PARTS,
};
using KvRulerCallback = void (*)(GtkWidget* ruler, int action, const int* values, int count, void* data);

// Pixels of the horizontal ruler's height and the vertical ruler's width.
constexpr int KV_RULER_THICKNESS = 24;
// Pixels of the tab-kind button at the horizontal ruler's left end.
constexpr int KV_RULER_TAB_BUTTON = 16;

GtkWidget* gtk_apphruler_new();
GtkWidget* gtk_appvruler_new();
// Whether the horizontal ruler shows the cursor's x (gtk_apphruler_set_cursor_pos).
void gtk_apphruler_show_cursor_pos(GtkWidget* ruler, int show);
void gtk_apphruler_set_cursor_pos(GtkWidget* ruler, int x);
// The cursor's x the ruler echoes, in work-area pixels; -1 before the first.
int gtk_apphruler_cursor_pos(GtkWidget* ruler);
bool KvIsRuler(GtkWidget* widget);

void gtk_appruler_set_callback(GtkWidget* ruler, KvRulerPart part, KvRulerCallback callback, void* data);
// The scale: major and minor increments in mils, marks per unit, the mark-height
// pattern (eight entries, 0 the numbered mark) and the zoom in percent (75 pixels per
// inch at 100).
void gtk_appruler_set_scale(GtkWidget* ruler, double majorMils, double minorMils, int marks, const int pattern[8],
                            int zoom);
// Where the ruler's pixel 0 lies: horizontally the pixels of the ruler left of the
// work area, vertically those above it.
void gtk_appruler_set_origin(GtkWidget* ruler, int pixels);
// The horizontal scroll: the page's left edge is at ruler pixel -scroll.
void gtk_apphruler_set_scroll(GtkWidget* ruler, int scroll);
// Markers of the horizontal ruler.
void gtk_apphruler_set_margins(GtkWidget* ruler, int left, int right, int columns, int columnWidth, int gap);
void gtk_apphruler_set_indents(GtkWidget* ruler, int first, int left, int right);
// The indent markers taken off (no text is edited).
void gtk_apphruler_clear_indents(GtkWidget* ruler);
void gtk_apphruler_set_tabs(GtkWidget* ruler, int count, const int* positions, const int* kinds);
// The table row's edges: its origin (the row's rect left), the row indent and the
// cells' right edges, each from the origin; count 0 clears them.
void gtk_apphruler_set_table(GtkWidget* ruler, int origin, int indent, int count, const int* edges);
void gtk_apphruler_set_frame(GtkWidget* ruler, int shown, int left, int right);
// The kind the tab-kind button gives new tabs (0 left, 1 centre, 2 right, 3 decimal).
int gtk_apphruler_tab_kind(GtkWidget* ruler);
// The tick mark nearest to the pixel (ties to the later mark); pixels outside the
// marks stay as they are.
int gtk_apphruler_nearest_mark(GtkWidget* ruler, int x);
// Markers of the vertical ruler: the page's top in ruler pixels and the margins from
// it; the table rows' bottoms from the first row's top (count 0 clears them).
void gtk_appvruler_set_margins(GtkWidget* ruler, int pageTop, int top, int bottom);
void gtk_appvruler_set_rows(GtkWidget* ruler, int top, int count, const int* bottoms);
// How many times the ruler was drawn (the refresh tests and bench count them).
int KvRulerDrawCount(GtkWidget* ruler);
