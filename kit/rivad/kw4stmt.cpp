// The statement writer of the Dedir-format writer: statements as "<", keyword,
// items and " >", lines folded before column 77 with a backslash and a blank, and
// the escaping of text characters (^ and two letters for control and 8-bit bytes,
// backslash before quote, backslash and newline). Also the seeded colour table.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "kw4.h"
#include "vdkit.h"

Kw4State kw;

const std::array<std::string_view, kKw4StmtCount> kwStatements = {
    "CE", "color", "column_break", "Corvex Dedir", "Globals", "end_document", "variable",
    "S_F", "E_F", "FV", "start_flow", "WP400", "end_flow", "start_footnote", "end_footnote",
    "S_G", "E_G", "graphics", "start_hdrftr", "end_hdrftr", "marker", "object",
    "page_break", "P", "picture", "RS", "section", "series", "start_eval_value",
    "end_eval_value", "style", "start_styles", "end_styles", "T", "start_vars", "V",
    "end_vars", "start_data", "start_data ascii", "start_data binary", "end_data", "",
};


uint8_t kw4Body[kKw4BodyMax];
size_t kw4BodyLen = 0;

void Kw4Flush() {
  if (kw4BodyLen == 0) return;
  FILE* f = Om_GetOutFile(KW_CH_BODY);
  if (!f || fwrite(kw4Body, 1, kw4BodyLen, f) != kw4BodyLen) ReportError(VD_ERR_WRITE);
  kw4BodyLen = 0;
}

void Kw4Reset() {
  kw = Kw4State{};
  kw4BodyLen = 0;
  Okw4ForgetFontItems();
}

void Kw4PutSlow(int byte) {
  if (kw.sink) {
    kw.sink(byte);
  } else if (om.channels.current == KW_CH_BODY) {
    kw4Body[kw4BodyLen++] = static_cast<uint8_t>(byte);
    om.lastOutChar = static_cast<uint8_t>(byte);
    if (kw4BodyLen == kKw4BodyMax) Kw4Flush();
  } else {
    Om_PutOutCh(byte);
  }
}

void Kw4PutRaw(std::string_view text) {
  for (char c : text) Kw4Put(static_cast<unsigned char>(c));
}


std::string Kw4Format(const char* format, ...) {
  char buf[1200];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

void Okw4Fail(const char* message) { CreateErrMsgFile(9, message, OutFileName); }

void Okw4WriteLineEnd(int count, int mode) {
  if (mode == 1) {
    if (!Kw4InGraphicText()) Kw4Put('\\');
    Kw4Put('\n');
    Kw4Put(' ');
    kw.lineIndex = 1;
    return;
  }
  for (int i = 0; i < count; ++i) Kw4Put('\n');
  kw.lineIndex = 0;
}

static void Continue(int needed) {
  if (kw.lineIndex + needed > kKw4LineMax) Okw4WriteLineEnd(1, 1);
}

void Okw4WriteKwCharSlow(int byte) {
  byte &= 0xFF;
  if (kw.inTextProps || kw.inParaProps || kw.inSectionProps) {
    Continue(1);
    Kw4Put(byte);
    ++kw.lineIndex;
    return;
  }
  if (byte == 0) return;
  if (byte >= 128 || (byte < 32 && byte != '\n')) {
    Continue(3);
    Kw4Put('^');
    Kw4Put('a' + (byte >> 4));
    Kw4Put('a' + (byte & 15));
    kw.lineIndex += 3;
    return;
  }
  Continue(1);
  if (byte == '"' || byte == '\\' || byte == '\n' || byte == '^') {
    Continue(2);
    Kw4Put(byte == '^' ? '^' : '\\');
    ++kw.lineIndex;
    if (byte == '\n') byte = 'n';
  }
  Kw4Put(byte);
  ++kw.lineIndex;
}

// The leading bytes of a property text up to a NUL that fit on the line and in
// the body's buffer, written as they are; the count.
static size_t putRawRun(const char* text, size_t length) {
  if (!Kw4BodyHasRoom()) return 0;
  size_t n = std::min({length, size_t(kKw4LineMax - kw.lineIndex), kKw4BodyMax - 1 - kw4BodyLen});
  if (const void* nul = memchr(text, 0, n)) n = size_t(static_cast<const char*>(nul) - text);
  if (n == 0) return 0;
  memcpy(kw4Body + kw4BodyLen, text, n);
  kw4BodyLen += n;
  kw.lineIndex += int(n);
  om.lastOutChar = static_cast<uint8_t>(text[n - 1]);
  return n;
}

void Okw4WriteKwString(const char* text, size_t length) {
  if (!text) return;
  // Inside a statement's properties bytes are written as they are, in text the
  // plain ones are: what fits on the line goes to the body's buffer at once, as
  // Okw4WriteKwChar would write it byte by byte, and the byte that stops it (a
  // line end, an escape, a full buffer, another channel) goes through
  // Okw4WriteKwChar.
  const bool raw = kw.inTextProps || kw.inParaProps || kw.inSectionProps;
  for (size_t i = 0; i < length && text[i];) {
    i += raw ? putRawRun(text + i, length - i)
             : Kw4PutPlainRun(reinterpret_cast<const uint8_t*>(text) + i, length - i);
    if (i < length && text[i]) Okw4WriteKwChar(static_cast<unsigned char>(text[i++]));
  }
}

void Okw4StartStmnt(int number) {
  if (number < 0 || number >= kKw4StmtCount) {
    Okw4Fail("Error: Corvex Command Unknown!\n");
    return;
  }
  Kw4Put('<');
  Kw4PutRaw(kwStatements[number]);
  kw.lineIndex = static_cast<int>(kwStatements[number].size()) + 1;
}

void Okw4AddToStmnt(int kind, const char* text, size_t length) {
  if (!text) return;
  // A property item that fits on the line and in the body's buffer goes there
  // at once, blank and all, as the byte-wise path below would put it.
  if (kind == 1) {
    size_t n = strnlen(text, length);
    if (n > 0 && Kw4ItemFitsInBody(n)) {
      kw4Body[kw4BodyLen] = ' ';
      memcpy(kw4Body + kw4BodyLen + 1, text, n);
      kw4BodyLen += n + 1;
      kw.lineIndex += int(n + 1);
      om.lastOutChar = static_cast<uint8_t>(text[n - 1]);
      return;
    }
  }
  Continue(2);
  Kw4Put(' ');
  ++kw.lineIndex;
  if (kind == 2) {
    Kw4Put('"');
    ++kw.lineIndex;
  }
  Okw4WriteKwString(text, length);
  if (kind == 2) {
    Kw4Put('"');
    ++kw.lineIndex;
  }
}

// An item's text is written up to its length or a NUL, whichever comes first.
void Okw4AddItem(std::string_view text) { Okw4AddToStmnt(1, text.data() ? text.data() : "", text.size()); }

void Okw4AddQuoted(std::string_view text) { Okw4AddToStmnt(2, text.data() ? text.data() : "", text.size()); }

void Okw4EndStmnt() {
  if (!Kw4InGraphicText()) {
    if (kw.lineIndex + 2 <= kKw4LineMax + 1) Kw4Put(' ');
    Kw4Put('>');
  }
  Okw4WriteLineEnd(1, 2);
}

void Okw4WriteStmnt(int number) {
  Okw4StartStmnt(number);
  Okw4EndStmnt();
}

// ---- Colours ------------------------------------------------------------------

namespace {
struct NamedRgb {
  const char* name;
  uint8_t r, g, b;
};

// The writer's named palette, entries 0 to 47 of the document's colour table.
constexpr NamedRgb kwCmykDef[48] = {
    {"Transparent", 255, 255, 255}, {"Black", 0, 0, 0}, {"White", 255, 255, 255},
    {"Grey 95", 242, 242, 242}, {"Grey 87", 222, 222, 222}, {"Grey 75", 191, 191, 191},
    {"Grey 50", 127, 127, 127},
    {"Red", 255, 0, 0}, {"Red 95", 242, 0, 0}, {"Red 87", 222, 0, 0}, {"Red 75", 191, 0, 0},
    {"Red 50", 127, 0, 0},
    {"Green", 0, 255, 0}, {"Green 95", 0, 242, 0}, {"Green 87", 0, 222, 0},
    {"Green 75", 0, 191, 0}, {"Green 50", 0, 127, 0},
    {"Blue", 0, 0, 255}, {"Blue 95", 0, 0, 242}, {"Blue 87", 0, 0, 222}, {"Blue 75", 0, 0, 191},
    {"Blue 50", 0, 0, 127},
    {"Yellow", 255, 255, 0}, {"Yellow 95", 242, 242, 0}, {"Yellow 87", 222, 222, 0},
    {"Yellow 75", 191, 191, 0}, {"Yellow 50", 127, 127, 0},
    {"Magenta", 255, 0, 255}, {"Magenta 95", 242, 0, 242}, {"Magenta 87", 222, 0, 222},
    {"Magenta 75", 191, 0, 191}, {"Magenta 50", 127, 0, 127},
    {"Cyan", 0, 255, 255}, {"Cyan 95", 0, 242, 242}, {"Cyan 87", 0, 222, 222},
    {"Cyan 75", 0, 191, 191}, {"Cyan 50", 0, 127, 127},
    {"Tan", 255, 198, 124}, {"Clay", 198, 124, 124}, {"Brown", 195, 125, 5},
    {"Dark Brown", 130, 55, 0}, {"Olive", 100, 125, 0}, {"Light Orange", 255, 222, 0},
    {"Orange", 255, 165, 0}, {"Dark Orange", 255, 123, 0}, {"Light Purple", 224, 102, 255},
    {"Purple", 160, 32, 240}, {"Dark Purple", 186, 85, 211},
};

}  // namespace

// The manager has put its default map into the table before the writer starts:
// its entries other than black and white follow the writer's palette (48 to 75).
void Okw4InitColorTable() {
  std::vector<OmColourEntry> managerMap(om.colourTable,
                                        om.colourTable + std::clamp(om.colourCount, 0, kOmColours));
  int n = 0;
  for (const NamedRgb& c : kwCmykDef) {
    OmColourEntry& e = om.colourTable[n++];
    e.rgb[0] = c.r, e.rgb[1] = c.g, e.rgb[2] = c.b;
    snprintf(e.name, sizeof e.name, "%s", c.name);
  }
  static constexpr uint8_t kBlack[3] = {0, 0, 0}, kWhite[3] = {255, 255, 255};
  for (const OmColourEntry& m : managerMap) {
    if (memcmp(m.rgb, kBlack, 3) == 0 || memcmp(m.rgb, kWhite, 3) == 0 || n >= kOmColours) continue;
    OmColourEntry& e = om.colourTable[n];
    memcpy(e.rgb, m.rgb, 3);
    snprintf(e.name, sizeof e.name, "Color%d", n);
    ++n;
  }
  om.colourCount = n;
  Okw4ForgetFontItems();
}

const char* Okw4ColorName(const uint8_t rgb[3]) {
  int first = strcmp(om.colourTable[0].name, "Transparent") == 0 ? 1 : 0;
  for (int i = first; i < om.colourCount && i < kOmColours; ++i) {
    const uint8_t* c = om.colourTable[i].rgb;
    if (c[0] == rgb[0] && c[1] == rgb[1] && c[2] == rgb[2]) return om.colourTable[i].name;
  }
  // The table is bounded: a colour that no longer fits is written as black.
  if (om.colourCount >= kOmColours) return om.colourTable[1].name;
  OmColourEntry& e = om.colourTable[om.colourCount];
  memcpy(e.rgb, rgb, 3);
  snprintf(e.name, sizeof e.name, "color%d", om.colourCount);
  ++om.colourCount;
  return e.name;
}

// ---- Clock ---------------------------------------------------------------------

time_t Kw4Now() { return kw.clock ? kw.clock() : time(nullptr); }

std::string Kw4CTime(time_t t) {
  char buf[32];
  struct tm tmv;
  localtime_r(&t, &tmv);
  strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tmv);
  return buf;
}

// Day of the month of the n-th Sunday (n >= 1) of a month, from the weekday of its 1st.
static int NthSunday(int year, int month, int n) {
  struct tm t{};
  t.tm_year = year - 1900, t.tm_mon = month, t.tm_mday = 1, t.tm_hour = 12;
  time_t u = timegm(&t);
  struct tm g;
  gmtime_r(&u, &g);
  return 1 + (7 - g.tm_wday) % 7 + 7 * (n - 1);
}

struct tm Kw4PacificTime(time_t t) {
  struct tm g;
  time_t std = t - 8 * 3600;
  gmtime_r(&std, &g);
  int year = g.tm_year + 1900;
  struct tm start{}, end{};
  start.tm_year = end.tm_year = year - 1900;
  start.tm_mon = 2, start.tm_mday = NthSunday(year, 2, 2), start.tm_hour = 2;
  end.tm_mon = 10, end.tm_mday = NthSunday(year, 10, 1), end.tm_hour = 1;  // 02:00 daylight
  time_t s = timegm(&start), e = timegm(&end);  // in standard local seconds
  if (std >= s && std < e) {
    time_t dst = t - 7 * 3600;
    gmtime_r(&dst, &g);
    g.tm_isdst = 1;
  }
  return g;
}
