// The Interleaf reader's input and lexical helpers: names, property names and
// values, skipping of properties, commands and frame contents, measures and
// their units.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "il5.h"
#include "vdio.h"

bool il5LastEnded = false;
int il5LastChar = -1;

namespace {

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

[[gnu::always_inline]] inline void trimTrailing(int& n, bool tabsToo) {
  while (n > 0 && (NameBuf[n - 1] == ' ' || (tabsToo && isWhite(NameBuf[n - 1])))) --n;
  NameBuf[n] = 0;
}

// A value name: runs to a stop character outside double quotes; quotes toggle
// quoting and are dropped, a doubled quote is a literal one, and two quotes as the
// whole value are the empty name.
bool isNameStop(int c) { return c == ',' || c == '>' || c == '*' || c == '+' || c == '-'; }

void readName(bool keepTrailing) {
  Il5SkipWhite();
  int n = Il5TakeName<'"', ',', '>', '*', '+', '-'>([](uint8_t b) {
    return b == '"' ? Il5NameByte::kLeave : isNameStop(b) ? Il5NameByte::kStop : Il5NameByte::kKeep;
  });
  const bool taken = n >= 0;
  if (!taken) n = 0;
  bool quoted = false;
  for (int c; !taken && (c = Il5Get()) >= 0;) {
    if (c == '"') {
      if (Il5Peek() == '"') {
        Il5Get();
        if (n == 0 && !quoted) {
          int next = Il5Peek();
          if (next < 0 || isNameStop(next) || isWhite(next)) break;
        }
        if (n < kIl5NameMax) NameBuf[n++] = '"';
        continue;
      }
      quoted = !quoted;
      continue;
    }
    if (!quoted && isNameStop(c)) {
      Il5Unget();
      break;
    }
    if (c == '\r' || c == '\n') c = ' ';
    if (n < kIl5NameMax) NameBuf[n++] = char(c);
  }
  if (keepTrailing) {
    NameBuf[n] = 0;
  } else {
    trimTrailing(n, false);
  }
}

struct Unit {
  const char* name;
  int len;  // characters compared
  double factor;
};
// First match wins; "picas:points" and "ciceros:didots" are therefore read as
// picas and ciceros.
const Unit kUnits[] = {
    {"inches", 2, 1},           {"Inches", 2, 1},           {"lines", 2, 1},
    {"Lines", 2, 1},            {"picas", 2, 1.0 / 6},      {"Picas", 2, 1.0 / 6},
    {"points", 2, 1.0 / 72},    {"Points", 2, 1.0 / 72},    {"ciceros", 2, 0.17853751},
    {"Ciceros", 2, 0.17853751}, {"didots", 2, 0.01487813},  {"Didots", 2, 0.01487813},
    {"centimeters", 2, 0.3937}, {"Centimeters", 2, 0.3937}, {"cm", 2, 0.3937},
    {"CM", 2, 0.3937},          {"millimeters", 2, 0.03937}, {"Millimeters", 2, 0.03937},
    {"mm", 2, 0.03937},         {"MM", 2, 0.03937},         {"picas:points", 2, 1.0 / 6},
    {"Picas:Points", 2, 1.0 / 6}, {"ciceros:didots", 2, 0.17853751},
    {"Ciceros:Didots", 2, 0.17853751}, {"units", 2, 1},      {"Units", 2, 1},
};
constexpr int kUnitCount = int(sizeof kUnits / sizeof kUnits[0]);

// A measure as two decimals print it, read back: the value the text "%.2f" of a
// 64-byte buffer holds (the digits past its 63rd character cut off), without the
// formatted-output machinery.
double roundToHundredths(double value) {
  // Far from a half hundredth, the nearest whole number of hundredths is the one
  // printed, and dividing it by 100 rounds as reading its text back does.
  if (std::fabs(value) < 1e13) {
    const double hundredths = std::nearbyint(value * 100);
    if (std::fabs(std::fma(value, 100, -hundredths)) < 0.499) return hundredths / 100;
  }
  char text[400];  // the longest double in fixed notation with two decimals fits
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  if (end - text > 63) end = text + 63;
  double back = 0;
  std::from_chars(text, end, back);
  return back;
}
}  // namespace

int Il5GetSlow() {
  if (Done) return -1;
  int c = GetIn();
  il5LastEnded = Done != 0;
  if (Done && (ILast < 0 || IRead > ILast)) return -1;
  il5LastChar = c;
  return c;
}

int Il5PeekSlow() {
  int last = il5LastChar;
  int c = Il5Get();
  if (c >= 0) Il5Unget();
  il5LastChar = last;
  return c;
}

bool Il5AtEnd() { return Il5Peek() < 0; }

void Il5Seek(long position) {
  Done = 0;
  il5LastEnded = false;
  Iseek(position);
  // The byte before the position stays in the buffer's reserve.
  il5LastChar = IRead > 0 && IRead - 1 <= ILast ? InBuf[IRead - 1] : -1;
}

bool Il5TakeWord(const char* word) {
  long at = Il5Tell();
  for (const char* w = word; *w; ++w) {
    if (Il5Get() != uint8_t(*w)) {
      Il5Seek(at);
      return false;
    }
  }
  return true;
}

void Il5SkipWhiteSlow() {
  // The white space in the buffer first, as reading it byte by byte would.
  if (!Done && IRead >= 0 && IRead < ILimit) {
    const uint8_t* const buf = InBuf;
    const long limit = ILimit;
    long i = IRead;
    while (i < limit && isWhite(buf[i])) ++i;
    if (i > IRead) il5LastChar = buf[i - 1];
    IRead = i;
    il5LastEnded = false;
    if (i < limit) return;  // at a byte of no white space, as a look at it would leave the input
  }
  while (isWhite(Il5Peek())) Il5Get();
}

void Iil5GetName() { readName(false); }
void Iil5GetLitString() { readName(true); }

void Il5ReadPropName() {
  Il5SkipWhite();
  bool quoted = false;
  int n = Il5TakeName<'\\', '"', ',', '>', '='>([&quoted](uint8_t b) {
    if (b == '\\') return Il5NameByte::kLeave;
    if (b == '"') quoted = !quoted;
    if (!quoted && (b == ',' || b == '>')) return Il5NameByte::kStop;
    return !quoted && b == '=' ? Il5NameByte::kTakeEnd : Il5NameByte::kKeep;
  });
  const bool taken = n >= 0;
  if (!taken) n = 0, quoted = false;
  for (int c; !taken && (c = Il5Get()) >= 0;) {
    if (c == '\\') {
      c = Il5Get();
      if (c < 0) break;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == '>')) {
      Il5Unget();
      break;
    } else if (!quoted && c == '=') {
      break;
    }
    if (c == '\r' || c == '\n') c = ' ';
    if (n < kIl5NameMax) NameBuf[n++] = char(c);
  }
  trimTrailing(n, true);
  Il5SkipWhite();
}

void Il5SkipCommaSlow() {
  Il5SkipWhite();
  if (Il5Peek() == ',') Il5Get();
  Il5SkipWhite();
}

int Iil5CheckName(const char* const* list, int count) {
  for (int i = 0; i < count; ++i)
    if (list[i][0] == NameBuf[0] && strcmp(list[i], NameBuf) == 0) return i;
  return -1;
}

int Iil5CheckNameID(const char* const* list, int count) {
  if (!NameBuf[0]) return -1;
  for (int i = 0; i < count; ++i) {
    const char* star = strchr(list[i], '*');
    if (!star) {
      if (strcmp(list[i], NameBuf) == 0) return i;
      continue;
    }
    size_t prefix = size_t(star - list[i]);
    if (strncmp(list[i], NameBuf, prefix) != 0 || !isdigit(uint8_t(NameBuf[prefix]))) continue;
    int n = atoi(NameBuf + prefix);
    if (n == 0) continue;
    const char* rest = strchr(NameBuf + prefix, ' ');
    if (strcmp(rest ? rest : "", star + 1) != 0) continue;
    CheckNameNumber = n;
    return i;
  }
  return -1;
}

int Iil5GetBoolean() {
  static const char* const kBooleans[] = {"No", "Yes", "Off", "On", "no", "yes", "off", "on"};
  int i = Iil5CheckName(kBooleans, 8);
  return i < 0 ? -1 : i & 1;
}

int Iil5ClearProp() {
  // Most values are read up to their comma: it and the white space after it end
  // the property at once.
  if (!Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == ',') {
    ++IRead;
    il5LastEnded = false;
    il5LastChar = ',';
    Il5SkipWhite();
    return 0;
  }
  int level = 0;
  bool quoted = false, comment = false;
  for (int c; Il5SkipTo<'"', '\\', ',', '-', '<', '>'>(), (c = Il5Get()) >= 0;) {
    switch (c) {
      case '"':
        if (comment) break;
        if (Il5Peek() == '"') {
          Il5Get();
          break;
        }
        if (quoted && (Il5Peek() == ',' || Il5Peek() == '>')) {
          quoted = false;
          break;
        }
        quoted = !quoted;
        break;
      case '\\':
        Il5Get();
        break;
      case ',':
        if (comment || quoted) break;
        Il5SkipWhite();
        if (level == 0) return 0;
        break;
      case '-':
        if (!quoted && Il5Peek() == '-') {
          Il5Get();
          comment = !comment;
        }
        break;
      case '<':
        if (comment || quoted) break;
        if (Il5Peek() == '<') {
          Il5Get();
          break;
        }
        Il5SkipWhite();
        if (Il5TakeWord("Frame")) {
          Iil5ClearFrameCont();
        } else {
          ++level;
        }
        break;
      case '>':
        if (comment || quoted) break;
        if (level == 0) {
          Il5Unget();
          return 1;
        }
        --level;
        break;
      default:
        break;
    }
  }
  return 1;
}

void Il5ClearCommandSlow() {
  if (il5LastChar == '>') return;
  if (Il5Peek() == '>') {
    Il5Get();
    return;
  }
  while (!Iil5ClearProp()) {
  }
  if (Il5Peek() == '>') Il5Get();
}

int Iil5ClearFrameCont() {
  // Graphic objects are parenthesised; their texts are quoted and may hold any
  // bracket, so quotes count only inside an object.
  int level = 0, parens = 0;
  bool quoted = false;
  Il5Cursor in;
  for (int c; ErrType == 0;) {
    // The bytes that change nothing in the state the scan is in are passed at once.
    if (quoted) in.skipTo<'\\', '"'>();
    else if (parens > 0) in.skipTo<'\\', '"', '(', ')'>();
    else in.skipTo<'\\', '(', ')', '<', '>'>();
    if ((c = in.get()) < 0) break;
    if (c == '\\') {
      in.get();
    } else if (parens > 0 && c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '(') {
      ++parens;
    } else if (c == ')') {
      if (parens > 0) --parens;
    } else if (parens > 0) {
      continue;
    } else if (c == '<') {
      if (in.peek() == '<') {
        in.get();
      } else {
        ++level;
      }
    } else if (c == '>') {
      if (level == 0) break;
      --level;
    }
  }
  in.put();
  return 1;
}

namespace {
// The bytes of the frame passed last, through the byte the pass stopped after.
std::vector<uint8_t> passedFrame;
constexpr size_t kPassedFrameBytes = 1 << 14;
}  // namespace

void Il5PassFrame() {
  const bool inBuffer = !Done && IRead >= 0 && IRead < ILimit && ErrType == 0;
  const long start = IRead, fill = Bcount;
  if (inBuffer && !passedFrame.empty() && long(passedFrame.size()) < ILimit - start &&
      memcmp(InBuf + start, passedFrame.data(), passedFrame.size()) == 0) {
    IRead = start + long(passedFrame.size());
    il5LastEnded = false;
    il5LastChar = passedFrame.back();
    return;
  }
  Iil5ClearFrameCont();
  if (inBuffer && ErrType == 0 && !Done && Bcount == fill && IRead > start && IRead < ILimit &&
      size_t(IRead - start) <= kPassedFrameBytes)
    passedFrame.assign(InBuf + start, InBuf + IRead);
}

void Iil5SkipToDeclaration() {}

int Iil5GetUnitsID(const char* text) {
  for (int i = 0; i < kUnitCount; ++i)
    if (strncmp(text, kUnits[i].name, size_t(kUnits[i].len)) == 0) return i;
  return -1;
}

long Iil5DoubToThous(double value) {
  value = Il5Inches(value);
  if (value == 0) return 0;
  return long(value < 0 ? value * 1000 - 0.5 : value * 1000 + 0.5);
}

long Il5GetIntegerSlow() {
  // The number and the white space around its digits in the buffer are read in
  // one pass; the buffer's limit among them leaves them to the byte-by-byte reading.
  if (!Done && IRead >= 0) {
    unsigned long v = 0;
    for (long i = IRead; i < ILimit; ++i) {
      const uint8_t c = InBuf[i];
      if (c >= '0' && c <= '9') {
        v = std::min<unsigned long>(v * 10 + unsigned(c - '0'), kIl5MostInteger);
      } else if (c != ' ' && (c < '\t' || c > '\r')) {
        IRead = i;
        return long(v);
      }
    }
  }
  // Digits across the buffer's end, read byte by byte and capped alike.
  return long(std::min<unsigned long>(GetULong(), kIl5MostInteger));
}

namespace {
// A letter as the C locale's isalpha takes it, without the call.
bool isLetter(int c) { return unsigned((c | 0x20) - 'a') < 26; }

// The unit word of a measure (see Iil5GetIlDouble) found in the buffer without
// moving the input: false when the buffer ends before the scan would.
bool unitInPlace(char* unit) {
  if (Done || IRead < 0 || !InFile) return false;
  long i = IRead;
  for (; i < ILimit && InBuf[i] != ',' && InBuf[i] != '>'; ++i) {
    if (!isLetter(InBuf[i])) continue;
    unit[0] = char(InBuf[i]);
    for (int k = 1; k < 15; ++k) {
      if (i + k >= ILimit) return false;
      const uint8_t u = InBuf[i + k];
      if (!(isLetter(u) || u == ':')) break;
      unit[k] = char(u);
    }
    return true;
  }
  return i < ILimit;
}

// GetDouble in the buffer, where it holds the number and the byte after it.
bool doubleInPlace(double* value) {
  if (Done || IRead < 0) return false;
  long i = IRead;
  while (i < ILimit && (InBuf[i] == ' ' || (InBuf[i] >= '\t' && InBuf[i] <= '\r'))) ++i;
  const long start = i;
  auto numeric = [](uint8_t c) { return isdigit(c) || c == '.' || c == '-'; };
  while (i - start < 19 && i < ILimit && numeric(InBuf[i])) ++i;
  if (i - start < 19 && i >= ILimit) return false;
  char text[20];
  const size_t n = size_t(i - start);
  memcpy(text, InBuf + start, n);
  text[n] = 0;
  IRead = i;
  *value = n ? VdNumberValue(text) : 0.0;
  return true;
}

double ilDouble() {
  double value;
  return doubleInPlace(&value) ? value : GetDouble();
}
}  // namespace

double Iil5GetIlDouble(int kind) {
  // The unit is the first word after the number; in a list of numbers ("0/0.5*4
  // inches") it applies to each of them.
  char unit[16] = {};
  if (unitInPlace(unit)) {
    // As the scan byte by byte and the step back to the number leave the input.
    il5LastEnded = false;
    il5LastChar = IRead > 0 && IRead - 1 <= ILast ? InBuf[IRead - 1] : -1;
  } else {
    memset(unit, 0, sizeof unit);
    long at = Il5Tell();
    for (int c; (c = Il5Get()) >= 0 && c != ',' && c != '>';) {
      if (isLetter(c)) {
        unit[0] = char(c);
        for (int i = 1; i < 15; ++i) {
          int u = Il5Get();
          if (u < 0 || !(isLetter(u) || u == ':')) break;
          unit[i] = char(u);
        }
        break;
      }
    }
    Il5Seek(at);
  }
  if (!unit[0]) return ilDouble();
  int id = Iil5GetUnitsID(unit);
  if (kind == 5) uLineSp = id < 0 ? 0 : id;
  if (kind == 8) {
    il5ColumnShare = 0;
    if (strcmp(unit, "units") == 0 || strcmp(unit, "Units") == 0) {
      il5ColumnShare = ilDouble();
      return 0;
    }
  }
  double value = ilDouble() * (id < 0 ? 1.0 : kUnits[id].factor);
  if (kind == 5) return value;
  return roundToHundredths(value);
}

bool Il5HasProperty(const char* const* names, int count) {
  long at = Il5Tell();
  bool found = false;
  while (!found && ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    found = Iil5CheckName(names, count) >= 0;
    if (Iil5ClearProp()) break;
  }
  Il5Seek(at);
  return found;
}
