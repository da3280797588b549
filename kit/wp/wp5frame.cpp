// The WordPerfect 5 writer's file frame: the three output streams and their byte
// primitives, the file header and packet index blocks of the prefix, the joining
// of the streams into the target, unit conversions and the saved-state stack.
#include <cerrno>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"

namespace {

// The temporary file that the selected stream writes into, or null.
FILE* selectedFile() {
  // Stream 0 goes through PutOut and has no file here, so callers must handle it before taking
  // null as a failure.
  if (g5.OutToTemp == 1) return g5.TempFile;
  if (g5.OutToTemp == 2) return g5.WpfFile;
  if (g5.OutToTemp == 3) return gr5.captureFile;
  return nullptr;
}

void writeFailed() { ReportError(VD_ERR_WRITE); }

// Writes bytes at the current position of the header stream file; a short write
// sets error 5, replacing any code set before.
void headerWrite(const uint8_t* bytes, size_t n) {
  if (!g5.WpfFile || fwrite(bytes, 1, n, g5.WpfFile) != n) ErrType = VD_ERR_WRITE;
}

}  // namespace

void PutOutCh(int c) {
  switch (g5.OutToTemp) {
    case 0:
      PutOut(c);
      break;
    case 1:
    case 2:
    case 3: {
      FILE* f = selectedFile();
      if (!f || putc_unlocked(c, f) == EOF) writeFailed();
      break;
    }
    default:
      // Any other selector discards the byte and leaves lastChar and Column as they were.
      return;
  }
  g5.StateCurr.lastChar = uint8_t(c);
  g5.Column++;
}

// Low byte first: 0x1234 goes out as 34 12.
void PutOutShort(int v) {
  PutOutCh(v & 0xFF);
  PutOutCh((v >> 8) & 0xFF);
}

void PutOutZeros(int count) {
  for (int i = 0; i < count; i++) PutOutCh(0);
}

void PutOutBlock(int count, const uint8_t* bytes) {
  if (g5.OutToTemp < 0 || g5.OutToTemp > 3 || count <= 0) return;
  if (g5.OutToTemp == 0) {
    PutOutBytes(bytes, size_t(count));
  } else {
    FILE* f = selectedFile();
    if (!f || fwrite(bytes, 1, size_t(count), f) != size_t(count)) writeFailed();
  }
  // Leaves the same state as sending the bytes singly through PutOutCh.
  g5.StateCurr.lastChar = bytes[count - 1];
  g5.Column += count;
}

void PutOutString(const char* s) {
  size_t n = strlen(s);
  if (n) PutOutBlock(int(n), reinterpret_cast<const uint8_t*>(s));
}

void PutWp5Short(uint8_t* buffer, int v) {
  buffer[0] = uint8_t(v & 0xFF);
  buffer[1] = uint8_t((v >> 8) & 0xFF);
}

void PutWp5Long(uint8_t* buffer, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; i++) buffer[i] = uint8_t((u >> (8 * i)) & 0xFF);
}

unsigned GetWp5Short(const uint8_t* buffer) { return unsigned(buffer[0]) | unsigned(buffer[1]) << 8; }

void PutWp5Header() {
  g5.WpfFile = tmpfile();
  if (!g5.WpfFile) {
    ReportError(VD_ERR_OPEN_DST);
    return;
  }
  // Must precede PutWp5Head, which writes the array as it stands.
  if (g5.ProgVer == 51) g5.WpfHead[11] = 1;
  PutWp5Head();
  PutWp5Index();
  headerWrite(g5.WpfHDef, sizeof g5.WpfHDef);
}

void PutWp5Head() { headerWrite(g5.WpfHead, sizeof g5.WpfHead); }

void PutWp5Index() {
  if (!g5.WpfFile || fseek(g5.WpfFile, g5.CurrIndexPos, SEEK_SET) != 0) {
    ErrType = VD_ERR_WRITE;
    return;
  }
  headerWrite(g5.WpfHIdx, sizeof g5.WpfHIdx);
}

// A block is 50 bytes: a 10-byte head, then four entries of type (2), length (4) and position (4).
// An entry's length is known only when the next packet starts, so each call first completes the
// entry before it. With LastPackPos 200 and HeaderLen 260, the earlier entry gets length 60 and
// the new one position 260.
void WriteIndex(int type) {
  uint8_t* idx = g5.WpfHIdx;
  if (g5.NextWpfIndex >= 5) {
    // The full block gets the position of its successor and is written back before the array is
    // reused.
    PutWp5Long(idx + 6, g5.HeaderLen);
    PutWp5Long(idx + 40 + 2, g5.HeaderLen - g5.LastPackPos);
    PutWp5Index();
    memset(idx + 6, 0, 44);
    g5.CurrIndexPos = g5.HeaderLen;
    // Writing the empty block now reserves its 50 bytes, so the next packet lands behind it;
    // PutWp5Index rewrites it in place later.
    PutWp5Index();
    g5.HeaderLen += 50;
    g5.NextWpfIndex = 1;
  } else if (g5.NextWpfIndex > 1) {
    PutWp5Long(idx + 10 * (g5.NextWpfIndex - 1) + 2, g5.HeaderLen - g5.LastPackPos);
  }
  uint8_t* e = idx + 10 * g5.NextWpfIndex;
  PutWp5Short(e, type);
  // UpdateWp5Header adds this entry last, so no later call would fill in its length.
  if (type == 8) e[2] = 2;
  PutWp5Long(e + 6, g5.HeaderLen);
  g5.LastPackPos = g5.HeaderLen;
  g5.NextWpfIndex++;
}

void CopyStreamToOut(FILE* file) {
  // The seek also makes the switch from writing to reading that stdio requires.
  if (!file || fseek(file, 0, SEEK_SET) != 0) {
    if (file) VdWorkFileFailed(errno);
    else ReportError(VD_ERR_WRITE);
    return;
  }
  uint8_t buf[16384];
  while (ErrType == 0) {
    size_t n = fread(buf, 1, sizeof buf, file);
    if (n == 0) break;
    PutOutBytes(buf, n);
  }
  // fread returns 0 at the end and on failure alike; only ferror tells them apart.
  if (ferror(file)) VdWorkFileFailed(errno);
}

void UpdateWp5Header() {
  if (g5.HeaderLen != 74) {
    WriteIndex(8);
    PutWp5Index();
  }
  // The graphics packet follows the copied header stream, so the length stored in the head must
  // already include it.
  g5.HeaderLen += g5.GraphicSize;
  if (g5.HeaderLen != 76 && g5.WpfFile) {
    PutWp5Long(g5.WpfHead + 4, g5.HeaderLen);
    rewind(g5.WpfFile);
    PutWp5Head();
  }
  CopyStreamToOut(g5.WpfFile);
}

int32_t SetWpuValue(int unit) {
  // The 16-bit field is signed: 0xFFFF means -1.
  int32_t v = int16_t(IControl);
  int64_t m = v < 0 ? -int64_t(v) : v;
  int64_t r;
  switch (unit) {
    case 0:
    case 9:
      return int32_t(int64_t(BControl) * g5.StateCurr.charPosWidth);
    case 1:
      return v * 2;
    case 2:
      // Works on the magnitude so that halves round away from zero: 1000 gives 1200, and -3 gives
      // -4.
      r = (12 * m + 5) / 10;
      break;
    case 7:
      r = (10 * m + 6) / 12;
      break;
    case 12:
      return v;
    default:
      return 0;
  }
  return int32_t(v < 0 ? -r : r);
}

namespace {
int32_t thousandthsToWpu(int64_t v) { return int32_t((12 * v + 5) / 10); }
}  // namespace

int32_t GetIval() { return thousandthsToWpu(int16_t(IControl)); }

void GetXYval(int32_t* x, int32_t* y) {
  *x = thousandthsToWpu(LControl);
  *y = thousandthsToWpu(YControl);
}

void SaveState() {
  // Counted even beyond the limit, where nothing is stored or reset, so that each RestoreState
  // still pairs with its SaveState.
  g5.StatesSaved++;
  if (g5.StatesSaved > kWp5MaxStates) return;
  Wp5State& s = g5.StateCurr;
  s.document = g5.Document;
  s.pageCurr = g5.PageCurr;
  s.pagePend = g5.PagePend;
  s.formatCurr = g5.FormatCurr;
  s.formatPend = g5.FormatPend;
  s.fontCurr = g5.FontCurr;
  s.fontPend = g5.FontPend;
  g5.StateList[g5.StatesSaved - 1] = s;
  g5.PageCurr = g5.PagePend = PageDefault;
  g5.FontCurr = g5.FontPend = FontDefault;
  g5.FormatCurr = g5.FormatPend = FormatDefault;
}

void RestoreState() {
  if (g5.StatesSaved == 0) return;
  g5.StatesSaved--;
  // This level was too deep to have been stored; the current state stays in force.
  if (g5.StatesSaved >= kWp5MaxStates) return;
  Wp5State& s = g5.StateCurr;
  s = g5.StateList[g5.StatesSaved];
  g5.Document = s.document;
  g5.PageCurr = s.pageCurr;
  g5.PagePend = s.pagePend;
  g5.FormatCurr = s.formatCurr;
  g5.FormatPend = s.formatPend;
  g5.FontCurr = s.fontCurr;
  g5.FontPend = s.fontPend;
}

long BodyTell() {
  long p = g5.TempFile ? ftell(g5.TempFile) : -1;
  return p;
}

int BodySeek(long position) { return g5.TempFile ? fseek(g5.TempFile, position, SEEK_SET) : -1; }

// Overwrites one byte already written, then returns to the old position so that output continues
// there; lastChar and Column don't change. Does nothing for stream 0.
void PatchStream(long position, int byte) {
  FILE* f = selectedFile();
  if (!f) return;
  long here = ftell(f);
  if (here < 0 || fseek(f, position, SEEK_SET) != 0 || putc_unlocked(byte, f) == EOF ||
      fseek(f, here, SEEK_SET) != 0)
    writeFailed();
}
