// Buffered input and output of the kit, in its two builds (framework and reader
// support library) from one source: the routines that differ are templates on the
// build, instantiated once for each. Every access to the buffers is bounded by
// ILast / the buffer size, whatever a module did to IRead or OWrite.
#include "vdio.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "kvsafefile.h"
#include "vifrec.h"

FILE* InFile = nullptr;
namespace {
// The input buffers: InBuf is one of them; the others are kept only for
// VdKeepInBlocks.
constexpr int kInBlocks = 8;
uint8_t gInBlocks[kInBlocks][kVdBufSize];
// VdSetInBlock's larger blocks, in the place of them: their pages are taken
// only by a program that reads blocks of that size, and only as many of them as
// it keeps.
alignas(4096) uint8_t gLargeBlocks[kInBlocks][kVdInBlockMost];
long gInBlockAsked = kVdBufSize;  // VdSetInBlock's size, taken at InitInBuf
long gInBlock = kVdBufSize;       // the blocks' size in this run
}  // namespace
uint8_t* InBuf = gInBlocks[0];
long InBufLen = kVdBufSize;
long IRead = 0;
long ILast = -1;
long ILimit = -1;
long IWrap = 256;
int IDone = 1;
int Done = 0;
long Bcount = 0;
long InPtrList[kVdPtrSlots] = {kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos};

FILE* OutFile = nullptr;
namespace {
// The bytes a flush takes from the output buffer wait in front of it in one area
// and go to the run's target in whole blocks of kOutBlock with one write each,
// straight from where they were made: they are not copied through the C
// library's buffer, and only what passed a block's end moves at a write. Whole
// blocks keep the file's pages whole at each write, as that buffer's writes
// did: a write that begins or ends inside a page costs the kernel more. A block
// of a megabyte takes a large target in a few dozen writes, each of which the
// kernel fills in larger pieces than the 128 KB writes of before. The area has
// room for a block, the flush that passes it and the buffer itself.
constexpr long kOutBlock = 1 << 20;
alignas(4096) uint8_t gOutArea[kOutBlock + 2 * kVdBufSize];
}  // namespace
uint8_t* OutBuf = gOutArea;
long OWrite = 0;
long OWrap = 260;
long OLimit = kVdBufSize - 1 - 260;
long OutPtrList[kVdPtrSlots] = {kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos, kVdNoPos};
int VdEndian = 0;
FILE* VdOutRedirect = nullptr;
long VdOutEnd = kVdBufSize - 1 - 260;

namespace {

int gSeqCounter = 0;         // numbered side files

struct FrameBuild {
  static constexpr bool kReader = false;
};
struct ReaderBuild {
  static constexpr bool kReader = true;
};

long clampWrap(long wrap, long fallback) {
  if (wrap <= 0) return fallback;
  return std::min(wrap, kVdBufSize / 2 - 1);
}

// The source and target are read and written in blocks of this size: the
// buffers' 16 KB transfers gather into fewer system calls.
// (The C library takes the size only with a buffer of the caller's; one source
// and one target are open at a time.)
constexpr size_t kStdioBuffer = 1 << 17;
char gInStdio[kStdioBuffer], gOutStdio[kStdioBuffer];

// The stream an unnamed target goes to in place of standard output; its owner
// closes it, as standard output is never closed by a run.
FILE* gStdoutTarget = nullptr;
bool gStdoutTargetNamed = false;

bool isStd(FILE* f) { return f == stdin || f == stdout || f == stderr || (f && f == gStdoutTarget); }

// The run's target, written as the suite saves a file: a file that is not a regular
// one (a device, a FIFO) is written directly and never removed; a regular file, or a
// name that has none yet, gets a new file that takes the target's place only when
// the run succeeds with some output (EndOut). A failing or empty run leaves an
// existing file as it was, and a new name without a file.
KvSafeWriter gTarget;
char gTargetTemp[kVdPathMax];  // the new file of gTarget while it is open, for a signal's clean-up
bool gTargetOpen = false;
long long gTargetBytes = 0;  // written to the target so far
// The output buffer's bytes go to the target's file straight (writeWaiting): a
// target kept in memory to be written in place at the end has no file for it.
bool gTargetHasFile = false;
bool gTargetWriteFailed = false;  // a straight write failed (the stream knows nothing of it)
bool gTargetStreamBehind = false;  // straight writes moved the file on behind its stream's back
bool gKeepOnSourceError = false;   // VdKeepTargetOnSourceError
bool gTargetWritten = false;       // the target took the run's output
// The target's blocks set aside ahead of its writes; none for a device or a
// FIFO. Those the output does not fill are given back when it is closed.
VdReserve gTargetReserve;

// While a file is made and its name kept for a signal's clean-up, the signals
// that end a run wait: one between the two would leave the file behind.
struct HoldEndSignals {
  sigset_t old;
  HoldEndSignals() {
    sigset_t hold;
    sigemptyset(&hold);
    // Every signal whose handler removes the unfinished files, so that none comes
    // between a file's making and its noting (a fault sent by another process too).
    for (int sig : {SIGTERM, SIGINT, SIGSEGV, SIGFPE, SIGBUS}) sigaddset(&hold, sig);
    sigprocmask(SIG_BLOCK, &hold, &old);
  }
  ~HoldEndSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  HoldEndSignals(const HoldEndSignals&) = delete;
  HoldEndSignals& operator=(const HoldEndSignals&) = delete;
};

// Opens the target named `name`: 0, or the errno of the failure.
int openTarget(const char* name) {
  HoldEndSignals hold;
  struct stat st;
  mode_t mode = stat(name, &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : KvNewFileMode();
  // A converter's output is made again from its source: the rename does not wait
  // for the disk.
  KvReplaceResult r = KvSafeBegin(name, mode, &gTarget, false);
  if (r.stage != KV_REPLACE_OK) return r.err ? r.err : EIO;
  OutFile = gTarget.stream;
  snprintf(gTargetTemp, sizeof gTargetTemp, "%s", gTarget.temp.c_str());
  gTargetOpen = true;
  gTargetWritten = false;
  gTargetBytes = 0;
  gTargetHasFile = (gTarget.fd >= 0 || gTarget.direct) && fileno(OutFile) >= 0;
  gTargetWriteFailed = false;
  gTargetStreamBehind = false;
  gTargetReserve = VdReserve{};
  gTargetReserve.off = !gTargetHasFile || gTarget.direct;
  return 0;
}

// Puts the output in the target's place when the run succeeded with some output,
// else leaves the target as it was. A font table that could not be used leaves
// the stream whole, with its fonts as they were.
bool sourceError(int code) { return code == VD_ERR_READ || code == VD_ERR_TYPE || code == VD_ERR_OVERFLOW; }

void closeTarget() {
  gTargetOpen = false;
  gTargetTemp[0] = 0;
  if (gTargetHasFile) VdReleaseReserve(&gTargetReserve, fileno(gTarget.stream));
  if (gTargetWriteFailed) {
    // As the stream's own failed write would: the commit fails.
    KvSafeAbort(&gTarget);
    ReportError(VD_ERR_WRITE);
  } else if ((ErrType == 0 || ErrType == VD_ERR_FONTTABLE || (gKeepOnSourceError && sourceError(ErrType))) &&
             (gTargetBytes > 0 || gTarget.direct)) {
    KvReplaceResult r = KvSafeCommit(&gTarget);
    if (r.stage != KV_REPLACE_OK) ReportError(VD_ERR_WRITE);
    else gTargetWritten = true;
  } else {
    KvSafeAbort(&gTarget);
  }
}

int slotOf(int slot) { return slot >= 0 && slot < kVdPtrSlots ? slot : 0; }

// A kept input buffer: where it lies in the source and its limits, as the
// globals describe the current one.
struct KeptBlock {
  long base = 0, last = -1, limit = -1;
  int done = 1;
  unsigned long used = 0;  // when it was last the current buffer
};
KeptBlock gKept[kInBlocks];
int gCurBlock = 0;
bool gKeepBlocks = false;

// VdMapInWindows: the source whose blocks are windows of it mapped in place of
// reads, and its length. A block that is a window has it here; the others have
// their own memory. A window is read only: a block that must take bytes of its
// own goes back to its memory first.
FILE* gWindowsOf = nullptr;
long gWindowsSize = 0;
struct Window {
  uint8_t* at = nullptr;
  size_t len = 0;
};
Window gWin[kInBlocks];
constexpr long kPage = 4096;

bool windowed() { return InFile && InFile == gWindowsOf; }

void unmapWindow(int b) {
  if (gWin[b].at) munmap(gWin[b].at, gWin[b].len);
  gWin[b] = Window{};
}

// Block b's memory; its size goes to InBufLen.
uint8_t* setBlock(int b) {
  if (gWin[b].at) {
    InBufLen = long(gWin[b].len);
    return InBuf = gWin[b].at;
  }
  InBufLen = gInBlock;
  return InBuf = gInBlock > kVdBufSize ? gLargeBlocks[b] : gInBlocks[b];
}
FILE* gKeptOf = nullptr;  // the source the kept buffers were read from
unsigned long gBlockClock = 0;
// The file is not yet placed after the current buffer's bytes (a kept buffer
// was taken back): the next read from it places it first.
bool gInFileBehind = false;

// The stream placed at source offset at, where it belongs (it is behind).
void placeInFileAt(long at) {
  if (!gInFileBehind || !InFile) return;
  gInFileBehind = false;
  if (fseek(InFile, at, SEEK_SET) != 0) ReportError(VD_ERR_READ);
}

void placeInFile() { placeInFileAt(Bcount + ILast + 1); }

// VdMapIn: the source mapped whole in place of the buffer's blocks (null when
// it is not) and the mapping's length. A larger source is read block by block.
uint8_t* gMapped = nullptr;
size_t gMappedLen = 0;
constexpr off_t kMapMost = off_t(64) << 20;

// Gives the mapping up: the current block is empty at source offset 0 (the
// positions stay those of the source), for the caller to read the block it needs.
void unmapIn() {
  if (!gMapped) return;
  munmap(gMapped, gMappedLen);
  gMapped = nullptr;
  gMappedLen = 0;
  setBlock(gCurBlock);
  ILast = ILimit = -1;
  IDone = 0;
}

// The current block back in its own memory, its bytes not kept.
void ownMemory() {
  unmapWindow(gCurBlock);
  setBlock(gCurBlock);
}

// Every window given up and no more made: the current block is in its own memory.
void unmapWindows() {
  gWindowsOf = nullptr;
  for (int b = 0; b < kInBlocks; ++b) unmapWindow(b);
  setBlock(gCurBlock);
}

void dropKeptBlocks() {
  for (int b = 0; b < kInBlocks; ++b)
    if (b != gCurBlock) unmapWindow(b);
  for (KeptBlock& k : gKept) k = KeptBlock{};
  gInFileBehind = false;
  gKeptOf = nullptr;
}

// Makes block b the current buffer, its positions those of the source.
void useBlock(int b) {
  long oldBase = Bcount;
  gCurBlock = b;
  setBlock(b);
  Bcount = gKept[b].base;
  ILast = gKept[b].last;
  ILimit = gKept[b].limit;
  IDone = gKept[b].done;
  FixInPtrs(Bcount - oldBase);
}

// Before a far seek: the current buffer is kept, and the one to read into next
// chosen. Returns the kept block that holds position (made current), or -1
// with an unused or the least recently used block as InBuf for the read.
int keepAndFind(long position) {
  if (gKeptOf != InFile) {
    dropKeptBlocks();
    gKeptOf = InFile;
  }
  gKept[gCurBlock] = KeptBlock{Bcount, ILast, ILimit, IDone, ++gBlockClock};
  int spare = -1;
  for (int b = 0; b < kInBlocks; ++b) {
    if (b == gCurBlock) continue;
    const KeptBlock& k = gKept[b];
    if (k.last >= 0 && position >= k.base && position <= k.base + k.last) {
      useBlock(b);
      gInFileBehind = !IDone;
      return b;
    }
    if (spare < 0 || k.used < gKept[spare].used) spare = b;
  }
  // The read fixes the saved positions against the new block.
  gCurBlock = spare >= 0 ? spare : gCurBlock;
  gKept[gCurBlock] = KeptBlock{};
  ownMemory();
  return -1;
}

// Next unread byte without consuming it, or -1 at the end.
int peekIn() {
  if (Done || IRead < 0 || IRead > ILast) return -1;
  return InBuf[IRead];
}

// The buffer now holds n bytes read from source offset start.
void blockReadAt(long start, size_t n) {
  long oldBase = Bcount;
  Bcount = start;
  ILast = long(n) - 1;
  FixInPtrs(Bcount - oldBase);
}

// Fills the buffer from source offset start (the file is already positioned).
void readBlockAt(long start) { blockReadAt(start, InFile ? fread(InBuf, 1, size_t(InBufLen), InFile) : 0); }

// VdReadInStraight: the source it was turned on for, a regular file.
FILE* gStraightOf = nullptr;

// Up to want bytes of the source from offset at into to, straight from the file
// when reading so is on: false when it is not, or the file failed (the caller
// then reads through the stream, whose own read says what failed). The stream
// is placed after the bytes only when it is read next: a seek of its own would
// read its larger block at once.
bool readStraight(uint8_t* to, size_t want, long at, size_t* got) {
  if (!InFile || InFile != gStraightOf) return false;
  const int fd = fileno(InFile);
  size_t have = 0;
  while (have < want) {
    ssize_t n = pread(fd, to + have, want - have, off_t(at) + off_t(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += size_t(n);
  }
  *got = have;
  gInFileBehind = true;
  return true;
}

// The buffer's limits after a fill that asked for a block of asked bytes from
// Bcount: fewer bytes than asked is the source's end.
long setILimFor(long asked) {
  if (InFile && ferror(InFile)) ReportSourceReadFailure();
  if (ILast + 1 < asked || ErrType || !InFile || feof(InFile)) {
    IDone = 1;
    ILimit = ILast;
  } else {
    IDone = 0;
    ILimit = asked - 1 - IWrap;
  }
  return ILimit;
}

// The kept blocks' windows are at most kMostWindows - 1 beside the current
// block's: before a new window is made, the least recently used one beyond
// that is given up with its block's bytes, which a seek back maps again, so
// that the pages the source holds mapped stay those of a few windows.
constexpr int kMostWindows = 4;
void dropOldestWindow() {
  int live = 0, oldest = -1;
  for (int b = 0; b < kInBlocks; ++b) {
    if (b == gCurBlock || !gWin[b].at) continue;
    ++live;
    if (oldest < 0 || gKept[b].used < gKept[oldest].used) oldest = b;
  }
  if (live < kMostWindows - 1) return;
  unmapWindow(oldest);
  gKept[oldest] = KeptBlock{};
}

// The current block made a window of the source, IRead on the byte at source
// offset position. A whole window's ask maps the kVdInWindow bytes from the
// multiple of it at or before start, and kVdInWindowTail past them: the kernel
// maps an aligned stretch of a file whose pages it holds in folios that large
// with one entry, and a read through the source, which refills the wrap reserve
// before the block's end, begins the next window at the next multiple, so that
// every stretch is mapped once. A shorter ask maps from start's page just the
// bytes asked. False when windows are off or the mapping failed (the block is
// then as it was, for the caller to read).
bool mapWindow(long start, long asked, long position) {
  if (!windowed()) return false;
  const bool whole = asked >= kVdInWindow;
  const long from = whole ? start / kVdInWindow * kVdInWindow : start / kPage * kPage;
  const long want = whole ? kVdInWindow + kVdInWindowTail : asked + (start - from);
  const long len = std::min(want, gWindowsSize - from);
  if (len <= 0) return false;
  dropOldestWindow();
  void* m = mmap(nullptr, size_t(len), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(InFile), off_t(from));
  if (m == MAP_FAILED) return false;
  unmapWindow(gCurBlock);
  gWin[gCurBlock] = Window{static_cast<uint8_t*>(m), size_t(len)};
  setBlock(gCurBlock);
  blockReadAt(from, size_t(len));
  gInFileBehind = true;
  IRead = position - from;
  setILimFor(want);
  return true;
}

// Reads the block that holds position, with IWrap bytes before it where the
// source has them, and places IRead on it. A straight read asks only for the
// bytes up to end (with room for the wrap reserve past them, to a page's end)
// where they are fewer than a block: end <= position asks for a whole block.
int readBlockAround(long position, long end = 0) {
  gInFileBehind = false;
  long start = position >= IWrap ? position - IWrap : 0;
  long asked = windowed() ? kVdInWindow : InBufLen;
  if (end > position) {
    const long to = (end + IWrap + kPage) / kPage * kPage;
    asked = std::min(asked, to - start);
  }
  clearerr(InFile);
  if (mapWindow(start, asked, position)) return ErrType;
  ownMemory();
  asked = std::min(asked, InBufLen);
  if (size_t got; readStraight(InBuf, size_t(asked), start, &got)) {
    blockReadAt(start, got);
  } else {
    asked = InBufLen;
    if (fseek(InFile, start, SEEK_SET) != 0) return ReportError(VD_ERR_READ);
    readBlockAt(start);
  }
  IRead = position - start;
  setILimFor(asked);
  return ErrType;
}

template <class B>
int getInT() {
  if (Done) {
    if constexpr (B::kReader) return IRead >= 0 && IRead <= ILast ? InBuf[IRead] : 26;
    return 26;
  }
  if (IRead >= 0 && IRead < ILimit) return InBuf[IRead++];
  if (IRead < 0) IRead = 0;
  if (!IDone) {
    RefillBuf();
    if (IRead <= ILast) return InBuf[IRead++];
  }
  // The limit of the last block: the last byte is handed out with Done set, and
  // the position stays on it.
  Done = 1;
  if (IRead > ILast) {
    IRead = std::max(ILast, 0L);
    return B::kReader && ILast >= 0 ? InBuf[IRead] : 26;
  }
  return InBuf[IRead];
}

template <class B>
int iseekT(long position, long end = 0) {
  if (position < 0 || !InFile) return ReportError(VD_ERR_READ);
  long idx = position - Bcount;
  if (idx >= 0 && idx <= ILast) {
    IRead = idx;
    if constexpr (B::kReader) {
      if (IRead >= ILimit && !IDone) {
        RefillBuf();
      }
    }
    return ErrType;
  }
  unmapIn();  // a position outside the mapped source reads as outside a block
  if (gKeepBlocks && keepAndFind(position) >= 0) {
    IRead = position - Bcount;
    if constexpr (B::kReader) {
      if (IRead >= ILimit && !IDone) RefillBuf();
    }
    return ErrType;
  }
  return readBlockAround(position, end);
}

template <class B>
void initOutBufT(long wrap) {
  OWrap = clampWrap(wrap, 260);
  OLimit = kVdBufSize - 1 - OWrap;
  VdOutEnd = VdOutRedirect ? 0 : OLimit;
  if constexpr (B::kReader) {
    OWrite = 0;
    for (long& p : OutPtrList) p = kVdNoPos;
  }
}

template <class B>
void putNumberT(unsigned long value, int bytes) {
  if (VdEndian == 0) VdEndian = 1;
  bool lowFirst = B::kReader || VdEndian == 1;
  for (int i = 0; i < bytes; i++) {
    int shift = lowFirst ? 8 * i : 8 * (bytes - 1 - i);
    PutOut(int((value >> shift) & 0xFF));
  }
}

// Bytes waiting in front of OutBuf for the target.
size_t waiting() { return size_t(OutBuf - gOutArea); }
bool toTarget() { return gTargetOpen && OutFile == gTarget.stream; }

// A work file that takes the output buffer's flushes as the target does
// (VdWriteStraight); behind: its stream's idea of the file's position is old.
FILE* gStraightOut = nullptr;
bool gStraightBehind = false;
bool toStraight() { return gStraightOut && OutFile == gStraightOut; }

// Writes n bytes from p to fd: the bytes written.
size_t writeAll(int fd, const uint8_t* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += size_t(w);
  }
  return done;
}

// A megabyte's block for moving a file's bytes to another file or place: the
// kernel's own file-to-file copy moves the bytes a pipe's worth at a time, in
// small pages, and costs it more than reading and writing the large block does.
uint8_t gMoveBlock[1 << 20];

// Calls io(done), which moves bytes from the done-th on as pread and pwrite do
// and gives their count, until n bytes are done: false when the file fails or
// ends first.
template <class Io>
bool allOf(size_t n, Io io) {
  for (size_t done = 0; done < n;) {
    ssize_t r = io(done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool preadAll(int fd, uint8_t* p, size_t n, off_t at) {
  return allOf(n, [&](size_t done) { return pread(fd, p + done, n - done, at + off_t(done)); });
}

bool pwriteAll(int fd, const uint8_t* p, size_t n, off_t at) {
  return allOf(n, [&](size_t done) { return pwrite(fd, p + done, n - done, at + off_t(done)); });
}

// Moves the n bytes of fd at offset from to offset to, a block at a time, the
// blocks taken in the order that never writes over bytes still to move.
bool moveInFile(int fd, off_t from, off_t to, off_t n) {
  const bool down = to < from;
  for (off_t done = 0; done < n;) {
    const off_t step = std::min<off_t>(n - done, off_t(sizeof gMoveBlock));
    const off_t at = down ? done : n - done - step;
    if (!preadAll(fd, gMoveBlock, size_t(step), from + at) || !pwriteAll(fd, gMoveBlock, size_t(step), to + at))
      return false;
    done += step;
  }
  return true;
}

// Writes n bytes from p to the straight work file, after any its stream holds.
void writeStraight(const uint8_t* p, size_t n) {
  if (fflush(gStraightOut) != 0) return (void)ReportError(VD_ERR_WRITE);
  const size_t done = writeAll(fileno(gStraightOut), p, n);
  if (done != n) ReportError(VD_ERR_WRITE);
  if (done) gStraightBehind = true;
}

// The straight work file's stream told where the file is now, before it is used.
void catchUpStraight() {
  if (gStraightOut && gStraightBehind) {
    off_t at = lseek(fileno(gStraightOut), 0, SEEK_CUR);
    if (at < 0 || fseeko(gStraightOut, at, SEEK_SET) != 0) ReportError(VD_ERR_WRITE);
  }
  gStraightBehind = false;
}

// Writes n bytes from p to the target's file straight, after any its stream
// holds; more: the output goes on after them, so their blocks and a step ahead
// are set aside first.
void writeTarget(const uint8_t* p, size_t n, bool more) {
  FILE* f = gTarget.stream;
  if (fflush(f) != 0) {
    ReportError(VD_ERR_WRITE);
    return;
  }
  int fd = fileno(f);
  if (more) VdReserveFor(&gTargetReserve, fd, gTargetBytes + (long long)n);
  const size_t done = writeAll(fd, p, n);
  gTargetBytes += (long long)done;
  if (done != n) {
    ReportError(VD_ERR_WRITE);
    gTargetWriteFailed = true;
  }
  if (done) gTargetStreamBehind = true;
}

// Writes the bytes waiting for the target (whole: the whole blocks of them);
// what is left moves to the start of the area with the buffer.
void writeWaiting(bool whole = false) {
  size_t n = waiting();
  if (whole) n -= n % size_t(kOutBlock);
  if (n == 0) return;
  if (toStraight())
    writeStraight(gOutArea, n);
  else
    writeTarget(gOutArea, n, whole);
  size_t rest = waiting() - n;
  memmove(gOutArea, gOutArea + n, rest + size_t(std::clamp(OWrite, 0L, kVdBufSize)));
  OutBuf = gOutArea + rest;
}

// Writes n bytes from the start of OutBuf and keeps the rest. For the run's
// target they only wait, the buffer moving on past them.
void flushFront(long n) {
  if (n <= 0) return;
  bool wait = (gTargetHasFile && toTarget()) || toStraight();
  if (wait) {
    OutBuf += n;
  } else {
    WriteOutFile(OutBuf, size_t(n));
    memmove(OutBuf, OutBuf + n, size_t(OWrite - n));
  }
  OWrite -= n;
  for (long& p : OutPtrList)
    if (p != kVdNoPos) p = p - n >= 0 ? p - n : kVdNoPos;
  if (wait && waiting() > size_t(kOutBlock)) writeWaiting(true);
}

void putFileByte(FILE* file, int byte) {
  if (file) {
    if (fputc(byte, file) == EOF) ReportError(VD_ERR_WRITE);
  } else {
    PutOut(byte);
  }
}

void copyPath(char* dst, const char* src) { snprintf(dst, kVdPathMax, "%s", src ? src : ""); }

}  // namespace

// Files.

int InitIn() {
  unmapIn();
  unmapWindows();
  dropKeptBlocks();
  gStraightOf = nullptr;
  // A new source starts outside any Unicode run, whatever the last one ended in.
  VdUnicodeIn = 0;
  if (InFile && !isStd(InFile)) fclose(InFile);
  InFile = nullptr;
  if (!InFileName || !*InFileName) {
    InFile = stdin;
  } else {
    InFile = fopen(InFileName, "r");
    if (!InFile) return ReportError(VD_ERR_OPEN_SRC);
    // A folder opens but gives no bytes: it is named at once, with the reason.
    struct stat st;
    if (fstat(fileno(InFile), &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return ReportSourceReadFailure();
    }
    setvbuf(InFile, gInStdio, _IOFBF, kStdioBuffer);
  }
  return ErrType;
}

void VdReserveFor(VdReserve* r, int fd, long long end) {
  if (r->off || fd < 0 || end <= r->end) return;
  const long long step = std::clamp(r->end, 1LL << 20, 16LL << 20);
  const long long to = std::max(end, r->end + step);
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(r->end), off_t(to - r->end)) == 0) {
    r->end = to;
  } else {
    VdReleaseReserve(r, fd);
    r->off = true;
  }
}

void VdReleaseReserve(VdReserve* r, int fd) {
  struct stat st;
  if (r->end > 0 && fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && r->end > st.st_size)
    (void)ftruncate(fd, st.st_size);
  r->end = 0;
}

void VdSetStdoutTarget(FILE* stream, bool named) {
  gStdoutTarget = stream;
  gStdoutTargetNamed = stream && named;
}

int InitOut() {
  gTargetWritten = false;
  if (gTargetOpen) {  // a target that a run left open stays as it was
    writeWaiting();
    gTargetOpen = false;
    gTargetTemp[0] = 0;
    KvSafeAbort(&gTarget);
    OutFile = nullptr;
  }
  if (!OutFileName || !*OutFileName || gStdoutTargetNamed) {
    OutFile = gStdoutTarget ? gStdoutTarget : stdout;
    return ErrType;
  }
  if (const int err = openTarget(OutFileName); err == 0) {
    // A target written in place is made in memory first: that stream keeps its
    // own buffer, which a buffer of ours would take the place of.
    if (fileno(OutFile) >= 0) setvbuf(OutFile, gOutStdio, _IOFBF, kStdioBuffer);
  } else {
    OutFile = nullptr;
    char text[kVdPathMax + 160];
    snprintf(text, sizeof text, "Error trying to create target file.\n\tName:%s.\n\tReason:%s.\n", OutFileName,
             strerror(err));
    CreateErrMsgFile(VD_ERR_OPEN_DST, text, OutFileName);
    ReportError(VD_ERR_OPEN_DST);
  }
  return ErrType;
}

size_t ReadInFile(void* buffer, size_t length) {
  if (!InFile) return 0;
  placeInFile();
  size_t n = fread(buffer, 1, length, InFile);
  if (n == 0 && ferror(InFile)) ReportSourceReadFailure();
  return n;
}

int SeekInFile(long offset, int) {
  gInFileBehind = false;
  return InFile ? fseek(InFile, offset, SEEK_SET) : -1;
}

size_t WriteOutFile(const void* data, size_t length) {
  if (!OutFile) {
    ReportError(VD_ERR_WRITE);
    return 0;
  }
  if (toTarget()) {
    writeWaiting();
    // The stream may keep its own idea of the file's position: before it writes,
    // it is told where the file is now.
    if (gTargetStreamBehind) {
      off_t at = lseek(fileno(OutFile), 0, SEEK_CUR);
      if (at >= 0) fseeko(OutFile, at, SEEK_SET);
      gTargetStreamBehind = false;
    }
  } else if (toStraight()) {
    writeWaiting();
    catchUpStraight();
  }
  size_t n = fwrite(data, 1, length, OutFile);
  gTargetBytes += (long long)n;
  if (n != length) ReportError(VD_ERR_WRITE);
  return n;
}

void VdKeepTargetOnSourceError() { gKeepOnSourceError = true; }

namespace {
// A target that cannot be rewound (a FIFO, a terminal) for a writer that patches
// what it wrote: the output goes to this work file, copied to the target whole.
FILE* gWholeFirst = nullptr;
FILE* gWholeTarget = nullptr;
char gWholeName[kVdPathMax];

// The work file's bytes to the target after a good run; the target is OutFile again.
void copyWholeToTarget() {
  FILE* work = gWholeFirst;
  gWholeFirst = nullptr;
  OutFile = gWholeTarget;
  gWholeTarget = nullptr;
  if (fflush(work) != 0) ReportError(VD_ERR_WRITE);
  if (ErrType == 0 || ErrType == VD_ERR_FONTTABLE) {
    rewind(work);
    for (size_t n; (n = fread(gMoveBlock, 1, sizeof gMoveBlock, work)) > 0;)
      if (WriteOutFile(gMoveBlock, n) != n) break;
    if (ferror(work)) ReportError(VD_ERR_READ);
  }
  DeleteTempFile(work, gWholeName);
}
}  // namespace

int VdRewindableTarget() {
  if (!OutFile || !toTarget() || !gTarget.direct || gWholeFirst) return ErrType;
  if (lseek(fileno(OutFile), 0, SEEK_CUR) >= 0) return ErrType;  // a device that seeks
  if (OWrite > 0) flushFront(std::min(OWrite, kVdBufSize));
  writeWaiting();
  FILE* work = CreateTempFile(gWholeName);
  if (!work) return ReportError(VD_ERR_OPEN_DST);
  gWholeTarget = OutFile;
  gWholeFirst = OutFile = work;
  return ErrType;
}

void EndOut() {
  // Bytes buffered before a redirection was turned on still belong to the target.
  if (OWrite > 0) flushFront(std::min(OWrite, kVdBufSize));
  if (gWholeFirst) copyWholeToTarget();
  if (gTargetOpen) writeWaiting();
  if (OutFile) {
    if (fflush(OutFile) != 0) ReportError(VD_ERR_WRITE);
    if (toTarget())
      closeTarget();
    else if (!isStd(OutFile) && fclose(OutFile) != 0)
      ReportError(VD_ERR_CLOSE_DST);
    OutFile = nullptr;
  }
  if (InFile) {
    unmapIn();
    unmapWindows();
    if (!isStd(InFile) && fclose(InFile) != 0) ReportError(VD_ERR_CLOSE_SRC);
    InFile = nullptr;
  }
}

// Input buffer.

void InitInBuf(long wrap) {
  unmapIn();
  unmapWindows();
  dropKeptBlocks();
  gCurBlock = 0;
  gInBlock = gInBlockAsked;
  setBlock(0);
  IWrap = clampWrap(wrap, 256);
  Done = 0;
  IRead = 0;
  for (long& p : InPtrList) p = kVdNoPos;
  if (InFile && !isStd(InFile)) fseek(InFile, 0, SEEK_SET);
  Bcount = 0;
  size_t n = InFile ? fread(InBuf, 1, size_t(InBufLen), InFile) : 0;
  ILast = long(n) - 1;
  SetILim();
}

void VdSetInBlock(long bytes) { gInBlockAsked = std::clamp(bytes, kVdBufSize, kVdInBlockMost); }

long SetILim() { return setILimFor(InBufLen); }

int GetInAtLimit() { return getInT<FrameBuild>(); }

void RefillBuf() {
  // The byte at the limit and the IWrap - 1 bytes before it stay readable.
  long keepFrom = std::clamp(ILimit - IWrap + 1, 0L, ILast + 1);
  long kept = ILast + 1 - keepFrom;
  if (mapWindow(Bcount + keepFrom, kVdInWindow, Bcount + IRead)) return;
  if (gWin[gCurBlock].at) {
    // The kept bytes leave the window for the block's own memory.
    const uint8_t* window = InBuf;
    const long len = InBufLen;
    gWin[gCurBlock] = Window{};
    setBlock(gCurBlock);
    memcpy(InBuf, window + keepFrom, size_t(kept));
    munmap(const_cast<uint8_t*>(window), size_t(len));
  } else {
    memmove(InBuf, InBuf + keepFrom, size_t(kept));
  }
  Bcount += keepFrom;
  IRead -= keepFrom;
  FixInPtrs(keepFrom);
  size_t n = 0;
  if (!readStraight(InBuf + kept, size_t(InBufLen - kept), Bcount + kept, &n)) {
    placeInFileAt(Bcount + kept);
    n = InFile ? fread(InBuf + kept, 1, size_t(InBufLen - kept), InFile) : 0;
  }
  ILast = kept + long(n) - 1;
  SetILim();
}

long Itell() { return Bcount + IRead; }

int Iseek(long position) { return iseekT<FrameBuild>(position); }
int IseekFor(long position, long end) { return iseekT<FrameBuild>(position, end); }

namespace {
// Whether IseekFor may take n bytes from a copy as a straight read of them.
bool copyServes(long n) {
  return InFile && InFile == gStraightOf && !gMapped && !gKeepBlocks && !windowed() && !gWin[gCurBlock].at && n > 0 &&
         n <= InBufLen;
}
}  // namespace

int IseekFor(long position, long end, const uint8_t* copy, long from, long n) {
  const long idx = position - Bcount;
  if (ErrType || !copyServes(n) || position < from || position >= from + n || (idx >= 0 && idx <= ILast))
    return iseekT<FrameBuild>(position, end);
  // As a straight read of the bytes leaves the buffer, but with its limit at
  // their end: the source goes on after them (VdCopyHeld saw the byte after).
  clearerr(InFile);
  memcpy(InBuf, copy, size_t(n));
  blockReadAt(from, size_t(n));
  gInFileBehind = true;
  IRead = position - from;
  IDone = 0;
  ILimit = ILast + 1;
  return ErrType;
}

bool VdCopyHeld(long from, long n, uint8_t* to) {
  const long idx = from - Bcount;
  if (!copyServes(n) || idx < 0 || idx + n > ILast) return false;
  memcpy(to, InBuf + idx, size_t(n));
  return true;
}

namespace {

// The n bytes of the source from offset at; fewer when it ends before them.
std::string sourceBytes(long at, long n) {
  std::string bytes;
  if (Iseek(at) != 0) return bytes;
  Done = 0;
  while (long(bytes.size()) < n && !Done) bytes.push_back(char(GetIn()));
  if (Done) bytes.clear();
  return bytes;
}

}  // namespace

bool VdRepeatsStretch(const std::vector<VdStretch>& kept, VdStretch s) {
  const long back = Itell();
  const int done = Done;
  bool same = false;
  std::string bytes;
  for (const VdStretch& k : kept) {
    if (k.length != s.length) continue;
    if (bytes.empty()) bytes = sourceBytes(s.position, s.length);
    if (long(bytes.size()) == s.length && sourceBytes(k.position, k.length) == bytes) {
      same = true;
      break;
    }
  }
  Iseek(back);
  Done = done;
  return same;
}

void VdKeepInBlocks(bool on) {
  gKeepBlocks = on;
  dropKeptBlocks();
}

void VdReadInStraight(bool on) {
  // Standard input is read where it stands: a file handed over there may be
  // open at any place, which the buffer's offsets do not count.
  struct stat st;
  gStraightOf = on && InFile && !isStd(InFile) && fileno(InFile) >= 0 && fstat(fileno(InFile), &st) == 0 &&
                        S_ISREG(st.st_mode)
                    ? InFile
                    : nullptr;
}

void VdMapInWindows(bool on) {
  struct stat st;
  gWindowsOf = on && InFile && InFile == gStraightOf && fstat(fileno(InFile), &st) == 0 ? InFile : nullptr;
  gWindowsSize = gWindowsOf ? long(st.st_size) : 0;
}

void VdMapIn(bool on) {
  if (!on) {
    if (!gMapped) return;
    const long position = Itell();
    unmapIn();
    readBlockAround(position);
    return;
  }
  // Standard input is read where it stands (as for straight reads); a source
  // the buffer holds whole needs no mapping.
  struct stat st;
  if (gMapped || (IDone && Bcount == 0) || !InFile || isStd(InFile) || fileno(InFile) < 0 || fstat(fileno(InFile), &st) != 0 ||
      !S_ISREG(st.st_mode) || st.st_size > kMapMost)
    return;
  // Read only: populating a writable private mapping would copy every page.
  void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(InFile), 0);
  if (m == MAP_FAILED) return;
  gMapped = static_cast<uint8_t*>(m);
  gMappedLen = size_t(st.st_size);
  const long oldBase = Bcount;
  InBuf = gMapped;
  InBufLen = long(gMappedLen);
  Bcount = 0;
  IRead += oldBase;
  ILast = ILimit = long(gMappedLen) - 1;
  IDone = 1;
  FixInPtrs(-oldBase);
  // The stream is placed when it is read next.
  gInFileBehind = true;
}

void SetInPtr(int slot) { InPtrList[slotOf(slot)] = IRead; }
long GetInPtr(int slot) { return InPtrList[slotOf(slot)]; }

void FixInPtrs(long shift) {
  for (long& p : InPtrList) {
    if (p == kVdNoPos) continue;
    p -= shift;
    if (p < 0 || p > ILast) p = kVdNoPos;
  }
}

// Output buffer.

void InitOutBuf(long wrap) { initOutBufT<FrameBuild>(wrap); }

void PutOutAtLimit(int byte) {
  if (VdOutRedirect) {
    if (fputc(byte & 0xFF, VdOutRedirect) == EOF) ReportError(VD_ERR_WRITE);
    return;
  }
  if (OWrite < 0) OWrite = 0;
  if (OWrite >= kVdBufSize) flushFront(OWrite = kVdBufSize);
  OutBuf[OWrite++] = uint8_t(byte);
  if (OWrite > OLimit) WriteOutBuf();
}

void PutOutBytesAtLimit(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    // The bytes that fit below the limit go in one copy; the byte that reaches
    // it takes PutOut's own path (flush, redirection).
    if (VdOutFits(0)) {
      size_t n = std::min(length, size_t(VdOutEnd - OWrite));
      memcpy(OutBuf + OWrite, p, n);
      OWrite += long(n);
      p += n;
      length -= n;
      continue;
    }
    PutOutAtLimit(*p++);
    --length;
  }
}

void WriteOutBuf() {
  if (VdOutRedirect || OWrite <= 0) return;
  OWrite = std::min(OWrite, kVdBufSize);
  long n;
  if (Done)
    n = OWrite;
  else if (OWrite > OWrap)
    n = OWrite - OWrap;
  else if (OWrite > 260)
    n = OWrite - 260;
  else
    n = OWrite;
  flushFront(n);
}

void VdWriteStraight(FILE* file) {
  // What waits goes out first: to the straight file that ends, or to the target
  // (its bytes wait while another file is OutFile).
  writeWaiting();
  catchUpStraight();
  gStraightOut = file && fileno(file) >= 0 ? file : nullptr;
  if (gStraightOut && fflush(gStraightOut) != 0) ReportError(VD_ERR_WRITE);
}

long CopyToOutFile(int fd, long from, long end) {
  // A saved position still in the buffer may yet be patched: the buffer then
  // stays, and the bytes go through it.
  if (VdOutRedirect || !OutFile || fd < 0) return from;
  for (long p : OutPtrList)
    if (p != kVdNoPos) return from;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return from;
  if (end < 0) end = long(st.st_size);
  if (end <= from) return from;
  if (OWrite > 0) flushFront(std::min(OWrite, kVdBufSize));
  if (toTarget() || toStraight()) writeWaiting();
  catchUpStraight();
  if (fflush(OutFile) != 0) return ReportError(VD_ERR_WRITE), from;
  off_t out = ftello(OutFile);
  if (out < 0) return from;
  off_t in = from;
  // The target's blocks for the whole copy are set aside at once (a hint: a file
  // system that cannot does without): a write into blocks the file has costs the
  // kernel much less than one whose blocks it finds and reserves page by page.
  // Set aside for the target they are given back with the target's others when
  // the copy comes out shorter.
  if (toTarget())
    VdReserveFor(&gTargetReserve, fileno(OutFile), (long long)out + (long long)(off_t(end) - in));
  else
    (void)fallocate(fileno(OutFile), FALLOC_FL_KEEP_SIZE, out, off_t(end) - in);
  while (in < end) {
    ssize_t n = pread(fd, gMoveBlock, size_t(std::min<off_t>(end - in, off_t(sizeof gMoveBlock))), in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t w = pwrite(fileno(OutFile), gMoveBlock, size_t(n), out);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    in += w;
    out += w;
    gTargetBytes += w;
  }
  if (fseeko(OutFile, out, SEEK_SET) != 0) ReportError(VD_ERR_WRITE);
  if (toTarget()) gTargetStreamBehind = false;
  return long(in);
}

bool VdTargetIsOwnFile(FILE* stream) {
  return stream && gTargetOpen && stream == gTarget.stream && gTargetHasFile && !gTarget.direct && gTarget.fd >= 0;
}

long long VdTargetOffset() {
  if (!toTarget() || VdOutRedirect) return -1;
  return gTargetBytes + (long long)waiting() + std::clamp(OWrite, 0L, kVdBufSize);
}

bool VdReplaceInTarget(long long at, size_t old, const void* data, size_t length) {
  if (!toTarget() || !VdTargetIsOwnFile(OutFile) || gTargetWriteFailed) return ReportError(VD_ERR_WRITE), false;
  if (OWrite > 0) flushFront(std::min(OWrite, kVdBufSize));
  writeWaiting();
  FILE* f = gTarget.stream;
  const int fd = fileno(f);
  const long long end = gTargetBytes;
  const long long newEnd = end - (long long)old + (long long)length;
  bool ok = fflush(f) == 0 && at >= 0 && at + (long long)old <= end;
  if (ok && length > old) VdReserveFor(&gTargetReserve, fd, newEnd);
  ok = ok && moveInFile(fd, off_t(at) + off_t(old), off_t(at) + off_t(length), off_t(end - at - (long long)old)) &&
       pwriteAll(fd, static_cast<const uint8_t*>(data), length, off_t(at)) &&
       (newEnd >= end || ftruncate(fd, off_t(newEnd)) == 0) && fseeko(f, off_t(newEnd), SEEK_SET) == 0;
  if (!ok) {
    ReportError(VD_ERR_WRITE);
    gTargetWriteFailed = true;
    return false;
  }
  // A cut gave back the blocks past the new end, those set aside too.
  if (newEnd < end) gTargetReserve.end = std::min(gTargetReserve.end, newEnd);
  gTargetBytes = newEnd;
  gTargetStreamBehind = false;
  return true;
}

void PutOutBlock(const void* data, size_t length) {
  bool live = false;
  for (long p : OutPtrList) live = live || p != kVdNoPos;
  if (VdOutRedirect || !gTargetHasFile || !toTarget() || live || length < size_t(kOutBlock))
    return PutOutBytes(data, length);
  if (OWrite > 0) flushFront(std::min(OWrite, kVdBufSize));
  writeWaiting();
  writeTarget(static_cast<const uint8_t*>(data), length, true);
}

uint8_t* VdSetAsideArea(size_t bytes) {
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  madvise(m, bytes, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(m);
}

void SetOutPtr(int slot) { OutPtrList[slotOf(slot)] = OWrite; }
long GetOutPtr(int slot) { return OutPtrList[slotOf(slot)]; }

int SendOutputTo(int id, FILE* file) {
  VdOutRedirect = nullptr;
  VdOutEnd = OLimit;
  if (id == 0) return 0;
  if (!file || fileno(file) < 0) return -1;
  VdOutRedirect = file;
  VdOutEnd = 0;
  return 0;
}

void VdSetEndian() { VdEndian = 1; }
void PutInt(int value) { putNumberT<FrameBuild>(unsigned(value), 2); }
void PutLong(long value) { putNumberT<FrameBuild>(static_cast<unsigned long>(value), 4); }

void PutString(const char* text) {
  if (text) PutOutBytes(text, strlen(text));
}

void PutDigit(unsigned long number) {
  char digits[24];
  snprintf(digits, sizeof digits, "%lu", number);
  PutString(digits);
}

// Temporary and side files.

namespace {
// The names of the files a signal would leave unfinished, in fixed slots: the
// handler that removes them reads no structure that the run may be changing.
constexpr int kUnfinishedSlots = 64;
char gUnfinished[kUnfinishedSlots][kVdPathMax];

void keepUnfinished(const char* name) {
  for (char* slot : gUnfinished)
    if (!slot[0]) {
      copyPath(slot, name);
      return;
    }
}

void forgetUnfinished(const char* name) {
  for (char* slot : gUnfinished)
    if (slot[0] && strcmp(slot, name) == 0) slot[0] = 0;
}
}  // namespace

void VdRemoveUnfinishedFiles() {
  for (const char* slot : gUnfinished)
    if (slot[0]) unlink(slot);
  if (gTargetTemp[0]) unlink(gTargetTemp);
}

FILE* CreateTempFile(char* name) {
  const char* dir = VdTempDir[0] ? VdTempDir : "/tmp";
  size_t len = strlen(dir);
  char tmpl[kVdPathMax];
  int w = snprintf(tmpl, sizeof tmpl, "%s%svdtmpXXXXXX", dir, len && dir[len - 1] == '/' ? "" : "/");
  if (w < 0 || size_t(w) >= sizeof tmpl) return nullptr;
  HoldEndSignals hold;
  int fd = mkstemp(tmpl);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w+");
  if (!f) {
    close(fd);
    unlink(tmpl);
    return nullptr;
  }
  copyPath(name, tmpl);
  keepUnfinished(tmpl);
  return VdWorkFileBuffer(f);
}

void DeleteTempFile(FILE* file, const char* name) {
  if (file) VdCloseWorkFile(file);
  if (name && *name) {
    forgetUnfinished(name);
    remove(name);
  }
}

namespace {
// The buffers lent to work files, by their stream. A stream closed without
// VdCloseWorkFile keeps its place until its address comes back with a new
// stream, which shows that the old one is gone; a full table lends no more.
constexpr size_t kWorkBuffer = size_t(1) << 18;
struct LentBuffer {
  FILE* file = nullptr;
  char* buffer = nullptr;
};
LentBuffer gLent[16];
}  // namespace

FILE* VdWorkFileBuffer(FILE* file) {
  if (!file) return file;
  LentBuffer* free_ = nullptr;
  for (LentBuffer& l : gLent) {
    if (l.file == file) {  // an earlier stream at this address was closed
      std::free(l.buffer);
      l = {};
    }
    if (!l.file && !free_) free_ = &l;
  }
  if (!free_) return file;
  char* buffer = static_cast<char*>(std::malloc(kWorkBuffer));
  if (!buffer) return file;
  if (setvbuf(file, buffer, _IOFBF, kWorkBuffer) != 0) {
    std::free(buffer);
    return file;
  }
  *free_ = {file, buffer};
  return file;
}

int VdCloseWorkFile(FILE* file) {
  if (!file) return 0;
  int r = fclose(file);
  for (LentBuffer& l : gLent)
    if (l.file == file) {
      std::free(l.buffer);
      l = {};
    }
  return r;
}

int VdWorkFileFailed(int err) {
  VdNoteFileOfError(kWorkFileName, err ? err : EIO);
  return ReportError(VD_ERR_WRITE);
}

FILE* VdOpenRegular(const char* path, bool followLinks) {
  if (!path || !*path) return nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

FILE* VdFileOpen(char* name, const char* mode) {
  if (!name || !*name || !mode || !*mode) return nullptr;
  if (FILE* f = fopen(name, mode)) return f;
  char fixed[kVdPathMax];
  copyPath(fixed, name);
  std::replace(fixed, fixed + strlen(fixed), '\\', '/');
  char src[kVdPathMax];
  VdGetSourcePath(src);
  char tryName[kVdPathMax];
  auto attempt = [&](const char* dir, const char* file) -> FILE* {
    int w = snprintf(tryName, sizeof tryName, "%s%s", dir, file);
    if (w < 0 || size_t(w) >= sizeof tryName) return nullptr;
    FILE* f = fopen(tryName, mode);
    if (f) copyPath(name, tryName);
    return f;
  };
  if (FILE* f = attempt(fixed[0] == '/' ? "" : src, fixed)) return f;
  const char* slash = strrchr(fixed, '/');
  return attempt(src, slash ? slash + 1 : fixed);
}

void VdGetTargetPath(char* path) { GetPathFileName(path, OutFileName); if (!strchr(path, '/')) path[0] = 0; }

void VdGetSourcePath(char* path) {
  GetPathFileName(path, InFileName);
  if (!strchr(path, '/')) path[0] = 0;
  if (!path[0]) {
    strcpy(path, "./");
  } else {
    size_t len = strlen(path);
    if (path[len - 1] != '/' && len + 1 < kVdPathMax) strcat(path, "/");
  }
}

void GetBaseFileName(char* base, const char* path, size_t size) {
  if (size == 0) return;
  base[0] = 0;
  if (!path) return;
  const char* start = strrchr(path, '/');
  if (!start) start = strrchr(path, ':');
  start = start ? start + 1 : path;
  size_t len = strcspn(start, ".");
  len = std::min(len, size - 1);
  memcpy(base, start, len);
  base[len] = 0;
}

void GetPathFileName(char* dir, const char* path) {
  dir[0] = 0;
  if (!path) return;
  const char* end = strrchr(path, '/');
  if (!end) end = strrchr(path, ':');
  if (!end) return;
  size_t len = std::min(size_t(end - path + 1), kVdPathMax - 1);
  memcpy(dir, path, len);
  dir[len] = 0;
}

int GetSequencedFileName(const char* extension, char* name, int mode) {
  if (mode == 1) {
    gSeqCounter = 0;
    return 0;
  }
  if (mode == 2) return gSeqCounter;
  if (!extension) return 1;
  char dir[kVdPathMax], base[kVdPathMax];
  VdGetTargetPath(dir);
  GetBaseFileName(base, OutFileName, sizeof base);
  // A name a file has already (a user's, or an earlier run's) is passed over.
  for (;;) {
    ++gSeqCounter;
    int w = snprintf(name, kVdPathMax, "%s%s%03d.%s", dir, base, gSeqCounter, extension);
    if (w < 0 || size_t(w) >= kVdPathMax) {
      // A cut name would name another file: refuse it.
      name[0] = 0;
      ReportError(VD_ERR_OVERFLOW);
      return 1;
    }
    struct stat st;
    if (lstat(name, &st) != 0 && errno == ENOENT) return 0;
  }
}

void GetExtFileMsg(char* text, size_t size, int kind, const char* message) {
  static constexpr const char* kKinds[] = {
      "UNKNOWN FORMAT", "VECTOR", "SUN RASTER", "3D VECTOR", "2D VECTOR", "UNKNOWN FORMAT",
      "UNKNOWN FORMAT", "UNKNOWN FORMAT", "UNKNOWN FORMAT", "EPSI", "UNKNOWN FORMAT",
      "UNKNOWN FORMAT", "PCX", "XWD", "TIFF", "WPG", "WMF", "PICT", "OLE", "CGM", "GIF",
      "HPLG", "DXF", "GEM", "DIB"};
  if (size == 0) return;
  if (kind < 0 || kind >= int(std::size(kKinds)))
    snprintf(text, size, "UNKNOWN FORMAT!");
  else
    snprintf(text, size, "%s: %s", kKinds[kind], message ? message : "");
}

void initVdLinkProps(VdLinkProps* record, const char* name, int kind) {
  record->kind = kind >= 0 && kind <= 37 ? kind : 0;
  for (int32_t& f : record->fields) f = 0;
  copyPath(record->name, name);
}

// Numbers and helpers.

void VdPutULong(FILE* file, unsigned long value, int, int order) { VdPutUInt(file, value, 4, order); }

void VdPutUInt(FILE* file, unsigned long value, int count, int order) {
  count = std::clamp(count, 2, 4);
  for (int i = 0; i < count; i++) {
    int shift = order == 1 ? 8 * (count - 1 - i) : 8 * i;
    putFileByte(file, int((value >> shift) & 0xFF));
  }
}

int VdBinarySearch(const char* key, const char* const* strings, int count) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = strncmp(key, strings[mid], 1024);
    if (c == 0) return mid;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

long VdABS(long value) { return value < 0 ? -value : value; }

namespace {
// White space as the C locale's isspace tells it (a space, or a tab up to a
// carriage return), without a call a byte.
inline bool cWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

unsigned long GetULong() {
  unsigned long v = 0;
  for (int c; (c = peekIn()) >= 0;) {
    if (cWhite(c)) {
      GetIn();
    } else if (isdigit(c)) {
      v = v * 10 + unsigned(c - '0');
      GetIn();
    } else {
      break;
    }
  }
  return v;
}

long GetInteger() { return static_cast<long>(GetULong()); }

double VdNumberValue(const char* text) {
  // A sign, at most 15 digits and a point are worked out directly.
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + uint64_t(*p - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return strtod(text, nullptr);
    }
  }
  if (count == 0 || count > 15) return strtod(text, nullptr);
  return VdDecimalValue(digits, decimals > 0 ? decimals : 0, negative);
}

double GetDouble() {
  SkipWhite();
  char text[20];
  size_t n = 0;
  for (int c; n < 19 && (c = peekIn()) >= 0 && (isdigit(c) || c == '.' || c == '-');) {
    text[n++] = char(c);
    GetIn();
  }
  text[n] = 0;
  return n ? VdNumberValue(text) : 0.0;
}

void SkipWhite() {
  while (cWhite(peekIn())) GetIn();
}

uint8_t* VdReallocU8(uint8_t* data, size_t used, size_t size, uint8_t* flags, FILE** spill) {
  if (*flags & 2) {
    *flags |= 1;
    return nullptr;
  }
  used = std::min(used, size);
  if (uint8_t* block = static_cast<uint8_t*>(calloc(size ? size : 1, 1))) {
    if (data) memcpy(block, data, used);
    free(data);
    *flags |= 1;
    return block;
  }
  if (data && size <= used) return data;  // a smaller request keeps the old block
  // Memory is short: park the data in an anonymous file so that the old block can
  // go, then try once more.
  FILE* f = tmpfile();
  if (!f) return nullptr;
  if (data && fwrite(data, 1, used, f) != used) {
    fclose(f);
    return nullptr;
  }
  free(data);
  *flags |= 1;
  if (uint8_t* block = static_cast<uint8_t*>(calloc(size ? size : 1, 1))) {
    rewind(f);
    size_t got = fread(block, 1, used, f);
    fclose(f);
    if (got != used) ReportError(VD_ERR_READ);
    return block;
  }
  *flags |= 2;
  *spill = f;
  return nullptr;
}

// The reader support library's build.
namespace vdrl {
int GetIn() { return getInT<ReaderBuild>(); }
int Iseek(long position) { return iseekT<ReaderBuild>(position); }
void InitOutBuf(long wrap) { initOutBufT<ReaderBuild>(wrap); }
void PutInt(int value) { putNumberT<ReaderBuild>(unsigned(value), 2); }
void PutLong(long value) { putNumberT<ReaderBuild>(static_cast<unsigned long>(value), 4); }
}  // namespace vdrl

bool VdWriteSunHeader(FILE* file, uint32_t width, uint32_t height, uint32_t depth, uint32_t length, uint32_t type,
                      uint32_t mapType, uint32_t mapLength) {
  uint8_t head[32];
  const uint32_t v[8] = {0x59A66A95u, width, height, depth, length, type, mapType, mapLength};
  for (int k = 0; k < 8; k++)
    for (int b = 0; b < 4; b++) head[4 * k + b] = uint8_t(v[k] >> (24 - 8 * b));
  return file && fwrite(head, 1, sizeof head, file) == sizeof head;
}

namespace {
// The numbers a kind of side file already has in a directory, found by one read
// of the directory when the run first makes one there: the numbers in use are
// passed over without an attempt to create each, so that the side files of many
// earlier runs cost nothing.
struct SideNumbers {
  std::string dir, stem;
  std::vector<int> taken;  // sorted
};
std::vector<SideNumbers> gSideNumbers;

const std::vector<int>& sideNumbersTaken(const char* dir, const char* stem) {
  for (const SideNumbers& s : gSideNumbers)
    if (s.dir == dir && s.stem == stem) return s.taken;
  SideNumbers s{dir, stem, {}};
  const size_t n = strlen(stem);
  if (DIR* d = opendir(*dir ? dir : ".")) {
    while (const dirent* e = readdir(d)) {
      const char* digits = e->d_name + n;
      if (strncmp(e->d_name, stem, n) != 0 || digits[0] != '.' || !isdigit(uint8_t(digits[1]))) continue;
      char* end = nullptr;
      long v = strtol(digits + 1, &end, 10);
      if (*end == 0 && v > 0 && v < (1L << 30)) s.taken.push_back(int(v));
    }
    closedir(d);
  }
  std::sort(s.taken.begin(), s.taken.end());
  gSideNumbers.push_back(std::move(s));
  return gSideNumbers.back().taken;
}
}  // namespace

void VdForgetSideNumbers() { gSideNumbers.clear(); }

namespace {
// The files the run made (VdCreateNewFile), by name, device and inode: only a file
// the name still reaches is removed, never one that took its place.
struct NewFile {
  std::string name;
  dev_t dev;
  ino_t ino;
};
std::vector<NewFile> gNewFiles;
// The side files moved (VdMoveSideFile): the old name, and the new one as a NewFile.
std::vector<std::pair<std::string, NewFile>> gMovedFiles;
std::vector<std::string> gConsumed;  // VdConsumeSideFile

// A file made exclusively: the descriptor, or -1 with errno. O_EXCL refuses any
// name that is there, a dangling link too, so nothing of the user's is followed;
// the run's target and source are taken too, the target while its new content
// waits beside it (it would take the side file's place when the run ends).
int createNew(const char* name) {
  if (VdNameTaken(name)) {
    errno = EEXIST;
    return -1;
  }
  return open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

FILE* adoptNew(const char* name, int fd) {
  struct stat st;
  FILE* f = fstat(fd, &st) == 0 ? fdopen(fd, "w+") : nullptr;
  if (!f) {
    const int err = errno;
    close(fd);
    unlink(name);
    errno = err;
    return nullptr;
  }
  gNewFiles.push_back({name, st.st_dev, st.st_ino});
  keepUnfinished(name);
  return f;
}
}  // namespace

bool VdNameTaken(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0 || KvSameTarget(name, OutFileName) || KvSameTarget(name, InFileName);
}

FILE* VdCreateNewFile(const char* name) {
  FILE* f = nullptr;
  if (name && *name) {
    HoldEndSignals hold;
    const int fd = createNew(name);
    if (fd >= 0) f = adoptNew(name, fd);
  } else {
    errno = ENOENT;
  }
  if (!f) {
    const int err = errno;
    VdNoteFileOfError(name ? name : "", err);
    errno = err;
  }
  return f;
}

void VdForgetNewFile(const char* name) {
  if (!name) gMovedFiles.clear(), gConsumed.clear();
  for (auto it = gNewFiles.begin(); it != gNewFiles.end();)
    if (!name || it->name == name) {
      forgetUnfinished(it->name.c_str());
      it = gNewFiles.erase(it);
    } else {
      ++it;
    }
}

void VdDropNewFile(const char* name, int err, int code) {
  if (err) {
    VdNoteFileOfError(name, err);
    ReportError(code);
  }
  unlink(name);
  VdForgetNewFile(name);
}

void VdKeepNewFile(const char* name) {
  struct stat st;
  if (!name || !*name || lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return;
  gNewFiles.push_back({name, st.st_dev, st.st_ino});
  keepUnfinished(name);
}

bool VdMoveSideFile(const char* from, const char* to) {
  // A link fails on a name that is there: nothing is replaced.
  if (link(from, to) != 0) return false;
  struct stat st;
  if (lstat(to, &st) == 0) gMovedFiles.push_back({from, {to, st.st_dev, st.st_ino}});
  unlink(from);
  return true;
}

void VdRemoveNewFiles() {
  for (auto it = gMovedFiles.rbegin(); it != gMovedFiles.rend(); ++it) {
    const NewFile& f = it->second;
    struct stat st;
    if (lstat(f.name.c_str(), &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino &&
        link(f.name.c_str(), it->first.c_str()) == 0)
      unlink(f.name.c_str());
  }
  gMovedFiles.clear();
  for (const NewFile& f : gNewFiles) {
    struct stat st;
    if (lstat(f.name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == f.dev && st.st_ino == f.ino)
      unlink(f.name.c_str());
    forgetUnfinished(f.name.c_str());
  }
  gNewFiles.clear();
}

bool VdTargetWritten() { return gTargetWritten; }

void VdConsumeSideFile(const char* path) {
  if (Kw4IsChainSideFile(path)) VdRemoveAtEnd(path);
}

void VdRemoveAtEnd(const char* path) {
  if (path && *path && std::find(gConsumed.begin(), gConsumed.end(), path) == gConsumed.end())
    gConsumed.push_back(path);
}

void VdRemoveConsumedSideFiles() {
  for (const std::string& path : gConsumed) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  gConsumed.clear();
}

FILE* VdCreateSideFile(const char* dir, const char* stem, int* counter, char* name, size_t size) {
  int start = *counter;
  const std::vector<int>& taken = sideNumbersTaken(dir, stem);
  for (int tries = 0; tries < 1000; ++tries) {
    ++*counter;
    while (std::binary_search(taken.begin(), taken.end(), *counter)) ++*counter;
    int n = snprintf(name, size, "%s%s.%d", dir, stem, *counter);
    if (n < 0 || size_t(n) >= size) break;
    HoldEndSignals hold;
    const int fd = createNew(name);
    if (fd >= 0) {
      if (FILE* f = adoptNew(name, fd)) return f;
      break;
    }
    // A file of that name that exists already is left alone: the next number.
    if (errno != EEXIST) break;
  }
  // The run's error (3), about this file, with the system's reason: a picture
  // that has no file is not left out in silence.
  const int err = errno;
  VdNoteFileOfError(size ? name : "", err);
  ReportError(VD_ERR_OPEN_DST);
  *counter = start;
  if (size) name[0] = 0;
  errno = err;
  return nullptr;
}

// A picture side file of the chain: "vdepsi.N" or "vdimage.N" in the target's
// directory. Nothing else is deleted, whatever a record names.
bool Kw4IsChainSideFile(const char* path) {
  if (!path || !path[0]) return false;
  char dir[kVdPathMax];
  VdGetTargetPath(dir);
  size_t n = strlen(dir);
  if (strncmp(path, dir, n) != 0) return false;
  const char* base = path + n;
  if (strchr(base, '/')) return false;
  const char* digits = nullptr;
  if (strncmp(base, "vdepsi.", 7) == 0) digits = base + 7;
  else if (strncmp(base, "vdimage.", 8) == 0) digits = base + 8;
  if (!digits || !*digits) return false;
  for (const char* d = digits; *d; ++d)
    if (*d < '0' || *d > '9') return false;
  return true;
}
