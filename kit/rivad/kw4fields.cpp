// Fields and separate flows of the Dedir-format writer: autonumber series and
// their number fields, header/footer bodies (channel 7) and their references in
// section statements, footnotes (a reference field in the body, the body in
// channel 6), page-number, page-count, date and time fields, and index entries.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "kw4.h"
#include "kw4chars.h"
#include "tokv4.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

namespace {

// A "T" statement with an escaped text and bare property items.
void PutTextStmnt(std::string_view text, std::string_view items = {}) {
  Okw4StartStmnt(KW_T);
  Okw4AddQuoted(text);
  if (!items.empty()) {
    kw.inTextProps = true;
    Okw4AddItem(items);
    kw.inTextProps = false;
  }
  Okw4EndStmnt();
}

void PutStmntWithItems(int number, std::initializer_list<std::string> items) {
  kw.inTextProps = true;
  Okw4StartStmnt(number);
  for (const std::string& i : items) Okw4AddItem(i);
  Okw4EndStmnt();
  kw.inTextProps = false;
}

// One field group: start, command, value, end.
void PutField(std::string_view command, std::string_view value) {
  Okw4EndTextStmnt();
  Okw4WriteStmnt(KW_S_F);
  PutTextStmnt(command);
  Okw4WriteStmnt(KW_FV);
  PutTextStmnt(value);
  Okw4WriteStmnt(KW_E_F);
}

// "a  fmt  b" -> a "fmt" b: the blanks around the format become quotes.
std::string QuoteFormat(const std::string& text) {
  std::string s = text;
  size_t open = s.find("  ");
  if (open == std::string::npos) return s;
  s[open + 1] = '"';
  size_t close = s.find("  ", open + 2);
  if (close != std::string::npos) s[close] = '"';
  return s;
}

}  // namespace

// Reads the records that stand next in the source, each handed to `visit` while it
// returns true; text or the end of the source ends the walk. The caller keeps the
// position to return to.
template <class Visit>
static void WalkRecordsAhead(Visit visit) {
  while (ErrType == 0 && omGetIn() == 0 && omReadRecord() && visit()) {
  }
  if (VdUnicodeIn) SkipUnicode();
}

// ---- Autonumbers -----------------------------------------------------------------

static int NumberFormat(int style) {
  static constexpr int kMap[6] = {0, 3, 4, 1, 2, 0};
  return style >= 0 && style < 6 ? kMap[style] : 0;
}

static Kw4Anum* Okw4AnumSearch(const char* name) {
  for (Kw4Anum& a : kw.anums)
    if (strcmp(a.def.name, name) == 0) return &a;
  return nullptr;
}

static void Okw4SetANumValue(Kw4Anum& a, int level, int value) {
  a.counter[level] = static_cast<int16_t>(value);
  a.used[level] = false;
  for (int l = level + 1; l < 8; ++l) a.counter[l] = 0, a.used[l] = false;
}

std::string Okw4WriteAnumValue(int format, int counter) {
  int n = counter + 1;
  switch (format) {
    case 1: return std::string(1, static_cast<char>('A' + counter));
    case 2: return std::string(1, static_cast<char>('a' + counter));
    case 3: case 4: {
      static constexpr struct { int v; const char* s; } kRoman[] = {
          {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
          {40, "XL"}, {10, "X"},    {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
      std::string out;
      for (const auto& r : kRoman)
        while (n >= r.v) out += r.s, n -= r.v;
      if (format == 4)
        for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
      return out;
    }
    default: return std::to_string(n);
  }
}

static void DefineAnum() {
  const OmAnumDef& d = om.anumDef;
  if (Okw4AnumSearch(d.name)) return;
  if (kw.anumCounter > 99) {
    Okw4Fail("Autonumber stream Overflow!\n");
    return;
  }
  Kw4Anum a{};
  a.def = d;
  std::string name = d.name;
  if (name.size() >= 35) name = name.substr(0, 34) + Kw4Format("%02d", kw.anumCounter++);
  a.name = name;
  for (int l = 0; l < 8; ++l) {
    a.format[l] = NumberFormat(d.levels[l].symbol);
    a.pendingSet[l] = -1;
  }
  if (d.levels[0].start >= 2) {
    a.pendingSet[0] = d.levels[0].start;
    a.def.levels[0].start = 1;
  }
  kw.anums.push_back(a);
}

// A level whose display type is 1 shows the numbers of the levels above it.
static bool ShowsAllLevels(const OmAnumLevel& lv) { return lv.display == 1; }

// The first level shown by a level that shows the levels above it: the lowest
// of its display mask (bit k + 1 for level k), the first when the mask is empty.
static int FirstShownLevel(const OmAnumLevel& lv, int l) {
  for (int k = 0; k <= l; ++k)
    if (lv.levelDisplay & (1 << (k + 1))) return k;
  return 0;
}

// The Dedir items of one level. A level that shows the levels above it holds the
// separator before its own number in its prefix and its leader and trailer in
// the level texts, as the readers write them; the first level has nothing
// before it, so both its texts are its leader. Any other level holds its leader
// and trailer in the prefix and suffix.
static void AddSeriesLevelItems(const OmAnumLevel& lv, int l) {
  bool all = ShowsAllLevels(lv);
  std::string leader = all ? (l == 0 ? std::string(lv.prefix) + lv.levelPrefix : lv.levelPrefix) : lv.prefix;
  const char* trailer = lv.suffix[0] ? lv.suffix : lv.levelSuffix;
  if (!leader.empty()) Okw4AddItem(Kw4Format("leaders%d:\"%s\"", l, leader.c_str()));
  if (trailer[0]) Okw4AddItem(Kw4Format("trailers%d:\"%s\"", l, trailer));
  if (l >= 1 && all) {
    Okw4AddItem(Kw4Format("from%d:%d", l, FirstShownLevel(lv, l)));
    if (lv.prefix[0]) Okw4AddItem(Kw4Format("sep%d:\"%s\"", l, lv.prefix));
  }
}

void Okw4WriteAllAnumDefs() {
  kw.inTextProps = true;
  for (const Kw4Anum& a : kw.anums) {
    Okw4StartStmnt(KW_SERIES);
    Okw4AddQuoted(a.name);
    for (int l = 0; l < 11; ++l)
      Okw4AddItem(std::to_string(l < 8 ? a.format[l] : 0).substr(0, 1));
    bool multi = false;
    if (ShowsAllLevels(a.def.levels[1]))
      for (int l = 2; l < kOmAnumLevels && !multi; ++l) multi = ShowsAllLevels(a.def.levels[l]);
    if (multi) Okw4AddItem("multiLevel");
    for (int l = 0; l < 11 && l < kOmAnumLevels; ++l) AddSeriesLevelItems(a.def.levels[l], l);
    Okw4EndStmnt();
  }
  kw.inTextProps = false;
}

static std::string AnumLevelText(Kw4Anum& a, int level, bool count, int* applied) {
  std::string v;
  if (a.pendingSet[level] >= 0 && count) {
    Okw4SetANumValue(a, level, a.pendingSet[level]);
    *applied = a.pendingSet[level];
    a.pendingSet[level] = -1;
  }
  const OmAnumLevel& lv = a.def.levels[level];
  v += lv.prefix;
  if (count) {
    if (a.used[level]) ++a.counter[level];
    a.used[level] = true;
    for (int l = level + 1; l < 8; ++l) a.counter[l] = 0, a.used[l] = false;
  }
  v += Okw4WriteAnumValue(a.format[level], a.counter[level]);
  v += lv.suffix;
  return v;
}

static void WriteAnumber() {
  Kw4Anum* a = Okw4AnumSearch(om.anumDef.name);
  if (!a) {
    Okw4Fail(Kw4Format("Use of Autonumber stream: %s without definition.\n", om.anumDef.name).c_str());
    return;
  }
  int level = std::min<int>(om.anumDef.level, 7);
  std::string value;
  if (ShowsAllLevels(a->def.levels[level]))
    for (int l = FirstShownLevel(a->def.levels[level], level); l < level; ++l) {
      int dummy = 0;
      value += AnumLevelText(*a, l, false, &dummy) + ".";
    }
  int applied = 0;
  value += AnumLevelText(*a, level, true, &applied);
  Okw4EndTextStmnt();
  Okw4StartStmnt(KW_S_F);
  Okw4WriteLineEnd(1, 2);
  Okw4WriteStmnt(KW_START_EVAL);
  PutTextStmnt(value);
  Okw4WriteStmnt(KW_END_EVAL);
  Kw4PutRaw(" >");
  Okw4WriteLineEnd(1, 2);
  std::string cmd = applied ? Kw4Format("series \"%s\" -level %d -set %d", a->name.c_str(), level + 1, applied)
                            : Kw4Format("series \"%s\" -level %d", a->name.c_str(), level + 1);
  PutTextStmnt(cmd);
  Okw4WriteStmnt(KW_FV);
  PutTextStmnt(value);
  Okw4WriteStmnt(KW_E_F);
}

// A reference to the number of a numbered paragraph (value bit 1): the number
// field of the paragraph shows it already, so the reference's group, the
// punctuation after it and the records up to the next Unicode run (left unread)
// or text give way to two blanks.
static void SkipAnumRef() {
  Om_SkipNumberReference([](int c) { return ispunct(c) != 0; });
}

void Tokv4::OmProcANum(int code) {
  const bool zero = VifIsZeroRecord();
  switch (code) {
    case ANUMDEF: DefineAnum(); break;
    case ANUMBER:
      // The number is written at the record that closes its group.
      if (zero) WriteAnumber();
      break;
    case ANUMVAL:
      // The stream's own precomputed value; the manager sees no end record.
      if (!zero) SkipControl(), Om_ClearCodeBlock(ANUMVAL, 0);
      break;
    case ANUMREF:
      if (!zero && (BControl & 1) && (om.paraContent & 8)) SkipAnumRef();
      break;
    default: break;
  }
}

// ---- Headers and footers -------------------------------------------------------------

namespace {
// Slot order of the section items, with each slot's bit and keyword.
struct HofSlot {
  uint8_t bit;
  const char* keyword;
  bool header;
};
constexpr HofSlot kHofSlots[kKw4HofSlots] = {
    {4, "firstHeader:", true},     {1, "oddHeader:", true},     {2, "evenHeader:", true},
    {0x40, "firstFooter:", false}, {0x10, "oddFooter:", false}, {0x20, "evenFooter:", false},
};
constexpr uint8_t kHeaderBits = 7, kFirstBits = 0x44;
long slotHeight[kKw4HofSlots];
long currHeight[kKw4HofSlots];

uint8_t HofSlotsFor(int kind, int usage) {
  if (usage == 0) return kind % 2 ? 0x03 : 0x30;
  static constexpr uint8_t kBits[9] = {0, 0x03, 0x30, 0x02, 0x20, 0x01, 0x10, 0x04, 0x40};
  return kind >= 1 && kind <= 8 ? kBits[kind] : 0;
}

void RecomputeHeights() {
  kw.hdrHeight = kw.ftrHeight = 0;
  for (int i = 0; i < kKw4HofSlots; ++i)
    if (kw.prevKwHof & kHofSlots[i].bit) {
      long& h = kHofSlots[i].header ? kw.hdrHeight : kw.ftrHeight;
      h = std::max(h, slotHeight[i]);
    }
}
}  // namespace

// A header or footer of one side alone names the other side "None": Dedir
// shows an odd page's item on every page whose own item is not given, so an odd
// one alone would stand on the even pages too, and fromkv4 reads it back so.
void Okw4WriteHofSections() {
  constexpr uint8_t kOddBits = 0x11, kEvenBits = 0x22;
  for (int i = 0; i < kKw4HofSlots; ++i) {
    const uint8_t bit = kHofSlots[i].bit;
    const uint8_t partner = bit & kOddBits ? bit << 1 : bit & kEvenBits ? bit >> 1 : 0;
    if (kw.prevKwHof & bit)
      Okw4AddItem(kw.prevHof[i]);
    else if (kw.prevKwHof & partner)
      Okw4AddItem(std::string(kHofSlots[i].keyword) + "None");
  }
}

void Okw4HofAdvance() {
  kw.prevKwHof &= static_cast<uint8_t>(~kFirstBits);  // first-page slots last one section
  for (int i = 0; i < kKw4HofSlots; ++i)
    if (kw.curKwHof & kHofSlots[i].bit) {
      kw.prevHof[i] = kw.currHof[i];
      slotHeight[i] = currHeight[i];
      kw.prevKwHof |= kHofSlots[i].bit;
    }
  kw.currHof = kw.pendHof;
  kw.curKwHof = kw.pendKwHof;
  kw.pendKwHof = 0;
  RecomputeHeights();
}

// A header or footer before the first paragraph may come before the page
// records: its body is passed over and the page width and margins that follow it,
// up to text or a paragraph start, are taken into the page state outside the
// body (the manager's state save is undone for this and made again).
static void HofPageAhead() {
  OmLookAhead back;
  SkipControl();
  Om_RestoreState();
  WalkRecordsAhead([] {
    if (CCode1 == PARSTART) return false;
    if (CCode1 == PAGEWIDE || CCode1 == LMARGIN || CCode1 == RMARGIN)
      Om_PageRecord(CCode1, Om_ConvertValue(LControl, srcUnits[PAGEUNIT], dstUnits[PAGEUNIT]));
    return true;
  });
  back.restore();
  Om_SaveState(1);
}

void Tokv4::OmProcHofCode(int, int kind) {
  if (kind >= 1 && kind <= 8) {
    if (om.status & OMS_FIRST_PARA) HofPageAhead();
    uint8_t bits = HofSlotsFor(kind, om.hofUsage);
    kw.savedCurKwHof = kw.curKwHof;
    kw.hofSlots = bits;
    kw.hofPrevChannel = om.channels.current;
    Okw4EndTextStmnt();
    Om_SetOutFile(KW_CH_HOFS, nullptr);
    kw.hofName = Kw4Format("\"_KV_HF_%d_\"", kw.hofId++);
    if (kw.hofLog.size() < kKw4HofLogMax) kw.hofLog.push_back({kw.hofName, 0});
    for (int i = 0; i < kKw4HofSlots; ++i) {
      if (!(bits & kHofSlots[i].bit)) continue;
      std::string item = std::string(kHofSlots[i].keyword) + "Normal " + kw.hofName;
      if (kw.curKwHof & kHofSlots[i].bit) {
        kw.pendHof[i] = item;
        kw.pendKwHof |= kHofSlots[i].bit;
      } else {
        kw.currHof[i] = item;
        kw.curKwHof |= kHofSlots[i].bit;
      }
    }
    PutStmntWithItems(KW_START_HDRFTR, {kw.hofName});
    kw.inHof = true;
    kw.hofParaStmnt = kw.paraStmnt;
    kw.paraStmnt = false;
    kw.inPara = false;
    kw.paraHasText = false;
    return;
  }
  if (!kw.inHof) {
    Okw4Fail("HDR/FTR Process error!\n");
    return;
  }
  if (kw.textOpen || kw.paraHasText) Okw4FlushPara();
  if (!kw.paraStmnt) {
    Okw4StartStmnt(KW_P);
    Okw4AddQuoted("kvNormal");
    Okw4EndStmnt();
  }
  Okw4WriteStmnt(KW_END_HDRFTR);
  const long height = 500;
  if (!kw.hofLog.empty()) kw.hofLog.back().height = height;
  uint8_t bits = kw.hofSlots;
  for (int i = 0; i < kKw4HofSlots; ++i) {
    if (!(bits & kHofSlots[i].bit)) continue;
    if (!(kw.prevKwHof & kHofSlots[i].bit) && (kw.curKwHof & kHofSlots[i].bit) &&
        !(kw.savedCurKwHof & kHofSlots[i].bit) && !(kw.sectionOpen && om.sectionStarts != kw.sectionStartsAtOpen)) {
      // A slot that is free in the set in force takes effect at once, but
      // for a header or footer of a section begun after the open one's text:
      // that is the next section's, whose statement comes later, never the
      // earlier section's (written when it closes).
      kw.prevHof[i] = kw.currHof[i];
      slotHeight[i] = height;
      kw.prevKwHof |= kHofSlots[i].bit;
      kw.curKwHof &= static_cast<uint8_t>(~kHofSlots[i].bit);
    } else {
      currHeight[i] = height;
    }
  }
  RecomputeHeights();
  if (bits & kHeaderBits)
    kw.hdrHeight = std::max(kw.hdrHeight, height);
  else
    kw.ftrHeight = std::max(kw.ftrHeight, height);
  Om_SetOutFile(kw.hofPrevChannel, nullptr);
  kw.inHof = false;
  kw.paraStmnt = kw.hofParaStmnt;
}

// ---- Footnotes -----------------------------------------------------------------------

// The number of a footnote that starts here: the stream may give it (FTNREFER)
// after the footnote's start, before its body begins (text, a paragraph start, a
// Unicode run or a call-out start); else the current number or the footnote's
// value. The read position goes back, so the manager still sees every record.
static int FootnoteNumberAhead(int value) {
  OmLookAhead back;
  int number = 0;
  WalkRecordsAhead([&] {
    if (CCode1 == PARSTART || CCode1 == VDUNICOD || (CCode1 == CALLOUT && BControl == 2)) return false;
    if (CCode1 == FTNREFER) number = BControl;
    return true;
  });
  back.restore();
  if (number) return number;
  return om.footnoteNumber ? om.footnoteNumber : value;
}

void Tokv4::OmProcFootnote(int, int value) {
  if (value != 0) {
    int number = FootnoteNumberAhead(value);
    std::string n = std::to_string(number);
    Okw4EndTextStmnt();
    PutStmntWithItems(KW_S_F, {"botPage footnote", "\"" + n + "\""});
    PutTextStmnt("footnote");
    Okw4WriteStmnt(KW_FV);
    PutTextStmnt(n, "size:6 position:3");
    Okw4WriteStmnt(KW_E_F);
    kw.ftnPrevChannel = om.channels.current;
    Om_SetOutFile(KW_CH_FOOTNOTES, nullptr);
    PutStmntWithItems(KW_START_FOOTNOTE, {"\"" + n + "\""});
    Okw4WriteStmnt(KW_S_F);
    PutTextStmnt("footnote_body");
    Okw4WriteStmnt(KW_FV);
    PutTextStmnt(n);
    Okw4WriteStmnt(KW_E_F);
    kw.inFootnote = true;
    kw.ftnParaStmnt = kw.paraStmnt;
    kw.ftnParaFmt = kw.paraFmt;
    kw.ftnInPara = kw.inPara;
    kw.ftnParaHasText = kw.paraHasText;
    kw.inPara = false;
    kw.paraHasText = false;
    // The body's first paragraph takes the footnote margin and counts the
    // footnote; the manager's state save keeps that margin out of the flow.
    om.footnoteNumber = static_cast<int16_t>(number);
    om.status |= OMS_FTN_FIRST | OMS_FTN_BODY;
    kw.ftnFirstPara = true;
    om.position = static_cast<int32_t>(OmGetFtnLeftMarg());
    return;
  }
  if (!kw.inFootnote) {
    Okw4Fail("Footnote Process Error!\n");
    return;
  }
  if (kw.textOpen || kw.paraHasText || kw.inPara) Okw4FlushPara();
  Okw4WriteStmnt(KW_END_FOOTNOTE);
  Om_SetOutFile(kw.ftnPrevChannel, nullptr);
  kw.inFootnote = false;
  kw.ftnFirstPara = false;
  kw.paraStmnt = kw.ftnParaStmnt;
  // The body's paragraphs had formats of their own: the calling paragraph's
  // statement keeps its style, indents and tabs.
  kw.paraFmt = kw.ftnParaFmt;
  kw.inPara = kw.ftnInPara;
  kw.paraHasText = kw.ftnParaHasText;
  om.status &= ~(OMS_FTN_FIRST | OMS_FTN_BODY);
}

// The number itself stands in the footnote's head; the next footnote that the
// stream does not number takes the following one.
void Tokv4::OmWriteFtnoteNumber() {
  if (om.footnoteNumber < INT16_MAX) ++om.footnoteNumber;
  om.status |= OMS_PARA_OPEN | OMS_TEXT;
}

// ---- Date, time and page fields ----------------------------------------------------

namespace {
constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

std::string Two(int v) { return Kw4Format("%02d", v); }

struct FieldText {
  std::string command, value;
};

FieldText DateField(int form, int sep) {
  time_t now = Kw4Now();
  struct tm t;
  // Forms 4, 12 and 14 are dated in local time; the others in US Pacific time,
  // computed for the field alone (the process's time zone is left as it is).
  if (form == 4 || form == 12 || form == 14)
    localtime_r(&now, &t);
  else
    t = Kw4PacificTime(now);
  int year = t.tm_year + 1900;
  std::string s = sep ? std::string(1, static_cast<char>(sep)) : std::string();
  std::string yy = Two(year % 100), mm = Two(t.tm_mon + 1), dd = Two(t.tm_mday);
  std::string cmd, value;
  switch (form) {
    case 4: case 12: case 14:
      cmd = "date 1 -format  Mmm dd, yyyy  -saveEval";
      value = std::string(kMonths[t.tm_mon], 3) + " " + dd + ", " + std::to_string(year);
      break;
    case 5: case 7:
      cmd = sep == '.' ? "date 12 -format  dd.Mm.yyyy  -saveEval" : "date 11 -format  dd/Mm/yyyy  -saveEval";
      value = dd + s + mm + s + std::to_string(year);
      break;
    case 9:
      cmd = sep == ' ' ? "date 7 -format  yyyy Mm dd  -saveEval"
            : sep == 0 ? "date 9 -format  yyyyMmdd  -saveEval"
                       : "date 5 -format  yyyy-Mm-dd  -saveEval";
      value = std::to_string(year) + s + mm + s + dd;
      break;
    case 6:
      cmd = "date 0 -format  Mm/dd/yy  -saveEval";
      value = mm + s + dd + s + yy;
      break;
    case 8:
      cmd = "date 2 -format  dd.Mm.yy  -saveEval";
      value = dd + s + mm + s + yy;
      break;
    case 10:
      cmd = sep == ' ' ? "date 8 -format  yy Mm dd  -saveEval"
            : sep == 0 ? "date 10 -format  yyMmdd  -saveEval"
                       : "date 6 -format  yy-Mm-dd  -saveEval";
      value = yy + s + mm + s + dd;
      break;
    case 1: case 2: case 3: case 11: case 13:
      cmd = "date 4 -format  Mmmmm dd, yyyy  -saveEval";
      value = std::string(kMonths[t.tm_mon]) + " " + dd + ", " + std::to_string(year);
      break;
    default:
      cmd = "date 0 -format  Mm/dd/yy  -saveEval";
      value = yy + s + mm + s + dd;
      break;
  }
  return {QuoteFormat(cmd), value};
}

FieldText TimeField(int form, int sep) {
  time_t now = Kw4Now();
  struct tm t;
  std::string cmd, value;
  std::string s = sep ? std::string(1, static_cast<char>(sep)) : std::string();
  bool known = localtime_r(&now, &t) != nullptr;
  int h = known ? t.tm_hour : 0, m = known ? t.tm_min : 0;
  int h12 = h > 12 ? h - 12 : h;
  const char* ap = h >= 12 ? "pm" : "am";
  char apc = h >= 12 ? 'p' : 'a';
  if (form == 1) {
    cmd = "time 0 -format  HH:mi:ss  -saveEval";
    value = Two(h) + s + Two(m) + s + "00";
  } else if (form == 2) {
    cmd = sep == ':' ? "time 2 -format  HH:mi  -saveEval"
          : sep == 0 ? "time 5 -format  HHmi  -saveEval"
                     : "time 4 -format  HH.mi  -saveEval";
    value = Two(h) + s + Two(m);
  } else if (form == 5 || form == 6) {
    cmd = std::string("time 3 -format  hh:mi ") + apc + "m  -saveEval";
    value = Two(h12) + s + Two(m) + ap;
  } else {
    cmd = std::string("time 1 -format  hh:mi ") + apc + "m  -saveEval";
    value = Two(h12) + s + Two(m) + " " + ap;
  }
  if (!known) value = "time";
  return {QuoteFormat(cmd), value};
}
}  // namespace

void Tokv4::OmWriteMerge(int kind) {
  const uint8_t* mf = om.mergeFormats;  // date form, time form, date separator, time separator
  std::vector<FieldText> fields;
  switch (kind) {
    case 0: fields = {{"page_number", "???"}}; break;
    case 4: fields = {{"page_count", "?"}}; break;
    case 1: fields = {DateField(mf[0], mf[2])}; break;
    case 2: fields = {TimeField(mf[1], mf[3])}; break;
    case 3: fields = {DateField(3, mf[2]), TimeField(mf[1], ':')}; break;
    default: break;
  }
  for (const FieldText& f : fields) {
    if (Kw4InGraphicText()) {
      // Graphic text holds only the value; page numbers show as "#".
      for (char ch : (kind == 0 || kind == 4) ? std::string("#") : f.value)
        OmWriteTextChar(static_cast<unsigned char>(ch));
    } else {
      PutField(f.command, f.value);
    }
  }
}

// ---- Index entries -----------------------------------------------------------------

namespace {
std::vector<std::string> indexParts;
std::string indexSee;
bool indexCollecting = false;
size_t indexLength = 0;
}  // namespace

void Tokv4::OmWriteIndexTok(int level, const char* text) {
  if (level == 1) {
    if (!text || !text[0]) return;
    if (indexLength >= 999) {
      Okw4Fail("Index Token Overflow!\n");
      return;
    }
    if (!indexCollecting) indexParts.clear(), indexSee.clear(), indexLength = 0;
    indexCollecting = true;
    size_t len = strlen(text);
    if (indexParts.size() >= 2 && indexLength + len > 1001) return;  // a third part that does not fit
    indexParts.emplace_back(text);
    indexLength += len + 1;
    return;
  }
  if (level == 3) {
    if (text) indexSee = std::string("-see \"") + text + "\"";
    return;
  }
  if (level != 0 || !indexCollecting) return;
  indexCollecting = false;
  if (!indexSee.empty()) indexParts.push_back(indexSee);
  if (indexParts.empty()) return;
  std::string joined;
  for (size_t i = 0; i < indexParts.size(); ++i) {
    const std::string& p = indexParts[i];
    if (i > 0) joined += p.size() > 1 && p[0] == '-' && p[1] != 's' ? " " : ":";
    joined += p;
  }
  while (!joined.empty() && joined.back() == ':') joined.pop_back();
  Okw4EndTextStmnt();
  Okw4WriteStmnt(KW_S_F);
  PutTextStmnt("index \"" + joined + "\"");
  Okw4WriteStmnt(KW_FV);
  Okw4WriteStmnt(KW_E_F);
  indexParts.clear();
  indexSee.clear();
  indexLength = 0;
}

// ---- Cross-references and hypertext ---------------------------------------------

namespace {

constexpr size_t kLinkCommandText = 199;

// The text of a target or link, read ahead up to the record that closes its
// content (XREFCONT or HYPTCONT). When nothing but text and Unicode runs stands
// before that record, the text is taken out of the flow (consumed): the field's
// value shows it, and the manager does not write it a second time. Otherwise
// (other records, a paragraph end, the end of the source) the read position goes
// back and the text stays in the flow; the field then shows no value of its own.
struct LinkText {
  std::string text;
  bool consumed = false;
  bool frame = false;  // a graphic frame follows inside the content
};

// The byte of the Unicode character GetUnicode has just delivered, in the
// document's own character set ('?' for one it lacks or shows in a symbol font).
unsigned RunCharByte() {
  if (SControl && SControl[0]) {
    const Kw4SpecChar* row = Okw4txtSpecCharSearch(SControl);
    return row && row->font == 0 ? row->code : '?';
  }
  return BControl ? BControl : '?';
}

LinkText ReadLinkText(int endCode, bool printableOnly) {
  LinkText t;
  OmLookAhead back;
  const bool runOpen = VdUnicodeIn != 0;
  bool plain = true;
  auto add = [&](unsigned ch) {
    if (printableOnly && !(ch >= 0x20 && ch < 0x7F)) return;
    t.text += ch < 0x100 ? char(ch) : '?';
  };
  while (ErrType == 0) {
    int c = omGetIn();
    if (c < 0 || c == VIF_PARAEND) break;
    if (c != 0) {
      add(unsigned(c));
      continue;
    }
    long at = Itell() - 1;
    if (!omReadRecord()) break;
    if (CCode1 == endCode) {
      if (plain) {
        // Leave the closing record to the manager.
        Iseek(at);
        Done = 0;
        t.consumed = true;
        return t;
      }
      break;
    }
    if (CCode1 == VDUNICOD) {
      for (unsigned ch; (ch = GetUnicode()) != 0;) add(ch < 0x80 ? ch : RunCharByte());
      continue;
    }
    plain = false;
    if (CCode1 == FRAMETYP && LControl != 0) t.frame = true;
  }
  if (VdUnicodeIn) SkipUnicode();
  back.restore();
  VdUnicodeIn = runOpen;
  return t;
}

// The field of a target: "hyper_target" with the name and, unless withText is
// false, the text that follows in the stream.
void WriteTarget(const char* name, int endCode, bool withText) {
  Okw4EndTextStmnt();
  LinkText t;
  if (withText) t = ReadLinkText(endCode, false);
  PutStmntWithItems(KW_S_F, {"fieldType:17"});
  PutTextStmnt(Kw4Format("hyper_target \"%s\" -text \"", name) + t.text.substr(0, kLinkCommandText) + "\"");
  Okw4WriteStmnt(KW_FV);
  if (t.consumed && !t.text.empty()) PutTextStmnt(t.text);
  Okw4WriteStmnt(KW_E_F);
}

// The field of a link to `name` (and `second`, a further target text, when given);
// kind 3 names a target in this document.
void WriteLink(const char* name, const char* second, int kind, int endCode) {
  Okw4EndTextStmnt();
  LinkText t = ReadLinkText(endCode, true);
  std::string shown = t.frame ? "image_link" : t.text.substr(0, kLinkCommandText);
  std::string cmd = second && second[0] ? Kw4Format("macro \"WP_HYPERLINK@\" -pass \"%s\" -pass \"%s\" -text \"", second, name)
                    : kind == 3         ? Kw4Format("macro \"WP_HYPERLINK@\" -pass \"\" -pass \"%s\" -text \"", name)
                                        : Kw4Format("macro \"WP_HYPERLINK@\" -pass \"%s\" -pass \"\" -text \"", name);
  PutStmntWithItems(KW_S_F, {"fieldType:16"});
  PutTextStmnt(cmd + shown + "\" -textStyle \"html_hyperlink_text\"");
  Okw4WriteStmnt(KW_FV);
  if (t.consumed && !t.text.empty()) PutTextStmnt(t.text, "underline color:\"HtmlLinkDefault@\"");
  Okw4WriteStmnt(KW_E_F);
}

// Whether a target with its text was written for the open buffer, so that its
// end writes no second one.
bool xrefTargetWritten = false, hyperTargetWritten = false;

// A target buffer's events: with text at the start of its content, else one
// without text at the buffer's end.
void TargetEvent(const char* name, int value, bool contentMode, int endCode, bool& written) {
  if (contentMode && value == 1) {
    WriteTarget(name, endCode, true);
    written = true;
  } else if (value == 0) {
    if (!written) WriteTarget(name, endCode, false);
    written = false;
  }
}

}  // namespace

void Tokv4::OmCreateXRef(OmXref* x, int value) {
  if (!x) return;
  const bool content = (om.modeFlags & OMM_XREF) != 0;
  if (x->kind == 1) TargetEvent(x->text1, value, content, XREFCONT, xrefTargetWritten);
  else if (x->kind == 2 && content && value == 1) WriteLink(x->text1, nullptr, 2, XREFCONT);
  if (value == 0) xrefTargetWritten = false;
}

void Tokv4::OmCreateHyper(OmHyper* h, int value) {
  if (!h) return;
  const bool content = (om.modeFlags & OMM_HYPER) != 0;
  int kind = h->kind == 2 && h->text2[0] ? 3 : h->kind;
  if (kind == 1) TargetEvent(h->text1, value, content, HYPTCONT, hyperTargetWritten);
  else if ((kind == 2 || kind == 3) && content && value == 1) WriteLink(h->text1, h->text2, kind, HYPTCONT);
  if (value == 0) hyperTargetWritten = false;
}
