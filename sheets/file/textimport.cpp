#include "textimport.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "datefuncs.h"
#include "kvvalue.h"
#include "objtable.h"
#include "refparse.h"
#include "sshost.h"
#include "uifiles.h"
#include "uisvc.h"
#include "undo.h"
#include "xlt.h"

int16_t SSAsciiDelimiter = 32;

namespace {

constexpr int kMaxRow = 32766;
constexpr int kMaxCol = 701;
constexpr int kMessageUnreadable = 20567;
constexpr size_t kLineBytes = 1096;       // 1,095 characters and the end
constexpr size_t kDelimitedBytes = 16384;  // 16,383 in delimited mode
constexpr size_t kTokenMax = 4095;
constexpr size_t kJoinedWordMax = 79;
constexpr size_t kTextFieldMax = 2046;

int Setting(int code) {
  const char* text = GetProfileByCode(code);
  return text && *text ? std::atoi(text) : 0;
}

bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void Put(SSX* ctx, int row, int col, const char* text) {
  ctx->curWin->openCell = Coord{row, int16_t(col), 0};
  LoadCell(ctx, text);
}

// Removes white space at both ends in place.
void TrimWhite(std::string* s) {
  size_t a = 0, b = s->size();
  while (a < b && IsWhite(static_cast<unsigned char>((*s)[a]))) ++a;
  while (b > a && IsWhite(static_cast<unsigned char>((*s)[b - 1]))) --b;
  *s = s->substr(a, b - a);
}

bool OverObjectLimit(SSX* ctx) { return objNumObjs(ctx) > PUT_OBJECT_LIMIT; }

// Where a record's scan stands: whether it ends inside a quoted field that opened
// at the start of its field. Lines are added as they are read and scanned once.
struct OpenFieldScan {
  size_t pos = 0;          // scanned up to here
  size_t fieldStart = 0;   // where the field being scanned began
  bool quoted = false;
};

// A data-file record as ReadDataFile splits it with the quote setting: each field
// begins unquoted, a double quote switches the quoted state, a delimiter outside
// it ends the field (blanks after it skipped for codes 1 and 127). Open when the
// last field begins with a double quote and is still quoted.
bool QuotedFieldOpen(SSX* ctx, const std::string& line, int code, OpenFieldScan* s) {
  for (; s->pos < line.size(); ++s->pos) {
    const unsigned char c = static_cast<unsigned char>(line[s->pos]);
    if (!s->quoted && isdelimiter(ctx, c)) {
      s->fieldStart = s->pos + 1;
      if (code == 1 || code == 127)
        while (s->fieldStart < line.size() && (line[s->fieldStart] == ' ' || line[s->fieldStart] == '\t'))
          ++s->fieldStart;
      s->pos = s->fieldStart - 1;
      continue;
    }
    if (c == '"') s->quoted = !s->quoted;
  }
  size_t first = s->fieldStart;
  while (first < line.size() && IsWhite(static_cast<unsigned char>(line[first]))) ++first;
  return s->quoted && first < line.size() && line[first] == '"';
}

// A delimited-import record: each qualifier switches the quoted state (from the
// state the record began with), a delimiter outside it ends a field. Open when the
// quoted state is on at the end and the last field begins, after blanks, with a
// qualifier.
bool QualifiedFieldOpen(const std::string& line, const char* delimiters, const char* qualifiers,
                        OpenFieldScan* s) {
  for (; s->pos < line.size(); ++s->pos) {
    const int c = static_cast<unsigned char>(line[s->pos]);
    if (is_textqualifier(c, qualifiers)) s->quoted = !s->quoted;
    if (!s->quoted && is_delimiter(c, delimiters)) s->fieldStart = s->pos + 1;
  }
  size_t first = s->fieldStart;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  return s->quoted && first < line.size() && is_textqualifier(static_cast<unsigned char>(line[first]), qualifiers);
}

// The end of an import whose file ends inside a quoted field: its lines were
// taken one by one, and the status line says where the field began.
void UnclosedMessage(SSX* ctx, int line) {
  char text[200];
  std::snprintf(text, sizeof text, XLT("Import complete: the quoted field of line %d is not closed."), line);
  SSStatusMessage(ctx, text);
}

// One line of a delimited import without its line end (LF, CR or CR LF); false
// at the end of the file.
bool ImportLine(SSX* ctx, FILE* f, std::string* line) {
  char* raw = get_import_line(ctx, f);
  *line = raw;
  std::free(raw);
  if (line->empty()) return false;
  if (line->back() == '\n' || line->back() == '\r') line->pop_back();
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

bool isdelimiter(SSX*, int c) {
  switch (SSAsciiDelimiter) {
    case 0:
    case 1:
      return IsWhite(c) && c != '\n' && c != '\r';
    case 8:
    case 127:
      return IsWhite(c);
    default:
      return c == SSAsciiDelimiter;
  }
}

const char* GetGridToken(SSX* ctx, const char* pos, char* token, int* isNumber) {
  if (!pos || !*pos || *pos == '\n') return nullptr;
  std::string out;
  while (*pos == ' ' || *pos == '\t') out += *pos++;
  bool quoted = false;
  while (*pos && *pos != '\n' && out.size() < kTokenMax) {
    const char c = *pos;
    if (c == '"') {
      if (!out.empty() && out.back() == '\\') {
        out.back() = '"';  // an escaped quote
        ++pos;
        continue;
      }
      ++pos;
      if (quoted) break;
      quoted = true;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) break;
    out += c;
    ++pos;
  }
  bool number = !out.empty();
  for (char c : out)
    if (!std::strchr(" 0123456789.=-()$,", c) || c == '\t') number = false;
  if (number) {
    size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    out.erase(0, lead);
  } else {
    // Text may hold single blanks: the following words join it.
    while (pos[0] == ' ' && pos[1] && pos[1] != ' ' && pos[1] != '\t' && pos[1] != '\n') {
      char next[kTokenMax + 1];
      int nextNumber = 0;
      const char* after = GetGridToken(ctx, pos, next, &nextNumber);
      if (!after || nextNumber || std::strlen(next) > kJoinedWordMax || out.size() + std::strlen(next) > kTokenMax)
        break;
      out += next;
      pos = after;
    }
  }
  std::memcpy(token, out.c_str(), out.size() + 1);
  if (isNumber) *isNumber = number;
  return pos;
}

void ReadDataFile(SSX* ctx, const char* path, int mode, Rng* range) {
  const int trimmed = Setting(7413), quotes = Setting(7386);
  FILE* f = SSReadOnlyfopen(ctx, path, nullptr);
  if (!f) {
    bellmsg(ctx, kMessageUnreadable, path);
    return;
  }
  const int code = SSAsciiDelimiter;
  const int firstCol = range->col1, firstRow = range->row1;
  int row = firstRow, col = firstCol, startCol = firstCol, lastCol = firstCol;
  // Room for the line, its end and a second NUL that field scans may look at.
  std::vector<char> buf((mode == 2 ? kDelimitedBytes : kLineBytes) + 1, 0);
  // With the quote setting a quoted field goes on over line breaks; after one that
  // the file ends inside, lines are read one by one again.
  const bool joinQuoted = mode == 2 && code != 300 && quotes;
  int lineNumber = 0, unclosedLine = 0;
  while (std::fgets(buf.data(), int(buf.size()) - 1, f)) {
    ++lineNumber;
    std::string line = buf.data();
    bool whole = !line.empty() && line.back() == '\n';
    if (whole) line.pop_back();
    OpenFieldScan scan;
    if (joinQuoted && !unclosedLine && QuotedFieldOpen(ctx, line, code, &scan)) {
      const long after = std::ftell(f);
      const int first = lineNumber;
      std::string record = line;
      bool closed = false;
      while (!closed && std::fgets(buf.data(), int(buf.size()) - 1, f)) {
        std::string more = buf.data();
        if (whole) record += '\n';
        whole = !more.empty() && more.back() == '\n';
        if (whole) more.pop_back();
        record += more;
        ++lineNumber;
        closed = !QuotedFieldOpen(ctx, record, code, &scan);
      }
      if (closed) {
        line = record;
      } else {
        // The file ends inside it: the line stands alone, as without the setting.
        std::fseek(f, after, SEEK_SET);
        lineNumber = first;
        unclosedLine = first;
      }
    }
    const bool endsWhite = code == 8 && !line.empty() && IsWhite(static_cast<unsigned char>(line.back()));
    if (code == 0 || code == 32 || code == 127)
      for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
    if (mode == 0 || mode == 1) {
      for (char& c : line)
        if (c == '\t') c = ' ';
      if (OverObjectLimit(ctx)) {
        SSReadOnlyfclose(ctx, path, f);
        Put(ctx, row, col, line.c_str());  // reports the limit
        return;
      }
      if (!line.empty()) Put(ctx, row, col, line.c_str());
    } else if (code == 300) {
      col = startCol;
      const char* p = line.c_str();
      char token[kTokenMax + 1];
      int number = 0;
      while ((p = GetGridToken(ctx, p, token, &number))) {
        const char* t = token;
        if (trimmed)
          while (IsWhite(static_cast<unsigned char>(*t))) ++t;
        if (*t && col <= kMaxCol) Put(ctx, row, col, t);
        while (*p == ' ' || *p == '\t') ++p;
        ++col;
      }
    } else {
      col = startCol;
      size_t at = 0;
      while (at < line.size()) {
        size_t end = at;
        bool inQuote = false;
        while (end < line.size() && (inQuote || !isdelimiter(ctx, static_cast<unsigned char>(line[end])))) {
          if (quotes && line[end] == '"') inQuote = !inQuote;
          ++end;
        }
        std::string field = line.substr(at, end - at);
        if (col <= kMaxCol) {
          if (OverObjectLimit(ctx)) {
            SSReadOnlyfclose(ctx, path, f);
            Put(ctx, row, col, field.c_str());
            return;
          }
          if (trimmed) TrimWhite(&field);
          if (!field.empty() && field[0] == '"') {
            if (quotes) {
              field[0] = '\'';
              if (field.size() > 1 && field.back() == '"') field.pop_back();
            } else {
              field.insert(0, 1, '\'');
            }
          }
          if (!field.empty()) Put(ctx, row, col, field.c_str());
        }
        at = end < line.size() ? end + 1 : end;
        if (code == 1 || code == 127)
          while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        ++col;
        if (end >= line.size()) break;
      }
      if (endsWhite) ++col;
    }
    // Fields leave the column past the last one they filled; a whole line fills
    // the column it stands in.
    const int used = mode == 2 && col > startCol ? col - 1 : col;
    if (used > lastCol) lastCol = used;
    if (mode == 0) {
      if (++col > kMaxCol) break;
    } else if (mode == 2 && (code == 8 || code == 127)) {
      // The next line continues the row after its last field.
      startCol = int16_t(col);
    } else if (++row > kMaxRow) {
      break;
    }
  }
  range->col2 = int16_t(lastCol);
  range->row2 = row > firstRow ? row - 1 : row;
  ctx->curWin->openCell = Coord{firstRow, int16_t(firstCol), range->sheet1};
  SSReadOnlyfclose(ctx, path, f);
  if (unclosedLine) UnclosedMessage(ctx, unclosedLine);
}

void SSReadDataFile(SSX* ctx, const char* path, int fileType, Rng* range) {
  const int16_t saved = SSAsciiDelimiter;
  switch (fileType) {
    case 9:
      ReadDataFile(ctx, path, 0, range);
      break;
    case 10:
      ReadDataFile(ctx, path, 1, range);
      break;
    case 11:
      ReadDataFile(ctx, path, 2, range);
      break;
    case 12:
      SSAsciiDelimiter = 44;
      ReadDataFile(ctx, path, 2, range);
      SSAsciiDelimiter = saved;
      break;
    default:
      return;
  }
  UndoEnd(ctx);
}

char* get_import_line(SSX*, FILE* file) {
  std::string line;
  char chunk[1029];
  size_t n = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    chunk[n++] = char(c);
    const bool end = c == '\n' || c == '\r';
    if (c == '\r') {
      const int next = std::fgetc(file);
      if (next == '\n')
        chunk[n++] = '\n';
      else if (next != EOF)
        std::ungetc(next, file);
    }
    if (end || n >= sizeof chunk - 2) {
      line.append(chunk, n);
      n = 0;
      if (end) break;
    }
  }
  line.append(chunk, n);
  return strdup(line.c_str());
}

bool is_delimiter(int c, const char* delimiters) { return c && delimiters && std::strchr(delimiters, c); }
bool is_textqualifier(int c, const char* qualifiers) { return c && qualifiers && std::strchr(qualifiers, c); }

int strip_char(char* text, int qualifier, int replacement) {
  int removed = 0;
  char* out = text;
  for (const char* p = text; *p; ++p) {
    if (qualifier && *p == qualifier) {
      removed = 1;
      // A doubled qualifier inside a field stands for the character itself, as
      // CSV writers quote it.
      if (p[1] == qualifier && p != text && p[2]) *out++ = *++p;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    *out++ = c >= 1 && c <= 31 ? char(replacement) : *p;
  }
  *out = 0;
  return removed;
}

char* escape_initial_quotes(SSX*, const char* text) {
  if (text[0] == '"' || text[0] == '\'') return strdup((std::string("'") + text).c_str());
  return strdup(text);
}

void ASCII_Load_Cell(SSX* ctx, int row, int col, char* field, int trimmed, const char* qualifiers, int replacement) {
  ctx->curWin->openCell = Coord{row, int16_t(col), 0};
  if (row > kMaxRow || col > kMaxCol) return;
  const int stripped = strip_char(field, qualifiers ? qualifiers[0] : 0, replacement);
  char* text = escape_initial_quotes(ctx, field);
  const bool escaped = std::strlen(text) > std::strlen(field);
  if (trimmed) trim(nullptr, text, 2);
  if (stripped || !LoadCell(ctx, text)) {
    if (*text) {
      // A text already marked by the escape keeps its one mark.
      std::string marked(escaped ? "" : "'");
      marked += std::string(text).substr(0, kTextFieldMax);
      ctx->curWin->openCell = Coord{row, int16_t(col), 0};
      LoadCell(ctx, marked.c_str());
    }
  }
  std::free(text);
}

void ImportDelimited(SSX* ctx, const char* path, int firstLine, int lineLimit, const char* delimiters,
                     const char* qualifiers, int runMode) {
  const char* replaceText = GetProfileByCode(2098);
  const int replacement = replaceText && *replaceText ? static_cast<unsigned char>(replaceText[0]) : ' ';
  const int trimmed = Setting(7413);
  const bool spanLines = delimiters && (std::strchr(delimiters, '\n') || std::strchr(delimiters, '\r'));
  FILE* f = SSReadOnlyfopen(ctx, path, nullptr);
  if (!f) return;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::rewind(f);
  for (int skip = 1; skip < firstLine; ++skip) {
    char* line = get_import_line(ctx, f);
    const bool more = *line;
    std::free(line);
    if (!more) break;
  }
  static int shown = 0;  // the last percentage shown, kept across imports
  int row = 0, col = 0, lines = 0;
  bool quoted = false, run = false;
  // A field that a qualifier opens goes on over line breaks (CSV writers quote such
  // fields); after one that the file ends inside, lines are taken one by one again.
  int lineNumber = firstLine > 1 ? firstLine - 1 : 0, unclosedLine = 0;
  std::string line;
  for (;;) {
    if (lineLimit > 0 && lines >= lineLimit) break;
    if (!ImportLine(ctx, f, &line)) break;
    ++lineNumber;
    ++lines;
    OpenFieldScan scan;
    scan.quoted = quoted;
    if (runMode != SS_RUN_TWO_OR_MORE && !unclosedLine && QualifiedFieldOpen(line, delimiters, qualifiers, &scan)) {
      const long after = std::ftell(f);
      const int first = lineNumber;
      std::string record = line, more;
      bool closed = false;
      while (!closed && ImportLine(ctx, f, &more)) {
        record += '\n';
        record += more;
        ++lineNumber;
        closed = !QualifiedFieldOpen(record, delimiters, qualifiers, &scan);
      }
      if (closed) {
        line = record;
      } else {
        std::fseek(f, after, SEEK_SET);
        lineNumber = first;
        unclosedLine = first;
      }
    }
    if (size > 0) {
      const int percent = int(double(std::ftell(f)) / double(size) * 100.0);
      if (percent > shown) {
        shown = percent;
        char text[200];
        std::snprintf(text, sizeof text, XLT("Importing ... %d%% Complete."), percent);
        SSStatusMessage(ctx, text);
      }
    }
    size_t start = 0;
    const size_t n = line.size();
    if (runMode == SS_RUN_TWO_OR_MORE) {
      for (size_t i = 0; i <= n; ++i) {
        bool ends = i == n;
        if (!ends && !is_delimiter(static_cast<unsigned char>(line[i]), delimiters)) {
          // A run of two or more delimiters before this character ends a field.
          size_t k = i;
          while (k > start && is_delimiter(static_cast<unsigned char>(line[k - 1]), delimiters)) --k;
          if (i - k >= 2 && k > start) {
            std::string field = line.substr(start, i - 1 - start);
            ASCII_Load_Cell(ctx, row, col++, field.data(), trimmed, qualifiers, replacement);
            start = i;
          }
        }
        if (ends && start < n) {
          std::string field = line.substr(start);
          ASCII_Load_Cell(ctx, row, col++, field.data(), trimmed, qualifiers, replacement);
        }
      }
    } else {
      for (size_t i = 0; i <= n; ++i) {
        const int c = i < n ? static_cast<unsigned char>(line[i]) : 0;
        if (i < n && is_textqualifier(c, qualifiers)) quoted = !quoted;
        const bool delimiter = i < n && !quoted && is_delimiter(c, delimiters);
        if (delimiter || i == n) {
          if (!(delimiter && run && runMode == SS_RUN_COLLAPSE) && !(i == n && start == n && run)) {
            std::string field = line.substr(start, i - start);
            if (!(i == n && field.empty() && start > 0 && run && runMode == SS_RUN_COLLAPSE))
              ASCII_Load_Cell(ctx, row, col++, field.data(), trimmed, qualifiers, replacement);
          }
          start = i + 1;
          run = delimiter;
        } else {
          run = false;
        }
      }
    }
    if (!spanLines) {
      col = 0;
      run = false;
      quoted = false;
      ++row;
    }
    if (col > 700) {
      col = 0;
      ++row;
    }
  }
  SSReadOnlyfclose(ctx, path, f);
  if (unclosedLine) UnclosedMessage(ctx, unclosedLine);
  else SSStatusMessage(ctx, XLT("Import complete..."));
}

bool is_column(int position, const int* positions, int count) {
  for (int i = 0; i < count; ++i)
    if (positions[i] == position) return true;
  return false;
}

void ImportColumns(SSX* ctx, const char* path, int firstLine, int, const int* positions, int count) {
  FILE* f = SSReadOnlyfopen(ctx, path, nullptr);
  if (!f) {
    // The task goes on: the import is only refused.
    bellmsg(ctx, kMessageUnreadable, path);
    return;
  }
  for (int skip = 1; skip < firstLine; ++skip) {
    char* line = get_import_line(ctx, f);
    const bool more = *line;
    std::free(line);
    if (!more) break;
  }
  for (int row = 0;; ++row) {
    char* raw = get_import_line(ctx, f);
    const std::string line = raw;
    std::free(raw);
    if (line.empty()) break;
    int col = 0;
    size_t boundary = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
      const bool lineEnd = i < line.size() && (line[i] == '\n' || line[i] == '\r');
      const bool textEnd = i == line.size() && line.back() != '\n' && line.back() != '\r';
      if (!is_column(int(i), positions, count) && !lineEnd && !textEnd) continue;
      std::string field = line.substr(boundary, i - boundary);
      trim(nullptr, field.data(), 2);
      field.resize(std::strlen(field.c_str()));
      if (row <= kMaxRow && col <= kMaxCol) {
        ctx->curWin->openCell = Coord{row, int16_t(col), 0};
        if (!field.empty()) LoadCell(ctx, field.c_str());
      }
      ++col;
      boundary = i;
      if (lineEnd) break;
    }
  }
  SSReadOnlyfclose(ctx, path, f);
}

// ---- macro functions ------------------------------------------------------------

namespace {

std::string ArgText(uintptr_t args, int i) {
  KelData d = KvIsArray(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsString(d) ? KvStrPtrFromDataPtr(d) : "";
}

int ArgInt(uintptr_t args, int i) {
  KelData d = KvIsArray(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsNumber(d) ? KvIntFromDataPtr(d) : 0;
}

}  // namespace

uintptr_t SSKelAsciiImport(SSX* ctx, uintptr_t args) {
  Rng start{0, 0, 0, 0, 0, 0};
  const std::string at = ArgText(args, 2);
  if (!at.empty() && !PrsRange(ctx, at.c_str(), &start)) PrsCell(ctx, at.c_str(), &start);
  SSReadDataFile(ctx, ArgText(args, 0).c_str(), ArgInt(args, 1), &start);
  SSRequestDisplayUpdate(ctx);
  return KV_NULL;
}

uintptr_t SSKelDelimImport(SSX* ctx, uintptr_t args) {
  ImportDelimited(ctx, ArgText(args, 0).c_str(), ArgInt(args, 1), ArgInt(args, 2), ArgText(args, 3).c_str(),
                  ArgText(args, 4).c_str(), ArgInt(args, 5));
  SSRequestDisplayUpdate(ctx);
  return KV_NULL;
}

uintptr_t SSKelColImport(SSX* ctx, uintptr_t args) {
  std::vector<int> positions;
  for (int i = 3; KvIsArray(args) && i < KvArraySize(args); ++i) positions.push_back(ArgInt(args, i));
  ImportColumns(ctx, ArgText(args, 0).c_str(), ArgInt(args, 1), ArgInt(args, 2), positions.data(),
                int(positions.size()));
  SSRequestDisplayUpdate(ctx);
  return KV_NULL;
}
