// Embedded charts of a presentation: the values the chart record reader decodes
// become a chart of the document, with its data sheet, one series per sheet
// column or row (one per slice for pies), the ranges that tie them to the sheet,
// their colours and styles, the axes' settings and the 3-D view.
//
// Every cell and heading that a record or a series names is checked against the
// arrays the sheet really has: a chart stream whose counts disagree with its own
// records leaves gaps, never a write or read outside the sheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chartdoc.h"
#include "chartrec.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvttable.h"
#include "kgchart.h"
#include "pptchart.h"
#include "pptstate.h"

namespace {

char* text(GE* ge, const char* s) { return cvtCopyText(ge, s); }

// The slot owns its string, so the old one is freed before the copy goes in. The new text must not
// point into the slot's own string, which would be gone before it is copied.
void setText(GE* ge, char*& slot, const char* s) {
  gfree(ge, slot);
  slot = text(ge, s);
}

// Red is the low byte: 0xFF8040 loads red 64, green 128, blue 255. The map is asked not to
// duplicate entries, so a repeated colour does not need one of its own.
int colourIndex(GE* ge, uint32_t bgr) {
  mlKvColormap(ge);
  return NoDupLoadRGBCmapEntry(ge, nullptr, 0, 0, int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), 0);
}

ColorScheme* templateScheme(GE* ge) { return ge->tmpl ? &ge->tmpl->masters[0].scheme : nullptr; }

// Scheme slots by their names' order: Color01 is slot 0, Shadow slot 10.
enum : int { kColor03 = 2, kColor04 = 3, kShadow = 10 };

// Without a template there is no scheme to ask and the result stays 0.
int schemeColour(GE* ge, int slot) {
  int colour = 0, custom = 0;
  if (const ColorScheme* scheme = templateScheme(ge)) grGetColorFromScheme(ge, scheme, slot, &colour, &custom);
  return colour;
}

}  // namespace

// A sheet of 4 rows and 3 columns has 3 series of 4 categories by column, but 4 series of 3
// categories by row. A null sheet counts as empty.
int PptChartBuilder::seriesCount(const DataSheet* s) const { return s ? (seriesByColumn ? s->columnCount : s->rowCount) : 0; }
int PptChartBuilder::categoryCount(const DataSheet* s) const { return s ? (seriesByColumn ? s->rowCount : s->columnCount) : 0; }

// The accessors below rely on this test. exclude() makes the three arrays together, and a sheet
// whose counts are known may still have none of them.
bool PptChartBuilder::sheetReady(const Chart* c) const {
  return c && c->sheet && c->sheet->cells && c->sheet->rowHeadings && c->sheet->columnHeadings;
}

// Rows and columns count from 1 here, because row 0 and column 0 of the stream hold headings:
// cell(c, 1, 1) is cells[0][0]. Null means the position is not in the sheet.
DataSheetCell* PptChartBuilder::cell(Chart* c, int row, int column) {
  if (!sheetReady(c) || row < 1 || column < 1 || row > c->sheet->rowCount || column > c->sheet->columnCount) return nullptr;
  return c->sheet->cells[row - 1][column - 1];
}

// Series headings are the sheet's row headings, categories its column headings
// (the legend and the category axis read them so).
char** PptChartBuilder::heading(Chart* c, bool series, int index) {
  // Unlike cell(), the index counts from 0. The address of the slot is returned so that
  // setHeading() can replace the string in it.
  if (!sheetReady(c) || index < 0) return nullptr;
  DataSheet* s = c->sheet;
  // The bound is the series count, not the row count, because exclude() sizes rowHeadings by
  // series. By column, a sheet of 4 rows and 3 columns has only 3 entries here.
  if (series) return index < seriesCount(s) ? &s->rowHeadings[index] : nullptr;
  return index < categoryCount(s) ? &s->columnHeadings[index] : nullptr;
}

// Returns null when the chart cannot be found after it was added. Otherwise the chart belongs to
// the document, and the builder's own state is cleared for its records.
Chart* PptChartBuilder::doChartBOF(const pptChWindow* window) {
  GE* ge = ppt->geState;
  CvtState* st = ppt->cvtState;
  char* name = GetUniqueChartName(ge);
  bgAddChart(ge, st, name);
  Chart* c = nullptr;
  int index = -1;
  // The name serves only to find the chart just added, and is freed as soon as the pointer is
  // known.
  bgGetChartIndexFromName(ge, name, &c, &index);
  gfree(ge, name);
  if (!c) return nullptr;
  if (ColorScheme* scheme = templateScheme(ge)) {
    kvisApplyColorScheme(ge, c, scheme);
    legendApplyColorScheme(ge, c, scheme);
  }
  // The kind was left by a chart type record handled before this one. Kind 1, for bars and lines,
  // falls to the default and keeps what the new chart came with.
  switch (ppt->pendingChartKind) {
    case 2:
      c->kind = 2;
      bg_set_kvis_defaults(ge, st, c, 0, 0, 1);
      break;
    case 0:
      c->kind = 0;
      break;
    case 5:
      c->kind = 5;
      bg_set_kvis_defaults(ge, st, c, 0, 0, 4);
      break;
    default:
      break;
  }
  if (window) {
    const pptScratch& s = ppt->scratch;
    if (s.placeholder) {
      const Extent& e = s.placeholder->extent;
      // A placeholder gives the corner and the window the size: corner (100, 50) with a 300 by 200
      // window gives the frame 100, 50, 400, 250.
      c->frame[0] = e.left;
      c->frame[1] = e.top;
      c->frame[2] = e.left + window->width;
      c->frame[3] = e.top + window->height;
    } else if (s.haveAnchor || (st->escher.flags & kEscAnchorSet)) {
      const Extent& a = st->escher.anchor;
      // The anchor is measured from the page origin, so both corners are shifted by it. Here the
      // size comes from the anchor and the window's is not used.
      c->frame[0] = a.left + ge->pageOriginX;
      c->frame[1] = a.top + ge->pageOriginY;
      c->frame[2] = a.right + ge->pageOriginX;
      c->frame[3] = a.bottom + ge->pageOriginY;
    }
  }
  // One builder may meet several charts in a stream, so nothing of the previous one may carry
  // over.
  seriesByColumn = true;
  block.reset();
  seriesNames = {};
  return c;
}

std::string PptChartBuilder::getChartName(Chart* c) { return c ? c->name : ""; }

int PptChartBuilder::doChartEOF(Chart* c) {
  pptChartCreateOldState(ppt->geState, c);
  return 0;
}

int PptChartBuilder::doChartFont(const std::string& name) {
  if (!name.empty()) CvtAddFont(ppt->geState, nullptr, name.c_str());
  return 0;
}

int PptChartBuilder::doChartPalette(const std::vector<uint32_t>& colours) {
  // The returned indexes are dropped: the point is to have the palette's colours in the map before
  // other records ask for them.
  for (uint32_t c : colours) colourIndex(ppt->geState, c);
  return 0;
}

int PptChartBuilder::doChartChart(Chart* c, int32_t width, int32_t height) {
  // The size is laid off from the left and top that doChartBOF() set, and replaces the right and
  // bottom it chose.
  c->frame[2] = c->frame[0] + width;
  c->frame[3] = c->frame[1] + height;
  return 0;
}

int PptChartBuilder::doChartOrient(Chart* c, const ChartTypeInfo& t) {
  // Once the sheet's arrays are made their sizes follow the orientation they were
  // made with; a later Orient record cannot change which count is which.
  if (!sheetReady(c)) c->sheetOrientation = t.orient == 0 ? 1 : 0;
  return 0;
}

// Serves both dimensions. The first call only records its count, since the other is still 0; the
// second finds both and builds the arrays. A later call builds them anew, with blank headings and
// cells, so the data records must follow. The result is 1 only for a count of zero or less; failed
// allocation also gives 0.
int PptChartBuilder::exclude(Chart* c, const ChartTypeInfo& t, int32_t n, bool rows) {
  if (n <= 0) return 1;
  GE* ge = ppt->geState;
  if (!c->sheet) {
    c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    if (!c->sheet) return 0;
    *c->sheet = DataSheet{};
  }
  DataSheet* s = c->sheet;
  // The old arrays go before either count or the orientation changes, because the call is handed
  // both and they must still describe the arrays being freed.
  if (sheetReady(c)) bgFreeSheetGrid(ge, s, c->sheetOrientation);
  // Rows and columns past the last the stream gives data for would be blank: a count
  // beyond them makes none (a stream's counts may claim tens of thousands). The
  // number headings of row 0 name categories by their column, and categories may be
  // the sheet's rows.
  const int32_t reach = rows ? std::max(data.lastRow, data.lastHeadingColumn) : data.lastColumn;
  // The count includes the heading line, hence the minus one: n = 5 with data reaching row 3 gives
  // min(4, 3) = 3 rows.
  int32_t count = std::min(n - 1, reach);
  // Far headings still make a sheet of blanks: one of more cells than the stream has
  // bytes, several times over, is no chart's but damage, reported, and the count is
  // held to what the stream can have (the other dimension counting at least one).
  const int64_t other = std::max(1, rows ? s->columnCount : s->rowCount);
  // Widened to 64 bits before multiplying, so that a large stream cannot overflow the limit.
  const int64_t cap = kSheetCellsPerByte * int64_t(streamBytes);
  if (count * other > cap) {
    // With a limit of 1000 cells and 10 in the other dimension, a count of 500 becomes 100. At
    // least one is kept even when the limit is below the other dimension.
    count = int32_t(std::max<int64_t>(1, cap / other));
    ppt->damaged = true;
  }
  (rows ? s->rowCount : s->columnCount) = count;
  // Either the other dimension has not been given yet or this one came out empty, so there is
  // nothing to build.
  if (s->rowCount <= 0 || s->columnCount <= 0) return 0;
  // Must be set before the two counts below are taken, since both depend on it. From here on it
  // describes the arrays.
  seriesByColumn = t.orient == 0;
  c->sheetOrientation = seriesByColumn ? 1 : 0;
  const int series = seriesCount(s), categories = categoryCount(s);
  // The heading arrays are sized by role, the cells by position. Series by column, 4 rows and 3
  // columns make 3 row headings and 4 column headings over 4 rows of cells.
  s->rowHeadings = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(series)));
  s->columnHeadings = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(categories)));
  s->cells = static_cast<DataSheetCell***>(gloc(ge, sizeof(DataSheetCell**) * size_t(s->rowCount)));
  // All three or none: a partial set is released and the pointers cleared, so that sheetReady() is
  // false and later records find no sheet to write to.
  if (!s->rowHeadings || !s->columnHeadings || !s->cells) {
    gfree(ge, s->rowHeadings);
    gfree(ge, s->columnHeadings);
    gfree(ge, s->cells);
    s->rowHeadings = s->columnHeadings = nullptr;
    s->cells = nullptr;
    return 0;
  }
  // Headings start as a blank of their own rather than null, so setHeading() has a string to free.
  // modifyGroup() reads a blank as the number 0.
  for (int i = 0; i < series; i++) s->rowHeadings[i] = text(ge, " ");
  for (int i = 0; i < categories; i++) s->columnHeadings[i] = text(ge, " ");
  for (int r = 0; r < s->rowCount; r++) {
    s->cells[r] = static_cast<DataSheetCell**>(gloc(ge, sizeof(DataSheetCell*) * size_t(s->columnCount)));
    for (int k = 0; s->cells[r] && k < s->columnCount; k++) {
      auto* cellRecord = static_cast<DataSheetCell*>(gloc(ge, sizeof(DataSheetCell)));
      // Type 0 is an empty cell; setNumber() turns it into type 2, the only type value() takes a
      // number from.
      if (cellRecord) *cellRecord = DataSheetCell{0, nullptr, 0.0};
      s->cells[r][k] = cellRecord;
    }
  }
  return 0;
}

int PptChartBuilder::doChartExcludeRows(Chart* c, const ChartTypeInfo& t, int32_t n) { return exclude(c, t, n, true); }
int PptChartBuilder::doChartExcludeCols(Chart* c, const ChartTypeInfo& t, int32_t n) { return exclude(c, t, n, false); }

// A heading outside the sheet is dropped silently, which lets callers pass column - 1 without
// testing for column 0.
void PptChartBuilder::setHeading(Chart* c, bool series, int index, const std::string& s) {
  if (char** slot = heading(c, series, index)) setText(ppt->geState, *slot, s.c_str());
}

void PptChartBuilder::setNumber(Chart* c, int row, int column, double value) {
  if (DataSheetCell* cellRecord = cell(c, row, column)) {
    cellRecord->type = 2;
    cellRecord->number = value;
  }
}

namespace {

// A number as a heading: its whole part, however large (an int cannot hold every
// value a chart stream stores).
std::string wholePart(double value) {
  // Room for the longest finite double printed in full: 309 digits, a sign and the terminator.
  char text[320];
  // Strict bounds one past each end of int still admit fractions that truncate into range, such as
  // 2147483647.5. NaN fails both tests and so never reaches the cast.
  if (value > -2147483649.0 && value < 2147483648.0)
    std::snprintf(text, sizeof text, "%d", int(value));
  else
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
  return text;
}

}  // namespace

// Sends a number to a heading or a cell by the chart's kind and its position. The order of the
// tests matters: the cases tied to a kind come before the general ones.
int PptChartBuilder::doChartNumber(Chart* c, const ChartTypeInfo& t, int row, int column, double value) {
  const std::string heading = wholePart(value);
  const char* number = heading.c_str();
  const int kind = c->kind;
  // In these kinds row 0 names categories whatever the orientation. Column 0 gives index -1, which
  // heading() refuses.
  if ((kind == 2 || kind == 0) && row == 0) {
    setHeading(c, false, column - 1, number);
  } else if (kind == 2 && t.orient == 0) {
    // Column 0 holds the x values here: they are kept as category headings, and modifyGroup()
    // turns them back into numbers.
    if (column == 0) setHeading(c, false, row - 1, number);
    else setNumber(c, row, column, value);
  } else if (kind == 5 && column == 0) {
    // Taken as a label, so that the orientation decides whether the number names a category or a
    // series.
    doChartLabel(c, t, row, 0, number);
  } else if (row >= 1 && column >= 1) {
    setNumber(c, row, column, value);
  } else if (row == 0 && column >= 1) {
    setHeading(c, false, column - 1, number);
  }
  return 0;
}

// Returns 1 for a position past the sheet. Only row 0 and column 0 are used: a text in the body of
// the sheet is ignored, as is the corner where they meet.
int PptChartBuilder::doChartLabel(Chart* c, const ChartTypeInfo& t, int row, int column, const std::string& label) {
  const DataSheet* s = c->sheet;
  if (!s || row > s->rowCount || column > s->columnCount) return 1;
  // Orient 0 puts categories down column 0 and series along row 0: a label at row 2, column 0
  // names category 1. The other orientations swap the two roles.
  if (t.orient == 0) {
    if (row >= 1 && column == 0) setHeading(c, false, row - 1, label);
    else if (row == 0 && column >= 1) setHeading(c, true, column - 1, label);
  } else {
    if (row == 0 && column >= 1) setHeading(c, false, column - 1, label);
    else if (row >= 1 && column == 0) setHeading(c, true, row - 1, label);
  }
  return 0;
}

// Opens a block, kind 2 for a series and 3 for an axis. Records up to doChartEnd() add to it, and
// the work on the chart is done there.
int PptChartBuilder::doChartSeries(Chart*, const pptChSeriesBody&) {
  block = ChartGroupInfo{};
  block->kind = 2;
  return 0;
}

int PptChartBuilder::doChartDataFormat(Chart*, int, int seriesIndex) {
  if (block) block->seriesIndex = seriesIndex;
  return 0;
}

int PptChartBuilder::doChartAxis(Chart* c, int axisType) {
  block = ChartGroupInfo{};
  block->kind = 3;
  // Type 0 becomes slot 3 on a chart of kind 2 and slot 0 on others, type 1 becomes slot 1, and
  // any other type falls to slot 0.
  block->axisSlot = axisType == 0 ? (c->kind == 2 ? 3 : 0) : axisType == 1 ? 1 : 0;
  return 0;
}

// Null when the open block is not an axis or the chart lacks that axis, so callers must test it.
// Slots 0 and 3 share the first x axis.
ChartAxis* PptChartBuilder::blockAxis(Chart* c) {
  if (!block || block->kind != 3) return nullptr;
  switch (block->axisSlot) {
    case 0:
    case 3:
      return c->xAxes && c->xAxisCount > 0 ? &c->xAxes[0] : nullptr;
    case 1:
      return c->yAxes && c->yAxisCount > 0 ? &c->yAxes[0] : nullptr;
    case 2:
      return c->yAxes && c->yAxisCount > 1 ? &c->yAxes[1] : nullptr;
    default:
      return nullptr;
  }
}

int PptChartBuilder::doChartCatsErrange(Chart* c, int tickInterval, int flags) {
  if (!block || block->kind != 3) return 0;
  // This record settles that the block is a category axis, so slot 3 is replaced too, and
  // doChartEnd() works with slot 0.
  block->axisSlot = 0;
  if (!c->xAxes || c->xAxisCount < 1) return 0;
  c->xAxes[0].majorCount = tickInterval;
  // Bit 2 acts on the value axis although the open block is the category axis; bit 4 reverses the
  // category axis itself.
  if ((flags & 2) && c->yAxes && c->yAxisCount > 0) c->yAxes[0].crossValue = 1;
  if (flags & 4) c->xAxes[0].reversed = 1;
  return 0;
}

int PptChartBuilder::doChartTick(Chart* c, int major, int, uint32_t colour) {
  ChartAxis* a = blockAxis(c);
  if (!a) return 1;
  // Zero leaves the axis's present style alone. The remainder maps 1 to 3 onto themselves and 4
  // onto 0.
  if (major != 0) a->majorTickStyle = unsigned(major % 4);
  a->minorTickStyle = 2;
  const int index = colourIndex(ppt->geState, colour);
  a->tickAttr.w[TA_LINE_FG] = a->tickAttr.w[TA_LINE_BG] = index;
  return 0;
}

int PptChartBuilder::doChartValueRng(Chart* c, double minimum, double maximum, int flags) {
  ChartAxis* a = blockAxis(c);
  if (!a) return 0;
  // Bit 1 makes the minimum automatic, bit 2 the maximum. An automatic limit keeps its old stored
  // number: flags of 1 write only the maximum.
  a->autoMin = flags & 1 ? 1 : 0;
  if (!(flags & 1)) a->min = minimum;
  a->autoMax = flags & 2 ? 1 : 0;
  if (!(flags & 2)) a->max = maximum;
  return 0;
}

// The values go to the attributes the whole conversion shares, so they outlast the block.
// lineGiven tells modifyGroupAttrs() to leave the series' line colour alone.
int PptChartBuilder::doChartLineFmt(Chart*, uint32_t colour, int pattern, int weight) {
  ThingAttr& a = ppt->cvtState->curAttrs;
  a.w[TA_LINE_FG] = colourIndex(ppt->geState, colour);
  if (block) block->lineGiven = 1;
  a.w[TA_STYLE] = pptChLinePattern(pattern);
  a.w[TA_THICKNESS] = pptChLineWidth(weight);
  return 0;
}

int PptChartBuilder::doChartMarkerFmt(Chart* c, uint32_t foreground, uint32_t background, int type) {
  if (!block) return 0;
  ThingAttr& a = ppt->cvtState->curAttrs;
  a.w[TA_FILL_FG] = colourIndex(ppt->geState, foreground);
  a.w[TA_FILL_BG] = colourIndex(ppt->geState, background);
  // A pie never counts as having a given fill, since one colour would then hold for all its
  // slices; modifyGroupAttrs() gives each its own.
  if (c->kind != 0) block->fillGiven = 1;
  a.w[TA_MARKER] = pptChMarker(type);
  return 0;
}

int PptChartBuilder::doChartAreaFmt(Chart* c, uint32_t foreground, uint32_t background) {
  ThingAttr& a = ppt->cvtState->curAttrs;
  // Inside an axis block the fill is switched off and the record's colours are not loaded.
  if (block && block->kind == 3) {
    a.w[TA_FILL_TYPE] = a.w[TA_FILL_PAT] = 0;
    return 0;
  }
  a.w[TA_FILL_FG] = colourIndex(ppt->geState, foreground);
  a.w[TA_FILL_BG] = colourIndex(ppt->geState, background);
  if (block && c->kind != 0) block->fillGiven = 1;
  return 0;
}

// Bars and lines share kind 1 and are told apart later from ChartTypeInfo, in finishSeries().
// doChartBOF() copies the kind into the chart, so it has to be set before the chart is opened.
int PptChartBuilder::doChartBar(Chart*) { return ppt->pendingChartKind = 1, 0; }
int PptChartBuilder::doChartLine(Chart*) { return ppt->pendingChartKind = 1, 0; }
int PptChartBuilder::doChartArea(Chart*) { return ppt->pendingChartKind = 5, 0; }
int PptChartBuilder::doChartPie(Chart*) { return ppt->pendingChartKind = 0, 0; }
int PptChartBuilder::doChartScatter(Chart*) { return ppt->pendingChartKind = 2, 0; }

// Each setting is written to its old twin as well, so the two sets agree. Rotation is fixed at 60;
// only elevation and depth come from the record.
int PptChartBuilder::doChart3D(Chart* c, int elevation, int depth) {
  c->threeD = c->oldThreeD = 1;
  c->rotation = c->oldRotation = 60;
  c->elevation = c->oldElevation = pptCh3DElevation(elevation);
  c->depthPercent = c->oldDepthPercent = pptCh3DDepth(depth);
  c->perspective = c->oldPerspective = 0;
  c->rightAngle = c->oldRightAngle = 1;
  return 0;
}

int PptChartBuilder::doChartEnd(Chart* c, const ChartTypeInfo& t) {
  if (!block) return 0;
  if (block->kind == 2) {
    // Marks the block as spent but keeps it, because finishSeries() still reads its series index
    // and the given flags. If the index is outside the sheet, the spent block stays and a further
    // end record does nothing.
    block->kind = -1;
    if (!sheetReady(c) || block->seriesIndex < 0 || block->seriesIndex >= seriesCount(c->sheet)) return 0;
    finishSeries(c, t);
    block.reset();
  } else if (block->kind == 3) {
    GE* ge = ppt->geState;
    const int slot = block->axisSlot;
    const char* name = slot == 0 || slot == 3 ? "axis x0" : "axis y0";
    pptAddAxisPartToChartSheet(ge, c, name, slot);
    pptModifyAxis(ge, ppt->cvtState, c, 0, slot);
    block.reset();
  }
  return 0;
}

// Needs a ready sheet and a series index within it, which doChartEnd() has checked. It adds the
// groups, ties them to their cells, then fills in points and attributes; a chart of another kind
// gets no group.
void PptChartBuilder::finishSeries(Chart* c, const ChartTypeInfo& t) {
  GE* ge = ppt->geState;
  CvtState* st = ppt->cvtState;
  const int s = block->seriesIndex;
  const DataSheet* sheet = c->sheet;
  int group = -1;
  switch (c->kind) {
    case 2:
    case 5:
    case 1: {
      group = bgAddChartGroups(ge, st, c, 1, &seriesNames);
      if (group < 0) return;
      ChartGroup& g = c->groups[group];
      // Kind 2 gives series type 0, kind 5 gives 12 and kind 1 gives 2, which the tests below may
      // still turn into 0 for lines or markers.
      g.seriesType = c->kind == 2 ? 0 : c->kind == 5 ? 12 : 2;
      if (c->kind == 1) {
        if (t.horizontal == 1) c->horizontal = 1;
        else if (t.vertical == 1) c->horizontal = 0;
        else if (t.line == 1 || t.marker == 1) g.seriesType = 0;
      }
      break;
    }
    case 0: {
      // A pie shows one series only: the first makes a group for each category, and later series
      // add nothing.
      if (s != 0) return;
      const int first = bgAddChartGroups(ge, st, c, categoryCount(sheet), &seriesNames);
      // The new groups run from the returned index to the end of the list. A negative index means
      // none were added and skips the loop.
      for (int i = first; i >= 0 && i < c->groupCount; i++) c->groups[i].seriesType = 8;
      break;
    }
    default:
      return;
  }
  int range[4];
  // First row, first column, last row, last column, counted from 1. Series 1 of a sheet with 4
  // rows and 3 columns is 1, 2, 4, 2 by column and 2, 1, 2, 3 by row.
  if (seriesByColumn) range[0] = 1, range[1] = s + 1, range[2] = sheet->rowCount, range[3] = s + 1;
  else range[0] = s + 1, range[1] = 1, range[2] = s + 1, range[3] = sheet->columnCount;
  if (c->kind == 0) {
    pptAddPiePartsToChartSheet(ge, c, range);
    // For a pie the group number is also the category number, which modifyGroup() uses to pick the
    // slice's cell.
    for (int i = 0; i < c->groupCount; i++) modifyGroup(c, i, s, t);
  } else {
    // The returned string is the caller's to free and is not needed here.
    char* legend = pptAddGroupPartToChartSheet(ge, c, c->groups[group].name, range, !seriesByColumn);
    gfree(ge, legend);
    modifyGroup(c, group, s, t);
  }
}

// Series 2, category 0 is cell (1, 3) by column and (3, 1) by row. An empty cell in the sheet
// reads as 0.0 with inside true, which keeps it distinct from a missing one.
double PptChartBuilder::value(Chart* c, int series, int category, bool* inside) {
  const int row = seriesByColumn ? category + 1 : series + 1, column = seriesByColumn ? series + 1 : category + 1;
  const DataSheetCell* cellRecord = cell(c, row, column);
  *inside = cellRecord != nullptr;
  return cellRecord && cellRecord->type == 2 ? cellRecord->number : 0.0;
}

void PptChartBuilder::setData(GE* ge, ChartGroup& g, int count) {
  gfree(ge, g.data);
  g.data = nullptr;
  g.dataCount = 0;
  if (count <= 0) return;
  g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(count)));
  if (!g.data) return;
  std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(count));
  // Set only once the array exists, so loops bounded by dataCount never touch a null array.
  // bufferSize only grows.
  g.dataCount = count;
  g.bufferSize = std::max(g.bufferSize, count);
}

// Rebuilds the group's points from the sheet. A point is marked 0 when its cell exists and 3 when
// it does not, which keeps the gap visible instead of plotting it as a zero.
void PptChartBuilder::modifyGroup(Chart* c, int group, int s, const ChartTypeInfo& t) {
  GE* ge = ppt->geState;
  ChartGroup& g = c->groups[group];
  const int categories = categoryCount(c->sheet);
  auto datum = [](ChartDatum& d, int xUse, double x, double y, int kind) {
    d.xCount = xUse;
    d.x[0] = x;
    d.yCount = 1;
    d.y[0] = y;
    d.zCount = 0;
    d.z[0] = 0;
    d.pointType = unsigned(kind);
    d.hasLabelOffsetX = d.hasLabelOffsetY = 0;
    d.labelOffsetX = 0;
  };
  // A copy, because the loop below may rewrite g.seriesType while its branches must stay the same
  // for every point.
  const unsigned type = g.seriesType;
  if (type == 8) {
    setData(ge, g, 1);
    if (g.data) {
      bool inside = false;
      const double v = value(c, s, group, &inside);
      datum(g.data[0], 0, 0, v, inside ? 0 : 3);
    }
    pptAddLegendStringToGroup(ge, c, &g, group);
  } else if (type == 2 || type == 0 || type == 7 || type == 12) {
    setData(ge, g, categories);
    for (int i = 0; i < g.dataCount; i++) {
      bool inside = false;
      const double y = value(c, s, i, &inside);
      char** h = heading(c, false, i);
      // The heading is read as a whole number: "1997" gives 1997, while a blank or a plain word
      // gives 0.
      const double x = h && *h ? double(std::strtol(*h, nullptr, 10)) : 0.0;
      int kind = inside ? 0 : 3;
      if (type == 2) {
        datum(g.data[i], 0, 0, y, kind);
      } else if (type == 0) {
        // In this type a zero in either coordinate also marks the point 3, even when its cell
        // exists.
        if (x == 0 || y == 0) kind = 3;
        datum(g.data[i], 1, x, y, kind);
      } else {
        g.seriesType = 12;
        datum(g.data[i], 0, c->kind == 2 ? x : 0, y, kind);
      }
    }
    pptAddLegendStringToGroup(ge, c, &g, s);
  }
  modifyGroupAttrs(c, group, t);
}

// Fills in scheme colours where the series' records gave none. It must run while the block is
// still open, since the given flags are read from it.
void PptChartBuilder::modifyGroupAttrs(Chart* c, int group, const ChartTypeInfo& t) {
  GE* ge = ppt->geState;
  ChartGroup& g = c->groups[group];
  const ColorScheme* scheme = templateScheme(ge);
  int base = 0;
  if (group == 0) {
    base = schemeColour(ge, kColor04);
  } else if (scheme) {
    int32_t *a = nullptr, *b = nullptr;
    int na = 0, nb = 0;
    unique_chart_colors_from_scheme(ge, scheme, &a, &na, &b, &nb);
    if (na + nb > 0) {
      // Later groups run through the first list, then the second, then start again. With 3 and 2
      // colours, group 5 takes b[1], group 6 a[0] and group 7 a[1]. The test above avoids a
      // remainder by zero.
      const int j = (group - 1) % (na + nb);
      int custom = 0;
      grGetColorFromScheme(ge, scheme, j < na ? a[j] : b[j - na], &base, &custom);
    }
    gfree(ge, a);
    gfree(ge, b);
  }
  const bool fillGiven = block && block->fillGiven, lineGiven = block && block->lineGiven;
  ThingAttr& d = g.dataAttr;
  const int shadow = schemeColour(ge, kShadow);
  switch (g.seriesType) {
    case 0:
    case 1:
      d.w[TA_FILL_TYPE] = d.w[TA_FILL_PAT] = 0;
      if (!lineGiven) d.w[TA_LINE_FG] = base;
      d.w[TA_SHADOW_COLOR] = shadow;
      if (t.marker == 1) {
        // Nine markers in turn: group 0 gets 1, group 8 gets 9 and group 9 starts again at 1.
        d.w[TA_MARKER] = pptChMarker(group % 9 + 1);
        if (t.line == 0) {
          // Without a line only the markers show, so the thickness is 0 and they are filled with
          // the line colour settled above.
          d.w[TA_THICKNESS] = 0;
          d.w[TA_FILL_FG] = d.w[TA_FILL_BG] = d.w[TA_LINE_FG];
        } else {
          // Takes the weight the latest line format left in the shared attributes.
          d.w[TA_THICKNESS] = ppt->cvtState->curAttrs.w[TA_THICKNESS];
        }
      }
      break;
    case 6:
    case 9:
    case 16:
      // These types carry the base colour in the fill's background, the next group of types in its
      // foreground.
      if (!fillGiven) d.w[TA_FILL_BG] = base;
      if (!lineGiven) d.w[TA_LINE_FG] = base;
      d.w[TA_SHADOW_COLOR] = shadow;
      break;
    case 13:
    case 14:
    case 17:
      if (!fillGiven) d.w[TA_FILL_FG] = base;
      if (!lineGiven) d.w[TA_LINE_FG] = base;
      d.w[TA_SHADOW_COLOR] = shadow;
      break;
    default:
      if (!fillGiven) d.w[TA_FILL_FG] = base;
      // The outline is a fixed scheme colour here, not the base, so it stands apart from the fill.
      if (!lineGiven) d.w[TA_LINE_FG] = schemeColour(ge, kColor03);
      d.w[TA_SHADOW_COLOR] = shadow;
      break;
  }
}

// --- Linking the chart to its slide --------------------------------------------------------

namespace {

// The slot's content: the chart's group, which is what the document keeps of a
// chart on a page (the placeholder's own chart number is not written).
void showChart(GE* ge, CvtState* st, thing* slot, const Extent& r) {
  auto* d = slot ? static_cast<TemplateData*>(slot->data) : nullptr;
  // A slot that already has content keeps it, so a repeated call does not replace the group.
  if (!d || d->part) return;
  thing* g = makeThing(ge, GROUP, &st->curAttrs);
  if (!g) return;
  g->chartRef = ge->chartCount;
  g->extent = g->bounds = r;
  d->part = g;
}

}  // namespace

// Ties the newest chart to the slide: the chart count serves as its number, so this must run
// before another chart is added. A waiting placeholder is reused; otherwise a new slot is made at
// the anchor.
int pptSetChartIndex(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  if (s.placeholder) {
    s.placeholder->chartRef = ge->chartCount;
    if (s.placeholder->kind == TEMPLATE) showChart(ge, st, s.placeholder, s.placeholder->extent);
    return ge->chartCount;
  }
  thing* t = makeThing(ge, TEMPLATE, &st->curAttrs);
  if (!t) return ge->chartCount;
  auto* d = static_cast<TemplateData*>(t->data);
  if (d) d->placeholderKind = 4;
  t->chartRef = ge->chartCount;
  const Extent& a = st->escher.anchor;
  const Extent r{a.left + ge->pageOriginX, a.top + ge->pageOriginY, a.right + ge->pageOriginX, a.bottom + ge->pageOriginY};
  if (d) d->area = r;
  t->extent = t->bounds = r;
  showChart(ge, st, t, r);
  // Once on the paint list the slot belongs to the page; if it cannot be added, it is disposed of
  // here.
  if (!ge->paintList || !cvtAddToPaintList(ge, t, -1)) disposeThing(ge, t, 1);
  return ge->chartCount;
}

// Removes only the newest chart, the last in the array, and does nothing when there is none.
void pptDeleteChartObject(GE* ge) {
  if (ge->chartCount <= 0 || !ge->charts) return;
  geFreeChart(ge, &ge->charts[ge->chartCount - 1]);
  ge->chartCount--;
}

// The chart records of one stream: the type pre-pass, the walk; 0 when the chart
// was read, else the chart made is deleted.
int pptReadChartBlock(GE* ge, const char* bytes, int32_t size, bool* made) {
  PptChartBuilder builder;
  // Measured before the walk, because exclude() limits the sheet's counts by this extent and by
  // the stream's size.
  builder.data = pptGetChartDataExtent(bytes, size);
  builder.streamBytes = size;
  pptChartState state;
  state.actions = &builder;
  // Charts up to this count belong to earlier streams and must survive a failed read.
  const int before = ge->chartCount;
  const int result = pptReadChartStream(bytes, size, &state);
  pptCleanupChartReference(&state);
  // Every chart the walk made goes: a stream may open more than one before a
  // record stops it.
  while (result != 0 && ge->chartCount > before) pptDeleteChartObject(ge);
  // Taken after the deletions, so a failed read reports no chart. The caller may pass null.
  if (made) *made = ge->chartCount > before;
  ppt->scratch.shapePending = false;
  return result;
}
