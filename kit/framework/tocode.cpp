// tocode: the output module that lists an intermediate stream as readable text:
// the words of the document, one line per record with its name and value, and
// markers for the special text bytes. The tool for seeing what an input module
// produced; it streams its source, so any size lists in the same memory.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"
#include "vif.h"
#include "vifrec.h"

namespace {

constexpr int kLineWidth = 78;  // columns of a listing line
constexpr int kWordMax = 80;    // a word this long is written without waiting for its end
constexpr char kHex[] = "0123456789abcdef";

int gColumn = 0;
char gWord[kWordMax + 1];  // room for the blank that follows a word
int gWordLen = 0;

void putChar(char c) {
  PutOut(static_cast<unsigned char>(c));
  gColumn = c == '\n' ? 0 : gColumn + 1;
}

void newLine() { putChar('\n'); }

// Starts a new line unless the current one is empty.
void endLine() {
  if (gColumn > 0) newLine();
}

// Text without line feeds (a word, a marker).
void putPlain(const char* text, size_t len) {
  PutOutBytes(text, len);
  gColumn += int(len);
}

void putText(const char* text, size_t len) {
  PutOutBytes(text, len);
  const void* nl = memrchr(text, '\n', len);
  gColumn = nl ? int(text + len - static_cast<const char*>(nl) - 1) : gColumn + int(len);
}

// Writes the pending word: pieces longer than a line go out as lines of their own
// and the rest stays pending when `partial`; otherwise the word moves to a new
// line when it does not fit, and a blank follows when asked for.
void writeWord(bool blank, bool partial = false) {
  if (!partial && gWordLen <= kLineWidth) {  // the common case: one piece, the blank with it
    if (gColumn + gWordLen > kLineWidth) newLine();
    int n = gWordLen;
    if (blank) gWord[n++] = ' ';
    putPlain(gWord, size_t(n));
    gWordLen = 0;
    return;
  }
  int at = 0;
  while (gWordLen - at > kLineWidth) {
    endLine();
    putPlain(gWord + at, kLineWidth);
    newLine();
    at += kLineWidth;
  }
  if (partial) {
    memmove(gWord, gWord + at, size_t(gWordLen - at));
    gWordLen -= at;
    return;
  }
  if (gColumn + (gWordLen - at) > kLineWidth) newLine();
  putPlain(gWord + at, size_t(gWordLen - at));
  gWordLen = 0;
  if (blank) putChar(' ');
}

void addToWord(char c) {
  if (gWordLen == kWordMax) writeWord(false, true);
  gWord[gWordLen++] = c;
}

// The rest of a word straight from the input buffer, as GetIn would hand its
// bytes out one by one (the stream's text is mostly words).
void takeWordBytes() {
  if (Done || ErrType || IRead < 0) return;
  long at = IRead;
  const long limit = ILimit;
  int len = gWordLen;
  while (at < limit) {
    uint8_t b = InBuf[at];
    if (b < 0x21 || b > 0x7E) break;
    ++at;
    if (len == kWordMax) {
      gWordLen = len;
      writeWord(false, true);
      len = gWordLen;
      if (ErrType) {  // a failed write ends the listing after this byte, as in the main loop
        gWord[len++] = char(b);
        break;
      }
    }
    gWord[len++] = char(b);
  }
  gWordLen = len;
  IRead = at;
}

// The first position from `at` on, below `limit`, whose byte is no word byte
// (0x21 to 0x7E): eight bytes at a time. In each test the lowest marked byte is
// exact (a borrow or carry only moves upwards from a marked byte).
long wordEnd(long at, long limit) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
    while (at + 8 <= limit) {
      uint64_t x;
      memcpy(&x, InBuf + at, 8);
      uint64_t stop = (((x - kOnes * 0x21) & ~x) | ((x + kOnes) | x)) & kHigh;
      if (stop) return at + std::countr_zero(stop) / 8;
      at += 8;
    }
  }
  while (at < limit && InBuf[at] >= 0x21 && InBuf[at] <= 0x7E) ++at;
  return at;
}

// Words and blanks straight from the input buffer to the output, as the main loop
// would list them one byte at a time: from the word whose first byte GetIn has just
// handed out (with no word pending) for as long as each word is followed by a blank
// in the buffer and fits on a line. The input stops at the first byte that takes
// another path; false when even the first word does.
bool takeWordsDirect() {
  if (Done || IRead < 1) return false;  // the source's last byte: GetIn left IRead on it
  long at = IRead - 1;
  const long limit = ILimit;
  bool any = false;
  while (ErrType == 0) {
    long e = wordEnd(at, limit);
    long len = e - at;
    if (e >= limit || InBuf[e] != ' ' || len > kLineWidth) break;
    if (gColumn + len > kLineWidth) newLine();
    // The word and its blank; a short one as one fixed-size copy, which may write
    // past the new end of the output buffer but not past the buffer.
    long n = len + 1;
    if (VdOutFits(n)) {
      if (n <= 16 && OWrite + 16 <= kVdBufSize && at + 16 <= kVdBufSize)
        memcpy(OutBuf + OWrite, InBuf + at, 16);
      else
        memcpy(OutBuf + OWrite, InBuf + at, size_t(n));
      OWrite += n;
    } else {
      PutOutBytes(InBuf + at, size_t(n));
    }
    gColumn += int(n);
    at = e + 1;
    IRead = at;
    any = true;
  }
  return any;
}

// Writes the pending word, if any, and ends its line. (With no word pending,
// writeWord could only start the new line that endLine starts.)
void endWordAndLine() {
  if (gWordLen > 0) writeWord(false);
  endLine();
}

// Ends the pending word and its line; `marker` opens the next word.
void breakWith(const char* marker) {
  endWordAndLine();
  // No word is pending now, and a marker is far shorter than kWordMax.
  size_t n = strlen(marker);
  memcpy(gWord, marker, n);
  gWordLen = int(n);
}

// A record's listing: continued on following lines when it passes the line's end.
void putRecordText(const char* text, size_t len) {
  while (len > 0) {
    if (gColumn == kLineWidth) newLine();
    // Up to the line's end, or to a line feed in the text, in one piece.
    size_t n = gColumn < kLineWidth ? std::min(len, size_t(kLineWidth - gColumn)) : len;
    if (const void* nl = memchr(text, '\n', n)) {
      n = size_t(static_cast<const char*>(nl) - text) + 1;
      PutOutBytes(text, n);
      gColumn = 0;
    } else {
      putPlain(text, n);
    }
    text += n;
    len -= n;
  }
}

// A record's listing, built in place: a record's string view holds at most 255
// characters, so every listing fits.
struct RecordText {
  char text[640];
  size_t n = 0;
  void add(const char* s, size_t len) {
    len = std::min(len, sizeof text - 1 - n);
    memcpy(text + n, s, len);
    n += len;
  }
  void add(const char* s) { add(s, strlen(s)); }
  void addNumber(long value) { n = size_t(std::to_chars(text + n, text + sizeof text - 1, value).ptr - text); }
  void addf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

void RecordText::addf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int w = vsnprintf(text + n, sizeof text - n, fmt, ap);
  va_end(ap);
  if (w > 0) n = std::min(n + size_t(w), sizeof text - 1);
}

bool extended() { return CCode1 == VIF_EXTENDED; }
int argLength() { return VifArgLength(); }
const uint8_t* args() { return Control + (extended() ? 3 : 2); }

// "{" and the record's name padded to 8 characters, or its code.
void head(RecordText& out) {
  int code = extended() ? CCode2 : CCode1;
  if (const char* name = VifCodeName(code, extended())) {
    size_t len = strlen(name);
    out.add("{", 1);
    out.add(name, len);
    if (len < 8) out.add("        ", 8 - len);
    return;
  }
  out.addf(extended() ? "{ExtCode %.2X" : "{Code    %.2X", unsigned(code));
}

// " = ", the number with `mark` before it, and "}".
void numberValue(RecordText& out, const char* mark, long value) {
  // Most records list this way: put together in place while there is room.
  size_t markLen = strlen(mark);
  if (out.n + 8 + markLen + 20 < sizeof out.text) {
    char* p = out.text + out.n;
    memcpy(p, " = ", 3);
    memcpy(p + 3, mark, markLen);
    p = std::to_chars(p + 3 + markLen, out.text + sizeof out.text - 1, value).ptr;
    *p++ = '}';
    out.n = size_t(p - out.text);
    return;
  }
  out.add(" = ");
  out.add(mark);
  out.addNumber(value);
  out.add("}", 1);
}

void quotedValue(RecordText& out) {
  out.add(" = \"", 4);
  out.add(SControl);
  out.add("\"}", 2);
}

void stringValue(RecordText& out) {
  int m = argLength();
  if (m == 0) return out.add(" = NULL}");
  if (m == 1 && (BControl < 0x21 || BControl > 0x7E)) return numberValue(out, "#", BControl);
  quotedValue(out);
}

void lengthValue(RecordText& out) {
  switch (argLength()) {
    case 0: return out.add(" = NONE}");
    case 1: return numberValue(out, "#", BControl);
    case 2: return numberValue(out, "", int16_t(IControl));
    case 4: return out.addf(" = %ldL}", long(LControl));
    case 8: return out.addf(" = X:%ld, Y:%ld}", long(LControl), long(YControl));
    default: return quotedValue(out);
  }
}

// Extended records listed with their value as a string.
bool extendedAsString() {
  int m = argLength();
  switch (CCode2) {
    case LINKFILE: return true;
    case TAGACTN:
    case TAGEACTN: return m > 1;
    case CFMTDEF:
    case CFMTCALL: return strlen(SControl) > 1 || uint8_t(SControl[0]) > 0x20;
    default: return false;
  }
}

// Ordinary records listed with their value as a string.
bool ordinaryAsString() {
  switch (CCode1) {
    case PROGSPEC: return strncmp(SControl, "BodyPage", 8) == 0;
    case FONTNAME: case X_REF: case HYPERTXT: case FRAMETYP:
    case TBLDEF: case TBLOBJ: case TBLROW: case TBLRULE: return argLength() > 1;
    case ANUMLPRE: case ANUMLSUF: case ANUMTAG: case ANUMBER: case ANUMDEF: case ANUMPRE:
    case ANUMSUF: case GRFILE: case DATABASE: case FILENAME: case FORMDEF: case FORMCALL:
      return true;
    default: return false;
  }
}

const char* colourTarget(uint32_t value) {
  switch ((value >> 24) & 0x3F) {
    case 0x01: return "FILL_";
    case 0x02: return "LINE_";
    case 0x04: return "TEXT_";
    case 0x08: return "BKRND";
    case 0x10: return "BK_LN";
    default: return "ERROR";
  }
}

// The listing of an ordinary record with a form of its own; false for the generic form.
bool specialForm(RecordText& out) {
  int m = argLength();
  const uint8_t* a = args();
  switch (CCode1) {
    // Whatever its argument, the record shows as what it means: a run starts.
    case VDUNICOD: out.add("{VDUNICOD = #1}"); return true;
    case COLMAP:
      if (m == 4) out.addf("{COLMAP   = #%d: R%2.2x, G%2.2x, B%2.2x}", a[0], a[1], a[2], a[3]);
      else if (m == 5) out.addf("{COLMAP   = #%d: C%2.2x, M%2.2x, Y%2.2x, K%2.2x}", a[0], a[1], a[2], a[3], a[4]);
      else return false;
      return true;
    case COLOR: {
      // Colours are frequent in text: put together by hand, as
      // "{COLOR    = %.5s index = %.3d}" and "{COLOR    = %.5s R%2.2x, G%2.2x, B%2.2x}".
      uint32_t v = uint32_t(LControl);
      out.add("{COLOR    = ");
      out.add(colourTarget(v), 5);
      if (v & VIFCOLOR_PALETTE) {
        unsigned index = v & 0xFF;
        char digits[3] = {char('0' + index / 100), char('0' + index / 10 % 10), char('0' + index % 10)};
        out.add(" index = ");
        out.add(digits, 3);
      } else {
        const char* names[3] = {" R", ", G", ", B"};
        for (int i = 0; i < 3; ++i) {
          unsigned b = (v >> (8 * i)) & 0xFF;
          char hex[2] = {kHex[b >> 4], kHex[b & 15]};
          out.add(names[i]);
          out.add(hex, 2);
        }
      }
      out.add("}", 1);
      return true;
    }
    case TABSPECL:
      if (m == 2) out.addf("{TABSPECL %c %d}", a[1], a[0]);
      else if (m == 3) out.addf("{TABSPECL %c %d}", a[2], int(IControl));
      else return false;
      return true;
    case MARKTYPE:
    case INDEXTOK:
      if (m <= 1) return false;
      out.addf("{%s = #%d: \"%s\"}", CCode1 == MARKTYPE ? "MARKTYPE" : "INDEXTOK", a[0], SControl + 1);
      return true;
    case MVERSION:
    case SPECIALC:
      if (m <= 1) return false;
      out.addf("{%s = \"%s\"}", CCode1 == MVERSION ? "MVERSION" : "SPECIALC", SControl);
      return true;
    case IPROGNUM:
      if (m < 1 || BControl >= kVifProgCount) return false;
      out.addf("{IPROGNUM = #%d: %s}", BControl, VifProgNames[BControl]);
      return true;
    default: return false;
  }
}

// Lists the characters of the open Unicode run, fifteen to a line, up to its 0000.
void listUnicodeRun() {
  endLine();
  int onLine = 0;
  bool first = true;
  for (;;) {
    long ch = VdReadUnicode();
    if (ch < 0) return;  // cut off: the error is recorded
    const char* sep = first ? "(" : gColumn == 0 ? "" : ",";
    first = false;
    // Four hexadecimal digits; written by hand, as a run may hold millions.
    char item[8];
    size_t n = strlen(sep);
    memcpy(item, sep, n);
    for (int shift = 12; shift >= 0; shift -= 4) item[n++] = kHex[(ch >> shift) & 0xF];
    if (ch == 0) item[n++] = ')';
    putRecordText(item, n);
    if (ch == 0) return;
    if (++onLine == 15) {
      putChar(',');
      newLine();
      onLine = 0;
    }
  }
}

// Lists the current record; false when it ends the listing.
bool listRecord(long position) {
  endWordAndLine();
  if (Display > 1) printf("File Position: %ld\n", position);
  if (!extended() && CCode1 == 0x1A) return false;
  RecordText out;
  if (extended() || !specialForm(out)) {
    head(out);
    if (extended() ? extendedAsString() : ordinaryAsString())
      stringValue(out);
    else
      lengthValue(out);
  }
  putRecordText(out.text, out.n);
  if (VdUnicodeIn) listUnicodeRun();
  newLine();
  return true;
}

// The marker that a special text byte puts at the start of the next word, or null.
const char* textMarker(int c) {
  switch (c) {
    case 0x01: return "{th$$$$$$}";
    case 0x02: return "{en$$$$$$}";
    case 0x03: return "{em$$$$$$}";
    case 0x04: return "{\"$$$$$$$}";
    case 0x0A: return "{LF$$$$$$}";
    case 0x0B: return "{en-$$$$$}";
    case 0x0C: return "{em-$$$$$}";
    case 0x0D: return "{CR$$$$$$}";
    case 0x1D: return "{S-$$$$$$}";
    case 0x1E: return "{U-$$$$$$}";
    case 0x1F: return "{SP$$$$$$}";
    default: return nullptr;
  }
}

}  // namespace

void InitTran() { TransType = 'O'; }

int ReadInput() {
  InitInBuf(1024);
  InitOutBuf(1024);
  // The listing of a source that gave any bytes shows where it goes wrong, so it is
  // kept when the stream fails later; a source that cannot be read leaves the target.
  if (ILast >= 0) VdKeepTargetOnSourceError();
  if (!VdStreamHeadOk()) {
    // A source of text is listed as its words, with the warning, and so is a stream
    // whose head is damaged or cut short (it begins with the stream's first byte);
    // one holding bytes no text has in its first block (a picture, a program) is no
    // stream, and leaves the target as it was.
    const bool streamHead = ILast >= 0 && InBuf[0] == kVifSignature[0];
    for (long k = 0; !streamHead && k <= ILast && k < 4096; ++k) {
      const unsigned char c = InBuf[k];
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F) return ReportError(VD_ERR_TYPE);
    }
    printf("tocode: WARNING: Bramble structure signature bad.\n");
  }
  RecordText banner;
  banner.addf("{Bramble Verdane Code File: %s}", OutFileName && *OutFileName ? OutFileName : "stdout");
  putText(banner.text, banner.n);
  newLine();
  newLine();
  UnicodeFlag(UNI_DELIVER);
  while (!Done && ErrType == 0) {
    long position = Display > 1 ? Itell() : 0;  // the records' positions are shown at level 2
    int c = GetIn();
    if (c == 0) {
      if (!VdReadRecord() || !listRecord(position)) break;
    } else if (c == 0x1A) {
      break;
    } else if (c == 0x20) {
      writeWord(true);
    } else if (c >= 0x21 && c <= 0x7E) {
      if (gWordLen > 0 || !takeWordsDirect()) {
        addToWord(char(c));
        takeWordBytes();
      }
    } else if (const char* marker = textMarker(c)) {
      breakWith(marker);
    } else {
      char byteMarker[24] = "{Char$$$$ = ";
      char* end = std::to_chars(byteMarker + 12, byteMarker + sizeof byteMarker - 2, unsigned(c)).ptr;
      end[0] = '}', end[1] = 0;
      breakWith(byteMarker);
    }
  }
  writeWord(false);
  endLine();
  if (ErrType) {
    // The listing up to the fault, then the fault: the run still fails.
    RecordText fault;
    const char* text = VdErrText(ErrType);
    fault.addf("{Bramble Code Error %d: %s}", ErrType, text ? text : "unknown type");
    putText(fault.text, fault.n);
  } else {
    putText("{Bramble Code Ends}", 19);
  }
  newLine();
  return ErrType;
}
