// Reading a spreadsheet dump into a document. Nothing in the text is trusted: every
// line is bounded by the line layer, every field is checked before it is used, and
// a line that does not make sense is noted with its message instead of stored.
#include "dumpread.h"

#include "dumpobj.h"
#include "ssobj.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <optional>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "afileinfo.h"
#include "attrstr.h"
#include "dumpline.h"
#include "dumpstatus.h"
#include "ofutil.h"
#include "partload.h"
#include "entrysvc.h"
#include "rowcol.h"
#include "attrpool.h"
#include "calcvalue.h"
#include "cellput.h"
#include "comments.h"
#include "errcodes.h"
#include "formula.h"
#include "objtable.h"
#include "refparse.h"
#include "revfilt.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "typeface.h"
#include "kvvalue.h"

namespace {

constexpr uint64_t kNotANumberBits = 0xffa6c8e5ca2fcbacULL;
constexpr double kHugeValue = 1.000000001e306;
constexpr int kDateStyle = 8;
constexpr int kNoStyle = 255;
constexpr size_t kErrorTextMax = 1096;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

double notANumber() {
  double v;
  std::memcpy(&v, &kNotANumberBits, sizeof v);
  return v;
}

// A "**" line: the name in double quotes from the fourth character, the value from
// two characters after the closing quote.
void takeComment(SSX* ctx, const std::string& line) {
  if (line.size() < 4 || line[3] != '"') return;
  const size_t close = line.find('"', 4);
  if (close == std::string::npos) return;
  const std::string name = line.substr(4, close - 4);
  const std::string value = close + 2 <= line.size() ? line.substr(close + 2) : "";
  ssDoAddCommentLine(ctx, name.c_str(), value.c_str());
}

// A "*HOOK" line: the event is the first word after the keyword, the macro the rest
// of the line after the blanks that follow it.
void takeHook(SSX* ctx, const std::string& line) {
  size_t b = line.find_first_not_of(' ', std::strlen("*HOOK"));
  if (b == std::string::npos) return;
  const size_t e = std::min(line.find(' ', b), line.size());
  const size_t m = std::min(line.find_first_not_of(' ', e), line.size());
  SSAddHook(ctx, line.substr(b, e - b).c_str(), line.c_str() + m);
}

// Whether the line's first word is the word.
bool firstWordIs(const char* line, const char* word) {
  const size_t n = std::strlen(word);
  return std::strncmp(line, word, n) == 0 && static_cast<unsigned char>(line[n]) <= ' ';
}

// Skips an embedded document from the line after its header to its matching ender.
// The document is copied into the body as it stands, unfolded and unconverted, so it
// is read by physical lines: a long line of its own must not swallow its ender.
bool skipEmbedded(SSX* ctx) {
  constexpr int kEmbeddedLine = 4089;
  static char line[kEmbeddedLine + 1];
  int depth = 0;
  while (ss_fgets(&ssDumpReader().text, line, kEmbeddedLine) >= 0) {
    if (firstWordIs(line, "*BEGIN") || firstWordIs(line, "*START")) {
      ++depth;
    } else if (firstWordIs(line, "*END")) {
      if (depth == 0) return true;
      --depth;
    }
  }
  (void)ctx;
  return false;
}

// The embedded document of the object being read, from its header line to its
// matching ender, kept as it stands.
bool takeEmbedded(SSX* ctx, const std::string& header) {
  constexpr int kEmbeddedLine = 4089;
  static char line[kEmbeddedLine + 1];
  std::string text = header + "\n";
  int depth = 0;
  while (ss_fgets(&ssDumpReader().text, line, kEmbeddedLine) >= 0) {
    text += line;
    if (text.back() != '\n') text += '\n';
    if (firstWordIs(line, "*BEGIN") || firstWordIs(line, "*START")) {
      ++depth;
    } else if (firstWordIs(line, "*END")) {
      if (depth == 0) {
        ssObjLoadTakeEmbedded(ctx, text);
        return true;
      }
      --depth;
    }
  }
  return false;
}

// The document types an object keeps embedded in the sheet.
bool embeddedKept(int type) {
  switch (type) {
    case A_DOC_RIVAD: case A_DOC_GRAPHICS: case A_DOC_SPREADSHEETS: case A_DOC_RASTER: case A_DOC_EQUATIONS:
    case A_DOC_QUERYDATA: case A_DOC_BUILDER: case A_DOC_HEX:
      return true;
    default:
      return false;
  }
}

bool isDocEnder(const std::string& line) {
  char ender[A_HEADER_LINE_SIZE];
  AFileInfo info{};
  info.docType = A_DOC_SPREADSHEETS;
  AFileEnderFromInfo(&info, ender);
  const size_t n = std::strlen(ender);
  return line.compare(0, n, ender) == 0 && (line.size() == n || line[n] == ' ');
}

// The form every writer gives a cell, "A:B7": one or two sheet letters, ":", one or
// two column letters and the row number, read without the general parser. Anything
// else (named sheets, absolute marks, odd spacing) goes to ssPrsCell.
bool canonicalCell(const std::string& text, Rng* out) {
  size_t p = 0;
  auto letters = [&](int* value) {
    int n = 0, v = 0;
    while (p < text.size() && text[p] >= 'A' && text[p] <= 'Z' && n < 3) {
      v = v * 26 + (text[p] - 'A' + 1);
      ++p;
      ++n;
    }
    *value = v - 1;
    return n >= 1 && n <= 2;
  };
  int sheet = 0, col = 0;
  if (!letters(&sheet) || p >= text.size() || text[p] != ':') return false;
  ++p;
  if (!letters(&col) || p >= text.size() || text[p] < '1' || text[p] > '9') return false;
  long row = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9' || row > SS_LAST_ROW + 1) return false;
    row = row * 10 + (text[p] - '0');
  }
  if (sheet > SS_LAST_SHEET || col > SS_LAST_COL || row > SS_LAST_ROW + 1) return false;
  *out = Rng{int32_t(row - 1), int32_t(row - 1), int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
  return true;
}

// A coordinate of the cell form whose column or row lies past the sheet's last one
// ("A:AAA1", "A:A32768"): such a cell can never be stored.
bool beyondSheet(const std::string& text) {
  const size_t colon = text.find(':');
  size_t p = colon == std::string::npos ? 0 : colon + 1;
  long col = 0, row = 0;
  const size_t lettersAt = p;
  for (; p < text.size() && std::isalpha(static_cast<unsigned char>(text[p])); ++p)
    col = std::min(col * 26 + (std::toupper(static_cast<unsigned char>(text[p])) - 'A' + 1), 100000L);
  const size_t digitsAt = p;
  for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p)
    row = std::min(row * 10 + (text[p] - '0'), 100000L);
  if (p != text.size() || digitsAt == lettersAt || p == digitsAt) return false;
  return col - 1 > SS_LAST_COL || row - 1 > SS_LAST_ROW;
}

// The number a value text begins with, as strtod reads it; the plain decimal form
// the writer gives is read without the locale machinery.
double leadingNumber(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (r.ec == std::errc() && (r.ptr == end || *r.ptr == ' ')) return v;
  return std::strtod(text.c_str(), nullptr);
}

// The attribute table: line n defines dump index n.
int loadAttrTable(SSX* ctx) {
  SSDumpReader& r = ssDumpReader();
  r.dumpIndexMap.assign(1, 0);
  return ssLoadSection(ctx, "Attr Table End", [&](const std::string& entry) {
    int kind = 0;
    const int index = ssAttrDexFromAttrStr(ctx, entry, &kind, r.dumpIndexMap.size() == 1);
    r.dumpIndexMap.push_back(uint16_t(index));
  });
}

void do_line(SSX* ctx, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  int number = 0;
  if (ssTakeRevisionLine(ctx, line)) return;
  if (startsWith(line, "Problem: ")) {
    // Import programs report what they could not convert this way.
    if (!ctx->quiet) r.errors.push_back(line.substr(9, kErrorTextMax));
  } else if (line == "Date Numbers Standard") {
    r.dateNumbersStandard = true;
  } else if (std::sscanf(line.c_str(), "Formula: %d", &number) == 1) {
    const CellObj* c = CellPtr(ctx, r.lastFormulaCell);
    if (c && CellIsFormula(ctx, c->kind)) {
      r.formNumbers[number] = c->content;
    }
  } else if (line == "TYPEFACE TABLE") {
    loadFontFaces(ctx, &ctx->doc->faceTable);
  } else if (line == "Attr Table Start") {
    loadAttrTable(ctx);
  } else {
    ssLoadStatusLine(ctx, line);
  }
}

// One cell line, or a keyword line handed to do_line. False ends the load (a cell that
// could not be stored).
bool loadLine(SSX* ctx, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  SSCellLine cl;
  const int form = ssParseCellLine(ctx, line, &cl, false);
  // A cell past the last column or row cannot be stored, which ends the load there.
  if (form == SS_LINE_BEYOND) return false;
  if (form < 0) {
    NoteError(ctx, ssCellLineMessage(form), line);
    return true;
  }
  if (form == SS_LINE_KEYWORD) {
    do_line(ctx, line);
    return true;
  }
  const int kind = cl.kind, style = cl.style, attr = cl.attrIndex;
  const bool hasAttrs = cl.hasAttrs;
  const std::string& coordText = cl.coordText;
  const std::string& value = cl.value;
  const Coord at{cl.cell.row1, cl.cell.col1, cl.cell.sheet1};
  if (ctx->curWin) ctx->curWin->openCell = at;
  const char separator = cl.separator;
  // Every store takes the line's format; a cell that cannot be stored (beyond the
  // last row or column) ends the load.
  auto put = [&](int cellKind, double cellValue, uint32_t content, int arrayNum, int obsolete = 0) {
    const uint32_t id = AsciiLoadPutCell(ctx, &at, cellKind, cellValue, content, arrayNum, obsolete);
    if (CellObj* c = id ? CellPtr(ctx, id) : nullptr) c->attr = uint16_t(attr);
    return id;
  };
  auto putText = [&](const std::string& text) { return put(SS_KIND_TEXT, 0, mkshared(ctx, text.c_str()), 0); };
  // An attributes-only cell keeps nothing but its format, which lives in the row's
  // list of formatted empty cells; no cell is made for it.
  if (value.empty()) {
    addCellToRowList(ctx, nullptr, at.sheet, at.row, at.col, hasAttrs ? attr : 1);
    return true;
  }
  if (separator == ':') {
    if (kind == SS_KIND_TEXT || !hasAttrs) return putText(value) != 0;
    double v = leadingNumber(value);
    // Not-available and error constants are written with the codes formulas read
    // them as; they come back as those cells, not as numbers holding the codes.
    if (v == sSPLNA || v == sSPLERROR) return put(v == sSPLNA ? SS_KIND_NA : SS_KIND_ERROR, 0, 0, 0) != 0;
    if (!r.dateNumbersStandard && ssLoadStyleIsDate(ctx, style) && v > 59) v += 1;
    return put(SS_KIND_NUMBER, v, 0, 0) != 0;
  }
  // Formula lines: the value of the last calculation, two spaces, the formula.
  SSFormulaPart part;
  if (!ssSplitFormulaValue(value, &part)) {
    NoteError(ctx, "Missing formula", line);
    return true;
  }
  const bool textResult = part.quoted;
  std::string resultText = part.cached;
  double v = 0;
  bool unreadable = false;
  if (!textResult) {
    // A plain decimal number, the usual last value, is read without strtod's cost;
    // anything else as strtod reads it.
    char* end = resultText.data() + resultText.size();
    const auto plain = std::from_chars(resultText.data(), end, v);
    if (plain.ec != std::errc() || plain.ptr != end) v = std::strtod(resultText.c_str(), &end);
    double serial = 0;
    int dateStyle = 0;
    // In a date-styled cell a value with more after its number is a date text.
    if (end == resultText.c_str() ||
        (*end && ssLoadStyleIsDate(ctx, style) && !GetValidDate(ctx, resultText.c_str(), &serial, &dateStyle))) {
      v = notANumber();
      unreadable = true;
    } else if (*end && ssLoadStyleIsDate(ctx, style)) {
      v = serial;
    } else if (!r.dateNumbersStandard && ssLoadStyleIsDate(ctx, style) && v > 59) {
      // An older dump counts a date result as it counts a date constant, without
      // the leap day of 1900: both come back as the same day.
      v += 1;
    }
  }
  Rng arrayRange{};
  bool hasArray = false;
  if (!part.arrayText.empty()) {
    hasArray = ssPrsArea(ctx, part.arrayText.c_str(), &arrayRange, 0) != 0;
    // Old files wrote single cells as array ranges of their own.
    if (hasArray && r.revision < 4 && arrayRange.row1 == arrayRange.row2 && arrayRange.col1 == arrayRange.col2 &&
        arrayRange.sheet1 == arrayRange.sheet2)
      hasArray = false;
  }
  const std::string& formula = part.formula;
  if (r.valuesOnly) {
    // The last calculated value stands in for the formula.
    const uint32_t id = textResult || unreadable ? putText(resultText) : put(SS_KIND_NUMBER, v, 0, 0);
    if (id) r.lastFormulaCell = id;
    return id != 0;
  }
  // A new formula in a text cell's format, or with no format at all, is kept as the
  // text it is.
  if (separator == ';' && (kind == SS_KIND_TEXT || !hasAttrs)) return putText(formula) != 0;
  // Values beyond the codes' bound are not kept; this includes the marker of an
  // unreadable value and the not-computed marker, so such a formula starts from 0 and
  // is left to the recalculation.
  const bool notComputed = !textResult && std::fabs(v) > kHugeValue;
  if (notComputed) v = 0;
  uint32_t formId = 0;
  if (separator == '.') {
    // The formula an earlier line compiled, which is in the document's formula hash
    // already: the store below counts the cell as one more user of it.
    const long n = std::strtol(formula.c_str(), nullptr, 10);
    if (n >= INT32_MIN && n <= INT32_MAX)
      if (const auto it = r.formNumbers.find(int32_t(n)); it != r.formNumbers.end()) formId = it->second;
    if (!formId) {
      NoteError(ctx, "Formula Lost", line);
      return true;
    }
  } else if (!formula.empty() && (formula[0] == '+' || formula[0] == '=')) {
    std::vector<char> text(formula.begin(), formula.end());
    text.push_back('\0');
    int msg = 0, pos = 0;
    formId = GetExp(ctx, text.data(), at.col, at.row, at.sheet, &msg, &pos);
    if (!formId) {
      // The formula cannot be read back: the cell keeps the value it last had, so
      // the sheet shows what its file showed.
      r.lastFormulaCell = 0;
      NoteError(ctx, "Trouble with cell", coordText + ": " + formula);
      if (textResult || unreadable) return putText(resultText) != 0;
      return put(SS_KIND_NUMBER, v, 0, 0) != 0;
    }
  }
  if (!formId) return putText(formula) != 0;
  const int arrayNum = hasArray ? addArrayFormulaRange(ctx, &arrayRange) : 0;
  const uint32_t id = textResult ? put(SS_KIND_FORM_TEXT, double(mkshared(ctx, resultText.c_str())), formId,
                                       arrayNum > 0 ? arrayNum : 0)
                                 : put(SS_KIND_FORM_NUM, v, formId, arrayNum > 0 ? arrayNum : 0, notComputed);
  if (id) r.lastFormulaCell = id;
  return id != 0;
}

// The whole open file into out with one read; 0 or the system error.
int readWholeFile(FILE* file, std::string& out) {
  struct stat st{};
  if (fstat(fileno(file), &st) != 0) return ErrnoErr();
  out.assign(size_t(st.st_size > 0 ? st.st_size : 0), '\0');
  out.resize(std::fread(out.data(), 1, out.size(), file));
  return 0;
}

// The read buffer holds the text; its lines are read from the start.
void useReadText(SSDumpReader& r) {
  r.text = SSDumpText{};
  r.text.data = r.owned.data();
  r.text.length = r.owned.size();
}

// The header line of the text: 0 and the text's encoding when it is a current
// spreadsheet document; A_HDR_NEWER when it wants the revision filter; -1 when the
// text holds no line at all.
int checkHeader() {
  SSDumpReader& r = ssDumpReader();
  std::string line;
  if (ssNextDumpLine(&r.text, line) != 1) return -1;
  AFileInfo info{};
  const int status = AFileInfoFromHeader(line.c_str(), &info);
  if (status != 0 && status != A_HDR_NEWER) return status;
  if (info.docType != A_DOC_SPREADSHEETS) return A_HDR_NONE;
  r.text.encoding = info.encoding;
  return status;
}

// A document of another revision is read through the copy the revision filter makes
// of it (of a temporary file holding the text, when the text came from memory); the
// copy's text replaces the read buffer. A_HDR_NEWER when no filter converts it.
int readConvertedCopy(SSX* ctx, const char* path) {
  SSDumpReader& r = ssDumpReader();
  std::string source = path ? path : "";
  std::string temp;
  if (!path) {
    const char* dir = std::getenv("TMPDIR");
    temp = std::string(dir && *dir ? dir : "/tmp") + "/ssloadXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ErrnoErr();
    close(fd);
    const int status = SSWriteBufAsDoc(ctx, temp.c_str(), 0700, r.text.data, long(r.text.length));
    if (status != 0) {
      unlink(temp.c_str());
      return status;
    }
    source = temp;
  }
  std::string copy;
  bool made = false;
  int status = ssFilterToCurRev(source, copy, &made);
  if (status == 0 && !made) status = A_HDR_NEWER;
  if (status == 0) {
    FILE* in = std::fopen(copy.c_str(), "rb");
    std::string text;
    status = in ? readWholeFile(in, text) : ErrnoErr();
    if (in) std::fclose(in);
    unlink(copy.c_str());
    if (status == 0) {
      r.owned.swap(text);
      useReadText(r);
      status = checkHeader();
      // A copy that still wants converting is no document this reader can read.
      if (status == A_HDR_NEWER) status = A_HDR_NONE;
    }
  }
  if (!temp.empty()) unlink(temp.c_str());
  return status;
}

// Checks the header line of the text; 0 when it is a spreadsheet document, read
// through a converted copy when it is of another revision.
int ssVerifyFileForRead(SSX* ctx, const char* path) {
  const int status = checkHeader();
  return status == A_HDR_NEWER ? readConvertedCopy(ctx, path) : status;
}

}  // namespace

int ssFilterToCurRev(const std::string& path, std::string& copy, bool* made) {
  *made = false;
  copy = path;
  try {
    KvErrorCatcher catcher;
    *made = FSFilterDocToCurRev(path, copy) != 0 && copy != path;
  } catch (const KvException& e) {
    copy = path;
    return e.code ? e.code : A_HDR_NEWER;
  }
  return 0;
}

int ssAllocReadBuf(SSX*, FILE* file) {
  SSDumpReader& r = ssDumpReader();
  r.text = SSDumpText{};
  if (std::getenv("SS_NO_READ_FROM_BUFFER")) {
    r.text.stream = file;
    return 0;
  }
  if (const int status = readWholeFile(file, r.owned); status != 0) return status;
  useReadText(r);
  return 0;
}

void ssFreeReadBuf(SSX*) {
  SSDumpReader& r = ssDumpReader();
  r.text = SSDumpText{};
  r.owned.clear();
  r.owned.shrink_to_fit();
}

SSDumpReader& ssDumpReader() {
  static SSDumpReader reader;
  return reader;
}

void ssSetReadText(SSX*, const char* data, size_t length) {
  SSDumpReader& r = ssDumpReader();
  r.owned.clear();
  r.text = SSDumpText{};
  r.text.data = data;
  r.text.length = length;
}

const char* ssCellLineMessage(int code) {
  static constexpr const char* kMessages[] = {
      "Expected closing paren on style setting", "Unknown style", "Expected a space after the style spec",
      "Not a cell coordinate", "Coordinate not followed by a space",
  };
  const int i = -code - 1;
  return i >= 0 && i < int(std::size(kMessages)) ? kMessages[i] : "Trouble with cell";
}

int ssParseCellLine(SSX* ctx, const std::string& line, SSCellLine* out, bool match) {
  *out = SSCellLine{};
  size_t p = 0;
  if (!line.empty() && line[0] == 'P' && (line.size() < 2 || line[1] != 'r')) ++p;
  if (p < line.size() && line[p] == 'I') ++p;
  if (p < line.size() && line[p] == ' ') ++p;
  if (p < line.size() && line[p] == '(') {
    const size_t close = line.find(')', p + 1);
    if (close == std::string::npos) return -1;
    out->hasAttrs = true;
    SSDumpReader& r = ssDumpReader();
    // Runs of cell lines share their string: the last one is compared in place.
    if (r.lastCellAttrMatch == match && r.lastCellAttr.size() == close + 1 &&
        line.compare(0, close + 1, r.lastCellAttr) == 0) {
      out->attrIndex = r.lastCellIndex;
      out->kind = r.lastCellKind;
      out->style = r.lastCellStyle;
    } else {
      r.lastCellAttr.assign(line, 0, close + 1);
      out->attrIndex = ssAttrDexFromAttrStr(ctx, r.lastCellAttr, &out->kind, false, match);
      out->style = SS_GET_CELL_STYLE_DEX(ctx, out->attrIndex);
      r.lastCellAttrMatch = match;
      r.lastCellIndex = out->attrIndex;
      r.lastCellKind = out->kind;
      r.lastCellStyle = out->style;
    }
    if (out->style == 0) return -2;
    if (close + 1 >= line.size() || line[close + 1] != ' ') return -3;
    p = close + 2;
  }
  // A keyword line has none of the separators in its first seven characters
  // ("Page Width" is no protected cell).
  auto separator = [](char c) { return c == ':' || c == ';' || c == '.'; };
  size_t sep = std::string::npos;
  for (size_t i = p; i < p + 7 && i < line.size(); ++i)
    if (line[i] == '!' || separator(line[i])) {
      sep = i;
      break;
    }
  if (sep == std::string::npos) return SS_LINE_KEYWORD;
  if (line[sep] == '!') {
    size_t next = std::string::npos;
    for (size_t i = sep + 1; i <= p + 9 && i < line.size(); ++i)
      if (separator(line[i])) {
        next = i;
        break;
      }
    if (next == std::string::npos) return SS_LINE_KEYWORD;
    out->coordText.assign(line, p, next - p);
    out->coordText[sep - p] = ':';
    sep = next;
  } else {
    out->coordText.assign(line, p, sep - p);
  }
  out->separator = line[sep];
  if (!canonicalCell(out->coordText, &out->cell) &&
      (!ssPrsCell(ctx, out->coordText.c_str(), &out->cell, 0) || out->cell.row1 != out->cell.row2))
    return beyondSheet(out->coordText) ? SS_LINE_BEYOND : -4;
  // The sheets past the last user sheet are the document's own; no cell line names them.
  if (out->cell.sheet1 > SS_LAST_SHEET) return SS_LINE_BEYOND;
  if (sep + 1 >= line.size() || line[sep + 1] != ' ') return -5;
  out->value.assign(line, sep + 2);
  StripLinefeeds(out->value);
  return SS_LINE_CELL;
}

bool ssSplitFormulaValue(const std::string& value, SSFormulaPart* out) {
  *out = SSFormulaPart{};
  size_t q = 0;
  if (!value.empty() && value[0] == '"') {
    q = getEscapedStr(value, 0, out->cached);
    if (q == std::string::npos || q >= value.size()) return false;
    out->quoted = true;
  } else {
    q = value.find("  ");
    if (q == std::string::npos) return false;
    out->cached = value.substr(0, q);
  }
  while (q < value.size() && value[q] == ' ') ++q;
  if (q < value.size() && value[q] == '~') {
    const size_t close = value.find('~', q + 1);
    if (close != std::string::npos) out->arrayText = value.substr(q + 1, close - q - 1);
    q = close == std::string::npos ? value.size() : close + 1;
    while (q < value.size() && value[q] == ' ') ++q;
  }
  out->formula = value.substr(q);
  return true;
}

void StripLinefeeds(std::string& text) {
  // A physical line ends at its line feed, so a line feed inside a logical line is
  // the decoded escape of a line break that the text holds, and stays; carriage
  // returns are what remains of other systems' line ends.
  auto lineBreak = [](char c) { return c == '\r'; };
  if (std::any_of(text.begin(), text.end(), lineBreak))
    text.erase(std::remove_if(text.begin(), text.end(), lineBreak), text.end());
}

int loadColorMap(SSX* ctx, SSColorTable* table) {
  return ssLoadSection(ctx, "END COLORMAP", [&](const std::string& entry) { ssLoadColorDef(ctx, table, entry); });
}

int loadFontFaces(SSX* ctx, TypefaceTable* table) {
  // A full table refuses the rest of the names.
  return ssLoadSection(ctx, "END TYPEFACE TABLE",
                       [&](const std::string& name) { SSAddFontFace(ctx, table, name.c_str()); });
}

int ssLoadSection(SSX* ctx, const char* endLine, const std::function<void(const std::string&)>& take) {
  std::string line;
  while (getSSLine(ctx, line) == 1) {
    if (line == endLine) return 1;
    take(line);
  }
  return 0;
}

bool ssTakeRevisionLine(SSX*, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  double rev = 0;
  int length = 0;
  if (std::sscanf(line.c_str(), "Spreadsheet Dump Rev %lf Line Length %d", &rev, &length) != 2) return false;
  r.revision = rev;
  // A length below 2 could never fold; such a file folds nothing.
  r.text.lineLength = length >= 2 && length <= SS_DUMP_PHYSICAL_LINE ? length : SS_DUMP_LINE_LENGTH;
  return true;
}

int processAttrStr(SSX* ctx, const std::string& text, int base, int* kind) {
  return processAttrStr(ctx, text, base, kind, false);
}

int processAttrStr(SSX* ctx, const std::string& text, int base, int* kind, bool match) {
  size_t p = 0;
  if (p < text.size() && text[p] == '<') ++p;
  bool protect = false, hidden = false;
  if (p < text.size() && text[p] == 'P' && (p + 1 >= text.size() || text[p + 1] != 'r')) {
    protect = true;
    ++p;
  }
  if (p < text.size() && text[p] == 'I') {
    hidden = true;
    ++p;
  }
  if (p < text.size() && text[p] == ' ') ++p;
  if (p < text.size() && text[p] == '(') ++p;
  CellAttrs a{};
  size_t end = 0;
  ParseStyle(ctx, text, p, &end, ssDumpReader().revision, &a);
  if (match) {
    // Indexes of the source document's tables stand for the same names here.
    if (a.color != 255 && a.color < 253) a.color = getMatchingColorIndex(ctx, a.color);
    if (a.font.face != 255) a.font.face = uint8_t(getMatchingFaceIndex(ctx, a.font.face));
    for (BorderSide& side : a.borders.side)
      if (side.type && side.color < 253) side.color = uint8_t(getMatchingColorIndex(ctx, side.color));
    if (a.borders.shade.pattern) {
      if (a.borders.shade.fg < 253) a.borders.shade.fg = uint8_t(getMatchingColorIndex(ctx, a.borders.shade.fg));
      if (a.borders.shade.bg < 253) a.borders.shade.bg = uint8_t(getMatchingColorIndex(ctx, a.borders.shade.bg));
    }
  }
  *kind = a.cellKind == SS_KIND_TEXT ? SS_KIND_TEXT : SS_KIND_NUMBER;
  AttrSet set{};
  if (a.numStyle != 255 || a.precision != 255) {
    set.style = StyleRecord{uint8_t(a.numStyle), uint8_t(a.precision), 0, 0};
    set.given |= ASET_STYLE;
  }
  if (ssHasAttrs(ctx, &a)) {
    set.font = a.font;
    set.given |= ASET_FONT;
  }
  if (a.color != 255) {
    set.color = uint8_t(a.color);
    set.given |= ASET_COLOR;
  }
  if (a.hAlign != 7 || a.vAlign != 7 || a.wrap != 3) {
    set.align = uint8_t((a.vAlign & 7) | (a.hAlign & 7) << 3 | (a.wrap & 3) << 6);
    set.given |= ASET_ALIGN;
  }
  if (protect) {
    set.settings |= 1 << 6;
    set.given |= ASET_PROT;
  }
  if (hidden) {
    set.settings |= 1 << 4;
    set.given |= ASET_VISIB;
  }
  bool anyBorder = a.borders.shade.pattern != 0;
  for (const BorderSide& side : a.borders.side) anyBorder = anyBorder || side.type != 0;
  if (anyBorder) {
    set.border = a.borders;
    // Parts that are absent read as nothing, as a format without them holds.
    for (BorderSide& side : set.border.side)
      if (side.type == 0) side = BorderSide{};
    if (set.border.shade.pattern == 0) set.border.shade = ShadeRecord{};
    set.given |= ASET_BORDER;
  }
  if (!set.given) return base;
  return ssMergedAttrDex(ctx, &set, base);
}

int ssAttrDexFromAttrStr(SSX* ctx, const std::string& text, int* kind, bool firstLine) {
  return ssAttrDexFromAttrStr(ctx, text, kind, firstLine, false);
}

int ssAttrDexFromAttrStr(SSX* ctx, const std::string& text, int* kind, bool firstLine, bool match) {
  // Matched strings resolve differently and are kept apart; so is the table's first
  // line, which lands on the document default.
  SSDumpReader& r = ssDumpReader();
  std::string key;
  key.reserve(text.size() + 2);
  key += match ? 'm' : 'p';
  key += firstLine ? '1' : '0';
  key += text;
  if (key == r.lastAttrKey) {
    *kind = r.lastAttr.kind;
    return r.lastAttr.index;
  }
  SSDumpReader::AttrEntry& e = r.attrCache[key];
  if (e.index == 65535) {
    int k = 0;
    const int index = processAttrStr(ctx, text, firstLine ? 1 : 0, &k, match);
    e.index = uint16_t(index < 0 || index > 65534 ? 0 : index);
    e.kind = uint16_t(k);
  }
  r.lastAttrKey = std::move(key);
  r.lastAttr = e;
  *kind = e.kind;
  return e.index;
}

int ssDumpIndexToAttr(SSX*, long dumpIndex) {
  const auto& map = ssDumpReader().dumpIndexMap;
  if (dumpIndex < 0 || size_t(dumpIndex) >= map.size()) return -1;
  return map[size_t(dumpIndex)];
}

void initAttrStrHash(SSX*) {
  SSDumpReader& r = ssDumpReader();
  r.attrCache.clear();
  r.lastAttrKey.clear();
  r.lastCellAttr.clear();
  r.dumpIndexMap.assign(1, 0);
}

void freeAttrStrHash(SSX* ctx) {
  initAttrStrHash(ctx);
  ssDumpReader().attrCache.rehash(0);
}

bool ssLoadStyleIsDate(SSX* ctx, int style) {
  return style == kDateStyle || (style == kNoStyle && SS_GET_DEF_NUM_STYLE(ctx) == kDateStyle);
}

void NoteError(SSX* ctx, const char* message, const std::string& line) {
  if (ctx->quiet) return;
  std::string text = std::string(message) + ": " + line;
  if (text.size() > kErrorTextMax) text.resize(kErrorTextMax);
  ssDumpReader().errors.push_back(std::move(text));
}

// The load's errors go to the error log: the user's cells are the file's alone.
int LoadErrors(SSX*) {
  for (const std::string& e : ssDumpReader().errors) ACerrlog(e.c_str());
  return 0;
}

int docIsRev3(SSX*, const char* text) {
  if (!text || text[0] != '*') return 0;
  AFileInfo info{};
  const int status = AFileInfoFromHeader(text, &info);
  return (status == 0 || status == A_HDR_NEWER) && info.docType == A_DOC_SPREADSHEETS ? 1 : 0;
}

int wasNativeCorvexSSDoc(SSX*, const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  return dot && std::strcmp(dot + 1, "ks") == 0 ? 1 : 0;
}

long getFileSize(const char* path) {
  struct stat st{};
  return path && stat(path, &st) == 0 ? long(st.st_size) : -1;
}

void ssFixRevisionComments(SSX* ctx) {
  const double rev = ssDumpReader().revision;
  if (rev >= 4.5) return;
  ssDoAddCommentLine(ctx, "Creator", "Unknown");
  ssDoAddCommentLine(ctx, "Creation Date", "Unknown");
  char version[64];
  std::snprintf(version, sizeof version, "%g (%s)", rev, "0");
  ssDoAddCommentLine(ctx, "Creation Version", version);
}

int getSSLine(SSX* ctx, std::string& out) {
  SSDumpReader& r = ssDumpReader();
  while (ssNextDumpLine(&r.text, out) == 1) {
    if (out.empty() || out[0] != '*') return 1;
    if (startsWith(out, "**")) {
      // A pasted text's comments describe its source, not the document it lands in.
      if (!ctx->partialLoad) takeComment(ctx, out);
      continue;
    }
    if (startsWith(out, "*HOOK")) {
      if (!ctx->partialLoad) takeHook(ctx, out);
      continue;
    }
    AFileInfo info{};
    const int status = AFileInfoFromHeader(out.c_str(), &info);
    if (status == 0 || status == A_HDR_NEWER) {
      if (ssObjLoadCurrent() && embeddedKept(info.docType)) {
        if (!takeEmbedded(ctx, out)) return 2;
      } else if (!skipEmbedded(ctx)) {
        return 2;
      }
      continue;
    }
    if (isDocEnder(out)) return 2;
  }
  return 2;
}

int LoadPellum(SSX* ctx, const char* path, int rev2, int, int valuesOnly) {
  SSDumpReader& r = ssDumpReader();
  // Revision-2 documents have no header and are not read here.
  if (rev2) {
    SSBellMsg(ctx, 1, path, nullptr);
    return 1;
  }
  FILE* file = nullptr;
  if (path) {
    file = std::fopen(path, "rb");
    if (!file) {
      const int status = ErrnoErr();
      SSBellMsg(ctx, status, path, nullptr);
      return status;
    }
    if (const int status = ssAllocReadBuf(ctx, file); status != 0) {
      std::fclose(file);
      SSBellMsg(ctx, status, path, nullptr);
      return status;
    }
  }
  r.revision = 5.0;
  r.dateNumbersStandard = false;
  r.valuesOnly = valuesOnly != 0;
  r.errors.clear();
  r.formNumbers.clear();
  r.lastAttrKey.clear();
  initAttrStrHash(ctx);
  r.dumpIndexMap.assign(1, 0);
  r.rowTargetSheet = r.rowTargetRow = -1;
  r.lastFormulaCell = 0;
  r.text.lineLength = SS_DUMP_LINE_LENGTH;
  // The file's forms are English whatever the document uses (separators, decimal
  // and thousands characters, comment character, vocabulary); the loading mark lets
  // a line name any sheet, whether it exists yet or not.
  std::optional<SSFileForms> forms(std::in_place, ctx);
  const int32_t savedLoading = ctx->loadingDoc;
  ctx->loadingDoc = 1;
  int status = ssVerifyFileForRead(ctx, path);
  if (status == 0) {
    std::string line;
    ssStatusLoadStart(ctx);
    while (getSSLine(ctx, line) == 1) {
      if (line.empty() || line[0] == ' ') continue;
      if (!loadLine(ctx, line)) break;
    }
    ssStatusLoadEnd(ctx, !r.errors.empty());
    // The document's own symbols come back, with the currency the file gave.
    if (NumberSymbols* own = forms->documentSymbols(); own && ctx->symbols && ctx->symbols != own)
      std::memcpy(own->bytes + NUMSYM_CUR_PLACE, ctx->symbols->bytes + NUMSYM_CUR_PLACE,
                  NUMSYM_CUR_SETTING - NUMSYM_CUR_PLACE);
    forms.reset();
    ssFixRevisionComments(ctx);
    SSInitObjects(ctx);
    // The document is as its file has it.
    LoadErrors(ctx);
    LoadAddBackPtrs(ctx);
    quickTagOutputCells(ctx);
    ctx->doc->modified = 0;
  }
  forms.reset();
  ctx->loadingDoc = savedLoading;
  if (file) std::fclose(file);
  ssFreeReadBuf(ctx);
  freeAttrStrHash(ctx);
  if (status != 0) SSBellMsg(ctx, status, path, nullptr);
  return status;
}
