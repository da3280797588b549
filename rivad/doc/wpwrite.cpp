// The Dedir document writer: output layer, attribute groups, body statements, the
// document and style section, and the save entry points. Every statement piece goes
// through wpputs, which escapes it into 7 bits and folds lines at 80 columns.
#include "wplinkname.h"
#include "errcodes.h"
#include "wpwrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "kvhostsvc.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "wphost.h"
#include "revfilt.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpcompare.h"
#include "wpkeywords.h"
#include "wplost.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpsavevars.h"
#include "wpundo.h"
#include "kvsafefile.h"

int WpTerseFile = 0;
long TotalOutputByteCount = 0;
AFileInfo wpFileInfo{};
int outLineLength = 0;
int WpSaveVersion = 0;
bool (*WpGraphicsTo31Hook)(const char*, size_t, std::string*) = nullptr;
int WpCurrBeadNum = 0;
int WpCurrLineNum = 1;
const char kWpNotDocumentNorText[] = "not a Dedir document, nor text";

namespace {

// The instance whose line-to-bead map the current write keeps, or none.
WPX* gLineMapOwner = nullptr;

void addBeadLineNum(WPX* wp, int bead, int line) {
  WpLineBeadTable* t = wp->lineBeadTable;
  if (line >= t->capacity) {
    int grown = line + 100;
    t->lines = static_cast<int32_t*>(TaskRealloc(wp->task, t->lines, size_t(grown) * sizeof(int32_t)));
    std::fill(t->lines + t->capacity, t->lines + grown, 0);
    t->capacity = grown;
  }
  if (line >= 1 && t->lines[line] == 0)
    for (int l = line; l >= 1 && t->lines[l] == 0; --l) t->lines[l] = bead;
  t->lastLine = line;
}

// Each piece that reaches the output tells the map which bead its lines came from.
void trackLines(const char* s, size_t n) {
  WPX* wp = gLineMapOwner;
  addBeadLineNum(wp, WpCurrBeadNum, WpCurrLineNum);
  int newlines = 0;
  for (const char* p = s; (p = static_cast<const char*>(memchr(p, '\n', size_t(s + n - p)))); ++p) ++newlines;
  WpCurrLineNum += newlines;
  bool endsWithNewline = n && s[n - 1] == '\n';
  if (newlines >= 2 || (newlines == 1 && !endsWithNewline))
    addBeadLineNum(wp, WpCurrBeadNum, endsWithNewline ? WpCurrLineNum - 1 : WpCurrLineNum);
}

// A failure met inside a write (a revision filter that failed); the entry points
// report it after the write.
int gWriteError = 0;
std::string gWriteErrorText;

constexpr int WP_TERSE_PREFERENCE = 7358;
constexpr int WP_STYLE_SECTION_LINE = 1567;

bool newForms() { return WpSaveVersion == 0 || WpSaveVersion >= 400; }
const char* kw(const char* k) { return WpTerseFile ? WpTerseFor(k) : k; }

// Line pieces and raw data reach a host segment through its two calls; a failed
// one fails the write.
void toSegment(WpOutput* out, const char* s, size_t n, bool raw) {
  bool ok = raw ? DocSegWrite(out->segment, s, int(n), -1) == int(n)
                : FSfputs(std::string(s, n).c_str(), out->segment) >= 0;
  if (!ok && !gWriteError) {
    gWriteError = WP_ERRNO_BASE + EIO;
    gWriteErrorText = "cannot write to the document segment";
  }
}

// What a stream output gathers before it is written.
constexpr size_t WP_STREAM_PIECE = 1 << 20;

void physical(WpOutput* out, const char* s, size_t n, bool raw = false) {
  if (out->kind == 0 && out->memory) {
    out->memory->append(s, n);
    if (out->memory->size() >= WP_STREAM_PIECE) wpFlushOutput(out);
  } else if (out->kind == 0) fwrite(s, 1, n, out->stream);
  else if (out->kind == 1) toSegment(out, s, n, raw);
  else out->memory->append(s, n);
  TotalOutputByteCount += long(n);
  // Segments keep no line map: nothing compares what they hold line by line.
  if (gLineMapOwner && out->kind != 1) trackLines(s, n);
}

// Appends a quoted string in its escaped form: backslashes before backslash and
// double quote, newline as backslash n, carriage returns dropped.
void escaped(std::string& s, const char* text) { wpAppendEscaped(s, text); }
}  // namespace

void wpFlushOutput(WpOutput* out) {
  if (out->kind != 0 || !out->memory || out->memory->empty()) return;
  fwrite(out->memory->data(), 1, out->memory->size(), out->stream);
  out->memory->clear();
}

namespace {
// The offset from p of the first byte towards end that marked takes, or end - p
// when there is none.
template <class Marked>
[[gnu::always_inline]] inline size_t firstMarked(const char* p, const char* end, Marked marked) {
  const char* q = p;
  while (q < end && !marked(static_cast<unsigned char>(*q))) ++q;
  return size_t(q - p);
}

// Whether the output takes c in an escaped form: all but the printable bytes (32 to
// 127) and the caret.
bool outputEscapes(unsigned char c) { return c < 32 || c > 127 || c == '^'; }

// Whether a text written by wpAppendEscaped since this was last cleared held a byte
// that the output escapes: a statement made of such texts, keywords and numbers
// needs no escape when none did.
bool gEscapesWritten = false;

// The length of the run from p towards end of characters that a quoted string
// takes as they stand and the output too: up to a carriage return, a newline, a
// backslash, a quote or a byte that the output escapes.
size_t plainRun(const char* p, const char* end) {
  return firstMarked(p, end, [](unsigned char c) { return c == '\\' || c == '"' || outputEscapes(c); });
}
}  // namespace

void wpAppendEscaped(std::string& s, const char* text) {
  const char* t = text ? text : "";
  wpAppendEscaped(s, t, strlen(t));
}

void wpAppendEscaped(std::string& s, const char* text, size_t length) {
  // Room first for every character escaped and the two quotes; the text is then
  // written in place and the string cut to what it took.
  size_t at = s.size();
  s.resize(at + 2 * length + 2);
  char* out = s.data() + at;
  *out++ = '"';
  for (const char *p = text, *end = text + length; p < end;) {
    // The run up to the next character that needs care goes across whole.
    size_t run = plainRun(p, end);
    memcpy(out, p, run);
    out += run;
    p += run;
    if (p == end) break;
    if (*p == '\n' || *p == '\\' || *p == '"') {
      *out++ = '\\';
      *out++ = *p == '\n' ? 'n' : *p;
    } else if (*p != '\r') {
      // Left for the output to escape.
      *out++ = *p;
      gEscapesWritten = true;
    }
    ++p;
  }
  *out++ = '"';
  s.resize(size_t(out - s.data()));
}

namespace {
// Names are written as they stand, but for the characters that would end or
// break the quoted string on reading (a newline, a quote, a backslash): those
// take the escaped form, which the reader turns back into the name.
void raw(std::string& s, const char* text) { wpAppendEscaped(s, text); }
void num(std::string& s, long v) {
  char digits[24];
  s.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
}
// keyword ":" value, and the blank that follows it in a group when blank is set,
// put together first: the items of a statement are many and short.
[[gnu::always_inline]] inline void item(std::string& s, const char* k, long v, bool blank = false) {
  char text[64];
  size_t n = strlen(k);
  if (n + 1 + 20 + 1 > sizeof text) {
    s += k;
    s += ':';
    num(s, v);
    if (blank) s += ' ';
    return;
  }
  memcpy(text, k, n);
  text[n++] = ':';
  char* end = std::to_chars(text + n, text + sizeof text, v).ptr;
  if (blank) *end++ = ' ';
  s.append(text, size_t(end - text));
}

// The texts of pieces written, kept with their room for the next pieces: a save
// makes a piece for every bead. A stack, as pieces may be made inside pieces; a
// piece takes the text of its depth.
std::vector<std::unique_ptr<std::string>> gPieceTexts;
size_t gPieceDepth = 0;
std::string& pieceText() {
  if (gPieceDepth == gPieceTexts.size()) gPieceTexts.push_back(std::make_unique<std::string>());
  return *gPieceTexts[gPieceDepth++];
}

// A piece under construction, written through wpputs when flushed.
struct Piece {
  WPX* wp;
  WpOutput* out;
  std::string& s = pieceText();
  void flush();
  ~Piece() {
    flush();
    // A large piece (a data block) gives its room back.
    if (s.capacity() > 4096) std::string().swap(s);
    --gPieceDepth;
  }
};

}  // namespace

namespace {
// Whether a stream output gathers its text in memory with no line map to keep: its
// pieces are then escaped and folded straight into what it gathers.
bool gathersDirectly(const WpOutput* out) { return out->kind == 0 && out->memory && !gLineMapOwner; }

// The offset from p of the first byte towards end that ends a run: a newline, and,
// with escapes, every byte but the printable ones (32 to 127) other than the caret,
// which take an escaped form; without them a NUL, which ends the piece.
size_t runEnd(const char* p, const char* end, bool escapes) {
  if (escapes) return firstMarked(p, end, [](unsigned char c) { return outputEscapes(c); });
  return firstMarked(p, end, [](unsigned char c) { return c == 0 || c == '\n'; });
}

// The length of the part of p[0..n) that goes out as it stands from column *column
// (lines and all), which becomes the column after it: up to a byte that takes an
// escaped form or ends the piece, or up to the byte that would stand in column 80,
// where the line is continued.
size_t settledLength(const char* p, size_t n, int* column, bool escapes) {
  int at = *column;
  size_t i = 0;
  while (i < n) {
    size_t run = runEnd(p + i, p + n, escapes);
    size_t room = size_t(79 - at);
    if (run > room) {
      *column = 79;
      return i + room;
    }
    at += int(run);
    i += run;
    if (i == n || p[i] != '\n') break;
    at = 0;
    ++i;
  }
  *column = at;
  return i;
}

// Appends p[0..n) to the gathered text, escaped and folded onto lines of 79
// characters, as far as a NUL.
void foldInto(std::string& gathered, const char* p, size_t n) {
  const int32_t* encoding = &wpFileInfo.encoding;
  const bool escapes = *encoding != 0;
  for (const char* end = p + n; p < end;) {
    size_t settled = settledLength(p, size_t(end - p), &outLineLength, escapes);
    gathered.append(p, settled);
    p += settled;
    if (p == end || *p == 0) break;
    // A full line is continued before a byte that stands for itself; an escape is
    // cut by the line like any other run.
    bool needsEscape = escapes && outputEscapes(static_cast<unsigned char>(*p));
    if (outLineLength == 79 && !needsEscape) {
      gathered.append("\\\n ", 3);
      outLineLength = 1;
      continue;
    }
    char item[4];
    size_t len = size_t(NormalizeOutItem(*p++, item, encoding));
    const char* q = item;
    for (size_t room; (room = size_t(79 - outLineLength)) < len; q += room, len -= room) {
      gathered.append(q, room);
      gathered.append("\\\n ", 3);
      outLineLength = 1;
    }
    gathered.append(q, len);
    outLineLength += int(len);
  }
}

// The statement built at the end of a gathered stream from start on is brought to
// its written form where it stands. Most statements are one line that needs no
// escape (none of its texts held a byte that takes one): such a line is continued
// in place where it reaches past the room its line has, and then every 78
// characters. Any other is left as far as it needs neither escape nor continued
// line, the rest escaped and folded after it.
void settleGathered(WpOutput* out, size_t start) {
  std::string& gathered = *out->memory;
  const size_t n = gathered.size() - start;
  const bool escapes = wpFileInfo.encoding != 0;
  if ((!escapes || !gEscapesWritten) && n &&
      memchr(gathered.data() + start, '\n', n) == gathered.data() + gathered.size() - 1) {
    size_t length = n - 1, room = size_t(79 - outLineLength);
    if (length > room) {
      size_t folds = 1 + (length - room - 1) / 78;
      gathered.resize(gathered.size() + 3 * folds);
      char* line = gathered.data() + start;
      for (size_t k = folds; k >= 1; --k) {
        size_t from = room + 78 * (k - 1);
        memmove(line + from + 3 * k, line + from, k == folds ? n - from : 78);
        memcpy(line + from + 3 * (k - 1), "\\\n ", 3);
      }
    }
    outLineLength = 0;
  } else {
    size_t settled = settledLength(gathered.data() + start, n, &outLineLength, escapes);
    if (settled < n) {
      static std::string rest;
      rest.assign(gathered, start + settled);
      gathered.resize(start + settled);
      foldInto(gathered, rest.data(), rest.size());
    }
  }
  TotalOutputByteCount += long(gathered.size() - start);
  if (gathered.size() >= WP_STREAM_PIECE) wpFlushOutput(out);
}

// The output routine over a NUL-terminated piece of length bytes (up to its first
// NUL), escaped and folded onto lines of 79 characters. Folding the escaped text a
// run at a time (a run that stands for itself, an escape, a newline) leaves the
// same lines as folding all of it: a run that ends before the line is full only
// moves it on.
void putTerminated(WpOutput* out, const char* text, size_t length) {
  if (gathersDirectly(out)) {
    std::string& gathered = *out->memory;
    size_t before = gathered.size();
    foldInto(gathered, text, length);
    TotalOutputByteCount += long(gathered.size() - before);
    if (gathered.size() >= WP_STREAM_PIECE) wpFlushOutput(out);
    return;
  }
  // Elsewhere the pieces reach the output as the fold of the whole escaped text
  // makes them: a line map counts them.
  static std::vector<char> buf;
  // Every escape takes three characters at most, so the buffer never cuts it short.
  size_t need = std::max<size_t>(1500, 3 * length + 1);
  if (buf.size() < need) buf.resize(need);
  int n = NormalizeOut(text, buf.data(), int(buf.size()), &wpFileInfo.encoding);
  for (const char *p = buf.data(), *end = p + n; p < end;) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
    size_t len = size_t((nl ? nl : end) - p);
    size_t room = size_t(79 - outLineLength);
    if (room < len) {
      physical(out, p, room);
      physical(out, "\\\n ", 3);
      outLineLength = 1;
      p += room;
    } else if (nl) {
      physical(out, p, len + 1);
      outLineLength = 0;
      p += len + 1;
    } else {
      physical(out, p, len);
      outLineLength += int(len);
      p += len;
    }
  }
}
}  // namespace

void Piece::flush() {
  putTerminated(out, s.c_str(), s.size());
  s.clear();
}

void wpputs(WPX*, WpOutput* out, const char* text, size_t length) {
  std::string piece(text, length);
  putTerminated(out, piece.c_str(), length);
}
void wpputs(WPX*, WpOutput* out, const char* text) { putTerminated(out, text, strlen(text)); }
void wpputc(WPX* wp, WpOutput* out, char c) { wpputs(wp, out, &c, 1); }

void wpwritedata(WPX*, const void* data, size_t length, WpOutput* out) {
  physical(out, static_cast<const char*>(data), length, true);
}

int wpTakeWriteError(std::string* message) {
  int status = gWriteError;
  if (status && message) *message = gWriteErrorText;
  gWriteError = 0;
  gWriteErrorText.clear();
  return status;
}

namespace {
// The whole of a file, or false when it cannot be read.
bool readWhole(const std::string& path, std::string* bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0;
  if (ok) {
    bytes->resize(size_t(st.st_size));
    ok = fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  fclose(f);
  return ok;
}
}  // namespace

void wpWriteFilteredData(WPX* wp, const void* data, size_t length, WpOutput* out) {
  int version = WpSaveVersion ? WpSaveVersion : A_CURRENT_VERSION;
  const char* bytes = static_cast<const char*>(data);
  const char* nl = static_cast<const char*>(memchr(bytes, '\n', length));
  std::string first(bytes, nl ? size_t(nl - bytes) : length);
  AFileInfo info{};
  int status = AFileInfoFromHeader(first.c_str(), &info);
  if (status == A_HDR_NONE || status == A_HDR_STARLINE || info.version == version)
    return wpwritedata(wp, data, length, out);
  // Through the revision filter, by way of a temporary file.
  std::string dir = RuveTempDir && *RuveTempDir ? RuveTempDir : "/tmp";
  std::string in = dir + "/aXXXXXX";
  int fd = mkstemp(in.data());
  bool written = fd >= 0 && write(fd, data, length) == ssize_t(length);
  if (fd >= 0) close(fd);
  std::string converted;
  bool done = false;
  if (written) {
    KvErrorCatcher catcher;
    try {
      std::string outPath;
      if (FSFilterDocToAnyRev(in, outPath, version) == 1 && outPath != in) {
        done = readWhole(outPath, &converted);
        unlink(outPath.c_str());
        if (!done) gWriteError = WP_ERRNO_BASE + EIO, gWriteErrorText = "cannot read the converted " + outPath;
      }
    } catch (const KvException& e) {
      gWriteError = e.code;
      gWriteErrorText = e.message + " " + e.source;
    }
  } else {
    if (!errno) errno = EIO;
    gWriteError = ErrnoErr();
    gWriteErrorText = "cannot make a temporary file in " + dir;
  }
  if (fd >= 0) unlink(in.c_str());
  if (done) wpwritedata(wp, converted.data(), converted.size(), out);
  else wpwritedata(wp, data, length, out);
}

// ---------------------------------------------------------------------------
// Attribute groups.

namespace {
void textGroup(std::string& s, uint32_t f, const WpTextAttrs* a) {
  if (!(f & 0xFFFu)) return;
  s += ' ';
  // Each word goes across with the blank that follows it.
  auto flag = [&](uint32_t bit, uint32_t on, std::string_view yes, std::string_view no) {
    if (f & bit) s += (a->textFlags & on) ? yes : no;
  };
  flag(WP_TM_BOLD, WP_TF_BOLD, "bold ", "no-bold ");
  flag(WP_TM_ITALIC, WP_TF_ITALIC, "italic ", "no-italic ");
  flag(WP_TM_STRIKE, WP_TF_STRIKE, "strikethru ", "no-strikethru ");
  flag(WP_TM_HIDDEN, WP_TF_HIDDEN, "hidden ", "no-hidden ");
  static constexpr std::string_view caps[] = {"no-caps ", "capitals ", "lowercase "};
  int ck = (a->textFlags & WP_TF_CAPS) >> 4;
  if ((f & WP_TM_CAPS) && ck < 3) s += caps[ck];
  static constexpr std::string_view under[] = {"no-underline ", "underline ", "double-underline ",
                                               "word-underline ", "double-word-underline ",
                                               "underline-no-tabs ", "double-underline-no-tabs "};
  int uk = (a->textFlags & WP_TF_UNDERLINE) >> 6;
  if ((f & WP_TM_UNDERLINE) && uk < 7) s += under[uk];
  flag(WP_TM_HYPHENATE, WP_TF_HYPHENATE, "hyphenate ", "no-hyphenate ");
  if (f & WP_TM_COLOR) { s += std::string_view("color:"); raw(s, a->color); s += ' '; }
  if (f & WP_TM_FACE) { s += std::string_view("face:"); raw(s, a->face); s += ' '; }
  if (f & WP_TM_SIZE) item(s, "size", a->size, true);
  if (f & WP_TM_POSITION) item(s, "position", a->position, true);
  if (f & WP_TM_TAG) { s += "tag:"; raw(s, a->tag); s += ' '; }
}

void borderGroup(std::string& s, uint32_t f, const WpBorderAttrs* a) {
  if (!(f & 0x3FFu)) return;
  s += ' ';
  static constexpr const char* lines[] = {"leftBorder", "rightBorder", "topBorder",
                                          "bottomBorder", "horizontalBorder", "verticalBorder"};
  for (int i = 0; i < WP_BORDER_LINES; ++i) {
    if (!(f & (1u << i))) continue;
    item(s, kw(lines[i]), a->lines[i].width);
    s += ':';
    num(s, a->lines[i].lineFlags & 1);
    s += ':';
    raw(s, a->lines[i].color);
    s += ' ';
  }
  if (f & WP_BM_SHADING) {
    item(s, "shading", a->shadingStyle);
    s += ':'; raw(s, a->fgColor);
    s += ':'; raw(s, a->bgColor);
    s += ':'; raw(s, a->fillName);
    s += ' ';
  }
  if (f & WP_BM_HMARGIN) item(s, "horizontalMargin", a->horizontalMargin, true);
  if (f & WP_BM_VMARGIN) item(s, "verticalMargin", a->verticalMargin, true);
  if (f & WP_BM_DROPSHADOW) item(s, "dropShadow", a->dropShadow, true);
}

void tabGroup(std::string& s, int local, int n, const WpTabStop* tabs) {
  if (!local) return;
  s += " localTabs ";
  static constexpr const char* kinds[] = {"leftTab", "rightTab", "centerTab", "decimalTab"};
  for (int i = 0; i < n; ++i) {
    int k = tabs[i].tabKind & WP_TAB_KIND;
    if (k > 3) continue;
    item(s, kw(kinds[k]), tabs[i].position);
    if (k == 3) {
      char d[2] = {char(tabs[i].decimalChar), 0};
      s += ':';
      escaped(s, d);
    }
    char leader[sizeof tabs[i].leader + 1] = {};
    memcpy(leader, tabs[i].leader, sizeof tabs[i].leader);
    if (leader[0]) { s += ':'; escaped(s, leader); }
    s += ' ';
  }
}

void frameGroup(std::string& s, int type, const WpFrameAttrs* f) {
  if (type == 1) { s += " noFrame "; return; }
  if (type != 2) return;
  s += ' ';
  auto pick = [&](unsigned v, std::initializer_list<const char*> words) {
    if (v >= 1 && v <= words.size()) { s += words.begin()[v - 1]; s += ' '; }
  };
  uint32_t b = f->frameBits;
  pick(b & 3, {"jumpOver", "background"});
  pick((b >> 2) & 7, {"xposTypeCenter", "xposTypeRight", "xposTypeOutside", "xposTypeInside"});
  pick((b >> 5) & 3, {"xposMarginRelative", "xposColumnRelative"});
  item(s, "xpos", f->xpos, true);
  pick((b >> 7) & 3, {"yposTypeCenter", "yposTypeBottom"});
  pick((b >> 9) & 3, {"yposMarginRelative", "yposParaRelative"});
  item(s, "ypos", f->ypos, true);
  if (b & (1u << 11)) item(s, "width", f->width, true);
  unsigned hk = (b >> 12) & 3;
  if (hk) item(s, hk == 1 ? "height" : hk == 2 ? "minHeight" : "maxHeight", f->height, true);
  int32_t m[4] = {f->leftFrameMargin, f->rightFrameMargin, f->topFrameMargin, f->bottomFrameMargin};
  if (!m[0] && !m[1] && !m[2] && !m[3]) return;
  if (m[0] == m[1] && m[1] == m[2] && m[2] == m[3]) { item(s, "frameMargin", m[0], true); return; }
  static constexpr const char* names[] = {"leftFrameMargin", "rightFrameMargin", "topFrameMargin",
                                          "bottomFrameMargin"};
  for (int i = 0; i < 4; ++i) item(s, names[i], m[i], true);
}

// A statement's "<", its keyword and a blank, appended to s. The full keywords go
// across as one text known when compiling.
template <size_t N>
void opening(std::string& s, const char (&keyword)[N]) {
  if (WpTerseFile) {
    s += '<';
    s += kw(keyword);
    s += ' ';
    return;
  }
  char text[N + 2] = {'<'};
  memcpy(text + 1, keyword, N - 1);
  text[N] = ' ';
  s.append(text, N + 1);
}

void changeMark(WPX*, std::string& s, const EdBead* b, int changeBarsMode) {
  if (changeBarsMode) return;
  static constexpr const char* marks[] = {nullptr, "Added", "Deleted", "Changed"};
  int m = (b->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT;
  if (m) { s += " Changes:"; s += marks[m]; }
}

void paraGroup(WPX* wp, std::string& s, uint32_t f, const WpParaAttrs* a, const EdBead* bead) {
  // The lineSpacing item, which no flag bit governs.
  bool ls = false;
  long lsValue = 0;
  if (bead->beadClass == ED_PARAGRAPH) {
    auto* p = static_cast<const EdParagraphBead*>(bead);
    if (p->ownFlags & 1) {
      int mode = a->lineSpacingMode2;
      if (!(f & WP_PM_LINEGROUP) && p->attrs && p->attrs->styleName)
        if (WpStyleInfo* si = WpGetStyleInfo(wp, p->attrs->styleName)) mode = si->paraAttrs.lineSpacingMode2;
      if (mode >= 4 && mode <= 6 && p->ownLineSpacing != WP_NO_LINE_SPACING && p->ownLineSpacing != 0) {
        ls = true;
        lsValue = p->ownLineSpacing;
      } else if (mode != 7 && a->lineSpacing) {
        ls = true;
        lsValue = a->lineSpacing;
      }
    }
  } else if (a->lineSpacing) {
    // A style has no measured spacing: its own non-zero spacing is kept.
    ls = true;
    lsValue = a->lineSpacing;
  }
  if (!(f & 0x72FEFu) && !ls) return;
  s += ' ';
  // Each word goes across with the blank that follows it.
  auto flag = [&](uint32_t bit, uint16_t on, std::string_view yes, std::string_view no) {
    if (f & bit) s += (a->paraFlags & on) ? yes : no;
  };
  flag(WP_PM_PAGEBREAK, WP_PF_PAGEBREAK, "pageBreak ", "no-pageBreak ");
  flag(WP_PM_KEEPWITH, WP_PF_KEEPWITH, "keepWith ", "no-keepWith ");
  flag(WP_PM_BLOCK, WP_PF_BLOCK, "block ", "no-block ");
  static constexpr std::string_view just[] = {"justifyLeft ", "justifyRight ", "justifyCenter ", "justifyFull "};
  int j = (a->paraFlags & WP_PF_JUSTIFY) >> 3;
  if ((f & WP_PM_JUSTIFY) && j < 4) s += just[j];
  flag(WP_PM_INDENTTOLEVEL, WP_PF_INDENTTOLEVEL, "indentToLevel ", "no-indentToLevel ");
  flag(WP_PM_NOSPELL, WP_PF_NOSPELL, "no-spellcheck ", "spellcheck ");
  if (f & WP_PM_FIRSTINDENT) item(s, "firstIndent", a->firstIndent, true);
  if (f & WP_PM_LEFTINDENT) item(s, "leftIndent", a->leftIndent, true);
  if (f & WP_PM_RIGHTINDENT) item(s, "rightIndent", a->rightIndent, true);
  if (ls) item(s, "lineSpacing", lsValue, true);
  if (f & WP_PM_LINEGROUP) {
    int mode = a->lineSpacingMode2;
    int m2 = mode == 4 || mode == 5 ? mode : 6;
    long height = m2 == mode ? a->lineSpacingCountHeight : 1000;
    item(s, "lineSpacingMode2", m2, true);
    item(s, "lineSpacingMode", m2 == 4 ? 2 : m2 == 5 ? 1 : 0, true);
    item(s, "lineSpacingCountHeight", height, true);
    if (m2 == 5) item(s, "lineSpacing2", height, true);
    item(s, "lineSpacingSep", a->lineSpacingSep, true);
  }
  if (f & WP_PM_PRESPACING) item(s, "preParaSpacing", a->preParaSpacing, true);
  if (f & WP_PM_POSTSPACING) item(s, "postParaSpacing", a->postParaSpacing, true);
  if (f & WP_PM_LEVEL) item(s, "level", a->level, true);
  if (f & WP_PM_HYPHZONE) item(s, "hyphZone", a->hyphZone, true);
  if (f & WP_PM_HYPHMINFRAG) item(s, "hyphMinFrag", a->hyphMinFrag, true);
}

// The change-bars mode of the write under way.
int gChangeBars = 0;
// The text of neighbouring text beads written as one, kept with its room.
std::string gMergedText;
int gKeepFieldValues = 0;
}  // namespace

void wpWriteTextAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpTextAttrs* a) {
  Piece p{wp, out};
  textGroup(p.s, flags, a);
}
void wpWriteParaAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpParaAttrs* a, const EdBead* bead) {
  Piece p{wp, out};
  paraGroup(wp, p.s, flags, a, bead);
}
void wpWriteBorderAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpBorderAttrs* a) {
  Piece p{wp, out};
  borderGroup(p.s, flags, a);
}
void wpWriteTabs(WPX* wp, WpOutput* out, int local, int numTabs, const WpTabStop* tabs) {
  Piece p{wp, out};
  tabGroup(p.s, local, numTabs, tabs);
}
void wpWriteFrameAttrs(WPX* wp, WpOutput* out, int frameType, const WpFrameAttrs* f) {
  Piece p{wp, out};
  frameGroup(p.s, frameType, f);
}
void wpWriteChangedFlags(WPX* wp, WpOutput* out, const EdBead* bead) {
  Piece p{wp, out};
  changeMark(wp, p.s, bead, gChangeBars);
}

// ---------------------------------------------------------------------------
// Body statements.

namespace {

void bare(WPX* wp, WpOutput* out, const char* k) {
  std::string s = "<";
  s += kw(k);
  s += ">\n";
  wpputs(wp, out, s.data(), s.size());
}

// A binary data block: 36 bytes a line as upper-case hexadecimal digits.
void appendHexBlock(std::string& s, const unsigned char* d, size_t n) {
  const char* nl = gChangeBars ? "" : "\n";
  s += std::string("<start_data binary>") + nl;
  static constexpr char hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; i += 36) {
    for (size_t k = i; k < n && k < i + 36; ++k) { s += hex[d[k] >> 4]; s += hex[d[k] & 15]; }
    s += nl;
  }
  s += std::string("<end_data>") + nl;
}

void hexBlock(WPX* wp, WpOutput* out, const unsigned char* d, size_t n) {
  Piece p{wp, out};
  appendHexBlock(p.s, d, n);
}

void asciiBlock(WPX* wp, WpOutput* out, const unsigned char* d, size_t n) {
  const char* nl = gChangeBars ? "" : "\n";
  Piece p{wp, out};
  p.s = std::string("<start_data ascii>") + nl;
  if (newForms()) {
    for (size_t i = 0; i < n; ++i) {
      char c = char(d[i]);
      if (c == '\t') p.s += "\\t";
      else if (c == '\n') p.s += "\\n";
      else if (c == '\0') p.s += "\\x00";  // a zero byte would end the written line
      else {
        if (c == '<' || c == '>' || c == '\\' || c == '*') p.s += '\\';
        p.s += c;
      }
    }
    p.s += nl;
  } else {
    size_t lineStart = p.s.size();
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = d[i];
      const char* esc = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '*' ? "\\*" : c == '<' ? "\\<"
                      : c == '>' ? "\\>" : c == '\\' ? "\\\\" : nullptr;
      char hx[8];
      if (esc) p.s += esc;
      else if (c >= 32 && c < 127) p.s += char(c);
      else { snprintf(hx, sizeof hx, "\\x%02x", c); p.s += hx; }
      if (p.s.size() - lineStart > 75 && i + 1 < n) { p.s += nl; lineStart = p.s.size(); }
    }
    p.s += nl;
  }
  p.s += std::string("<end_data>") + nl;
}

// An embedded suite document; other data goes as ASCII.
// filtered: the document goes through the revision filter to the saved revision;
// otherwise it is written as it stands.
void documentBlock(WPX* wp, WpOutput* out, const unsigned char* d, size_t n, bool filtered = true) {
  auto starts = [&](const char* t) { return n >= strlen(t) && memcmp(d, t, strlen(t)) == 0; };
  if (n && !starts("*BEGIN") && !starts("*START")) return asciiBlock(wp, out, d, n);
  wpputs(wp, out, "<start_data Corvex>\n");
  if (n && filtered) wpWriteFilteredData(wp, d, n, out);
  else if (n) wpwritedata(wp, d, n, out);
  else wpwritedata(wp, "*BEGIN\n*END", 11, out);
  if (!n || d[n - 1] != '\n') wpwritedata(wp, "\n", 1, out);
  outLineLength = 0;
  wpputs(wp, out, "<end_data>\n");
}

void macroValue(std::string& s, KelData v) {
  if (KvIsArray(v)) {
    s += " <";
    for (int i = 0; i < KvArraySize(v); ++i) macroValue(s, KvArrayElement(v, i));
    s += '>';
  } else if (KvIsInt(v)) {
    s += ' ';
    num(s, KvIntFromDataPtr(v));
  } else if (KvIsFloat(v)) {
    char b[40];
    snprintf(b, sizeof b, " %.15g", KvFloatFromDataPtr(v));
    s += b;
  } else if (KvIsString(v)) {
    s += ' ';
    wpAppendEscaped(s, KvStrPtrFromDataPtr(v));
  } else if (KvIsBinary(v)) {
    // Binary data, in an array as at the top, is a block with no blank before it.
    appendHexBlock(s, KvBinaryBytesPtr(v), size_t(KvBinarySize(v)));
  } else {
    s += " null";
  }
}

// Whether a field's value is left out and whether it is marked out of date.
std::pair<bool, bool> WpDecideAboutFieldValue(WPX* wp, EdBead* const* a, int count, int i) {
  bool omit = false, outDated = false;
  KelData bg = WpGetDocVar(wp, "BackgroundSave$");
  bool background = !KvIsNullWord(bg) && KvBoolFromDataPtr(bg);
  WpFreeDocVar(wp, bg);
  if (background) return {false, false};
  auto* f = static_cast<const EdFieldStartBead*>(a[i]);
  bool picture = f->fieldFlags2 & ED_FLD2_PICTURE;
  if (f->fieldType == 6 || f->fieldType == 7) {
    if (!picture && !(f->fieldFlags & ED_FLD_EDITABLE)) omit = outDated = true;
    if (f->block[2] == 6) outDated = true;
    if (picture && !(f->fieldFlags & ED_FLD_OUTDATED)) {
      // The field's end is the first at its level or below: a document built in
      // memory (the Word filter's) may leave its ends a level below its starts, and a
      // look for an end of the start's own level then went on to the document's end
      // from every picture field.
      int level = EdFieldLevel(a[i]);
      for (int k = i + 1; k < count && !(a[k]->beadClass == ED_FIELD_END && EdFieldLevel(a[k]) <= level); ++k)
        if (a[k]->beadClass == ED_BITMAP && !KvIsNullWord(static_cast<const EdBitmapBead*>(a[k])->source))
          outDated = true;
    }
  }
  if (f->fieldType == 21 || f->fieldType == 25) outDated = true;
  if (f->fieldFlags & (ED_FLD_OUTDATED | ED_FLD_BIT3)) outDated = true;
  return {omit, outDated};
}

void section(std::string& s, const EdSectionBead* b) {
  s = "<section ";
  static constexpr const char* breaks[] = {"next_column", "next_page", "odd_page", "even_page"};
  if (b->breakKind >= 1 && b->breakKind <= 4) { s += ' '; s += breaks[b->breakKind - 1]; }
  if (b->orientation == 1) s += " landscape";
  std::pair<const char*, int32_t> always[] = {{"pageWidth", b->pageWidth}, {"pageHeight", b->pageHeight},
      {"leftMargin", b->leftMargin}, {"rightMargin", b->rightMargin}, {"topMargin", b->topMargin},
      {"bottomMargin", b->bottomMargin}, {"bindingMargin", b->bindingMargin}};
  for (auto& [k, v] : always) { s += ' '; item(s, k, v); }
  std::pair<const char*, int32_t> positive[] = {{"paperSize", b->paperSize},
      {"printSourceTray", b->printSourceTray}, {"printDestTray", b->printDestTray}};
  for (auto& [k, v] : positive) if (v > 0) { s += ' '; item(s, k, v); }
  if (b->duplex) { s += ' '; item(s, "duplex", b->duplex); }
  if (b->columns != 1) { s += ' '; item(s, "columns", b->columns); }
  if (b->gutterWidth > 0) { s += ' '; item(s, "gutterWidth", b->gutterWidth); }
  static constexpr const char* hf[] = {"oddHeader", "evenHeader", "firstHeader", "lastHeader",
                                       "oddFooter", "evenFooter", "firstFooter", "lastFooter"};
  for (int i = 0; i < WP_HF_COUNT; ++i) {
    bool odd = i == WP_HF_ODD_HEADER || i == WP_HF_ODD_FOOTER;
    int m = b->hdrFtrMode[i];
    // The odd items have no Inherit mode: their modes start one lower.
    int k = odd ? m + 1 : m;
    if (m <= 0 || k > 4) continue;
    std::string name(b->hdrFtrName[i], strnlen(b->hdrFtrName[i], sizeof b->hdrFtrName[i]));
    s += ' ';
    s += hf[i];
    static constexpr const char* modes[] = {"Inherit", "Normal", "None", "UseGlossary"};
    s += ':';
    s += modes[k - 1];
    if (k == 2 || k == 4) { s += ' '; raw(s, name.c_str()); }
  }
  s += ' '; item(s, "sectNumFmt", b->sectNumFmt);
  if (b->sectNumFmt != -1) {
    s += ' '; item(s, "sectNumCtl", b->sectNumCtl);
    if (b->sectNumCtl == 2) { s += ' '; item(s, "sectNumVal", b->sectNumVal); }
  }
  // Written even when empty: a section without the item reads back with the
  // "-" separator, so leaving an empty one out would turn it into "-".
  std::string sep(b->sectPageSep, strnlen(b->sectPageSep, sizeof b->sectPageSep));
  s += " sectPageSep:"; raw(s, sep.c_str());
  s += ' '; item(s, "pageNumFmt", b->pageNumFmt);
  if (b->pageNumFmt != -1) {
    s += ' '; item(s, "pageNumCtl", b->pageNumCtl);
    if (b->pageNumCtl) { s += ' '; item(s, "pageNumVal", b->pageNumVal); }
  }
  s += ">\n";
}

// What the statements of one body wrote for the attribute records their beads point
// to, kept for the beads that follow: a body's beads share a few pooled records (a
// sheet's cells a handful, taken in turn), and while one body is written neither a
// record nor the style table its paragraphs name changes, so the same record gives
// the same words. Kept per call: a fed batch may hand its records on to the next.
template <class Key, class Words>
struct RecentWords {
  static constexpr int kSlots = 4;
  Key keys[kSlots]{};
  Words words[kSlots];
  bool used[kSlots]{};
  int next = 0;
  const Words* find(const Key& k) const {
    for (int i = 0; i < kSlots; ++i)
      if (used[i] && keys[i] == k) return &words[i];
    return nullptr;
  }
  // The slot for a key not found, the oldest one taken over.
  Words& take(const Key& k) {
    const int i = next;
    next = (next + 1) % kSlots;
    keys[i] = k, used[i] = true;
    return words[i];
  }
};
struct ParaKey {
  const WpParaRec* rec;
  uint32_t ownFlags;
  int32_t ownSpacing;
  bool operator==(const ParaKey&) const = default;
};
struct CellWords {
  std::string record, border;  // alignment, width and margins; the border group
};
struct StatementMemo {
  RecentWords<const WpTextRec*, std::string> text;  // a record's text group
  RecentWords<ParaKey, std::string> para;           // the style name and every group
  RecentWords<const WpCellRec*, CellWords> cell;
};

void cellRecordWords(std::string& s, const WpCellRec* r) {
  static constexpr const char* aligns[] = {nullptr, "center", "bottom", "justified"};
  if (r->cellAlign & 3) { s += aligns[r->cellAlign & 3]; s += ' '; }
  if (r->width) item(s, "width", r->width, true);
  std::pair<const char*, int> m[] = {{"leftCellMargin", r->leftCellMargin}, {"rightCellMargin", r->rightCellMargin},
      {"topCellMargin", r->topCellMargin}, {"bottomCellMargin", r->bottomCellMargin}};
  for (auto& [k, v] : m) if (v) item(s, kw(k), v, true);
}

void cell(std::string& s, const EdCellEndBead* b, StatementMemo& memo) {
  s = "<";
  s += kw("cell_end");
  s += ' ';
  const WpCellRec* r = b->attrs;
  const CellWords* words = r ? memo.cell.find(r) : nullptr;
  if (r && !words) {
    CellWords& w = memo.cell.take(r);
    w.record.clear();
    cellRecordWords(w.record, r);
    w.border.clear();
    borderGroup(w.border, r->border.borderMask, &r->border.v);
    words = &w;
  }
  if (r) s += words->record;
  if (newForms() && b->maxChars) item(s, "maxChars", long(b->maxChars), true);
  if (b->cellFlags & ED_CELL_PADDED) s += "padded ";
  if (b->cellFlags & ED_CELL_LASTINROW) { s += kw("lastCellInRow"); s += ' '; }
  if (newForms()) {
    std::pair<const char*, const char*> texts[] = {{"id", b->entryId}, {"doubleClickMacro", b->doubleClickMacro},
        {"enterMacro", b->enterMacro}, {"exitMacro", b->exitMacro}, {"typingMacro", b->typingMacro},
        {"nextId", b->nextId}};
    for (auto& [k, v] : texts) if (v && *v) { s += k; s += ':'; raw(s, v); s += ' '; }
    if (b->cellFlags & ED_CELL_LOCKED) s += "locked ";
    if (int c = (b->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT) item(s, "case", c, true);
    if (b->cellFlags & ED_CELL_UNDERLINE) s += "underline ";
    if (b->cellFlags & ED_CELL_NEXTIFFULL) s += "nextIfFull ";
    if (b->promptText && *b->promptText) { s += " promptText:"; escaped(s, b->promptText); }
  }
  if (r) s += words->border;
  s += ">\n";
}

// A linked file's name is the rest of its line; a name holding a line break
// would end the line early and turn the rest into statements, so it is left out.
void linkLine(WPX* wp, std::string& s, const EdFieldStartBead* f) {
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  if (!name) return;
  if (!std::strpbrk(name, "\r\n")) {
    s += "*LINK ";
    s += name;
    s += '\n';
  }
  TaskFree(wp->task, name);
}

int firstStyleBead(EdBead* const* a, int count) {
  for (int i = 0; i < count; ++i)
    if (a[i] && a[i]->beadClass == ED_STYLE) return i;
  WPAsserter(WP_PUT_FILE, WP_STYLE_SECTION_LINE);
}

}  // namespace

namespace {
// The text statement of the text bead a[i] and of the neighbours written with it,
// appended to s; the index of the last bead it takes.
int textStatement(WPX* wp, std::string& s, EdBead* const* a, int i, int last, bool merge, StatementMemo& memo) {
  auto* t = static_cast<EdTextBead*>(a[i]);
  // Most beads are written alone: their text is copied only when another joins it.
  const char* text = EdBeadText(t);
  std::string& body = gMergedText;
  body.clear();
  size_t length = strlen(text);
  auto join = [&](const char* more) {
    if (text != body.c_str()) body.assign(text, length);
    body += more;
    text = body.c_str();
    length = body.size();
  };
  int k = i;
  while (merge && k + 1 <= last && a[k + 1]->beadClass == ED_TEXT) {
    auto* n = static_cast<EdTextBead*>(a[k + 1]);
    // Text groups carry no padding, so equal attributes are equal bytes.
    bool sameAttrs = n->attrs == t->attrs ||
                     (n->attrs && t->attrs && memcmp(&n->attrs->text, &t->attrs->text, sizeof(WpTextGroup)) == 0);
    bool same = sameAttrs && (n->flags & ED_CHANGE_MASK) == (t->flags & ED_CHANGE_MASK);
    size_t len = strlen(EdBeadText(n));
    if (!same || length + len > 2047) break;
    join(EdBeadText(n));
    ++k;
  }
  // A change-bars comparison compares whole phrases, whatever their attributes.
  while (!merge && gChangeBars == 2 && k + 1 <= last && a[k + 1]->beadClass == ED_TEXT &&
         (a[k + 1]->flags & ED_CHANGE_MASK) == (t->flags & ED_CHANGE_MASK) && !WpBeadEndsInPhrase(wp, a[k]))
    join(EdBeadText(static_cast<EdTextBead*>(a[++k])));
  const std::string* words = nullptr;
  if (gChangeBars != 2 && t->attrs) {
    words = memo.text.find(t->attrs);
    if (!words) {
      std::string& w = memo.text.take(t->attrs);
      w.clear();
      textGroup(w, t->attrs->text.textMask, &t->attrs->text.v);
      words = &w;
    }
  }
  // The reader takes a string of at most 31,989 characters and a line of 64,000:
  // a longer text (a paragraph of one run) goes as several statements of the same
  // attributes, each short enough for both even when every character is escaped.
  constexpr size_t kPiece = 8192;
  size_t from = 0;
  do {
    size_t n = std::min(kPiece, length - from);
    opening(s, "text");
    wpAppendEscaped(s, text + from, n);
    if (words) s += *words;
    changeMark(wp, s, t, gChangeBars);
    s += ">\n";
    from += n;
  } while (from < length);
  return k;
}

// The para statement of the paragraph bead b, appended to s.
void paraStatement(WPX* wp, std::string& s, EdBead* const* a, int count, EdBead* b, StatementMemo& memo) {
  auto* pb = static_cast<EdParagraphBead*>(b);
  WpParaRec* r = pb->attrs;
  opening(s, "para");
  // Besides the record, the words read the bead's own line spacing only.
  const uint32_t own = pb->ownFlags & 1;
  const ParaKey key{r, own, pb->ownLineSpacing};
  if (const std::string* words = r ? memo.para.find(key) : nullptr) {
    s += *words;
  } else {
    const char* name = r ? r->styleName : nullptr;
    if (!name || !*name) {
      name = static_cast<EdStyleBead*>(a[firstStyleBead(a, count)])->attrs->styleName;
      if (r) r->styleName = name;
    }
    const size_t start = s.size();
    escaped(s, name);
    if (gChangeBars != 2 && r) {
      paraGroup(wp, s, r->para.paraMask, &r->para.v, b);
      textGroup(s, r->text.textMask, &r->text.v);
      borderGroup(s, r->border.borderMask, &r->border.v);
      tabGroup(s, r->localTabs, r->numTabs, WpRecTabs(r));
      frameGroup(s, r->frame.frameType, &r->frame.v);
    }
    if (r) memo.para.take(key).assign(s, start, std::string::npos);
  }
  changeMark(wp, s, b, gChangeBars);
  s += ">\n";
}
}  // namespace

void wpWriteBodyMaterial(WPX* wp, WpOutput* out, EdBead* const* a, int count, int first, int last, bool merge) {
  int skipFrom = 0, skipTo = -1;
  StatementMemo memo;
  for (int i = first; i <= last && i < count; ++i) {
    WpCurrBeadNum = i;
    if (i > skipFrom && i < skipTo) continue;
    EdBead* b = a[i];
    // Text and paragraphs, most of a body, are built where a gathered stream keeps
    // them and settled there.
    if ((b->beadClass == ED_TEXT || b->beadClass == ED_PARAGRAPH) && gathersDirectly(out)) {
      size_t start = out->memory->size();
      gEscapesWritten = false;
      if (b->beadClass == ED_TEXT) i = textStatement(wp, *out->memory, a, i, last, merge, memo);
      else paraStatement(wp, *out->memory, a, count, b, memo);
      settleGathered(out, start);
      continue;
    }
    Piece p{wp, out};
    std::string& s = p.s;
    switch (b->beadClass) {
      case ED_TEXT:
        i = textStatement(wp, s, a, i, last, merge, memo);
        break;
      case ED_PARAGRAPH:
        paraStatement(wp, s, a, count, b, memo);
        break;
      case ED_BITMAP: {
        auto* m = static_cast<EdBitmapBead*>(b);
        s = "<picture ";
        raw(s, m->name);
        if (m->bitmapFlags2 & ED_BM2_BUILTIN) s += " builtIn";
        s += ' '; item(s, "appId", m->appId);
        if (m->bitmapFlags2 & ED_BM2_PROPORTIONAL) s += " proportional";
        s += ' '; item(s, "clipMode", (m->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7);
        char f[400];  // room for any finite double in "%f"
        if (m->xScale != 1.0) { snprintf(f, sizeof f, " xScale:%f", m->xScale); s += f; }
        if (m->yScale != 1.0) { snprintf(f, sizeof f, " yScale:%f", m->yScale); s += f; }
        s += ' '; item(s, "width", m->width);
        s += ' '; item(s, "height", m->height);
        // The source's text form is the host's; its offsets and sizes are ours.
        if (!KvIsNullWord(m->source)) {
          std::string source = KvKelDataToInsetStr(m->source);
          if (!source.empty()) {
            s += " picSource:";
            escaped(s, source.c_str());
          }
        }
        if (m->appId == 2 && KvIsArray(m->source) && KvArraySize(m->source) > 0 &&
            KvIsArray(KvArrayElement(m->source, 0))) {
          KelData box = KvArrayElement(m->source, 0);
          static constexpr const char* names[] = {"xOffset", "yOffset", "srcWidth", "srcHeight"};
          // The source comes from the file or the host; an element that gives
          // no number has no offset to write (the reader keeps the source text).
          for (int k = 0; k < 4 && k < KvArraySize(box); ++k) {
            if (!KvIsFloatable(KvArrayElement(box, k))) continue;
            s += ' ';
            item(s, names[k], KvIntFromArray(box, k));
          }
        }
        if (b->flags & ED_FLAG15) {
          s += ' '; item(s, "picOrigXoffset", m->picOrigXoffset);
          s += ' '; item(s, "picOrigYoffset", m->picOrigYoffset);
          if (m->picOrigWidthKnown) { s += ' '; item(s, "picOrigWidth", m->picOrigWidth); }
          if (m->picOrigHeightKnown) { s += ' '; item(s, "picOrigHeight", m->picOrigHeight); }
        }
        changeMark(wp, s, b, gChangeBars);
        s += ">\n";
        break;
      }
      case ED_OBJECT: {
        auto* o = static_cast<EdObjectBead*>(b);
        if (b->flags & ED_FLAG13) { b->flags &= uint16_t(~ED_FLAG13); break; }
        s = "<object ";
        raw(s, o->name);
        s += ' '; item(s, "docType", o->docType);
        s += ' '; item(s, "appType", o->appType);
        if (o->cvtMacro[0]) { s += " cvtMacro:"; raw(s, o->cvtMacro); }
        if (o->appMacro[0]) { s += " appMacro:"; raw(s, o->appMacro); }
        if (o->allowUnreferenced) s += " allowUnreferenced";
        changeMark(wp, s, b, gChangeBars);
        s += '>';
        if (!gChangeBars) s += '\n';
        p.flush();
        if (o->isBinary) hexBlock(wp, out, EdBeadData(o), o->dataLen);
        else if (o->docType >= 200 && o->docType <= 299) documentBlock(wp, out, EdBeadData(o), o->dataLen);
        else asciiBlock(wp, out, EdBeadData(o), o->dataLen);
        if (gChangeBars) s += '\n';
        break;
      }
      case ED_GRAPHICS: {
        auto* g = static_cast<EdGraphicsBead*>(b);
        if (b->flags & ED_FLAG13) { b->flags &= uint16_t(~ED_FLAG13); break; }
        s = "<graphics ";
        raw(s, g->name);
        changeMark(wp, s, b, gChangeBars);
        s += '>';
        if (!gChangeBars) s += '\n';
        p.flush();
        // Readers of revisions below 400 know graphics documents in the 3.11 form only.
        std::string old;
        const auto* data = reinterpret_cast<const char*>(EdBeadData(g));
        if (WpSaveVersion && WpSaveVersion < 400 && g->dataLen > 0 && WpGraphicsTo31Hook &&
            WpGraphicsTo31Hook(data, g->dataLen, &old))
          documentBlock(wp, out, reinterpret_cast<const unsigned char*>(old.data()), old.size(), false);
        else
          documentBlock(wp, out, EdBeadData(g), g->dataLen);
        if (gChangeBars) s += '\n';
        break;
      }
      case ED_COLUMN_BREAK: s = "<column_break>\n"; break;
      case ED_PAGE_BREAK: {
        int k = static_cast<EdPageBreakBead*>(b)->kind;
        s = k == 1 ? "<page_break odd_page>\n" : k == 2 ? "<page_break even_page>\n" : "<page_break>\n";
        break;
      }
      case ED_MARKER: {
        auto* m = static_cast<EdMarkerBead*>(b);
        if (!newForms() || !m->persistent) break;
        std::string name(m->name, strnlen(m->name, sizeof m->name));
        s = "<marker ";
        raw(s, name.c_str());
        if (m->deletable) s += " deletable";
        if (m->rangeExclude) s += " rangeExclude";
        s += ">\n";
        break;
      }
      case ED_CELL_END: cell(s, static_cast<EdCellEndBead*>(b), memo); break;
      case ED_ROW_START: {
        auto* r = static_cast<EdRowStartBead*>(b);
        s = "<";
        s += kw("row_start");
        if (r->heading) s += " heading";
        if (r->justify == 1) s += " justifyCenter";
        if (r->justify == 2) s += " justifyRight";
        std::pair<const char*, int32_t> v[] = {{"leftIndent", r->leftIndent}, {"topRowMargin", r->topRowMargin},
                                               {"bottomRowMargin", r->bottomRowMargin}};
        for (auto& [k, x] : v) if (x) { s += ' '; item(s, k, x); }
        if (r->heightMode >= 1 && r->heightMode <= 3) {
          s += ' ';
          item(s, r->heightMode == 1 ? "height" : r->heightMode == 2 ? "minHeight" : "maxHeight", r->height);
        }
        s += ">\n";
        break;
      }
      case ED_SECTION: section(s, static_cast<EdSectionBead*>(b)); break;
      case ED_FIELD_SPLIT: p.flush(); bare(wp, out, "field_value"); break;
      case ED_EQUATION:
        wpputs(wp, out, "<equation ");
        wpWriteEquationBead(wp, out, static_cast<EdEquationBead*>(b));
        s = ">\n";
        break;
      case ED_DOCVAR: {
        auto* v = static_cast<EdDocVarBead*>(b);
        s = "<";
        s += kw("variable");
        s += ' ';
        raw(s, v->name);
        KelData value = v->valueLen ? KvMemRead(EdBeadData(v)) : 0;
        macroValue(s, value);
        KvFreeData(value);
        s += ">\n";
        break;
      }
      case ED_COLOR: {
        const WpColorDef& c = static_cast<EdColorBead*>(b)->def;
        s = "<color ";
        raw(s, c.name);
        for (int32_t x : {c.c, c.m, c.y, c.k}) { s += ':'; num(s, x); }
        s += ">\n";
        break;
      }
      case ED_FIELD_START: {
        auto* f = static_cast<EdFieldStartBead*>(b);
        auto [omit, outDated] = WpDecideAboutFieldValue(wp, a, count, i);
        s = "<";
        s += kw("start_field");
        if (f->fieldType) { s += ' '; item(s, "fieldType", f->fieldType); }
        std::string fn(f->footnoteName, strnlen(f->footnoteName, sizeof f->footnoteName));
        if (f->fieldType == 4 && !fn.empty()) {
          s += f->footnoteKind == 1 ? " endDoc footnote " : " botPage footnote ";
          escaped(s, fn.c_str());
        }
        if (f->fieldType == 6) { s += ' '; item(s, "date", f->block[0]); }
        if (f->fieldType == 6 || f->fieldType == 7) {
          s += ' '; item(s, "docType", f->block[1]);
          s += ' '; item(s, "appType", f->block[2]);
        }
        if (f->fieldFlags & ED_FLD_EDITABLE) s += " editable";
        if (outDated) s += " outDated";
        bool picture = (f->fieldFlags2 & ED_FLD2_PICTURE) && (f->fieldType == 6 || f->fieldType == 7);
        if (newForms() && f->savedValue && !picture) {
          s += "\n<start_eval_value>\n";
          p.flush();
          int n = 0;
          while (f->savedValue[n]) ++n;
          wpWriteBodyMaterial(wp, out, f->savedValue, n, 0, n - 1, merge);
          s = "<end_eval_value>\n";
        }
        s += ">\n";
        if (f->fieldType == 6) linkLine(wp, s, f);
        if (omit && !gKeepFieldValues) {
          int level = EdFieldLevel(b), split = 0;
          for (int k = i + 1; k < count; ++k) {
            if (EdFieldLevel(a[k]) != level) continue;
            if (a[k]->beadClass == ED_FIELD_SPLIT && !split) split = k;
            if (a[k]->beadClass == ED_FIELD_END) {
              if (split) { skipFrom = split; skipTo = k; }
              break;
            }
          }
        }
        break;
      }
      case ED_FIELD_END: p.flush(); bare(wp, out, "end_field"); break;
      case ED_FOOTNOTE_START:
      case ED_HDRFTR_START: {
        auto* n = static_cast<EdNamedStartBead*>(b);
        std::string name(n->name, strnlen(n->name, sizeof n->name));
        s = b->beadClass == ED_FOOTNOTE_START ? "<start_footnote " : "<start_hdrftr ";
        raw(s, name.c_str());
        s += ">\n";
        break;
      }
      case ED_FOOTNOTE_END: s = "<end_footnote>\n"; break;
      case ED_HDRFTR_END: s = "<end_hdrftr>\n"; break;
      case ED_FLOW_END: s = "<end_flow>\n"; break;
      case ED_DOCVARS_START: s = "<start_vars>\n"; break;
      case ED_DOCVARS_END: s = "<end_vars>\n"; break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// Documents.

namespace {
void styleSection(WPX* wp, WpOutput* out, EdBead* const* a, int count, int from, int to, bool merge) {
  for (int i = from; i < to; ++i) {
    Piece p{wp, out};
    std::string& s = p.s;
    EdBead* b = a[i];
    if (b->beadClass == ED_STYLE) {
      const WpStyleRec* r = static_cast<EdStyleBead*>(b)->attrs;
      s = "<style ";
      escaped(s, r->styleName);
      std::pair<const char*, const char*> names[] = {{"parent", r->parentName}, {"glossary", r->glossaryName},
                                                     {"nextStyle", r->nextStyleName}};
      for (auto& [k, v] : names) if (v && *v) { s += ' '; s += k; s += ' '; escaped(s, v); }
      paraGroup(wp, s, r->para.paraMask, &r->para.v, b);
      textGroup(s, r->text.textMask, &r->text.v);
      borderGroup(s, r->border.borderMask, &r->border.v);
      tabGroup(s, r->localTabs, r->numTabs, WpRecTabs(r));
      frameGroup(s, r->frame.frameType, &r->frame.v);
      s += " >\n";
    } else if (b->beadClass == ED_SERIES) {
      auto* r = static_cast<EdSeriesBead*>(b);
      s = "<series ";
      escaped(s, r->name);
      for (int32_t f : r->formats) { s += ' '; num(s, f); }
      if (r->leader[0]) { s += " leader:"; escaped(s, r->leader); }
      if (r->trailer[0]) { s += " trailer:"; escaped(s, r->trailer); }
      if (r->multiLevel) {
        s += " multiLevel";
        for (int k = 0; k < 10; ++k) {
          if (r->from[k]) { s += " from" + std::to_string(k) + ":"; num(s, r->from[k]); }
          if (r->seps[k][0]) { s += " sep" + std::to_string(k) + ":"; escaped(s, std::string(r->seps[k], strnlen(r->seps[k], 31)).c_str()); }
        }
      }
      if (newForms())
        for (int k = 0; k < 10; ++k) {
          if (r->leaders[k][0]) { s += " leaders" + std::to_string(k) + ":"; escaped(s, r->leaders[k]); }
          if (r->trailers[k][0]) { s += " trailers" + std::to_string(k) + ":"; escaped(s, r->trailers[k]); }
        }
      s += ">\n";
    } else if (b->beadClass == ED_COLOR) {
      p.flush();
      wpWriteBodyMaterial(wp, out, a, count, i, i, merge);
    } else if (b->beadClass == ED_GLOSSARY_START) {
      auto* g = static_cast<EdGlossaryStartBead*>(b);
      std::string name(g->name, strnlen(g->name, sizeof g->name));
      if (!newForms()) {
        if (name == "FootnoteBar@") name = "footnoteBar";
        else if (name == "FootnoteContBar@") name = "footnoteContBar";
        else if (name == "EndnoteBar@") name = "footnoteBarEndDoc";
      }
      s = "<";
      s += kw("start_glossary");
      s += ' ';
      raw(s, name.c_str());
      if (g->live) s += " live";
      if (newForms() && g->customerEntity) s += " customerEntity";
      if (newForms() && g->printerResource) s += " printerResource";
      s += ">\n";
      p.flush();
      int end = i + 1;
      while (end < to && a[end]->beadClass != ED_GLOSSARY_END) ++end;
      wpWriteBodyMaterial(wp, out, a, count, i + 1, end - 1, merge);
      bare(wp, out, "end_glossary");
      i = end;
    } else {
      WPAsserter(WP_PUT_FILE, WP_STYLE_SECTION_LINE);
    }
  }
}

const WpBeadFeed* gFeed = nullptr;  // of the save that WpWriteWpDocFed runs

// The body from the flow on, with the fed beads, if any, before bead feed->at. The
// text beads just before that bead go with the first batch, so that statements are
// joined as if the fed beads were in the array.
void writeFlowAndAfter(WPX* wp, WpOutput* out, EdBead* const* a, int count, int first, int last, bool merge,
                       const WpBeadFeed* feed) {
  if (!feed || feed->at < first || feed->at > last || !a[feed->at] || a[feed->at]->beadClass != ED_PARAGRAPH) {
    wpWriteBodyMaterial(wp, out, a, count, first, last, merge);
    return;
  }
  int held = feed->at;
  while (held > first && a[held - 1] && a[held - 1]->beadClass == ED_TEXT) --held;
  wpWriteBodyMaterial(wp, out, a, count, first, held - 1, merge);
  std::vector<EdBead*> batch, joined(a + held, a + feed->at);
  while (feed->next(feed->context, &batch)) {
    if (batch.empty()) continue;
    const std::vector<EdBead*>* write = &batch;
    if (!joined.empty()) {
      joined.insert(joined.end(), batch.begin(), batch.end());
      write = &joined;
    }
    wpWriteBodyMaterial(wp, out, write->data(), int(write->size()), 0, int(write->size()) - 1, merge);
    joined.clear();
  }
  if (!joined.empty()) wpWriteBodyMaterial(wp, out, a, count, held, feed->at - 1, merge);
  wpWriteBodyMaterial(wp, out, a, count, feed->at, last, merge);
}

void header(WPX*, WpOutput* out, bool encrypted, int docType, size_t* length) {
  AGetDefaultFileInfo(&wpFileInfo);
  wpFileInfo.encrypted = encrypted;
  wpFileInfo.docType = docType;
  char line[A_HEADER_LINE_SIZE + 2];
  if (newForms()) AFileHeaderFromInfo(&wpFileInfo, line);
  else AFileHeaderFromInfoV3(&wpFileInfo, line);
  *length = strlen(line);
  physical(out, line, *length);
  physical(out, "\n", 1);
  outLineLength = 0;
}

void trailerAndFiller(WPX* wp, WpOutput* out, size_t headerLength) {
  char end[A_HEADER_LINE_SIZE + 2];
  AFileEnderFromInfo(&wpFileInfo, end);
  wpputs(wp, out, end);
  wpputc(wp, out, '\n');
  if (!wpFileInfo.encrypted) return;
  // Enciphering works on blocks of 64: pad what follows the header to a multiple.
  long n = TotalOutputByteCount - long(headerLength);
  if (n % 64) {
    std::string fill(size_t(64 - n % 64 - 1), ' ');
    fill += '\n';
    physical(out, fill.data(), fill.size());
  }
}
}  // namespace

void wpWriteDocEngine(WPX* wp, const WpDocFile* file, WpOutput* out, EdBead* const* array, int count,
                      bool merge, bool withComments, bool encrypted) {
  WpTerseFile = UPnumVal(WP_TERSE_PREFERENCE) != 0;
  ++WpEditEffectsOf(wp).busyCursor;
  wpTakeWriteError(nullptr);  // a failure of an earlier write is not this one's
  TotalOutputByteCount = 0;
  outLineLength = 0;
  gChangeBars = file->changeBarsMode;
  gKeepFieldValues = file->keepFieldValues;
  gLineMapOwner = wp->lineBeadTable ? wp : nullptr;
  size_t headerLength = 0;
  header(wp, out, encrypted, file->macroMode ? A_DOC_MACROS : wp->eqnMode ? A_DOC_EQUATIONS : A_DOC_RIVAD,
         &headerLength);
  if (withComments)
    for (const std::string& c : file->commentLines) wpputs(wp, out, c.data(), c.size());
  wpputs(wp, out, "<Corvex Dedir>\n");
  if (!file->docIdText.empty()) {
    const char* user = Agetuser();
    std::string u = user && *user ? std::string(user) : "???";
    u = u.substr(0, u.find(' '));
    std::string s = "<asc @(#)% " + u + " " + file->docIdText + std::string(17, ' ') + "\n>\n";
    wpputs(wp, out, s.data(), s.size());
  }
  EdBead* const* a = array ? array : wp->beads;
  if (!array) count = wp->numBeads;
  const EdBead* dsBead = wp->beads[1];
  for (int i = 0; i < count; ++i)
    if (a[i] && a[i]->beadClass == ED_DOCUMENT_START) { dsBead = a[i]; break; }
  {
    auto* d = static_cast<const EdDocumentStartBead*>(dsBead);
    Piece p{wp, out};
    std::string& s = p.s;
    s = "<Globals ";
    item(s, "levelIndent", d->levelIndent);
    s += ' '; item(s, "hyphMethod", d->hyphMethod);
    if (d->allowWidowOrphan) s += " allowWidowOrphan";
    if (d->facingPages) s += " facingPages";
    if (d->headerMargin) { s += ' '; item(s, "headerMargin", d->headerMargin); }
    if (d->footerMargin) { s += ' '; item(s, "footerMargin", d->footerMargin); }
    if (d->ignoreLastPilcro) s += " ignoreLastPilcro";
    if (d->ignoreLastSection) s += " ignoreLastSection";
    s += ' '; item(s, "changeBarPos", d->changeBarPos);
    s += ">\n<start_styles>\n";
  }
  int styleStart = 0, styleEnd = 0, docEnd = count;
  for (int i = 0; i < count; ++i) {
    if (!a[i]) continue;
    if (!styleStart && a[i]->beadClass == ED_STYLE_START) styleStart = i;
    if (!styleEnd && a[i]->beadClass == ED_STYLE_END) styleEnd = i;
    if (a[i]->beadClass == ED_DOCUMENT_END) docEnd = i;
  }
  if (styleEnd && styleStart < styleEnd) styleSection(wp, out, a, count, styleStart + 1, styleEnd, merge);
  wpputs(wp, out, "<end_styles>\n<start_flow>\n");
  if (newForms()) wpputs(wp, out, "<WP400 \"This file must be filtered to be read in WP 3.11\">\n");
  if (styleEnd) writeFlowAndAfter(wp, out, a, count, styleEnd + 2, docEnd - 1, merge, array ? nullptr : gFeed);
  wpputs(wp, out, "<end_document>\n");
  for (auto& [event, macro] : file->hookTable) {
    std::string s = "*HOOK " + event + " " + macro + "\n";
    wpputs(wp, out, s.data(), s.size());
  }
  trailerAndFiller(wp, out, headerLength);
  gChangeBars = 0;
  gLineMapOwner = nullptr;
}

void wpWriteEqnDoc(WPX* wp, WpOutput* out, EdBead* const* array, int count) {
  EdBead* const* a = array ? array : wp->beads;
  if (!array) count = wp->numBeads;
  wpTakeWriteError(nullptr);
  TotalOutputByteCount = 0;
  outLineLength = 0;
  size_t headerLength = 0;
  header(wp, out, false, A_DOC_EQUATIONS, &headerLength);
  wpputs(wp, out, "<Corvex Equations>\n");
  const EdEquationBead* eq = nullptr;
  for (int i = 0; i < count && !eq; ++i)
    if (a[i] && a[i]->beadClass == ED_EQUATION) eq = static_cast<const EdEquationBead*>(a[i]);
  EdEquationBead* fresh = nullptr;
  if (!eq) {
    // An empty equation: one begin and one end token with the default settings.
    fresh = static_cast<EdEquationBead*>(EDBeadAlloc(wp, ED_EQUATION));
    fresh->numToks = 2;
    fresh = edNormalizeEquationBeadSize(wp, fresh);
    wpEqnDefaultSettings(fresh);
    EqnToken* t = EdEqnTokens(fresh);
    memset(t, 0, 2 * sizeof(EqnToken));
    t[1].kind = 1;
    eq = fresh;
  }
  wpWriteEquationBead(wp, out, eq);
  if (fresh) EdFreeBead(wp, fresh);
  wpputs(wp, out, "<end_document>\n");
  trailerAndFiller(wp, out, headerLength);
}

// ---------------------------------------------------------------------------
// Saving.

const WpSaveCipherHooks* WpSaveCipher = nullptr;

namespace {

int failure(std::string* message, const std::string& what, int err) {
  if (message) *message = what + ": " + strerror(err);
  errno = err;
  return ErrnoErr();
}

// What a plain-text read made of a file that is not text lacks the bytes the text
// could not hold: writing it over that file would destroy the file. The refusal
// names the file and the way out, for the user's alert.
int refuseNotText(const WpDocFile* file, const std::string& target, std::string* message) {
  std::error_code ec;
  if (file->notTextFile.empty() || !std::filesystem::equivalent(target, file->notTextFile, ec)) return 0;
  if (message)
    *message = target + ": the file is not text, and saving the document would write over it; save it under "
                        "another name";
  errno = EPERM;
  return ErrnoErr();
}

// Saves through the safe replacement, so that the target holds either its old bytes
// or the complete new ones, never a partial write. The target keeps its permissions.
// Without `durable` the new file is not waited for on the disk before its rename.
template <class Write>
int safeReplace(const std::string& target, bool macro, Write write, std::string* message, bool durable = true) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A document reached through a link keeps the link: its real file is replaced.
  fs::path path = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return failure(message, "cannot resolve " + target, ec.value());
  struct stat st;
  mode_t mode = stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : KvNewFileMode();
  errno = 0;
  KvReplaceResult r;
  if (durable) {
    r = KvSafeReplaceFile(path.string(), mode, write, macro ? "wpXXXXXX.km" : "wpXXXXXX.kw", 3);
  } else {
    KvSafeWriter w;
    r = KvSafeBegin(path.string(), mode, &w, false, "wpXXXXXX");
    if (r.stage == KV_REPLACE_OK) {
      if (const int status = write(w.stream)) {
        const int err = errno ? errno : EIO;
        KvSafeAbort(&w);
        r = KvReplaceResult{KV_REPLACE_WRITE, err, status};
      } else {
        r = KvSafeCommit(&w);
      }
    }
  }
  if (r.stage == KV_REPLACE_CREATE)
    return failure(message, "cannot create a temporary file in " + path.parent_path().string(), r.err);
  if (r.stage != KV_REPLACE_OK) {
    // A write that failed with a status of its own has said why already.
    if (r.writeStatus > 1 && message && !message->empty()) return r.writeStatus;
    return failure(message, "cannot write " + path.string(), r.err);
  }
  return 0;
}

int cipherKey(WPX* wp, bool* enciphered, void** key, std::string* message) {
  *enciphered = false;
  if (!WpSaveCipher) {
    if (message) *message = "cannot save enciphered: no cipher is configured";
    return WP_ERRNO_BASE + EINVAL;
  }
  *key = WpSaveCipher->getKeys(wp);
  *enciphered = *key != nullptr;
  return 0;
}

int encipherBody(void* key, std::string* text, std::string* message) {
  const char* body = nullptr;
  int length = 0;
  AFileGetBuffer(text->data(), int(text->size()), &body, &length);
  int status = WpSaveCipher->encrypt(key, text->data() + (body - text->data()), length);
  WpSaveCipher->destroyKeys(key);
  if (status && message) *message = "enciphering failed";
  return status;
}

// The document in memory, enciphered when asked and a key comes back.
int documentText(WPX* wp, const WpDocFile* file, bool encipher, std::string* text, std::string* message) {
  bool enciphered = false;
  void* key = nullptr;
  if (encipher)
    if (int status = cipherKey(wp, &enciphered, &key, message)) return status;
  int status = WpWriteDocToBuffer(wp, file, text, enciphered);
  if (status) status = wpTakeWriteError(message);
  if (!status && enciphered) status = encipherBody(key, text, message);
  return status;
}

// Sets the save version for one save and restores it afterwards.
struct SaveVersion {
  int saved = WpSaveVersion;
  explicit SaveVersion(int version) {
    if (version) WpSaveVersion = version;
    else if (!WpSaveVersion) WpSaveVersion = A_CURRENT_VERSION;
  }
  ~SaveVersion() { WpSaveVersion = saved; }
};

}  // namespace

int WpWriteDocToBuffer(WPX* wp, const WpDocFile* file, std::string* buffer, bool enciphered) {
  buffer->clear();
  // Room for what a document takes per bead, so that a large document is not
  // copied over and over as it grows; room never written takes no memory.
  buffer->reserve(4096 + 64 * size_t(std::max(wp->numBeads, 0)));
  WpOutput out{2, nullptr, buffer};
  wpWriteDocEngine(wp, file, &out, nullptr, 0, true, true, enciphered);
  return gWriteError;
}

int wpWriteToDisk(WPX* wp, const WpDocFile* file, const char* text, size_t length, bool useText,
                  std::string* message) {
  if (int status = refuseNotText(file, file->filePath, message)) return status;
  // The document's write lock keeps other processes' saves out while this one
  // runs; a document that holds its lock already keeps it afterwards.
  const char* path = file->filePath.c_str();
  bool held = AFTaskHasLock(path);
  if (!held)
    if (int status = AFTaskLockFile(path)) {
      if (message) *message = "cannot lock " + file->filePath + ": " + strerror(errno);
      return status;
    }
  int result = safeReplace(file->filePath, file->macroMode, [&](FILE* stream) {
    if (file->docFormat == 2) return WpWriteAsciiFile(wp, stream);
    WpOutput out{0, stream, nullptr};
    if (useText) return fwrite(text, 1, length, stream) == length ? 0 : 1;
    if (wp->eqnMode) wpWriteEqnDoc(wp, &out);
    else wpWriteDocEngine(wp, file, &out, nullptr, 0, true, true, false);
    if (int status = wpTakeWriteError(message)) return status;
    return ferror(stream) ? 1 : 0;
  }, message);
  // The lock a document holds goes with the new version renamed over its file.
  if (!held) AFTaskUnlockFile(path);
  else if (result == 0) AFTaskRelockFile(path);
  return result;
}

int WpWriteDocToDisk(WPX* wp, const WpDocFile* file, std::string* message) {
  return wpWriteToDisk(wp, file, nullptr, 0, false, message);
}

int WpWriteBufferToDisk(WPX* wp, const WpDocFile* file, const char* text, size_t length, std::string* message) {
  return wpWriteToDisk(wp, file, text, length, true, message);
}

int WpBackupFile(const char* source, const char* target, std::string* message) {
  std::string bytes;
  errno = 0;
  if (!readWhole(source, &bytes)) {
    int err = errno ? errno : EIO;
    if (message) *message = std::string("cannot read ") + source + ": " + strerror(err);
    return WP_ERRNO_BASE + err;
  }
  if (safeReplace(target, false, [&](FILE* stream) {
        return fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? 0 : 1;
      }, message))
    return WP_ERRNO_BASE + (errno ? errno : EIO);
  return 0;
}

int WpWriteDocFileOrBuffer(WPX* wp, WpDocFile* file, int version, bool keepUndo, std::string* buffer,
                           bool encipher, std::string* message) {
  // Refused before the save's preparations change the document (its undo log).
  if (!buffer)
    if (int status = refuseNotText(file, file->filePath, message)) return status;
  SaveVersion v(version);
  if (EdFindDocVar(wp, "Creator$") == 0 && EdFindDocVar(wp, "CreationDate$") == 0)
    WpSetCreationVars(wp, WP_CREATOR, WP_APP_NUMBER);
  WpSetUpdateVars(wp);
  WpSetDocWindowAttrVars(wp);
  // Fields are brought up to date by the caller (WpSavePrep) before it saves, not
  // here: a buffer write or a save without a field evaluator must not evaluate.
  WpProcessAllActionItems(wp);
  EdDeleteLostMaterial(wp);
  WpMarkUnreferencedObjects(wp);
  // The display loads every picture it has not shown, so that its data is there.
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_BITMAP && !(WpBead<EdBitmapBead>(wp, i)->bitmapFlags & ED_BM_SHOWN)) {
      ++WpEditEffectsOf(wp).picturesFetched;
      if (WpFetchPictureHook) WpFetchPictureHook(wp, i);
    }
  if (!keepUndo) WpUndoClear(wp);
  int status = 0;
  if (buffer) {
    status = WpWriteDocToBuffer(wp, file, buffer, false);
  } else if (!wp->eqnMode && file->docFormat != 2) {
    std::string text;
    status = documentText(wp, file, encipher, &text, message);
    if (!status) status = WpWriteBufferToDisk(wp, file, text.data(), text.size(), message);
  } else {
    status = WpWriteDocToDisk(wp, file, message);
  }
  // A write that ended early left some skip marks unread: none outlives the save.
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_OBJECT || WpClassOf(wp, i) == ED_GRAPHICS) wp->beads[i]->flags &= uint16_t(~ED_FLAG13);
  if (!status) {
    wp->modified = false;
    // The other users of the file hear that it changed.
    if (!buffer) ++WpEditEffectsOf(wp).linkedUserNotices;
  }
  return status;
}

int WpWriteDoc(WPX* wp, WpDocFile* file, int version, bool keepUndo, bool encipher, std::string* message) {
  return WpWriteDocFileOrBuffer(wp, file, version, keepUndo, nullptr, encipher, message);
}

int WpWriteAsciiFile(WPX* wp, FILE* stream) {
  for (int i = wp->flowStart; i <= wp->flowEnd && i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass == ED_PARAGRAPH) fputc('\n', stream);
    if (b->beadClass == ED_TEXT) {
      std::string t = EdBeadText(static_cast<EdTextBead*>(b));
      for (char& c : t)
        if (static_cast<unsigned char>(c) == 160) c = ' ';
      fwrite(t.data(), 1, t.size(), stream);
    }
    if (ferror(stream)) {
      if (!errno) errno = EIO;
      return ErrnoErr();
    }
  }
  return 0;
}

int WpWriteWpDoc2(WPX* wp, const WpDocFile* file, const char* path, int version, bool encipher,
                  std::string* message) {
  if (int status = refuseNotText(file, path, message)) return status;
  SaveVersion v(version);
  // Enciphering works on the whole text in memory; a plain save is written into
  // the replacement as it is made, which holds no second copy of the document.
  bool inMemory = encipher && !wp->eqnMode;
  std::string text;
  if (inMemory)
    if (int status = documentText(wp, file, encipher, &text, message)) return status;
  return safeReplace(path, file->macroMode, [&](FILE* stream) {
    if (inMemory) return fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : 1;
    std::string gathered;
    gathered.reserve(WP_STREAM_PIECE + 4096);
    WpOutput out{0, stream, &gathered};
    if (wp->eqnMode) wpWriteEqnDoc(wp, &out);
    else wpWriteDocEngine(wp, file, &out, nullptr, 0, true, true, false);
    wpFlushOutput(&out);
    if (int status = wpTakeWriteError(message)) return status;
    return ferror(stream) ? 1 : 0;
  }, message);
}

int WpWriteWpDocFed(WPX* wp, const WpDocFile* file, const char* path, const WpBeadFeed* feed,
                    std::string* message) {
  gFeed = feed;
  const int status = WpWriteWpDoc2(wp, file, path, 0, false, message);
  gFeed = nullptr;
  return status;
}

int WpWriteWpDoc(WPX* wp, const WpDocFile* file, const char* path, std::string* message) {
  return WpWriteWpDoc2(wp, file, path, 0, true, message);
}

int WpWriteDocBuffer(WPX* wp, WpDocFile* file, int version, bool keepUndo, std::string* buffer) {
  return WpWriteDocFileOrBuffer(wp, file, version, keepUndo, buffer, false, nullptr);
}

int WpWritePassedEqnDoc(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                        std::string* message) {
  return safeReplace(path, file->macroMode, [&](FILE* stream) {
    WpOutput out{0, stream, nullptr};
    wpWriteEqnDoc(wp, &out, array, count);
    if (int status = wpTakeWriteError(message)) return status;
    return ferror(stream) ? 1 : 0;
  }, message);
}

namespace {
int writePassed(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path, bool merge,
                std::string* message) {
  return safeReplace(path, file->macroMode, [&](FILE* stream) {
    // Gathered and written in large pieces, as a document's own save is.
    std::string gathered;
    gathered.reserve(WP_STREAM_PIECE + 4096);
    WpOutput out{0, stream, &gathered};
    wpWriteDocEngine(wp, file, &out, array, count, merge, false, false);
    wpFlushOutput(&out);
    if (int status = wpTakeWriteError(message)) return status;
    return ferror(stream) ? 1 : 0;
  }, message, file->durable);
}
}  // namespace

int WpWritePassedDoc(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                     std::string* message) {
  return writePassed(wp, array, count, file, path, true, message);
}

int WpWritePassedSegDoc(WPX* wp, KvDocSeg* segment, EdBead* const* array, int count, const WpDocFile* file,
                        std::string* message) {
  WpOutput out{1, nullptr, nullptr, segment};
  wpWriteDocEngine(wp, file, &out, array, count, true, false, false);
  return wpTakeWriteError(message);
}

int WpWritePassedDocChangeBars(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                               int mode, bool keepMap, std::string* message) {
  WpDocFile compared = *file;
  compared.changeBarsMode = mode;
  if (!keepMap) {
    WpInitialBeadOfLine(wp, true);
    WpCurrBeadNum = 0;
    WpCurrLineNum = 1;
  }
  return writePassed(wp, array, count, &compared, path, false, message);
}
