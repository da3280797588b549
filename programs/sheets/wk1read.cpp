// The two-dimensional Lotus reader: one record at a time into the dump (settings,
// bounds, names, the single sheet's view, cells) and the named graphs into the graph
// file. Every body is read whole into a buffer checked against its size; fields are
// read through the record cursor, which never reads past the body. A record too short
// for what it must hold gives what it has, and the reader says that one was cut.
#include "lotread.h"

#include <cstring>
#include <string>
#include <vector>

#include "calcvalue.h"
#include "impdump.h"
#include "kvbytes.h"
#include "lotform.h"
#include "lotstack.h"
#include "sheetimp.h"
#include "strfl.h"
#include "xlsdump.h"

namespace imp {

void PrintvisCol(const bool hidden[256], void (*write)(const char* text)) {
  int start = -1;
  char a[8], b[8], text[24];
  for (int c = 0; c < 256; ++c) {
    if (!hidden[c]) {
      if (start < 0) start = c;
      continue;
    }
    if (start >= 0) {
      getCol(start, a);
      getCol(c - 1, b);
      std::snprintf(text, sizeof text, "%s-%s", a, b);
      write(text);
      start = -1;
    }
  }
  if (start >= 0) {
    getCol(start, a);
    std::snprintf(text, sizeof text, "%s-ZZ", a);
    write(text);
  }
}

namespace {

const char* const kSheetView = "A:";

struct Wk1State {
  FILE* chart = nullptr;
  bool viewStarted = false, viewOpen = false;
  bool hidden[256] = {};
  bool someHidden = false;
  bool cut = false;  // a record was too short for what it must hold
} st;

void writeViewColumns(const char* text) { Aviscol(text); }

void closeView() {
  if (!st.viewOpen) return;
  Avisrow("1-32767");
  if (!st.someHidden) Aviscol("A-ZZ");
  else PrintvisCol(st.hidden, writeViewColumns);
  Aendview(kSheetView);
  st.viewOpen = false;
}

void startView(const char* cursor, const std::string& defaultFormat, int width) {
  Acursorpos(OutFP, cursor);
  Adeffmt(OutFP, defaultFormat.c_str());
  Astartview(kSheetView);
  Adefcolwidth(width);
  st.viewStarted = st.viewOpen = true;
}

// The default number style of a format byte: its attribute text's style part ("Gf"
// of the general format), without the font and border parts the line does not
// take.
std::string defaultStyle(unsigned char format) {
  std::string attrs;
  bool date;
  LotDumpstyle(&attrs, format, 0, &date);
  const size_t open = attrs.find('(');
  if (open == std::string::npos) return {};
  return attrs.substr(open + 1, attrs.find('|', open) - open - 1);
}

void LotWindow() {
  KvByteReader& c = LotbuffP;
  // A window record cut short keeps the defaults of the fields it lacks: the cursor
  // at A1, the general format, no width.
  int column = 0, row = 0, width = 0;
  unsigned char format = 0xF1;
  try {
    column = LotExtint(c);
    row = LotExtint(c);
    format = c.u8();
    c.skip(1);
    width = LotExtint(c);
  } catch (const KvByteError&) {
    st.cut = true;
  }
  char cursor[32];
  Cellrepr(0, 0, column, 0, row, 0, cursor, ':');
  startView(cursor, defaultStyle(format), width);
}

void DefLotWindow() { startView("A1", defaultStyle(0xF1), 8); }

std::string cellAddress(int column, int row) {
  char address[32];
  Cellrepr(0, 0, column, 0, row, 0, address, '!');
  return address;
}

void LotPrintcell(unsigned char format, int column, int row, double value, int kind) {
  std::string line;
  bool date = false;
  LotDumpstyle(&line, format, 0, &date);
  // Error and not-available cells carry the codes that the dump reads back as them.
  if (kind == 1) value = sSPLERROR;
  else if (kind == 2) value = sSPLNA;
  else if (date && value > 59) value -= 1;
  char number[40];
  std::snprintf(number, sizeof number, "%.15g", value);
  line += cellAddress(column, row) + ": " + number;
  Aprintline(OutFP, line.c_str());
}

void LotLabel() {
  KvByteReader& c = LotbuffP;
  if (c.remaining() < 5) {
    st.cut = true;
    return;
  }
  const unsigned char format = c.u8();
  const int column = LotExtint(c), row = LotExtint(c);
  // A label without its prefix is left-aligned.
  const char prefix = c.atEnd() ? '\'' : char(c.u8());
  const size_t rest = c.remaining();
  const char* chars = reinterpret_cast<const char*>(c.bytes(rest));
  const std::string text(chars, strnlen(chars, rest));
  // The text ends at its NUL: without one, the rest of it may be lost.
  if (text.size() == rest) st.cut = true;
  std::string line;
  bool date;
  LotDumpstyle(&line, format, prefix ? prefix : '\'', &date);
  line += cellAddress(column, row) + ": " + text;
  Aprintline(OutFP, line.c_str());
}

// A fixed-size text field of the body: up to its first NUL, empty past the body.
std::string field(const unsigned char* body, int length, int offset, int size) {
  if (offset >= length) return {};
  const int n = std::min(size, length - offset);
  return std::string(reinterpret_cast<const char*>(body + offset), strnlen(reinterpret_cast<const char*>(body + offset), size_t(n)));
}

void LotNamedrange(const unsigned char* body, int length) {
  KvByteReader& c = LotbuffP;
  if (length < 24) {
    st.cut = true;
    return;
  }
  std::string name = field(body, length, 0, 16);
  c.seek(16);
  const int col1 = LotExtint(c), row1 = LotExtint(c), col2 = LotExtint(c), row2 = LotExtint(c);
  const bool bad = LotBadrange(name.c_str());
  if (bad || LotNmscan(name.c_str())) {
    const std::string now = LotRenbadrng(name.c_str());
    std::string text = QuickGetStr(bad ? 27897 : 27898);
    text += ": " + name + ", " + now;
    Ermsg_1(text.c_str(), 0, -1, -1, -1, 0);
    name = now;
  }
  LotAddlist(name.c_str(), LotCorner{row1, 0, col1}, LotCorner{row2, 0, col2});
  ImpRange range;
  range.col1 = int16_t(col1);
  range.row1 = int16_t(row1);
  range.col2 = int16_t(col2);
  range.row2 = int16_t(row2);
  Arangerec(range, name.c_str());
}

void LotHiddenColumns(const unsigned char* body, int length) {
  if (length < 32) st.cut = true;
  for (int j = 0; j < 32 && j < length; ++j)
    for (int b = 0; b < 8; ++b)
      if (body[j] & (1 << b)) st.hidden[8 * j + b] = st.someHidden = true;
}

std::string withoutBackslash(const std::string& value) { return !value.empty() && value[0] == '\\' ? value.substr(1) : value; }

void WK1chartline(const char* label, const std::string& value) { Achartline(label, withoutBackslash(value).c_str(), st.chart); }

void WK1chartgroupline(const char* label, int index, const std::string& value) {
  Achartgroupline(label, index, withoutBackslash(value).c_str(), st.chart);
}

void LotGraph(const unsigned char* body, int length) {
  if (!st.chart) return;
  // A graph without its type byte lost its type and texts, one without its ranges
  // everything.
  if (length <= 120) st.cut = true;
  if (length < 72) return;
  struct Range {
    int col1, row1, col2, row2;
    bool used;
  } ranges[7];
  bool any = false;
  const KvByteReader r(body, size_t(length));
  for (size_t i = 0; i < 7; ++i) {
    int v[4];
    bool empty = false;
    for (size_t k = 0; k < 4; ++k) {
      v[k] = r.le16At(16 + 8 * i + 2 * k);
      empty = empty || v[k] == 0xFFFF;
    }
    ranges[i] = {v[0], v[1], v[2], v[3], !empty};
    any = any || !empty;
  }
  if (!any) return;
  const int type = length > 120 ? body[120] : 1;
  WK1chartline("Chart Name", field(body, length, 0, 16));
  const char* typeName = type == 0 ? "XY1" : type == 2 ? "Pie" : type == 4 ? "Line" : type == 5 ? "Column2" : "Column1";
  WK1chartline("Chart Type", typeName);
  bool first = true;
  for (int i = 0; i < 7; ++i) {
    if (!ranges[i].used) continue;
    char text[64];
    Rangerepr(0, 0, ranges[i].col1, 0, ranges[i].row1, 0, 0, 0, ranges[i].col2, 0, ranges[i].row2, 0, text, ':');
    if (first && i == 0) {
      if (type == 0) WK1chartline("Chart X Group", text);
    } else {
      WK1chartline("Chart Group", text);
    }
    first = false;
  }
  static const char* const titles[] = {"Chart Title", "Chart Subtitle", "Chart Display Axis", "Chart Value Axis"};
  for (int t = 0; t < 4; ++t) {
    const int at = 168 + 40 * t;
    if (at >= length || body[at] == 10) break;
    if (body[at]) WK1chartline(titles[t], field(body, length, at, 40));
  }
  // The legends stand at their own place whether or not a title is absent.
  int index = 0;
  for (int i = 1; i < 7; ++i) {
    if (!ranges[i].used) continue;
    const int at = 328 + 20 * (i - 1);
    if (at < length && body[at] && body[at] != 10) WK1chartgroupline("Chart Legend", index, field(body, length, at, 20));
    ++index;
  }
  static const char* const fixed[][2] = {{"Chart Top Left X Position", "0"}, {"Chart Top Left Y Position", "0"},
                                         {"Chart Bottom Right X Position", "0"}, {"Chart Bottom Right Y Position", "0"},
                                         {"Chart Range", "A1"}, {"Chart Top Left", "A1"}, {"Chart Bottom Right", "E11"},
                                         {"Chart Width", "5000"}, {"Chart Height", "3000"}};
  for (const auto& line : fixed) WK1chartline(line[0], line[1]);
  std::fprintf(st.chart, "%s\n", "Chart End");
}

// An add-in function of the file: opcode, argument count, name.
void ReadLotAddInFunc(const unsigned char* body, int length) {
  if (length < 3) {
    st.cut = true;
    return;
  }
  AddtoBuiltInList(body[0], body[1], field(body, length, 2, length - 2).c_str());
}

}  // namespace

bool LotWK1ToKv(FILE* file, const char* chartName, int version) {
  st = Wk1State{};
  Lotgloprot = 0;
  LotResetFormulaState();
  LotInitlist();
  if (chartName && *chartName) {
    st.chart = ImpBeginSideFile(chartName, 28680);
  }
  // The graph file is put in place with the dump.
  struct ChartCloser {
    ~ChartCloser() { st.chart = nullptr; }
  } closer;
  std::vector<unsigned char> body(kLotBodyMax);
  for (;;) {
    int length = 0;
    const int opcode = ReadRecHeader_FileStat(file, &length, nullptr);
    if (opcode == 1) break;
    // A file that ends before its EOF record lost what came after the cut.
    if (opcode < 0) EXIT(27894, nullptr);
    if (length > kLotBodyMax || ReadRecBody(file, body.data(), length) != 1) EXIT(27894, nullptr);
    LotbuffP = KvByteReader(body.data(), size_t(length));
    if (opcode != 0x08 && opcode != 0x64) closeView();
    KvByteReader& c = LotbuffP;
    const unsigned char* b = body.data();
    // A record too short for the fields it must have is passed over, and said to be
    // cut; so is one of the settings without its byte.
    if (length == 0 && (opcode == 0x02 || opcode == 0x03 || opcode == 0x24)) st.cut = true;
    try {
      switch (opcode) {
        case 0x02:
          if (length > 0 && b[0] == 0xFF) Acalcmode(0);
          else if (length > 0 && b[0] == 0) Acalcmode(1);
          break;
        case 0x03:
          if (length > 0 && b[0] <= 1) Acalcorder(OutFP, b[0], 1);
          else if (length > 0 && b[0] == 0xFF) Acalcorder(OutFP, 2, 1);
          break;
        case 0x06: {
          const int col1 = LotExtint(c), row1 = LotExtint(c), col2 = LotExtint(c), row2 = LotExtint(c);
          Aboundsrec(0, col1, row1, 0, col2, row2);
          break;
        }
        case 0x07:
          LotWindow();
          break;
        case 0x08: {
          if (!st.viewStarted) DefLotWindow();
          const int column = LotExtint(c);
          Acolwidth(OutFP, column, column, c.u8());
          break;
        }
        case 0x0B:
        case 0x47:
          LotNamedrange(b, length);
          break;
        case 0x0D:
        case 0x0E: {
          const unsigned char format = c.u8();
          const int column = LotExtint(c), row = LotExtint(c);
          int kind = 0;
          const double v = opcode == 0x0D ? double(LotExtint(c)) : LotExtfloat(c, &kind);
          LotPrintcell(format, column, row, v, kind);
          break;
        }
        case 0x0F:
          LotLabel();
          break;
        case 0x10: {
          const std::string line = LotFormula(file, version, &st.cut);
          if (!line.empty()) Aprintline(OutFP, line.c_str());
          break;
        }
        case 0x24:
          if (length > 0) Lotgloprot = b[0];
          break;
        case 0x2E:
          LotGraph(b, length);
          break;
        case 0x4B:
          EXIT(28686, nullptr);
        case 0x64:
          if (!st.viewStarted) DefLotWindow();
          LotHiddenColumns(b, length);
          break;
        case 0x68:
          ReadLotAddInFunc(b, length);
          break;
        default:
          break;
      }
    } catch (const KvByteError&) {
      st.cut = true;
    }
  }
  closeView();
  return st.cut;
}

}  // namespace imp
