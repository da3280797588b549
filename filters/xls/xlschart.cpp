// Charts of a workbook: the records of a chart substream, from the record after
// its BOF to its EOF, build a chart in a graphics document of its own, which goes
// into the dump as an embedded object of kind "Chart"; the chart definition lines
// after it tie the chart's series to ranges of the sheet, whose cells the
// spreadsheet reads the values from.
//
// Every field is read within its body; a body longer than the 4,096-byte buffer
// is passed over unread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "chartdoc.h"
#include "chartrec.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvttable.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgwrite.h"
#include "kvbytes.h"
#include "lotstack.h"
#include "oleaccess.h"
#include "xlsdump.h"
#include "xlsstate.h"

namespace {

// Both the size of the body buffer and the longest record read into it; the loop compares the
// length with it before reading.
constexpr int kChartBody = 4096;

// The colour-map indices handed to the series of one chart in turn.
int uniqueColour = -1;
// Gives 8, 13, 18 and so on up to 38; 43 would pass 40, so 9 follows, then 14 up to 39, and 9
// again. A nonzero reset returns 1, which is not a colour. The counter outlives a chart, so
// without the reset at its start a chart's colours would depend on those before it.
int get_unique_color(int reset) {
  if (reset) {
    uniqueColour = -1;
    return 1;
  }
  uniqueColour = uniqueColour == -1 ? 8 : uniqueColour + 5;
  if (uniqueColour > 40) uniqueColour = 9;
  return uniqueColour;
}


// What one chart keeps while its records are read.
struct XlsChart {
  // The graphic and chart stay null for a chart that is skipped, and the accessors below
  // dereference the graphic, so no record handler may run then.
  XlsFilterState* st = nullptr;
  BgGraphic* graphic = nullptr;
  Chart* chart = nullptr;
  ChartGroup* lastGroup = nullptr;
  ChartGroupNames names;  // of the chart's series
  // Starts at -1 because each Series record adds one before its own records are read: the first
  // series is 0.
  int series = -1;
  std::string text;   // the last series text
  std::string lines;  // the chart definition lines
  std::string name;

  GE* ge() const { return graphic->ge; }
  CvtState* writer() const { return graphic->writer; }
  ThingAttr& attrs() const { return graphic->writer->curAttrs; }
  // The low byte is passed first: 0x00FF8000 gives 0, 128 and 255.
  int colour(uint32_t bgr) const {
    return NoDupLoadRGBCmapEntry(ge(), nullptr, 0, 0, int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), 0);
  }
  void add(const std::string& line) { lines += line; }
};

// The series types of every group the chart has, with one datum and the next
// colour each; the chart's kind once.
void setGroups(XlsChart& c, int kind, int type, bool fill, bool clearFill) {
  // Only the groups present when the chart type record arrives are changed. The colour goes to the
  // fill or to the line, and clearFill also sets the fill of a line-coloured group to 0.
  Chart* ch = c.chart;
  ch->kind = unsigned(kind);
  for (int i = 0; ch->groups && i < ch->groupCount; ++i) {
    ChartGroup& g = ch->groups[i];
    g.seriesType = unsigned(type);
    bgAddChartGroupData(c.ge(), ch, &g);
    const int colour = get_unique_color(0);
    if (fill) {
      g.dataAttr.w[TA_FILL_FG] = colour;
    } else {
      g.dataAttr.w[TA_LINE_FG] = colour;
      if (clearFill) g.dataAttr.w[TA_FILL_FG] = 0;
    }
  }
}

// Bit 2 (value 4) is tested first, so flags of 6 give kind 7 and type 18, not the stacked kind 1
// and type 10.
void KvChartBAR(XlsChart& c, int flags) {
  c.chart->horizontal = flags & 1;
  if (flags & 4) setGroups(c, 7, 18, true, false);
  else if (flags & 2) setGroups(c, 1, 10, true, false);
  else setGroups(c, 1, 2, true, false);
}

// Areas and lines: percent, stacked or neither.
void KvChartAREA(XlsChart& c, int flags, bool line) {
  // Percent wins over stacked for the kind and type: flags of 3 give 7 and 19. The fill differs
  // between the two callers: with flags of 2 an area is filled, while a line chart gets line
  // colours and no fill.
  const bool stacked = flags & 1, percent = flags & 2;
  const int kind = percent ? 7 : stacked ? 5 : 1, type = percent ? 19 : stacked ? 12 : 7;
  const bool fill = line ? stacked : (stacked || percent);
  setGroups(c, kind, type, fill, true);
}

// Ties a part of a series to the sheet: the formula is translated to reference text on the
// evaluator's stack, then written as definition lines. Target 1 makes a new data group, target 2
// the axis labels.
void KvChartAI(XlsChart& c, const KvByteReader& r) {
  // The stated length is cut to the bytes after the 8-byte head, so a body of 15 bytes gives the
  // parser at most 7.
  const int formulaLength = std::min<int>(r.le16At(6), int(r.size()) - 8);
  const int target = r.u8At(0), kind = r.u8At(1);
  std::string ref;
  if (formulaLength > 0) {
    XlsFilterState* st = c.st;
    const int depth = LotStackDepth();
    XlsParseExpression(r.bytesAt(8, size_t(formulaLength)), formulaLength, -1, -1, 1, 1, nullptr, nullptr, st);
    // The parser may leave nothing on the stack; popping then would take an operand that belongs
    // to someone else. The reference just stays empty.
    if (LotStackDepth() > depth) {
      LotGetopd(&ref, 0);
      LotPopopds(1);
    }
  }
  ref.erase(std::remove(ref.begin(), ref.end(), '$'), ref.end());
  if (kind == 0 || kind == 1) return;
  if (target == 1) {
    const int g = bgAddChartGroups(c.ge(), c.writer(), c.chart, 1, &c.names);
    if (g < 0) return;
    c.lastGroup = &c.chart->groups[g];
    c.add(format("Chart Group %d: %s ~Data Group~ ~%s~ ~~\n", c.series, ref.c_str(), c.lastGroup->name));
    // The group's label is replaced by a copy of the last series text, so that text must have been
    // read before this record.
    gfree(c.ge(), c.lastGroup->legendLabel);
    c.lastGroup->legendLabel = cvtCopyText(c.ge(), c.text.c_str());
  } else if (target == 2 && c.series == 0) {
    c.add(format("Chart Series: %s\n", ref.c_str()));
    c.add(format("Chart Group %d: %s ~Axis Labels~ ~%s~ ~~\n", c.series, ref.c_str(), "axis x0"));
    // Moving past 0 makes the test above fail from here on, so the axis labels are written once,
    // from the first series.
    ++c.series;
  }
}

// Hands the last text read to the chart title (1), the first y axis (2) or the first x axis (3).
// The text is cleared whatever the target, so it cannot turn up again as a later title or legend
// label.
void KvChartOBJECTLINK(XlsChart& c, int target) {
  std::string t = c.text;
  if (!t.empty() && t.back() == ',') t.pop_back();
  Chart* ch = c.chart;
  GE* ge = c.ge();
  auto setTitle = [&](char*& slot, ThingAttr& attr, int size) {
    gfree(ge, slot);
    slot = cvtCopyText(ge, t.c_str());
    attr.w[TA_SIZE] = size;
  };
  if (target == 1) setTitle(ch->title, ch->titleAttr, 240000);
  else if (target == 2 && ch->yAxes && ch->yAxisCount > 0) setTitle(ch->yAxes[0].title, ch->yAxes[0].titleAttr, 160000);
  else if (target == 3 && ch->xAxes && ch->xAxisCount > 0) setTitle(ch->xAxes[0].title, ch->xAxes[0].titleAttr, 160000);
  c.text.clear();
}

void KvChartLEGEND(XlsChart& c, int position) {
  // One row for each position, its columns in the order of the assignments below: position 3 gives
  // alignments 2 and 1, reserves width but not height, and is not column-major. Another position
  // leaves the legend as it was.
  static const int kRows[5][5] = {{1, 2, 0, 1, 1}, {2, 0, 1, 1, 0}, {1, 0, 0, 1, 1}, {2, 1, 1, 0, 0}, {0, 1, 1, 0, 0}};
  if (position < 0 || position > 4) return;
  ChartLegend& l = c.chart->legend;
  const int* r = kRows[position];
  l.horzAlign = unsigned(r[0]);
  l.vertAlign = unsigned(r[1]);
  l.reserveWidth = unsigned(r[2]);
  l.reserveHeight = unsigned(r[3]);
  l.columnMajor = unsigned(r[4]);
}

// One record of the chart table (numbers 0x1000 to 0x1067).
void chartRecord(XlsChart& c, int index, const KvByteReader& r) {
  ThingAttr& a = c.attrs();
  switch (index + 0x1000) {
    case pptChChart:
      if (r.fits(0, 16)) {
        c.chart->frame[0] = 60250;
        c.chart->frame[1] = 58500;
        // The far edges are the near ones plus 20 units for each unit of the record: a width of
        // 400 gives 60250 + 8000 = 68250.
        c.chart->frame[2] = 60250 + 20 * r.le16At(10);
        c.chart->frame[3] = 58500 + 20 * r.le16At(14);
      }
      break;
    case pptChSeries:
      ++c.series;
      break;
    case pptChLineFmt:
      if (r.fits(0, 8)) {
        const int pattern = r.le16At(4), weight = r.le16At(6);
        // These formats go into the writer's current attributes, which all records of the chart
        // share, so a later format record overwrites them.
        a.w[TA_LINE_FG] = c.colour(r.le32At(0));
        a.w[TA_STYLE] = pptChLinePattern(pattern);
        a.w[TA_THICKNESS] = pptChLineWidth(weight);
      }
      break;
    case pptChMarkerFmt:
      if (r.fits(0, 10)) {
        const int type = r.le16At(8);
        a.w[TA_FILL_FG] = c.colour(r.le32At(0));
        a.w[TA_FILL_BG] = c.colour(r.le32At(4));
        a.w[TA_MARKER] = pptChMarker(type);
      }
      break;
    case pptChAreaFmt:
      if (r.fits(0, 8)) {
        a.w[TA_FILL_FG] = c.colour(r.le32At(0));
        a.w[TA_FILL_BG] = c.colour(r.le32At(4));
      }
      break;
    case pptChSeriesText:
      if (r.fits(0, 3)) {
        const size_t count = r.u8At(2);
        c.text.clear();
        if (c.st->biff8) {
          // The low bytes of the characters the record holds.
          for (size_t i = 0; i < count && r.fits(4 + 2 * i, 1); ++i) c.text.push_back(char(r.u8At(4 + 2 * i)));
        } else {
          const size_t kept = std::min(count, r.size() - 3);
          c.text.assign(reinterpret_cast<const char*>(r.bytesAt(3, kept)), kept);
        }
      }
      break;
    case pptChChartFormat:
      // Drops the last series name, so that it does not become the text of a title linked later.
      c.text.clear();
      break;
    case pptChLegend:
      if (r.fits(16, 1)) KvChartLEGEND(c, r.u8At(16));
      break;
    case pptChBar:
      if (r.fits(0, 6)) KvChartBAR(c, r.le16At(4));
      break;
    case pptChLine:
      // A body too short for the flags counts as flags of 0, a plain line chart, instead of being
      // passed over.
      KvChartAREA(c, r.le16AtOr(0, 0), true);
      break;
    case 0x103E:  // Radar
      KvChartAREA(c, 0, true);
      break;
    case pptChPie:
      setGroups(c, 0, 8, true, false);
      break;
    case pptChArea:
      KvChartAREA(c, r.le16AtOr(0, 0), false);
      break;
    case pptChScatter:
      setGroups(c, 1, 7, false, true);
      break;
    case 0x1027:  // ObjectLink
      if (r.fits(0, 2)) KvChartOBJECTLINK(c, r.le16At(0));
      break;
    case pptCh3D:
      if (r.fits(0, 12)) {
        Chart* ch = c.chart;
        const int depth = r.le16At(8);
        ch->threeD = ch->oldThreeD = 1;
        ch->rotation = ch->oldRotation = 60;
        // The elevation is signed: 0xFFF6 is -10, not 65526. Each setting is stored together with
        // its "old" twin so that the two agree.
        ch->elevation = ch->oldElevation = pptCh3DElevation(int16_t(r.le16At(2)));
        ch->depthPercent = ch->oldDepthPercent = pptCh3DDepth(depth);
        ch->perspective = ch->oldPerspective = 0;
        ch->rightAngle = ch->oldRightAngle = 1;
      }
      break;
    case pptChAI:
      KvChartAI(c, r);
      break;
    default:
      break;
  }
}

// One record of the plain table (a number without its version bits).
void plainRecord(XlsChart& c, int index, const KvByteReader& r) {
  switch (index) {
    case 49:  // FONT: the name length at 6, the name from 7
      if (r.fits(0, 7)) {
        const size_t n = std::min<size_t>(r.u8At(6), r.size() - 7);
        const std::string name(reinterpret_cast<const char*>(r.bytesAt(7, n)), n);
        if (!name.empty()) CvtAddFont(c.ge(), c.writer(), name.c_str());
      }
      break;
    case 146: {  // PALETTE
      std::vector<uint32_t> colours;
      pptChReadPalette(reinterpret_cast<const char*>(r.bytesAt(0, r.size())), int(r.size()), &colours);
      for (uint32_t v : colours) c.colour(v);
      break;
    }
    case 133:
      // Unlike the other cases this changes the filter's state and not the chart: the handler adds
      // a sheet name and may set the chart sheet flag.
      xls_8_BOUNDSHEET(r.bytesAt(0, r.size()), int(r.size()), c.st);
      break;
    default:
      break;
  }
}

void reportReadError() { FATAL_ERROR(1, XLT("Error Reading File")); }

}  // namespace

void XLS_ChartToKvBG(int leftCol, double leftOff, int topRow, double topOff, int rightCol, double rightOff,
                     int bottomRow, double bottomOff, int sheet, XlsFilterState* st) {
  // An anchor without width or height gives no chart, yet its records are still read up to the
  // EOF, so that the stream stands after the substream for the caller.
  const bool skipped = bottomRow <= topRow || rightCol <= leftCol;
  XlsChart c;
  c.st = st;
  if (!skipped) {
    c.graphic = bgCreateGraphic(st->systemDir.empty() ? nullptr : st->systemDir.c_str(), 0);
    c.name = format("Chart %d", st->chartCount + 1);
    const int number = bgAddChart(c.ge(), c.writer(), c.name.c_str());
    // Chart numbers start at 1 and the array at 0; a number of 0 or less means no chart was made,
    // and the graphic is released before the throw.
    c.chart = number > 0 ? &c.ge()->charts[number - 1] : nullptr;
    if (!c.chart) {
      bgDestroyGraphic(c.graphic);
      throw XlsOutOfMemory{};
    }
    XlsLog(format(XLT("Importing %s..."), c.name.c_str()).c_str());
    XlsReportStatus(uint32_t(TellOle(st->stream)), 0, nullptr);
    colormapInit(c.ge());
    ++st->chartCount;
    get_unique_color(1);
    c.add(format("Chart Name: ~%s~\n", c.name.c_str()));
  }
  unsigned char body[kChartBody];
  bool ended = false;
  for (;;) {
    uint16_t length = 0;
    const int type = ReadRecHeader_5(st->stream, &length, nullptr, st);
    // No header could be read, so the loop ends here without an EOF record, and the chart is
    // finished from what it has.
    if ((type & 0xFFFF) == 0xFFFF) {
      reportReadError();
      break;
    }
    const int number = type & 0xFFFF;
    if (number == 0x000A) {
      SeekOle(st->stream, long(length), 1);
      ended = true;
      break;
    }
    bool chartTable = false, known = true;
    int index = number;
    // The highest version bit present is taken off: 0x0231 becomes 0x31, the 49 of FONT, and
    // 0x1067 becomes 103 in the chart table. A number above 0x01FF with none of these bits, such
    // as 0x2000, is unknown.
    if (number & 0x1000) chartTable = true, index = number - 0x1000;
    else if (number & 0x0800) index = number - 0x0800;
    else if (number & 0x0400) index = number - 0x0400;
    else if (number & 0x0200) index = number - 0x0200;
    else if (number > 0x01FF) known = false;
    if (length > kChartBody) {
      // Longer than any chart record: passed over.
      SeekOle(st->stream, long(length), 1);
      continue;
    }
    // The body is read before the tests for unknown and skipped records, because the next header
    // starts right after it.
    const int got = length ? ReadOle_NR(st->stream, length, body) : 0;
    if (got < length) {
      reportReadError();
      continue;
    }
    if (!known) {
      reportReadError();
      continue;
    }
    if (skipped) continue;
    // A record too short for the fields it must have is passed over.
    const KvByteReader r(body, length);
    // The catch is inside the loop, so a short record costs only itself: what it had set before
    // the failing read stays, and the next record follows.
    try {
      if (chartTable) {
        if (index < 104) chartRecord(c, index, r);
      } else if (index < 448) {
        plainRecord(c, index, r);
      }
    } catch (const KvByteError&) {
    }
  }
  XlsReportStatus(uint32_t(TellOle(st->stream)), 0, nullptr);
  if (skipped) return;
  (void)ended;  // a chart cut short is written with what it read
  pptChartCreateOldState(c.ge(), c.chart);
  c.add("Chart End\n");
  c.chart->defaultAttr.w[TA_FILL_FG] = 4;
  c.chart->defaultAttr.w[TA_FILL_PAT] = 5;
  c.chart->majorVertGridShown = 1;
  char plate[8];
  getCol(st->sheet, plate);
  AObj_Begin(st->out, c.name.c_str(), "Chart", 2, 201);
  AObj_Pos(st->out, leftCol, leftOff, topRow, topOff, rightCol, rightOff, bottomRow, bottomOff, sheet);
  AObj_Plate(st->out, plate);
  AObj_ClipMode(st->out, 1);
  AObj_Centered(st->out, 1);
  AObj_Proportional(st->out, 1);
  AObj_Attrs(st->out, 0, 0, 1, 0, 0);
  CvtState* w = c.writer();
  gfree(c.ge(), w->outStart);
  w->outStart = nullptr;
  uint8_t* text = nullptr;
  int n = 0;
  // The chart's text goes out by its byte count and must lie between the object's begin and end
  // lines; when the writer fails the object is left without it.
  if (grWrite(c.ge(), w, &text, &n) == 0 && text && n > 0) std::fwrite(text, 1, size_t(n), st->out);
  AObj_End(st->out, c.name.c_str());
  std::fputs(c.lines.c_str(), st->out);
  // Comes last, since the chart, its groups and the writer state used above all belong to this
  // graphic.
  bgDestroyGraphic(c.graphic);
}
