// The MIF reader's spine: identification of the file, the stream head, the work
// file that collects the stream body, the character-level top loop, the
// statement dispatcher with its stack of statement tables, the tokenisers of
// names, strings, integers and measurements, and the end of the run (the
// autonumber definitions go ahead of the body).
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

const char* const* CommandNames[kLevels];
const Proc* ProcFuncs[kLevels];
Proc ProcEndFuncs[kLevels];
unsigned CommandLevel = 0;
char NameBuf[kNameMax + 2];
int Units = 0;
int FrameVer = 0;
bool OwnWriter = false;
bool InEndHandler = false;
long StartCommandPos = 0;
bool Earlier = false;
size_t gNameLength = 0;

namespace {

// What the first pass writes goes to the work file, for the autonumber
// definitions to go ahead of it. A target of the run's own file then takes the
// definitions as they stand, what the work file holds and the body pages
// straight; at the end the definitions are made again, and where the body
// changed them they are put in place of those written. Any other target takes
// the body through the work file, after the definitions made at the end.
FILE* gWorkFile = nullptr;
// The body is copied from the work file to the target in steps of this size.
constexpr long kWorkCopyStep = long(1) << 20;
char gWorkName[kVdPathMax];
FILE* gTarget = nullptr;
long long gDefsAt = -1;  // the target's offset of the definitions written ahead; -1: none yet
std::string gDefsAhead;  // those definitions

const char* const UnitsList[] = {"Uin", "Ucm", "Umm", "Upica", "Upt", "Udd", "Ucc", nullptr};
const char* const YesNoList[] = {"No", "Yes", nullptr};

// One byte ahead without taking it; -1 at the end of the input.
int peek() {
  int c = GetIn();
  if (Done) return -1;
  --IRead;
  return c;
}

void unread() {
  if (!Done && IRead > 0) --IRead;
}

bool white(int c) { return IsBlank(c); }

void skipWhite() {
  for (;;) {
    if (!Done && IRead >= 0) {
      long i = IRead;
      const long limit = ILimit;
      const uint8_t* b = InBuf;
      while (i < limit && white(b[i])) ++i;
      IRead = i;
      if (i < limit) return;  // at a byte that is not white, inside the buffer
    }
    int c = peek();
    if (!white(c)) return;
    GetIn();
  }
}

// The bytes from IRead on that the buffer holds before its limit.
size_t held() { return !Done && IRead >= 0 && IRead < ILimit ? size_t(ILimit - IRead) : 0; }

// Every byte the output buffer holds goes to the current output file.
void flushAll() {
  int d = Done;
  Done = 1;
  WriteOutBuf();
  Done = d;
  if (OutFile) fflush(OutFile);
}

void initRead() {
  long at = Itell();
  for (int c; (c = GetIn()) != '\n' && c != '\r' && !Done;) {
    if (c != '#') continue;
    char look[61];
    int n = 0;
    for (; n < 60; ++n) {
      int d = GetIn();
      if (Done) break;
      look[n] = char(d);
    }
    look[n] = 0;
    OwnWriter = strstr(look, "Bramble") || strstr(look, "Verdane");
    break;
  }
  Done = 0;
  Iseek(at);
  PutBControl(IPROGNUM, Earlier ? 26 : 43);
  PutXBControl(SUPPORT, 2);
  PutXBControl(SUPPORT, 6);
  PutXBControl(SUPPORT, 0);
  if (Earlier) {
    // The same units without the stream's version record.
    PutBControl(DEFUNITS, 2);
    PutBControl(FONTUNIT, 4);
    PutBControl(LINEUNIT, 7);
    PutBControl(PAGEUNIT, 2);
    PutBControl(TABSUNIT, 2);
    PutBControl(INDTUNIT, 2);
  } else {
    PutThouUnits();
  }
  PutBControl(PAGEPROP, 27);
  InitColors();
  if (!variablesLL) variablesLL = _LList();
  if (!frParaCatLL) frParaCatLL = _LList();
  flushAll();
  gWorkFile = CreateTempFile(gWorkName);
  if (!gWorkFile) {
    ReportMessage(VD_ERR_OPEN_DST, Earlier ? "Error trying to open Primary working file.\n"
                                           : "Error trying to create Work file.\n");
    return;
  }
  gTarget = OutFile;
  OutFile = gWorkFile;
  VdWriteStraight(gWorkFile);
}

// The state of a run, as a new run starts it.
void resetState() {
  for (unsigned i = 0; i < kLevels; ++i) {
    CommandNames[i] = nullptr;
    ProcFuncs[i] = nullptr;
    ProcEndFuncs[i] = nullptr;
  }
  CommandNames[0] = MainCommands;
  ProcFuncs[0] = MainProcs;
  CommandLevel = 0;
  Units = 0;
  FrameVer = 0;
  OwnWriter = false;
  InEndHandler = false;
  gWorkFile = nullptr;
  gTarget = nullptr;
  gDefsAt = -1;
  gDefsAhead.clear();
  ResetPageState();
  // Nothing found in an earlier run's catalogs is taken in this one.
  ForgetFormatLookups();
}

// The work file's bytes up to end go to the output after what it holds.
void copyWork(long end) {
  // A step at a time, each step's blocks of the work file given back once it is
  // out: the target's next blocks take the pages just freed instead of memory
  // the system has to find and clear, and no page cache is left to drop at the end.
  const int fd = fileno(gWorkFile);
  long from = 0;
  for (long done = 0; from < end; done = from) {
    from = CopyToOutFile(fd, from, std::min(end, from + kWorkCopyStep));
    if (from == done) break;
    (void)fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, done, from - done);
  }
  if (from < end && fseek(gWorkFile, from, SEEK_SET) == 0) {
    uint8_t block[8192];
    for (size_t n; ErrType == 0 && from < end; from += long(n)) {
      n = fread(block, 1, size_t(std::min(long(sizeof block), end - from)), gWorkFile);
      if (n == 0) break;
      PutOutBytes(block, n);
    }
  }
}

// The autonumber definitions as they stand (allUsed: as WriteAnumDefs takes
// it), made after what the work file holds (the output buffer empty) and read
// back from there.
std::string definitions(bool allUsed) {
  fflush(gWorkFile);
  const long from = ftell(gWorkFile);
  SendOutputTo(1, gWorkFile);
  WriteAnumDefs(allUsed);
  SendOutputTo(0, nullptr);
  const long to = fflush(gWorkFile) == 0 ? ftell(gWorkFile) : -1;
  std::string defs(size_t(std::max(to - from, 0L)), '\0');
  if (from < 0 || to < from || pread(fileno(gWorkFile), defs.data(), defs.size(), from) != ssize_t(defs.size()))
    ReportError(VD_ERR_WRITE);
  return defs;
}

// Once the first pass has read the catalogs, before the first body page: a
// target of the run's own file takes the definitions as they stand and what
// the first pass wrote, and the body from here on.
void bodyToTarget() {
  if (!gWorkFile || OutFile != gWorkFile || ErrType != 0 || !VdTargetIsOwnFile(gTarget)) return;
  flushAll();
  VdWriteStraight(nullptr);
  const long held = ftell(gWorkFile);
  gDefsAhead = definitions(true);
  OutFile = gTarget;
  gDefsAt = VdTargetOffset();
  PutOutBytes(gDefsAhead.data(), gDefsAhead.size());
  copyWork(held);
  // The work file stays, empty, for the definitions made again at the end.
  if (ftruncate(fileno(gWorkFile), 0) != 0 || fseek(gWorkFile, 0, SEEK_SET) != 0) ReportError(VD_ERR_WRITE);
}

void endRun() {
  if (gWorkFile && ErrType == 0) {
    if (colTextOpen && !Earlier) PutBControl(COLCONT, 0), colTextOpen = false;
    PutOut(VIF_PARAEND);
    flushAll();
    if (gDefsAt >= 0) {
      const std::string defs = definitions(false);
      if (ErrType == 0 && defs != gDefsAhead)
        VdReplaceInTarget(gDefsAt, gDefsAhead.size(), defs.data(), defs.size());
    } else {
      VdWriteStraight(nullptr);
      OutFile = gTarget;
      WriteAnumDefs(false);
      fflush(gWorkFile);
      copyWork(ftell(gWorkFile));
    }
  }
  if (gWorkFile && OutFile == gWorkFile) VdWriteStraight(nullptr);
  if (gTarget) OutFile = gTarget;
  if (gWorkFile) DeleteTempFile(gWorkFile, gWorkName);
  gWorkFile = nullptr;
  gTarget = nullptr;
  gDefsAt = -1;
  gDefsAhead.clear();
  FreeGlobals();
}

bool startsWith(const char* text) {
  size_t n = strlen(text);
  return ILast >= 0 && size_t(ILast + 1) >= n && memcmp(InBuf, text, n) == 0;
}

}  // namespace

void CopyStr(char* dst, const char* src, size_t size) {
  if (!size) return;
  size_t n = strnlen(src, size - 1);
  memmove(dst, src, n);
  dst[n] = 0;
}

void CopyName(char* dst) { memcpy(dst, NameBuf, gNameLength + 1); }

void ReportMessage(int code, const char* text) {
  CreateErrMsgFile(static_cast<unsigned long>(code), text, InFileName);
  if (ErrType == 0) ReportError(VD_ERR_MSGFILE);
}

void Trace(const char* fmt, ...) {
  if (Display < 2) return;
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
}

bool WriteToFile(FILE* f, long offset, const void* data, size_t size) {
  return f && fseek(f, offset, SEEK_SET) == 0 && fwrite(data, 1, size, f) == size;
}

bool ReadFromFile(FILE* f, long offset, void* data, size_t size) {
  return f && fseek(f, offset, SEEK_SET) == 0 && fread(data, 1, size, f) == size;
}

namespace {

// Text where a statement or a statement's end should come, c its first byte:
// read over to its line's end but never past a bracket, so that statements
// after it on the line, and the '>' that closes the statement it stands in, are
// read as ever and the nesting holds (a whole line taken would leave every
// statement after it one level too deep, the rest of the document unread). A
// string in it is passed over as the nesting walk passes one: a '<' in it
// opens nothing, a '>' ends it with its statement. The macro statements
// (define, include), whose lines hold brackets of their own, go with their line.
void skipStrayText(int c) {
  const char* macro = c == 'd' ? "efine" : c == 'i' ? "nclude" : nullptr;
  for (; macro && *macro && peek() == *macro; ++macro) GetIn();
  if (macro && !*macro) return SkipLine();
  bool inString = false;
  for (;; c = GetIn()) {
    if (c == '\\') {
      if (peek() >= 0) GetIn();
    } else if (c == '`') {
      inString = true;
    } else if (c == '\'') {
      inString = false;
    }
    const int next = peek();
    if (next < 0 || next == '\n' || next == '\r' || next == '>' || (next == '<' && !inString)) return;
  }
}

}  // namespace

void FrameProcessor() {
  int c = GetIn();
  if (Done) return;
  if (white(c)) {
    // The blanks between statements, and the statement after them in the same
    // call: the loops that call here test nothing blanks change.
    skipWhite();
    if (Done || ErrType != 0) return;
    c = GetIn();
    if (Done) return;
  }
  switch (c) {
    case '#':
      SkipLine();
      break;
    case '<':
      ProcessStartCommand();
      break;
    case '>':
      ProcessEndCommand();
      break;
    case '=':
      ProcInsetCommand();
      break;
    case '&':
      ProcInsetData();
      break;
    case ' ':
    case '\t':
    case '\r':
    case '\n':
      skipWhite();
      break;
    default:
      skipStrayText(c);
      break;
  }
}

void ProcessStartCommand() {
  StartCommandPos = Itell();
  GetName();
  unsigned level = CommandLevel;
  if (level >= kLevels) {
    ReportMessage(VD_ERR_OVERFLOW, "Corrupted MIF StartCommand Reference!\n");
    return;
  }
  CommandLevel = level + 1;
  const char* const* names = CommandNames[level];
  int i = names ? CheckName(names) : -1;
  if (Earlier && names) [[unlikely]] {
    const Proc* procs = ProcFuncs[level];
    EarlierLookup(names, &i, &procs);
    if (i >= 0 && procs && procs[i])
      procs[i]();
    else
      SkipCommand();
    return;
  }
  if (i >= 0 && ProcFuncs[level] && ProcFuncs[level][i]) {
    ProcFuncs[level][i]();
  } else {
    SkipCommand();
  }
}

void ProcessEndCommand() {
  unsigned level = CommandLevel;
  if (level >= kLevels) {
    ReportMessage(VD_ERR_OVERFLOW, "Corrupted MIF EndCommand Reference!\n");
    return;
  }
  if (Proc end = ProcEndFuncs[level]) {
    bool was = InEndHandler;
    InEndHandler = true;
    end();
    InEndHandler = was;
  }
  level = CommandLevel;
  if (level < kLevels) ProcEndFuncs[level] = nullptr;
  CommandLevel = level - 1;  // a stray '>' wraps below 0: the next statement reports it
}

namespace {

// How a byte after a name's run ends it, as GetName takes it: 1 left for what
// follows (a blank, a line feed, '>'), 2 taken with the name (a tab, a carriage
// return, an apostrophe), 0 not at all.
constexpr auto kNameEnd = [] {
  std::array<uint8_t, 256> t{};
  t[' '] = t['\n'] = t['>'] = 1;
  t['\t'] = t['\r'] = t['\''] = 2;
  return t;
}();

// A name that lies whole in the input buffer, with the byte that ends it there
// too: taken at once (what the general way below would take); -1 otherwise,
// nothing taken but blanks before it. A quoted name is taken so when no blank
// lies inside it.
int nameInBuffer() {
  if (Done || IRead < 0 || IRead >= ILimit) return -1;
  long i = IRead;
  const long limit = ILimit;
  while (i < limit && white(InBuf[i])) ++i;
  IRead = i;
  if (i >= limit) return -1;
  const bool quoted = InBuf[i] == '`';
  const long from = i + (quoted ? 1 : 0);
  const size_t avail = size_t(limit - from);
  const size_t run = NameRun(InBuf + from, avail);
  if (run == avail || (run == 0 && !quoted)) return -1;
  const uint8_t end = InBuf[from + long(run)];
  // A blank inside a quoted name is part of it: left to the general way.
  const uint8_t how = quoted && end == ' ' ? 0 : kNameEnd[end];
  if (!how) return -1;
  const bool kept = how == 1;
  int n = int(std::min(run, size_t(kNameMax)));
  // A short name goes over in one fixed copy (the bytes after it are overwritten
  // by its end below).
  if (n <= 16 && from + 16 <= InBufLen)
    memcpy(NameBuf, InBuf + from, 16);
  else
    memcpy(NameBuf, InBuf + from, size_t(n));
  IRead = from + long(run) + (kept ? 0 : 1);
  if (Earlier && n > kEarlierNameMax) n = kEarlierNameMax;
  NameBuf[n] = 0;
  gNameLength = size_t(n);  // the run holds no zero byte
  return n;
}


// The bytes a name's run takes: printable, but not '>', '\'' or '\\'.
constexpr auto kNameBytes = [] {
  std::array<bool, 256> t{};
  for (int b = 0x21; b <= 0x7E; ++b) t[size_t(b)] = b != '>' && b != '\'' && b != '\\';
  return t;
}();

// A name of at most 16 bytes that starts at InBuf[from] and ends inside the
// buffer, as GetName reads it there: its length and, in *after, where GetName
// leaves IRead; 0, nothing changed, for any other name. TakeShortName puts it
// in NameBuf as GetName does.
[[gnu::always_inline]] inline int ShortNameAt(long from, long* after) {
  const long limit = ILimit;
  if (Done || from < 0 || from >= limit || InBuf[from] == '`') return 0;
  long j = from;
  while (j < limit && j - from <= 16 && kNameBytes[InBuf[j]]) ++j;
  if (j >= limit || j - from > 16) return 0;
  if (j == from) return 0;
  const uint8_t how = kNameEnd[InBuf[j]];
  if (!how) return 0;
  *after = j + (how - 1);
  return int(j - from);
}

// The bytes a skipped statement's run takes: printable, none that nests, quotes or escapes.
constexpr auto kSkipBytes = [] {
  std::array<bool, 256> t{};
  for (int b = 0x20; b <= 0x7E; ++b) t[size_t(b)] = b != '<' && b != '>' && b != '\\' && b != '`' && b != '\'';
  return t;
}();

// A statement's bytes from b[i] on, read as SkipCommand reads them, from the
// nesting depth and string state given (a bracket inside a string opens
// nothing; a '>' closes in and out of one): where the walk stopped, just past
// the '>' that closes depth 0 (closed set), at the limit, or at a byte the
// byte-wise way must take, which is where it lies: an escape whose escaped byte
// lies past the limit, a line end before the limit or before a line that may
// be an inset's.
long walkNesting(const uint8_t* b, long i, const long limit, int& depth, bool& inString, bool& closed) {
  closed = false;
  for (;;) {
    const size_t avail = size_t(limit - i);
    if (inString)  // inside a string only its end, an escape, a line end and '>' count
      i += long(StopAt<'>', '\'', '\\', '\n', '\r'>(b + i, avail));
    else
      i += long(RunOf(b + i, avail, [](uint8_t c) { return kSkipBytes[c]; }));
    if (i >= limit) return i;
    const long at = i;
    switch (b[i++]) {
      case '<': ++depth; break;  // outside a string: inside, it is no stop
      case '`': inString = true; break;
      case '\'': inString = false; break;
      case '>':
        if (--depth == 0) {
          closed = true;
          return i;
        }
        break;
      case '\\':
        if (i >= limit) return at;
        ++i;
        break;
      case '\r':
        if (i < limit && b[i] == '\n') ++i;
        [[fallthrough]];
      case '\n':
        if (i >= limit || b[i] == '=' || b[i] == '&') return at;
        break;
      default:
        break;
    }
  }
}

// A statement of a group by its name's n bytes at p (what CheckName would
// find in the group's table); -1 for any other.
[[gnu::always_inline]] inline int commandIn(const char* const* names, const uint8_t* p, int n) {
  // The name's bytes hold no zero byte: a table name that is shorter differs at
  // its end.
  for (int i = 0; names[i]; ++i) {
    const char* t = names[i];
    int j = 0;
    while (j < n && t[j] == char(p[j])) ++j;
    if (j == n && t[n] == 0) return i;
  }
  return -1;
}

// One of the quick names at p (nine bytes readable) with the byte that ends it,
// as ShortNameAt and commandIn would find it: its length, where GetName leaves
// IRead after it (from p) and its place in the table.
[[gnu::always_inline]] inline bool quickNameAt(const QuickName* quick, size_t count, const uint8_t* p, int* n, int* after, int* k) {
  if constexpr (std::endian::native != std::endian::little) return false;
  uint64_t w;
  memcpy(&w, p, 8);
  for (size_t j = 0; j < count; ++j) {
    const QuickName& q = quick[j];
    if ((w & q.mask) != q.value) continue;
    const uint8_t how = kNameEnd[p[q.length]];
    if (!how) continue;
    *n = q.length;
    *after = q.length + (how - 1);
    *k = q.index;
    return true;
  }
  return false;
}

}  // namespace

// The place in list of the name of n bytes at InBuf[from] (at most sixteen, no
// zero byte among them), by the table's hash.
int IndexInBuffer(const char* const* list, long from, int n);

namespace {
// The end taken: 0 not, 1 by leaving the level alone (nothing else changed),
// 2 by the end handler's call.
[[gnu::always_inline]] inline int endInBuffer() {
  if (Done || ErrType != 0 || IRead < 0) return 0;
  long i = IRead;
  while (i < ILimit && white(InBuf[i])) ++i;
  IRead = i;
  if (i >= ILimit || InBuf[i] != '>') return 0;
  IRead = i + 1;
  // A statement without an end handler only leaves its level.
  if (const unsigned level = CommandLevel; level < kLevels && !ProcEndFuncs[level]) {
    CommandLevel = level - 1;
    return 1;
  }
  ProcessEndCommand();
  return 2;
}
// The name of the statement whose '<' is b[i], read in the buffer as GetName
// reads it: its length (0 for a name left to the general way), where GetName
// leaves IRead after it, and its place in the group's table (-1 none).
struct StatementName {
  int length, index;
  long after;
};
// hashed: a name that is no quick one is looked up by hash (for a walk, whose
// tables are long), else by comparing the table's names in turn.
template <bool hashed>
[[gnu::always_inline]] inline StatementName statementAt(const char* const* names, const QuickName* quick,
                                                        size_t count, const uint8_t* b, long limit, long i) {
  StatementName s{0, -1, 0};
  int past = 0;
  if (i + 10 <= limit && quickNameAt(quick, count, b + i + 1, &s.length, &past, &s.index)) {
    s.after = i + 1 + past;
    return s;
  }
  s.length = ShortNameAt(i + 1, &s.after);
  if (s.length != 0) s.index = hashed ? IndexInBuffer(names, i + 1, s.length) : commandIn(names, b + i + 1, s.length);
  return s;
}

}  // namespace

bool EndInBuffer() { return endInBuffer() != 0; }

bool QuotedStatementInBuffer(std::string_view head, Proc take) {
  if (Done || ErrType != 0 || IRead < 0 || CommandLevel + 1 >= kLevels) return false;
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  long i = IRead;
  while (i < limit && white(b[i])) ++i;
  IRead = i;
  const long from = i + long(head.size());
  if (from >= limit) return false;
  if (std::endian::native == std::endian::little && head.size() <= 8 && i + 8 <= limit) {
    // A head of a word or less (as most are) is compared in one.
    uint64_t at, want = 0;
    memcpy(&at, b + i, 8);
    memcpy(&want, head.data(), head.size());
    const uint64_t mask = head.size() == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * head.size())) - 1;
    if ((at & mask) != want) return false;
  } else if (memcmp(b + i, head.data(), head.size()) != 0) {
    return false;
  }
  const size_t run = NameRun(b + from, size_t(limit - from));
  const long end = from + long(run);
  const int most = Earlier ? kEarlierNameMax : kNameMax;
  if (run > size_t(most) || end + 1 >= limit || b[end] != '\'' || b[end + 1] != '>') return false;
  TakeNameInBuffer(from, int(run));
  StartCommandPos = Bcount + i + 1;
  IRead = end + 1;
  ++CommandLevel;
  take();
  endInBuffer();
  return true;
}

namespace {
// A name of at most sixteen bytes as the bytes of two words it starts with, and
// its place in a table (-1 for none): the statement a walk guesses comes next.
struct Guess {
  uint64_t mask[2] = {0, 0}, value[2] = {0, 0};
  int length = 0, index = -1;  // length 0: no guess
};

// What the walks and the scans keep of a statement table: its first name (most
// tables list first what their groups mostly hold), the one place the earlier
// generation's look-up may change, and for each statement (and the group's
// start, before the first) the name that came after it last: groups mostly
// hold their statements in the same order, and a name guessed right is known
// by one comparison, not looked up. The names are fixed, so a guess is right
// or wrong but never stale.
struct WalkTable {
  QuickName first{0, 0, 0, -1};
  int changed = 0;
  std::vector<Guess> next;  // by the place before, plus one (0: the start, or a name not in the table)
  // The last statement's place plus one: a group's statements are mostly
  // walked a few at a time, the next walk going on where the last one left.
  size_t last = 0;
};

WalkTable makeWalkTable(const char* const* names) {
  WalkTable t;
  size_t count = 0;
  while (names[count]) ++count;
  const size_t length = count ? strlen(names[0]) : 0;
  if (length >= 1 && length <= 8) t.first = quickName(names, names[0]);
  t.changed = EarlierChangedPlace(names);
  t.next.resize(count + 1);
  return t;
}

// The name of n bytes (1 to 16) at p, sixteen bytes readable, as a guess of place k.
Guess guessOf(const uint8_t* p, int n, int k) {
  Guess g;
  g.mask[0] = n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
  g.mask[1] = n >= 16 ? ~uint64_t(0) : n <= 8 ? 0 : (uint64_t(1) << (8 * (n - 8))) - 1;
  memcpy(g.value, p, 16);
  g.value[0] &= g.mask[0];
  g.value[1] &= g.mask[1];
  g.length = n;
  g.index = k;
  return g;
}

// The guess g for the statement whose name starts at p (seventeen bytes
// readable): its length, where GetName leaves IRead after it (from p) and its
// place, as ShortNameAt and the look-up would find them.
[[gnu::always_inline]] inline bool guessedAt(const Guess& g, const uint8_t* p, int* n, int* after, int* k) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (g.length == 0) return false;
  uint64_t w0, w1;
  memcpy(&w0, p, 8);
  memcpy(&w1, p + 8, 8);
  if (((w0 & g.mask[0]) ^ g.value[0]) | ((w1 & g.mask[1]) ^ g.value[1])) return false;
  const uint8_t how = kNameEnd[p[g.length]];
  if (!how) return false;
  *n = g.length;
  *after = g.length + (how - 1);
  *k = g.index;
  return true;
}

// The kept tables by the address of their names, none given up (there are far
// fewer tables than places): found in a step or two by each walk and by each
// statement read alone.
constexpr size_t kWalkTables = 1024;
const char* const* gWalkNames[kWalkTables];
WalkTable gWalkTables[kWalkTables];
size_t gWalkTablesUsed = 0;

// The table of names for the empty place at, or none when the places are nearly
// all taken (nothing is then guessed, and no group installed is walked).
[[gnu::noinline]] WalkTable* newWalkTable(const char* const* names, size_t at) {
  if (gWalkTablesUsed + 1 >= kWalkTables) return nullptr;
  ++gWalkTablesUsed;
  gWalkNames[at] = names;
  gWalkTables[at] = makeWalkTable(names);
  return &gWalkTables[at];
}

[[gnu::always_inline]] inline WalkTable* walkTable(const char* const* names) {
  for (size_t i = size_t((reinterpret_cast<uintptr_t>(names) >> 3) * 0x9E3779B97F4A7C15ull >> 54);;
       i = (i + 1) % kWalkTables) {
    if (gWalkNames[i] == names) return &gWalkTables[i];
    if (!gWalkNames[i]) return newWalkTable(names, i);
  }
}

// The name of the statement whose '<' is b[i], as statementAt reads it: the
// table's guess first, the quick names and the look-up for a guess that is
// wrong (which the name found replaces).
[[gnu::always_inline]] inline StatementName guessedName(WalkTable* table, const char* const* names,
                                                        const QuickName* quick, size_t count, const uint8_t* b,
                                                        long limit, long i) {
  if (!table) [[unlikely]]
    return statementAt<true>(names, quick, count, b, limit, i);
  StatementName name{0, -1, 0};
  int past = 0;
  if (i + 18 <= limit && guessedAt(table->next[table->last], b + i + 1, &name.length, &past, &name.index)) {
    name.after = i + 1 + past;
  } else {
    name = statementAt<true>(names, quick, count, b, limit, i);
    if (name.length == 0) return name;
    if (name.length <= 16 && i + 18 <= limit) table->next[table->last] = guessOf(b + i + 1, name.length, name.index);
  }
  table->last = size_t(name.index + 1);
  return name;
}

// earlier: each statement's handler found by the earlier generation's look-up
// as well, as the top loop finds it. table: the group's kept guesses.
template <bool earlier>
[[gnu::always_inline]] inline void walkGroup(const char* const* names, const Proc* procs, const QuickName* quick,
                                             size_t count, WalkTable* table) {
  const unsigned level = CommandLevel;
  if (level + 1 >= kLevels) return;
  if (Done || ErrType != 0 || IRead < 0) return;
  while (CommandLevel == level) {
    const uint8_t* const b = InBuf;
    const long limit = ILimit;
    long i = IRead;
    while (i < limit && white(b[i])) ++i;
    IRead = i;
    if (i >= limit || b[i] != '<') return;
    const StatementName name = guessedName(table, names, quick, count, b, limit, i);
    if (name.length == 0) return;
    TakeShortName(i + 1, name.length);
    StartCommandPos = Bcount + i + 1;  // Itell() after the '<'
    IRead = name.after;
    ++CommandLevel;
    int k = name.index;
    const Proc* found = procs;
    if constexpr (earlier) {
      // The look-up leaves the table's other statements as they are found.
      const int changed = table ? table->changed : EarlierChangedPlace(names);
      if (k < 0 || k == changed || changed == kEarlierEvery) EarlierLookup(names, &k, &found);
    }
    if (k >= 0 && (!earlier || found) && found[k]) {
      found[k]();
    } else {
      SkipCommand();
    }
    // An end without a handler changes nothing the loop looks at but the level.
    const int ended = endInBuffer();
    if (ended == 0 || (ended == 2 && (Done || ErrType != 0 || IRead < 0))) return;
  }
}
// Out of line, each generation's walk keeping its registers.
[[gnu::noinline]] void walkEarlier(const char* const* names, const Proc* procs, WalkTable* table) {
  const size_t count = table->first.index < 0 ? 0 : 1;
  walkGroup<true>(names, procs, &table->first, count, table);
}
[[gnu::noinline]] void walkLater(const char* const* names, const Proc* procs, WalkTable* table) {
  const size_t count = table->first.index < 0 ? 0 : 1;
  walkGroup<false>(names, procs, &table->first, count, table);
}
}  // namespace

void WalkGroup(const char* const* names, const Proc* procs, const QuickName* quick, size_t count) {
  walkGroup<false>(names, procs, quick, count, walkTable(names));
}

void WalkInstalled() {
  const unsigned level = CommandLevel;
  if (level >= kLevels || !CommandNames[level] || !ProcFuncs[level]) return;
  const char* const* names = CommandNames[level];
  WalkTable* table = walkTable(names);
  if (!table) [[unlikely]]
    return;  // the top loop reads the group
  // The earlier generation's look-up goes with each statement, as the top loop's does.
  if (Earlier) [[unlikely]]
    return walkEarlier(names, ProcFuncs[level], table);
  walkLater(names, ProcFuncs[level], table);
}

bool StatementInBuffer(const char* const* names, const QuickName* quick, size_t count, long i, int* index,
                       long* after) {
  if (Done || i < 0 || i >= ILimit || InBuf[i] != '<') return false;
  const StatementName name = guessedName(walkTable(names), names, quick, count, InBuf, ILimit, i);
  *index = name.index;
  *after = name.after;
  return name.length != 0;
}

long SkipRestInBuffer(long i) {
  const uint8_t* b = InBuf;
  const long limit = ILimit;
  if (Done || i < 0 || i >= limit) return -1;
  int depth = 1;
  bool inString = false, closed = false;
  i = walkNesting(b, i, limit, depth, inString, closed);
  return closed ? i : -1;
}

namespace {
// named: each statement's name looked up in names (else every statement is
// read over, its name only read as GetName would read it).
template <bool named>
[[gnu::always_inline]] inline int skipGroup(const char* const* names, const Proc* procs, Proc mark,
                                            const QuickName* quick, size_t count) {
  if (Done || ErrType != 0 || IRead < 0 || CommandLevel + 1 >= kLevels) return -1;
  const uint8_t* b = InBuf;
  const long limit = ILimit;
  long i = IRead;
  bool marked = false;
  for (;;) {
    while (i < limit && white(b[i])) ++i;
    if (i >= limit) return -1;
    if (b[i] == '>') break;
    if (b[i] != '<') return -1;
    long after;
    if constexpr (named) {
      const StatementName name = statementAt<false>(names, quick, count, b, limit, i);
      if (name.length == 0) return -1;
      if (const int k = name.index; k >= 0 && procs[k]) {
        if (procs[k] != mark) return -1;
        marked = true;
      }
      after = name.after;
    } else if (ShortNameAt(i + 1, &after) == 0) {
      return -1;
    }
    i = SkipRestInBuffer(after);
    if (i < 0) return -1;
  }
  IRead = i;
  return marked ? 1 : 0;
}
}  // namespace

int SkipGroupInBuffer(const char* const* names, const Proc* procs, Proc mark, const QuickName* quick,
                      size_t count) {
  return skipGroup<true>(names, procs, mark, quick, count);
}

namespace {
// Where a group's statements end (its '>'), read over in one pass from b[i] on
// as skipGroup<false> reads them where they are plain: each statement's name
// as ShortNameAt takes it, its nesting by its brackets alone. -1, nothing
// taken, where the group holds a string, an escape or a carriage return, a
// line feed before a line that may be an inset's, or runs past the buffer's
// end: those are left to skipGroup. Most objects read over while frames are
// listed are a few plain statements.
long plainGroupEnd(const uint8_t* b, long i, const long limit) {
  for (;;) {
    while (i < limit && white(b[i])) ++i;
    if (i >= limit) return -1;
    if (b[i] == '>') return i;
    if (b[i] != '<' || ShortNameAt(i + 1, &i) == 0) return -1;
    // The statement's bytes after its name (as walkNesting takes them from
    // depth 1).
    for (int depth = 1; depth > 0; ++i) {
      if (i >= limit) return -1;
      const uint8_t c = b[i];
      if (c == '<') {
        ++depth;
      } else if (c == '>') {
        --depth;
      } else if (c == '`' || c == '\'' || c == '\\' || c == '\r' ||
                 (c == '\n' && (i + 1 >= limit || b[i + 1] == '=' || b[i + 1] == '&'))) {
        return -1;
      }
    }
  }
}
}  // namespace

bool SkipAllInBuffer() {
  if (Done || ErrType != 0 || IRead < 0 || CommandLevel + 1 >= kLevels) return false;
  if (const long end = plainGroupEnd(InBuf, IRead, ILimit); end >= 0) {
    IRead = end;
    return true;
  }
  return skipGroup<false>(nullptr, nullptr, nullptr, nullptr, 0) >= 0;
}

int GetName() {
  if (int n = nameInBuffer(); n >= 0) return n;
  skipWhite();
  bool quoted = false;
  if (peek() == '`') {
    GetIn();
    quoted = true;
  }
  int n = 0;
  auto store = [&n](int c) {
    if (n < kNameMax) NameBuf[n++] = char(c);
  };
  for (;;) {
    // A run of plain name characters straight from the buffer.
    if (size_t avail = held()) {
      size_t run = NameRun(InBuf + IRead, avail);
      size_t take = std::min(run, size_t(kNameMax - n));
      // A short name goes over in one fixed copy; the bytes after it are the
      // next run's or lie past the name's end.
      if (take <= 16 && n + 16 <= int(sizeof NameBuf) && IRead + 16 <= InBufLen)
        memcpy(NameBuf + n, InBuf + IRead, 16);
      else
        memcpy(NameBuf + n, InBuf + IRead, take);
      n += int(take);
      IRead += long(run);
      if (run == avail) continue;
    }
    int c = GetIn();
    if (Done) break;
    if ((c == ' ' && !quoted) || c == '\n' || c == '>') {
      unread();
      break;
    }
    if (c == '\t' || c == '\r' || c == '\'') break;
    store(c);
    if (c == '\\') {
      int d = GetIn();
      if (Done) break;
      store(d);
    }
  }
  // The earlier generation keeps fewer characters; the rest is read all the same.
  if (Earlier && n > kEarlierNameMax) n = kEarlierNameMax;
  NameBuf[n] = 0;
  gNameLength = strlen(NameBuf);  // a zero byte read ends the name for the look-up
  return n;
}

void FixName(char* dst, const char* src, size_t size) {
  // Most names hold no escape: they are copied as they stand.
  if (!strchr(src, '\\')) return CopyStr(dst, src, size);
  size_t o = 0;
  auto put = [&](char c) {
    if (o + 1 < size) dst[o++] = c;
  };
  for (size_t i = 0; src[i];) {
    char c = src[i++];
    if (c != '\\' || !src[i]) {
      put(c);
      continue;
    }
    char e = src[i++];
    if (e == 'Q') {
      put('`');
    } else if (e == 'q') {
      put('\'');
    } else if (e == 't') {
      put(' ');
    } else if (e == 'x') {
      size_t start = i;
      unsigned v = 0;
      while (src[i] && isxdigit(static_cast<unsigned char>(src[i]))) {
        v = v * 16 + unsigned(isdigit(static_cast<unsigned char>(src[i])) ? src[i] - '0'
                                                                           : (src[i] | 0x20) - 'a' + 10);
        ++i;
      }
      size_t end = i;
      if (src[i]) ++i;  // the character that ends the digits goes with them
      uint8_t m = end > start ? NameChar[v & 0xFF] : 0;
      if (m) {
        put(char(m));
      } else {
        put('x');
        for (size_t k = start; k < end; ++k) put(src[k]);
      }
    } else {
      put(e);
    }
  }
  if (size) dst[o] = 0;
}

namespace {

uint64_t word8(const char* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

// The first and the last eight bytes of a name of n bytes (n >= 8: they may
// overlap), or its n bytes in the low end of the first word and a zero second
// (bytes past the name's end left out: it may sit in a buffer with more behind
// it, at least eight bytes readable from its start).
struct NameWords {
  uint64_t head, tail;
};
NameWords nameWords(const char* name, size_t n) {
  uint64_t head = word8(name), tail = 0;
  if (n < 8)
    head &= (uint64_t(1) << (8 * n)) - 1;
  else
    tail = word8(name + n - 8);
  return {head, tail};
}

// A statement table's names by hash, so that a statement's name is found with
// one comparison rather than a walk through the table. A name given twice
// keeps its first place.
struct NameIndex {
  struct Slot {
    NameWords words{};
    int16_t index = -1;  // in the table; -1 for an empty slot
    uint8_t length = 0;
  };
  std::vector<Slot> slots;
  size_t mask = 0;  // slots - 1
  int shift = 64;   // the hash's top bits pick the slot

  static size_t hash(const NameWords& w, size_t n) {
    return size_t((w.head ^ (w.tail * 0xC2B2AE3D27D4EB4Full) ^ n) * 0x9E3779B97F4A7C15ull);
  }
  // The slot holding a name, or the empty slot where it would go.
  size_t place(const char* const* list, const char* name, size_t n) const {
    const NameWords w = nameWords(name, n);
    for (size_t at = hash(w, n) >> shift;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.index < 0) return at;
      // The words hold the whole of a name up to sixteen bytes long.
      if (slot.length == n && slot.words.head == w.head && slot.words.tail == w.tail &&
          (n <= 16 || sameMiddle(list[slot.index], name, n)))
        return at;
    }
  }
  // The bytes of two names of n > 16 bytes between their first and last eight:
  // out of the way of the short names most statements have.
  [[gnu::noinline]] static bool sameMiddle(const char* a, const char* b, size_t n) {
    return memcmp(a + 8, b + 8, n - 16) == 0;
  }
};

NameIndex makeIndex(const char* const* list) {
  NameIndex x;
  size_t count = 0;
  while (list[count]) ++count;
  if (count > 0x7FFF) return x;  // left to the walk
  size_t size = 8;
  while (size < 2 * count) size *= 2;
  x.slots.resize(size);
  x.mask = size - 1;
  x.shift = 64 - std::countr_zero(size);
  for (size_t i = 0; i < count; ++i) {
    size_t n = strlen(list[i]);
    if (n > kNameMax) continue;  // no name read is that long
    char name[kNameMax + 8] = {};
    memcpy(name, list[i], n);
    NameIndex::Slot& slot = x.slots[x.place(list, name, n)];
    if (slot.index >= 0) continue;
    slot.words = nameWords(name, n);
    slot.index = int16_t(i);
    slot.length = uint8_t(n);
  }
  return x;
}

// The index of a table not among the recent ones, out of the look-up's way.
[[gnu::noinline]] const NameIndex* indexOf(const char* const* list) {
  return &PerTable<NameIndex>(list, makeIndex);
}

}  // namespace

namespace {

// The place in list of the name of n bytes at name (no zero byte among them,
// at least eight bytes readable from its start), or -1.
int indexIn(const char* const* list, const char* name, size_t n) {
  // Statements go back and forth between a few tables: their indexes at hand.
  static struct {
    const char* const* list;
    const NameIndex* index;
  } recent[64];
  auto& r = recent[(reinterpret_cast<uintptr_t>(list) >> 3) * 0x9E3779B97F4A7C15ull >> 58];
  if (r.list != list) [[unlikely]]
    r = {list, indexOf(list)};
  const NameIndex& x = *r.index;
  if (x.slots.empty()) {
    for (int i = 0; list[i]; ++i)
      if (strncmp(list[i], name, n) == 0 && list[i][n] == 0) return i;
    return -1;
  }
  return x.slots[x.place(list, name, n)].index;
}

}  // namespace

int CheckName(const char* const* list) { return indexIn(list, NameBuf, gNameLength); }

int IndexInBuffer(const char* const* list, long from, int n) {
  return from + 8 <= InBufLen ? indexIn(list, reinterpret_cast<const char*>(InBuf + from), size_t(n))
                              : commandIn(list, InBuf + from, n);
}

int GetStName(const char* const* list) {
  GetName();
  return CheckName(list);
}

namespace {

// A statement's nesting after one of '<', '`' and '\'': a bracket inside a
// string opens nothing.
inline void nestByte(int c, int& depth, bool& inString) {
  if (c == '<') {
    if (!inString) ++depth;
  } else {
    inString = c == '`';
  }
}

}  // namespace

namespace {

// The end of a statement that holds nothing more, plain values or one plain
// string, within the buffer: taken at once, IRead left on the '>' (what
// SkipCommand's way would find). False when the statement has more in it.
bool endsSoon() {
  if (Done || ErrType != 0 || IRead < 0 || IRead >= ILimit) return false;
  const uint8_t* b = InBuf;
  const long limit = ILimit;
  long i = IRead;
  while (i < limit && b[i] == ' ') ++i;
  if (i < limit && b[i] == '>') {
    IRead = i;
    return true;
  }
  if (i < limit && b[i] != '`') {
    // Plain values (numbers, words): nothing in them nests, quotes or escapes.
    const long end = i + long(StopAt<'<', '>', '`', '\'', '\\', '\n', '\r'>(b + i, size_t(limit - i)));
    if (end >= limit || b[end] != '>') return false;
    IRead = end;
    return true;
  }
  if (i + 1 >= limit) return false;
  // Inside a string only its end, an escape and line ends count ('>' too).
  const long end = i + 1 + long(StopAt<'\'', '>', '\\', '\n', '\r'>(b + i + 1, size_t(limit - i - 1)));
  if (end + 1 >= limit || b[end] != '\'' || b[end + 1] != '>') return false;
  IRead = end + 1;
  return true;
}

// Where the inset data lines ('=' or '&' first) that follow one another in the
// buffer from the line start b[i] on end, each read over as SkipCommand's
// byte-wise way reads it: at the first line that starts otherwise, or at the
// first data line not whole in the buffer (a carriage return with the byte
// after it). A raster facet is thousands of such lines.
long dataLinesEnd(const uint8_t* b, long i, const long limit) {
  while (i < limit && (b[i] == '=' || b[i] == '&')) {
    const long end = i + 1 + long(StopAt<'\n', '\r'>(b + i + 1, size_t(limit - i - 1)));
    if (end >= limit) break;
    if (b[end] == '\n') {
      i = end + 1;
    } else {
      if (end + 1 >= limit) break;
      i = end + 1 + (b[end + 1] == '\n' ? 1 : 0);
    }
  }
  return i;
}

}  // namespace

void SkipCommand() {
  if (endsSoon()) return;
  int depth = 1;
  bool inString = false;
  bool lineStart = false;
  while (depth > 0 && !Done && ErrType == 0) {
    // Data lines that lie whole in the buffer, read over there: the byte-wise
    // way below then starts from the line after them.
    if (lineStart && IRead >= 0 && IRead < ILimit) IRead = dataLinesEnd(InBuf, IRead, ILimit);
    // The bytes the buffer holds, read there: the way below takes one byte at a
    // time where the buffer ends or a line starts.
    if (!lineStart && IRead >= 0 && IRead < ILimit) {
      bool closed = false;
      const long i = walkNesting(InBuf, IRead, ILimit, depth, inString, closed);
      if (closed) {
        IRead = i - 1;  // left for the statement's end
        return;
      }
      IRead = i;
      if (i >= ILimit) continue;
    }
    if (!lineStart) {
      if (size_t avail = held()) {
        size_t run = RunOf(InBuf + IRead, avail, [](uint8_t c) { return kSkipBytes[c]; });
        IRead += long(run);
        if (run == avail) continue;
      }
    }
    int c = GetIn();
    if (Done) break;
    if (lineStart && (c == '=' || c == '&')) {
      if (size_t avail = held()) IRead += long(StopAt<'\n', '\r'>(InBuf + IRead, avail));
      while (!Done && c != '\n' && c != '\r') c = GetIn();
      if (Done) break;
    }
    lineStart = false;
    switch (c) {
      case '<':
      case '`':
      case '\'':
        nestByte(c, depth, inString);
        break;
      case '>':
        if (--depth == 0) unread();
        break;
      case '\\':
        GetIn();
        break;
      case '\r':
        if (peek() == '\n') GetIn();
        lineStart = true;
        break;
      case '\n':
        lineStart = true;
        break;
      default:
        break;
    }
  }
}

void SkipLine() {
  for (int c; (c = peek()) >= 0 && c != '\n' && c != '\r';) GetIn();
  skipWhite();
}

void SkipLineComment() {
  for (int c; (c = peek()) == ' ' || c == '\t';) GetIn();
  if (peek() == '#') SkipLine();
}

int32_t Saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

namespace {

// Where the blanks before a number end in the buffer, from IRead on; -1 when
// the input is done.
inline long numberStart() {
  if (Done || IRead < 0) return -1;
  long i = IRead;
  while (i < ILimit && white(InBuf[i])) ++i;
  return i;
}

// An integer of at most nine digits that lies whole in the buffer, with its
// decimals and the white after them: read there as GetInt reads it; false,
// nothing taken, otherwise.
bool intInBuffer(int32_t* value) {
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  long i = numberStart();
  if (i < 0 || i >= limit) return false;
  const bool negative = b[i] == '-';
  if (negative) ++i;
  const long most = std::min(limit, i + 9);  // nine digits at most
  int32_t v = 0;
  while (i < most && unsigned(b[i]) - '0' < 10u) v = v * 10 + (b[i++] - '0');
  if (i >= limit || unsigned(b[i]) - '0' < 10u) return false;
  if (negative) v = -v;
  if (b[i] == '.' || b[i] == ',') {
    if (++i < limit && b[i] >= '5' && b[i] <= '9') ++v;
    while (i < limit && b[i] >= '0' && b[i] <= '9') ++i;
  }
  while (i < limit && white(b[i])) ++i;
  if (i >= limit) return false;
  IRead = i;
  *value = v;
  return true;
}

// GetInt's way for any integer that intInBuffer leaves.
[[gnu::noinline]] int32_t readInt() {
  skipWhite();
  char text[81];
  int n = 0;
  if (peek() == '-') text[n++] = char(GetIn());
  for (int c; n < 80 && (c = peek()) >= '0' && c <= '9';) text[n++] = char(GetIn());
  text[n] = 0;
  bool full = n == 80;
  int32_t v = Saturate(VdNumberValue(text));
  if (!full && (peek() == '.' || peek() == ',')) {
    GetIn();
    bool first = true;
    for (int c; (c = peek()) >= '0' && c <= '9'; first = false) {
      GetIn();
      if (first && c >= '5' && v < INT32_MAX) ++v;
    }
  }
  skipWhite();
  return full ? 0 : v;
}

}  // namespace

int32_t GetInt() {
  if (int32_t v; intInBuffer(&v)) return v;
  return readInt();
}

int32_t SnapThous(int32_t v) {
  if (v < 0) return v;
  int32_t r = v - 125 * (v / 125);
  if (r == 1 || r == 2) return v - r;
  if ((r == 123 || r == 124) && v <= INT32_MAX - 2) return v + (125 - r);
  return v;
}

int32_t SnapPoints(int32_t v) {
  if (v < 0) return v;
  int32_t r = v - 50 * (v / 50);
  if (r == 1 || r == 2) return v - r;
  if ((r == 48 || r == 49) && v <= INT32_MAX - 2) return v + (50 - r);
  return v;
}

namespace {

// The units after a number by their numbers ('"' too for inches).
constexpr char kUnits[][3] = {"in", "cm", "mm", "pc", "pt", "dd", "cc"};

// The unit after a measurement: 0 inch ... 6 cicero, -1 none (the current Units).
int readUnit() {
  skipWhite();
  int c = peek();
  if (c == '"') {
    GetIn();
    return 0;
  }
  if (!isalpha(c)) return -1;
  long at = Itell();
  char two[3] = {char(GetIn()), 0, 0};
  int d = GetIn();
  if (Done) {
    Done = 0;
    Iseek(at);
    return -1;
  }
  two[1] = char(d);
  for (int i = 0; i < 7; ++i)
    if (strcmp(two, kUnits[i]) == 0) return i;
  Iseek(at);
  // A word that is no unit goes with the number: left there, it would be taken
  // for stray text and its line skipped, '>' and all, and every statement after
  // it would close one level too deep.
  while (isalpha(peek())) GetIn();
  return -1;
}

bool gCloseAfterNumber = false;  // the measure's '>' came right after its digits
// The measure last read as a whole number of thousandths of an inch when its
// unit is the inch: a plain decimal of at most three places and a small
// value, which the product in doubles gives exactly.
bool gExactThous = false;
int32_t gThousValue = 0;

constexpr bool isDigit(uint8_t c) { return unsigned(c) - '0' < 10u; }

// A letter as isalpha has it in the C locale, in which the programs run:
// without the library call, the short path below keeps its values in the
// registers a call would clobber and saves none of its own.
constexpr bool isLetter(uint8_t c) { return unsigned(c | 0x20) - 'a' < 26u; }

// A measure that lies whole in the buffer, with the byte after it: read there
// as the general way below reads it (its number, the unit, a closing quote);
// false, nothing taken, otherwise.
bool measureInBuffer(double* value, int* unit) {
  if (Done || IRead < 0) return false;
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  long i = IRead;
  while (i < limit && white(b[i])) ++i;
  if (i < limit && b[i] == '`') ++i;
  // isspace as the C locale has it, without the call.
  while (i < limit && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r'))) ++i;
  // Most numbers are a sign, a few digits and a point: worked out as their
  // bytes are taken, the text converted only where they are something else.
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  bool plain = true, negative = false;
  char text[20];
  text[0] = 0;
  long j = i;
  if (j < limit && b[j] == '-') negative = true, ++j;
  for (; j < limit && count < 15 && isDigit(b[j]); ++j, ++count) digits = digits * 10 + uint64_t(b[j] - '0');
  if (j < limit && b[j] == '.') {
    decimals = 0;
    for (++j; j < limit && count < 15 && isDigit(b[j]); ++j, ++count, ++decimals)
      digits = digits * 10 + uint64_t(b[j] - '0');
  }
  if (j < limit && (isDigit(b[j]) || b[j] == '.' || b[j] == '-')) {
    // Another sign, point or a sixteenth digit: the text, up to 19 bytes.
    size_t n = 0;
    digits = 0, count = 0, decimals = -1;
    for (uint8_t c; n < 19 && i < limit && (isDigit(c = b[i]) || c == '.' || c == '-');) {
      ++i;
      if (isDigit(c)) {
        digits = digits * 10 + uint64_t(c - '0');
        ++count;
        if (decimals >= 0) ++decimals;
      } else if (c == '.' && decimals < 0) {
        decimals = 0;
      } else if (c != '-' || n != 0) {
        plain = false;
      }
      text[n++] = char(c);
    }
    text[n] = 0;
    negative = text[0] == '-';
  } else {
    if (count == 0) {  // a lone sign or point: its text, as it is
      memcpy(text, b + i, size_t(j - i));
      text[j - i] = 0;
    }
    i = j;
  }
  if (i >= limit) return false;
  const bool close = b[i] == '>';
  while (i < limit && white(b[i])) ++i;
  if (i >= limit) return false;
  int u = -1;
  if (b[i] == '"') {
    u = 0;
    ++i;
  } else if (isalpha(b[i])) {
    if (i + 1 >= limit) return false;
    for (int k = 0; k < 7 && u < 0; ++k)
      if (b[i] == kUnits[k][0] && b[i + 1] == kUnits[k][1]) u = k;
    if (u >= 0) {
      i += 2;
    } else {
      while (i < limit && isalpha(b[i])) ++i;
      if (i >= limit) return false;
    }
  }
  while (i < limit && white(b[i])) ++i;
  if (i >= limit) return false;
  if (b[i] == '\'') ++i;
  IRead = i;
  const int places = decimals > 0 ? decimals : 0;
  if (plain && count > 0 && count <= 15) {
    *value = VdDecimalValue(digits, places, negative);
    // Below 2^22 thousandths the double product is within 1e-9 of the whole
    // number, which the floor with its 1e-7 gives back.
    static constexpr uint64_t kScale[] = {1000, 100, 10, 1};
    if (places <= 3 && digits <= (uint64_t(1) << 22) / kScale[places]) {
      const int32_t v = int32_t(digits * kScale[places]);
      gExactThous = true;
      gThousValue = negative ? -v : v;
    }
  } else {
    *value = text[0] ? VdNumberValue(text) : 0.0;
  }
  gCloseAfterNumber = close;
  *unit = u;
  return true;
}

double readMeasure(int* unit) {
  gExactThous = false;
  if (double v; measureInBuffer(&v, unit)) return v;
  skipWhite();
  if (peek() == '`') GetIn();
  double v = GetDouble();
  gCloseAfterNumber = peek() == '>';
  *unit = readUnit();
  skipWhite();
  if (peek() == '\'') GetIn();
  return v;
}

// Factors by unit: inch, cm, mm, pica, point, didot, cicero.
double thousFactor(int unit) {
  static const double k[] = {1000, 393.7, 39.37, 1000.0 / 6, 1000.0 / 72, 376 / 25.272, 376 / 2.106};
  return unit >= 0 && unit < 7 ? k[unit] : 1000;
}

double pointsFactor(int unit) {
  static const double k[] = {7200, 2834.64, 283.464, 1200, 100, 376 / 3.51, 4512 / 3.51};
  return unit >= 0 && unit < 7 ? k[unit] : 100;
}

int32_t floorMeasure(double v) { return Saturate(std::floor(v + 1e-7)); }

// The largest measure read, in thousandths of an inch either way (100,000
// inches, far past any page): a damaged document's larger ones read as it, so
// that the sums of positions and sizes never wrap.
constexpr double kMostThous = 1e8;
constexpr double kMostPoints = kMostThous * 72 / 10;  // the same in hundredths of a point
double withinMost(double v, double most) { return std::clamp(v, -most, most); }

// The commonest measure in thousandths of an inch, lying whole in the buffer:
// a sign, digits and up to three decimals, in inches or in the units in force
// when they are inches, the blanks after it taken too, snapped as GetThous
// gives it; false, nothing taken, for any other (read by readMeasure's way).
bool thousInBuffer(int32_t* value) {
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  const long i0 = numberStart();
  if (i0 < 0 || i0 + 12 >= limit) return false;
  long i = i0;  // room for the longest number taken here and the byte after it
  const bool negative = b[i] == '-';
  if (negative) ++i;
  const long start = i;
  uint32_t digits = 0;
  while (isDigit(b[i]) && i - start < 7) digits = digits * 10 + uint32_t(b[i++] - '0');
  if (i == start) return false;
  uint32_t scale = 1000;
  if (b[i] == '.' && isDigit(b[++i])) {
    // Up to three decimals, each a tenth of the scale before it.
    digits = digits * 10 + uint32_t(b[i++] - '0'), scale = 100;
    if (isDigit(b[i])) {
      digits = digits * 10 + uint32_t(b[i++] - '0'), scale = 10;
      if (isDigit(b[i])) digits = digits * 10 + uint32_t(b[i++] - '0'), scale = 1;
    }
  }
  if (isDigit(b[i]) || b[i] == '.' || b[i] == '-') return false;
  const uint64_t thous = uint64_t(digits) * scale;
  if (thous > (uint64_t(1) << 22)) return false;
  const bool close = b[i] == '>';
  if (b[i] == '"') {
    ++i;
  } else {
    // No unit: the units in force must be inches (or none the factors know).
    if (Units != 0 && unsigned(Units) < 7u) return false;
    while (i < limit && white(b[i])) ++i;
    if (i >= limit || b[i] == '"' || b[i] == '`' || isLetter(b[i])) return false;
  }
  while (i < limit && white(b[i])) ++i;
  if (i >= limit) return false;
  if (b[i] == '\'') ++i;
  IRead = i;
  gCloseAfterNumber = close;
  const int32_t v = negative ? -int32_t(thous) : int32_t(thous);
  // Whole hundredths are a multiple of five thousandths, which the snap to
  // eighths leaves as they are: only a third decimal can be snapped.
  *value = scale == 1 ? SnapThous(v) : v;
  return true;
}

}  // namespace

namespace {
// GetThous's way for any measure that thousInBuffer leaves.
[[gnu::noinline]] int32_t readThous() {
  int unit;
  double v = readMeasure(&unit);
  if (unit < 0) unit = Units;
  if (gExactThous && (unit == 0 || unsigned(unit) >= 7u))
    return SnapThous(floorMeasure(withinMost(gThousValue, kMostThous)));
  return SnapThous(floorMeasure(withinMost(v * thousFactor(unit), kMostThous)));
}
}  // namespace

int32_t GetThous() {
  if (int32_t v; thousInBuffer(&v)) return v;
  return readThous();
}

int32_t GetPoints() {
  int unit;
  long at = Display >= 3 ? Itell() : 0;
  double v = readMeasure(&unit);
  // Files before 2.00 write point sizes as bare numbers closed at once.
  if (unit < 0) unit = Earlier && FrameVer < 200 && gCloseAfterNumber ? 4 : Units < 0 ? 4 : Units;
  int32_t r = SnapPoints(floorMeasure(withinMost(v * pointsFactor(unit), kMostPoints)));
  if (Earlier && Display >= 3) {
    char text[7] = {0};
    long back = Itell();
    if (Iseek(at) == 0) {
      for (int k = 0; k < 6; ++k) {
        int c = GetIn();
        if (Done) break;
        text[k] = char(c);
      }
      Done = 0;
      Iseek(back);
    }
    printf(" Pts = %.6s", text);
    printf(" (%f)", v);
    printf(" = %d.\n", int(r));
  }
  return r;
}

void GetUnits() { Units = GetStName(UnitsList); }

int GetYesNo() { return GetStName(YesNoList) == 1 ? 1 : 0; }

void FreeGlobals() {
  for (int i = 0; i < kAnumSlots; ++i) {
    free(aNumList[i]);
    aNumList[i] = nullptr;
  }
  curAnum = 0;
  FreeAnumLevels();
  FreeGrGlobals();
  FreeImportData();
  FreeTableGlobals();
  FreePageIndexes();
  frBpFlowRectLL = _LListDestroy(frBpFlowRectLL);
  frMpFlowRectLL = _LListDestroy(frMpFlowRectLL);
  frPagesLL = _LListDestroy(frPagesLL);
  ftNoteLL = _LListDestroy(ftNoteLL);
  frTRectLL = _LListDestroy(frTRectLL);
  ForgetFormatLookups();
  frParaCatLL = _LListDestroy(frParaCatLL);
  variablesLL = _LListDestroy(variablesLL);
  frFramesLL = _LListDestroy(frFramesLL);
  frFontsLL = _LListDestroy(frFontsLL);
}

namespace {

// Where the source ends before its document does, or null when it does not: a
// cut file, whose last statements the passes would leave unread without a sign.
// The whole file is read once more on its own, as the statement walk counts:
// brackets outside strings, escapes, comments to the line's end, and inset data
// lines ('=' or '&' first) passed over. A file that ends inside a statement or a
// string is cut there. One that ends between statements is cut when a body
// page's text frame is filled by no text flow (every frame of a body page has
// its flow, which comes after the pages), unless the file ends with the line
// that ends every written MIF file; a file without a body page (a drawing, a
// catalog) is as whole as any.
constexpr const char* kOpenStatement = "inside an open statement";

// Whether the file's last line, blanks after it left out, is the one that ends
// every written MIF file.
bool endsWithClosingLine(int fd) {
  char tail[64];
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size <= 0) return false;
  const off_t size = st.st_size;
  const off_t from = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
  ssize_t n = pread(fd, tail, size_t(size - from), from);
  while (n > 0 && isspace(uint8_t(tail[n - 1]))) --n;
  return n >= 16 && memcmp(tail + n - 16, "# End of MIFFile", 16) == 0;
}

// The walk of whereSourceIsCut; with Frames it also gathers the text frames of
// the body pages and the frames the flows name.
template <bool Frames>
const char* walkSource(int fd) {
  static uint8_t block[1 << 16];
  long depth = 0;
  bool inString = false, escaped = false, comment = false, lineStart = true, insetLine = false;
  // The statement names open around the read position, the word after the one
  // just opened, and the frames of body pages and the frames the flows name.
  std::vector<std::string> open;
  std::string word, value;
  bool inWord = false, inValue = false, bodyPage = false;
  std::vector<std::string> pageFrames, bodyFrames, named;
  const auto endValue = [&] {
    inValue = false;
    const size_t n = open.size();
    if (n == 2 && open[0] == "Page" && word == "PageType") bodyPage = value == "BodyPage";
    if (n == 3 && open[0] == "Page" && open[1] == "TextRect" && word == "ID") pageFrames.push_back(value);
    if (word == "TextRectID") named.push_back(value);
  };
  const auto endWord = [&] {
    inWord = false;
    open.push_back(word);
    inValue = word == "PageType" || word == "ID" || word == "TextRectID";
    value.clear();
  };
  const auto close = [&] {
    if constexpr (Frames) {
      if (inWord) endWord();
      if (inValue) endValue();
      if (open.size() == 1 && open[0] == "Page") {
        if (bodyPage) bodyFrames.insert(bodyFrames.end(), pageFrames.begin(), pageFrames.end());
        pageFrames.clear();
        bodyPage = false;
      }
      if (!open.empty()) open.pop_back();
    }
  };
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, block, sizeof block, at)) > 0; at += n) {
    for (ssize_t i = 0; i < n; ++i) {
      const uint8_t c = block[i];
      if constexpr (Frames) {
        if (inWord && !isalnum(c)) endWord();
        if (inValue && !inString && (c == '>' || (isspace(c) && !value.empty()))) endValue();
      }
      if (c == '\n' || c == '\r') {
        comment = insetLine = false;
        lineStart = true;
        escaped = false;
        continue;
      }
      if (lineStart && (c == '=' || c == '&') && !inString) insetLine = true;
      lineStart = false;
      if (comment || insetLine) continue;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (inString) {
        if (c == '\'') inString = false;
        else if (c == '>') --depth, close();  // as the walk takes it: a string ends with its statement
      } else if (c == '`') {
        inString = true;
      } else if (c == '<') {
        ++depth;
        if constexpr (Frames) {
          inWord = true;
          word.clear();
        }
      } else if (c == '>') {
        --depth;
        close();
      } else if (c == '#') {
        comment = true;
      } else if constexpr (Frames) {
        if (inWord) {
          if (word.size() < 32) word += char(c);
        } else if (inValue && !isspace(c) && value.size() < 32) {
          value += char(c);
        }
      }
    }
  }
  if (depth > 0 || inString) return kOpenStatement;
  for (const std::string& frame : bodyFrames)
    if (std::find(named.begin(), named.end(), frame) == named.end())
      return named.empty() ? "before its text flows" : "before the text flow of a page";
  return nullptr;
}

const char* whereSourceIsCut() {
  if (!InFile || InFile == stdin) return nullptr;
  const int fd = fileno(InFile);
  return endsWithClosingLine(fd) ? walkSource<false>(fd) : walkSource<true>(fd);
}

// The document after its header: the starting formats, then statements and body
// pages to the end; the error type.
int readBody() {
  if (ErrType == 0) {
    DefineStartFormats();
    Trace("MIF %d.%02d document\n", FrameVer / 100, FrameVer % 100);
  }
  // The statements that follow at the level reached, by the group walk while
  // they lie in the buffer.
  while (ErrType == 0) {
    FrameProcessor();
    WalkInstalled();
    if (!Done) continue;
    if (mastersDone) break;
    bodyToTarget();
    ProcBodyPage();
    if (Done) break;
  }
  endRun();
  if (ErrType == 0)
    if (const char* where = whereSourceIsCut()) ReportCutSource(where, bodyTextWritten);
  VdKeepInBlocks(false);
  VdReadInStraight(false);
  return ErrType;
}

// The earlier generation's start: MIF files before 5.00 only; a later file
// still gets the stream head but no statement is read.
int readEarlier() {
  if (Display > 1) printf("Reading input. . .\n");
  if (!startsWith("<MIFFile ")) {
    ReportError(VD_ERR_TYPE);
    Done = 1;
    return ErrType;
  }
  IRead = 9;
  double version = GetDouble();
  FrameVer = Saturate(std::floor(version * 100 + 1e-7));
  VdKeepInBlocks(true);
  CommandLevel = 1;
  SkipCommand();
  initRead();
  if (FrameVer >= 500 && ErrType == 0) {
    char text[128];
    snprintf(text, sizeof text, "Use a higher MIF filter.\n\tThis is a MIF %d document.\n", FrameVer / 100);
    ReportMessage(VD_ERR_TYPE, text);
    Done = 1;
  }
  return readBody();
}

}  // namespace

int ReadInput(bool earlier) {
  Earlier = earlier;
  resetState();
  ResetEarlier();
  Progname = earlier ? 26 : 43;
  moduleOption = ArgC > 4 && ArgV[4] ? atoi(ArgV[4]) : 0;
  // The reader seeks back and forth between pages, flows, frames and notes: a
  // read-ahead beneath the input buffer would be thrown away at every seek, and
  // the buffers it leaves are kept for the way back. Between those seeks it
  // reads on in long runs: large blocks take them in fewer reads, each read at
  // its place in the file without a seek of the stream first.
  if (InFile && InFile != stdin) setvbuf(InFile, nullptr, _IONBF, 0);
  VdSetInBlock(kVdInBlockMost);
  InitInBuf(1024);
  // The buffer took its block size: the next source, in this process too, starts
  // with the plain one whichever way this run ends.
  VdSetInBlock(kVdBufSize);
  VdReadInStraight(true);
  // The passes read the file's pages where the kernel holds them, a window at a
  // time, with no copy into the buffer.
  VdMapInWindows(true);
  InitOutBuf(1024);
  if (earlier) return readEarlier();
  if (startsWith("<MIFFile ")) {
    IRead = 9;
    double version = GetDouble();
    FrameVer = Saturate(std::floor(version * 100 + 1e-7));
    if (FrameVer < 500) {
      char text[128];
      snprintf(text, sizeof text, "Use a lower MIF filter.\n\tThis is a MIF %d document.\n", FrameVer / 100);
      ReportMessage(VD_ERR_TYPE, text);
      Done = 1;
      return ErrType;
    }
  } else if (startsWith("<Book ")) {
    ReportMessage(VD_ERR_TYPE, "This is a Book file.\n\tIt must be a MIF document.\n");
    Done = 1;
    return ErrType;
  } else if (startsWith("<MakerFile ")) {
    ReportMessage(VD_ERR_TYPE, "This is a FrameMaker binary\n\tfile. It must be saved as MIF.\n");
    Done = 1;
    return ErrType;
  } else {
    ReportError(VD_ERR_TYPE);
    Done = 1;
    return ErrType;
  }
  VdKeepInBlocks(true);
  CommandLevel = 1;
  SkipCommand();
  initRead();
  return readBody();
}

// Characters given by a hex escape in a name, as plain characters.
const uint8_t NameChar[256] = {
    // 00-1F
    0, 0, 0, 0, ' ', 0, '-', '-', ' ', ' ', ' ', ' ', 0, 0, 0, 0,
    ' ', ' ', ' ', ' ', ' ', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 20-7F map to themselves
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', 0,
    // 80-9F
    'A', 'A', 'C', 'E', 'N', 'O', 'U', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e',
    'e', 'e', 'i', 'i', 'i', 'i', 'n', 'o', 'o', 'o', 'o', 'o', 'u', 'u', 'u', 'u',
    // A0-AF
    0, 0, 'c', 'L', 'S', '*', 'P', 's', 'r', 'c', 0, 0, 0, 0, 'A', 'O',
    // B0-BF
    0, 0, 0, 0, 'Y', 0, 0, 0, 0, 0, 0, 'a', 'o', 0, 'a', 'o',
    // C0-CF
    '?', '!', 0, 0, 'f', 0, 0, '"', '"', '.', 0, 'A', 'A', 'O', 'O', 'o',
    // D0-DF
    '-', '-', '"', '"', '`', '\'', 0, 0, 'y', 'Y', '/', 0, '`', '\'', 'f', 'f',
    // E0-EF
    0, '.', '`', '"', '%', 'A', 'E', 'A', 'E', 'E', 'I', 'I', 'I', 'I', 'O', 'O',
    // F0-FF
    0, 'O', 'U', 'U', 'U', 'i', '^', '~', 0, 0, 0, 0, 0, 0, 0, 0,
};

}  // namespace mifr
