// The MIF reader's autonumbers: a paragraph format's number format becomes a
// VIF autonumber series (defined once, ahead of the body) and each numbered
// paragraph a reference to its series and level with the number's text; formats
// without counters (bullets, fixed labels) become plain text in the number's
// character format.
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

// Entries below curAnum are filled in order by newSlot, which allocates each record with malloc.
// The list holds the pointers, and findSlot hands out the same ones.
AnumRec* aNumList[kAnumSlots];
int curAnum = 0;
// The number's text as read by ProcAval, with its backslash escapes still in place; PutOutAnum
// resolves them as it writes.
char AnumVal[kTag];
FontRec AnumFnt;

namespace {

// Valid only while gHaveNumFont is true; ProcAval sets the two together for the paragraph being
// read.
FontRec gNumFont;        // the paragraph's font with the number's character format
bool gHaveNumFont = false;

// The result of scanning a format's building blocks.
struct LevelScan {
  int levels = 0;        // blocks with a counter letter
  int counting = 0;      // the block with '+' or a non-zero '='
  int display = 0;
  AnumLevel lv[kAnumLevels];
};

// Characters that no longer fit in kTag are dropped, and the text stays terminated.
void append(char* dst, char c) {
  size_t n = strlen(dst);
  if (n + 1 < kTag) dst[n] = c, dst[n + 1] = 0;
}

// Walks the format once, collecting literal text between blocks. For "H:Part <n>.<n+>)" it skips
// "H:", gives level 1 the prefix "Part " and the suffix ".", level 2 the prefix "." and the
// trailing text ")", and ends with levels 2, counting 2 and display 2.
LevelScan scanLevels(const char* format) {
  LevelScan s;
  memset(s.lv, 0, sizeof s.lv);
  const char* p = format;
  if (p[0] && p[1] == ':') p += 2;
  int block = 0, countingBlocks = 0;
  char text[kTag] = "";
  while (*p) {
    if (*p == '<') {
      ++block;
      // Blocks beyond the last level fall into the last slot, which keeps the index inside lv.
      int idx = block < kAnumLevels ? block : kAnumLevels - 1;
      AnumLevel& l = s.lv[idx];
      CopyStr(l.prefix, text, kTag);
      // The text between two blocks is kept twice, as this block's prefix and the previous block's
      // suffix; writeAnumDef later chooses between them.
      if (block > 1 && block - 1 < kAnumLevels) CopyStr(s.lv[block - 1].suffix, text, kTag);
      text[0] = 0;
      ++p;
      bool letter = false;
      // A block ends at either ">" or "\>", or at the end of an unclosed format.
      for (; *p && !(p[0] == '\\' && p[1] == '>') && *p != '>'; ++p) {
        char c = *p;
        if (c == 'n' || c == '0' || c == 'R' || c == 'r' || c == 'A' || c == 'a') {
          l.symbol = uint8_t(c == '0' ? 'n' : c);
          letter = true;
        } else if (c == '+') {
          // A bare "<+>" counts in plain digits. A letter that comes later in the block still
          // replaces the symbol.
          if (!letter) l.symbol = 'n', letter = true;
          s.counting = block;
          ++countingBlocks;
        } else if (c == '=') {
          // The digits after '=' must be passed over below, or the 0 in "=10" would be taken for a
          // counter symbol.
          l.setValue = int32_t(strtol(p + 1, nullptr, 10));
          if (l.setValue) s.counting = block, ++countingBlocks;
          while (p[1] >= '0' && p[1] <= '9') ++p;  // the digits are the value, not a counter
        }
      }
      // This records the number of the deepest block with a symbol, so a block without one in
      // between still takes up a level.
      if (letter && block < kAnumLevels) s.levels = block;
      // Steps over "\>" or ">" but never past the terminator when the block was left open.
      if (*p == '\\') ++p;
      if (*p) ++p;
      continue;
    }
    if (*p == '\\' && p[1]) {
      char e = p[1];
      p += 2;
      // Tabs and "\b" leave nothing in the literal text. PutOutAnum writes tabs from the
      // paragraph's own number text instead.
      if (e == 't' || e == 'b') continue;
      if (e == 'x') {
        while (isxdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p == ' ') ++p;
        // A hex character becomes a '*' in the prefix or suffix, whatever its code.
        append(text, '*');
        continue;
      }
      append(text, e == 'q' ? '\'' : e == 'Q' ? '`' : e);
      continue;
    }
    append(text, *p++);
  }
  if (block > 0 && block < kAnumLevels) CopyStr(s.lv[block].suffix, "", kTag);
  // Text after the last block belongs to the deepest level with a symbol, and writeAnumDef puts it
  // out as ANUMLSUF.
  if (s.levels > 0) CopyStr(s.lv[s.levels].trailing, text, kTag);
  // With no '+' and no non-zero '=', the deepest level is taken as the counting one, or level 1 if
  // there is none.
  if (!s.counting) s.counting = s.levels ? s.levels : 1;
  // One counting block gives 2 and several give 1; 0 leaves the choice to takeLevels.
  s.display = countingBlocks == 1 ? 2 : countingBlocks > 1 ? 1 : 0;
  return s;
}

// Formats with the same letter before the colon share one series: "H:<n+>" and "H:<n>.<n+>" both
// give "AN_H". Without a letter the paragraph tag names the series, cut to 110 characters.
void seriesName(const PgfRec& p, char* out) {
  const char* f = p.anum.format;
  if (f[0] && f[1] == ':')
    snprintf(out, kTag + 4, "AN_%c", f[0]);
  else
    snprintf(out, kTag + 4, "AN_%.110s", p.tag);
}

// The levels of the format scanned last: paragraphs of one format come in runs.
const LevelScan& levelsOf(const char* format) {
  static LevelScan last;
  static char lastFormat[kTag + 1];
  static bool known = false;
  if (!known || strcmp(lastFormat, format) != 0) {
    last = scanLevels(format);
    CopyStr(lastFormat, format, sizeof lastFormat);
    // A format too long for lastFormat is stored cut off, so it must not count as known; otherwise
    // a different format equal to the cut copy would get its levels.
    known = strlen(format) < sizeof lastFormat;
  }
  return last;
}

// Takes the scan into a series record: the counting level and the levels up to
// the deepest, where the record has no symbol yet.
void takeLevels(AnumRec& a, const LevelScan& s) {
  int L = s.counting < kAnumLevels ? s.counting : kAnumLevels - 1;
  for (int k = 1; k <= s.levels && k < kAnumLevels; ++k) {
    // The first format to describe a level wins; later formats of the series only add levels that
    // are still empty.
    if (a.lv[k].symbol) continue;
    a.lv[k] = s.lv[k];
    uint8_t d = uint8_t(s.display ? s.display : (s.levels > 1 || L != s.levels) ? 1 : 2);
    // A format with a single level always gets display 2 on level 1, whatever the scan chose.
    a.lv[k].display = k == 1 && s.levels <= 1 ? 2 : d;
  }
  if (s.levels > a.levels) a.levels = uint8_t(s.levels);
  if (a.levels > a.deepest) a.deepest = a.levels;
  // Unlike the levels, these are replaced at each call, so the record reflects the paragraph
  // handled last. PutOutAnum reads level straight after calling here.
  a.level = uint8_t(L);
  a.prevLevel = uint8_t(L);
  // Copied even when the level itself was kept, so a format without '=' clears a start value left
  // by an earlier one.
  if (L < kAnumLevels) a.lv[L].setValue = s.lv[L].setValue;
}

AnumRec* findSlot(const char* series) {
  for (int i = 0; i < curAnum; ++i)
    if (aNumList[i] && strcmp(aNumList[i]->series, series) == 0) return aNumList[i];
  return nullptr;
}

// Copies the record into a new allocation owned by aNumList. On a full list or failed allocation
// it reports the error and returns null, leaving the list as it was.
AnumRec* newSlot(const AnumRec& from) {
  // The earlier generation keeps 18 series.
  if (curAnum >= (Earlier ? 18 : kAnumSlots)) {
    ReportError(VD_ERR_OVERFLOW);
    return nullptr;
  }
  auto* a = static_cast<AnumRec*>(malloc(sizeof(AnumRec)));
  if (!a) {
    ReportError(VD_ERR_MEMORY);
    return nullptr;
  }
  *a = from;
  aNumList[curAnum++] = a;
  return a;
}

// The number text: escapes resolved, "\t" only marking where the trailing white
// space begins. Returns the offset of that trailing part.
size_t trailingStart(const char* v) {
  size_t end = 0;
  for (size_t i = 0; v[i];) {
    if (v[i] == '\\' && v[i + 1] == 't') {
      i += 2;
      continue;
    }
    if (v[i] == ' ') {
      ++i;
      continue;
    }
    if (v[i] == '\\' && v[i + 1] == 'x') {
      // A hex escape with the blank that ends it.
      i += 2;
      while (isxdigit(static_cast<unsigned char>(v[i]))) ++i;
      // This blank belongs to the escape; counting it as trailing space would write it a second
      // time.
      if (v[i] == ' ') ++i;
    } else {
      i += v[i] == '\\' && v[i + 1] ? 2 : 1;
    }
    end = i;
  }
  return end;
}

// Leading blanks are dropped and only tabs are put out; the returned offset is where the visible
// text starts.
size_t leadingTabs(const char* v, bool write) {
  size_t i = 0;
  for (; v[i] == ' ' || (v[i] == '\\' && v[i + 1] == 't');) {
    if (v[i] == ' ') {
      ++i;
      continue;
    }
    if (write) PutTab();
    i += 2;
  }
  return i;
}

// A "\t" inside the number writes nothing, a lone backslash at the very end is written as itself,
// and an unknown escape gives its second character.
void writeNumText(const char* v, size_t from, size_t to) {
  for (size_t i = from; i < to && v[i];) {
    char c = v[i++];
    if (c != '\\' || !v[i]) {
      PutOutText(static_cast<unsigned char>(c));
      continue;
    }
    char e = v[i++];
    if (e == 'q') {
      PutOutText('\'');
    } else if (e == 'Q') {
      PutOutText('`');
    } else if (e == 't') {
    } else if (e == 'x') {
      int n = 0;
      while (i < to && isxdigit(static_cast<unsigned char>(v[i]))) {
        // Only the low byte counts: keeping it as the digits come takes any run of them.
        n = (n * 16 + (isdigit(static_cast<unsigned char>(v[i])) ? v[i] - '0' : (v[i] | 0x20) - 'a' + 10)) & 0xFF;
        ++i;
      }
      if (v[i] == ' ') ++i;
      PutSpecial(n);
    } else {
      PutOutText(static_cast<unsigned char>(e));
    }
  }
}

// From the offset trailingStart returns, only blanks and "\t" remain, so this restores the gap
// between number and paragraph text.
void writeTrailing(const char* v, size_t from) {
  for (size_t i = from; v[i];) {
    if (v[i] == '\\' && v[i + 1] == 't') {
      PutTab();
      i += 2;
    } else {
      PutOut(v[i] == '\\' ? ' ' : v[i]);
      i += v[i] == '\\' && v[i + 1] ? 2 : 1;
    }
  }
}

// The value of the first stand-alone number of the text, by the symbol.
int numberValue(const char* v, uint8_t symbol) {
  auto bound = [](char c) { return c == 0 || c == ' ' || c == '.' || c == ':' || c == ',' || c == '-'; };
  for (size_t i = 0; v[i]; ++i) {
    if (i > 0 && !bound(v[i - 1])) continue;
    size_t j = i;
    while (v[j] && !bound(v[j])) ++j;
    if (j == i) continue;
    if (symbol == 'n') {
      bool digits = true;
      int value = 0;
      // Once the value reaches 100000 further digits are checked but not added, so a long run
      // cannot overflow.
      for (size_t k = i; k < j; ++k) {
        if (v[k] < '0' || v[k] > '9') digits = false;
        else if (value < 100000) value = value * 10 + (v[k] - '0');
      }
      return digits ? value : 0;
    }
    if (j == i + 1 && symbol == 'A' && v[i] >= 'A' && v[i] <= 'Z') return v[i] - 'A' + 1;
    if (j == i + 1 && symbol == 'a' && v[i] >= 'a' && v[i] <= 'z') return v[i] - 'a' + 1;
    return 0;
  }
  return 0;
}

// Leading tabs and trailing space are written in the paragraph's font, and only the visible text
// in the number's font, which is then undone.
void plainNumber() {
  const char* v = AnumVal;
  size_t start = leadingTabs(v, true);
  size_t end = trailingStart(v);
  FontRec para = FntCurr;
  if (gHaveNumFont) SetFntCurr(gNumFont);
  bool sym = SymbolFont, ding = Dingbats, wing = Wingdings;
  PutOutFont();
  writeNumText(v, start, end);
  SymbolFont = sym, Dingbats = ding, Wingdings = wing;
  SetFntCurr(para);
  PutOutFont();
  writeTrailing(v, end);
}

}  // namespace

// Decides between a series and plain text. A '0' or '=' alone is not enough, so "<=0>" makes the
// format plain.
bool HasCounters(const char* format) {
  bool inBlock = false;
  for (int i = 0; i < kTag && format[i]; ++i) {
    char c = format[i];
    if (c == '\\') {
      if (format[i + 1] == 'x') {
        i += 2;
        while (isxdigit(static_cast<unsigned char>(format[i]))) ++i;
        // The loop's own increment follows, so step back to avoid skipping the character after the
        // hex digits.
        --i;
      } else if (format[i + 1] == '>') {
        inBlock = false;
        ++i;
      } else if (format[i + 1]) {
        ++i;
      }
      continue;
    }
    if (c == '<') inBlock = true;
    else if (c == '>') inBlock = false;
    else if (inBlock && (c == 'n' || c == 'a' || c == 'A' || c == 'r' || c == 'R' || c == '+')) return true;
  }
  return false;
}

namespace {

// Resets the running state only; the series name, format and kind are left alone.
void clearHead(AnumHead& a) {
  a.used = 0;
  a.restart = 0;
  a.level = 1;
  a.levels = 1;
  a.deepest = 0;
  a.prevLevel = 0;
}

std::vector<std::array<AnumLevel, kAnumLevels>> gLevelSets;  // set n at n - 1

}  // namespace

void ClearAnumData(AnumRec& a) {
  clearHead(a);
  memset(a.lv, 0, sizeof a.lv);
}

void ClearAnumData(PgfAnum& a) {
  clearHead(a);
  a.levelSet = 0;
}

// Returns a set number starting at 1, so a levelSet of 0 can mean no levels.
int32_t StoreAnumLevels(const AnumLevel (&lv)[kAnumLevels]) {
  gLevelSets.emplace_back();
  memcpy(gLevelSets.back().data(), lv, sizeof lv);
  return int32_t(gLevelSets.size());
}

// The pointer may dangle after the next StoreAnumLevels, since the vector can move; copy the
// levels at once. A number out of range gives empty levels rather than null.
const AnumLevel* AnumLevels(int32_t set) {
  static const AnumLevel kNone[kAnumLevels] = {};
  return set > 0 && size_t(set) <= gLevelSets.size() ? gLevelSets[size_t(set) - 1].data() : kNone;
}

// Swapping with an empty vector gives the memory back, which clear() would not promise.
void FreeAnumLevels() { std::vector<std::array<AnumLevel, kAnumLevels>>().swap(gLevelSets); }

// Slots keep their place and name but lose their levels, and PutOutAnum fills these again from
// each numbered paragraph. Catalog formats fall back to the empty level set.
void InitializeAnums() {
  for (int i = 0; i < curAnum; ++i)
    if (aNumList[i]) ClearAnumData(*aNumList[i]);
  for (auto* e = static_cast<PgfCatEl*>(_LListGetFirst(frParaCatLL)); e;
       e = static_cast<PgfCatEl*>(_LListGetNext(frParaCatLL))) {
    ClearAnumData(e->pgf.anum);
    e->mark = NewFontMark();
  }
}


void ProcAnum() {
  EditPgfCurr().anum.on = GetYesNo();
  // A catalog format starts without kind or series; ProcAform sets them, and only if autonumbering
  // is already on, so this must run before it.
  if (InCatalog) {
    EditPgfCurr().anum.kind = 0;
    EditPgfCurr().anum.series[0] = 0;
  }
}

void ProcAfnt() {
  GetName();
  CopyStr(EditPgfCurr().numFont, NameBuf, kTag);
}

void ProcApos() { EditPgfCurr().anum.atEnd = GetYesNo(); }

void ProcAform() {
  GetName();
  PgfAnum& a = EditPgfCurr().anum;
  CopyStr(a.format, NameBuf, kTag);
  // Outside the catalog only the format text is kept, and PutOutAnum works out the series when the
  // paragraph is written.
  if (!InCatalog || !a.on) return;
  if (!HasCounters(a.format)) {
    a.kind = 1;
    a.levels = 0;
    return;
  }
  a.kind = 2;
  seriesName(PgfCurr, a.series);
  // The series with its levels, made from none; the format keeps the levels aside.
  AnumRec full{};
  static_cast<AnumHead&>(full) = a;
  // Zeroed so that takeLevels, which only raises these, measures this format alone.
  full.levels = full.deepest = 0;
  takeLevels(full, scanLevels(a.format));
  full.used = full.adopted = 0;
  // Hands the level numbers found by takeLevels back to the format, whose levels themselves live
  // in the stored set.
  static_cast<AnumHead&>(a) = full;
  a.levelSet = StoreAnumLevels(full.lv);
  // Only lettered series can be shared between formats, so they get a slot now and merge their
  // levels there. A series named by tag gets one at its first numbered paragraph.
  if (a.format[1] == ':') {
    if (AnumRec* slot = findSlot(a.series)) {
      takeLevels(*slot, scanLevels(a.format));
    } else {
      newSlot(full);
    }
  }
}

void ProcAval() {
  GetName();
  CopyStr(AnumVal, NameBuf, kTag);
  // Cleared first, so a paragraph whose number format is not found does not inherit the previous
  // one's font.
  gHaveNumFont = false;
  if (Earlier) {
    // A catalog format gives its family; any other name is the family itself.
    if (PgfCurr.numFont[0]) {
      const char* family = GetFntCatFam(PgfCurr.numFont);
      gNumFont = FntCurr;
      CopyStr(gNumFont.family, family ? family : PgfCurr.numFont, kTag);
      gHaveNumFont = true;
    }
  } else if (FontEl* f = RetrieveFont(PgfCurr.numFont)) {
    gNumFont = FntCurr;
    char tag[kTag];
    // The font keeps the paragraph's own tag: it is saved before the catalog format is applied and
    // put back after.
    memcpy(tag, gNumFont.tag, kTag);
    ApplyCatToFont(f->font, gNumFont);
    memcpy(gNumFont.tag, tag, kTag);
    gHaveNumFont = true;
  }
}

void PutOutAnum() {
  const PgfAnum& own = PgfCurr.anum;
  const char* f = own.format;
  if (!f[0]) return;
  if (!strpbrk(f, "naArR+=t") && strlen(f) < 3) return;
  if (!HasCounters(f)) {
    if (AnumVal[0]) plainNumber();
    return;
  }
  if (!own.series[0]) seriesName(PgfCurr, EditPgfCurr().anum.series);
  const LevelScan& s = levelsOf(f);
  AnumRec* slot = findSlot(own.series);
  if (!slot) {
    AnumRec fresh{};
    // Takes name and settings from the paragraph, then clears counters and levels so that
    // takeLevels below fills them from the scan.
    static_cast<AnumHead&>(fresh) = own;
    ClearAnumData(fresh);
    fresh.kind = 2;
    CopyStr(fresh.format, f, kTag);
    fresh.levels = 0;
    slot = newSlot(fresh);
    if (!slot) return;
  }
  takeLevels(*slot, s);
  if (!slot->lv[1].symbol) {
    if (AnumVal[0]) plainNumber();
    return;
  }
  int L = slot->level ? slot->level : 1;
  // A start value in the format becomes a pending restart: "<n=5>" asks for 5.
  if (L == 1 && slot->lv[1].setValue && !slot->restart) slot->restart = uint8_t(slot->lv[1].setValue);
  // A paragraph without number text writes nothing, but its level and pending restart are already
  // in the slot and carry over to the next number.
  if (!AnumVal[0]) return;
  if (L == 1 && !slot->restart) {
    // Restarts are inferred from the text. A series whose first number reads "4." starts at 4,
    // capped at 255 to fit the byte, and a used series that shows "1." again restarts at 1.
    int value = numberValue(AnumVal, slot->lv[1].symbol);
    if (!slot->used && value > 1) slot->restart = uint8_t(value > 255 ? 255 : value);
    else if (slot->used && value == 1) slot->restart = 1;
  }
  const char* v = AnumVal;
  size_t start = leadingTabs(v, true);
  size_t end = trailingStart(v);
  FontRec para = FntCurr;
  if (gHaveNumFont) {
    SetFntCurr(gNumFont);
    PutOutFont();
  }
  PutSControl(ANUMBER, slot->series);
  PutBControl(ANUMLEV, L);
  if (slot->restart) {
    PutBControl(ANUMSET, slot->restart);
    // Cleared once written, or every following number would restart too.
    slot->restart = 0;
  }
  // The number's visible text goes between the two ANUMVAL controls, inside the series reference
  // that ANUMBER opens and closes.
  PutBControl(ANUMVAL, 1);
  writeNumText(v, start, end);
  PutBControl(ANUMVAL, 0);
  PutBControl(ANUMBER, 0);
  // The earlier generation's definitions depend on this mark unless all series are asked for.
  slot->used = 1;
  if (gHaveNumFont) {
    SetFntCurr(para);
    PutOutFont();
  }
  writeTrailing(v, end);
  EndHyperText();
}

namespace {

void writeAnumDef(const AnumRec& a, bool allUsed) {
  if (!a.lv[1].symbol || a.adopted) return;
  // The earlier generation defines the series its text used, ten levels at most,
  // and no label prefixes.
  if (Earlier && !a.used && !allUsed) return;
  const int levels = Earlier ? 11 : kAnumLevels;
  PutSControl(ANUMDEF, a.series);
  // Levels stop at the first one without a symbol, so anything deeper than a gap is not defined.
  for (int k = 1; k < levels && a.lv[k].symbol; ++k) {
    const AnumLevel& l = a.lv[k];
    PutBControl(ANUMLEV, k);
    PutBControl(ANUMDIS, l.display);
    const char* syms = "nRrAa";
    // The position in the string is the code written: n is 0, R 1, r 2, A 3 and a 4.
    const char* at = strchr(syms, l.symbol);
    PutBControl(ANUMSYM, at ? int(at - syms) : 0);
    if (k == 1 && l.prefix[0]) {
      const AnumLevel& two = a.lv[2];
      if (two.symbol && two.labelPrefix[0] && strcmp(two.labelPrefix, l.prefix) != 0 && !Earlier)
        PutSControl(ANUMLPRE, l.prefix);
      PutSControl(ANUMPRE, l.prefix);
    } else if (k == 1) {
      PutBControl(ANUMPRE, 0);
    } else {
      if (l.labelPrefix[0] && strcmp(l.labelPrefix, a.lv[1].prefix) != 0 && !Earlier)
        PutSControl(ANUMLPRE, l.labelPrefix);
      // Deeper levels write no prefix because the text before them goes out as the suffix of the
      // level above.
      PutBControl(ANUMPRE, 0);
    }
    char suffix[kTag];
    // The next level's prefix takes precedence and keeps its blanks. In "<n>.<n+>" the "." before
    // level 2 becomes the suffix of level 1.
    if (k + 1 < kAnumLevels && a.lv[k + 1].symbol && a.lv[k + 1].prefix[0]) {
      CopyStr(suffix, a.lv[k + 1].prefix, kTag);
    } else {
      CopyStr(suffix, l.suffix, kTag);
      // The level's own suffix loses its trailing blanks.
      for (size_t n = strlen(suffix); n > 0 && suffix[n - 1] == ' ';) suffix[--n] = 0;
    }
    if (suffix[0])
      PutSControl(ANUMSUF, suffix);
    else
      PutBControl(ANUMSUF, 0);
    // Several levels can have one when formats share a series: "H:<n+>." followed by "H:<n>.<n+>)"
    // leaves "." on level 1 and ")" on level 2.
    if (l.trailing[0]) PutSControl(ANUMLSUF, l.trailing);
  }
  PutBControl(ANUMDEF, 0);
}

}  // namespace

void WriteAnumDefs(bool allUsed) {
  for (int i = 0; i < curAnum && aNumList[i]; ++i) writeAnumDef(*aNumList[i], allUsed);
  for (auto* e = static_cast<PgfCatEl*>(_LListGetFirst(frParaCatLL)); e;
       e = static_cast<PgfCatEl*>(_LListGetNext(frParaCatLL))) {
    const PgfAnum& a = e->pgf.anum;
    // Covers catalog formats with counters whose series has no slot; those with one were handled
    // by the first loop.
    if (!a.series[0] || a.kind != 2 || findSlot(a.series)) continue;
    AnumRec full;
    static_cast<AnumHead&>(full) = a;
    // If the set is gone or was reset, the levels come back empty and writeAnumDef writes nothing,
    // so call this before InitializeAnums or FreeAnumLevels.
    memcpy(full.lv, AnumLevels(a.levelSet), sizeof full.lv);
    writeAnumDef(full, allUsed);
  }
}

}  // namespace mifr
