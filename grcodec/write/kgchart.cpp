// The "CHART" sections of the graphics text document: each chart's settings, axes,
// series with their points, legend, attribute blocks and data sheet, written so that
// a reader can rebuild the chart and lay it out again.
#include "kgchart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

// Prints a document's charts as nested keyword lines. mlOutChart takes the charts in turn: it
// first gives their text boxes an outline, then has mlOutChartData print settings, data sheet,
// axes, series, legend and attribute blocks in the fixed order of the format. The small helpers
// share the nesting level and column in the CvtState: whoever ends a line sets the column back to
// 0, and whoever goes a level deeper must come back up by the same amount. kgForm400 picks the
// shorter spellings of the older form, and for kgForm21 no chart is written at all.
void put(GE* ge, CvtState* st, const std::string& text) { cprintf(ge, st, "%.*s", int(text.size()), text.data()); }

// A string value from 8-bit text, each byte widened; a missing text is "".
void text8(GE* ge, CvtState* st, const char* text) {
  // The step through unsigned char matters: byte 0xE9 must become 0x00E9, where a signed char
  // would extend to 0xFFE9.
  std::u16string wide;
  for (const char* c = text ? text : ""; *c; ++c) wide.push_back(char16_t(static_cast<unsigned char>(*c)));
  mlOutString(ge, st, reinterpret_cast<const uint16_t*>(wide.c_str()), 0);
}

// The braces at the call widen each int to 64 bits, and a double among them would not compile, so
// reals have to go through mlChartReal. {3, 0, -1} gives "3 0 -1", and an empty list gives an
// empty text.
std::string numbers(std::initializer_list<int64_t> values) {
  std::string out;
  for (int64_t v : values) {
    if (!out.empty()) out += ' ';
    out += std::to_string(v);
  }
  return out;
}

// A statement on a line of its own at the current nesting level.
void statement(GE* ge, CvtState* st, const char* keyword, const std::string& values) {
  // The indentation depends on st->indentLevel at this moment, so a caller must set the level
  // before the call. The line feed goes out inside the text, which is why the column is reset by
  // hand afterwards.
  mlOutIndent(ge, st);
  put(ge, st, std::string(keyword) + " " + values + "\n");
  st->column = 0;
}
// A value in angle brackets, appended in steps: the optimizer warns of an
// overlap in a literal-plus-temporary concatenation that cannot be.
std::string angled(const std::string& inner) {
  std::string text(1, '<');
  text += inner;
  text += '>';
  return text;
}
void group(GE* ge, CvtState* st, const char* keyword, std::initializer_list<int64_t> values) {
  statement(ge, st, keyword, angled(numbers(values)));
}
// A statement whose value is one string.
void stringStatement(GE* ge, CvtState* st, const char* keyword, const char* text) {
  mlOutIndent(ge, st);
  put(ge, st, std::string(keyword) + " ");
  text8(ge, st, text);
  put(ge, st, "\n");
  st->column = 0;
}
// A section's closing line at the current level.
void closing(GE* ge, CvtState* st, const char* keyword) { statement(ge, st, "END", keyword); }

// An attribute block: its keyword, then one level deeper what differs from the
// remembered attributes.
void attrBlock(GE* ge, CvtState* st, const char* keyword, const ThingAttr& a) {
  mlOutIndent(ge, st);
  put(ge, st, std::string(keyword) + "\n");
  st->column = 0;
  // The keyword line is out by now, so a block equal to the remembered attributes still appears,
  // as a bare keyword with nothing below it.
  if (!AttrCmp(ge, &a, &st->curAttrs)) return;
  st->indentLevel++;
  mlOutAttrs(ge, st, &a, 0);
  st->indentLevel--;
}

// The line feed and the indentation that come before every tenth entry of a long row.
void breakBefore(GE* ge, CvtState* st, int number) {
  // Numbers count from 1, so a row of 12 entries has nine on its first line and breaks before the
  // tenth. The caller writes the separating blank first, which leaves it at the end of the old
  // line.
  if (number % 10 != 0) return;
  put(ge, st, "\n");
  st->column = 0;
  mlOutIndent(ge, st);
}

void numberFormat(GE* ge, CvtState* st, const NumberFormat& f) {
  mlOutIndent(ge, st);
  put(ge, st, "NUM_FMT <" + numbers({f.formatKind, f.formatSubKind, f.flagA, f.flagB, f.valueA, f.decimals}));
  for (const char* s : {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) {
    put(ge, st, " ");
    text8(ge, st, s);
  }
  // Each separator goes out as a one-character string. A separator of 0 makes the string end at
  // once and gives an empty text, so the value keeps its place in the line.
  for (char c : {f.thousandsSeparator, f.decimalPoint}) {
    const char one[2] = {c, 0};
    put(ge, st, " ");
    text8(ge, st, one);
  }
  put(ge, st, ">\n");
  st->column = 0;
}

// The revision-4.00 form writes every real of an axis as "%f" and three of its
// switches after them.
std::string axisFormat400(const ChartAxis& a) {
  std::string s = "<";
  s += numbers({a.hidden, a.autoMax, a.autoMin, a.autoBase, a.autoMajor, a.autoMinor, a.majorTickStyle,
                a.minorTickStyle, a.position});
  for (double v : {a.crossValue, a.min, a.max, a.base, a.firstTickOffset}) {
    s += ' ';
    s += mlChartReal(v, ChartReal::Plain);
  }
  // Three switches end this form; the newer one in axis() adds a.reversed as a fourth.
  return s + " " + numbers({a.labelsChanged, a.behindData, a.tickUsesTickAttr}) + ">";
}

// Writes the body of one axis; mlOutChartData has already written the title line, raised the level
// and will write the closing line. The values have no names in the text, so their order within a
// statement is the format itself and must not change.
void axis(GE* ge, CvtState* st, const ChartAxis& a) {
  const bool v400 = kgForm400(st);
  group(ge, st, "TIK_TYPE", {a.scale, a.labelWidth, a.labelHeight, a.labelGap});
  group(ge, st, "TIK_ALIGN", {a.titleAlign, a.labelAlign, a.titleMovesWithAxis, a.labelsMoveWithAxis});
  if (v400) statement(ge, st, "AXIS_FMT", axisFormat400(a));
  else statement(ge, st, "AXIS_FMT",
            angled(numbers({a.hidden, a.autoMax, a.autoMin, a.autoBase, a.autoMajor, a.autoMinor, a.majorTickStyle,
                            a.minorTickStyle, a.position}) +
                   " " + mlChartReal(a.crossValue, ChartReal::AxisFirst) + " " +
                   mlChartReal(a.min, ChartReal::AxisScale) + " " + mlChartReal(a.max, ChartReal::AxisScale) + " " +
                   mlChartReal(a.base, ChartReal::AxisScale) + " " + mlChartReal(a.firstTickOffset, ChartReal::Plain) +
                   " " + numbers({a.labelsChanged, a.behindData, a.tickUsesTickAttr, a.reversed})));
  // Major and minor ticks share one layout: two whole numbers, then spacing and step as plain
  // reals. Going through tuples keeps the two lines the same in form.
  for (const auto& [keyword, length, count, spacing, step] :
       {std::make_tuple("AXIS_MAJOR", a.majorTickLength, a.majorCount, a.majorSpacing, a.majorStep),
        std::make_tuple("AXIS_MINOR", a.minorTickLength, a.minorCount, a.minorSpacing, a.minorStep)}) {
    statement(ge, st, keyword,
              angled(numbers({length, count}) + " " + mlChartReal(spacing, ChartReal::Plain) + " " +
                     mlChartReal(step, ChartReal::Plain)));
  }
  numberFormat(ge, st, a.numberFormat);
  statement(ge, st, "BAR_INFO",
            angled(mlChartReal(a.barGap, ChartReal::Plain) + " " + mlChartReal(a.barOverlap, ChartReal::Plain)));
  mlOutEndLine(ge, st);
  // The filter line starts with two fixed blanks instead of the current indentation, so
  // mlOutEndLine has to come before it. The 4.00 form takes one bare number, the newer form three
  // in angle brackets.
  if (v400) put(ge, st, "  LABEL_FILTER " + std::to_string(a.labelFilter) + "\n");
  else put(ge, st, "  LABEL_FILTER <" + numbers({a.labelFilter, a.labelFilter1, a.labelFilter2}) + ">\n");
  for (int i = 0; a.labels && i < a.labelCount; i++) {
    mlOutIndent(ge, st);
    put(ge, st, "LABEL <");
    text8(ge, st, a.labels[i]);
    std::string flags = " ";
    // Without a flag array each label gets the flag 1. A null label array ends the loop before its
    // first pass, whatever labelCount says.
    flags += std::to_string(a.labelFlags ? a.labelFlags[i] : 1);
    flags += ">\n";
    put(ge, st, flags);
    st->column = 0;
  }
  attrBlock(ge, st, "AXATTR", a.lineAttr);
  attrBlock(ge, st, "AXTIKATTR", a.tickAttr);
  attrBlock(ge, st, "AXLABATTR", a.titleAttr);
  attrBlock(ge, st, "AXTIKLABATTR", a.tickLabelAttr);
}

// "X <v  v  v >": each value followed by a blank, a further blank before each
// value after the first.
void pointValues(GE* ge, CvtState* st, const char* keyword, const double* v, int count) {
  std::string line = std::string(keyword) + " <";
  const bool v400 = kgForm400(st);
  // The clamp keeps the index inside the point's value slots, and a negative count gives empty
  // brackets. For the values 1 and 2 the newer form is "X <1.000000  2.000000 >", while 4.00 has
  // one blank between them and none at the end: "X <1.000000 2.000000>".
  for (int i = 0; i < std::clamp(count, 0, kChartValueSlots); i++) {
    if (v400) {
      if (i) line += ' ';
      line += mlChartReal(v[i], ChartReal::Plain);
      continue;
    }
    if (i) line += ' ';
    line += mlChartReal(v[i], ChartReal::Point) + " ";
  }
  mlOutIndent(ge, st);
  put(ge, st, line + ">\n");
  st->column = 0;
}

void datum(GE* ge, CvtState* st, const ChartDatum& d) {
  mlOutIndent(ge, st);
  // Point types above 4 are written as 0, so 4 stays 4 and 5 becomes 0.
  put(ge, st, "DAT <" + std::to_string(d.pointType > 4 ? 0 : d.pointType) + " ");
  text8(ge, st, d.label);
  put(ge, st, " ");
  // An offset that is not set becomes a pair of quotes, not 0, because 0 is itself a possible
  // offset.
  put(ge, st, d.hasLabelOffsetX ? std::to_string(d.labelOffsetX) : std::string("\"\""));
  put(ge, st, " ");
  put(ge, st, d.hasLabelOffsetY ? std::to_string(d.labelOffsetY) : std::string("\"\""));
  put(ge, st, ">\n");
  st->column = 0;
  st->indentLevel++;
  pointValues(ge, st, "X", d.x, d.xCount);
  pointValues(ge, st, "Y", d.y, d.yCount);
  pointValues(ge, st, "Z", d.z, d.zCount);
  st->indentLevel--;
}

// Writes one series from its DATGROUP line to the matching END. The level goes up after the first
// line and down before the closing one, so both stand at the same depth. The hidden switch appears
// twice, on the DATGROUP line and again at the end of DATATYPE.
void series(GE* ge, CvtState* st, const ChartGroup& g) {
  mlOutIndent(ge, st);
  put(ge, st, "DATGROUP <");
  text8(ge, st, g.name);
  put(ge, st, " ");
  put(ge, st, std::to_string(g.hidden) + ">\n");
  st->column = 0;
  st->indentLevel++;
  stringStatement(ge, st, "LABEL", g.legendLabel);
  mlOutIndent(ge, st);
  put(ge, st, "DATATYPE <" + numbers({g.seriesType, g.stackKey}) + " ");
  text8(ge, st, g.pictureName);
  std::string tail = " ";
  tail += numbers({g.isNewGroup, g.oldIndex, g.hidden});
  tail += ">\n";
  put(ge, st, tail);
  st->column = 0;
  // Only series type 15 has trend values, and the 4.00 form leaves the line out even then.
  if (g.seriesType == 15 && !kgForm400(st)) {
    std::string line = "TREND <" + numbers({g.trendKind, g.trendOrder}) + " " +
                       mlChartReal(g.trendParam, ChartReal::TrendFirst) + " " + std::to_string(g.trendCoefCount) + " ";
    // The clamp holds the index within the coefficient array; a count of zero or less adds no
    // coefficients.
    for (int i = 0; i < std::clamp(g.trendCoefCount, 0, kChartTrendCoefs); i++)
      line += mlChartReal(g.trendCoefs[i], ChartReal::TrendCoef) + " ";
    mlOutIndent(ge, st);
    put(ge, st, line + ">\n");
    st->column = 0;
  }
  group(ge, st, "AXES", {g.xAxisIndex, g.yAxisIndex, g.zAxisIndex});
  numberFormat(ge, st, g.numberFormat);
  group(ge, st, "DATALABEL", {g.dataLabelKind, g.dataLabelOffsetX, g.dataLabelOffsetY, g.dataLabelPos});
  // The points come after the series' own settings and before its attribute blocks. With no data
  // array the series is written without points.
  for (int i = 0; g.data && i < g.dataCount; i++) datum(ge, st, g.data[i]);
  attrBlock(ge, st, "GRPLABATTR", g.dataLabelAttr);
  // This line belongs to the newer form only, and stands between the two attribute blocks.
  if (!kgForm400(st)) group(ge, st, "GRPBUF", {g.bufferMode, g.bufferSize});
  attrBlock(ge, st, "GRPATTR", g.dataAttr);
  st->indentLevel--;
  closing(ge, st, "DATGROUP");
}

void legend(GE* ge, CvtState* st, const ChartLegend& l) {
  stringStatement(ge, st, "LEGEND", l.title);
  st->indentLevel++;
  group(ge, st, "LEGALIGN", {l.horzAlign, l.offsetX, l.vertAlign, l.offsetY, l.titleAlign});
  group(ge, st, "LEGFMT", {l.hidden, l.reserveWidth, l.reserveHeight, l.labelFirst, l.columnMajor, l.lineCount});
  const int32_t* m = l.margins;
  // Two blanks, not one, separate the sixth margin from the automatic switch.
  statement(ge, st, "LEGMARG", angled(numbers({m[0], m[1], m[2], m[3], m[4], m[5]}) + "  " + std::to_string(l.autoMargins)));
  attrBlock(ge, st, "LEGBOXATTR", l.boxAttr);
  attrBlock(ge, st, "LEGLABATTR", l.labelAttr);
  attrBlock(ge, st, "LEGTITATTR", l.titleAttr);
  st->indentLevel--;
  closing(ge, st, "LEGEND");
}

// Looks up a heading without trusting the list: a null list or an index outside 0 to count - 1
// gives null, and the callers then write no text for that heading.
const char* entry(char** list, int count, int i) { return list && i >= 0 && i < count ? list[i] : nullptr; }

// Writes one element of a sheet part. A null element writes nothing, a plain one or an empty list
// becomes an ELEM line, and a filled list becomes one ARR line.
void writeElement(GE* ge, CvtState* st, const PartElement* e) {
  if (!e) return;
  if (!e->isList || e->count == 0) {
    stringStatement(ge, st, "ELEM", e->isList ? "" : e->text);
    return;
  }
  mlOutIndent(ge, st);
  put(ge, st, "ARR <");
  for (int i = 0; i < e->count; i++) {
    if (i) put(ge, st, " ");
    // Lists go no deeper here: a missing item or an inner list leaves an empty string in its
    // place, so the later items keep their positions.
    text8(ge, st, e->items[i] && !e->items[i]->isList ? e->items[i]->text : "");
  }
  put(ge, st, ">\n");
  st->column = 0;
}

// Writes the named extra parts of the sheet. A part holding a filled list becomes SH_ARR with a
// line for each item, so a list of lists comes out as one ARR line per inner list. Any other part
// becomes SH_ELEM with a single ELEM. There is no closing line, and null parts are skipped.
void bgWriteParts(GE* ge, CvtState* st, const DataSheet& s) {
  for (int p = 0; s.parts && p < s.partCount; p++) {
    const DataSheetPart* part = s.parts[p];
    if (!part) continue;
    const PartElement& e = part->element;
    const bool array = e.isList && e.count > 0;
    mlOutIndent(ge, st);
    put(ge, st, array ? "SH_ARR <" : "SH_ELEM <");
    text8(ge, st, part->name);
    put(ge, st, ">\n");
    st->column = 0;
    st->indentLevel++;
    if (array) {
      for (int i = 0; i < e.count; i++) writeElement(ge, st, e.items[i]);
    } else {
      stringStatement(ge, st, "ELEM", e.isList ? "" : e.text);
    }
    st->indentLevel--;
  }
}

// The chart must have a sheet, which mlOutChartData checks before the call. The first ROWDAT line
// carries the column headings, and each later one a row heading followed by that row's cells.
void mlOutChartSheet(GE* ge, CvtState* st, const Chart& c) {
  const DataSheet& s = *c.sheet;
  // The orientation swaps only the two heading lists. The cells are read as cells[row][column] in
  // both cases.
  const bool byRows = c.sheetOrientation == 1;
  // The list that heads the columns holds columnCount texts, the other rowCount.
  char** columnList = byRows ? s.rowHeadings : s.columnHeadings;
  char** rowList = byRows ? s.columnHeadings : s.rowHeadings;
  mlOutIndent(ge, st);
  // The empty string fills the corner where the row headings and the column headings meet.
  put(ge, st, "ROWDAT <\"\" ");
  for (int col = 1; col <= s.columnCount; col++) {
    put(ge, st, " ");
    breakBefore(ge, st, col);
    if (const char* h = entry(columnList, s.columnCount, col - 1)) text8(ge, st, h);
  }
  put(ge, st, ">\n");
  st->column = 0;
  for (int r = 0; r < s.rowCount; r++) {
    mlOutIndent(ge, st);
    put(ge, st, "ROWDAT <");
    if (const char* h = entry(rowList, s.rowCount, r)) text8(ge, st, h);
    put(ge, st, " ");
    for (int col = 1; col <= s.columnCount; col++) {
      if (col > 1) {
        put(ge, st, " ");
        breakBefore(ge, st, col);
      }
      // A missing cell table, row or cell counts as an empty cell, so every row still has
      // columnCount entries.
      const DataSheetCell* cell = s.cells && s.cells[r] ? s.cells[r][col - 1] : nullptr;
      if (cell && cell->type == 2) {
        put(ge, st, mlChartReal(cell->number, ChartReal::Plain));
      } else {
        text8(ge, st, cell && cell->type == 1 ? cell->text : "");
        // A text in the first column gets an extra blank, and the second column adds its own, so
        // two blanks follow it: <"North" "a"  5.000000>. Numbers and empty cells get no such
        // blank.
        if (col == 1 && cell && cell->type == 1) put(ge, st, " ");
      }
    }
    put(ge, st, ">\n");
    st->column = 0;
  }
  bgWriteParts(ge, st, s);
  if (s.columnWidthCount > 0 && s.columnWidths) {
    mlOutIndent(ge, st);
    put(ge, st, "COLUMNS <");
    for (int i = 1; i <= s.columnWidthCount; i++) {
      if (i > 1) put(ge, st, " ");
      breakBefore(ge, st, i);
      put(ge, st, std::to_string(s.columnWidths[i - 1]));
    }
    put(ge, st, ">\n");
    st->column = 0;
  }
}

// Goes down through nested groups and treats each text box it meets; things of other kinds stay as
// they are.
void textBoxes(GE* ge, thing* t) {
  if (!t) return;
  if (t->kind == GROUP) {
    auto* g = static_cast<GroupData*>(t->data);
    for (int i = 0; g && i < g->count; i++) textBoxes(ge, g->members[i]);
  } else if (t->kind == TEXTBOX) {
    ConvertTextXform(ge, t);
  }
}

}  // namespace

// Formats a real with limits and digits that depend on where it stands. As a Point, 2.5e9 becomes
// 2.5000000e+09, while 1e9 itself is not above the limit and stays 1000000000.000000. Zero keeps
// the fixed form in most places, but the two trend cases do not exempt it, so there it becomes
// 0.0000000e+00 or 0.00000e+00. AxisScale has nine decimals in its fixed form: 0.5 gives
// 0.500000000.
std::string mlChartReal(double v, ChartReal place) {
  const double a = std::fabs(v);
  bool exponent = false;
  int digits = 6;
  switch (place) {
    case ChartReal::Point: exponent = v != 0 && (a > 1e9 || a < 1e-7), digits = exponent ? 7 : 6; break;
    case ChartReal::TrendFirst: exponent = a > 1e7 || a < 1e-5, digits = exponent ? 7 : 6; break;
    case ChartReal::TrendCoef: exponent = a > 1e5 || a < 1e-5, digits = exponent ? 5 : 6; break;
    case ChartReal::AxisFirst: exponent = v != 0 && (a > 1e7 || a < 1e-5), digits = exponent ? 5 : 6; break;
    case ChartReal::AxisScale: exponent = v != 0 && (a > 1e7 || a < 1e-9), digits = exponent ? 5 : 9; break;
    case ChartReal::Plain: break;
  }
  // to_chars never consults the locale, and gives printf's forms of these formats.
  char buf[400];
  // The longest fixed form of a double has 309 digits before the point, so with sign, point and
  // nine decimals it fits in the 400 bytes.
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               exponent ? std::chars_format::scientific : std::chars_format::fixed, digits);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// Gives a text box an explicit closed outline and margins worked out from its line spacing. It
// changes the thing itself, not a copy.
void ConvertTextXform(GE* ge, thing* t) {
  auto* box = static_cast<TextboxData*>(t->data);
  // A box that already has paths is left alone, so writing the same document twice does not
  // convert it a second time. The seven bounder points are required because the corners are read
  // from the first four.
  if (!box || t->npaths != 0 || box->bounder.npts != 7 || !box->bounder.pts || t->attr.w[TA_SHR_ANG1] != 0) return;
  const int32_t h = t->attr.w[TA_L_SPACE];
  const int32_t ox = box->textOffsetX, oy = box->textOffsetY;
  const Point* p = box->bounder.pts;
  auto* frame = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  // Both blocks are obtained before the thing is touched, so when either is missing the box stays
  // exactly as it was.
  if (!frame || !pts) {
    gfree(ge, frame);
    gfree(ge, pts);
    return;
  }
  // Whole-number division: a spacing of 40 gives margins 20, 20, 40 and 10.
  t->attr.w[TA_MARGIN0] = h / 2;
  t->attr.w[TA_MARGIN0 + 1] = h / 2;
  t->attr.w[TA_MARGIN0 + 2] = h;
  t->attr.w[TA_MARGIN0 + 3] = h / 4;
  // The left corners move by ox and the right ones by -ox, then the frame grows by the margins,
  // with 30 more on the right; oy moves only the top. With spacing 40 and no offsets, corners
  // (100,100) and (300,200) become (80,60) and (350,210).
  pts[0] = {ox + p[0].x - h / 2, oy + p[0].y - h};
  pts[1] = {p[1].x - ox + h / 2 + 30, oy + p[1].y - h};
  pts[2] = {p[2].x - ox + h / 2 + 30, p[2].y + h / 4};
  pts[3] = {ox + p[3].x - h / 2, p[3].y + h / 4};
  // The fifth point repeats the first, which closes the outline.
  pts[4] = pts[0];
  *frame = path{5, 0, pts, nullptr};
  t->paths = frame;
  t->npaths = 1;
}

void mlConvertChartTextXform(GE* ge, CvtState*, Chart* chart) { textBoxes(ge, chart->groupThing); }

void mlOutChartData(GE* ge, CvtState* st, Chart* chart) {
  const Chart& c = *chart;
  // The level on entry is kept so that END CHART returns to it.
  const int level = st->indentLevel;
  mlOutEndLine(ge, st);
  stringStatement(ge, st, "CHART", c.name);
  st->indentLevel = level + 1;
  group(ge, st, "TYPE", {c.kind, c.horizontal, c.oldHorizontal});
  // Title, subtitle and footer have no line when they are null, unlike the chart's name, which is
  // written even when missing.
  if (c.title) stringStatement(ge, st, "TITLE", c.title);
  // The revision-4.00 form puts a blank before these two.
  const bool v400 = kgForm400(st);
  if (c.subtitle) stringStatement(ge, st, v400 ? " SUBTITLE" : "SUBTITLE", c.subtitle);
  if (c.footer) stringStatement(ge, st, v400 ? " FOOT" : "FOOT", c.footer);
  group(ge, st, "TITLE_ALIGN", {c.titleAlign, c.subtitleAlign, c.footerAlign, c.titleRoom, c.subtitleRoom, c.footerRoom});
  group(ge, st, "CLOSE", {c.frameTop, c.frameBottom, c.frameLeft, c.frameRight, c.frameBack, c.frameFront});
  group(ge, st, "GRIDS",
        {c.majorHorzGridShown, c.minorHorzGridShown, c.majorVertGridShown, c.minorVertGridShown,
         c.majorDepthGridShown, c.minorDepthGridShown});
  group(ge, st, "OFFSET",
        {c.defaultLabelWidth, c.defaultLabelHeight, c.titleOffset[0], c.titleOffset[1], c.subtitleOffset[0],
         c.subtitleOffset[1], c.footerOffset[0], c.footerOffset[1]});
  group(ge, st, "EXTENT", {c.frame[0], c.frame[1], c.frame[2], c.frame[3]});
  group(ge, st, "MARGIN", {c.margin[0], c.margin[1], c.margin[2], c.margin[3]});
  group(ge, st, "CHART_COUNTS", {c.oldXAxisCount, c.oldYAxisCount, c.oldZAxisCount, c.oldGroupCount, c.oldKind});
  static const char* const kNullFormats[4] = {"PLOT", "SUBS", "SPAN", "GAP"};
  // nullFormat is an index from 0 to 3 into the table of words, so 2 writes SPAN.
  statement(ge, st, "NULL_FMT", kNullFormats[c.nullFormat]);
  std::string view;
  // The numbers are places in kChart3D, a table of pointers to Chart members. Each of 0 to 11
  // occurs once, in the order the line needs and not that of the table, so a change to the table
  // changes this line too.
  for (int w : {0, 6, 2, 8, 1, 7, 4, 10, 3, 9, 5, 11}) {
    if (!view.empty()) view += ' ';
    view += std::to_string(c.*kChart3D[w]);
  }
  statement(ge, st, "THREE_D", angled(view));
  statement(ge, st, "CHART_INFO",
            angled(std::to_string(c.chartInfo) + " " + mlChartReal(c.barGap, ChartReal::Plain) + " " +
                   mlChartReal(c.barOverlap, ChartReal::Plain) + " " +
                   numbers({c.pieStartAngle, c.chartInfo2, c.chartInfo3, c.chartInfo4})));
  // The 4.00 form has neither the sheet orientation nor the sheet, so the sheet's data is not
  // written there.
  if (v400) {
    group(ge, st, "MISC_CHART_INFO", {c.needsRebuild});
  } else {
    group(ge, st, "MISC_CHART_INFO", {c.needsRebuild, c.sheetOrientation});
    if (c.sheet) mlOutChartSheet(ge, st, c);
  }
  // The three kinds of axis share one loop; the keyword that opens an axis also closes it. A null
  // array writes no axis, whatever its count.
  for (const auto& [keyword, axes, count] : {std::make_tuple("X_AXIS", c.xAxes, c.xAxisCount),
                                             std::make_tuple("Y_AXIS", c.yAxes, c.yAxisCount),
                                             std::make_tuple("Z_AXIS", c.zAxes, c.zAxisCount)}) {
    for (int i = 0; axes && i < count; i++) {
      stringStatement(ge, st, keyword, axes[i].title);
      st->indentLevel++;
      axis(ge, st, axes[i]);
      st->indentLevel--;
      closing(ge, st, keyword);
    }
  }
  for (int i = 0; c.oldGroups && i < c.oldGroupCount; i++) {
    const ChartOldGroup& o = c.oldGroups[i];
    group(ge, st, "OLD_GRP", {o.dataCount, o.seriesType, o.stackKey, o.xAxisIndex});
  }
  for (int i = 0; c.groups && i < c.groupCount; i++) series(ge, st, c.groups[i]);
  legend(ge, st, c.legend);
  attrBlock(ge, st, "DEFATR", c.defaultAttr);
  attrBlock(ge, st, "MAJHRZ", c.majorHorzGridAttr);
  attrBlock(ge, st, "MINHRZ", c.minorHorzGridAttr);
  attrBlock(ge, st, "MAJVRT", c.majorVertGridAttr);
  attrBlock(ge, st, "MINVRT", c.minorVertGridAttr);
  // Depth grid attributes are written only for a chart with threeD set and at least one Z axis.
  if (c.threeD != 0 && c.zAxisCount > 0) {
    attrBlock(ge, st, "MAJDPT", c.majorDepthGridAttr);
    attrBlock(ge, st, "MINDPT", c.minorDepthGridAttr);
  }
  attrBlock(ge, st, "TITLEATR", c.titleAttr);
  attrBlock(ge, st, "SUBTITLEATR", c.subtitleAttr);
  attrBlock(ge, st, "FOOTATR", c.footerAttr);
  st->indentLevel = level;
  mlOutEndLine(ge, st);
  put(ge, st, "END CHART\n\n");
}

void mlOutChart(GE* ge, CvtState* st) {
  if (kgForm21(st)) return;
  for (int i = 0; ge->charts && i < ge->chartCount; i++) {
    // This must come before the printing step and changes the chart in the document, so the new
    // outlines remain after writing.
    mlConvertChartTextXform(ge, st, &ge->charts[i]);
    mlOutChartData(ge, st, &ge->charts[i]);
  }
}
