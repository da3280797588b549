// Reading a spreadsheet dump into a document. Nothing in the text is trusted: every
// line is bounded by the line layer, every field is checked before it is used, and
// a line that does not make sense is noted with its message instead of stored.
#include "dumpread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "afileinfo.h"
#include "attrpool.h"
#include "cellput.h"
#include "comments.h"
#include "errcodes.h"
#include "formula.h"
#include "objtable.h"
#include "refparse.h"
#include "shared.h"
#include "sheetstore.h"
#include "typeface.h"

namespace {

constexpr uint64_t kNotANumberBits = 0xffa6c8e5ca2fcbacULL;
constexpr double kHugeValue = 1.000000001e306;
constexpr int kDateStyle = 8;
constexpr int kNoStyle = 255;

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

// Skips an embedded document from the line after its header to its matching ender.
bool skipEmbedded(SSX* ctx) {
  int depth = 0;
  std::string line;
  while (ssNextDumpLine(&ssDumpReader().text, line) == 1) {
    if (startsWith(line, "*BEGIN") || startsWith(line, "*START")) {
      ++depth;
    } else if (startsWith(line, "*END")) {
      if (depth == 0) return true;
      --depth;
    }
  }
  (void)ctx;
  return false;
}

bool isDocEnder(const std::string& line) {
  char ender[A_HEADER_LINE_SIZE];
  AFileInfo info{};
  info.docType = A_DOC_SPREADSHEETS;
  AFileEnderFromInfo(&info, ender);
  const size_t n = std::strlen(ender);
  return line.compare(0, n, ender) == 0 && (line.size() == n || line[n] == ' ');
}

// Sections read line by line to their end line: 1 at the end line, 0 at the end of
// the text.
template <typename Take>
int loadSection(SSX* ctx, const char* endLine, Take take) {
  std::string line;
  while (getSSLine(ctx, line) == 1) {
    if (line == endLine) return 1;
    take(line);
  }
  return 0;
}

bool styleIsDate(SSX* ctx, int style) {
  return style == kDateStyle || (style == kNoStyle && SS_GET_DEF_NUM_STYLE(ctx) == kDateStyle);
}

// The label prefixes that mark an attribute string's cell as text.
bool marksText(char c) { return c == '\'' || c == '"' || c == '^' || c == '\\'; }

void doLine(SSX* ctx, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  double rev = 0;
  int length = 0, number = 0;
  if (std::sscanf(line.c_str(), "Spreadsheet Dump Rev %lf Line Length %d", &rev, &length) == 2) {
    r.revision = rev;
    // A length below 2 could never fold; such a file folds nothing.
    r.text.lineLength = length >= 2 ? length : SS_DUMP_LINE_LENGTH;
  } else if (line == "Date Numbers Standard") {
    r.dateNumbersStandard = true;
  } else if (std::sscanf(line.c_str(), "Formula: %d", &number) == 1) {
    const CellObj* c = CellPtr(ctx, r.lastFormulaCell);
    if (c && CellIsFormula(ctx, c->kind)) {
      r.formNumbers.push_back(number);
      r.formIds.push_back(c->content);
    }
  } else if (line == "TYPEFACE TABLE") {
    // A full table refuses the rest of the names.
    loadSection(ctx, "END TYPEFACE TABLE", [&](const std::string& name) {
      SSAddFontFace(ctx, &ctx->doc->faceTable, name.c_str());
    });
  } else if (line == "Attr Table Start") {
    loadSection(ctx, "Attr Table End", [&](const std::string& entry) { r.attrTable.push_back(entry); });
  }
}

// One cell line, or a keyword line handed to doLine. False ends the load (a cell that
// could not be stored).
bool loadLine(SSX* ctx, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  size_t p = 0;
  if (line[0] == 'P' && (line.size() < 2 || line[1] != 'r')) ++p;
  if (p < line.size() && line[p] == 'I') ++p;
  if (p < line.size() && line[p] == ' ') ++p;
  int kind = SS_KIND_NUMBER;
  const int style = kNoStyle;
  bool hasAttrs = false;
  if (p < line.size() && line[p] == '(') {
    const size_t close = line.find(')', p + 1);
    if (close == std::string::npos) {
      NoteError(ctx, "Expected closing paren on style setting", line);
      return true;
    }
    hasAttrs = true;
    if (p + 1 < close && marksText(line[p + 1])) kind = SS_KIND_TEXT;
    if (close + 1 >= line.size() || line[close + 1] != ' ') {
      NoteError(ctx, "Expected a space after the style spec", line);
      return true;
    }
    p = close + 2;
  }
  size_t sep = std::string::npos;
  for (size_t i = p; i < p + 7 && i < line.size(); ++i)
    if (std::strchr("!.:;", line[i])) {
      sep = i;
      break;
    }
  if (sep == std::string::npos) {
    doLine(ctx, line);
    return true;
  }
  std::string coordText;
  if (line[sep] == '!') {
    size_t next = std::string::npos;
    for (size_t i = sep + 1; i <= p + 9 && i < line.size(); ++i)
      if (std::strchr(":;.", line[i])) {
        next = i;
        break;
      }
    if (next == std::string::npos) {
      doLine(ctx, line);
      return true;
    }
    coordText = line.substr(p, next - p);
    coordText[sep - p] = ':';
    sep = next;
  } else {
    coordText = line.substr(p, sep - p);
  }
  Rng cell{};
  if (!ssPrsCell(ctx, coordText.c_str(), &cell, 0) || cell.row1 != cell.row2) {
    NoteError(ctx, "Not a cell coordinate", line);
    return true;
  }
  if (sep + 1 >= line.size() || line[sep + 1] != ' ') {
    NoteError(ctx, "Coordinate not followed by a space", line);
    return true;
  }
  std::string value = line.substr(sep + 2);
  value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }),
              value.end());
  const Coord at{cell.row1, cell.col1, cell.sheet1};
  if (ctx->curWin) ctx->curWin->openCell = at;
  const char separator = line[sep];
  uint32_t id = 0;
  // An attributes-only cell keeps nothing but its format, which lives in the row's
  // list of formatted empty cells; no cell is made for it.
  if (value.empty()) return true;
  if (separator == ':') {
    if (kind == SS_KIND_TEXT || !hasAttrs) {
      id = AsciiLoadPutCell(ctx, &at, SS_KIND_TEXT, 0, mkshared(ctx, value.c_str()), 0, 0);
    } else {
      double v = std::strtod(value.c_str(), nullptr);
      if (!r.dateNumbersStandard && styleIsDate(ctx, style) && v > 59) v += 1;
      id = AsciiLoadPutCell(ctx, &at, SS_KIND_NUMBER, v, 0, 0, 0);
    }
    return id != 0;
  }
  // Formula lines: the value of the last calculation, two spaces, the formula.
  size_t q = 0;
  double v = 0;
  std::string resultText;
  bool textResult = false, unreadable = false;
  if (value[0] == '"') {
    q = getEscapedStr(value, 0, resultText);
    if (q == std::string::npos || q >= value.size()) {
      NoteError(ctx, "Missing formula", line);
      return true;
    }
    textResult = true;
  } else {
    q = value.find("  ");
    if (q == std::string::npos) {
      NoteError(ctx, "Missing formula", line);
      return true;
    }
    const std::string num = value.substr(0, q);
    char* end = nullptr;
    v = std::strtod(num.c_str(), &end);
    if (end == num.c_str()) {
      v = notANumber();
      unreadable = true;
    }
  }
  while (q < value.size() && value[q] == ' ') ++q;
  if (q < value.size() && value[q] == '~') {
    const size_t close = value.find('~', q + 1);
    q = close == std::string::npos ? value.size() : close + 1;
    while (q < value.size() && value[q] == ' ') ++q;
  }
  const std::string formula = value.substr(q);
  if (r.valuesOnly) {
    // The last calculated value stands in for the formula.
    if (textResult || unreadable)
      id = AsciiLoadPutCell(ctx, &at, SS_KIND_TEXT, 0,
                            mkshared(ctx, textResult ? resultText.c_str() : value.substr(0, value.find("  ")).c_str()), 0, 0);
    else
      id = AsciiLoadPutCell(ctx, &at, SS_KIND_NUMBER, v, 0, 0, 0);
    if (id) r.lastFormulaCell = id;
    return id != 0;
  }
  if (std::fabs(v) > kHugeValue) v = 0;
  uint32_t formId = 0;
  if (separator == '.') {
    const long n = std::strtol(formula.c_str(), nullptr, 10);
    for (size_t i = 0; i < r.formNumbers.size() && !formId; ++i)
      if (r.formNumbers[i] == n) formId = r.formIds[i];
    if (!formId) {
      NoteError(ctx, "Formula Lost", line);
      return true;
    }
    shareform(ctx, formId);
  } else if (!formula.empty() && (formula[0] == '+' || formula[0] == '=')) {
    std::vector<char> text(formula.begin(), formula.end());
    text.push_back('\0');
    int msg = 0, pos = 0;
    formId = GetExp(ctx, text.data(), at.col, at.row, at.sheet, &msg, &pos);
    if (!formId) {
      r.lastFormulaCell = 0;
      NoteError(ctx, "Trouble with cell", coordText);
    }
  }
  if (!formId) {
    id = AsciiLoadPutCell(ctx, &at, SS_KIND_TEXT, 0, mkshared(ctx, formula.c_str()), 0, 0);
    return id != 0;
  }
  if (textResult) {
    id = AsciiLoadPutCell(ctx, &at, SS_KIND_FORM_TEXT, double(mkshared(ctx, resultText.c_str())), formId, 0, 0);
  } else {
    id = AsciiLoadPutCell(ctx, &at, SS_KIND_FORM_NUM, v, formId, 0, 0);
  }
  if (id) r.lastFormulaCell = id;
  return id != 0;
}

// Checks the header line of the text; 0 when it is a spreadsheet document.
int ssVerifyFileForRead(SSX*) {
  SSDumpReader& r = ssDumpReader();
  std::string line;
  if (ssNextDumpLine(&r.text, line) != 1) return A_HDR_NONE;
  AFileInfo info{};
  const int status = AFileInfoFromHeader(line.c_str(), &info);
  if (status != 0 && status != A_HDR_NEWER) return status;
  if (info.docType != A_DOC_SPREADSHEETS) return A_HDR_NONE;
  r.text.encoding = info.encoding;
  return 0;
}

}  // namespace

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

void NoteError(SSX*, const char* message, const std::string& line) {
  ssDumpReader().errors.push_back(std::string(message) + ": " + line);
}

int getSSLine(SSX* ctx, std::string& out) {
  SSDumpReader& r = ssDumpReader();
  while (ssNextDumpLine(&r.text, out) == 1) {
    if (out.empty() || out[0] != '*') return 1;
    if (startsWith(out, "**")) {
      takeComment(ctx, out);
      continue;
    }
    if (startsWith(out, "*HOOK")) continue;
    AFileInfo info{};
    const int status = AFileInfoFromHeader(out.c_str(), &info);
    if (status == 0 || status == A_HDR_NEWER) {
      if (!skipEmbedded(ctx)) return 2;
      continue;
    }
    if (isDocEnder(out)) return 2;
  }
  return 2;
}

int LoadPellum(SSX* ctx, const char* path, int rev2, int, int valuesOnly) {
  SSDumpReader& r = ssDumpReader();
  if (rev2) return 1;
  FILE* file = nullptr;
  if (path) {
    file = std::fopen(path, "rb");
    if (!file) return ErrnoErr();
    r.text = SSDumpText{};
    if (std::getenv("SS_NO_READ_FROM_BUFFER")) {
      r.text.stream = file;
    } else {
      struct stat st{};
      if (fstat(fileno(file), &st) != 0) {
        std::fclose(file);
        return ErrnoErr();
      }
      r.owned.assign(size_t(st.st_size > 0 ? st.st_size : 0), '\0');
      const size_t got = std::fread(r.owned.data(), 1, r.owned.size(), file);
      r.owned.resize(got);
      r.text.data = r.owned.data();
      r.text.length = r.owned.size();
    }
  }
  r.revision = 5.0;
  r.dateNumbersStandard = false;
  r.valuesOnly = valuesOnly != 0;
  r.errors.clear();
  r.formNumbers.clear();
  r.formIds.clear();
  r.attrTable.clear();
  r.lastFormulaCell = 0;
  r.text.lineLength = SS_DUMP_LINE_LENGTH;
  // Both marks make the formula and reference code take English forms and any
  // sheet a line names, whether it exists yet or not.
  const int32_t savedFile = ctx->fileFlag, savedLoading = ctx->loadingDoc;
  ctx->fileFlag = 1;
  ctx->loadingDoc = 1;
  // Formulas travel with the English argument separator whatever the document uses.
  const auto savedArgSep = ctx->argSep;
  ctx->argSep = ',';
  int status = ssVerifyFileForRead(ctx);
  if (status == 0) {
    std::string line;
    while (getSSLine(ctx, line) == 1) {
      if (line.empty() || line[0] == ' ') continue;
      if (!loadLine(ctx, line)) break;
    }
    LoadAddBackPtrs(ctx);
  }
  ctx->argSep = savedArgSep;
  ctx->fileFlag = savedFile;
  ctx->loadingDoc = savedLoading;
  if (file) std::fclose(file);
  r.text = SSDumpText{};
  r.owned.clear();
  r.owned.shrink_to_fit();
  return status;
}
