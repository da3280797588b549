// The record reader (GetControl and the group skippers), the Unicode-run layer of
// the reading side, and the record writers in the framework build and the reader
// support library's build (one template, two policies).
#include "vifrec.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

#include "vdchars.h"
#include "vdio.h"
#include "vdreader.h"

uint8_t Control[kVifControlSize];
uint8_t CCode1 = 0;
uint8_t CCode2 = 0;
uint8_t BControl = 0;
uint16_t IControl = 0;
int32_t LControl = 0;
int32_t YControl = 0;
const char* SControl = reinterpret_cast<const char*>(Control + 2);
int VdUnicodeIn = 0;
int VdUnicodeOut = 0;

namespace {

int gUniWord = 0;  // Unicode handling word
int controlUsed = kVifControlSize;  // bytes of Control that may be other than zero

int argStart() { return CCode1 == VIF_EXTENDED ? 3 : 2; }

// Source position of the next byte when it starts a record, else -1.
long nextRecordStart() { return VifPeekIn() == 0 ? Itell() : -1; }

bool sameCode(uint8_t code, bool extended) {
  bool ext = CCode1 == VIF_EXTENDED;
  return ext == extended && (ext ? CCode2 : CCode1) == code;
}

// Reads the next byte of a record; false (and nothing read) when the input ended.
bool recordByte(uint8_t& out) {
  if (Done) return false;
  out = uint8_t(GetIn());
  return true;
}

// Copies up to m bytes of a record straight out of the buffer (refilling when a
// record runs past it); a record cut off by the end of the source gives fewer.
int readArguments(uint8_t* dst, int m) {
  int got = 0;
  while (got < m && !Done) {
    if (IRead >= 0 && IRead <= ILast) {
      long chunk = std::min<long>(m - got, ILast - IRead + 1);
      memcpy(dst + got, InBuf + IRead, size_t(chunk));
      IRead += chunk;
      got += int(chunk);
    } else if (!IDone) {
      dst[got++] = uint8_t(GetIn());
    } else {
      break;
    }
  }
  // Nothing is left of the source behind the record: the input ends here. (Only
  // strictly beyond the last byte: a byte that follows the record is still text.)
  if (IDone && IRead > ILast) {
    IRead = std::max(ILast, 0L);
    Done = 1;
  }
  return got;
}

// The views of the record in Control whose m argument bytes begin at start.
// Control is zero behind the record, so that a view wider than the argument
// reads it zero-padded.
void setViews(int start, int m) {
  const KvByteReader c(Control, sizeof Control);
  BControl = m >= 1 ? c.u8At(size_t(start)) : 0;
  IControl = m >= 2 ? c.le16At(size_t(start)) : BControl;
  LControl = m >= 3 ? int32_t(c.le32At(size_t(start))) : m == 2 ? int32_t(int16_t(IControl)) : BControl;
  YControl = m >= 3 ? int32_t(c.le32At(size_t(start) + 4)) : 0;
  SControl = reinterpret_cast<const char*>(Control + start);
}

// The record writers of both builds.
// The run check is inline: nearly every record is written with no run open.
struct FrameWriter {
  static void closeRun() {
    if (VdUnicodeOut) VdStopUnicode();
  }
  static constexpr bool kEmptyStringHasNoArgument = false;
};
struct ReaderWriter {
  static void closeRun() {
    if (UnicodeStart) StopUnicode();
  }
  static constexpr bool kEmptyStringHasNoArgument = true;
};

template <class W>
struct Writer {
  // The record's head in front of its argument bytes, so that the whole record
  // goes to the buffer in one copy.
  static int head(uint8_t* rec, bool extended, int code, int n) {
    rec[0] = 0;
    if (extended) {
      rec[1] = VIF_EXTENDED;
      rec[2] = uint8_t(n + 1);
      rec[3] = uint8_t(code);
      return 4;
    }
    rec[1] = uint8_t(code);
    rec[2] = uint8_t(n);
    return 3;
  }
  static void raw(bool ext, int code, int n, const void* bytes) {
    n = std::clamp(n, 0, ext ? 254 : 255);
    uint8_t rec[4 + 255];
    int k = head(rec, ext, code, n);
    if (bytes)
      memcpy(rec + k, bytes, size_t(n));
    else
      memset(rec + k, 0, size_t(n));
    W::closeRun();
    PutOutBytes(rec, size_t(k + n));
  }
  static void number(bool ext, int code, unsigned long value, int width) {
    // The record is made in one word (its head, then the value low byte
    // first) and stored at once: bytes stored one by one and copied on as a
    // word would make the copy wait for each of them.
    int k = ext ? 4 : 3;
    uint64_t word = ext ? uint64_t(VIF_EXTENDED) << 8 | uint64_t(uint8_t(width + 1)) << 16 | uint64_t(uint8_t(code)) << 24
                        : uint64_t(uint8_t(code)) << 8 | uint64_t(uint8_t(width)) << 16;
    uint64_t mask = width >= 4 ? 0xFFFFFFFFu : (uint64_t(1) << (8 * width)) - 1;
    word |= (uint64_t(value) & mask) << (8 * k);
    uint8_t rec[8];
    if constexpr (std::endian::native == std::endian::little) {
      memcpy(rec, &word, 8);
    } else {
      for (int i = 0; i < 8; i++) rec[i] = uint8_t(word >> (8 * i));
    }
    W::closeRun();
    size_t n = size_t(k + width);
    // Where the buffer has room, the whole word is stored and the bytes past
    // the record are left for the next one to cover.
    if (VdOutFits(long(n)) && OWrite + 8 <= kVdBufSize) {
      memcpy(OutBuf + OWrite, rec, 8);
      OWrite += long(n);
    } else {
      PutOutBytesAtLimit(rec, n);
    }
  }
  static void xy(bool ext, int code, long x, long y) {
    W::closeRun();
    // Made in the output buffer itself where it has the room.
    uint8_t local[4 + 8];
    const size_t total = size_t((ext ? 4 : 3) + 8);
    uint8_t* inBuffer = VdOutRoom(total);
    uint8_t* rec = inBuffer ? inBuffer : local;
    uint8_t* b = rec + head(rec, ext, code, 8);
    if constexpr (std::endian::native == std::endian::little) {
      const uint32_t xy[2] = {uint32_t(x), uint32_t(y)};  // each low byte first
      memcpy(b, xy, 8);
    } else {
      for (int i = 0; i < 4; i++) {
        b[i] = uint8_t(static_cast<unsigned long>(x) >> (8 * i));
        b[4 + i] = uint8_t(static_cast<unsigned long>(y) >> (8 * i));
      }
    }
    if (!inBuffer) PutOutBytesAtLimit(local, total);
  }
  // A string: a one-character text carries a zero after it, an empty text is one
  // zero byte (or, in the reader build, no argument at all); lead >= 0 puts a byte
  // in front.
  [[gnu::always_inline]] static inline void string(bool ext, int code, int lead, const char* text) {
    string(ext, code, lead, text, text ? strlen(text) : 0);
  }
  // The same for a text of a known length (no zero byte inside).
  [[gnu::always_inline]] static inline void string(bool ext, int code, int lead, const char* text, size_t length) {
    int room = (ext ? 254 : 255) - (lead >= 0 ? 1 : 0);
    size_t len = std::min(length, size_t(room));
    int n = int(len) + (lead >= 0 ? 1 : 0);
    if (lead < 0 && len == 1) n++;
    if (len == 0 && !(lead < 0 && W::kEmptyStringHasNoArgument)) n++;
    W::closeRun();
    // Made in the output buffer itself where it has the room.
    uint8_t local[4 + 256];
    size_t total = size_t((ext ? 4 : 3) + n);
    uint8_t* inBuffer = VdOutRoom(total);
    uint8_t* rec = inBuffer ? inBuffer : local;
    int k = head(rec, ext, code, n);
    if (lead >= 0) rec[k++] = uint8_t(lead);
    if (len) memcpy(rec + k, text, len);
    k += int(len);
    if (lead < 0 && len == 1) rec[k++] = 0;
    if (len == 0 && !(lead < 0 && W::kEmptyStringHasNoArgument)) rec[k++] = 0;
    if (!inBuffer) PutOutBytesAtLimit(local, total);
  }
};

using FW = Writer<FrameWriter>;
using RW = Writer<ReaderWriter>;

}  // namespace

int VifArgLength() {
  int n = Control[1];
  return CCode1 == VIF_EXTENDED ? std::max(n - 1, 0) : n;
}

bool VifClipSide(int& side, int32_t& distance) {
  const KvByteReader arg(Control + argStart(), size_t(VifArgLength()));
  side = arg.u8AtOr(0, 0);
  if (!arg.fits(arg.size() >= 8 ? 4 : 1, 4)) {
    ReportError(VD_ERR_READ);
    return false;
  }
  distance = int32_t(arg.le32At(arg.size() >= 8 ? 4 : 1));
  return true;
}

bool VifIsZeroRecord() {
  const uint8_t* a = Control + argStart();
  int m = VifArgLength();
  return (m == 1 && a[0] == 0) || (m == 2 && a[0] == 0 && a[1] == 0);
}

bool VifGroupNests(uint8_t code, bool extended) {
  // Groups whose first zero record ends them, whatever they hold.
  static constexpr uint8_t kFlat[] = {HIDE_BLK, X_REF,   HYPERTXT, CALLOUT, TBLOBJ,
                                      TBLROW,   TBLCELL, TBLPROP,  FTNCONT, HOFCONT};
  static constexpr uint8_t kFlatExt[] = {CAPTION, WRAP};
  if (extended) return std::find(std::begin(kFlatExt), std::end(kFlatExt), code) == std::end(kFlatExt);
  return std::find(std::begin(kFlat), std::end(kFlat), code) == std::end(kFlat);
}

namespace {
// Clearing only what the previous record left behind (and the first argument
// byte, which a reader may set for a record of its own) keeps a short record
// from paying for the whole array.
void endRecord(int end) {
  int used = std::max(controlUsed, 3);
  if (used > end) memset(Control + end, 0, size_t(used - end));
  controlUsed = end;
}

// A reader that read ahead puts its current record back into Control, zero behind
// it, as it had saved it: the bytes in use are then that record's, which may reach
// further than those of the last record read. Checked before each record.
void notePutBackRecord() { controlUsed = std::max(controlUsed, 2 + Control[1]); }

// Takes the record at the reader's position (its code, length, the second code
// of an extended record, its argument bytes) into Control, zero behind it, sets
// the views and moves the reader past it; a Unicode run it opens is left to
// openRun, once the input's position is behind the record. False when the
// record runs past the reader's end: Control then holds the bytes there are,
// and the views read none.
bool takeRecord(KvByteReader& in) {
  const size_t at = in.tell();
  CCode1 = CCode2 = 0;
  int start = 2, m = 0;
  bool whole = true;
  try {
    CCode1 = in.u8();
    const int n = in.u8();
    if (CCode1 == VIF_EXTENDED && n > 0) {
      CCode2 = in.u8();
      start = 3;
    }
    m = n - (start - 2);
    in.skip(size_t(m));
  } catch (const KvByteError&) {
    whole = false;
    m = 0;
  }
  const size_t end = whole ? in.tell() - at : std::min(in.size() - at, size_t(2 + 255));
  // A short record goes over in one fixed copy of eight bytes where the reader
  // holds them; the bytes past the record are cleared with the rest.
  if (end <= 8 && in.fits(at, 8)) {
    memcpy(Control, in.bytesAt(at, 8), 8);
    controlUsed = std::max(controlUsed, 8);
  } else {
    memcpy(Control, in.bytesAt(at, end), end);
  }
  endRecord(int(end));
  setViews(start, m);
  return whole;
}

// After the reader has moved past a record: a Unicode run it opens is taken up.
void openRun(bool whole) {
  if (whole && CCode1 == VDUNICOD && Control[1] >= 1) PreProcessUC();
}
}  // namespace

void VifTakeRecord(const uint8_t* rec, size_t held) {
  notePutBackRecord();
  KvByteReader in(rec, held);
  openRun(takeRecord(in));
}

namespace {
// A record read byte by byte: one that is extended, reaches past the buffer's
// limit or may reach past the end of the source. Kept out of GetControl, whose
// way for a record held whole then saves and restores few registers.
[[gnu::noinline]] bool readRecordBytes() {
  const long start = Itell();
  uint8_t rec[2 + 255];
  size_t got = 0;
  if (recordByte(rec[0])) got = recordByte(rec[1]) ? 2 : 1;
  if (got == 2) got += size_t(readArguments(rec + 2, rec[1]));
  // Once the source is exhausted, the buffer ends where it does: a byte handed
  // out after that is none of the source's.
  if (Done) got = size_t(std::clamp(Bcount + ILast + 1 - start, 0L, long(got)));
  KvByteReader in(rec, got);
  return takeRecord(in);
}
}  // namespace

bool GetControl() {
  notePutBackRecord();
  // Nearly every record lies whole in the buffer: it is taken from there at once.
  bool whole;
  if (VifRecordHeld()) {
    KvByteReader in(InBuf, size_t(ILast + 1));
    in.seek(size_t(IRead));
    whole = takeRecord(in);
    IRead = long(in.tell());
  } else {
    whole = readRecordBytes();
  }
  openRun(whole);
  // A record the source ends inside is a damaged stream (error 4): no program
  // takes it, read from zeros, for a record of the document.
  if (!whole) ReportError(VD_ERR_READ);
  return whole;
}

long SkipControl() {
  int saved = gUniWord;
  gUniWord = 0;
  long result = Itell();
  if (VifIsZeroRecord()) {
    gUniWord = saved;
    return result;
  }
  bool ext = CCode1 == VIF_EXTENDED;
  uint8_t code = ext ? CCode2 : CCode1;
  bool nests = VifGroupNests(code, ext);
  while (!Done && ErrType == 0) {
    long at = nextRecordStart();
    if (GetIn() != 0) {
      VifPassText();
      continue;
    }
    result = at >= 0 ? at : Itell() - 1;
    GetControl();
    if (!sameCode(code, ext)) continue;
    if (VifIsZeroRecord()) break;
    if (nests) result = SkipControl();
  }
  gUniWord = saved;
  return result;
}

long SkipToCtrlArg(int code, int code2, long value, const char* text) {
  int saved = gUniWord;
  gUniWord = 0;
  long result = Itell();
  while (!Done && ErrType == 0) {
    long at = nextRecordStart();
    if (GetIn() != 0) {
      VifPassText();
      continue;
    }
    result = at >= 0 ? at : Itell() - 1;
    GetControl();
    bool match = code == VIF_EXTENDED ? CCode1 == VIF_EXTENDED && CCode2 == code2
                                      : CCode1 == code && CCode1 != VIF_EXTENDED;
    if (!match) continue;
    if (text && SControl[0] && strcmp(SControl, text) == 0) break;
    if (LControl == value) break;
  }
  gUniWord = saved;
  return result;
}

bool VifEndsTableHead(int code) {
  switch (code) {
    case TBLROW: case TBLCELL: case TBLHIGH: case TBLOBJ: case PARSTART: case FRAMETYP: case CELBREAK:
      return true;
    default:
      return false;
  }
}

int UnicodeFlag(int value) {
  if (!(value & UNI_QUERY)) gUniWord = value & 0xFFFF;
  return gUniWord;
}

void PreProcessUC() {
  VdUnicodeIn = 1;
  if (gUniWord == 0) {
    SkipUnicode();
    VdUnicodeIn = 0;
  }
}

// One character of an open run, or -1 when the input ended inside it.
static long readUnit() {
  uint8_t unit[2];
  if (!recordByte(unit[0]) || !recordByte(unit[1])) return -1;
  return KvByteReader(unit, sizeof unit).le16();
}

int SkipUnicode() {
  if (!VdUnicodeIn) return 0;
  int count = 0;
  long ch;
  while ((ch = readUnit()) > 0) count++;
  // A run the source ends inside loses its text: error 4, as when it is read.
  if (ch < 0) ReportError(VD_ERR_READ);
  VdUnicodeIn = 0;
  return count;
}

unsigned GetUnicode() {
  if (!VdUnicodeIn) return 0;
  long ch = readUnit();
  if (ch <= 0) {
    // A run the source ends inside (no 0000, or half a character) is a damaged
    // stream: error 4, so no writer turns it into a document reported as good.
    if (ch < 0) ReportError(VD_ERR_READ);
    VdUnicodeIn = 0;
    return 0;
  }
  if (gUniWord & UNI_NAMES) {
    BControl = 0;
    IControl = 0;
    const VdUniEntry& e = VdUniLookup(unsigned(ch));
    if (e.name && e.name[0]) {
      SControl = e.name;
    } else {
      SControl = "";
      BControl = e.byte;
    }
  }
  return unsigned(ch);
}

void PutControl(int code, int n, const void* bytes) { FW::raw(false, code, n, bytes); }
void VifPutNumber(int code, unsigned value, int width) { FW::number(false, code, value, width); }
void PutXYControl(int code, long x, long y) { FW::xy(false, code, x, y); }
void PutSControl(int code, const char* text) { FW::string(false, code, -1, text); }
void PutBSControl(int code, int value, const char* text) { FW::string(false, code, value & 0xFF, text); }
void PutXControl(int code2, int n, const void* bytes) { FW::raw(true, code2, n, bytes); }
void PutXBControl(int code2, int value) { FW::number(true, code2, unsigned(value), 1); }
void PutXIControl(int code2, int value) { FW::number(true, code2, unsigned(value), 2); }
void PutXLControl(int code2, long value) { FW::number(true, code2, static_cast<unsigned long>(value), 4); }
void PutXXYControl(int code2, long x, long y) { FW::xy(true, code2, x, y); }
void PutXSControl(int code2, const char* text) { FW::string(true, code2, -1, text); }
void PutXBSControl(int code2, int value, const char* text) { FW::string(true, code2, value & 0xFF, text); }

void VdStartUnicode() {
  if (VdUnicodeOut) return;
  PutBControl(VDUNICOD, 1);
  VdUnicodeOut = 1;
}

void VdStopUnicode() {
  if (!VdUnicodeOut) return;
  VdUnicodeOut = 0;
  PutOut(0);
  PutOut(0);
}

namespace vdrl {
void PutControl(int code, int n, const void* bytes) { RW::raw(false, code, n, bytes); }
void PutNumber(int code, unsigned value, int width) { RW::number(false, code, value, width); }
void PutXYControl(int code, long x, long y) { RW::xy(false, code, x, y); }
void PutSControl(int code, const char* text) { RW::string(false, code, -1, text); }
void PutSControl(int code, const char* text, size_t length) { RW::string(false, code, -1, text, length); }
void PutBSControl(int code, int value, const char* text) { RW::string(false, code, value & 0xFF, text); }
void PutExtBControl(int code2, int value) { RW::number(true, code2, unsigned(value), 1); }
void PutExtSControl(int code2, const char* text) { RW::string(true, code2, -1, text); }
void PutExtXYControl(int code2, long x, long y) { RW::xy(true, code2, x, y); }
}  // namespace vdrl

void PutThouUnits() {
  PutBControl(DEFUNITS, 2);
  PutBControl(FONTUNIT, 4);
  PutBControl(LINEUNIT, 7);
  PutBControl(PAGEUNIT, 2);
  PutBControl(TABSUNIT, 2);
  PutBControl(INDTUNIT, 2);
  PutSControl(MVERSION, kVdVersion);
}
