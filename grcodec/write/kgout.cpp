// Output primitives of the graphics text document writer.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"

// Places text on lines, with the state's column deciding when a line has to be broken. Whole-line
// statements go through kgOwnLine and short ones share a line through kgShared; both pass their
// text to kgPut. Strings are escaped, turned into 7-bit characters and folded before they are
// written. The blanks that mlOutIndent writes are not added to the column; it returns their number
// for callers that count.
int mlOutIndent(GE* ge, CvtState* st) {
  if (st->column != 0) {
    cputc(ge, st, '\n');
    st->column = 0;
  }
  // Deeper levels all get the same largest indentation and a negative one gets none. The clamp
  // also keeps the read below inside kBlanks.
  const int blanks = std::clamp(st->indentLevel, 0, kKgMaxIndent);
  static const char kBlanks[kKgMaxIndent + 1] = "         ";
  cvtPutText(ge, st, kBlanks, size_t(blanks));
  return blanks;
}

void mlOutNewline(GE* ge, CvtState* st) {
  // The test comes after a statement is written, so a line may pass the limit by its last
  // statement.
  if (st->column > kKgLineLimit) {
    cputc(ge, st, '\n');
    st->column = 0;
  }
}

void cvt_attr_indent(GE* ge, CvtState* st) {
  if (st->column != 0) {
    cputc(ge, st, ' ');
    st->column += 1;
  } else {
    st->column += mlOutIndent(ge, st);
  }
}

void mlOutEndLine(GE* ge, CvtState* st) {
  if (st->column == 0) return;
  cputc(ge, st, '\n');
  st->column = 0;
}

// The output needs room for twice the input plus the terminator, as each character may gain a
// backslash: a"b takes 4 units and the zero. The count returned leaves the zero out.
int CvtOutSpecialChars(const uint16_t* text, uint16_t* out) {
  int n = 0;
  for (; *text; ++text) {
    switch (*text) {
      case '\\': out[n++] = '\\'; out[n++] = '\\'; break;
      case '"': out[n++] = '\\'; out[n++] = '"'; break;
      case '\n': out[n++] = '\\'; out[n++] = 'n'; break;
      case '\t': out[n++] = '\\'; out[n++] = 't'; break;
      default: out[n++] = *text;
    }
  }
  out[n] = 0;
  return n;
}

int mlOutString(GE* ge, CvtState* st, const uint16_t* text, int quoteWritten) {
  static const uint16_t kEmpty[1] = {0};
  if (!text) text = kEmpty;
  const int length = tx_strlen(text);
  std::vector<uint16_t> escaped(size_t(length) * 2 + 1);
  CvtOutSpecialChars(text, escaped.data());
  // Every escaped character turns into at most four 7-bit characters.
  const int room = length * 2 * 4 + 1;
  std::vector<char> seven(static_cast<size_t>(room));
  const int n = NormalizeOut16(escaped.data(), seven.data(), room, &st->fileInfo.encoding);

  // The whole string is put together first and written at once.
  std::string out;
  out.reserve(size_t(n) + size_t(n) / kKgStringLimit * 2 + 3);
  int counter = 0;
  if (!quoteWritten) {
    out.push_back('"');
    // The opening quote counts as one column. When the caller has written it with the keyword,
    // counting starts after it.
    counter = 1;
  }
  for (int i = 0; i < n; i++) {
    out.push_back(seven[size_t(i)]);
    if (++counter > kKgStringLimit) {
      // An escape is never split from the character it escapes.
      if (seven[size_t(i)] == '\\' && i + 1 < n) out.push_back(seven[size_t(++i)]);
      out += "\n ";
      counter = 0;
    }
  }
  out.push_back('"');
  kgPut(ge, st, out);
  // The width of the last line of the string, with the closing quote.
  return counter + 1;
}

void kgPut(GE* ge, CvtState* st, const std::string& text) { cvtPutText(ge, st, text.data(), text.size()); }

void kgOwnLine(GE* ge, CvtState* st, const std::string& text) {
  mlOutIndent(ge, st);
  kgPut(ge, st, text);
  cvtPutText(ge, st, "\n", 1);
  st->column = 0;
}

// Adds to an open line after a blank, or starts an indented one. The line stays open unless it has
// passed the limit, so a caller that needs a fresh line has to end it.
void kgShared(GE* ge, CvtState* st, const std::string& text) {
  cvt_attr_indent(ge, st);
  kgPut(ge, st, text);
  st->column += int(text.size());
  mlOutNewline(ge, st);
}

namespace {
template <typename T>
std::string groupOf(const T* values, int n) {
  std::string s = "<";
  for (int i = 0; i < n; i++) {
    if (i) s += ' ';
    s += std::to_string(values[i]);
  }
  return s + ">";
}
}  // namespace

std::string kgGroup(const int32_t* values, int n) { return groupOf(values, n); }
std::string kgGroup(const int64_t* values, int n) { return groupOf(values, n); }

std::string kgPoint(int64_t x, int64_t y) {
  // Written for every point of a drawing: formatted in place.
  char a[24], b[24];
  const char* aEnd = std::to_chars(a, a + sizeof a, x).ptr;
  const char* bEnd = std::to_chars(b, b + sizeof b, y).ptr;
  std::string text;
  text.reserve(size_t(aEnd - a) + size_t(bEnd - b) + 3);
  text += '(';
  text.append(a, size_t(aEnd - a));
  text += ',';
  text.append(b, size_t(bEnd - b));
  text += ')';
  return text;
}

std::string kgPagePoint(GE* ge, const Point& p) {
  return kgPoint(int64_t(p.x) - ge->pageOriginX, int64_t(p.y) - ge->pageOriginY);
}

std::string kgPageBox(GE* ge, const Extent& box) {
  const int64_t v[4] = {int64_t(box.left) - ge->pageOriginX, int64_t(box.top) - ge->pageOriginY,
                        int64_t(box.right) - ge->pageOriginX, int64_t(box.bottom) - ge->pageOriginY};
  return groupOf(v, 4);
}

// Bytes are widened as unsigned, so those from 0x80 up keep their value. Null is written as an
// empty string.
int mlOutString8(GE* ge, CvtState* st, const char* text, int quoteWritten) {
  std::u16string wide;
  for (const char* c = text ? text : ""; *c; ++c) wide.push_back(char16_t(static_cast<unsigned char>(*c)));
  return mlOutString(ge, st, reinterpret_cast<const uint16_t*>(wide.c_str()), quoteWritten);
}
