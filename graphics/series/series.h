// The data series of built charts: the pieces every series builder shares (data
// labels, bars, bubbles, 3-D bar faces and their shading, drawing order seen from
// the left) and the series of category-value charts.
#pragma once

#include <cstdint>
#include <vector>

#include "chart.h"

// A series' attribute record for its marks: no arrows or marker, a line at least 1 wide.
void set_data_attr(GE* ge, ThingAttr* target, const ThingAttr* source);
// Pie, stacked and percentage bars and strata stack.
int ch_is_stacked(GE* ge, int seriesType);
// The largest plotted first value of a series, at least 0.
double ch_get_grp_max(GE* ge, Chart* chart, ChartGroup* group);
// A point's data label with its top-left corner at (x, y), or null (no label kind, an
// empty text); the percentage is of `total`.
thing* create_bg_lab(GE* ge, int32_t x, int32_t y, double total, ChartDatum* point, ChartGroup* group, Chart* chart);
// The label of a line point (100 mils above it) and of a bar (at its value end),
// appended to the parent.
void create_line_dlabel(GE* ge, Chart* chart, ChartGroup* group, ChartDatum* point, int32_t x, int32_t y, int32_t z,
                        double total, thing* parent);
// A bar box: the base corner and the value corner in chart space.
struct BarBox {
  int32_t x0, y0, z0, x1, y1, z1;
};
void create_bar_dlabel(GE* ge, Chart* chart, ChartGroup* group, ChartDatum* point, const BarBox& box, double total,
                       thing* parent);
// The label of a bubble of a size at (x, y): beside it by the label position, centred
// on its height; appended to the parent.
void create_bubble_dlabel(GE* ge, Chart* chart, ChartGroup* group, ChartDatum* point, int32_t x, int32_t y,
                          int32_t size, double total, thing* parent);
// The polyline being drawn of a line series: its points, made a member of the mark
// group (cut at the body with `clip`) at each break and at the end.
struct LineRun {
  GE* ge;
  Chart* chart;
  const ThingAttr* attr;
  thing* marks;
  bool clip;
  std::vector<Point> points;
  void close();
};
// A line series' groups into its data and label slots (an empty label group as null,
// an empty mark group kept empty), or both disposed when not kept.
void store_line_groups(GE* ge, Chart* chart, int series, thing* marks, thing* labels, bool keep, bool dataFlag);
// The series' polylines of more than two points made smooth: 0, or 4 without marks.
int smooth_series(GE* ge, Chart* chart, int series);
// A 3-D series' faces (in reverse seen from the left) and labels into their slots;
// the series built.
void store_3d_series(GE* ge, Chart* chart, int series, thing* faces, thing* labels);
// The plot body as the thing's clip path.
void addChartBodyClip(GE* ge, Chart* chart, thing* t);
// The horizontal move that puts a label's left edge (position 0), right edge (2) or
// centre at x.
int32_t justify(const thing* label, unsigned position, int32_t x);
// A rectangle between two corners, a bubble of a diameter about its centre.
thing* create_bg_bar(GE* ge, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ThingAttr& attr);
thing* create_bg_bubble(GE* ge, int32_t cx, int32_t cy, int32_t diameter, const ThingAttr& attr);
// A face darkened toward black (375 in place of the shade when the host's colour
// state is 1).
void ch_set_3d_shades(GE* ge, thing* face, int shade, int32_t foreColour, int unused);
// The depth band of z row `row`: the front and back depth of its bars, a gap of the
// first z axis's barGap percent of the bar's depth left at both ends; the back.
int32_t get_z_info(GE* ge, Chart* chart, int row, int32_t* front, int32_t* back);
// An edge face of a 3-D line or strata shaded when it faces away from the light (and
// the old drawing's face at the same place given the same look during a rebuild).
void ch_create_3d_shades(GE* ge, Chart* chart, int series, int face, thing* t);
// A 3-D edge face through the points, projected, shaded and appended to the parent.
void ch_create_3D_edge(GE* ge, Chart* chart, thing* parent, const ChartPoint3* points, int count,
                       const ThingAttr& attr, int series);
// A 3-D bar of a box: its front face appended to the front parent, a group of its
// shaded side and cap, with the association number, to the side parent.
void ch_create_3D_bar2(GE* ge, Chart* chart, ChartGroup* group, thing* frontParent, thing* sideParent,
                       const BarBox& box, const ThingAttr& attr, int32_t association);
// Stacked or percentage bars of that x axis and stack key; pie and stacked or
// percentage strata of them.
int grp_is_stacked(GE* ge, const Chart* chart, const ChartGroup* group, int xAxis, int stackKey);
int str_is_stacked(GE* ge, const Chart* chart, const ChartGroup* group, int xAxis, int stackKey);
// The depth row of every series by a stack test: a stack takes the row of its first
// member and the series after it move up; the built marks are cleared.
using StackTest = int (*)(GE*, const Chart*, const ChartGroup*, int, int);
int32_t* ch_depth_rows(GE* ge, Chart* chart, StackTest together);
// Seen from the left the members are drawn in reverse order, one by one or in blocks.
void reorder_for_3D(GE* ge, Chart* chart, thing* parent, int force);
void reorder_stack_for_3D(GE* ge, Chart* chart, thing* parent, int blocks, int blockSize);
// The members taken in blocks of a size, the blocks put in reverse order (nothing
// unless the members fill the blocks).
void ch_reverse_blocks(GE* ge, thing* parent, int blocks, int size);

// Category-value series: every series not hidden, from the last to the first, by
// its type's builder; 0.
int createCatValData(GE* ge, Chart* chart);
// The bar counters of the x axes, zeroed (the caller frees them); the series'
// built marks are cleared.
int32_t* create_x_list(GE* ge, Chart* chart);
int createDataLine_CatVal(GE* ge, Chart* chart, int series);
int createDataCurve_CatVal(GE* ge, Chart* chart, int series);
int createDataBar_CatVal(GE* ge, Chart* chart, int series, int32_t* counter);
int createDataCBar_CatVal(GE* ge, Chart* chart, int series, int32_t* counter);
int createDataStackedCBar_CatVal(GE* ge, Chart* chart, int series, int32_t* counter);
int createDataLBar_CatVal(GE* ge, Chart* chart, int series, int32_t* counter);
int createDataStackedBar_CatVal(GE* ge, Chart* chart, int series, int32_t* counter);
int createDataBubble_CatVal(GE* ge, Chart* chart, int series);
// High-low marks at the categories, then the series' line: ticks (1), cross bars (2)
// or the bare range (3), boxes with five values.
int createDataHLco1_CatVal(GE* ge, Chart* chart, int series);
int createDataHLco2_CatVal(GE* ge, Chart* chart, int series);
int createDataHLco3_CatVal(GE* ge, Chart* chart, int series);
int createDataHiLo1_CatVal(GE* ge, Chart* chart, int series);
int createDataHiLo2_CatVal(GE* ge, Chart* chart, int series);
int createDataHiLo3_CatVal(GE* ge, Chart* chart, int series);
// The fitted values at the categories inside the value range (clamped, no clip), the
// points given back: 0 or the fit's code; the curve 4 when nothing was drawn.
int createDataTrendLine_CatVal(GE* ge, Chart* chart, int series);
int createDataTrendCurve_CatVal(GE* ge, Chart* chart, int series);
// The z row of every series (a stack in the row of its highest member); the caller
// frees the list. The built marks are cleared.
int32_t* create_z_list(GE* ge, Chart* chart);
// 3-D category series in their z row: a ribbon of edge faces along a line, boxes
// for bars, the boxes of a stack with only the outermost caps.
int createDataLine_3DCatVal(GE* ge, Chart* chart, int series, int row);
int createDataBar_3DCatVal(GE* ge, Chart* chart, int series, int row);
int createDataStackedBar_3DCatVal(GE* ge, Chart* chart, int series, int row);
// The thing of the document's user-defined object of that name, or null.
thing* extractUDOThing(GE* ge, const char* name);
// A copy of a picture scaled to w by h (a negative size mirrors it), unmarked and
// keeping its own attributes.
thing* ch_picture_copy(GE* ge, const thing* picture, int32_t w, int32_t h);
// A custom bar between two corners (base first): the picture stretched over it, or
// (stacked) tiles of it along the bar; a plain bar in the current attributes without
// the picture.
thing* create_bg_cbar(GE* ge, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name, int stacked,
                      int horizontal);
// One league bar from (x1, y1) to (x2, y2) of width `width`: a group of its body (or
// null) and its cap.
thing* create_bg_lbar(GE* ge, Chart* chart, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                      const ThingAttr& attr, int reversed);

// Value-value series: every series not hidden, from the last to the first, by its
// type's builder (bars, strata and pies draw nothing); 0 or the first builder's
// code. The x axis of a builder is not read.
int createValValData(GE* ge, Chart* chart);
int createDataLine_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataCurve_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
// The fitted values drawn (clamped into the body) and the points given back: 0, the
// fit's code, or for the curve 4 when nothing could be drawn (a moving average 0).
int createDataTrendLine_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataTrendCurve_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataBubble_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHLco1_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHLco2_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHLco3_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHiLo1_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHiLo2_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
int createDataHiLo3_ValVal(GE* ge, Chart* chart, ChartAxis* x, int series);
// High-low figures: a range with ticks at the close and open levels, a range with
// cross bars at its ends, or the bare range; with five values a box between the close
// and open levels (in the fill background when the open lies below the close).
enum class HiloForm { Ticks, Caps, Bare };
thing* create_hilo_figure(GE* ge, Chart* chart, ChartGroup* series, const ChartDatum* point, Point anchor,
                          int index, HiloForm form);
// A figure for each plotted point of 3 or 5 values (at its category or its x value),
// then the series' line by `line`, the two paired in the data slot; nothing without
// a figure.
int create_hilo_series(GE* ge, Chart* chart, int series, HiloForm form, bool categories,
                       int (*line)(GE*, Chart*, int));

// Percent charts: the pie series as slices of one pie, flat or in 3-D; 0.
int createPercentData(GE* ge, Chart* chart);
void create2DPercentData(GE* ge, Chart* chart);
void create3DPercentData(GE* ge, Chart* chart);
// The page direction of a pie angle (tenths of a degree, 0 up, clockwise) in radians.
double pie_direction(int angle);
// A slice's angles, its middle's direction and its explosion's offset.
struct PieSlice {
  bool drawn;
  int start, end, mid;
  double theta;
  int32_t dx, dy;
};
// The pie's box, centre, diameter and label radius; the values' total and the
// largest slice.
struct PieBox {
  int32_t cx, cy, D, L, T, R, B;
  double r, total, largestValue;
  int largest;
};
// The slices of every series (groupCount entries) inside the background: 0 when no
// slice has a value.
int pie_layout(GE* ge, Chart* chart, PieSlice* slices, PieBox* box);
// A slice's label made at (X, Y) and moved outside, inside or onto it by the cosine
// and sine of its direction; stored in the slice's label slot.
void pie_label(GE* ge, Chart* chart, int series, const PieBox& box, double cosA, double sinA, int32_t X, int32_t Y);

// Histograms: each bar series a class, its width its first x value and its height its
// first y value; flat bars or 3-D blocks in the band the z gap leaves; 0.
int createHistoData(GE* ge, Chart* chart);
int createDataBar_2DHisto(GE* ge, Chart* chart);
int createDataBar_3DHisto(GE* ge, Chart* chart);
void get_z_hst_info(GE* ge, Chart* chart, int32_t* front, int32_t* back);

// Strata charts: stacks of pie, stacked and percentage strata as bands between
// cumulative lines (summed by the kind: strata, neg-strata, val-strata), a series
// alone as the area to the zero line, bars and lines as on a category chart; in 3-D
// ribbons and stacks with roof, floor and end faces in their depth rows. 0.
int createStrValData(GE* ge, Chart* chart);
int createDataStrata_2DStrVal(GE* ge, Chart* chart, int series);
int createDataSStrata_2DStrVal(GE* ge, Chart* chart, int series);
int createDataSStrata_2DNegStrVal(GE* ge, Chart* chart, int series);
int createDataSStrata_2DValStrVal(GE* ge, Chart* chart, int series);
int createDataStrata_3DStrVal(GE* ge, Chart* chart, int series, int row);
int createDataSStrata_3DStrVal(GE* ge, Chart* chart, int series, int row);
int createDataBar_StrVal(GE* ge, Chart* chart, int series);
int createDataLine_StrVal(GE* ge, Chart* chart, int series);
// The depth row of every series (a stack in its leader's); the built marks cleared.
int32_t* create_str_z_list(GE* ge, Chart* chart);
// Spider and surface charts draw no series.
int createSpiderData(GE* ge, Chart* chart);
int createSurfaceData(GE* ge, Chart* chart);
