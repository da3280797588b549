// fontswap: the font filter between an input and an output module. With a mapping
// file it replaces the fonts of FONTNAME records, by number or by name, after the
// user's table; with an empty parameter (display mode) it shows each font change
// in the text as "[FONT ...]" so that a user can see which fonts a document uses.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"

namespace {

constexpr int kMaxChanges = 255;     // usable lines read from a mapping file
constexpr size_t kNameStore = 8000;  // characters of all names of a mapping file
constexpr size_t kLineMax = 1023;    // characters of a mapping-file line
constexpr int kSlots = 5;            // nesting of frames, footnotes and headers
constexpr size_t kFontText = 255;    // a slot's font text, with its terminator

struct Change {
  int line;           // line of the mapping file
  int lnum, rnum;     // 0 when the side is a name
  const char* lname;  // null when the side is a number
  const char* rname;
};

struct Slot {
  char pending[kFontText];  // the font text still to be shown
  char last[kFontText];     // the font text shown last
  bool waiting;
};

int gKind = -1;                 // mapping kind 0..5
const char* gMapFile = nullptr;
bool gDisplayMode = false;
bool gMapRead = false;
bool gMapFailed = false;        // the mapping could not be used: error 21 at the end
Change gChanges[kMaxChanges];
int gChangeCount = 0;
char gNames[kNameStore];
size_t gNamesUsed = 0;
Slot gSlot[kSlots];
int gLevel = 0;
bool gInFormDef = false;

bool trace() { return Display >= 2; }

// Copies a name into the name store; null when it is full.
const char* storeName(const char* name, size_t len) {
  if (gNamesUsed + len + 1 > kNameStore) return nullptr;
  char* p = gNames + gNamesUsed;
  memcpy(p, name, len);
  p[len] = 0;
  gNamesUsed += len + 1;
  return p;
}

// One side of a mapping line: from its first digit or letter; a number, or a name
// without trailing blanks and other non-graphic characters.
struct Side {
  bool valid = false, isNumber = false;
  int number = 0;
  const char* at = nullptr;    // where the side begins, into the line
  const char* name = nullptr;  // into the line
  size_t nameLen = 0;
};

Side parseSide(const char* text, size_t len) {
  Side s;
  size_t i = 0;
  while (i < len && !isalnum(static_cast<unsigned char>(text[i]))) i++;
  if (i == len) return s;
  s.valid = true;
  s.at = text + i;
  if (isdigit(static_cast<unsigned char>(text[i]))) {
    s.isNumber = true;
    for (; i < len && isdigit(static_cast<unsigned char>(text[i])) && s.number < 100000; i++)
      s.number = s.number * 10 + (text[i] - '0');
    return s;
  }
  size_t end = len;
  while (end > i && !isgraph(static_cast<unsigned char>(text[end - 1]))) end--;
  s.name = text + i;
  s.nameLen = end - i;
  return s;
}

// Which side comes first for the kind (the left side is matched against records);
// false when the pair is not usable with the kind.
bool orderFor(const Side& a, const Side& b, bool& swap) {
  bool nn = a.isNumber && b.isNumber, mm = !a.isNumber && !b.isNumber;
  swap = false;
  switch (gKind) {
    case 0: return nn;
    case 1: swap = a.isNumber && !b.isNumber; return !nn && !mm;
    case 2: swap = !a.isNumber && b.isNumber; return !nn && !mm;
    case 3: return mm;
    case 4: swap = !a.isNumber && b.isNumber; return !mm;
    case 5: swap = a.isNumber && !b.isNumber; return !nn;
    default: return false;
  }
}

void traceSide(int line, const Side& s, bool left) {
  if (!trace()) return;
  if (s.isNumber)
    printf("Line is %d; URead is %.3s; %s is %d.\n", line, s.at, left ? "lnum" : "rnum", s.number);
  else
    printf("Line = %d; %s = %.*s.\n", line, left ? "lname" : "rname", int(s.nameLen), s.name);
}

// Adds one line of the mapping file; false when the name store is full.
bool addLine(int line, const char* text) {
  if (text[0] == '#') return true;
  const char* eq = strchr(text, '=');
  if (!eq) return true;
  Side a = parseSide(text, size_t(eq - text)), b = parseSide(eq + 1, strlen(eq + 1));
  bool swap;
  if (!a.valid || !b.valid || !orderFor(a, b, swap)) return true;
  const Side& l = swap ? b : a;
  const Side& r = swap ? a : b;
  traceSide(line, l, true);
  traceSide(line, r, false);
  Change c{line, l.number, r.number, nullptr, nullptr};
  if (!l.isNumber && !(c.lname = storeName(l.name, l.nameLen))) {
    if (trace()) printf("Lname heap overflow.\n");
    return false;
  }
  if (!r.isNumber && !(c.rname = storeName(r.name, r.nameLen))) {
    if (trace()) printf("Rname heap overflow.\n");
    return false;
  }
  gChanges[gChangeCount++] = c;
  return true;
}

// Reads the mapping file at the first FONTNAME record.
void readUserFile() {
  gMapRead = true;
  if (gKind < 0 || gKind > 5) {
    if (trace()) printf("ReadUserFile: unknown ConvertType %d.\n", gKind);
    gMapFailed = true;
    return;
  }
  FILE* f = fopen(gMapFile, "r");
  if (!f) {
    if (trace()) printf("ReadUserFile: open failed for %s.\n", gMapFile);
    gMapFailed = true;
    return;
  }
  char buf[kLineMax + 2];
  int line = 0;
  while (gChangeCount < kMaxChanges && fgets(buf, sizeof buf, f)) {
    line++;
    size_t len = strlen(buf);
    if (len > 0 && buf[len - 1] == '\n') {
      buf[--len] = 0;
    } else if (!feof(f)) {  // an over-long line: the rest of it is dropped
      int c;
      while ((c = fgetc(f)) != EOF && c != '\n') {
      }
    }
    if (!addLine(line, buf)) {
      if (trace()) printf("ReadUserFile: font names exceed %d characters.\n", int(kNameStore));
      break;
    }
  }
  fclose(f);
  if (gChangeCount == 0) {
    if (trace()) printf("ReadUserFile: no usable lines in %s.\n", gMapFile);
    gMapFailed = true;
  }
}

bool numberMatches(const Change& c) { return !c.lname && c.lnum == BControl; }
// Names compare whole: a record's "Times" is not the line's "Times New Roman".
bool nameMatches(const Change& c) { return c.lname && strcmp(c.lname, SControl) == 0; }

const Change* findChange(bool byName) {
  for (int i = 0; i < gChangeCount; i++)
    if (byName ? nameMatches(gChanges[i]) : numberMatches(gChanges[i])) return &gChanges[i];
  return nullptr;
}

void putNumber(int n) { PutBControl(FONTNAME, n); }
void putName(const char* name) { PutSControl(FONTNAME, name ? name : ""); }

// Replaces the current FONTNAME record after the mapping of the kind.
void mapFont() {
  if (!gMapRead) readUserFile();
  if (gMapFailed) return VdPutRecord();
  static constexpr const char* kTrace[] = {"SNum2Num", "Nam2Num", "SNum2Nam", "Nam2Nam", "Num2Code", "Nam2Code"};
  bool byName = gKind == 1 || gKind == 3 || gKind == 5;
  const Change* hit = findChange(byName);
  if (hit && trace()) {
    if (byName)
      printf("%s: found SC=%s, Ln=%d.\n", kTrace[gKind], SControl, hit->line);
    else
      printf("%s: found BC=%d, Ln=%d.\n", kTrace[gKind], BControl, hit->line);
  }
  const Change& first = gChanges[0];
  const Change& use = hit ? *hit : first;
  if (!hit && trace()) {
    if (use.rname)
      printf("%s: put default: %s.\n", kTrace[gKind], use.rname);
    else
      printf("%s: put default: %d.\n", kTrace[gKind], use.rnum);
  }
  switch (gKind) {
    case 0: return hit ? putNumber(hit->rnum) : VdPutRecord();
    case 1: return putNumber(use.rnum);
    case 2: return putName(use.rname);
    case 3: return hit ? putName(hit->rname) : VdPutRecord();
    default: return use.rname ? putName(use.rname) : putNumber(use.rnum);
  }
}

// Display mode: writes the current slot's font text when one is waiting.
void putPendingName() {
  Slot& s = gSlot[gLevel];
  if (!gDisplayMode || !s.waiting) return;
  if (trace()) printf("PutOutName function called\n");
  PutString(s.pending);
  memcpy(s.last, s.pending, sizeof s.last);
  s.waiting = false;
}

// Display mode: the FONTNAME record becomes the current slot's font text.
void saveName() {
  char text[kFontText];
  int m = VifArgLength();
  if (m <= 1)
    snprintf(text, sizeof text, "[FONT %d]", BControl);
  else if (m == 2)
    snprintf(text, sizeof text, "[FONT %d]", IControl);
  else
    snprintf(text, sizeof text, "[FONT %s]", SControl);
  Slot& s = gSlot[gLevel];
  if (strcmp(text, s.last) == 0) {
    s.waiting = false;
    return;
  }
  memcpy(s.pending, text, sizeof s.pending);
  s.waiting = true;
  if (trace()) printf("SaveName = %s\nNameWaiting = True\n", s.pending);
}

bool zeroValue() { return VifArgLength() == 0 || VifIsZeroRecord(); }

void onText(int c) {
  putPendingName();
  PutOut(c);
}

void onRecord() {
  if (Display >= 3)
    printf("Control %.2x, Len = %d, Bval = %.2x, Ival = %.4x.\n", CCode1, Control[1], BControl, IControl);
  if (CCode1 == VIF_EXTENDED) return VdPutRecord();
  switch (CCode1) {
    case FONTNAME:
      if (!gDisplayMode) return mapFont();
      // Inside a format definition the font belongs to the style, not the text:
      // it is not shown, but it travels on.
      if (!gInFormDef) saveName();
      return VdPutRecord();
    case ANUMREF:
    case ANUMBER:
    case MERGTYPE:
    case SPECIALC:
    case VDUNICOD:  // the run's characters are text: the font text goes before them
      putPendingName();
      return VdPutRecord();
    case FRAMETYP:
    case FTNCONT:
    case HOFCONT:
      if (!zeroValue()) {
        if (gLevel < kSlots - 1) gSlot[++gLevel] = Slot{};
      } else if (gLevel > 0) {
        gLevel--;
      }
      return VdPutRecord();
    case FORMDEF:
      gInFormDef = !zeroValue();
      if (trace()) printf("InFormDef = %s\n", gInFormDef ? "True" : "False");
      return VdPutRecord();
    default: return VdPutRecord();
  }
}

}  // namespace

void InitTran() { VdInitFilter(); }

int ReadInput() {
  InitInBuf(1024);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  // The parameter: the mapping kind as one digit, then the mapping file; empty or
  // absent, the filter shows the fonts instead.
  const char* param = VdFilterParam();
  gDisplayMode = !param || !*param;
  if (gDisplayMode) {
    if (trace()) printf("Setup: DoFont set to SetName.\n");
  } else {
    gKind = isdigit(static_cast<unsigned char>(param[0])) ? param[0] - '0' : param[0];
    gMapFile = param + 1;
    if (trace()) printf("Setup: ConvertType is %d.\n", gKind);
  }
  VdFilterStream(onText, onRecord);
  if (gMapFailed) ReportError(VD_ERR_FONTTABLE);
  return ErrType;
}
