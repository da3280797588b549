// The MIF writers' output layer: see mifwout.h.
#include "mifwout.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "vdio.h"
#include "vdscan.h"
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include "vifrec.h"

namespace mifw {

int CommandLevel = 0;
int Column = 0;
int LastChOut = 0;
int OutToTemp = 0;
FILE* TempFile = nullptr;
char mifCommands[121] = "  #End of ";
int EndComments = 1;
int ColTwips = 144;
int TabColSize = 100;

namespace {

constexpr size_t kCommentHead = 10;  // "  #End of "

// The body reaches its work file in blocks of a megabyte: the kernel stores
// large writes in large pages, and keeps, copies and frees them for a fraction
// of what the same bytes in small writes cost.
constexpr size_t kTempBuf = size_t(1) << 20;
// Past the buffer's end a little room that a run's blanks may be copied over
// in one fixed-size block (the bytes there are never written out).
constexpr size_t kSlack = 64;
uint8_t TempBlock[kTempBuf + kSlack];
// The body's first kTempHeld bytes stay in memory, in an area set aside once
// for the process, and go to the target from there: only what passes them
// makes the trip through the work file and back. The memory a document takes
// is bounded by it, however long the document.
constexpr size_t kTempHeld = size_t(64) << 20;
// The final copy of the body goes out in steps of this many bytes, each
// step's memory or file blocks given back once written.
constexpr long kDropStep = long(4) << 20;
// Where the bytes for the temporary file gather: the block, or the held area
// while the body's file is the temporary file and the area has room; what
// TempBuf takes before it is written out (or, held, before the rest goes to
// the file).
uint8_t* TempBuf = TempBlock;
size_t TempRoom = kTempBuf;
size_t TempUsed = 0;
unsigned TempFlushes = 0;  // times the buffer was emptied: a mark before one is void
// The file whose first bytes are held (none when the area could not be had),
// the bytes held while another file is the temporary file, and whether the
// area is full (the file takes the bytes after them).
FILE* gHeldOf = nullptr;
size_t gHeldLen = 0;
bool gHeldFull = false;
uint8_t* heldArea() {
  static uint8_t* const area = VdSetAsideArea(kTempHeld + kSlack);
  return area;
}

// n bytes from s to p, the end of p returned: inline fixed-size moves for the
// short keywords and arguments of statements, which a call to memcpy costs more
// than the copy. Nothing outside the n bytes at s is read.
inline uint8_t* copyShort(uint8_t* p, const void* src, size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  if (n >= 8) {
    size_t at = 0;
    for (; at + 8 < n; at += 8) memcpy(p + at, s + at, 8);
    memcpy(p + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    memcpy(p, s, 4);
    memcpy(p + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    memcpy(p, s, 2);
    memcpy(p + n - 2, s + n - 2, 2);
  } else if (n) {
    *p = *s;
  }
  return p + n;
}

// The temporary file's blocks set aside ahead of its writes (for the file they
// were set aside in).
FILE* gReservedOf = nullptr;
VdReserve gTempReserve;

void reserveAhead(size_t n) {
  const int fd = TempFile ? fileno(TempFile) : -1;
  if (fd < 0) return;
  if (TempFile != gReservedOf) gReservedOf = TempFile, gTempReserve = VdReserve{};
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at >= 0) VdReserveFor(&gTempReserve, fd, (long long)at + (long long)n);
}

}  // namespace

void ReleaseTempReserve() {
  if (TempFile && TempFile == gReservedOf) VdReleaseReserve(&gTempReserve, fileno(TempFile));
  gReservedOf = nullptr;
}

namespace {

// n bytes straight to the temporary file.
void writeTemp(const void* s, size_t n) {
  reserveAhead(n);
  if (fwrite(s, 1, n, TempFile) != n) ReportError(VD_ERR_WRITE);
}

// Room in TempBuf: the block written out, or the held area closed, the bytes
// after it going to the file through the block.
void makeRoom() {
  if (TempBuf == TempBlock) return FlushTemp();
  gHeldLen = TempUsed, gHeldFull = true;
  TempBuf = TempBlock, TempRoom = kTempBuf, TempUsed = 0;
  TempFlushes++;
}

size_t heldLen() { return TempBuf == TempBlock ? gHeldLen : TempUsed; }

void PutTempBytes(const void* s, size_t n) {
  if (TempUsed + n > TempRoom) makeRoom();
  if (TempUsed + n > TempRoom) {
    TempFlushes++;
    if (TempFile) writeTemp(s, n);
    return;
  }
  memcpy(TempBuf + TempUsed, s, n);
  TempUsed += n;
}

void PutTempCh(int c) {
  if (TempUsed == TempRoom) makeRoom();
  TempBuf[TempUsed++] = uint8_t(c);
}

// One byte to the current output: the target's buffer or the temporary file's.
inline void putByte(int c) {
  if (OutToTemp)
    PutTempCh(c);
  else
    PutOut(c);
}

// Room for n bytes (at most kRunMax) in the current output, taken, with kSlack
// bytes after them that may be written over; null when they have to go the
// way of PutOutRun.
constexpr size_t kRunMax = 512;
inline uint8_t* takeRoom(size_t n) {
  if (!OutToTemp) {
    // The slack is taken with the room and given back.
    uint8_t* room = VdOutRoom(n + kSlack);
    if (room) OWrite -= long(kSlack);
    return room;
  }
  if (TempUsed + n > TempRoom) makeRoom();
  uint8_t* room = TempBuf + TempUsed;
  TempUsed += n;
  return room;
}

// n blanks at p, no more than kSlack (the kSlack bytes from p may be written
// over).
inline uint8_t* putFewBlanks(uint8_t* p, size_t n) {
  static const uint8_t kBlanks[kSlack] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  memcpy(p, kBlanks, kSlack);
  return p + n;
}

// n blanks at p (the kSlack bytes after them may be written over).
inline uint8_t* putBlanks(uint8_t* p, size_t n) {
  if (n <= kSlack) return putFewBlanks(p, n);
  memset(p, ' ', n);
  return p + n;
}

void PutCommandIndent() {
  static const uint8_t kSpaces[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (int left = CommandLevel; left > 0; left -= 64) PutOutRun(kSpaces, size_t(std::min(left, 64)));
}

// Formats the magnitude of a 32-bit value completely (2147483648 included).
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// The decimal digits of v at p; the position after them.
char* putDigits(char* p, uint64_t v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = digits[--n];
  return p;
}

}  // namespace

void FlushTemp() {
  TempFlushes++;
  if (TempBuf != TempBlock) return;  // held: the bytes are where they belong
  if (TempUsed && TempFile) writeTemp(TempBuf, TempUsed);
  TempUsed = 0;
}

bool OpenBodyTemp() {
  FILE* f = tmpfile();
  if (!f) return false;
  // The writer gathers its output in a buffer of its own: the file's would
  // only copy it once more.
  setvbuf(f, nullptr, _IONBF, 0);
  gHeldOf = heldArea() ? f : nullptr;
  gHeldLen = 0, gHeldFull = false;
  UseTempFile(f);
  return true;
}

void UseTempFile(FILE* f) {
  FlushTemp();
  if (TempBuf != TempBlock) gHeldLen = TempUsed;
  TempFile = f;
  const bool held = f && f == gHeldOf && !gHeldFull;
  TempBuf = held ? heldArea() : TempBlock;
  TempRoom = held ? kTempHeld : kTempBuf;
  TempUsed = held ? gHeldLen : 0;
}

long TempSize() {
  FlushTemp();
  const long at = TempFile ? ftell(TempFile) : 0;
  return at >= 0 && TempFile && TempFile == gHeldOf ? long(heldLen()) + at : at;
}

namespace {

// The bytes from to to of the temporary file past the held ones (base) to the
// target; with drop, each block's pages are given back once it is out.
void copyFileBytes(long base, long from, long to, bool drop) {
  if (fflush(TempFile) != 0) return (void)ReportError(VD_ERR_WRITE);
  const int fd = fileno(TempFile);
  long at = from - base;
  const long end = to - base;
  for (long done = at; at < end; done = at) {
    at = std::max(at, CopyToOutFile(fd, at, drop ? std::min(end, at + kDropStep) : end));  // file to file where it can
    if (at == done) break;
    if (drop) (void)fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, done, at - done);
  }
  if (fseek(TempFile, at, SEEK_SET) != 0) return (void)ReportError(VD_ERR_WRITE);
  char buf[16384];
  long left = end - at;
  while (left > 0 && ErrType == 0) {
    size_t n = fread(buf, 1, size_t(std::min<long>(left, sizeof buf)), TempFile);
    if (n == 0) return (void)ReportError(VD_ERR_WRITE);
    PutOutBytes(buf, n);
    left -= long(n);
  }
}

}  // namespace

void CopyTemp(long from, long to, bool last) {
  // The held bytes from memory; those past them lie in the file from its start.
  long base = 0;
  if (TempFile && TempFile == gHeldOf) {
    base = long(heldLen());
    if (from < base && from < to) {
      const long upto = std::min(to, base);
      const long page = sysconf(_SC_PAGESIZE);
      for (long at = from; at < upto;) {
        const long next = last ? std::min(upto, at + kDropStep) : upto;
        PutOutBlock(heldArea() + at, size_t(next - at));
        // The whole pages written are given back: the target's next blocks
        // take them in place of memory the system has to find and clear.
        const long first = (at + page - 1) / page * page, past = next / page * page;
        if (last && past > first) (void)madvise(heldArea() + first, size_t(past - first), MADV_DONTNEED);
        at = next;
      }
      from = upto;
    }
    if (from >= to) return;
  }
  copyFileBytes(base, from, to, last);
}

void CloseTemp() {
  if (TempFile) fclose(TempFile);
  TempFile = gHeldOf = nullptr;
  gHeldLen = 0, gHeldFull = false;
  TempBuf = TempBlock, TempRoom = kTempBuf, TempUsed = 0;
  TempFlushes++;
}

TempPos TempMark(size_t n) {
  if (TempUsed + n > TempRoom) makeRoom();
  return {TempUsed, TempFlushes};
}

std::string_view TempSince(TempPos mark) {
  if (mark.flushes != TempFlushes || mark.at > TempUsed) return {};
  return {reinterpret_cast<const char*>(TempBuf) + mark.at, TempUsed - mark.at};
}

void SetOutStd() {
  FlushTemp();
  OutToTemp = 0;
}

void SetOutTemp() { OutToTemp = 1; }

void PutOutCh(int c) {
  putByte(c);
  LastChOut = c;
  Column++;
}

void PutOutString(const char* s) {
  if (s) PutOutRun(reinterpret_cast<const uint8_t*>(s), strlen(s));
}

void PutOutRun(const uint8_t* s, size_t n) {
  if (n == 0) return;
  if (!OutToTemp)
    PutOutBytes(s, n);
  else
    PutTempBytes(s, n);
  LastChOut = s[n - 1];
  Column += int(n);
}

void PutOutLines(std::string_view lines) {
  const size_t n = lines.size();
  if (OutToTemp && n && TempUsed + n <= TempRoom) {
    memcpy(TempBuf + TempUsed, lines.data(), n);
    TempUsed += n;
    LastChOut = uint8_t(lines.back());
  } else {
    PutOutRun(reinterpret_cast<const uint8_t*>(lines.data()), n);
  }
  Column = 0;
}

void PutLineEnd(int n) {
  for (int i = 0; i < n; i++) putByte('\n');
  if (n > 0) LastChOut = '\n';
  Column = 0;
}

void ResetEndComment() {
  memset(mifCommands, 0, sizeof mifCommands);
  memcpy(mifCommands, "  #End of ", kCommentHead);
}

namespace {

// The start of a statement's run of total bytes, in room taken for it or, when
// there is none (room null), in local: a line end when the line has begun, the
// indent and "<". The position after them.
uint8_t* openRun(uint8_t* local, uint8_t*& room, size_t total, size_t lineEnd, size_t indent) {
  room = takeRoom(total);
  uint8_t* p = room ? room : local;
  if (lineEnd) *p++ = '\n';
  p = putBlanks(p, indent);
  *p++ = '<';
  return p;
}

void startCommand(const char* name, size_t len, std::string_view after = {}) {
  if (CommandLevel == 0) {
    size_t n = std::min(len, sizeof mifCommands - kCommentHead - 1);
    memcpy(mifCommands + kCommentHead, name, n);
    mifCommands[kCommentHead + n] = 0;
  }
  // A line end when the line has begun, the indent, "<name " and what follows
  // it in one run.
  const size_t lineEnd = Column != 0, indent = size_t(std::max(CommandLevel, 0));
  const size_t total = lineEnd + indent + len + 2 + after.size();
  if (total > kRunMax) {
    if (lineEnd) PutLineEnd(1);
    PutCommandIndent();
    CommandLevel++;
    PutOutCh('<');
    PutOutRun(reinterpret_cast<const uint8_t*>(name), len);
    PutOutCh(' ');
    PutOutRun(reinterpret_cast<const uint8_t*>(after.data()), after.size());
    return;
  }
  uint8_t local[kRunMax + kSlack];
  uint8_t* room;
  uint8_t* p = openRun(local, room, total, lineEnd, indent);
  p = copyShort(p, name, len);
  *p++ = ' ';
  copyShort(p, after.data(), after.size());
  if (!room) PutOutBytes(local, total);
  CommandLevel++;
  Column = int(total - lineEnd);
  LastChOut = after.empty() ? ' ' : after.back();
}

// A whole statement "<name head body tail>" on a line of its own, written in
// one run: what StartCommand, the argument and EndCommand write in turn.
// A top-level statement (it names the end comment) or a long one takes the
// long way.
void putStatement(std::string_view name, std::string_view head, std::string_view body, std::string_view tail) {
  const size_t lineEnd = Column != 0, indent = size_t(CommandLevel);
  const size_t total = lineEnd + indent + name.size() + head.size() + body.size() + tail.size() + 4;
  if (CommandLevel <= 0 || total > kRunMax) {
    startCommand(name.data(), name.size());
    PutOutRun(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    PutOutRun(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    PutOutRun(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    EndCommand();
    return;
  }
  uint8_t local[kRunMax + kSlack];
  uint8_t* room;
  uint8_t* p = openRun(local, room, total, lineEnd, indent);
  p = copyShort(p, name.data(), name.size());
  *p++ = ' ';
  p = copyShort(p, head.data(), head.size());
  p = copyShort(p, body.data(), body.size());
  p = copyShort(p, tail.data(), tail.size());
  p[0] = '>';
  p[1] = '\n';
  if (!room) PutOutBytes(local, total);
  Column = 0;
  LastChOut = '\n';
}

}  // namespace

void StartCommand(std::string_view name, std::string_view after) { startCommand(name.data(), name.size(), after); }

void EndCommand(std::string_view before) {
  if (CommandLevel > 0) CommandLevel--;
  // What comes before the close, or the indent when the line is new, ">", the
  // end comment of a top-level statement and the line end in one run.
  const size_t indent = Column == 0 && before.empty() ? size_t(std::max(CommandLevel, 0)) : 0;
  const size_t comment = CommandLevel == 0 && EndComments ? strlen(mifCommands) : 0;
  const size_t total = before.size() + indent + comment + 2;
  if (total > kRunMax) {
    PutOutRun(reinterpret_cast<const uint8_t*>(before.data()), before.size());
    if (Column == 0) PutCommandIndent();
    PutOutCh('>');
    if (comment) PutOutString(mifCommands);
    PutLineEnd(1);
    return;
  }
  uint8_t local[kRunMax + kSlack];
  uint8_t* room = takeRoom(total);
  uint8_t* p = room ? room : local;
  p = copyShort(putBlanks(p, indent), before.data(), before.size());
  *p++ = '>';
  if (comment) memcpy(p, mifCommands, comment);
  p[comment] = '\n';
  if (!room) PutOutBytes(local, total);
  Column = 0;
  LastChOut = '\n';
}

namespace {

[[gnu::noinline]] void endEach(int n, std::string_view before) {
  EndCommand(before);
  while (--n > 0) EndCommand();
}

}  // namespace

void EndCommands(int n, std::string_view before) {
  // Inside a statement no end comment is named; a deep one, or one with a long
  // close, takes the long way.
  const int level = CommandLevel;
  if (n <= 0) return;
  if (level - n < 1 || level > int(kSlack) || before.size() > kSlack) return endEach(n, before);
  const size_t first = Column == 0 && before.empty() ? size_t(level - 1) : 0;
  // The indents of the closes after the first, level - 2 down to level - n.
  const size_t rest = size_t(n - 1) * size_t(2 * level - n - 2) / 2;
  uint8_t* p = takeRoom(before.size() + first + rest + 2 * size_t(n));
  if (!p) return endEach(n, before);
  p = copyShort(putFewBlanks(p, first), before.data(), before.size());
  p[0] = '>', p[1] = '\n';
  for (int k = 2; k <= n; k++) {
    p = putFewBlanks(p + 2, size_t(level - k));
    p[0] = '>', p[1] = '\n';
  }
  CommandLevel = level - n;
  Column = 0;
  LastChOut = '\n';
}

namespace {

constexpr std::string_view kStringOpen = "<String  `";

// The String statement opened at p, in room taken for it (and the slack
// behind it): a line end first when the line has begun, then the indent.
inline void openStringAt(uint8_t* p, size_t lineEnd, size_t indent) {
  p[0] = '\n';  // written over by what follows when the line is new
  memcpy(putFewBlanks(p + lineEnd, indent), kStringOpen.data(), kStringOpen.size());
  CommandLevel++;
  Column = int(indent + kStringOpen.size());
  LastChOut = '`';
}

// The way of a String statement to the target, or to the temporary file's
// buffer without room for it; a deep one takes the long way.
[[gnu::noinline]] void startStringInRoom() {
  const size_t lineEnd = Column != 0, indent = size_t(CommandLevel), total = lineEnd + indent + kStringOpen.size();
  uint8_t* room = CommandLevel >= 1 && indent <= kSlack ? takeRoom(total) : nullptr;
  if (!room) return StartCommand("String", " `");
  openStringAt(room, lineEnd, indent);
}

}  // namespace

void StartStringStatement() {
  // In the temporary file's buffer with room for it, inside a statement (no
  // end comment is named), the statement opened without a call.
  const size_t lineEnd = Column != 0, indent = size_t(CommandLevel), total = lineEnd + indent + kStringOpen.size();
  if (!OutToTemp || CommandLevel < 1 || indent > kSlack || TempUsed + total > TempRoom) return startStringInRoom();
  uint8_t* p = TempBuf + TempUsed;
  TempUsed += total;
  openStringAt(p, lineEnd, indent);
}

void EndStringStatement() {
  // Inside a statement no end comment is named.
  if (CommandLevel >= 2) {
    if (uint8_t* room = takeRoom(3)) {
      memcpy(room, "'>\n", 3);
      CommandLevel--;
      Column = 0;
      LastChOut = '\n';
      return;
    }
  }
  EndCommand("'");
}

void PutStringBreak() {
  static constexpr std::string_view kClose = "'>\n", kOpen = "<String  `";
  const size_t indent = size_t(CommandLevel - 1), total = kClose.size() + indent + kOpen.size();
  // At the top level the close names the end comment; a deep one takes the long way.
  if (CommandLevel < 2 || total > kRunMax) {
    EndStringStatement();
    StartStringStatement();
    return;
  }
  uint8_t local[kRunMax + kSlack];
  uint8_t* room = takeRoom(total);
  uint8_t* p = room ? room : local;
  memcpy(p, kClose.data(), kClose.size());
  memcpy(putBlanks(p + kClose.size(), indent), kOpen.data(), kOpen.size());
  if (!room) PutOutBytes(local, total);
  Column = int(indent + kOpen.size());
  LastChOut = '`';
}

namespace {

// Whether a text byte goes into a String statement as it stands.
constexpr bool plainText(uint8_t b) { return VdInRun<0x20, 0x7E, '"', '\'', '<', '>', '\\', '`'>(b); }
constexpr std::array<bool, 256> kPlainText = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; b++) t[size_t(b)] = plainText(uint8_t(b));
  return t;
}();

// The text runs for blocks of sixteen bytes, and where the processor has them
// of thirty-two: a line's string is mostly one block or two. Kept for its
// figure: taken a byte at a time, tofr5_bench's ratio of tofr5 to cat at 50 MB
// goes from 15.7-23.7 (median 20.7) to 12.3-34.3 (median 23.8) over six runs
// each on a loaded machine, past its aim of 20; tofr5 takes 1.11 times the
// processor time (median of 15 runs side by side).
namespace narrow {
constexpr size_t kLanes = 16;
using Vec = uint8_t __attribute__((vector_size(kLanes)));
// A block's lanes below the blank (8-bit bytes taken as signed are too), DEL
// or one of the escaped, each by a compare.
struct TextStops {
  using Signed = int8_t __attribute__((vector_size(kLanes)));
  static Vec splat(uint8_t c) {
    Vec v;
    memset(&v, c, kLanes);
    return v;
  }
  Vec quote;
  explicit TextStops(bool quotes) : quote(splat(quotes ? 0 : '"')) {}
  Vec operator()(Vec x) const {
    return Vec(Signed(x) < Signed(splat(' '))) | Vec(x == splat(0x7F)) | Vec(x == quote) | Vec(x == splat('\'')) |
           Vec(x == splat('<')) | Vec(x == splat('>')) | Vec(x == splat('\\')) | Vec(x == splat('`'));
  }
};
#if defined(__SSE2__)
inline unsigned laneBits(Vec v) { return unsigned(_mm_movemask_epi8(__m128i(v))); }
#else
inline unsigned laneBits(Vec v) {
  unsigned bits = 0;
  for (size_t i = 0; i < kLanes; i++) bits |= unsigned(v[i] >> 7) << i;
  return bits;
}
#endif
#include "mifwruns.inc"
}  // namespace narrow

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
constexpr size_t kLanes = 32;
using Vec = uint8_t __attribute__((vector_size(kLanes)));
inline unsigned laneBits(Vec v) { return unsigned(_mm256_movemask_epi8(__m256i(v))); }
// A block's lanes that are no plain text, by two table look-ups, one by each
// half of the byte: a set bit of both tables' entries is a class of stops (bit
// 0 below the blank or 8-bit, 1 DEL, 2 the double quote, 3 the apostrophe, 4
// the angle brackets, 5 the backslash, 6 the grave accent).
struct TextStops {
  // The tables by the high half, without the double quote's class and with it,
  // and by the low half; each twice, once for each half of a block.
  static constexpr auto kHigh = [] {
    std::array<std::array<uint8_t, 32>, 2> t{};
    for (size_t i = 0; i < 32; i++) {
      const size_t n = i % 16;
      t[0][i] = uint8_t((n < 2 || n >= 8 ? 1 : 0) | (n == 7 ? 2 : 0) | (n == 2 ? 8 : 0) | (n == 3 ? 16 : 0) |
                        (n == 5 ? 32 : 0) | (n == 6 ? 64 : 0));
      t[1][i] = uint8_t(t[0][i] | (n == 2 ? 4 : 0));
    }
    return t;
  }();
  static constexpr auto kLow = [] {
    std::array<uint8_t, 32> t{};
    for (size_t i = 0; i < 32; i++) {
      const size_t n = i % 16;
      t[i] = uint8_t(1 | (n == 15 ? 2 : 0) | (n == 2 ? 4 : 0) | (n == 7 ? 8 : 0) | (n == 12 || n == 14 ? 16 : 0) |
                     (n == 12 ? 32 : 0) | (n == 0 ? 64 : 0));
    }
    return t;
  }();
  __m256i high, low;
  explicit TextStops(bool quotes)
      : high(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kHigh[quotes ? 0 : 1].data()))),
        low(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLow.data()))) {}
  Vec operator()(Vec v) const {
    const __m256i x = __m256i(v), nibble = _mm256_set1_epi8(0x0F);
    const __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    const __m256i lo = _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble));
    const __m256i plain = _mm256_cmpeq_epi8(_mm256_and_si256(hi, lo), _mm256_setzero_si256());
    return Vec(_mm256_xor_si256(plain, _mm256_set1_epi8(-1)));
  }
};
#include "mifwruns.inc"
}  // namespace wide
#pragma GCC pop_options
#endif

}  // namespace

size_t ParaLookAheadSpan(const uint8_t* p, size_t n, size_t held, const bool* stops) {
  // The paragraph's end and the records are found by memchr: text runs long
  // between them. A 13 inside a record stepped over is no end: the end is looked
  // for again behind the record.
  auto find = [p, n](size_t from, int c) {
    const void* at = from < n ? memchr(p + from, c, n - from) : nullptr;
    return at ? size_t(static_cast<const uint8_t*>(at) - p) : n;
  };
  size_t at = 0, end = find(0, 13);
  for (;;) {
    const size_t zero = find(at, 0);
    if (zero >= end) return std::max(at, end);
    // A record the look-ahead acts on or that does not lie whole in the buffer
    // stops; any other is stepped over.
    const size_t code = zero + 1;
    if (code + 2 > n || stops[p[code]] || code + 2 + p[code + 1] > held) return zero;
    at = code + 2 + p[code + 1];
    if (at > end) end = find(at, 13);
  }
}

size_t PutStringRuns(const uint8_t* p, size_t n, int lineMax, bool quotes) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (vd_scan::wideBlocks) return wide::putStringRuns(p, n, lineMax, quotes);
#endif
  return narrow::putStringRuns(p, n, lineMax, quotes);
}

void PutStringArg(const char* s) {
  // Most strings hold no '>': " `text'" in one run.
  if (s) {
    const size_t len = strlen(s);
    if (len + 3 <= kRunMax && !memchr(s, '>', len)) {
      uint8_t local[kRunMax];
      uint8_t* room = takeRoom(len + 3);
      uint8_t* p = room ? room : local;
      p[0] = ' ', p[1] = '`';
      memcpy(p + 2, s, len);
      p[len + 2] = '\'';
      if (!room) PutOutBytes(local, len + 3);
      LastChOut = '\'';
      Column += int(len + 3);
      return;
    }
  }
  // " `text'" with each '>' escaped, gathered into runs.
  uint8_t run[256];
  size_t n = 0;
  run[n++] = ' ';
  run[n++] = '`';
  for (; s && *s; s++) {
    if (n + 3 > sizeof run) {
      PutOutRun(run, n);
      n = 0;
    }
    if (*s == '>') run[n++] = '\\';
    run[n++] = uint8_t(*s);
  }
  run[n++] = '\'';
  PutOutRun(run, n);
}

void PutTextChar(int c) {
  switch (c) {
    case '>': PutOutString("\\>"); return;
    case '`': PutOutString("\\Q"); return;
    case '\'': PutOutString("\\q"); return;
    case '\\': PutOutString("\\\\"); return;
    default:
      if (c >= 32 && c <= 126) PutOutCh(c);
  }
}

namespace {

// The measures as PutOutNum, PutOutThous and PutOutTwips write them, at b; the
// position after them.
char* formatNum(char* b, int32_t n) {
  char* p = b;
  *p++ = ' ';
  if (n < 0) *p++ = '-';
  return putDigits(p, uint64_t(magnitude(n)));
}

char* formatThous(char* b, int32_t v) {
  char* p = b;
  if (v == 0) {
    memcpy(p, " 0", 2);
    return p + 2;
  }
  int64_t m = magnitude(v);
  *p++ = ' ';
  if (v < 0) *p++ = '-';
  p = putDigits(p, uint64_t(m / 1000));
  // The thousandths without their trailing zeros, and no point without them.
  const int r = int(m % 1000);
  if (r) {
    // Three digits written, the point and as many as are not trailing zeros kept.
    p[0] = '.';
    p[1] = char('0' + r / 100);
    p[2] = char('0' + r / 10 % 10);
    p[3] = char('0' + r % 10);
    p += r % 100 == 0 ? 2 : r % 10 == 0 ? 3 : 4;
  }
  *p++ = '"';
  return p;
}

char* formatTwips(char* b, int32_t t) {
  int64_t m = magnitude(t), q = m / 20, r = m % 20;
  char* p = b;
  *p++ = ' ';
  if (t < 0) *p++ = '-';
  p = putDigits(p, uint64_t(q));
  if (r != 0 && m % 2) {  // hundredths of a point: two digits
    *p++ = '.';
    *p++ = char('0' + 5 * r / 10);
    *p++ = char('0' + 5 * r % 10);
  } else if (r != 0) {  // tenths: one digit
    *p++ = '.';
    *p++ = char('0' + r / 2);
  }
  memcpy(p, " pt", 3);
  return p + 3;
}

int32_t ptsToTwips(int32_t h) { return int32_t((int64_t(h) + 2) / 5); }

// The text of measures written lately: the points of frames and tables repeat
// the same few values over and over. An empty slot holds 0, whose text is made
// every time.
struct ThousText {
  int32_t v;
  uint8_t len;
  // The longest is ` -2147483.648"`; the area is a block of sixteen bytes,
  // which may be copied whole.
  char text[16];
};
ThousText gThousTexts[512];

// A value's text made into its slot, out of line: most are met before.
[[gnu::noinline]] void makeThousEntry(ThousText& t, int32_t v) {
  t.len = uint8_t(formatThous(t.text, v) - t.text);
  t.v = v;
}

inline const ThousText& thousEntry(int32_t v) {
  ThousText& t = gThousTexts[(uint32_t(v) * 2654435761u) >> 23];
  if (t.v != v || v == 0) makeThousEntry(t, v);
  return t;
}

std::string_view thousText(int32_t v) {
  const ThousText& t = thousEntry(v);
  return {t.text, t.len};
}

void putRun(const char* b, const char* e) { PutOutRun(reinterpret_cast<const uint8_t*>(b), size_t(e - b)); }

}  // namespace

void PutOutNum(int32_t n) {
  char b[16];
  putRun(b, formatNum(b, n));
}

void PutOutThous(int32_t v) {
  const std::string_view t = thousText(v);
  PutOutRun(reinterpret_cast<const uint8_t*>(t.data()), t.size());
}

void PutOutTwips(int32_t t) {
  char b[40];
  putRun(b, formatTwips(b, t));
}

void PutOutPts(int32_t h) { PutOutTwips(ptsToTwips(h)); }

void PutYesNo(int b) { PutOutString(b == 1 ? "Yes" : "No"); }

int32_t SetTwipsValue(int unit) {
  int64_t v = int16_t(IControl);
  switch (unit) {
    case 0:
    case 9: return int32_t(int64_t(BControl) * ColTwips);
    case 1: return int32_t((24 * v + 5) / 10);
    case 2: return int32_t((36 * v + 12) / 25);
    case 7: return int32_t(v);
    case 12: return int32_t((12 * v + 5) / 10);
    default: return 0;
  }
}

int32_t SetThousValue(int unit) {
  int64_t v = int16_t(IControl);
  switch (unit) {
    case 0:
    case 9: return int32_t(int64_t(BControl) * TabColSize);
    case 1: return int32_t((10 * v + 3) / 6);
    case 2: return int32_t(v);
    case 7: return int32_t((25 * v + 18) / 36);
    case 12: return int32_t((5 * v + 3) / 6);
    default: return 0;
  }
}

// Statements of one argument: a keyword, a string, a number, a measure.
void PutKeyword(std::string_view name, std::string_view word) { putStatement(name, " ", word, {}); }

void PutArgText(std::string_view name, std::string_view text) { putStatement(name, text, {}, {}); }

void PutNamedArg(std::string_view statement, std::string_view name) {
  if (name.find('>') == std::string_view::npos) return putStatement(statement, " `", name, "'");
  startCommand(statement.data(), statement.size());
  PutStringArg(std::string(name).c_str());
  EndCommand();
}

void PutNumArg(std::string_view statement, int32_t v) {
  char b[16];
  putStatement(statement, std::string_view(b, size_t(formatNum(b, v) - b)), {}, {});
}

void PutThousArg(std::string_view statement, int32_t v) { putStatement(statement, thousText(v), {}, {}); }

void PutThousPairArg(std::string_view statement, int32_t a, int32_t b) {
  // The first text is copied out: the second may take its place in the table.
  char first[16];
  const ThousText& x = thousEntry(a);
  memcpy(first, x.text, sizeof first);
  const size_t firstLen = x.len;
  const ThousText& y = thousEntry(b);
  // "<name  a b>" on a line of its own in room taken for it, the texts copied
  // a block each (the slack behind the room takes what passes them); a
  // top-level, deep or long one the way of any statement.
  const size_t lineEnd = Column != 0, indent = size_t(CommandLevel);
  const size_t total = lineEnd + indent + statement.size() + firstLen + y.len + 4;
  uint8_t* p = CommandLevel > 0 && indent <= kSlack && total <= kRunMax ? takeRoom(total) : nullptr;
  if (!p) return putStatement(statement, std::string_view(first, firstLen), std::string_view(y.text, y.len), {});
  if (lineEnd) *p++ = '\n';
  p = putFewBlanks(p, indent);
  *p++ = '<';
  p = copyShort(p, statement.data(), statement.size());
  *p++ = ' ';
  memcpy(p, first, sizeof first);
  memcpy(p + firstLen, y.text, sizeof y.text);
  p += firstLen + y.len;
  p[0] = '>', p[1] = '\n';
  Column = 0;
  LastChOut = '\n';
}

void PutTwipsArg(std::string_view statement, int32_t t) {
  char b[40];
  putStatement(statement, std::string_view(b, size_t(formatTwips(b, t) - b)), {}, {});
}

void PutPtsArg(std::string_view statement, int32_t h) { PutTwipsArg(statement, ptsToTwips(h)); }

}  // namespace mifw
