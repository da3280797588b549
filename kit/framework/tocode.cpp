// tocode: the output module that lists an intermediate stream as readable text:
// the words of the document, one line per record with its name and value, and
// markers for the special text bytes. The tool for seeing what an input module
// produced; it streams its source, so any size lists in the same memory.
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

int gColumn = 0;
char gWord[kWordMax];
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

void putText(const char* text, size_t len) {
  for (size_t i = 0; i < len; i++) putChar(text[i]);
}

// Writes the pending word: pieces longer than a line go out as lines of their own
// and the rest stays pending when `partial`; otherwise the word moves to a new
// line when it does not fit, and a blank follows when asked for.
void writeWord(bool blank, bool partial = false) {
  int at = 0;
  while (gWordLen - at > kLineWidth) {
    endLine();
    putText(gWord + at, kLineWidth);
    newLine();
    at += kLineWidth;
  }
  if (partial) {
    memmove(gWord, gWord + at, size_t(gWordLen - at));
    gWordLen -= at;
    return;
  }
  if (gColumn + (gWordLen - at) > kLineWidth) newLine();
  putText(gWord + at, size_t(gWordLen - at));
  gWordLen = 0;
  if (blank) putChar(' ');
}

void addToWord(char c) {
  if (gWordLen == kWordMax) writeWord(false, true);
  gWord[gWordLen++] = c;
}

// Ends the pending word and its line; `marker` opens the next word.
void breakWith(const char* marker) {
  writeWord(false);
  endLine();
  for (const char* p = marker; *p; p++) addToWord(*p);
}

// A record's listing: continued on following lines when it passes the line's end.
void putRecordText(const std::string& text) {
  for (char c : text) {
    if (gColumn == kLineWidth) newLine();
    putChar(c);
  }
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buf[640];  // a record's string view holds at most 255 characters
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

bool extended() { return CCode1 == VIF_EXTENDED; }
int argLength() { return VifArgLength(); }
const uint8_t* args() { return Control + (extended() ? 3 : 2); }

// "{" and the record's name padded to 8 characters, or its code.
std::string head() {
  int code = extended() ? CCode2 : CCode1;
  const char* name = VifCodeName(code, extended());
  if (name) return format("{%-8s", name);
  return format(extended() ? "{ExtCode %.2X" : "{Code    %.2X", unsigned(code));
}

std::string stringValue() {
  int m = argLength();
  if (m == 0) return " = NULL}";
  if (m == 1 && (BControl < 0x21 || BControl > 0x7E)) return format(" = #%d}", BControl);
  return format(" = \"%s\"}", SControl);
}

std::string lengthValue() {
  switch (argLength()) {
    case 0: return " = NONE}";
    case 1: return format(" = #%d}", BControl);
    case 2: return format(" = %d}", int(int16_t(IControl)));
    case 4: return format(" = %ldL}", long(LControl));
    case 8: return format(" = X:%ld, Y:%ld}", long(LControl), long(YControl));
    default: return format(" = \"%s\"}", SControl);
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

// The listing of an ordinary record with a form of its own, or "" for the generic form.
std::string specialForm() {
  int m = argLength();
  const uint8_t* a = args();
  switch (CCode1) {
    // Whatever its argument, the record shows as what it means: a run starts.
    case VDUNICOD: return "{VDUNICOD = #1}";
    case COLMAP:
      if (m == 4) return format("{COLMAP   = #%d: R%2.2x, G%2.2x, B%2.2x}", a[0], a[1], a[2], a[3]);
      if (m == 5)
        return format("{COLMAP   = #%d: C%2.2x, M%2.2x, Y%2.2x, K%2.2x}", a[0], a[1], a[2], a[3], a[4]);
      return "";
    case COLOR: {
      uint32_t v = uint32_t(LControl);
      if (v & VIFCOLOR_PALETTE) return format("{COLOR    = %.5s index = %.3d}", colourTarget(v), int(v & 0xFF));
      return format("{COLOR    = %.5s R%2.2x, G%2.2x, B%2.2x}", colourTarget(v), v & 0xFF, (v >> 8) & 0xFF,
                    (v >> 16) & 0xFF);
    }
    case TABSPECL:
      if (m == 2) return format("{TABSPECL %c %d}", a[1], a[0]);
      if (m == 3) return format("{TABSPECL %c %d}", a[2], int(IControl));
      return "";
    case MARKTYPE:
    case INDEXTOK:
      if (m > 1) return format("{%s = #%d: \"%s\"}", CCode1 == MARKTYPE ? "MARKTYPE" : "INDEXTOK", a[0], SControl + 1);
      return "";
    case MVERSION:
    case SPECIALC:
      if (m > 1) return format("{%s = \"%s\"}", CCode1 == MVERSION ? "MVERSION" : "SPECIALC", SControl);
      return "";
    case IPROGNUM:
      if (m >= 1 && BControl < kVifProgCount) return format("{IPROGNUM = #%d: %s}", BControl, VifProgNames[BControl]);
      return "";
    default: return "";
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
    static constexpr char kHex[] = "0123456789abcdef";
    char item[8];
    size_t n = strlen(sep);
    memcpy(item, sep, n);
    for (int shift = 12; shift >= 0; shift -= 4) item[n++] = kHex[(ch >> shift) & 0xF];
    if (ch == 0) item[n++] = ')';
    putRecordText(std::string(item, n));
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
  writeWord(false);
  endLine();
  if (Display > 1) printf("File Position: %ld\n", position);
  if (!extended() && CCode1 == 0x1A) return false;
  std::string text;
  if (extended())
    text = head() + (extendedAsString() ? stringValue() : lengthValue());
  else if (!(text = specialForm()).empty())
    ;
  else
    text = head() + (ordinaryAsString() ? stringValue() : lengthValue());
  putRecordText(text);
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
  if (!VdStreamHeadOk()) printf("tocode: WARNING: Bramble structure signature bad.\n");
  std::string banner = format("{Bramble Verdane Code File: %s}", OutFileName && *OutFileName ? OutFileName : "stdout");
  putText(banner.data(), banner.size());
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
      addToWord(char(c));
    } else if (const char* marker = textMarker(c)) {
      breakWith(marker);
    } else {
      breakWith(format("{Char$$$$ = %u}", unsigned(c)).c_str());
    }
  }
  writeWord(false);
  endLine();
  putText("{Bramble Code Ends}", 19);
  newLine();
  return ErrType;
}
