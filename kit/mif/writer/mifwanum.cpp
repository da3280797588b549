// tofr5's autonumbers: the streams the stream defines and the number and
// number format each use gives its paragraph.
#include "mifwstate.h"

namespace mifw {

namespace {

AnumWork tmpAnum;  // the definition or use being read

AnumStream* OfrAnumSearch(const char* name) {
  for (AnumStream& a : frAnumLL)
    if (!strcmp(a.def.name, name)) return &a;
  return nullptr;
}

// Series labels are letters in order, "A" to "Z" then "a" to "z"; after them
// the stream's first label serves.
char NextSeriesLabel(char fallback) {
  if (anNameID == 0) return fallback;
  const char c = anNameID;
  anNameID = c == 'Z' ? 'a' : c == 'z' ? 0 : char(c + 1);
  return c;
}

const char StyleLetters[] = {'n', 'R', 'r', 'A', 'a', 'n'};

// A value in a level's style: decimal, roman numerals or letters (after "z"
// the letters go on "aa", "ab", ...).
std::string AnumValueText(char style, int v) {
  if (v < 1 && style != 'n') v = 1;
  if (style == 'R' || style == 'r') {
    static const std::pair<int, const char*> kRoman[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                         {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                         {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                         {1, "I"}};
    std::string out;
    for (const auto& [n, text] : kRoman)
      for (; v >= n && out.size() < 200; v -= n) out += text;
    if (style == 'r')
      for (char& c : out) c = char(c - 'A' + 'a');
    return out;
  }
  if (style == 'A' || style == 'a') {
    std::string out;
    for (int64_t n = v; n > 0 && out.size() < 16; n = (n - 1) / 26) out += char(style + (n - 1) % 26);
    std::reverse(out.begin(), out.end());
    return out;
  }
  return std::to_string(v);
}

void EndAnumDef() {
  InAnumDef = 0;
  const int last = std::clamp(tmpAnum.current, 0, kAnumLevels - 1);
  for (int l = last + 1; l < kAnumLevels; l++) {
    AnumLevel& d = tmpAnum.level[l];
    const AnumLevel& s = tmpAnum.level[last];
    d.symbol = s.symbol, d.display = s.display;
    memcpy(d.prefix, s.prefix, sizeof d.prefix);
    memcpy(d.suffix, s.suffix, sizeof d.suffix);
  }
  if (OfrAnumSearch(tmpAnum.name)) return;
  AnumStream a{};
  a.def = tmpAnum;
  a.label[0] = NextSeriesLabel('A');
  const char second = a.def.level[1].display == 1 ? a.label[0] : NextSeriesLabel(a.label[0]);
  for (int l = 1; l < kAnumCounted; l++) a.label[l] = second;
  frAnumLL.push_back(a);
}

// The end of a use: the stream's level is counted and the next paragraph gets
// its format and text. A use of a stream never defined numbers nothing.
void EndAnumUse() {
  InAnumUse = 0;
  AnumStream* a = OfrAnumSearch(tmpAnum.name);
  if (!a) {
    UndefinedAnumUses++;
    return;
  }
  const int level = std::clamp(AnumLevelGiven, 0, kAnumCounted - 1);
  const int next = tmpAnum.level[level].next;
  const AnumLevel* lv = a->def.level;
  const bool showAll = lv[level].display == 1;
  int& value = a->value[level];
  const bool first = !a->used[level];
  value = next > 0 ? next : first ? lv[level].start : value + 1;
  a->used[level] = true;
  for (int l = level + 1; l < kAnumCounted; l++) a->used[l] = false, a->value[l] = 0;
  std::string format = std::string(1, a->label[level]) + ":", text;
  auto escaped = [](const char* affix) {
    std::string out;
    for (const char* c = affix; *c; c++) out += *c == '<' ? std::string("\\\\<") : std::string(1, *c);
    return out;
  };
  for (int l = showAll ? 0 : level; l <= level; l++) {
    const char style = StyleLetters[lv[l].symbol >= 0 && lv[l].symbol <= 5 ? lv[l].symbol : 0];
    format.append(escaped(lv[l].prefix)).append(1, '<').append(1, style);
    if (l == level && (next > 0 || first)) format.append(1, '=').append(std::to_string(value));
    else if (l == level) format.append(1, '+');
    format.append(1, '>').append(escaped(lv[l].suffix));
    text.append(lv[l].prefix).append(AnumValueText(style, l == level ? value : std::max(a->value[l], 1)));
    text.append(lv[l].suffix);
  }
  AnumPending = {true, format, text};
}

}  // namespace

void PutAutoNumLines() {
  if (!AnumPending.set || (Earlier && FrameVer < 200)) return PutKeyword("PgfAutoNum", "No");
  PutKeyword("PgfAutoNum", "Yes");
  PutNamedArg("PgfNumFormat", AnumPending.format.c_str());
  PutNamedArg("PgfNumString", AnumPending.text.c_str());
  AnumPending = {};
}

// The autonumber records.
void ProcANum(int code) {
  const int b = BControl;
  AnumLevel& l = tmpAnum.level[std::clamp(tmpAnum.current, 0, kAnumLevels - 1)];
  auto copy = [](char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src); };
  switch (code) {
    case ANUMDEF:
      if (VifIsZeroRecord()) {
        if (InAnumDef) EndAnumDef();
      } else if (OfrAnumSearch(SControl)) {
        SkipControl();  // a stream is defined once
      } else {
        tmpAnum = AnumWork{};
        copy(tmpAnum.name, sizeof tmpAnum.name, SControl);
        InAnumDef = 1;
      }
      break;
    case ANUMBER:
      if (VifIsZeroRecord()) {
        if (InAnumUse) EndAnumUse();
      } else if (Itell() <= AnumTakenUntil) {
        SkipControl();  // read ahead for its paragraph already
      } else if (!InAnumDef) {
        copy(tmpAnum.name, sizeof tmpAnum.name, SControl);
        for (AnumLevel& x : tmpAnum.level) x.next = 0;
        AnumLevelGiven = 0;
        InAnumUse = 1;
      }
      break;
    case ANUMLEV:
      // Levels beyond the twelfth are dropped.
      if (b >= 1 && b <= kAnumLevels) tmpAnum.current = AnumLevelGiven = b - 1;
      break;
    case ANUMSYM:
      if (InAnumDef) l.symbol = b;
      break;
    case ANUMPRE:
      if (InAnumDef) copy(l.prefix, sizeof l.prefix, SControl);
      break;
    case ANUMSUF:
      if (InAnumDef) copy(l.suffix, sizeof l.suffix, SControl);
      break;
    case ANUMDIS:
      if (InAnumDef) l.display = b;
      break;
    case ANUMSET:
      if (InAnumDef) l.start = std::max(1, int(int16_t(IControl)));
      else if (InAnumUse) l.next = std::max(1, int(int16_t(IControl)));
      break;
    default: break;
  }
}

// A number that the paragraph about to start carries comes in its first
// records: they are read ahead (up to its text) so that its format can say so.
void LookAheadANumber() {
  if (frAnumLL.empty()) return;
  const long back = Itell();
  const int done = Done;
  SavedRecord saved;
  while (!Done && ErrType == 0) {
    if (GetIn() != 0 || Done || !VdReadRecord()) break;
    const int code = CCode1;
    if (code == PARSTART || code == VDUNICOD || code == TBLOBJ || code == FRAMETYP || code == SPECIALC) break;
    if (code == ANUMBER && !VifIsZeroRecord()) {
      ProcANum(ANUMBER);
      while (InAnumUse && !Done && ErrType == 0 && GetIn() == 0 && VdReadRecord())
        if (CCode1 == ANUMBER || CCode1 == ANUMLEV || CCode1 == ANUMSET) ProcANum(CCode1);
      InAnumUse = 0;
      AnumTakenUntil = Itell();
      break;
    }
  }
  if (Iseek(back) == 0) Done = done;
  saved.restore();
}

}  // namespace mifw
