// The CHART section of a revision-3.11 graphics text document: each chart's model
// written positionally, as bare numbers and names in a fixed order (the chart
// objects of the picture refer to it by number).
#include <initializer_list>
#include <string>

#include "agwrite.h"
#include "chartdoc.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgvocab.h"
#include "kgwrite.h"

namespace {

void put(GE* ge, CvtState* st, const std::string& s) { kgPut(ge, st, s); }

// The separator goes in front of a value once something has been written, so the text has none at
// either end: {3, 0, 12} gives "3 0 12" and an empty list gives "". A record's line is built from
// this, so the order of the list is the order of the fields.
std::string nums(std::initializer_list<int64_t> values, const char* between = " ") {
  std::string out;
  for (int64_t v : values) {
    if (!out.empty()) out += between;
    out += std::to_string(v);
  }
  return out;
}

// Chart values held as doubles pass through here, which keeps one number form for the whole
// section.
std::string real(double v) { return mlChartReal(v, ChartReal::Plain); }

// A name as a string; a missing one as "".
void name(GE* ge, CvtState* st, const char* text) { mlOutString8(ge, st, text); }

// The keyword, then the record's items when it differs from the remembered one;
// when it does not, `orElse` follows.
void attrItems(GE* ge, CvtState* st, const std::string& lead, ThingAttr& a, const char* orElse) {
  put(ge, st, lead);
  // ag31OutAttrs wraps by the column and closes the line when the column is not 0, so the keyword
  // must be counted first. "  AXATTR " sets it to 9.
  st->column = int(lead.size());
  // ag31OutAttrs copies what it writes into curAttrs, so a record is compared with the state left
  // by the records before it. Moving one record changes what the later ones write. The record is
  // not const because an out-of-range shadow colour is reset in it.
  if (AttrCmp(ge, &a, &st->curAttrs)) {
    ag31OutAttrs(ge, st, &a, 0);
  } else if (orElse) {
    put(ge, st, orElse);
    // The column returns to 0 when the substitute text ends the line; with a null substitute the
    // line stays open, still counted at the keyword's length.
    if (orElse[0] == '\n') st->column = 0;
  }
}

void numberFormat(GE* ge, CvtState* st, const NumberFormat& f) {
  put(ge, st, "  NUM_FMT " + nums({f.formatKind, f.formatSubKind, f.flagA, f.flagB, f.valueA, f.decimals}));
  const char* texts[6] = {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText};
  // The texts go two to a line: textA with textB, the before and after noon texts, then the true
  // and false texts.
  for (int i = 0; i < 6; i += 2) {
    put(ge, st, "\n   ");
    name(ge, st, texts[i]);
    put(ge, st, " ");
    name(ge, st, texts[i + 1]);
  }
  // A single character needs its own terminator to be passed as a string. A zero character becomes
  // an empty string, so its position on the line is still filled.
  const char separator[2] = {f.thousandsSeparator, 0}, point[2] = {f.decimalPoint, 0};
  put(ge, st, "\n   ");
  name(ge, st, separator);
  put(ge, st, " ");
  name(ge, st, point);
  put(ge, st, "\n");
  st->column = 0;
}

// The same keyword opens the block and closes it after END, so one routine serves X_AXIS and
// Y_AXIS. The lines between have no names of their own, so their order and the number of items on
// them are the format.
void axis(GE* ge, CvtState* st, const char* keyword, ChartAxis& a) {
  put(ge, st, std::string(" ") + keyword + " ");
  name(ge, st, a.title);
  put(ge, st, "\n");
  put(ge, st, "  " + nums({a.scale, a.labelWidth, a.labelHeight, a.labelGap}) + "\n");
  put(ge, st, "  " + nums({a.titleAlign, a.labelAlign}) + "\n");
  // Nine whole numbers come first, then five reals. The automatic flags do not suppress the values
  // they belong to: min, max and base are written whatever autoMin, autoMax and autoBase hold.
  put(ge, st, "  " +
                  nums({a.hidden, a.autoMax, a.autoMin, a.autoBase, a.autoMajor, a.autoMinor, a.majorTickStyle,
                        a.minorTickStyle, a.position}) +
                  " " + real(a.crossValue) + " " + real(a.min) + " " + real(a.max) + " " + real(a.base) + " " +
                  real(a.firstTickOffset) + "\n");
  put(ge, st, "  " + nums({a.majorTickLength, a.majorCount}) + " " + real(a.majorSpacing) + " " + real(a.majorStep) + "\n");
  put(ge, st, "  " + nums({a.minorTickLength, a.minorCount}) + " " + real(a.minorSpacing) + " " + real(a.minorStep) + "\n");
  numberFormat(ge, st, a.numberFormat);
  put(ge, st, "  BAR_INFO " + real(a.barGap) + " " + real(a.barOverlap) + "\n");
  // The label count is not written; the LABEL keyword in front of a text marks it. A null array
  // gives no lines, whatever labelCount says.
  for (int i = 0; a.labels && i < a.labelCount; i++) {
    put(ge, st, "  LABEL ");
    name(ge, st, a.labels[i]);
    put(ge, st, "\n");
  }
  // Records equal to the remembered attributes leave their keywords on one line.
  attrItems(ge, st, "  AXATTR ", a.lineAttr, nullptr);
  // When all three records match the remembered state, the line reads on from AXATTR through
  // AXLABATTR and AXTIKLABATTR to the END of the axis.
  attrItems(ge, st, "  AXLABATTR ", a.titleAttr, nullptr);
  attrItems(ge, st, "  AXTIKLABATTR ", a.tickLabelAttr, nullptr);
  put(ge, st, std::string(" END ") + keyword + "\n");
  st->column = 0;
}

// The parameter is unsigned, so a negative value turns into a large one and takes the same path as
// any kind past the table: 2 gives SPAN, 5 or more gives PLOT.
const char* pointKind(unsigned kind) {
  static const char* const kKinds[5] = {"PLOT", "SUBS", "SPAN", "GAP", "NULL_VAL"};
  return kind < 5 ? kKinds[kind] : kKinds[0];
}

// The keyword follows its numbers. A list with no values still writes its line, with the keyword
// alone, so a datum has its X, Y and Z lines in any case.
void values(GE* ge, CvtState* st, const double* v, int count, const char* keyword) {
  std::string line = "  ";
  // Both limits are needed: a count larger than the slots must not read past the array.
  for (int i = 0; i < count && i < kChartValueSlots; i++) {
    line += ' ';
    line += real(v[i]);
  }
  put(ge, st, line + " " + keyword + "\n");
}

void datum(GE* ge, CvtState* st, const ChartDatum& d) {
  put(ge, st, std::string("  DAT ") + pointKind(d.pointType) + " ");
  name(ge, st, d.label);
  put(ge, st, " ");
  // An offset that is not set is written as the letter X or Y, which holds its place and stays
  // distinct from an offset set to 0.
  put(ge, st, d.hasLabelOffsetX ? std::to_string(d.labelOffsetX) : std::string("X"));
  put(ge, st, " ");
  put(ge, st, d.hasLabelOffsetY ? std::to_string(d.labelOffsetY) : std::string("Y"));
  put(ge, st, "\n");
  values(ge, st, d.x, d.xCount, "X");
  values(ge, st, d.y, d.yCount, "Y");
  values(ge, st, d.z, d.zCount, "Z");
}

// The group is taken by plain reference because writing can change it: the type substitution below
// is stored in it, and ag31OutAttrs may reset a shadow colour in its two attribute records.
void series(GE* ge, CvtState* st, ChartGroup& g) {
  put(ge, st, " DATGROUP ");
  name(ge, st, g.name);
  put(ge, st, g.hidden ? " OFF\n" : " ON\n");
  put(ge, st, "  LABEL ");
  name(ge, st, g.legendLabel);
  put(ge, st, "\n");
  // Type 12 is unknown to the older readers; 7 is the kind they draw in its place.
  if (g.seriesType == 12) g.seriesType = 7;
  put(ge, st, "  DATATYPE " + nums({g.seriesType, g.stackKey}) + " ");
  name(ge, st, g.pictureName);
  put(ge, st, "\n");
  put(ge, st, "  AXES " + nums({g.xAxisIndex, g.yAxisIndex, g.zAxisIndex}) + "\n");
  numberFormat(ge, st, g.numberFormat);
  put(ge, st, "   " + nums({g.dataLabelKind, g.dataLabelOffsetX, g.dataLabelOffsetY, g.dataLabelPos}) + "\n");
  // The data sit between the fixed lines and the attribute records with no count written; a null
  // array gives none.
  for (int i = 0; g.data && i < g.dataCount; i++) datum(ge, st, g.data[i]);
  attrItems(ge, st, "  GRPLABATTR ", g.dataLabelAttr, nullptr);
  attrItems(ge, st, "  GRPATTR ", g.dataAttr, nullptr);
  put(ge, st, " END DATGROUP\n");
  st->column = 0;
}

void legend(GE* ge, CvtState* st, ChartLegend& l) {
  put(ge, st, " LEGEND ");
  name(ge, st, l.title);
  put(ge, st, "\n");
  put(ge, st, "  " + nums({l.horzAlign, l.offsetX}) + "\n");
  put(ge, st, "  " + nums({l.vertAlign, l.offsetY}) + "\n");
  put(ge, st, "  " + nums({l.titleAlign}) + "\n");
  put(ge, st, "  " + nums({l.hidden, l.reserveWidth, l.reserveHeight, l.labelFirst, l.columnMajor, l.lineCount}) + "\n");
  const int32_t* m = l.margins;
  put(ge, st, "  " + nums({m[0], m[1], m[2], m[3], m[4], m[5]}) + "  " + std::to_string(l.autoMargins) + "\n");
  // Here the substitute is a line end, so an unchanged record leaves its keyword alone on a line,
  // unlike the axis and series records, which run on.
  attrItems(ge, st, "  LEGBOXATTR ", l.boxAttr, "\n");
  attrItems(ge, st, "  LEGLABATTR ", l.labelAttr, "\n");
  attrItems(ge, st, "  LEGTITATTR ", l.titleAttr, "\n");
  put(ge, st, " END LEGEND\n");
  st->column = 0;
}

void chartData(GE* ge, CvtState* st, Chart& c) {
  name(ge, st, c.name);
  put(ge, st, "\n");
  put(ge, st, " TYPE ");
  // A kind of 6 or more has no entry to look up and is written as an empty name, which keeps the
  // TYPE line's shape.
  name(ge, st, c.kind < 6 ? chrtypes[c.kind] : "");
  put(ge, st, c.horizontal ? " VERT\n" : " HORZ\n");
  const std::pair<const char*, const char*> titles[3] = {{"TITLE", c.title}, {"SUBTITLE", c.subtitle}, {"FOOT", c.footer}};
  // A null title leaves out its whole line, while an empty one is written with its keyword.
  // TITLE_ALIGN below has its three numbers whichever titles are present.
  for (const auto& [keyword, text] : titles) {
    if (!text) continue;
    put(ge, st, std::string(" ") + keyword + " ");
    name(ge, st, text);
    put(ge, st, "\n");
  }
  put(ge, st, " TITLE_ALIGN " + nums({c.titleAlign, c.subtitleAlign, c.footerAlign}) + "\n");
  put(ge, st, " CLOSE " + nums({c.frameTop, c.frameBottom, c.frameLeft, c.frameRight}) + "\n");
  put(ge, st, " GRIDS " + nums({c.majorHorzGridShown, c.minorHorzGridShown, c.majorVertGridShown, c.minorVertGridShown}) + "\n");
  put(ge, st, " OFFSET " + nums({c.defaultLabelWidth, c.defaultLabelHeight}) + "\n");
  put(ge, st, " EXTENT " + nums({c.frame[0], c.frame[1], c.frame[2], c.frame[3]}) + "\n");
  put(ge, st, " MARGIN " + nums({c.margin[0], c.margin[1], c.margin[2], c.margin[3]}) + "\n");
  put(ge, st, " CHART_COUNTS " + nums({c.oldXAxisCount, c.oldYAxisCount, c.oldZAxisCount, c.oldGroupCount, c.oldKind}) + "\n");
  // 1 gives SPAN and 2 gives GAP; 0 and anything else give SUBS.
  put(ge, st, std::string(" NULL_FMT ") + (c.nullFormat == 1 ? "SPAN" : c.nullFormat == 2 ? "GAP" : "SUBS") + "\n");
  put(ge, st, " PIE_INFO " + std::to_string(c.pieStartAngle) + "\n");
  put(ge, st, " BAR_INFO " + real(c.barGap) + " " + real(c.barOverlap) + "\n");
  st->column = 0;
  for (int i = 0; c.xAxes && i < c.xAxisCount; i++) axis(ge, st, "X_AXIS", c.xAxes[i]);
  for (int i = 0; c.yAxes && i < c.yAxisCount; i++) axis(ge, st, "Y_AXIS", c.yAxes[i]);
  st->column = 0;
  for (int i = 0; c.groups && i < c.groupCount; i++) series(ge, st, c.groups[i]);
  legend(ge, st, c.legend);
  // The blocks hold pointers so that ag31OutAttrs works on the chart's own records. They come
  // after the legend, so DEFATR is compared with whatever the axes, series and legend left
  // remembered.
  const std::pair<const char*, ThingAttr*> blocks[8] = {
      {"DEFATR ", &c.defaultAttr},      {"MAJHRZ ", &c.majorHorzGridAttr}, {"MINHRZ ", &c.minorHorzGridAttr},
      {"MAJVRT ", &c.majorVertGridAttr}, {"MINVRT ", &c.minorVertGridAttr}, {"TITLEATR ", &c.titleAttr},
      {"SUBTITLEATR ", &c.subtitleAttr}, {"FOOTATR ", &c.footerAttr}};
  for (const auto& [keyword, a] : blocks) attrItems(ge, st, keyword, *a, "\n");
}

}  // namespace

// The first chart's name follows CHART on the same line, and later charts start with their name
// alone. Charts go out in array order with none skipped, because objects refer to them by that
// position. With no charts the section is absent altogether.
void ag31OutChart(GE* ge, CvtState* st) {
  if (ge->chartCount <= 0 || !ge->charts) return;
  put(ge, st, "CHART ");
  for (int i = 0; i < ge->chartCount; i++) chartData(ge, st, ge->charts[i]);
  put(ge, st, "END CHART\n\n");
  st->column = 0;
}
