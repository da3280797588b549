// The SYLK reader of the import program. Records come in any order, so cells, their
// formats and borders are collected in the cell cache and written, row by row, at
// the end record. Cells outside the grid or the format tables are reported and
// skipped; nothing is written at an offset computed from them. ";;" in a field is
// an escaped ";" (Gnumeric and LibreOffice both write it). Formulas are R1C1 text;
// those in A1 notation (LibreOffice's) are rewritten into R1C1 for the translator,
// and one that cannot be translated leaves the cell its value, with a warning. A
// file that ends without its end record stops the import with its message.
//
// Most files give their bounds first and then their cells in the order the dump
// lists them, each once. Such cells go straight to the dump as they are read,
// without the cache (see Stream below); a name record after them has them held
// back until the end, as its line goes before them; the first record that breaks
// the order, or changes cells written, takes back what went out and reads the file
// again from the first cell, as any other file is read.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "impdump.h"
#include "imputil.h"
#include "sheetimp.h"
#include "strfl.h"
#include "sylkform.h"
#include "xlsdump.h"

namespace imp {

namespace {

// Record kinds for the field letters.
enum { REC_C = 1, REC_B = 2, REC_F = 4, REC_NN = 6, REC_NE = 7, REC_W = 9 };

struct SylkState {
  int col = 1, row = 1;          // sticky current cell
  int srcCol = 0, srcRow = 0;    // sticky source of shared formulas
  int highCol = 0, highRow = 0;
  bool bounds = false;
  bool viewPending = false;
  bool anyCell = false;
  bool fileA1 = false;           // the ID record names a writer of A1 formulas
  bool ended = false;            // the end record was read
  std::vector<std::string> pictures;  // the picture formats of the P records, in order
};
SylkState st;

// The cells written as they are read. From mark on the dump holds the symbols line
// and the lines of the cells read so far, from the first cell record on: it begins
// at inputAt, and start and startLine are the reader's state and line count before
// it. A record that would have to go before cells already written, or would change
// them, has the file read again from there through the cache; the lines up to
// quietThrough gave their warnings the first time.
struct Stream {
  bool on = false;
  bool tried = false;
  long mark = 0;
  long inputAt = 0;
  SylkState start;
  int startLine = 0;
  int lastRow = 0, lastCol = 0;
  int quietThrough = 0;
  bool held = false;  // the lines from mark on are held, to be written at the end
  bool symbolsAtEnd = false;  // the symbols and bounds lines come with the end record
};
Stream stream;

// What is read again from the file: the first record that could not be written as
// it came, and whether the warnings of that record were already given.
struct ReadAgain {
  int line;
  bool warned;
};

void warn(int code) {
  if (linecount <= stream.quietThrough) return;
  Ermsg_1(MessageWith(code, linecount).c_str(), linecount, -1, -1, -1, 0);
}

// A cell is written as it is read only when nothing can reach the program's user
// on the way (no service asks about a message), the dump is written in blocks to a
// file whose written part can be taken back, and the input can be read again.
bool streamable(FILE* input) {
  struct stat in{}, out{};
  return (SheetImpStandAlone || SheetImpChannel < 0) && !KvSyncWrite && OutFP &&
         fstat(fileno(input), &in) == 0 && S_ISREG(in.st_mode) && fstat(fileno(OutFP), &out) == 0 &&
         S_ISREG(out.st_mode);
}

// A record that writes a line of its own (a name) puts it before the symbols line
// and the cells, as the cached reading does: the lines written from the mark are
// read back and held, with the cells to come, until the end record. False when the
// dump cannot be read back and cut there.
bool holdStream() {
  if (stream.held) return true;
  std::fflush(OutFP);
  const int fd = fileno(OutFP);
  const long end = std::ftell(OutFP);
  if (end < stream.mark) return false;
  std::string written(size_t(end - stream.mark), '\0');
  for (size_t done = 0; done < written.size();) {
    const ssize_t n = pread(fd, written.data() + done, written.size() - done, off_t(stream.mark + long(done)));
    if (n <= 0) return false;
    done += size_t(n);
  }
  if (ftruncate(fd, stream.mark) != 0 || std::fseek(OutFP, stream.mark, SEEK_SET) != 0) return false;
  AholdCells(written);
  stream.held = true;
  return true;
}

// Takes the cell lines written since the mark back out of the dump; false when the
// dump cannot be cut there. Held cells are only dropped, as what follows the mark
// then is the lines of names, unless the file is to be read again and they with it.
bool takeBackStream(bool readingAgain) {
  const bool held = stream.held;
  stream.on = stream.held = false;
  AdropCells();
  if (!OutFP || (held && !readingAgain)) return true;
  std::fflush(OutFP);
  return ftruncate(fileno(OutFP), stream.mark) == 0 && std::fseek(OutFP, stream.mark, SEEK_SET) == 0;
}

// Characters that end a run of a record's text, each scan with its own bit: one
// look-up a character instead of a comparison for each of them.
// A number's scan also gathers whether it holds a character that does not stand for
// itself in a dump line (below a blank, from 128 on, or a caret).
constexpr unsigned char kFieldEnd = 1, kNumberEnd = 2, kNotPlain = 4;
constexpr auto kStops = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned u = 0; u < 256; ++u)
    if (u < 32 || u >= 128 || u == '^') t[u] = kNotPlain;
  t[0] = kFieldEnd | kNumberEnd;
  t[';'] = kFieldEnd | kNumberEnd;
  t[' '] = kNumberEnd;
  t['\n'] = kNumberEnd | kNotPlain;
  return t;
}();

// The ";" that begins the next field: ";;" is an escaped ";" inside a field.
const char* nextField(const char* p) {
  for (;; p += 2) {
    while (!(kStops[(unsigned char)*p] & kFieldEnd)) ++p;
    if (!*p) return nullptr;
    if (p[1] != ';') return p;
  }
}

// A field's text up to the next field or the end of the record, ";;" read as ";",
// at most limit characters of it into out (not terminated); returns their count.
size_t fieldCopy(const char* p, char* out, size_t limit) {
  size_t n = 0;
  for (;; p += 2) {
    // The plain run up to the next ";" or the end goes over in one piece.
    const char* run = p;
    while (!(kStops[(unsigned char)*p] & kFieldEnd)) ++p;
    const size_t k = std::min(size_t(p - run), limit - n);
    std::memcpy(out + n, run, k);
    n += k;
    if (!*p || p[1] != ';') return n;
    if (n < limit) out[n++] = ';';
  }
}

// The field index of each letter in most records; 0 for a letter of none.
constexpr auto kFieldIndex = [] {
  std::array<signed char, 256> t{};
  t.fill(-1);
  const char* letters = "XYKPERCSDGF";
  for (int i = 0; letters[i]; ++i) t[(unsigned char)letters[i]] = (signed char)(i + 1);
  t['W'] = 15;
  t['N'] = 17;
  t['L'] = 20;
  t['A'] = 22;
  t['B'] = 23;
  return t;
}();

// The index of the next field and the position after its letter; 0 at the end.
const char* GetFldType(const char* p, int* index, int kind) {
  const char* semi = nextField(p);
  *index = 0;
  if (!semi || !semi[1]) return p + std::strlen(p);
  const char letter = semi[1];
  int i = kFieldIndex[(unsigned char)letter];
  if (kind == REC_F) {
    if (letter == 'K') i = 13;
    else if (letter == 'E') i = 14;
    else if (letter == 'D') i = 12;
  } else if (letter == 'F') {
    i = 18;
  }
  if (kind == REC_NE && letter == 'S') i = 19;
  if (kind == REC_W && letter == 'N') i = 21;
  *index = i;
  return semi + 2;
}

// A field's number as getint reads the field's first 15 characters: -1 when they
// are not a 16-bit integer whole. *end, when asked, gets a position from which the
// next field is found as from the field's start.
[[gnu::always_inline]] inline int fieldInt(const char* p, const char** end = nullptr) {
  const char* q = p;
  if (end) *end = p;
  bool negative = false;
  if (*q == '-' || *q == '+') negative = *q++ == '-';
  unsigned digit = unsigned(*q - '0');
  if (digit > 9) return -1;
  // Six digits hold every 16-bit value, and cannot overflow: they are read first.
  unsigned v = digit;
  int left = 5;
  for (++q; left && (digit = unsigned(*q - '0')) <= 9; ++q, --left) v = v * 10 + digit;
  if (v > 32768) return -1;
  // Leading zeros can make a longer field a small value: the read goes on, to the
  // field's first 15 characters.
  if (!left) {
    for (; q - p < 15 && *q >= '0' && *q <= '9'; ++q) {
      v = v * 10 + unsigned(*q - '0');
      if (v > 32768) return -1;
    }
  }
  if (end) *end = q;
  // The field must end here, or be longer than what is read of it.
  if (q - p < 15 && *q && *q != ';' && *q != '\n') return -1;
  if (negative) v = -v;
  return int(v) > 32767 ? -1 : int(v);
}

bool stored(int row, int col) { return st.anyCell && cellStored(row, col); }

void store(ImpCell* cell, int row, int col) {
  putCell(cell, row, col);
  st.anyCell = true;
}

// The record a cell starts from: the stored one, else an empty one. One scratch
// record serves every cell: a fresh record would clear both of its texts whole.
ImpCell& startingRecord(int row, int col) {
  static ImpCell cell;
  ImpCellClear(&cell);
  if (stored(row, col)) getCell(&cell, row, col);
  return cell;
}

[[gnu::always_inline]] inline bool inLimits(int row, int col) {
  if (cellInGrid(row, col)) return true;
  warn(27882);
  return false;
}

// Whether the formula is in A1 notation. A formula filled down or across in R1C1
// notation is the same text cell after cell: the answer for the last text is kept.
bool looksA1(const char* formula) {
  static std::string lastText;
  static bool lastFileA1 = false, lastAnswer = false, known = false;
  if (known && lastFileA1 == st.fileA1 && lastText == formula) return lastAnswer;
  lastAnswer = sylkLooksA1(formula, st.fileA1);
  lastText = formula;
  lastFileA1 = st.fileA1;
  known = true;
  return lastAnswer;
}

// The fields of a cell record: the texts stay where they are in the record until
// the record is whole, and only the last value and formula are read.
struct CellFields {
  bool haveValue = false, quoted = false, boolean = false, prot = false, haveFormula = false, useShared = false;
  bool plainNumber = false;  // the last value is a number of characters that stand for themselves
  int sharedMark = 0;
  const char* value = nullptr;  // the last value field
  const char* formula = nullptr;  // the last formula field
};

// A formula's translation that ends the import, while its cell is written as it is
// read: the file is read again, and the end comes where the dump is written.
struct StreamStop {};
[[noreturn]] void stopStream(int, const char*) { throw StreamStop{}; }

// Writes the cell as it is read; false (nothing written) when it must wait for the
// end record, as its formula has a report to make or ends the import.
bool writeNow(const ImpCellView& cell, int row, int col) {
  if (!cell.valueLength && !cell.border) return true;
  struct Fatal {
    SheetsFatalFn kept = SheetsFatal;
    Fatal() { SheetsFatal = stopStream; }
    ~Fatal() { SheetsFatal = kept; }
  } fatal;
  bool held = false;
  try {
    Adumpcell(cell, row, col, &held);
  } catch (const StreamStop&) {
    held = true;
    er_pend = false;  // the translation did not come back to end its report
  }
  return !held;
}

ReadAgain cellrec(const char* p) {
  CellFields f;
  size_t numberLength = 0;  // of the last value, when it is a number
  // One pass over the record: each field is read where it starts, and the next one
  // is looked for from where that read stopped (never past the field's end, nor
  // between the two of a ";;").
  for (const char* semi; (semi = nextField(p)) && semi[1];) {
    const char* field = semi + 2;
    p = field;
    const char letter = semi[1];
    // The coordinates and the value are most of the fields: each is tested on its
    // own, as a jump over all the letters is mispredicted from field to field.
    if (letter == 'X') [[likely]] {
      st.col = fieldInt(field, &p);
      continue;
    }
    if (letter == 'Y') {
      st.row = fieldInt(field, &p);
      continue;
    }
    if (letter == 'K') [[likely]] {
      f.haveValue = true;
      f.value = field;
      f.plainNumber = false;
      if (*field == '"') {
        f.quoted = true;
      } else if ((*field == 'T' && !std::strncmp(field, "TRUE", 4)) ||
                 (*field == 'F' && !std::strncmp(field, "FALSE", 5))) {
        f.boolean = true;
      } else if (*field != '#') {
        // A number, up to a blank, the field's end or the line's.
        unsigned seen = 0;
        for (unsigned k; !((k = kStops[(unsigned char)*p]) & kNumberEnd); ++p) seen |= k;
        numberLength = std::min(size_t(p - field), size_t(CELL_TEXT_SIZE - 1));
        f.plainNumber = !(seen & kNotPlain);
      }
      continue;
    }
    switch (letter) {
      case 'P': f.prot = true; break;
      case 'E':
        f.haveFormula = true;
        f.formula = field;
        break;
      case 'R': st.srcRow = fieldInt(field, &p); break;
      case 'C': st.srcCol = fieldInt(field, &p); break;
      case 'S': f.useShared = true; break;
      case 'D': f.sharedMark = 1; break;
      case 'G': f.sharedMark = 2; break;
      // An array formula's matrix expression has no form in the dump the reader
      // writes: the cell keeps its value, and the line is named.
      case 'M': warn(27880); break;
      default: break;
    }
  }
  const int row = st.row, col = st.col;
  if (!inLimits(row, col)) return {};
  // A cell written as it is read comes after the last one, and takes nothing from
  // another.
  if (stream.on && (f.useShared || row < stream.lastRow || (row == stream.lastRow && col <= stream.lastCol)))
    return {linecount, false};
  // The texts read from the record (each at most CELL_TEXT_SIZE - 1 bytes).
  char quotedText[CELL_TEXT_SIZE], formula[CELL_TEXT_SIZE];
  const char* valueText = "";
  size_t valueLength = 0;
  if (f.haveValue) {
    const char* v = f.value;
    if (*v == '"') {
      // The text whole, its line breaks kept; "+" first gets the label mark.
      size_t n = 0;
      if (v[1] == '+') quotedText[n++] = '\'';
      n += fieldCopy(v + 1, quotedText + n, CELL_TEXT_SIZE - 2 - n);
      while (n && quotedText[n - 1] == ' ') --n;
      if (n && quotedText[n - 1] == '"') --n;
      valueText = quotedText;
      valueLength = n;
    } else if (*v == '#') {
      valueText = StateOfErrorValue(v);
      valueLength = std::strlen(valueText);
    } else if ((*v == 'T' && !std::strncmp(v, "TRUE", 4)) || (*v == 'F' && !std::strncmp(v, "FALSE", 5))) {
      valueText = *v == 'T' ? "1" : "0";
      valueLength = 1;
    } else {
      valueText = v;
      valueLength = numberLength;
    }
  }
  // The record the cell starts from: the stored one (copied, as the new record may go
  // over it), else an empty one.
  ImpCellView cell;
  if (!stream.on && stored(row, col)) cell = ImpCellViewOf(startingRecord(row, col));
  if (f.haveValue) {
    cell.value = valueText;
    cell.valueLength = valueLength;
    cell.valuePlain = f.plainNumber;
    cell.label = f.quoted;
  }
  if (f.boolean) cell.style = 0x100;
  if (f.prot) cell.prot = 1;
  // A date's number counts the leap day of 1900 that the dump's do not.
  static char dateText[40];
  if ((cell.style & 0x0F00) == 0x0800 && f.haveValue && !f.quoted && !f.boolean && *f.value != '#') {
    const double n = std::strtod(std::string(valueText, valueLength).c_str(), nullptr);
    if (n > 60) {
      cell.valueLength = size_t(std::to_chars(dateText, dateText + sizeof dateText, n - 1).ptr - dateText);
      cell.value = dateText;
      cell.valuePlain = true;
    }
  }
  std::string r1c1;
  if (f.haveFormula) {
    const size_t n = fieldCopy(f.formula, formula, CELL_TEXT_SIZE - 1);
    formula[n] = 0;
    if (!std::strcmp(formula, "+#REF!")) {
      cell.formulaLength = 0;
      cell.label = 1;
    } else if (formula[0] == '\'') {
      cell.value = formula + 1;
      cell.valueLength = n - 1;
      cell.valuePlain = false;
      cell.formulaLength = 0;
      cell.label = 1;
    } else if (std::memchr(formula, '\n', n) || (looksA1(formula) && !sylkA1ToR1C1(formula, col, row, &r1c1))) {
      // Nothing the dump can take: the cell keeps the value it came with.
      warn(27901);
      cell.formulaLength = 0;
    } else {
      if (r1c1.empty()) {
        cell.formula = formula;
        cell.formulaLength = n;
      } else {
        cell.formula = r1c1.data();
        cell.formulaLength = std::min(r1c1.size(), size_t(CELL_TEXT_SIZE - 1));
      }
      if (f.quoted) {
        cell.value = "0";
        cell.valueLength = 1;
        cell.valuePlain = true;
        cell.label = 0;
      }
    }
  }
  if (f.haveValue && *f.value == '#' && !f.haveFormula && !f.useShared) {
    // An error constant is a formula that gives it, of its kind, as the Excel import
    // writes one: the dump's value alone would load as no error at all.
    const int code = ErrorCodeOfValue(f.value);
    static char constant[16];
    std::snprintf(constant, sizeof constant, code == 42 ? "NA()" : "XLERR(%d)", code < 0 ? 36 : code);
    cell.formula = constant;
    cell.formulaLength = std::strlen(constant);
  }
  if (f.useShared && stored(st.srcRow, st.srcCol)) {
    static ImpCell source;
    getCell(&source, st.srcRow, st.srcCol);
    const ImpCellView shared = ImpCellViewOf(source);
    cell.formula = shared.formula;
    cell.formulaLength = shared.formulaLength;
    if (source.shared == 2 && !source.formula[0]) {
      cell.value = shared.value;
      cell.valueLength = shared.valueLength;
      cell.valuePlain = false;
    }
  }
  if (f.sharedMark) cell.shared = uint16_t(f.sharedMark);
  if (cell.label && cell.formulaLength) cell.label = 0;
  if (stream.on) {
    if (!writeNow(cell, row, col)) return {linecount, true};
    stream.lastRow = row;
    stream.lastCol = col;
  } else {
    putCellView(cell, row, col);
  }
  st.anyCell = true;
  if (col > st.highCol) st.highCol = col;
  if (row > st.highRow) st.highRow = row;
  return {};
}

// Bits of the next line's characters, found where it lies in the block read: its
// semicolons, its blanks and double quotes, and the characters that do not stand
// for themselves in a dump line (below a blank, from 128 on, a caret); false unless
// the block holds the line whole, at most 64 characters ended by a LF, with no
// escape character, CR or NUL.
struct LineBits {
  uint64_t semicolons = 0, blanksAndQuotes = 0, notPlain = 0;
  size_t length = 0;
};
bool lineBits(const char* text, size_t count, LineBits* b) {
  uint64_t ends = 0;
  size_t i = 0;
  for (; !ends && i < 64 && i < count; ++i) {
    const unsigned char c = (unsigned char)text[i];
    const uint64_t bit = uint64_t(1) << i;
    if (c == ';') b->semicolons |= bit;
    if (c == ' ' || c == '"') b->blanksAndQuotes |= bit;
    if (c < ' ' || c >= 128 || c == '^') b->notPlain |= bit;
    if (c == '\n' || c == '\r' || c == 0x1B || !c) ends |= bit;
  }
  if (!ends) return false;
  b->length = size_t(std::countr_zero(ends));
  if (b->length >= count || text[b->length] != '\n') return false;
  if (b->length < 64) b->semicolons &= (uint64_t(1) << b->length) - 1;
  return true;
}

// The bits of n characters from at (at + n at most 64).
inline uint64_t span(size_t at, size_t n) { return n ? (~uint64_t(0) >> (64 - n)) << at : 0; }

// A field of one to five digits as fieldInt reads it; -1 for any other.
inline int shortInt(const char* p, size_t n) {
  if (n - 1 >= 5) return -1;
  unsigned v = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned digit = unsigned(p[i] - '0');
    if (digit > 9) return -1;
    v = v * 10 + digit;
  }
  return v > 32767 ? -1 : int(v);
}

// What became of a record given to plainCell.
enum class Plain { kWritten, kNot, kReadAgain };

// The common cell record of a file written as it is read, a line in the block read:
// the cell's place, a number or a text, and a formula in R1C1 notation, each field
// whole (no escaped ";"), a text or formula the last field, for a cell inside the
// grid after the one written last. It is written straight away (kReadAgain when its
// formula must wait for the end record, as cellrec tells); kNot, with nothing
// changed, for any other record, which cellrec then reads.
Plain plainCell(const char* text, const LineBits& bits) {
  constexpr Plain kNot = Plain::kNot;
  const size_t length = bits.length;
  // The record's word is "C"; no field is empty before a ";" (";;" is an escaped
  // ";"), nor is the last one.
  if (!(bits.semicolons & 2) || (bits.semicolons & (bits.semicolons >> 1)) || (bits.semicolons >> (length - 1)))
    return kNot;
  int row = st.row, col = st.col;
  const char* value = nullptr;
  size_t valueLength = 0;
  const char* formula = nullptr;
  size_t formulaLength = 0;
  bool label = false, plain = true, haveValue = false;
  for (uint64_t semicolons = bits.semicolons; semicolons;) {
    const size_t at = size_t(std::countr_zero(semicolons));
    semicolons &= semicolons - 1;
    const size_t end = semicolons ? size_t(std::countr_zero(semicolons)) : length;
    const char* field = text + at + 2;
    const size_t n = end - at - 2;
    switch (text[at + 1]) {
      case 'X':
        if ((col = shortInt(field, n)) < 0) return kNot;
        break;
      case 'Y':
        if ((row = shortInt(field, n)) < 0) return kNot;
        break;
      case 'K':
        if (haveValue) return kNot;
        haveValue = true;
        value = field;
        valueLength = n;
        if (!((bits.blanksAndQuotes | bits.notPlain) & span(at + 2, n))) {
          // A number.
          if (*field == 'T' || *field == 'F' || *field == '#') return kNot;
        } else if (*field == '"') {
          // The text up to the record's end, its last blanks and closing quote left
          // out. A text beginning with "+" gets a mark in front.
          if (semicolons || field[1] == '+') return kNot;
          ++value;
          --valueLength;
          while (valueLength && value[valueLength - 1] == ' ') --valueLength;
          if (valueLength && value[valueLength - 1] == '"') --valueLength;
          label = true;
          plain = !(bits.notPlain & span(at + 3, valueLength));
        } else {
          return kNot;
        }
        break;
      case 'E':
        if (formula || semicolons || !n) return kNot;
        formula = field;
        formulaLength = n;
        break;
      default: return kNot;
    }
  }
  // A formula that is not R1C1 text as it stands goes through cellrec.
  if (formula && (label || *formula == '\'' || !std::strcmp(formula, "+#REF!") || looksA1(formula))) return kNot;
  if (!cellInGrid(row, col) || row < stream.lastRow || (row == stream.lastRow && col <= stream.lastCol)) return kNot;
  st.row = row;
  st.col = col;
  if (formula) {
    ImpCellView cell;
    cell.value = value;
    cell.valueLength = valueLength;
    cell.valuePlain = plain;
    cell.formula = formula;
    cell.formulaLength = formulaLength;
    if (!writeNow(cell, row, col)) return Plain::kReadAgain;
  } else if (valueLength) {
    AdumpValue(value, valueLength, plain, label, row, col);
  }
  stream.lastRow = row;
  stream.lastCol = col;
  st.anyCell = true;
  if (col > st.highCol) st.highCol = col;
  if (row > st.highRow) st.highRow = row;
  return Plain::kWritten;
}

// Whether the line after the one at text (of length bytes, count in the block)
// begins a cell record, as far as the block shows it: a text at the end of a
// record does not go on over it.
bool cellRecordAfter(const char* text, size_t length, size_t count) {
  return count >= length + 3 && text[length + 1] == 'C' && text[length + 2] == ';';
}

// The same for the line after the last one read.
bool cellRecordNext() {
  size_t count;
  const char* next = SheetImpLineAhead(&count);
  return count >= 2 && next[0] == 'C' && next[1] == ';';
}

void boundrec(const char* p) {
  int index, x = -1, y = -1, count = 0;
  bool other = false;
  while ((p = GetFldType(p, &index, REC_B)), index) {
    // D gives the used area again ("D0 0 rows columns", as Gnumeric writes it): the
    // X and Y fields are the bounds.
    if (index == 9) continue;
    ++count;
    if (index == 1) x = fieldInt(p);
    else if (index == 2) y = fieldInt(p);
    else other = true;
  }
  if (other || count != 2 || x < 0 || y < 0) {
    warn(27880);
    return;
  }
  Aboundsrec(0, 0, 0, 0, x, y);
  LastCol = x;
  LastRow = y;
  // A grid changed under cells already stored would move them.
  if (!st.anyCell) init_Cells(y, x);
  st.bounds = true;
}

void writeStyleAttrs(uint16_t style, uint32_t font, const unsigned char border[16], int row, int col) {
  if (!inLimits(row, col)) return;
  ImpCell& cell = startingRecord(row, col);
  cell.style = style;
  cell.font = font;
  std::memcpy(cell.border, border, 16);
  store(&cell, row, col);
}

void formrec(const char* p) {
  int index, wholeRow = -1, wholeCol = -1;
  bool haveStyle = false, haveAttrs = false;
  uint16_t style = 0;
  uint32_t font = 0;
  unsigned char border[16] = {};
  while ((p = GetFldType(p, &index, REC_F)), index) {
    switch (index) {
      case 1: st.col = fieldInt(p); break;
      case 2: st.row = fieldInt(p); break;
      case 6: wholeRow = fieldInt(p); break;
      case 7: wholeCol = fieldInt(p); break;
      case 8: getAttrs(p, &font, border); haveAttrs = true; break;
      case 11: {
        // A picture format given before or after the letter code sets the style.
        const uint16_t picture = style & 0x0F0F;
        getStyle(p, &style);
        if (picture) style = uint16_t((style & 0x70) | picture);
        haveStyle = true;
        break;
      }
      case 4: {
        // The picture format of a date or time names the style; another one leaves it.
        const int n = fieldInt(p);
        const int picture = n >= 0 && size_t(n) < st.pictures.size() ? SylkPictureStyle(st.pictures[size_t(n)]) : -1;
        if (picture >= 0) style = uint16_t((style & 0x70) | picture), haveStyle = true;
        break;
      }
      case 12: {
        uint16_t def = 0;
        const char* q = getStyle(p, &def);
        char width[16];
        imp::copyText(width, sizeof width, q, ";");
        Adefstyle(def);
        Astartview("A:");
        Adefcolwidth(std::atoi(width));
        st.viewPending = true;
        break;
      }
      case 15: {
        int first = 0, last = 0, width = 0;
        if (std::sscanf(p, "%d %d %d", &first, &last, &width) == 3 && first >= 1 && last >= first &&
            last <= SHEET_MAX_COLS)
          Asavecolwidth(first - 1, last - 1, width, 0);
        break;
      }
      default: break;
    }
  }
  if (!haveStyle && !haveAttrs) return;
  if (wholeRow >= 0) {
    if (wholeRow < 1 || wholeRow > SHEET_MAX_ROWS) return warn(27882);
    if (formats.rowStyle.size() < size_t(wholeRow)) {
      formats.rowStyle.resize(size_t(wholeRow), 0);
      formats.rowBorder.resize(size_t(wholeRow), {});
    }
    formats.rowStyle[size_t(wholeRow - 1)] = style;
    std::memcpy(formats.rowBorder[size_t(wholeRow - 1)].data(), border, 16);
  } else if (wholeCol >= 0) {
    if (wholeCol < 1 || wholeCol > SHEET_MAX_COLS) return warn(27882);
    formats.colStyle[size_t(wholeCol - 1)] = style;
    std::memcpy(formats.colBorder[size_t(wholeCol - 1)].data(), border, 16);
  } else {
    writeStyleAttrs(style, font, border, st.row, st.col);
  }
}

// A P record's picture format ("P;P" and the format, ";;" for a ";"); a font's P
// record is no format.
void picturerec(const char* p) {
  if (p[0] != ';' || p[1] != 'P') return;
  std::string picture;
  for (const char* q = p + 2; *q && *q != '\n'; ++q) {
    if (*q == ';' && q[1] != ';') break;
    picture += *q;
    if (*q == ';') ++q;
  }
  st.pictures.push_back(picture);
}

bool rangeOf(const char* text, ImpRange* range) {
  SyRef ref;
  if (!prsSYrange(text, &ref) || !ref.rowAbs1 || !ref.colAbs1) return false;
  auto zero = [](int v) { return int16_t(v > 0 ? v - 1 : v); };  // ChangeRngToZeroBased
  *range = ImpRange{zero(ref.col1), zero(ref.row1), 0, zero(ref.col2), zero(ref.row2), 0};
  return true;
}

// The range field: up to "," or ";"; a range list gives warning 27881.
bool rangeField(const char* p, ImpRange* range) {
  char text[200];
  const char* end = imp::copyText(text, sizeof text, p, ",;");
  if (*end == ',') {
    warn(27881);
    return false;
  }
  if (!rangeOf(text, range)) {
    warn(27880);
    return false;
  }
  return true;
}

void rangerec(const char* p) {
  int index;
  char name[128] = {};
  p = GetFldType(p, &index, REC_NN);
  if (index != 17) return warn(27880);
  imp::copyText(name, sizeof name, p, ";");
  p = GetFldType(p, &index, REC_NN);
  if (index != 5) return warn(27880);
  ImpRange range;
  if (!rangeField(p, &range)) return;
  char repaired[sizeof name + 3];
  BadTarnName(name, repaired);
  Arangerec(range, repaired);
}

void exrange(const char* p) {
  int index;
  char file[1100] = {}, name[128] = {};
  ImpRange range;
  bool haveRange = false;
  while ((p = GetFldType(p, &index, REC_NE)), index) {
    if (index == 18) imp::copyText(file, sizeof file, p, ";");
    else if (index == 19) imp::copyText(name, sizeof name, p, ";");
    else if (index == 5) {
      if (!rangeField(p, &range)) return;
      haveRange = true;
    } else {
      return warn(27880);
    }
  }
  if (!haveRange) return;
  char repaired[sizeof name + 3];
  BadTarnName(name, repaired);
  Ashadowrec(file, repaired, range);
}

// Whether the line begins a record: its word is one of the record words.
bool isRecordStart(std::string_view line) {
  static constexpr std::string_view kWords[] = {"C", "B", "E", "F", "ID", "NN", "NE", "NU", "W", "P", "O"};
  const std::string_view word = line.substr(0, line.find(';'));
  for (std::string_view w : kWords)
    if (word == w) return true;
  return false;
}

// The last field of a cell record as its lines are read: whether it is a value or
// formula holding a double quote (a string that may go on over a line break), and
// whether its quotes leave a string open.
struct LastField {
  char letter = 0;
  int quotes = 0;
  // Takes in the text from the position given (";;" inside a field is an escaped
  // ";", not the start of the next field).
  void scan(const std::string& line, size_t from) {
    const char* p = line.data() + from;
    const char* const end = line.data() + line.size();
    for (; p < end; ++p) {
      if (*p == '"') ++quotes;
      if (*p != ';') continue;
      if (p + 1 < end && p[1] == ';') {
        ++p;
        continue;
      }
      letter = p + 1 < end ? p[1] : 0;
      quotes = 0;
    }
  }
  bool string() const { return (letter == 'K' || letter == 'E') && quotes > 0; }
  bool open() const { return string() && quotes % 2; }
};

// Whether the next line goes on with the string at the end of the record: not a
// record; while the string is open any such line, once its quotes are closed only
// a line that the reader would not pass over (empty, or beginning with a blank).
bool continuesString(const LastField& last, std::string_view next) {
  if (!last.string() || isRecordStart(next)) return false;
  return last.open() || (!next.empty() && next[0] != ' ');
}

// The ID record: LibreOffice and the StarOffice line (P field "CALCOOO32" or
// "SCALC3") write their formulas in A1 notation.
void idrec(const char* p) {
  int index;
  while ((p = GetFldType(p, &index, 5)), index)
    if (index == 4) {
      char program[8];
      const std::string_view name(program, fieldCopy(p, program, sizeof program));
      st.fileA1 = name.starts_with("CALCOOO") || name.starts_with("SCALC");
    }
}

void DumpAllCells() {
  if (!st.bounds) Aboundsrec(0, 0, 0, 0, st.highCol, st.highRow);
  if (st.anyCell) {
    AbeginCells();
    ImpCellView cell;
    for (int row = 1; row <= st.highRow; ++row)
      for (int col = 1; col <= st.highCol; ++col) {
        // A cell never stored reads as an empty one, which is not written.
        if (!getCellView(&cell, row, col)) continue;
        if (cell.valueLength || cell.border) Adumpcell(cell, row, col);
      }
    AendCells();
  }
  endCell();
  Aclosefile();
}

}  // namespace

void SylkToPelluma(const char* file) {
  FILE* f = std::fopen(file, "r");
  if (!f) CannotOpenInput(27893, file);
  std::fseek(f, 0, SEEK_END);
  fileSize = std::ftell(f);
  std::rewind(f);
  SheetImpLineStart(f);
  st = SylkState{};
  linecount = 0;
  LastRow = LastCol = 0;
  stream = Stream{};
  const bool canStream = streamable(f);
  // An import that ends early leaves no cell line in the dump.
  struct Closer {
    FILE* f;
    ~Closer() {
      std::fclose(f);
      if (stream.on) takeBackStream(false);
    }
  } closer{f};
  std::string line, ahead;
  // The next line, read in place (or into ahead) and not yet taken, when peeked.
  bool peeked = false;
  const char* aheadText = nullptr;
  size_t aheadLength = 0;
  unsigned aheadMarks = 0;
  long lineAt = 0, aheadAt = 0;  // where each begins in the file
  auto peek = [&]() -> const char* {
    if (!peeked) {
      aheadAt = SheetImpLineOffset();
      if (SheetImpLineInPlace(f, &ahead, &aheadText, &aheadLength, &aheadMarks) == EOF && !aheadLength) return nullptr;
      peeked = true;
    }
    return aheadText;
  };
  // Takes back the cells written as they came and reads the file again from the
  // first of them, as a file whose cells go through the cache.
  auto readAgain = [&](const ReadAgain& again) {
    if (!takeBackStream(true)) EXIT(28678, nullptr);
    st = stream.start;
    linecount = stream.startLine;
    stream.quietThrough = again.warned ? again.line : again.line - 1;
    if (std::fseek(f, stream.inputAt, SEEK_SET) != 0) EXIT(27893, MessageWith(27893, file).c_str());
    SheetImpLineStart(f);
    peeked = false;
  };
  while (!st.ended) {
    // Most lines of a large file are cells written as they come: they are taken
    // where they lie in the block read, without a line read.
    if (stream.on && !peeked && !st.viewPending) {
      size_t count;
      char* ahead = SheetImpLineAhead(&count);
      LineBits bits;
      if (count >= 2 && ahead[0] == 'C' && ahead[1] == ';' && lineBits(ahead, count, &bits) &&
          (!(bits.blanksAndQuotes & span(0, bits.length)) || cellRecordAfter(ahead, bits.length, count))) {
        ahead[bits.length] = 0;
        ++linecount;
        const Plain plain = plainCell(ahead, bits);
        if (plain != Plain::kNot) {
          SheetImpLineSkip(bits.length + 1);
          if (plain == Plain::kReadAgain) readAgain({linecount, true});
          continue;
        }
        --linecount;
        ahead[bits.length] = '\n';
      }
    }
    // Most other lines are read and taken where they lie; a line that is changed (joined
    // to the next, or its escapes translated) goes into line first.
    const char* text;
    size_t length;
    unsigned marks;
    if (peeked) {
      peeked = false;
      lineAt = aheadAt;
      text = aheadText;
      length = aheadLength;
      marks = aheadMarks;
    } else if (lineAt = SheetImpLineOffset(), SheetImpLineInPlace(f, &line, &text, &length, &marks) == EOF &&
                                                   !length) {
      break;
    }
    // A text or formula with line breaks goes on over the lines that begin no record.
    int joined = 0;
    // Without a double quote the record holds no string that goes on, nor does it
    // before the next cell record.
    if (text[0] == 'C' && text[1] == ';' && (marks & SHEETIMP_QUOTE) && !cellRecordNext()) {
      if (text != line.c_str()) line.assign(text, length);
      LastField last;
      last.scan(line, 0);
      for (const char* more; (more = peek()) && continuesString(last, {more, aheadLength}); ++joined) {
        const size_t from = line.size();
        line += '\n';
        line.append(more, aheadLength);
        peeked = false;
        last.scan(line, from);
        marks |= aheadMarks & SHEETIMP_ESCAPE;
      }
      text = line.c_str();
    }
    if (marks & SHEETIMP_ESCAPE) {
      if (text != line.c_str()) line.assign(text, length);
      SYLKtranslate(line.data());
      line.resize(std::strlen(line.c_str()));
      text = line.c_str();
    }
    if (text[0] && text[0] != ' ') {
      ++linecount;
      // Most records are cells.
      int type = 1;
      const char* p = text[0] == 'C' && text[1] == ';' ? text + 1 : GetRecType(text, &type);
      if (type == 0) {
        warn(27879);
      } else {
        if (st.viewPending && type == 1) {
          Aviscol("A-ZZ");
          Avisrow("1-9999");
          Aendview("A:");
          st.viewPending = false;
        }
        // The first cell begins writing cells as they come, the dump's symbols line
        // before them. Without bounds, which the end record then gives before the
        // cells, the cells are held from the first.
        if (type == 1 && canStream && !stream.tried && !st.anyCell) {
          stream.tried = stream.on = true;
          stream.start = st;
          stream.startLine = linecount - 1;
          stream.inputAt = lineAt;
          std::fflush(OutFP);
          stream.mark = std::ftell(OutFP);
          AbeginCells();
          if (st.bounds) {
            lastrec(0);
          } else {
            AholdCells({});
            stream.held = stream.symbolsAtEnd = true;
          }
        }
        // Bounds and formats change the cells written so far; a name's line goes
        // before them. The end record ends them.
        if (stream.on && (type == 2 || type == 4 || ((type == 6 || type == 7) && !holdStream()))) {
          readAgain({linecount, false});
          continue;
        }
        switch (type) {
          case 1:
            if (const ReadAgain again = cellrec(p); again.line) {
              readAgain(again);
              continue;
            }
            break;
          case 2: boundrec(p); break;
          case 3:
            if (stream.on) {
              stream.on = false;
              if (stream.symbolsAtEnd) {
                lastrec(0);
                Aboundsrec(0, 0, 0, 0, st.highCol, st.highRow);
              }
              AendCells();
              endCell();
              Aclosefile();
            } else {
              lastrec(0);
              DumpAllCells();
            }
            st.ended = true;
            break;
          case 4: formrec(p); break;
          case 10: picturerec(p); break;
          case 5: idrec(p); break;
          case 6: rangerec(p); break;
          case 7: exrange(p); break;
          default: break;  // W, NU and O change nothing
        }
      }
    }
    linecount += joined;
  }
  // A file cut short: no cell of it is written.
  if (stream.on && !takeBackStream(false)) EXIT(28678, nullptr);
  if (!st.ended) EXIT(27900, MessageWith(27900, linecount).c_str());
}

}  // namespace imp
