// The three-dimensional Lotus reader: the file's records into the dump (bounds,
// calculation, names, cell formats, one view per sheet and the sheets table before
// the first cell, then the cells). Every body is read whole into a buffer checked
// against its size and its fields through a bounded reader: a record too short for
// the fields it must have is passed over, one that ends inside a field gives the
// fields before it, and the reader says that one was cut.
#include "lotread.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "calcvalue.h"
#include "codepage.h"
#include "impdump.h"
#include "kvbytes.h"
#include "lotform.h"
#include "lotstack.h"
#include "sheetimp.h"
#include "strfl.h"
#include "xlsdump.h"
#include "xlt.h"

namespace imp {

namespace {

constexpr int kSheets = 256;

struct Plane {
  int defaultWidth = 9;
  int widths[256] = {};
  bool hidden[256] = {};
  std::vector<int> titleRows, titleColumns;
  std::vector<std::pair<int, int>> rowHeights;  // row from 0, height
};

struct Run {
  int first, last;
  LotCellFormat format;
};

// The extended records' font and attribute entries.
struct FontEntry {
  int number = 0, size = 0, style = 0, color = 0;
  std::string face;
};
struct AttributeEntry {
  int index = 0, font = 0;
  bool underline = false, wrap = false;
  int shadeFore = 0, shadeBack = 0, pattern = 0;
  bool backFlag = false, foreFlag = false;
  int left = 0, right = 0, top = 0, bottom = 0;
  int leftColor = 1, rightColor = 1, topColor = 1, bottomColor = 1;
};

// The file's palette index to the suite's colour, and its shading patterns, line
// styles and border colours to the suite's.
constexpr unsigned char kColours[256] = {
    0,  36, 21, 21, 11, 11, 31, 31, 31, 31, 31, 44, 44, 26, 7,  0,  37, 41, 22, 22, 11, 11, 16, 16, 31, 31, 44, 44,
    6,  6,  6,  3,  37, 41, 22, 21, 11, 11, 16, 16, 31, 32, 44, 44, 26, 26, 42, 3,  37, 41, 22, 21, 11, 11, 16, 16,
    31, 32, 44, 44, 26, 26, 42, 3,  37, 41, 22, 21, 11, 11, 16, 16, 31, 32, 44, 44, 26, 26, 42, 3,  38, 37, 24, 24,
    14, 14, 19, 19, 19, 35, 29, 29, 29, 29, 9,  5,  38, 37, 24, 24, 14, 14, 19, 19, 19, 35, 29, 29, 29, 29, 9,  5,
    38, 37, 24, 24, 14, 14, 19, 19, 19, 35, 29, 29, 29, 29, 9,  5,  38, 37, 24, 24, 14, 14, 19, 19, 19, 35, 29, 29,
    29, 29, 9,  5,  38, 37, 24, 24, 14, 14, 19, 19, 19, 35, 29, 29, 29, 29, 9,  5,  39, 39, 25, 25, 15, 15, 20, 20,
    19, 19, 20, 20, 30, 30, 10, 1,  39, 39, 25, 25, 15, 15, 20, 20, 19, 19, 20, 20, 30, 30, 10, 1,  39, 39, 25, 25,
    15, 15, 20, 20, 19, 19, 20, 20, 30, 30, 10, 1,  39, 39, 25, 25, 15, 15, 20, 20, 19, 19, 20, 20, 30, 30, 10, 1,
    36, 42, 24, 25, 14, 14, 19, 18, 18, 45, 45, 46, 29, 29, 45, 1,  39, 39, 25, 25, 15, 15, 15, 19, 19, 20, 20, 30,
    30, 30, 30, 1};
constexpr unsigned char kPatterns[64] = {0,  8,  1,  12, 12, 12, 12, 12, 12, 9,  9, 13, 13, 13, 13, 10,
                                         10, 14, 14, 17, 6,  6,  11, 4,  15, 7,  6, 4,  4,  3,  3,  2,
                                         2,  2,  2,  18, 19, 14, 16, 19, 2,  19, 16, 15, 16, 16, 14, 2,
                                         2,  10, 3,  6,  14, 9,  13, 12, 13, 16, 4,  4,  10, 11, 10, 11};
constexpr unsigned char kLines[9] = {0, 1, 5, 3, 4, 4, 4, 4, 4};
constexpr unsigned char kBorderColours[16] = {1, 0, 6, 3, 16, 21, 27, 31, 10, 15, 20, 40, 30, 35, 4, 5};
// Indices past a table give its first entry.
int line(int i) { return i >= 0 && i < 9 ? kLines[i] : 0; }
int borderColour(int i) { return i >= 0 && i < 16 ? kBorderColours[i] : kBorderColours[0]; }

struct Wk3State {
  std::vector<Plane> planes;  // kSheets of them, made when a worksheet is read
  int firstSheet = 0, lastSheet = 0;
  bool allFromFirst = false;
  int codePage = 0;
  int currentSheet = 0;
  bool viewsWritten = false, formatsSeen = false;
  std::vector<std::pair<int, std::string>> sheetNames;
  std::vector<std::string> typefaces;
  std::vector<FontEntry> fonts;
  std::vector<AttributeEntry> attributes;
  // The runs of each row given formats, for the rows that repeat another's.
  std::map<std::pair<int, int>, std::vector<Run>> rows;
  // The graph file, opened at the first graph record, and each chart's lines by its
  // number; where the next chart is placed.
  std::string chartName;
  FILE* chart = nullptr;
  std::map<int, std::string> charts;
  int chartColumn = 0, chartRow = 0;
  bool cut = false;  // a record was too short for what it must hold
} st;

// The text at `at` up to its NUL or the end of the body's first `end` bytes.
std::string zText(const KvByteReader& r, size_t at, size_t end) {
  if (at >= end) return {};
  const char* p = reinterpret_cast<const char*>(r.bytesAt(at, end - at));
  return std::string(p, strnlen(p, end - at));
}
// The text that ends the body, at its NUL: without one, the rest of it may be lost.
std::string zText(const KvByteReader& r, size_t at) {
  std::string text = zText(r, at, r.size());
  if (at + text.size() >= r.size()) st.cut = true;
  return text;
}

int fileCodePage(int code) {
  switch (code) {
    case 1: return 850;
    case 2: return 851;
    case 3: return 862;
    case 5: return 855;
    default: return 0;
  }
}

}  // namespace

// Characters from 128 by the file's code page; a character below 32 names the code
// page of the next one (16 to 19 take one more). False when one had no equivalent.
bool WK3Cvt8BitChars(std::string* text) {
  std::string out;
  bool all = true;
  const std::string& s = *text;
  for (size_t i = 0; i < s.size(); ++i) {
    int c = static_cast<unsigned char>(s[i]);
    int page = st.codePage;
    if (c < 32) {
      page = fileCodePage(c);
      if (c >= 16 && c <= 19) ++i;
      if (++i >= s.size()) break;
      c = static_cast<unsigned char>(s[i]);
    }
    if (c < 128) {
      out += char(c);
      continue;
    }
    const int mapped = Lookup8BitChar(c, page);
    if (mapped) out += char(mapped);
    else out += '?', all = false;
  }
  *text = out;
  return all;
}

namespace {

Plane& plane(int sheet) { return st.planes[size_t(sheet & 0xFF)]; }

std::string sheetLetters(int sheet) {
  char letters[8];
  getCol(sheet, letters);
  return letters;
}

// The visible columns, the widths, default width and row heights of a plane, in the
// view's forms (three for the current view).
void planeSettings(const Plane& p, bool current) {
  bool hidden[256];
  std::memcpy(hidden, p.hidden, sizeof hidden);
  if (current) {
    Avisrow3("1-9999");
  } else if (!p.titleRows.empty()) {
    int top = 0;
    for (int r : p.titleRows) top = std::max(top, r);
    Avisrow((std::to_string(top + 1) + "-16000").c_str());
    for (int r : p.titleRows) ATitleRow(OutFP, std::to_string(r).c_str());
  } else {
    Avisrow("1-16000");
  }
  if (!current)
    for (int c : p.titleColumns) ATitleCol(OutFP, sheetLetters(c).c_str());
  PrintvisCol(hidden, current ? +[](const char* t) { Aviscol3(t); } : +[](const char* t) { Aviscol(t); });
  for (int c = 0; c < 255;) {
    int e = c;
    while (e + 1 < 255 && p.widths[e + 1] == p.widths[c]) ++e;
    if (p.widths[c] > 0) {
      if (current) Acolwidth3(OutFP, c, e, p.widths[c]);
      else Acolwidth(OutFP, c, e, p.widths[c]);
    }
    c = e + 1;
  }
  if (current) Adefcolwidth3(p.defaultWidth);
  else Adefcolwidth(p.defaultWidth);
  for (const auto& [row, height] : p.rowHeights) {
    if (current) Arowheight3(OutFP, row + 1, height);
    else Arowheight(OutFP, row + 1, height);
  }
}

void writeViews() {
  if (st.viewsWritten) return;
  st.viewsWritten = true;
  if (!st.sheetNames.empty()) {
    AdumpPTBegin(OutFP);
    for (const auto& [sheet, name] : st.sheetNames) AdumpPlateName(OutFP, sheetLetters(sheet).c_str(), name.c_str());
    AdumpPTEnd(OutFP);
  }
  auto settingsOf = [](int sheet) -> const Plane& { return st.allFromFirst ? plane(0) : plane(sheet); };
  const char* current = XLT("Current");
  Astartview3(current);
  planeSettings(settingsOf(st.currentSheet), true);
  Aendview3(current);
  // Sheets past the per-sheet tables have no view of their own.
  for (int s = 0; s <= st.lastSheet && s < kSheets; ++s) {
    const std::string name = sheetLetters(s) + ":";
    Astartview(name.c_str());
    planeSettings(settingsOf(s), false);
    Aendview(name.c_str());
  }
}

void writeTypefaces() {
  AdumpTFBegin(OutFP);
  if (st.typefaces.empty()) AdumpTypeFace(OutFP, "Helvetica");
  for (const std::string& t : st.typefaces) AdumpTypeFace(OutFP, t.c_str());
  AdumpTFEnd(OutFP);
}

int typefaceIndex(const std::string& face) {
  for (size_t i = 0; i < st.typefaces.size(); ++i)
    if (st.typefaces[i] == face) return int(i);
  st.typefaces.push_back(face);
  return int(st.typefaces.size()) - 1;
}

// The extended attribute entry of the index, with its font, onto the format.
void applyAttribute(int index, LotCellFormat* format) {
  for (const AttributeEntry& a : st.attributes) {
    if (a.index != index) continue;
    format->underline = a.underline;
    format->wrap = a.wrap;
    format->shadeFore = a.shadeFore, format->shadeBack = a.shadeBack, format->shadePattern = a.pattern;
    format->shadeBackFlag = a.backFlag, format->shadeForeFlag = a.foreFlag;
    format->left = a.left, format->right = a.right, format->top = a.top, format->bottom = a.bottom;
    format->leftColor = a.leftColor, format->rightColor = a.rightColor;
    format->topColor = a.topColor, format->bottomColor = a.bottomColor;
    for (const FontEntry& f : st.fonts) {
      if (f.number != a.font) continue;
      format->pointSize = f.size;
      format->fontColor = f.color;
      if (!f.face.empty()) format->typeface = typefaceIndex(f.face);
      const int style = f.style & 7;
      if (style == 1 || style == 3 || style == 5 || style == 7) format->flags |= 0x40;
      if (style == 2 || style == 3 || style == 6 || style == 7) format->flags |= 0x80;
      break;
    }
    return;
  }
}

LotCellFormat formatOf(const KvByteReader& r, size_t at) {
  unsigned char f[5] = {};
  ReadFRMT(r, at, f);
  LotCellFormat format;
  format.format = r.u8At(at);
  format.flags = f[1] & 0x17;
  if (r.u8At(at + 3) & 0x40) {
    // The attribute number stands in the format's top 18 bits.
    const uint32_t word = r.le32At(at) & ~uint32_t(0xFF);
    applyAttribute(int((word >> 14) & 0xFFFF), &format);
  }
  return format;
}

void formatRecord(const KvByteReader& r) {
  if (!st.formatsSeen) {
    st.formatsSeen = true;
    Adefkvcolormap(OutFP);
    writeTypefaces();
  }
  const int row = r.le16At(2), sheet = r.u8At(0), kind = r.u8At(1);
  if (kind == 1) {
    const LotCellFormat format = formatOf(r, 4);
    LotWK3SetDefault(sheet, format);
    if (sheet == 0) {
      if (r.fits(8, 2)) AdefLabelstyle(char(r.le16At(8)));
      else st.cut = true;
      std::string attrs;
      bool date;
      LotWK3DumpFRMT(&attrs, format, 0, &date, false);
      // The style part only, as the two-dimensional reader writes it.
      const size_t open = attrs.find('(');
      if (open != std::string::npos) Adeffmt(OutFP, attrs.substr(open + 1, attrs.find('|', open) - open - 1).c_str());
    }
    return;
  }
  if (kind == 2) {
    if (!r.fits(4, 4)) st.cut = true;
    const auto from = st.rows.find({r.le16AtOr(4, 0) & 0xFF, r.le16AtOr(6, 0)});
    if (from == st.rows.end()) return;
    const std::vector<Run> runs = from->second;
    for (const Run& r : runs) LotWK3AddRun(sheet, row, r.first, r.last, r.format);
    st.rows[{sheet, row}] = runs;
    return;
  }
  std::vector<Run>& runs = st.rows[{sheet, row}];
  int column = 0;
  size_t at = 4;
  while (r.fits(at, 4) && column < 256) {
    const bool repeated = r.u8At(at + 3) & 0x80;
    if (repeated && !r.fits(at, 5)) break;
    const int count = repeated ? r.u8At(at + 4) : 0;
    const Run run{column, column + count, formatOf(r, at)};
    LotWK3AddRun(sheet, row, run.first, run.last, run.format);
    runs.push_back(run);
    column = run.last + 1;
    at += repeated ? 5 : 4;
  }
  // A run the record ends inside.
  if (column < 256 && at < r.size()) st.cut = true;
}

void userRange(const KvByteReader& r) {
  LotCellCoord a{}, z{};
  ReadCELLCOORD(r, 22, &z);
  ReadCELLCOORD(r, 18, &a);
  if (r.le16At(0) != 0) return;
  std::string name = zText(r, 2, 18);
  if (!WK3Cvt8BitChars(&name)) Ermsg_1(MessageWith(28691, name.c_str()).c_str(), 0, -1, -1, -1, 0);
  if (LotBadrange(name.c_str()) || LotNmscan(name.c_str())) {
    const std::string now = LotRenbadrng(name.c_str());
    const std::string text = std::string(QuickGetStr(27897)) + ": " + name + ", " + now;
    Ermsg_1(text.c_str(), 0, -1, -1, -1, 0);
    name = now;
  }
  LotAddlist(name.c_str(), LotCorner{a.row, a.sheet, a.column}, LotCorner{z.row, z.sheet, z.column});
  char range[64];
  Rangerepr(a.sheet, 0, a.column, 0, a.row, 0, z.sheet, 0, z.column, 0, z.row, 0, range, ':');
  A3Drangerec(range, name.c_str());
}

void extendedFormat(const KvByteReader& r) {
  if (!r.fits(0, 2)) st.cut = true;
  switch (r.le16AtOr(0, 0)) {
    case 2007: {
      if (!r.fits(0, 4)) st.cut = true;
      Plane& p = plane(r.u8AtOr(2, 0));
      size_t at = 4;
      for (; r.fits(at, 4); at += 8) p.rowHeights.emplace_back(r.le16At(at), r.le16At(at + 2) >> 5);
      if (at < r.size()) st.cut = true;  // a row the record ends inside
      break;
    }
    case 4070: {
      if (!r.fits(0, 12)) st.cut = true;
      size_t at = 12;
      for (; r.fits(at, 15); at += 15) {
        const KvByteReader e(r.bytesAt(at, 15), 15);
        const int A = e.le16At(1), B = e.le16At(3), C = e.u8At(5), D = e.le16At(6), E = e.le16At(8), F = e.le16At(10);
        AttributeEntry a;
        a.index = e.u8At(0);
        a.font = A % 4096;
        a.underline = A / 8192 != 0;
        a.wrap = D & 0x100;
        a.shadeFore = kColours[B % 256], a.shadeBack = kColours[B / 256];
        a.backFlag = C & 1, a.foreFlag = C & 2;
        a.pattern = kPatterns[C / 4];
        a.left = line(e.u8At(12) % 16), a.right = line(F / 4096), a.top = line((F / 256) % 16), a.bottom = line((F / 4) % 16);
        a.bottomColor = borderColour((E % 4) * 8 + D / 8192);
        a.topColor = borderColour((E / 4) % 16);
        a.rightColor = borderColour((E / 256) % 16);
        a.leftColor = borderColour(E / 8192 + (F % 4) * 8);
        st.attributes.push_back(a);
      }
      if (at < r.size()) st.cut = true;  // an entry the record ends inside
      break;
    }
    case 4080: {
      if (!r.fits(0, 22)) {
        st.cut = true;
        break;
      }
      FontEntry f;
      f.number = r.le16At(2);
      f.size = r.u8At(4);
      f.style = r.u8At(16);
      f.color = kColours[r.u8At(20)];
      f.face = zText(r, 21);
      if (!f.face.empty()) typefaceIndex(f.face);
      st.fonts.push_back(f);
      break;
    }
    case 14000:
      if (r.size() > 4) st.sheetNames.emplace_back(r.le16At(2), zText(r, 4));
      else st.cut = true;
      break;
    default:
      break;
  }
}

// ---- graphs ----------------------------------------------------------------------

bool openChart() {
  if (st.chart) return true;
  if (st.chartName.empty()) return false;  // no graph file asked for: the graphs are left out
  st.chart = ImpBeginSideFile(st.chartName, 28680);
  return true;
}

void WK3ChartLine(const char* key, const std::string& value, int chart) {
  st.charts[chart] += std::string(key) + ":" + value + "\n";
}
void WK3ChartGroupLine(const char* key, int index, const std::string& value, int chart) {
  st.charts[chart] += std::string(key) + "#" + std::to_string(index) + ":" + value + "\n";
}

void systemRange(const KvByteReader& r) {
  LotCellCoord a{}, z{};
  ReadCELLCOORD(r, 22, &z);
  ReadCELLCOORD(r, 18, &a);
  if (r.le16At(0) != 0 || r.u8At(2) != 25 || r.u8At(4) != 'G' || r.u8At(3) < 2 || !openChart()) return;
  const int chart = r.u8At(3), letter = r.u8At(5), n = r.u8At(6);
  char range[64];
  Rangerepr(a.sheet, 0, a.column, 0, a.row, 0, z.sheet, 0, z.column, 0, z.row, 0, range, ':');
  if ((letter == 'G' || letter == 'H') && n != 0) {
    const int base = letter == 'G' ? 29 : 27, first = letter == 'G' ? 6 : 12;
    if (n < base) return;
    const int index = (n - base) / 5 + first;
    if ((n - base) % 5 == 0) WK3ChartGroupLine("Chart Group Num", index, range, chart);
    else if ((n - base - 1) % 5 == 0) WK3ChartGroupLine("Chart Axis Label", index, range, chart);
    else if ((n - base - 4) % 5 == 0) WK3ChartGroupLine("Chart Legend", index, range, chart);
    return;
  }
  if (letter >= '9' && letter <= '>') WK3ChartGroupLine("Chart Group Num", letter - '9', range, chart);
  else if (letter == '?') WK3ChartLine("Chart X Group", range, chart);
  else if (letter >= '@' && letter <= 'E') WK3ChartGroupLine("Chart Axis Label", letter - '@', range, chart);
  else if (letter >= 'F' && letter <= 'K') WK3ChartGroupLine("Chart Legend", letter - 'F', range, chart);
  else if (letter == 'O') WK3ChartLine("Chart Display Axis", range, chart);
  else if (letter == 'P') WK3ChartLine("Chart Value Axis", range, chart);
  else if (letter == 'R') WK3ChartLine("Chart Title", range, chart);
  else if (letter == 'S') WK3ChartLine("Chart Subtitle", range, chart);
  else if (letter == 'T') WK3ChartLine("Chart Footer", range, chart);
}

void graphMain(const KvByteReader& r) {
  const int chart = r.u8At(0);
  if (chart < 2 || !openChart()) return;
  if (!r.fits(0, 80)) st.cut = true;  // without its type or its direction
  WK3ChartLine("Chart Name", zText(r, 1, std::min<size_t>(r.size(), 44)), chart);
  const int type = r.u8AtOr(44, 0), sub = r.u8AtOr(66, 0);
  const bool horizontal = r.u8AtOr(79, 0) != 0;
  static const char* const lines[] = {"Line2", "Line1", "Line3", "Line11", "Strata"};
  const char* name = type == 0 ? (sub < 5 ? lines[sub] : "Line")
                     : type == 1 ? (horizontal ? "Bar1" : "Column1")
                     : type == 2 ? "XY1"
                     : type == 3 ? (horizontal ? "Bar2" : "Column2")
                     : type == 4 ? "Pie"
                     : type == 5 ? "Line7"
                                 : "Column1";
  WK3ChartLine("Chart Type", name, chart);
  // Charts are laid out on a grid, each 7 columns by 14 rows, three to a band.
  char cell[32];
  Cellrepr(0, 0, st.chartColumn, 0, st.chartRow, 0, cell, ':');
  WK3ChartLine("Chart Top Left", cell, chart);
  Cellrepr(0, 0, st.chartColumn + 6, 0, st.chartRow + 13, 0, cell, ':');
  WK3ChartLine("Chart Bottom Right", cell, chart);
  st.chartColumn += 7;
  if (st.chartColumn > 20) st.chartColumn = 0, st.chartRow += 14;
}

void graphString(const KvByteReader& r) {
  const int kind = r.u8At(1), chart = r.u8At(0);
  if (chart < 2 || !st.chart) return;
  const std::string text = zText(r, 2);
  if (kind <= 5) WK3ChartGroupLine("Chart Legend", kind, text, chart);
  else if (kind == 9) WK3ChartLine("Chart Display Axis", text, chart);
  else if (kind == 10) WK3ChartLine("Chart Value Axis", text, chart);
  else if (kind == 12) WK3ChartLine("Chart Title", text, chart);
  else if (kind == 13) WK3ChartLine("Chart Subtitle", text, chart);
  else if (kind == 14) WK3ChartLine("Chart Footer", text, chart);
}

void DumpChartInfo() {
  if (!st.chart) return;
  for (int n = 2; st.charts.count(n); ++n) std::fprintf(st.chart, "%sChart End\n", st.charts[n].c_str());
  std::fflush(st.chart);
}

void dumpCell(int opcode, const KvByteReader& r) {
  LotCellCoord cell{};
  ReadCELLCOORD(r, 0, &cell);
  writeViews();
  LotCellFormat format;
  LotWK3GetCellFRMT(cell, &format);
  std::string line, value;
  bool date = false;
  char prefix = 0;
  double number = 0;
  if (opcode == 0x16) {
    std::string label = zText(r, 4);
    prefix = label.empty() ? '\'' : label[0];
    value = label.empty() ? "" : label.substr(1);
    if (!WK3Cvt8BitChars(&value)) Ermsg_1(QuickGetStr(28690), 0, cell.row, cell.column, cell.sheet, 0);
  } else if (opcode == 0x17) {
    int special = 0;
    ReadTREAL(r, 4, &number, &special);
  } else if (opcode == 0x18) {
    ReadSNUM(r, 4, &number);
  }
  LotWK3DumpFRMT(&line, format, prefix, &date, false);
  if (opcode == 0x14) number = sSPLERROR;  // error and not-available cells keep those values
  else if (opcode == 0x15) number = sSPLNA;
  else if (date && number > 59) number -= 1;
  if (opcode != 0x16) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", number);
    value = text;
  }
  char address[32];
  Cellrepr(cell.sheet, 0, cell.column, 0, cell.row, 0, address, '!');
  line += address;
  line += ": " + value;
  Aprintline(OutFP, line.c_str());
}

// One record: true at the end of the file.
bool record(int opcode, const KvByteReader& r, FILE* file) {
  switch (opcode) {
    case 0x00: {
      if (OutFP) break;
      const int flags = r.u8At(13);
      LotCellCoord first{}, last{};
      ReadCELLCOORD(r, 4, &first);
      ReadCELLCOORD(r, 8, &last);
      if (!Aopenfile(Pellumname.c_str())) EXIT(28678, nullptr);
      Aboundsrec(first.sheet, first.column, first.row, last.sheet, last.column, last.row);
      st.firstSheet = first.sheet;
      st.lastSheet = last.sheet;
      // The code page's mark sits at byte 16 of the header, where the export
      // program writes it and other readers of these files look for it.
      st.codePage = fileCodePage(r.u8AtOr(16, 0));
      st.allFromFirst = flags & 0x04;
      break;
    }
    case 0x01:
      writeViews();
      DumpChartInfo();
      return true;
    case 0x02:
      EXIT(28686, nullptr);
    case 0x03:
      if (!r.fits(0, 6)) {
        st.cut = true;
        break;
      }
      Acalcmode(r.le16At(0) == 0 ? 1 : 0);
      Acalcorder(OutFP, r.le16At(2), r.le16At(4));
      break;
    case 0x04: {
      LotCellFormat special;
      special.format = 0x71;
      for (int s = 0; s < kSheets; ++s) LotWK3SetDefault(s, special);
      break;
    }
    case 0x05: {
      const int titleRows = r.u8At(14), sheet = r.u8At(0);
      st.currentSheet = sheet;
      if (sheet == 0) {
        char cursor[32];
        Cellrepr(0, 0, r.u8At(6), 0, r.le16At(4), 0, cursor, ':');
        Acursorpos(OutFP, cursor);
      }
      Plane& p = plane(sheet);
      const int firstTitle = r.u8At(12), titleColumns = r.u8At(13);
      for (int i = 0; i < titleColumns && firstTitle + i < 256; ++i) {
        p.titleColumns.push_back(firstTitle + i);
        p.hidden[firstTitle + i] = true;
      }
      for (int i = 0; i < titleRows; ++i) p.titleRows.push_back(r.le16At(10) + i);
      break;
    }
    case 0x06:
      plane(r.u8At(0)).defaultWidth = r.u8At(4);
      break;
    case 0x07:
      // Column and width pairs after the sheet's head; a pair the record ends inside.
      if (r.size() < 4 || r.size() % 2) st.cut = true;
      for (size_t at = 4; r.fits(at, 2); at += 2) plane(r.u8At(0)).widths[r.u8At(at)] = r.u8At(at + 1);
      break;
    case 0x08:
      if (r.size() < 4) st.cut = true;
      for (size_t at = 4; r.fits(at, 1); ++at) plane(r.u8At(0)).hidden[r.u8At(at)] = true;
      break;
    case 0x09:
      userRange(r);
      break;
    case 0x0A:
      systemRange(r);
      break;
    case 0x11:
      graphMain(r);
      break;
    case 0x12:
      graphString(r);
      break;
    case 0x0D:
      LotProtectionOn = r.le16At(16) == 0;
      break;
    case 0x13:
      formatRecord(r);
      break;
    case 0x14: case 0x15: case 0x16: case 0x17: case 0x18:
      dumpCell(opcode, r);
      break;
    case 0x19: {
      writeViews();
      const std::string line = LotWK3_FORMULACELL(r.bytesAt(0, r.size()), int(r.size()), file, &st.cut);
      if (!line.empty()) Aprintline(OutFP, line.c_str());
      break;
    }
    case 0x1B:
      extendedFormat(r);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

bool LotWK3ToKv(FILE* file, const char* chartName) {
  st = Wk3State{};
  st.planes.resize(kSheets);
  st.chartName = chartName ? chartName : "";
  // The graph file is put in place with the dump.
  struct ChartCloser {
    ~ChartCloser() { st.chart = nullptr; }
  } closer;
  LotWK3ResetFormats();
  LotResetFormulaState();
  LotInitlist();
  std::vector<unsigned char> body(kLotBodyMax);
  for (;;) {
    int length = 0;
    const int opcode = ReadRecHeader_FileStat(file, &length, nullptr);
    // The file ends before its EOF record.
    if (opcode < 0) EXIT(27879, QuickGetStr(27894));
    if (length > kLotBodyMax || ReadRecBody(file, body.data(), length) != 1) EXIT(28679, nullptr);
    if (!OutFP && opcode != 0x00) continue;
    const KvByteReader r(body.data(), size_t(length));
    // A record too short for the fields it must have is passed over.
    try {
      if (record(opcode, r, file)) return st.cut;
    } catch (const KvByteError&) {
      st.cut = true;
    }
  }
}

}  // namespace imp
