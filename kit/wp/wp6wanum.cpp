// Outlines of the WordPerfect 6 writer: each autonumber definition becomes an
// outline (eight level styles, an outline packet and the outline definition
// code), and each number a paragraph-number code pair around the number
// display codes of its levels.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp6w.h"

namespace {

// The outline packet and the definition code both have room for exactly eight levels, so the
// loops, the ID arrays and the size sums below rest on this number. A level of 8 or more gets no
// codes.
constexpr int kLevels = 8;
constexpr uint8_t kOutlinePacket = 0x31, kStylePacket = 0x30;
// Indexed by a level's symbol: 1 (I) gives 4, 2 (i) gives 3, 3 (A) gives 2 and 4 (a) gives 1.
// Symbols 0 and 5 both give 0, the Arabic form.
constexpr uint8_t wp6ANformat[6] = {0, 4, 3, 2, 1, 0};

// One autonumber definition. It is found by def.name, while shortName (at most 12 characters) goes
// into the outline packet and marks the outline in force. The packet IDs stay 0 until written is
// set.
struct OutlineEntry {
  char shortName[13];
  bool written;
  uint16_t outlineId;
  uint16_t levelIds[kLevels];
  OmAnumDef def;
};

// wp6curANname is the short name of the outline in force, empty before the first one. Both
// counters number generated names and run on through the document until Owp6fResetOutlines.
struct AnumState {
  std::vector<OutlineEntry> wp6AnumLL;
  char wp6curANname[13] = "";
  int anNameID = 0;
  int levelStyleCount = 0;
} an;

uint8_t FormatByte(int type) { return type >= 0 && type < 6 ? wp6ANformat[type] : 0; }

// The numeral that stands for a level's number: in a level style Arabic is 0.
char Placeholder(int type, bool inStyle) {
  switch (type) {
    case 1: return 'I';
    case 2: return 'i';
    case 3: return 'A';
    case 4: return 'a';
  }
  return inStyle ? '0' : '1';
}

// The result points into the vector, so a later push_back can invalidate it.
OutlineEntry* EntryOf(const char* name) {
  for (OutlineEntry& e : an.wp6AnumLL)
    if (strcmp(e.def.name, name) == 0) return &e;
  return nullptr;
}

// DefinitionEnd copies a display of 1 from level 0 to all levels, which is why several callers ask
// level 0 on behalf of the whole outline.
bool ShowsHigher(const OmAnumDef& d, int level) { return d.levels[level].display == 1; }

// Subgroup 0x32 opens a paragraph number with four data bytes, and 0x33 closes it with none.
// Callers must write them as a pair around the same level.
void Owp6WriteParaNum(int subgroup, int level) {
  if (level >= kLevels) return;
  int data = subgroup == 0x32 ? 4 : 0;
  Wp6CodeBegin(0xD4, subgroup, 3, data);
  if (data) {
    Om_PutOutShort(1, 0);
    Om_PutOutCh(level);
    Om_PutOutCh(1);
  }
  Wp6CodeEnd(0xD4, 3, data);
}

void Owp6WriteDisplayNumber(int subgroup, int level) {
  // Even subgroups open a number display and carry the level; odd ones close it without data.
  int data = subgroup % 2 == 0 ? 1 : 0;
  Wp6CodeBegin(0xDA, subgroup, 3, data);
  if (data) Om_PutOutCh(level);
  Wp6CodeEnd(0xDA, 3, data);
}

// Text of a number: blanks as soft spaces, other characters as single bytes.
void NumberText(const char* text, bool body) {
  for (const char* c = text; *c; ++c) {
    if (*c == ' ') {
      body ? Towp6Module().OmWriteSpace() : Om_PutOutCh(0x80);
      continue;
    }
    Om_PutOutCh(uint8_t(*c));
    // Text inside a style packet does not stand on the current line, so the position moves for
    // body text alone.
    if (body) om.position += om.charUnit;
  }
}

// D8 06: the current level's pending start value.
void Owp6WriteSetNumber(const OmAnumDef& d) {
  Wp6CodeBegin(0xD8, 0x06, 0, 4);
  Om_PutOutCh(1);
  Om_PutOutCh(d.level);
  // The value goes out one lower than the wanted start: a pending 5 is written as 4.
  Om_PutOutShort(1, unsigned(d.levels[d.level].next - 1));
  Wp6CodeEnd(0xD8, 0, 4);
}

// The codes are collected on the style channel first, because the packet head states their length
// before they follow. The caller's channel is selected again at the end.
uint16_t Owp6WriteLevelPacket(const OmAnumDef& d, int level) {
  if (level >= kLevels) return 0;
  int back = om.channels.current;
  Om_SetOutFile(WP6_CH_STYLE, nullptr);
  const OmAnumLevel& lv = d.levels[level];
  NumberText(lv.prefix, false);
  Owp6WriteParaNum(0x32, level);
  Owp6WriteDisplayNumber(0x0C, level);
  Om_PutOutCh(Placeholder(lv.symbol, true));
  Owp6WriteDisplayNumber(0x0D, level);
  Owp6WriteParaNum(0x33, level);
  NumberText(lv.suffix, false);
  long length = Om_GetOutFileLength(WP6_CH_STYLE);
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  char lev[16];
  snprintf(lev, sizeof lev, "LEV%d", level);
  Owp6WriteStylePacketHead(lev, 3, ShowsHigher(d, level) ? 15 : 14, uint32_t(length), true);
  Om_ConcatFile(WP6_CH_STYLE, Owp6PacketChannel());
  // The channel has to be emptied here, or the next level's length and codes would include this
  // level's.
  Om_RemoveOutFile(WP6_CH_STYLE, nullptr);
  char name[32];
  snprintf(name, sizeof name, "levPck_%3d", ++an.levelStyleCount);
  return Owp6hAddUsedPacket(kStylePacket, uint32_t(46 + length), 8, name, nullptr, back);
}

// The number text of level i: the numerals of the levels it shows.
std::vector<char> LevelText(const OmAnumDef& d, int i) {
  std::vector<char> t;
  // When higher levels show, the text runs from level 0 to i. Three Arabic levels with suffix "."
  // give "1.1.1." for i = 2; otherwise that level gives just "1.".
  bool all = ShowsHigher(d, 0);
  for (int j = all ? 0 : i; j <= i; ++j) {
    for (const char* c = d.levels[j].prefix; *c; ++c) t.push_back(*c);
    t.push_back(Placeholder(d.levels[j].symbol, false));
    for (const char* c = d.levels[j].suffix; *c; ++c) t.push_back(*c);
  }
  return t;
}

uint16_t Owp6WriteOutlinePacket(const OmAnumDef& d, const uint16_t* ids, const char* shortName) {
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  uint32_t n = uint32_t(strlen(shortName));
  std::vector<char> texts[kLevels];
  for (int i = 0; i < kLevels; ++i) texts[i] = LevelText(d, i);
  Om_PutOutShort(1, 8);
  for (int i = 0; i < kLevels; ++i) Om_PutOutShort(1, ids[i]);
  Om_PutOutCh(ShowsHigher(d, 0) ? 0x44 : 4);
  Om_PutOutShort(1, 0);
  for (int i = 0; i < kLevels; ++i) Om_PutOutCh(FormatByte(d.levels[i].symbol));
  // This is the offset of the "VD" string: 47 bytes precede the short name, which takes 2n + 2
  // with its terminator. "VD" takes 6 more, so the level texts start at 2n + 55. A five-letter
  // name gives 59 and 65.
  Om_PutOutShort(1, 2 * n + 49);
  uint32_t at = 2 * n + 55;
  for (int i = 0; i < kLevels; ++i) {
    Om_PutOutShort(1, at);
    // Each text takes two bytes per character and a 16-bit zero. After the loop, at is the size of
    // the whole packet, which the last line passes on.
    at += 2 * uint32_t(texts[i].size()) + 2;
  }
  Owp6WriteWordString(shortName);
  Owp6WriteWordString("VD");
  for (int i = 0; i < kLevels; ++i) {
    for (char c : texts[i]) Om_PutOutShort(1, uint8_t(c));
    Om_PutOutShort(1, 0);
  }
  return Owp6hAddUsedPacket(kOutlinePacket, at, 9, d.name, nullptr, back);
}

void Owp6WriteOutlineDef(const OutlineEntry& e) {
  uint16_t ids[1 + kLevels];
  ids[0] = e.outlineId;
  for (int i = 0; i < kLevels; ++i) ids[1 + i] = e.levelIds[i];
  // The nine IDs are the outline packet's, then the eight level styles'. The 11 data bytes are a
  // 16-bit zero, eight format bytes and one flag byte.
  Wp6CodeBegin(0xD3, 0x0E, 0x80, 11, ids, 1 + kLevels);
  Om_PutOutShort(1, 0);
  for (int i = 0; i < kLevels; ++i) Om_PutOutCh(FormatByte(e.def.levels[i].symbol));
  Om_PutOutCh(ShowsHigher(e.def, 0) ? 0x44 : 0);
  Wp6CodeEnd(0xD3, 0x80, 11, 1 + kLevels);
}

// Takes over the manager's definition when its group closes. Once an outline packet exists under
// that name, the packet is merely counted again and the stored definition stays as it is.
void DefinitionEnd() {
  OmAnumDef& d = om.anumDef;
  if (Wp6Packet* p = Owp6hPacketSearch(d.name, kOutlinePacket)) {
    ++p->useCount;
    return;
  }
  // A definition again before its outline was written replaces the first.
  OutlineEntry* old = EntryOf(d.name);
  OutlineEntry e{};
  if (old) {
    memcpy(e.shortName, old->shortName, sizeof e.shortName);
  } else if (strlen(d.name) <= 12) {
    snprintf(e.shortName, sizeof e.shortName, "%.12s", d.name);
  } else {
    if (an.anNameID >= 100) {
      ReportError(9);
      return;
    }
    char made[32];
    // A name over 12 characters keeps its first ten and gets a number: "ChapterHeadings" becomes
    // "ChapterHea01" if it is the first such name.
    snprintf(made, sizeof made, "%.10s%02d", d.name, ++an.anNameID);
    snprintf(e.shortName, sizeof e.shortName, "%.12s", made);
  }
  if (d.levels[0].display == 1)
    for (int i = 0; i < kLevels; ++i) d.levels[i].display = 1;
  for (int i = 0; i < 6; ++i) d.levels[i].next = 0;
  // A start of 5 stays pending until level 0 is first numbered; a start of 1 needs no code.
  if (d.levels[0].start > 1) d.levels[0].next = d.levels[0].start;
  // A separator given both as one level's suffix and as the next level's prefix would appear
  // twice. With "." in both places, "1..1" becomes "1.1".
  for (int i = 0; i + 1 < kLevels; ++i)
    if (d.levels[i].suffix[0] && strcmp(d.levels[i].suffix, d.levels[i + 1].prefix) == 0) d.levels[i].suffix[0] = 0;
  e.def = d;
  if (old) {
    *old = e;
    return;
  }
  try {
    an.wp6AnumLL.push_back(e);
  } catch (const std::bad_alloc&) {
    ReportError(22);
  }
}

// Skips the group the record just read opens; the manager's block is closed.
void SkipGroup(int code) {
  SkipControl();
  Om_ClearCodeBlock(code, 0);
}

}  // namespace

// An outline already in force costs nothing, and one whose packet exists gets at most its
// definition code again. On first use the level packets come first, since the outline packet holds
// their IDs, and the definition code needs the IDs of both.
void Owp6VerifyOutlineDef() {
  OutlineEntry* e = EntryOf(om.anumDef.name);
  if (an.wp6curANname[0] && e && strcmp(e->shortName, an.wp6curANname) == 0) return;
  if (Owp6hPacketSearch(om.anumDef.name, kOutlinePacket)) {
    if (e && an.wp6curANname[0] && strcmp(an.wp6curANname, e->shortName) != 0) Owp6WriteOutlineDef(*e);
    if (e) snprintf(an.wp6curANname, sizeof an.wp6curANname, "%s", e->shortName);
    return;
  }
  if (!e) return;
  snprintf(an.wp6curANname, sizeof an.wp6curANname, "%s", e->shortName);
  if (e->written) return;
  for (int i = 0; i < kLevels; ++i) e->levelIds[i] = Owp6WriteLevelPacket(e->def, i);
  e->outlineId = Owp6WriteOutlinePacket(e->def, e->levelIds, e->shortName);
  Owp6WriteOutlineDef(*e);
  e->written = true;
}

void Owp6WriteAnumValue(int, long value) {
  char digits[24];
  int n = snprintf(digits, sizeof digits, "%ld", value + 1);
  for (int i = 0; i < n && i < 3; ++i) {
    Om_PutOutCh(uint8_t(digits[i]));
    om.position += om.charUnit;
  }
}

// A zero record closes a group. A definition is stored at its close; a number loads the stored
// definition at its opening and is normally written at its close.
void Towp6::OmProcANum(int code) {
  bool zero = VifIsZeroRecord();
  OmAnumDef& d = om.anumDef;
  switch (code) {
    case ANUMDEF:
      if (zero) DefinitionEnd();
      break;
    case ANUMBER: {
      if (!zero) {
        if (OutlineEntry* e = EntryOf(d.name)) d = e->def;
        // Inside a note a marked number is left out as a whole.
        if ((om.status & OMS_FTN_BODY) && (BControl & 1)) SkipGroup(ANUMBER);
        else break;
      }
      int level = d.level;
      if (level >= kLevels) break;
      OutlineEntry* e = EntryOf(d.name);
      if (!(an.wp6curANname[0] && e && strcmp(e->shortName, an.wp6curANname) == 0)) Owp6VerifyOutlineDef();
      if (level == 0 && !d.levels[0].prefix[0] && d.levels[0].levelPrefix[0]) NumberText(d.levels[0].levelPrefix, true);
      OmAnumLevel& lv = d.levels[level];
      if (lv.next) {
        Owp6WriteSetNumber(d);
        lv.next = 0;
        // The stored copy is cleared as well, because the next number loads it again and would
        // otherwise restart the count.
        if (e) e->def.levels[level].next = 0;
      }
      Owp6WriteParaNum(0x32, level);
      // For level 2 this writes levels 0, 1 and 2 when higher levels show, else level 2 alone, all
      // inside one paragraph-number pair.
      for (int j = ShowsHigher(d, level) ? 0 : level; j <= level; ++j) {
        NumberText(d.levels[j].prefix, true);
        Owp6WriteDisplayNumber(0x0C, j);
        Om_PutOutCh(Placeholder(d.levels[j].symbol, false));
        Owp6WriteDisplayNumber(0x0D, j);
        // The numeral counts as two character widths, whatever symbol stands for it.
        om.position += 2 * om.charUnit;
        NumberText(d.levels[j].suffix, true);
      }
      Owp6WriteParaNum(0x33, level);
      NumberText(lv.levelSuffix, true);
      break;
    }
    case ANUMREF:
      if (!zero && (om.status & OMS_FTN_BODY) && (BControl & 1))
        Om_SkipNumberReference([](int c) { return c == ' ' || c == '\t'; });
      break;
    case ANUMVAL:
      // The stream's own number text: the writer's codes stand for it.
      if (!zero && d.level < kLevels) SkipGroup(ANUMVAL);
      break;
    default: break;
  }
}

void Owp6fResetOutlines() { an = AnumState{}; }
