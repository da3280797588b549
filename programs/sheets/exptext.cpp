// Logical dump lines, the text scanners, the cell style parser and the small shared
// lists of the export program.
#include "exptext.h"
#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "afileinfo.h"
#include "attrstr.h"
#include "expnum.h"
#include "imputil.h"
#include "sheetexp.h"
#include "strfl.h"
#include "xlt.h"

namespace expo {

// ---- logical lines --------------------------------------------------------------

namespace {

// The dump is read a block at a time, the lines found in the block: the block
// belongs to one file, and is dropped at its end and when another file is read.
struct LineBlocks {
  // Null until a first read and again after the end of the file. A stream that differs from it
  // makes physicalLine start over with an empty block.
  FILE* file = nullptr;
  std::vector<char> block;
  // The bytes from at up to end are read but not yet handed out; when the two are equal the block
  // is used up.
  size_t at = 0, end = 0;
};
// One state for the whole program: changing to another stream drops what was read ahead of the
// first, so two files cannot be read in turns.
LineBlocks blocks;

// One physical line without its newline; false at the end of the file. A last line
// without a newline is a line.
bool physicalLine(FILE* stream, std::string& out) {
  if (stream != blocks.file) filtLinesStart(stream);
  out.clear();
  for (;;) {
    if (blocks.at == blocks.end) {
      blocks.at = 0;
      // The block has its size from filtLinesStart, which the test above has run for this stream.
      // A size of zero here would look like the end of the file.
      blocks.end = std::fread(blocks.block.data(), 1, blocks.block.size(), stream);
      if (blocks.end == 0) {
        // Dropping the file makes the next call start afresh rather than go on with a finished
        // block. Text gathered so far is a last line without a newline and still counts; the call
        // after it returns false.
        blocks.file = nullptr;
        return !out.empty();
      }
    }
    const char* first = blocks.block.data() + blocks.at;
    const size_t left = blocks.end - blocks.at;
    const char* newline = static_cast<const char*>(std::memchr(first, '\n', left));
    // The line runs past the block: its first part is kept in out and the loop reads the next
    // block for the rest.
    if (!newline) {
      out.append(first, left);
      blocks.at = blocks.end;
      continue;
    }
    out.append(first, size_t(newline - first));
    blocks.at += size_t(newline - first) + 1;
    return true;
  }
}

}  // namespace

void filtLinesStart(FILE* stream) {
  blocks.file = stream;
  // 65536 bytes. Calls after the first find the vector at this size, so restarting a file costs no
  // allocation.
  blocks.block.resize(size_t(64) << 10);
  blocks.at = blocks.end = 0;
}

int filt_xfgets(std::string& buffer, FILE* stream, int lineLength) {
  if (!physicalLine(stream, buffer)) return 0;
  // The prefix is 18 characters long. With lineLength 80, a line of 79 characters is complete and
  // one of 80 goes on in the next physical line.
  if (buffer.compare(0, 18, "View Page Breaks: ") == 0 || int(buffer.size()) < lineLength) return 1;
  std::string piece;
  for (;;) {
    if (!physicalLine(stream, piece)) return 0;
    // The test for an empty piece is needed: append from position 1 of an empty string throws. A
    // piece of one character adds nothing.
    if (!piece.empty()) buffer.append(piece, 1, std::string::npos);
    // The piece is measured with its leading blank. Physical lines of 80, 80 and 30 characters
    // give a logical line of 80 + 79 + 29 = 188.
    if (int(piece.size()) < lineLength) return 1;
  }
}

bool DumpLineIsPlain(const std::string& line) {
  // memchr with the string's own size looks past a NUL inside the line, where a C string search
  // would stop.
  return !std::memchr(line.data(), '^', line.size()) && !std::memchr(line.data(), 0, line.size());
}

std::string DecodeDumpLine(const std::string& line) {
  std::string out(line.size() + 1, '\0');
  // The decoder gets a zero-filled buffer one byte longer than the line and is told that size. The
  // result is then cut at its first NUL, so the string's size agrees with its text.
  NormalizeIn(line.c_str(), out.data(), int(out.size()), nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool IsSignificant(const std::string& line) { return !line.empty() && line[0] != ' '; }

int NextDumpLine(FILE* stream, std::string& buffer) {
  std::string raw;
  while (filt_xfgets(raw, stream, 80)) {
    // Every logical line counts, as the reports name lines by their number.
    ++linecount;
    // The test below must see the decoded text, as an escape at the start may stand for another
    // character. A skipped line is overwritten by the next; at the end of the file the last one
    // read stays in the buffer.
    buffer = DecodeDumpLine(raw);
    if (IsSignificant(buffer)) return 1;
  }
  return 0;
}

int IsCellLine(const char* line) {
  for (int i = 0; i < 5 && line[i]; ++i)
    if (line[i] == '(') return 1;
  return 0;
}

// ---- text scanners ------------------------------------------------------------------

const char* copyText(std::string& dst, const char* src, const char* stops) {
  dst.clear();
  bool quoted = false;
  const char* p = src;
  while (*p && *p != '\n') {
    // A run of characters that are neither escapes, quotes nor stops goes across whole.
    const char* run = p;
    // The three loops differ only in the stop test, chosen once per run: none inside quotes or
    // without stops, one comparison for a single stop, the list search for several.
    if (quoted || !stops || !*stops) {
      while (*p && *p != '\n' && *p != '\\' && *p != '"') ++p;
    } else if (!stops[1]) {
      const char stop = *stops;
      while (*p && *p != '\n' && *p != '\\' && *p != '"' && *p != stop) ++p;
    } else {
      while (*p && *p != '\n' && *p != '\\' && *p != '"' && !char_in_list(stops, *p)) ++p;
    }
    dst.append(run, p);
    if (!*p || *p == '\n') break;
    bool escaped = false;
    // A backslash that ends the text has nothing to escape and is copied as an ordinary character.
    if (*p == '\\' && p[1]) {
      ++p;
      escaped = true;
    }
    const char c = *p;
    // The quotes themselves go into dst, unlike in getStrVal. An escaped quote is copied too but
    // does not open or close a quoted part.
    if (c == '"' && !escaped) {
      quoted = !quoted;
      dst += c;
      ++p;
      continue;
    }
    // With the stop ",", the source a\,b gives "a" and a position at the comma, the backslash
    // already passed.
    if (!quoted && stops && char_in_list(stops, c)) return p;
    dst += c;
    ++p;
  }
  return p;
}

// One pass tracks quotes and brace depth, so SUM({1;2}) ;rate becomes SUM({1;2}). A doubled quote
// inside a text flips the state twice and so changes nothing.
std::string formulaWithoutNote(const std::string& formula) {
  bool quoted = false;
  int braces = 0;
  for (size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '{') ++braces;
    else if (c == '}' && braces > 0) --braces;
    else if (c == ';' && braces == 0) {
      size_t end = i;
      while (end > 0 && formula[end - 1] == ' ') --end;
      return formula.substr(0, end);
    }
  }
  return formula;
}

const char* getStrVal(const char* src, std::string& dst) {
  dst.clear();
  // A null result comes from a missing opening quote, with dst empty, or from a missing closing
  // one, with dst holding the text read so far.
  if (*src != '"') return nullptr;
  const char* p = src + 1;
  while (*p) {
    if (*p == '\\' && p[1]) {
      dst += p[1];
      p += 2;
      continue;
    }
    if (*p == '"') return p + 1;
    dst += *p++;
  }
  return nullptr;
}

const char* countStars(const char* text, double* number, int* format) {
  if (*text == '*') {
    const char* p = text;
    while (*p == '*') ++p;
    *number = double(p - text);
    // A star bar leaves *format as the caller set it; only the number path writes it.
    return p;
  }
  std::string word;
  copyText(word, text, " ");
  *format = 0x0202;
  int extra = 0;
  ParseNumForFilter(0, word.c_str(), format, &extra, number);
  return text;
}

int ParseNumForFilter(int mode, const char* text, int* format, int* extra, double* number) {
  // The shift turns the format into the code of the keyword table: percent, 7, becomes 0x700, the
  // code of "P". It is done for a failed parse as well, so *format holds a shifted value in either
  // case.
  const int result = ParseNum(mode, text, format, extra, number);
  *format <<= 8;
  return result;
}

int Str2SheetNum(const char* text) {
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (!upper(text[0])) return -1;
  const int first = text[0] - 'A';
  if (!upper(text[1])) return first;
  // For "IV" this is 26 * 8 + 21 + 26 = 255. The last 26 steps over the one-letter sheets; letters
  // after the second are not looked at.
  return 26 * first + (text[1] - 'A') + 26;
}

// ---- cell styles ------------------------------------------------------------------------

uint32_t sP_attrs = 0;

namespace {

struct Keyword {
  const char* word;
  int code;
};
// A keyword matches the first word that begins with it, so the one-letter words must stand before
// the longer ones: "C" has to find 0x500 here and not the 0x600 of "CO".
constexpr Keyword ZUSAstlStrings[] = {{"B", 0x100},  {"G", 0x200}, {"F", 0x300},  {"S", 0x400}, {"C", 0x500},
                                      {"CO", 0x600}, {"P", 0x700}, {"D", 0x800},  {"GR", 0x900}, {"T", 0xA00},
                                      {"DN", 0xB00}, {"X", 0xC00}, {"Y", 0xD00}, {"CS", 0xE00}};
// These codes are alignments, not number styles: filtParseStyle puts them into align and gives the
// style 0xF00.
constexpr Keyword kLabelPrefixes[] = {{"'", 0x10}, {"\"", 0x20}, {"^", 0x30}, {"\\", 0x40}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number at p (at most four digits are kept), moving p; -1 when there is none.
int numberAt(const char*& p) {
  if (!isDigit(*p)) return -1;
  int v = 0;
  while (isDigit(*p)) {
    // Digits past the fourth are dropped but still passed over, so p ends behind the whole number:
    // 12345 gives 1234. The bound also keeps v from overflowing.
    if (v < 1000) v = v * 10 + (*p - '0');
    ++p;
  }
  return v;
}

// "FG" and a number, or "fg" (black); the default when neither is there.
int colorAt(const char*& p, const char* upper, const char* lower, int byDefault) {
  if (std::strncmp(p, upper, 2) == 0) {
    p += 2;
    const int v = numberAt(p);
    return v < 0 ? byDefault : v & 0xFF;
  }
  if (std::strncmp(p, lower, 2) == 0) {
    p += 2;
    return byDefault;
  }
  return byDefault;
}

}  // namespace

int SSGetFontSizeIndexFromVal(int pointSize) { return pointSize; }

uint32_t AttrWordFromKeywords(const std::string& keywords, int* fontColor, int* wrap) {
  FontRecord font{};
  // 255 marks a colour that the keywords did not give. It then stays out of the word and is
  // reported as -1.
  int color = 255;
  MakeAttrs(nullptr, keywords, &font, &color, wrap);
  uint32_t word = 0;
  // font.style packs three fields: bold in bits 0 and 1, italic in bits 2 and 3, underline in bits
  // 4 to 6. Only the value 1, or 2 for a double underline, sets a bit of the word.
  if ((font.style & 3) == 1) word |= 0x1;
  if (((font.style >> 2) & 3) == 1) word |= 0x40;
  const int underline = (font.style >> 4) & 7;
  if (underline == 1) word |= 0x4;
  if (underline == 2) word |= 0x20;
  word |= uint32_t(font.face & 0xF) << 24;
  // The size takes five bits from bit 19 up: 10 points give 0x500000.
  word |= uint32_t(SSGetFontSizeIndexFromVal(font.size) & 0x1F) << 19;
  if (color != 255) word |= uint32_t(color & 0xF) << 28;
  *fontColor = color == 255 ? -1 : color;
  return word;
}

int filtParseStyle(const char* text, const char** end, ExpStyle* out) {
  out->style = -1;
  // All outputs but kind are reset, so nothing of an earlier parse shows through. Kind belongs to
  // the caller and is changed only for a label.
  out->align = out->fontColor = out->flags = out->valign = -1;
  out->attrs = 0;
  for (auto& b : out->borders) b = BorderLine{};
  std::memset(out->shading, 0, sizeof out->shading);
  sP_attrs = 0;
  const char* p = text;
  const char* stops = XLT("),0123456789f|");
  const char* keyEnd = p;
  while (*keyEnd && !char_in_list(stops, *keyEnd)) ++keyEnd;
  std::string keyword(p, size_t(keyEnd - p));
  p = keyEnd;
  if (!keyword.empty()) {
    // A quote in front of more text marks a label that has a number style; a quote alone is left
    // for the prefix table below.
    if (keyword[0] == '\'' && keyword.size() > 1) {
      keyword.erase(0, 1);
      out->kind = STYLE_KIND_LABEL;
    }
    int code = -1;
    for (const Keyword& k : ZUSAstlStrings)
      if (std::strncmp(k.word, keyword.c_str(), keyword.size()) == 0) {
        code = k.code;
        break;
      }
    if (code < 0)
      for (const Keyword& k : kLabelPrefixes)
        if (keyword == k.word) {
          code = 0xF00;
          out->kind = STYLE_KIND_LABEL;
          out->align = k.code;
          break;
        }
    if (code >= 0) {
      int digits = 0;
      if (*p == 'f') {
        digits = 15;
        ++p;
      } else if (code == 0xB00 || code == 0xF00) {
      } else if (code == 0x800) {
        // A date style takes its whole word, up to two digits, and only an exact 1 to 15 counts:
        // "D12" gives 0x80C, while "D012" gives digits 0.
        const char* q = p;
        while (*q && *q != ',' && *q != '|' && *q != ')') ++q;
        const std::string word(p, size_t(q - p));
        for (int n = 1; n <= 15; ++n)
          if (word == std::to_string(n)) digits = n;
        p = q;
      } else if (isDigit(*p)) {
        // One digit at most is taken here: "C2" becomes 0x502.
        digits = *p++ - '0';
      }
      out->style = code | digits;
    }
  }
  if (*p == ',' && isDigit(p[1])) {
    ++p;
    const int a = numberAt(p);
    // The number is moved into the alignment bits: 1 becomes 0x10 (left), 2 becomes 0x20 (right).
    // It replaces an alignment set by a label prefix.
    out->align = a * 16;
    if (*p == ',') {
      ++p;
      const char* q = p;
      while (*q && *q != ',' && *q != '|' && *q != ')') ++q;
      const std::string word(p, size_t(q - p));
      out->valign = word == "VT" ? 1 : word == "VC" ? 2 : word == "VB" ? 3 : -1;
      p = q;
    }
  }
  if (*p == '|') {
    ++p;
    const char* q = p;
    while (*q && *q != '|' && *q != ')') ++q;
    // 3 stands for a wrap setting that the keywords do not mention; flags stays -1 when there is
    // no keyword part at all.
    int wrap = 3;
    out->attrs = AttrWordFromKeywords(std::string(p, size_t(q - p)), &out->fontColor, &wrap);
    out->flags = wrap;
    sP_attrs = out->attrs;
    p = q;
    if (*p == '|') ++p;
  }
  if (*p && *p != ')') p = filtGetBorders(p, out->borders, out->shading);
  while (*p && *p != ')') ++p;
  *end = p;
  return out->style;
}

namespace {

// The styles parsed last, each with its text up to and including its ")".
struct KeptStyle {
  std::string text;
  ExpStyle style;
  // Kept because a parse also sets the global sP_attrs, which a hit has to set too.
  uint32_t attrs = 0;
};
// Four slots, filled in turn: a fifth style text takes the place of the oldest.
KeptStyle keptStyles[4];
unsigned nextKeptStyle = 0;

}  // namespace

void filtForgetStyles() {
  // Clearing the texts is enough to empty the slots, since a text looked up has at least its ")"
  // and cannot equal an empty one.
  for (KeptStyle& k : keptStyles) k.text.clear();
  nextKeptStyle = 0;
}

int filtParseStyleKept(const char* text, const char** end, ExpStyle* out) {
  const char* close = std::strchr(text, ')');
  if (!close) return filtParseStyle(text, end, out);
  const size_t length = size_t(close - text) + 1;
  for (const KeptStyle& k : keptStyles)
    if (k.text.size() == length && !std::memcmp(k.text.data(), text, length)) {
      *out = k.style;
      sP_attrs = k.attrs;
      *end = close;
      return out->style;
    }
  const int result = filtParseStyle(text, end, out);
  // Only a parse that ended at the first ")" was made from the text kept.
  if (*end == close) {
    KeptStyle& k = keptStyles[nextKeptStyle++ % 4];
    k.text.assign(text, length);
    k.style = *out;
    k.attrs = sP_attrs;
  }
  return result;
}

const char* filtGetBorders(const char* text, BorderLine borders[4], uint8_t shading[3]) {
  // The end is tested first because strchr finds the terminating NUL as well.
  if (!*text || !std::strchr("TBLRSH", *text)) return text;
  const char* stop = text;
  while (*stop && *stop != ')' && *stop != '|') ++stop;
  // A copy of this part alone lets the loops below run to its NUL without reading into what
  // follows the ")" or "|".
  const std::string part(text, size_t(stop - text));
  const char* p = part.c_str();
  // The shading comes before the borders, parted from them by a comma: "SH3FG4BG7,T1FG2" gives
  // shading 3, 4, 7 and a top line of style 1, thickness 1 and colour 2.
  if (std::strncmp(p, "SH", 2) == 0) {
    p += 2;
    const int pattern = numberAt(p);
    shading[0] = uint8_t(pattern < 0 ? 0 : pattern & 0xFF);
    shading[1] = uint8_t(colorAt(p, "FG", "fg", 0));
    shading[2] = uint8_t(colorAt(p, "BG", "bg", 1));
    p = std::strchr(p, ',');
    if (!p) return stop;
    ++p;
  }
  while (*p) {
    const char* letter = std::strchr("TBLR", *p);
    if (!letter) break;
    // The letter's place in "TBLR" is the index into borders, so the string must keep the order
    // top, bottom, left, right.
    BorderLine& line = borders[letter - "TBLR"];
    ++p;
    if (*p == ',' || !*p) {
      // A letter without a style means a line of style 1, thickness 1 and colour 0.
      line = BorderLine{1, 1, 0};
    } else {
      const int style = isDigit(*p) ? *p - '0' : 0;
      ++p;
      line.style = uint8_t(style);
      line.thickness = uint8_t(get_BorderThickness(style));
      line.color = uint8_t(colorAt(p, "FG", "fg", 0));
      while (*p && *p != ',') ++p;
    }
    if (*p == ',') ++p;
  }
  return stop;
}

// ---- shared formulas, named ranges and helpers --------------------------------

std::vector<ShForm> HeadShFormList;
std::vector<NamedRange> NamedRanges;
std::vector<std::string> LaterSheetNames;
unsigned char buf[10000];

void PutShForm(int number, const char* text, const RangeCorner& cell) {
  // Adding may move the list's records, so a pointer from GetShForm holds only until the next call
  // of this.
  HeadShFormList.push_back(ShForm{number, text, cell.row, cell.col, cell.sheet});
}

const ShForm* GetShForm(int number) {
  for (const ShForm& f : HeadShFormList)
    if (f.number == number) return &f;
  return nullptr;
}

void AddToNameList(const char* name, const RangeRecord& range) { NamedRanges.push_back(NamedRange{name, range}); }

namespace {

// Each formula's error state by its cell (sheet, row, column). Bounded: a dump of
// more error cells keeps the first ones.
std::map<std::tuple<int, int, int>, std::string> errorCells;
constexpr size_t kErrorCells = 20000;

bool holds(const RangeRecord& r, int sheetOfFormula, const std::tuple<int, int, int>& e) {
  const auto [sheet, row, col] = e;
  // A negative sheet number means none was written: the first corner then takes the formula's own
  // sheet, the last corner that of the first.
  const int first = r.first.sheet < 0 ? sheetOfFormula : r.first.sheet;
  const int last = r.last.sheet < 0 ? first : r.last.sheet;
  return sheet >= std::min(first, last) && sheet <= std::max(first, last) && row >= std::min(r.first.row, r.last.row) &&
         row <= std::max(r.first.row, r.last.row) && col >= std::min(r.first.col, r.last.col) &&
         col <= std::max(r.first.col, r.last.col);
}

// The first error state among the cells the formula's references hold; "" for none.
std::string awaitedError(int sheet, const char* formula) {
  bool quoted = false;
  std::string word;
  auto reference = [&](const std::string& w) -> std::string {
    RangeRecord r;
    if (w.empty() || !(filtPrsRange(w.c_str(), &r) || filtPrsCell(w.c_str(), &r))) return "";
    // A single cell is treated as a range whose two corners are the same.
    if (!filtPrsRange(w.c_str(), &r)) r.last = r.first;
    // The map is ordered by sheet, row and column, so within one reference the lowest such cell
    // wins, not the one read first.
    for (const auto& [cell, state] : errorCells)
      if (holds(r, sheet, cell)) return state;
    return "";
  };
  for (const char* p = formula;; ++p) {
    const char c = *p;
    if (!quoted && c && (std::isalnum((unsigned char)c) || c == '$' || c == ':' || c == '.')) {
      word += c;
      continue;
    }
    // Any character outside a word ends it, and the NUL does too, so a reference at the very end
    // is tried before the return. References are tried from left to right.
    if (const std::string found = reference(word); !found.empty()) return found;
    word.clear();
    if (!c) return "";
    if (c == '"') quoted = !quoted;
  }
}

}  // namespace

std::string ErrorStateOfFormula(int sheet, int row, int col, const std::string& state, const char* formula) {
  // A kept state wins over the one passed in, whatever that is.
  if (const auto known = errorCells.find({sheet, row, col}); known != errorCells.end()) return known->second;
  std::string resolved = state;
  if (state == "PENDING") {
    const std::string awaited = awaitedError(sheet, formula ? formula : "");
    if (!awaited.empty()) resolved = awaited;
  }
  // The resolved state is kept, not the given one, so errors pass along a chain: a formula waiting
  // on a cell that itself waited finds that cell's error here.
  if (ErrorValueOfState(resolved.c_str()) && errorCells.size() < kErrorCells) errorCells[{sheet, row, col}] = resolved;
  return resolved;
}

void ForgetErrorStates() { errorCells.clear(); }

namespace {
// Carries the name from an object's start line to its corner line, which comes in a later call.
std::string objectName;
}  // namespace

bool ObjectLeftOut(const std::string& line, int lineNumber) {
  static const char start[] = "Graphic Obj Start: ~";
  if (line.compare(0, sizeof start - 1, start) == 0) {
    const size_t end = line.find('~', sizeof start - 1);
    objectName = line.substr(sizeof start - 1, end == std::string::npos ? std::string::npos : end - (sizeof start - 1));
    return true;
  }
  char corner[64];
  double x = 0, y = 0;
  // All three fields must be read for the line to count as a corner. The width 63 leaves room for
  // the NUL in corner.
  if (std::sscanf(line.c_str(), "Top Corner %63s xoff = %lf yoff = %lf", corner, &x, &y) != 3) return false;
  RangeRecord r;
  const bool cell = filtPrsCell(corner, &r) != 0;
  std::string shown = corner;
  if (const size_t colon = shown.find(':'); colon != std::string::npos) shown[colon] = '!';
  char text[400];
  std::snprintf(text, sizeof text, QuickGetStr(28705), objectName.empty() ? "?" : objectName.c_str(), shown.c_str());
  // Row and column are passed counting from 1; 0 and 0 say that the corner could not be read as a
  // cell.
  Ermsg(text, lineNumber, cell ? r.first.row + 1 : 0, cell ? r.first.col + 1 : 0);
  objectName.clear();
  return true;
}

int GetHidFromVis(const int* visible, unsigned char* hidden, int count, int limit) {
  bool marked[704] = {};
  if (limit > 704) limit = 704;
  const int n = count < limit ? count : limit;
  // Entries outside 0 to limit - 1 are passed over, and a column named twice is marked once.
  for (int i = 0; i < n; ++i)
    if (visible[i] >= 0 && visible[i] < limit) marked[visible[i]] = true;
  int written = 0;
  // Only whole groups of eight columns are listed: a limit of 20 looks at columns 0 to 15. Hidden
  // needs room for that many bytes.
  for (int c = 0; c < 8 * (limit / 8); ++c)
    if (!marked[c]) hidden[written++] = (unsigned char)c;
  return written;
}

void MakeAbs(RangeRecord* r) { r->first.colAbs = r->first.rowAbs = r->last.colAbs = r->last.rowAbs = 1; }

int get_BorderThickness(int code) {
  switch (code) {
    case 1:
    case 4: return 1;
    case 2: return 2;
    case 3:
    case 5: return 3;
    default: return 0;
  }
}

int IntCompare(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // Comparing instead of subtracting keeps the sign right for values so far apart that their
  // difference would overflow an int.
  return x > y ? 1 : x < y ? -1 : 0;
}

void clear_buf() { std::memset(buf, 0, sizeof buf); }

}  // namespace expo
