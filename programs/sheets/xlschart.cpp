// Excel charts into the graph file: a chart sheet, or a chart embedded in a
// worksheet (its anchor from the drawing record before it), is read from its BOF to
// its EOF and written as "label:value" lines from which the spreadsheet builds its
// chart. Every field is read only where its record's body holds it.
#include "xlschart.h"

#include <cstring>
#include <string>
#include <vector>

#include "impdump.h"
#include "kvbytes.h"
#include "lotstack.h"
#include "sheetimp.h"
#include "xlsdump.h"
#include "xlt.h"

namespace imp {

namespace {

struct Anchor {
  int column1 = 0, x1 = 0, row1 = 0, y1 = 0, column2 = 8, x2 = 0, row2 = 21, y2 = 0;
};

struct ChartState {
  FILE* graph = nullptr;
  int charts = 0;
  XlsRecHandler bof8 = nullptr, bof5 = nullptr, obj5 = nullptr;
  Anchor anchor;  // of the last drawing or object record
  // The chart being read.
  int series = -1, depth = 0, seriesDepth = 0, linkKind = 0;
  bool inSeries = false, showValue = false, showPercent = false;
  std::string legend;
} cs;

void line(const char* label, const std::string& text) {
  if (cs.graph) Achartline(label, text.c_str(), cs.graph);
}
void groupLine(const char* label, int number, const std::string& text) {
  if (cs.graph) Achartgroupline(label, number, text.c_str(), cs.graph);
}

std::string withoutComma(std::string text) {
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

void chartHeader(const Anchor& a, int sheet) {
  char name[32];
  if (cs.charts == 0) std::snprintf(name, sizeof name, "%s", XLT("Chart"));
  else std::snprintf(name, sizeof name, XLT("Chart%d"), cs.charts);
  ++cs.charts;
  cs.series = -1;
  cs.legend.clear();
  line("Chart Name", name);
  char cell[48];
  Cellrepr(sheet, 0, a.column1, 0, a.row1, 0, cell, ':');
  line("Chart Top Left", cell);
  Cellrepr(sheet, 0, a.column2, 0, a.row2, 0, cell, ':');
  line("Chart Bottom Right", cell);
  const struct { const char* label; int value; } offsets[] = {{"Chart Top Left X Position", a.x1},
                                                              {"Chart Top Left Y Position", a.y1},
                                                              {"Chart Bottom Right X Position", a.x2},
                                                              {"Chart Bottom Right Y Position", a.y2}};
  for (const auto& o : offsets) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", o.value / 1024.0);
    line(o.label, text);
  }
}

// The text of a link's formula, without its "$" signs.
std::string linkText(const KvByteReader& r, XlsFilterState* st) {
  const size_t n = r.le16AtOr(6, 0);
  if (n == 0 || !r.fits(8, n)) return {};
  XlsParseExpression(r.bytesAt(8, n), int(n), -1, -1, 1, 0, nullptr, nullptr, st);
  std::string text;
  LotGetopd(&text, 0);
  LotResetstk();
  std::string out;
  for (char c : text)
    if (c != '$') out += c;
  return out;
}

void link(int id, int type, const std::string& text) {
  if (type == 0 || type == 1) {
    cs.linkKind = type;
    return;
  }
  cs.linkKind = 2;
  switch (id) {
    case 0:
      if (cs.inSeries) groupLine("Chart Legend", cs.series, text);
      else cs.legend += text + ",";
      break;
    case 1: line("Chart Group", text); break;
    case 2:
      if (cs.series == 0) line("Chart Axis Labels", text);
      break;
    default: break;
  }
}

void seriesText(const KvByteReader& r, bool biff8) {
  std::string text;
  const int n = r.u8AtOr(2, 0);
  if (biff8) {
    const bool wide = r.u8AtOr(3, 0) & 1;
    for (int i = 0; i < n; ++i) {
      const size_t at = 4 + size_t(i) * (wide ? 2 : 1);
      if (!r.fits(at, 1)) break;
      text += char(r.u8At(at));
    }
  } else {
    for (size_t i = 0; i < size_t(n) && r.fits(3 + i, 1); ++i) text += char(r.u8At(3 + i));
  }
  cs.legend = text;
  if (cs.inSeries && cs.linkKind == 1) groupLine("Chart Legend", cs.series, text);
}

void chartType(int number, const KvByteReader& r) {
  switch (number) {
    case 0x1017: {
      const int options = r.le16AtOr(4, 0);
      const bool horizontal = options & 1, stacked = options & 2;
      line("Chart Type", horizontal && stacked ? "Bar2" : stacked ? "Column2" : horizontal ? "Bar1" : "Column1");
      break;
    }
    case 0x1018: line("Chart Type", "Line1"); break;
    case 0x1019: line("Chart Type", cs.showPercent && !cs.showValue ? "Pie7" : "Pie5"); break;
    case 0x101A: line("Chart Type", "Strata"); break;
    case 0x101B: line("Chart Type", "XY1"); break;
    default: break;
  }
}

// The chart's records after its BOF, up to its EOF.
void readChart(const Anchor& anchor, int sheet, bool biff8, XlsFilterState* st) {
  chartHeader(anchor, sheet);
  cs.depth = 0;
  cs.inSeries = false;
  cs.linkKind = 0;
  cs.showValue = cs.showPercent = false;
  std::vector<unsigned char> b;
  for (int nested = 0;;) {
    const int number = XlsNextRecord(st, &b);
    if (number < 0) EXIT(28679, nullptr);
    if (number == 0x0A && nested-- == 0) break;
    if (number == 0x09) ++nested;
    // Fields a short record leaves out read as zero.
    const KvByteReader r(b.data(), b.size());
    switch (number) {
      case 0x1002: {
        // Points in 16.16 fixed point, as twentieths of a point, to thousandths of an
        // inch.
        char text[32];
        std::snprintf(text, sizeof text, "%ld", long(r.le32AtOr(8, 0)) * 20 / 65536 * 1000 / 1440);
        line("Chart Width", text);
        std::snprintf(text, sizeof text, "%ld", long(r.le32AtOr(12, 0)) * 20 / 65536 * 1000 / 1440);
        line("Chart Height", text);
        break;
      }
      case 0x1003:
        ++cs.series;
        cs.seriesDepth = cs.depth;
        cs.inSeries = true;
        break;
      case 0x100C:
        if (r.fits(0, 1)) cs.showValue = r.u8At(0) & 1, cs.showPercent = r.u8At(0) & 2;
        break;
      case 0x100D: seriesText(r, biff8); break;
      case 0x1014: cs.legend.clear(); break;
      case 0x1017: case 0x1018: case 0x1019: case 0x101A: case 0x101B: chartType(number, r); break;
      case 0x1027: {
        static const char* const labels[] = {nullptr, "Chart Title", "Chart Value Axis", "Chart Display Axis"};
        const int object = r.le16AtOr(0, 0);
        // A linked text that gathered nothing is no title.
        if (object >= 1 && object <= 3 && !withoutComma(cs.legend).empty()) line(labels[object], withoutComma(cs.legend));
        cs.legend.clear();
        break;
      }
      case 0x1033: ++cs.depth; break;
      case 0x1034:
        if (--cs.depth == cs.seriesDepth) cs.inSeries = false;
        break;
      case 0x1051:
        if (r.fits(0, 2)) link(r.u8At(0), r.u8At(1), linkText(r, st));
        break;
      default: break;
    }
  }
  if (cs.graph) std::fprintf(cs.graph, "%s\n", "Chart End");
}

int chartBOF(const unsigned char* body, int length, XlsFilterState* st, XlsRecHandler filter, bool biff8) {
  if (KvByteReader(body, size_t(length)).le16AtOr(2, 0) != 0x20) return filter ? filter(body, length, st) : 0;
  XLS_Palette_Defined(st);
  XLS_Typefaces_Defined(st);
  // A chart sheet has no anchor of its own.
  const bool sheet = !st->inSheet;
  readChart(sheet ? Anchor{} : cs.anchor, std::max(st->sheet, 0), biff8, st);
  if (sheet) ++st->sheet;
  return 0;
}

int bof8(const unsigned char* body, int length, XlsFilterState* st) { return chartBOF(body, length, st, cs.bof8, true); }
int bof5(const unsigned char* body, int length, XlsFilterState* st) { return chartBOF(body, length, st, cs.bof5, false); }

// An anchor: eight 16-bit values from the offset.
Anchor anchorAt(const KvByteReader& r, size_t at) {
  int v[8];
  for (size_t i = 0; i < 8; ++i) v[i] = r.le16At(at + 2 * i);
  return Anchor{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

// The anchor of a drawing: eight 16-bit values 24 bytes before the record's end.
int drawing(const unsigned char* body, int length, XlsFilterState*) {
  if (length < 24) return 1;
  cs.anchor = anchorAt(KvByteReader(body, size_t(length)), size_t(length) - 24);
  return 0;
}

// A BIFF5 chart object's anchor from its OBJ record; other objects are the filter's.
int object5(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  if (r.fits(0, 26) && r.le16At(4) == 5) {
    cs.anchor = anchorAt(r, 10);
    return 0;
  }
  return cs.obj5 ? cs.obj5(body, length, st) : 0;
}

}  // namespace

void XlsChartsInto(FILE* graph, XlsFilterState* st) {
  cs = ChartState{};
  cs.graph = graph;
  XLSRecInfo& bof = st->records[0x09];
  cs.bof8 = bof.biff8;
  cs.bof5 = bof.biff5;
  bof.biff8 = bof8;
  bof.biff5 = bof5;
  st->records[0xEC].biff8 = drawing;
  cs.obj5 = st->records[0x5D].biff5;
  st->records[0x5D].biff5 = object5;
}

}  // namespace imp
