// The chart library's operations on the chart records of a graphics document
// (chartdoc.h): part positions, scales, series and axis look-ups, the 3-D view,
// copies and the chart's texts.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "chartdoc.h"

// A series by its name, an axis by "axis x", "axis y" or "axis z" and its number: 0 and
// the out values, or 1 (out values untouched) when nothing matches.
int getGroupIndex(GE* ge, const Chart* chart, const char* name, int* series);
int getAxisIndex(GE* ge, const Chart* chart, const char* name, int* direction, int* axis);
// The scale of a frame against the 4000 x 3000 chart, at most 1.
void getChartScale(GE* ge, const Chart* chart, const int32_t* rect, double* scale);
// A text size scaled and snapped to the chart's size steps; kept as it is when growing
// with the keep flag.
int32_t getChartTextSize(GE* ge, const Chart* chart, int32_t size, double factor, int keep);
// 1, 2 or 3 for the three kinds of high-low series, else 0.
int is_hilo(GE* ge, const Chart* chart, int type);
// The series type a series of a type takes in a chart of the chart's kind.
int ch_update_grp_type(GE* ge, const Chart* chart, int type);
// The slot of an axis's drawing (direction 0 x, 1 y, 2 z): the background slots 8 to 10
// for an axis behind the data of a flat chart, else the foreground slots 15 to 17; 0
// for any other direction or an axis the chart lacks.
int getAxisPos(GE* ge, const Chart* chart, int direction, int axis);
// The slots of a built chart's parts in its group thing, by part code (0 frame
// background, 1 to 6 grids, 7 back frame edges, 8 to 10 background x, y and z axes,
// 11 a series' 3-D body, 12 a series, 13 its data labels, 14 front frame edges, 15 to
// 17 foreground axes, 18 title, 19 subtitle, 20 footer, 21 legend, 22 error message)
// and the axis or series number: from the current record, or from its old state for
// the thing the last successful build made. Other codes are their own slot.
int ch_new_pos(GE* ge, Chart* chart, int code, int index);
int ch_old_pos(GE* ge, Chart* chart, int code, int index);
int ch_new_size(GE* ge, Chart* chart);
int ch_new_bg_x_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_bg_y_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_bg_z_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_3D_data_pos(GE* ge, Chart* chart, int series);
int ch_new_datagrp_pos(GE* ge, Chart* chart, int series);
int ch_new_datalab_pos(GE* ge, Chart* chart, int series);
int ch_new_fg_border_pos(GE* ge, Chart* chart);
int ch_new_fg_x_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_fg_y_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_fg_z_axis_pos(GE* ge, Chart* chart, int axis);
int ch_new_title_pos(GE* ge, Chart* chart);
int ch_new_subtitle_pos(GE* ge, Chart* chart);
int ch_new_footer_pos(GE* ge, Chart* chart);
int ch_new_legend_pos(GE* ge, Chart* chart);
int ch_new_error_pos(GE* ge, Chart* chart);
int ch_old_bg_x_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_bg_y_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_bg_z_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_3D_data_pos(GE* ge, Chart* chart, int series);
int ch_old_datagrp_pos(GE* ge, Chart* chart, int series);
int ch_old_datalab_pos(GE* ge, Chart* chart, int series);
int ch_old_fg_border_pos(GE* ge, Chart* chart);
int ch_old_fg_x_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_fg_y_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_fg_z_axis_pos(GE* ge, Chart* chart, int axis);
int ch_old_title_pos(GE* ge, Chart* chart);
int ch_old_subtitle_pos(GE* ge, Chart* chart);
int ch_old_footer_pos(GE* ge, Chart* chart);
int ch_old_legend_pos(GE* ge, Chart* chart);
int ch_old_error_pos(GE* ge, Chart* chart);
// How many series a 3-D cat-val chart draws before series `series` (a stack counts
// all its members), now and at the old state; whether an old series stacks on that
// x axis with that key.
int ch_get_new_relative_pos(GE* ge, Chart* chart, int series);
int ch_get_old_relative_pos(GE* ge, Chart* chart, int series);
int old_grp_is_stacked(GE* ge, Chart* chart, const ChartOldGroup* old, int xAxis, int stackKey);
// The member of the chart's group thing (the one on the page) at the old slot of a
// part; null without a group thing or beyond its members.
thing* findChartElementThing(GE* ge, Chart* chart, int code, int index);
// A data label's offsets: the series', plus the point's own where it has one.
int32_t get_x_dat_lab_offset(GE* ge, const ChartGroup* series, const ChartDatum* point);
int32_t get_y_dat_lab_offset(GE* ge, const ChartGroup* series, const ChartDatum* point);
// 1 when a tick label of a category axis is filtered out by its label flags.
int ch_skip_tik(GE* ge, const ChartAxis* axis, int label);

// A point's type as every scan and builder reads it: "null" (4) stands for the
// chart's null format.
inline unsigned ch_point_type(const Chart* chart, const ChartDatum& point) {
  return point.pointType == 4 ? chart->nullFormat : point.pointType;
}

// Axes and series as the builders see them. Dimensions: 0 x, 1 y, 2 z; any other is x.
// A point's y value k (its size for the percentage strata of a cent-val chart), and
// a strata value as the strata kinds stack it.
// Inline: every range scan asks it of every value.
inline double ch_y_val(GE*, const Chart* chart, const ChartGroup* series, const ChartDatum* point, int k) {
  const double v = point->y[k];
  return chart->kind == 7 && series->seriesType == 19 ? std::fabs(v) : v;
}
double get_new_strata_val(GE* ge, const Chart* chart, double value, int series);
// Whether the axes of a dimension run vertically, whether an axis is hidden (the depth
// axis with the first axis running across), whether an axis is a cent-val chart's
// percentage axis.
int is_vert_axis(GE* ge, const Chart* chart, int dimension);
int ch_axis_is_hidden(GE* ge, const Chart* chart, const ChartAxis* axis, int dimension);
int is_cent_axis(GE* ge, Chart* chart, int dimension, int axis);
// 1 when every series (there is one at least) is a line or a curve; the most points
// of any series; whether an axis shows tick labels.
int is_pure_cat_axis(GE* ge, const Chart* chart);
int catAxisNGroups(GE* ge, const Chart* chart);
int has_tik_labels(GE* ge, const Chart* chart, const ChartAxis* axis);
// A category-like axis runs over its labels.
void catAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis);
// The ranges of every axis from the series drawn against it, and whether each axis
// needs room outside the body (noRoom); the message of illegal logarithmic data
// (gloc), the last of the pass, or null.
char* adjustAxesMinMax(GE* ge, Chart* chart);
// A value axis rounded to readable bounds (null); a logarithmic axis, ranged as a
// value axis of scale 5 with a message while its data hold zero or negative values;
// a range left unrounded, with the fallback 0 to 100 (0).
char* valAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis);
char* logAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis);
int cntAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis);
// Merges into the automatic bounds of an axis the ranges of the series bound to axis
// `index` of the dimension, padding the bound away from zero; 1 when any gave one.
int setAxisMinMax(GE* ge, Chart* chart, ChartAxis* axis, int dimension, int index);
// The range of one series along a dimension; 1 when it has one. Series counted with a
// stack are marked built.
int extractMinMaxFromGroup(GE* ge, Chart* chart, int dimension, int series, double* min, double* max);
// A number format's defaults: two decimals, "," and ".", and the noon and logical
// words in the user's language (gloc copies); the sub-kind is left as it was.
void setNumberFormatDefaults(GE* ge, NumberFormat* format);
// Removes an axis of a dimension that has more than one; its series go to the first.
void ch_destroy_axis(GE* ge, Chart* chart, int dimension, int axis);

// A value's page position on an axis (dimension, index); on a category-like axis
// flag 0 is the middle of the value's slot and any other its start. Clamped into the
// body; the reversed mapping for a reversed axis. 0 for an axis the chart lacks.
// Inline: the series builders ask it of every point, and the flat chart's value and
// category axes need no more than this; the other cases are placed out of line.
// Pure: it reads the chart and writes nothing, so a loop over a series keeps the
// axis and body it has loaded instead of loading them again after every call.
[[gnu::pure]] int32_t ch_get_coord_other(GE* ge, Chart* chart, int dimension, int axis, int flag, double value);
// Stands for a missing axis in the fast path below: its scale (7, none) sends the call
// to the general path, which answers 0 for it.
inline constexpr ChartAxis kNoChartAxis = [] {
  ChartAxis a{};
  a.scale = 7;
  return a;
}();
inline int32_t ch_get_coord(GE* ge, Chart* chart, int dimension, int axis, int flag, double value) {
  // Everything but the value is read before any test, from the placeholder where the
  // chart lacks the axis, the axis chosen by a mask and the fast test made of bits:
  // with no branch before them, a loop over a series reads the chart and the axis,
  // and works out the mapping's constants, once before it starts, where behind a
  // branch the compiler would read them again for every point.
  const bool flat = dimension != 2 && !chart->threeD;
  const bool across = (dimension == 1) == bool(chart->horizontal);
  const int32_t* b = chart->body + (across ? 0 : 1);
  const double lo = b[0], hi = b[2];
  const ChartAxis* axes = dimension == 1 ? chart->yAxes : dimension == 2 ? chart->zAxes : chart->xAxes;
  const int32_t count = dimension == 1 ? chart->yAxisCount : dimension == 2 ? chart->zAxisCount : chart->xAxisCount;
  // The address chosen by a mask, not a branch.
  const uintptr_t none = uintptr_t(&kNoChartAxis), mask = -uintptr_t(axes && unsigned(axis) < unsigned(count));
  const uintptr_t at = ((uintptr_t(axes + (mask ? axis : 0)) ^ none) & mask) ^ none;
  const ChartAxis& a = *reinterpret_cast<const ChartAxis*>(at);
  const unsigned scale = a.scale;  // 0 category, 1 value, 5 a logarithmic range drawn as values
  const bool linear = scale == 1 || scale == 5;
  // 0 where the general path is wanted: a 3-D or depth axis, another scale, no extent.
  const unsigned fast = flat & ((scale == 0) | (linear & (a.max != a.min)));
  const double low = a.min, extent = a.max - a.min, spacing = a.majorSpacing, length = hi - lo + 1;
  const bool forward = across != bool(a.reversed);
  if (!fast) [[unlikely]]
    return ch_get_coord_other(ge, chart, dimension, axis, flag, value);
  const double d = linear ? length * (value - low) / extent : (flag ? value : value + 0.5) * spacing;
  const double p = forward ? lo + d : hi - d;
  // Clamped into the body before it is truncated: no number gives the low end.
  if (!(p >= lo)) return int32_t(lo);
  return int32_t(p > hi ? hi : p);
}
// The same for a line's points: not clamped (a line is cut by its clip), a category
// on its slot's start boundary with the flag, else in its middle.
int32_t ch_get_coord_for_line(GE* ge, Chart* chart, int dimension, int axis, double value, int onBoundary);
int32_t ch_get_coord_reg(GE* ge, Chart* chart, int dimension, int axis, int flag, double value);
int32_t ch_get_coord_inv(GE* ge, Chart* chart, int dimension, int axis, int flag, double value);
// A value-sized extent in page units along an axis (a bubble's against the major
// spacing), stored and returned; histogram and no-scale axes give their scale code.
// A range without extent gives 0.
int32_t getSizeFromAxisVal(GE* ge, Chart* chart, int dimension, int axis, double value, int32_t* size, int series);
// The start and width of histogram bar `bar` along the x axis.
void ch_get_histo_info(GE* ge, Chart* chart, int bar, int32_t* position, int32_t* width);
// A 3-D chart turned to show its left side.
int ch_left_view(GE* ge, const Chart* chart);
// The body shrunk by the label boxes of the axes that take room, and the inner area
// and body by the title, subtitle and footer that take room.
void adjustBodyWidth(GE* ge, Chart* chart);
void adjustBodyHeight(GE* ge, Chart* chart);
void adjustHeightForTitles(GE* ge, Chart* chart);

// Ticks. A tick anchored at (x, y) runs from (x + dx0, y + dy0) to (x + dx1, y + dy1).
struct TickOffsets {
  int32_t dx0, dy0, dx1, dy1;
};
// The tick information of a linear axis whose backbone is `length` mils long (counts,
// spacings, steps, the first tick's offset; the range rounded out to whole ticks
// where automatic); the first tick's value.
double extractAxisTikInfo(GE* ge, Chart* chart, ChartAxis* axis, double length);
// The tick offsets of an axis running vertically (its position code) or horizontally
// (the spans choose the ticks' direction).
int get_v_tik_size(GE* ge, Chart* chart, ChartAxis* axis, int32_t ySpan, int32_t xSpan, TickOffsets* major,
                   TickOffsets* minor);
int get_h_tik_size(GE* ge, Chart* chart, ChartAxis* axis, int32_t ySpan, int32_t xSpan, TickOffsets* major,
                   TickOffsets* minor);
// One tick mark appended to the tick group; none between equal points.
void createTik(GE* ge, ChartAxis* axis, thing* group, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A value's label beside an axis running vertically or horizontally, appended to the
// label group (an empty member for an empty text; nothing without major ticks).
void createMajVertTikLabel(GE* ge, Chart* chart, ChartAxis* axis, thing* group, int32_t x, int32_t y, double value);
void createMajHorzTikLabel(GE* ge, Chart* chart, ChartAxis* axis, thing* group, int32_t y, int32_t x, double value);
// A category label (labels[index]) beside an axis running vertically or horizontally,
// appended to the label group (an empty member for no text or a filtered slot); with
// `extend` it may take the room of neighbouring slots without a label.
void createVertTikLabel(GE* ge, Chart* chart, thing* group, ChartAxis* axis, int32_t x, int32_t y, int index,
                        int extend, int otherSide);
void createHorzTikLabel(GE* ge, thing* group, ChartAxis* axis, int32_t x, int32_t y, int index, int extend);
// The axis title placed beside the axis from (x0, y0) to (x1, y1); null without a title.
thing* createAxisLabel(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
                       ChartAxis* axis, int vertical);
// A tick builder: the tick group and the label group of an axis along its backbone
// (both left as they are for a backbone without two points, else cleaned, maybe null).
using TickBuilder = void (*)(GE* ge, Chart* chart, ChartAxis* axis, int unused, thing* backbone, thing** ticks,
                             thing** labels);
// The builders of value axes running vertically and horizontally; of category axes
// (labels between the ticks), pure category and strata axes (labels on the ticks),
// histogram axes (a slot per bar, as wide as its share of the values) and
// logarithmic axes (a major tick a decade, the range rounded to whole decades).
extern const TickBuilder v_val_tiks, h_val_tiks, v_cat_tiks, h_cat_tiks, v_pure_cat_tiks, h_pure_cat_tiks, v_str_tiks,
    h_str_tiks, v_hst_tiks, h_hst_tiks, v_log_tiks, h_log_tiks;
// The depth axis's builders along its projected line (first two points; drawn as a
// vertical axis from the bottom end, ticks back from their anchor, category labels on
// the other side, never reversed): rows of the series (a stack one row), histogram
// bars, strata rows on the ticks, values and decades. The label group is returned too.
thing* z_cat_tiks(GE* ge, Chart* chart, ChartAxis* axis, thing* line, thing** ticks, thing** labels);
thing* z_hst_tiks(GE* ge, Chart* chart, ChartAxis* axis, thing* line, thing** ticks, thing** labels);
thing* z_str_tiks(GE* ge, Chart* chart, ChartAxis* axis, thing* line, thing** ticks, thing** labels);
thing* z_val_tiks(GE* ge, Chart* chart, ChartAxis* axis, thing* line, thing** ticks, thing** labels);
thing* z_log_tiks(GE* ge, Chart* chart, ChartAxis* axis, thing* line, thing** ticks, thing** labels);
// The depth axis of a 3-D chart along the back of the first horizontally running
// axis, in its slot; 0.
int create_z_axis(GE* ge, Chart* chart, int axis);
// The decades of a logarithmic axis on a backbone `length` mils long and the page
// length of one.
void extractLogAxisTikInfo(GE* ge, Chart* chart, ChartAxis* axis, double length, int* decades, double* spacing);

// Axes: every x and y axis with its backbone, ticks, labels and title in its slot,
// the floating ones moved to their crossing value; 0.
int createChartAxes(GE* ge, Chart* chart);
int create_x_axis(GE* ge, Chart* chart, int axis);
int create_y_axis(GE* ge, Chart* chart, int axis);
void adjust_x_axis_pos(GE* ge, Chart* chart, int axis);
void adjust_y_axis_pos(GE* ge, Chart* chart, int axis);
// A message centred on the chart's frame, in the error slot.
void addErrStringToChart(GE* ge, Chart* chart, const char* message);

// Frame and grids: the background (walls in 3-D) and frame edges, the axes, then the
// grids; 2 when the plot area is empty.
int createChartFrame(GE* ge, Chart* chart);
int createFrameBackground(GE* ge, Chart* chart);
thing* createFrameEdges(GE* ge, Chart* chart, int backSet);
void createFrameGrids(GE* ge, Chart* chart);

// The legend: a sample and a label for each series in a box placed in the inner
// area, which it narrows when it reserves room; nothing when hidden or without series.
void createChartLegend(GE* ge, Chart* chart);
thing* createLegTitle(GE* ge, Chart* chart);
thing* createLegLabel(GE* ge, Chart* chart, int series);
thing* createLegSample(GE* ge, Chart* chart, int series, int32_t size);
int legend_needs_a_box(GE* ge, Chart* chart, int seriesType);
int has_descent(const char* text);
// A sample's own attributes given again to its members after the series' changed:
// line samples (types 0, 1), high-low marks (6, 13, 14) and boxed marks (9).
void resetLegAttr(GE* ge, Chart* chart, int seriesType, thing* sample);
void attrLegS2(GE* ge, Chart* chart, thing* sample);
void attrLegS5(GE* ge, Chart* chart, thing* sample);
void attrLegS8(GE* ge, Chart* chart, thing* sample);

// Construction. A record made zeroed and given its frame takes its defaults (three
// axes included); an axis takes its defaults for a scale, a new axis of a direction
// the scale its chart kind asks for.
void setChartDefaults(GE* ge, Chart* chart);
void setAxisDefaults(GE* ge, Chart* chart, int dimension, int index, int scale);
void ch_create_axis(GE* ge, Chart* chart, int dimension);
// The side-by-side bars and the stacks counted on every x axis.
void ch_count_stacks(GE* ge, Chart* chart);
// Builds the chart's group thing and puts it in place of `previous` on the current
// page, into `placeholder` (a chart with a data sheet shows only there) or at the
// end of the paint list: 0, 1 for a kind above 10, 2 when the frame leaves no room
// for the plot area (nothing is made), or a builder's code. A thing that could not be
// placed stays the record's (groupThing).
int createChart(GE* ge, Chart* chart, int index, thing* previous, thing* placeholder);
int createPercentChart(GE* ge, Chart* chart);
int createCatValChart(GE* ge, Chart* chart);
int createValValChart(GE* ge, Chart* chart);
int createHistoChart(GE* ge, Chart* chart);
int createSpiderChart(GE* ge, Chart* chart);
int createStrValChart(GE* ge, Chart* chart);
int createSurfaceChart(GE* ge, Chart* chart);
int createCentValChart(GE* ge, Chart* chart);
// The plot area: inner within the frame less margins, the body from it (the rotated
// 3-D box fitted in), less label boxes and titles; the view volume of the
// right-angle view.
void adjustChartExtent(GE* ge, Chart* chart);
int chart_has_room_for_body(GE* ge, Chart* chart);
// The title, subtitle and footer text boxes, placed into their slots.
void createChartTitles(GE* ge, Chart* chart);
// A group with members left has its extents computed; one without is disposed
// (null); any other thing is returned as it is.
thing* tCleanupGroup(GE* ge, thing* t);
// Frees an axis's title, labels and format texts.
void ch_free_axis_data(GE* ge, ChartAxis* axis);
// Margins, text sizes and label boxes scaled by newScale / oldScale (the chart then
// needs a rebuild); a new frame of another size rescales the chart (0), one of the
// same size only moves it (1).
void rescaleChart(GE* ge, Chart* chart, double oldScale, double newScale);
int checkForChartScaling(GE* ge, Chart* chart, const int32_t* rect);
// The layout just built becomes the old state that the old slots describe.
void ch_save_old_state(GE* ge, Chart* chart);
// Part attributes. The record of a part number (an unknown number: the default
// record; the index is the axis or series number and must exist), copied out or
// merged in with the parts already drawn refreshed (the record is changed even when
// nothing is drawn; unless quiet the drawing is redrawn).
ThingAttr* getChartAttrFromIndex(GE* ge, Chart* chart, int part, int index);
void extractChartPartAttr(GE* ge, Chart* chart, int part, int index, ThingAttr* out);
int updateChartPartAttr(GE* ge, Chart* chart, int chartIndex, int part, int index, const ThingAttr* attr, int quiet);
// Carries what the parts of the chart's old drawing were given to the drawing rebuilt
// from the same record, slot by slot (old slots in `from`, new ones in `to`): whole
// records, or with zero texts keep their new size, line spacing and margins. New
// series and texts that changed take nothing.
void copyChartAttrs(GE* ge, Chart* chart, thing* from, thing* to, int whole);
void copyChartItemAttrs(GE* ge, thing* from, thing* to, int whole);
void copyChartCharAttrs(GE* ge, thing* from, thing* to, int whole);
void copyChartLegAttrs(GE* ge, Chart* chart, thing* from, thing* to, int whole);
void copyChartAxisAttrs(GE* ge, thing* from, thing* to, int whole);
// The drawn chart after edits: legend samples lead their series (and the series'
// records follow), the frame background loses its edges, 3-D grids and shades follow.
// 0 when the chart is on no page.
int validateChartAttrs(GE* ge, Chart* chart, int chartIndex);
void ch_clear_background(GE* ge, Chart* chart, thing* t);
void ch_validate_3D(GE* ge, Chart* chart, thing* drawing);
void ch_validate_grids_for_3D(GE* ge, Chart* chart, thing* drawing);
// 3-D shades after their series: pies and strata, category bars (stacked ones by
// category), histograms.
void ch_validate_type1(GE* ge, Chart* chart, thing* drawing);
void ch_validate_type2(GE* ge, Chart* chart, thing* drawing);
void ch_validate_type4(GE* ge, Chart* chart, thing* drawing);
// The representative member when the series group's members carry the same
// attributes pair by pair; null (and *uniform 0 for a pair that differs) otherwise.
thing* has_grp_changed(GE* ge, Chart* chart, thing* series, int* uniform);
// The chart's drawing: the group thing being built or, once placed, the one on the
// page (a placeholder's content); null when there is none.
thing* ch_drawing(GE* ge, Chart* chart);

// The names of number formats by kind and sub-kind, filled once a process: the
// twelve kinds and two money forms translated, the host's first 20 date and 6 time
// formats (codes from 1, in the host's order; the counts say how many were listed).
constexpr int kNumFormatKinds = 12, kMoneyFormats = 2, kDateFormats = 20, kTimeFormats = 6;
extern ChartCode bg_numformat_types[kNumFormatKinds];
extern ChartCode bg_moneyformat_types[kMoneyFormats];
extern ChartCode bg_dateformat_types[kDateFormats];
extern ChartCode bg_timeformat_types[kTimeFormats];
extern int bg_dateformat_count, bg_timeformat_count;
void init_format_strs(GE* ge);
// Every series' data attributes made fit for the chart's 3-D setting: no markers or
// arrows, solid bodies for lines in 3-D, no fill for them in 2-D. The value goes
// with the attributes when they are pushed to the built parts.
void resetAttrsFor3D(GE* ge, Chart* chart, int value);
// Builds the chart a chart thing shows again after the thing was moved or resized to
// `rect`: the new drawing takes the old one's place and what its parts were given
// (every item when the chart was only moved), the old state is saved and the dialogs
// are told (10252). On a failed build the frame stays as it was: the build's code.
constexpr int kPokeChartUpdated = 10252;
int updateChartObject(GE* ge, thing* chartThing, const int32_t* rect);
// Rebuilds every chart marked needsRebuild, at zoom 1000.
void gRedrawCharts(GE* ge);
// The file of a chart's linked data: a copy of its link's path, or for embedded data
// a new owner-only file of the temporary directory holding the data (*temporary 1;
// the caller removes it). 0, or 1 when there is no such link or embedded object or
// the file could not be written whole; 0 without a path for a chart with no link.
int grChartGetPathname(GE* ge, Chart* chart, char** path, int* temporary);

// Colour schemes. The colours of an attribute record that follow the page's scheme,
// as bits of the record's spare byte.
constexpr uint8_t kSchemeLinkFillFg = 0x01, kSchemeLinkFillBg = 0x02, kSchemeLinkLineFg = 0x04,
                  kSchemeLinkLineBg = 0x08, kSchemeLinkShadow = 0x10;
struct ColorScheme;
// The scheme applied to every attribute record of the chart; with a group thing and
// the update flag the built series take their new colours too.
void chartAttrColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int update);
// Series in the scheme's distinct colours (accents first), their labels in the text
// colours.
void dataGroupApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int update);
// A built series (and its 3-D body) recoloured: a thing and its members.
void groupUpdate(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int series);
void tGroupUpdate(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t, int colour);
// The marks of the high-low series drawn in a chart's group thing (found by the old
// slots) take their series' data attributes; the open-close boxes a solid fill in the
// series' fill colours, swapped for a point that closes lower than it opened.
void set_hilo_colors(GE* ge, Chart* chart, thing* drawing);
// A placeholder's chart recoloured, record and things.
void chartApplyColorScheme(GE* ge, thing* placeholder, const ColorScheme* scheme);
// The things of a built chart recoloured by what they are: the linked colours of any
// thing; axes and labels member by member; a series' members in the series' colours;
// a legend's samples in their series' colours.
void tChartApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void titleApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void subTitleApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void footerApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void tAxisApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void tAxisLabelApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void tDataGroupApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);
void tLegSampleApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t, int series);
void tLegendApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t);

// Trend fits of a series (its trendKind): the fitted values replace the first y
// values of the points that take part (not spans or gaps), by position with the
// category flag, else sorted by their first x; the observed values go to `observed`
// at the points' indices, the coefficients and r squared to the series. 0, or 23596
// when the data do not allow the fit (logarithms of values not above 0, a polynomial
// of more coefficients than the series holds), the series left as it was.
int bg_compute_trendvals(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
int check_vals(GE* ge, Chart* chart, ChartGroup* series, int valueValue);
int bg_compute_trend_linear(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
int bg_compute_trend_log(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
int bg_compute_trend_exp(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
int bg_compute_trend_power(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
int bg_compute_trend_poly(GE* ge, Chart* chart, ChartGroup* series, int category, double* observed);
// A window of trendOrder points averaged into its last point (a span without points
// that take part); the first points of too short a window become gaps.
void bg_compute_trend_movavg(GE* ge, Chart* chart, ChartGroup* series, int category);
// The coefficient of determination of the fitted values against the observed ones:
// as they are, in natural and in decimal logarithms.
double bg_compute_r_squared(GE* ge, Chart* chart, ChartGroup* series, const double* observed);
double bg_compute_r_squared_poly(GE* ge, Chart* chart, ChartGroup* series, const double* observed);
double bg_compute_r_squared_exp(GE* ge, Chart* chart, ChartGroup* series, const double* observed);
double bg_compute_r_squared_power(GE* ge, Chart* chart, ChartGroup* series, const double* observed);
// Least squares: a straight line (weights from sigma); the linear combination of basis
// functions given as rows, parameters `list` (mfit fitted, the rest appended) solved
// over the mfit x mfit normal matrix: 0, 222 for a singular system, 333 for a bad list.
void bg_linear_fit(const double* x, const double* y, int n, const double* sigma, double* intercept, double* slope);
using BasisFunction = void (*)(double** rows, double* values, int row, int ma);
int bg_lfit(GE* ge, double** rows, const double* y, const double* sigma, int n, double* coefs, int ma, int* list,
            int mfit, double** normal, BasisFunction basis);
// LU decomposition in place with the row exchanges and their parity: 0, or 222 for a
// row of zeros (told on standard error); the solve of a right-hand side (n x 1) in place.
int bg_ludcmp(GE* ge, double** matrix, int n, int* index, double* parity);
void bg_lubksb(double** matrix, int n, const int* index, double** rhs);
// Matrices as rows of doubles in the document's memory, cleared.
double** matrix_alloc(GE* ge, int rows, int columns);
void matrix_free(GE* ge, double** matrix, int rows, int columns);
// The polynomial basis: a row with its last element 1; a row of powers of a point's x.
void get_row_from_array(double** rows, double* values, int row, int ma);
void bg_fill_x_vals(const ChartGroup* series, double** rows, int row, int category);
// Sorts keys ascending (companions moved alike; equal keys never exchanged); rows by
// their first element with y.
void bgBubbleSort(double* keys, double* companions, int n);
void bgBubbleSortPoly(double** rows, double* y, int n, int width);

// Points of the 3-D box in chart space (page x and y, depth z from the front; w is
// carried along), in two lists, and their projections onto the page.
struct ChartPoint3 {
  int32_t x, y, z, w;
};
struct ChartPointSet {
  int32_t count[2];
  ChartPoint3* points[2];
};
struct ChartPath2 {
  int32_t count[2];
  Point* points[2];  // as long as the point set's lists
};
// The rotated view turns the points about the body's centre (then project); the
// projection shears them in the right-angle view (in place) and applies the
// perspective in the rotated one.
void bg_rotate_points(GE* ge, Chart* chart, ChartPointSet* set);
void bg_project_points(GE* ge, Chart* chart, ChartPointSet* set, ChartPath2* out);
void bg_do_right_angle_projection(GE* ge, Chart* chart, ChartPointSet* set);
void bg_do_projection(GE* ge, Chart* chart, ChartPointSet* set);
// Turns about the view volume's centre, in degrees (about y at most a quarter turn).
void rotate_about_x(GE* ge, Chart* chart, ChartPointSet* set, double degrees);
void rotate_about_y(GE* ge, Chart* chart, ChartPointSet* set, double degrees);
// The view volume, projection scale and shift and the body depth of the right-angle view.
void adjustViewVolume(GE* ge, Chart* chart);
// The top of the box is in view.
int ch_top_view(GE* ge, const Chart* chart);
// The rows along the depth of a 3-D category chart: a stack of series is one row.
int z_cat_group_count(GE* ge, Chart* chart);

// Appends a deep copy of chart `chart` (1-based) to the chart list, under a fresh
// name ("Chart", else "Chart2" and on); returns the copy's number, 0 for a number
// outside the list.
int grDuplicateChart(GE* ge, int chart);
// Copies in this document's memory of what a chart record refers to: a number
// format's texts, an axis array with everything each axis owns, a data sheet.
void geCopyFormatTexts(GE* ge, NumberFormat& format);
void geCopyAxisArray(GE* ge, ChartAxis*& axes, int count);
DataSheet* geCopyDataSheet(GE* ge, const DataSheet* sheet, int orientation);
// Whether one of the first `count` charts carries the name.
bool geChartNamed(const GE* ge, const char* name, int count);
// A name no chart of the document carries: "Chart", else "Chart2", "Chart3" and on.
void bgGetUniqueChartName(GE* ge, Chart* chart);
void bgDuplicateChart(GE* ge, const Chart* source, Chart* target);
// Makes a copied thing, its group members and its text box's items no part of any
// chart: the chart-part and chart-role flags go and the chart number becomes 0.
void clearChartFlags(GE* ge, thing* t);
