// fromwp6: outline definitions, paragraph-number definitions, set-number
// codes and paragraph numbers as one eight-level autonumber stream "ParaNum";
// page-number formats.
#include <cctype>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

namespace {

// Leaves text unchanged once it is full: n + 1 must stay below kWp6LevelText so that the closing
// zero still fits.
void appendTo(char* text, int c) {
  size_t n = strlen(text);
  if (n + 1 < kWp6LevelText) {
    text[n] = char(c);
    text[n + 1] = 0;
  }
}

bool isLetter(int c) { return isalpha(c & 0xFF) != 0; }

// Cuts src to the buffer size and adds the zero itself, so src may be a slice from the middle of a
// longer string.
void setText(char* dst, const char* src, size_t n) {
  if (n >= kWp6LevelText) n = kWp6LevelText - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

// Sets the two style-definition bits while the number texts are read, so
// that the codes met there write nothing; puts the old bits back when done.
struct DefinitionBits {
  uint32_t saved;
  DefinitionBits() : saved(pgData.modeFlags) { pgData.modeFlags |= WP6M_STYLEDEF | WP6M_STYLEFORMDEF; }
  // Puts back the whole word, not just the two bits, so a change made to any other mode flag
  // during the object's lifetime is undone here.
  ~DefinitionBits() { pgData.modeFlags = saved; }
};

// The end of the variable-length function at `at` (code c), with the read
// position after its subgroup; 0, with the corruption reported, for a size 0.
long functionAt(long at, int c, int* sub) {
  long end = Iwp6FunctionEnd(at);
  if (!end) {
    Iwp6CorruptCode(c);
    return 0;
  }
  Done = 0;
  Iseek(at + 1);
  *sub = GetIn();
  return end;
}

}  // namespace

// Folds the method bytes with 0x40 added onto the plain ones, so 3 and 0x43 both give 2. The
// result 5 stands for "no number"; callers that treat 5 and 0x45 specially must test the raw byte
// before calling.
int Iwp6sMethodCode(int m) {
  switch (m) {
    case 0: case 6: case 0x40: case 0x46: return 0;
    case 1: case 0x41: return 4;
    case 2: case 0x42: return 3;
    case 3: case 0x43: return 2;
    case 4: case 0x44: return 1;
    default: return 5;
  }
}

// Reads the outline definition at the read position into the level arrays and writes nothing to
// the stream. Returns 1 when the number strings were read, and 0 when the definition is already
// written, a level has method 5 or 0x45, or no level is numbered.
int Iwp6sDefineParaOutline(const uint16_t* ids, int idCount) {
  Wp6State& s = pgData;
  if (s.anumDefWritten) return 0;
  long data = Itell();
  int styleIds[kWp6Levels];
  // ids[0] is passed over: level 0 takes ids[1], level 1 takes ids[2], and so on. A level beyond
  // idCount gets 0, which means no style yet.
  for (int l = 0; l < kWp6Levels; l++) styleIds[l] = l + 1 < idCount ? ids[l + 1] : 0;
  int n = Iwp6sReadDosUInt();
  for (int i = 0; i < n && !Done; i++) {
    int id = Iwp6sReadDosUInt();
    // The IDs in the data fill just the levels that the caller's list left at 0. Entries past the
    // eighth are read but not kept.
    if (i < kWp6Levels && styleIds[i] == 0) styleIds[i] = id;
  }
  long afterIds = Itell();
  for (int l = 0; l < kWp6Levels && !ErrType; l++) {
    // The last byte is not cleared; appendTo and setText put nothing but a zero there.
    memset(s.levelPrefix[l], 0, kWp6LevelText - 1);
    memset(s.levelSuffix[l], 0, kWp6LevelText - 1);
    if (styleIds[l]) Iwp6sReadAnumLevStyle(styleIds[l], l);
  }
  Done = 0;
  // The style texts lie elsewhere in the file, so the position is set afresh from afterIds, past
  // three bytes that are not used.
  Iseek(afterIds + 3);
  uint8_t methods[kWp6Levels];
  for (uint8_t& m : methods) m = uint8_t(GetIn());
  bool numbered = false;
  for (int l = 0; l < kWp6Levels; l++) {
    int m = methods[l];
    // Ends the whole definition: earlier levels keep the methods just stored, later ones the
    // methods they had before.
    if (m == 5 || m == 0x45) {
      s.levelMethod[l] = 0;
      return 0;
    }
    int code = Iwp6sMethodCode(m);
    if (code != 5) numbered = true;
    s.levelMethod[l] = uint8_t(code);
  }
  // With no numbered level, all eight levels turn into bullets: the symbol becomes the first
  // prefix character, and method 5 gives it a width of 1 in Iwp6sGetANumLength.
  if (!numbered) {
    static const uint8_t kBullets[kWp6Levels] = {0x2A, 0xF8, 0x2D, 0xDC, 0x2A, 0x2B, 0xF9, 0x78};
    for (int l = 0; l < kWp6Levels; l++) {
      s.levelPrefix[l][0] = char(kBullets[l]);
      s.levelSuffix[l][0] = 0;
      s.levelMethod[l] = 5;
      s.levelShowOne[l] = 1;
    }
    return 0;
  }
  GetIn();
  GetIn();
  uint16_t offsets[kWp6Levels];
  for (uint16_t& o : offsets) o = uint16_t(Iwp6sReadDosUInt());
  char name[12];
  Iwp6sReadWordString(name, sizeof name, 22);
  for (int l = 0; l < kWp6Levels && !ErrType; l++) {
    // Offsets count from data, the position on entry. A level whose offset points past the file is
    // skipped, and the others are still read.
    if (data + offsets[l] >= Iwp6FileSize()) continue;
    Done = 0;
    Iseek(data + offsets[l]);
    Iwp6sReadLevNumString(l);
  }
  Done = 0;
  return 1;
}

// Splits the style's text into the level's prefix and suffix around the number shown in it: "("
// number ")" gives prefix "(" and suffix ")". The read position is the same on return.
void Iwp6sReadAnumLevStyle(int styleId, int level) {
  Wp6State& s = pgData;
  long here = Itell();
  Wp6Packet* p = Iwp6_RetrievePacketByID(styleId, s.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) return;
  Done = 0;
  Iseek(long(p->offset));
  int n = Iwp6sReadDosUInt();
  for (int i = 0; i < n && !Done; i++) Iwp6sReadDosUInt();
  Iwp6sReadDosUInt();
  uint32_t textOffset = Iwp6sReadDosULong();
  Iwp6sReadDosULong();
  int32_t length = Iwp6sReadDosSLong();
  // The sum is made in 64 bits, since two 32-bit offsets could wrap round and pass the test.
  if (Done || uint64_t(p->offset) + textOffset >= uint64_t(Iwp6FileSize())) {
    Done = 0;
    Iseek(here);
    return;
  }
  Iseek(long(p->offset + textOffset));
  DefinitionBits bits;
  char* prefix = s.levelPrefix[level];
  char* suffix = s.levelSuffix[level];
  bool afterNumber = false;
  long remaining = length;
  while (remaining >= 1 && !Done && !ErrType) {
    long at = Itell();
    int c = Iwp6Peek();
    if (c < 0) break;
    if (c >= 0xF0) {
      Iwp6ProcessFixLenCode();
    } else if (c >= 0xD0) {
      int sub = 0;
      long end = functionAt(at, c, &sub);
      if (!end) break;
      // An even subgroup of 0xDA opens the displayed number and the next odd one closes it. The
      // digits between them are skipped, or they would end up in the suffix.
      if (c == 0xDA && sub % 2 == 0) {
        long after = Iwp6FindFunctionEnd(0xDA, sub + 1, end);
        Done = 0;
        Iseek(after ? after : end);
        afterNumber = true;
        // A further number in the same text starts the suffix again, so the suffix is what follows
        // the last one.
        suffix[0] = 0;
      } else {
        Iseek(end);
      }
    } else if (c >= 1 && c <= 126) {
      GetIn();
      appendTo(afterNumber ? suffix : prefix, c);
    } else if (c == 0x80 || c == 0x81 || c == 0x84) {
      GetIn();
      appendTo(afterNumber ? suffix : prefix, c == 0x84 ? '-' : ' ');
    } else {
      Iwp6ProcessByteCode();
    }
    long used = Itell() - at;
    // Counts at least one byte per round, so the loop ends even if a handler leaves the position
    // where it was.
    remaining -= used > 0 ? used : 1;
  }
  Done = 0;
  Iseek(here);
}

// Fills what the style text left empty and decides whether the level shows its own number alone.
// "(1)" has one placeholder and gives "(" and ")"; "1.a)" has two and gives prefix ".", suffix ")"
// and levelShowOne 0.
void Iwp6sReadLevNumString(int level) {
  Wp6State& s = pgData;
  s.levelShowOne[level] = 1;
  char text[12];
  Iwp6sReadWordString(text, sizeof text, 22);
  int len = int(strlen(text));
  // Placeholders: digits, and I, i, a, A not standing between two letters.
  int places[12], count = 0;
  for (int i = 0; i < len; i++) {
    int c = uint8_t(text[i]);
    bool ph = isdigit(c);
    if (!ph && (c == 'I' || c == 'i' || c == 'a' || c == 'A')) {
      // A letter that is itself a placeholder does not count as a neighbour. In "Part I" the a
      // stands between P and r and is plain text, while in "Ia" both letters are placeholders.
      bool before = i > 0 && isLetter(text[i - 1]) && !(count && places[count - 1] == i - 1);
      bool after = i + 1 < len && isLetter(text[i + 1]);
      ph = !(before && after);
    }
    if (ph) places[count++] = i;
  }
  char* prefix = s.levelPrefix[level];
  char* suffix = s.levelSuffix[level];
  if (count < 2) {
    if (count == 0) {
      if (!prefix[0] && len) setText(prefix, text, size_t(len));
      if (!suffix[0] && len) setText(suffix, text, size_t(len));
      return;
    }
    if (!prefix[0] && places[0] > 0) setText(prefix, text, size_t(places[0]));
    int last = places[count - 1];
    if (!suffix[0] && last + 1 < len) setText(suffix, text + last + 1, size_t(len - last - 1));
    return;
  }
  s.levelShowOne[level] = 0;
  int last = places[count - 1], before = places[count - 2];
  if (!suffix[0] && last + 1 < len) setText(suffix, text + last + 1, size_t(len - last - 1));
  // The prefix is just the text between the last two placeholders, because what stands before them
  // belongs to the higher levels.
  if (!prefix[0] && last - before > 1) setText(prefix, text + before + 1, size_t(last - before - 1));
}

void Iwp6sInitAutoNumDef(int method, int level) {
  if (pgData.anumDefWritten || level < 0 || level >= kWp6Levels) return;
  pgData.levelMethod[level] = uint8_t(method == 5 || method == 0x45 ? 0 : Iwp6sMethodCode(method));
}

void Iwp6sWriteAutoNumLevelDef(int l) {
  Wp6State& s = pgData;
  Iwp6sPutBControl(ANUMDIS, s.levelShowOne[l] == 1 ? 2 : 1);
  Iwp6sPutBControl(ANUMSYM, s.levelMethod[l]);
  Iwp6sPutSControl(ANUMPRE, s.levelPrefix[l]);
  Iwp6sPutSControl(ANUMSUF, s.levelSuffix[l]);
  // A start of 0 or 1 is stored as 0 and needs no ANUMSET; a higher one is written out.
  if (s.levelStart[l] > 1) Iwp6sPutIControl(ANUMSET, unsigned(s.levelStart[l]));
  else s.levelStart[l] = 0;
  s.levelNext[l] = s.levelLast[l] = s.levelStart[l];
}

void Iwp6sWriteAutoNumDef() {
  Wp6State& s = pgData;
  // From here on Iwp6sDefineParaOutline and Iwp6sInitAutoNumDef leave the levels alone, so the
  // arrays keep matching the definition in the stream.
  s.anumDefWritten = 1;
  Iwp6sPutSControl(ANUMDEF, s.anumStreamName);
  for (int l = 1; l <= kWp6Levels; l++) {
    Iwp6sPutBControl(ANUMLEV, l);
    Iwp6sWriteAutoNumLevelDef(l - 1);
  }
  Iwp6sPutBControl(ANUMDEF, 0);
}

// The data holds a count, the first level and then 16-bit values. Values are stored one lower than
// they count, so 4 sets 5. If the data ends early, the levels already set keep their new values.
void Iwp6sSetAutoNumberValues(const uint8_t* data, int avail) {
  Wp6State& s = pgData;
  if (avail < 2) return;
  KvByteReader f(data, size_t(avail));
  int count = f.u8At(0), first = f.u8At(1);
  if (count > kWp6Levels) count = kWp6Levels;
  for (int i = 0; i < count; i++) {
    int level = first + i;
    size_t at = size_t(2 + 2 * i);
    if (level >= kWp6Levels || !f.fits(at, 2)) break;
    int32_t v = f.le16At(at) + 1;
    if (v == s.levelStart[level]) continue;
    // Before the definition is written the value becomes the level's start; afterwards it can
    // change just the next number.
    if (!s.anumDefWritten) s.levelStart[level] = s.levelNext[level] = s.levelLast[level] = v;
    else s.levelNext[level] = v;
  }
}

int Iwp6sGetANumLength(int symbol, long v) {
  switch (symbol) {
    case 0: return v <= 9 ? 1 : v <= 99 ? 2 : v <= 999 ? 3 : 4;
    case 1:
    case 2: {
      int n = int(v / 1000);
      // Letters in one roman digit: 4 and 9 take two, 8 takes 1 + 3. For 1994 the sum is 1 + 2 + 2
      // + 2 = 7, as in MCMXCIV.
      auto digit = [](long d) { return d == 9 || d == 4 ? 2 : d >= 5 ? 1 + int(d - 5) : int(d); };
      n += digit(v / 100 % 10) + digit(v / 10 % 10) + digit(v % 10);
      return n;
    }
    case 3:
    case 4: return v < 27 ? 1 : 2;
    default: return 1;
  }
}

void Iwp6sWriteAutoNumber(int l) {
  Wp6State& s = pgData;
  if (s.modeFlags & WP6M_STYLEDEF) return;
  if (l < 0 || l >= kWp6Levels) return;
  // The definition is held back until the first number, so that definitions and start values met
  // before it can still change it.
  if (!s.anumDefWritten) Iwp6sWriteAutoNumDef();
  Iwp6sPutSControl(ANUMBER, s.anumStreamName);
  Iwp6sPutBControl(ANUMLEV, l + 1);
  // ANUMSET is written when the number does not follow the last one. After a definition starting
  // at 3 both counters are 3, so the first number writes ANUMSET 3; the second compares 4 with 3 +
  // 1 and writes none.
  if (s.levelNext[l] != s.levelLast[l] + 1) Iwp6sPutIControl(ANUMSET, unsigned(s.levelNext[l]));
  s.levelLast[l] = s.levelNext[l];
  auto advance = [&](const char* t) {
    for (const char* p = t; *p; ++p) Iwp6aAdvanceCP(uint8_t(*p));
    s.cpCurrent += int32_t(strlen(t));
  };
  if (s.levelShowOne[l] == 1) {
    advance(s.levelPrefix[l]);
    advance(s.levelSuffix[l]);
    int n = Iwp6sGetANumLength(s.levelMethod[l], s.levelNext[l]);
    s.cpCurrent += n;
    for (int i = 0; i < n; i++) Iwp6aAdvanceCP('n');
  } else {
    for (int i = 0; i <= l; i++) {
      advance(s.levelPrefix[i]);
      advance(s.levelSuffix[i]);
      s.cpCurrent += Iwp6sGetANumLength(s.levelMethod[i], s.levelNext[i]);
    }
  }
  s.paraNumLevel = uint8_t(l);
  s.levelNext[l]++;
  // A number at this level restarts all deeper levels.
  for (int i = l + 1; i < kWp6Levels; i++) s.levelNext[i] = s.levelStart[i];
  Iwp6sPutBControl(ANUMBER, 0);
}

// Copies the text of a number to the output up to the function (code, sub), which is left unread
// for the caller. Other variable-length functions are skipped.
void Iwp6sWriteAutoNumberVal(int code, int sub) {
  DefinitionBits bits;
  while (!Done && !ErrType) {
    long at = Itell();
    int c = GetIn();
    if (c >= 1 && c <= 126) {
      PutOut(c);
    } else if (c == 0x80 || c == 0x81 || c == 0x84) {
      PutOut(c == 0x84 ? '-' : ' ');
    } else if (c >= 0xD0 && c < 0xF0) {
      int s = 0;
      long end = functionAt(at, c, &s);
      if (!end) break;
      if (c == code && s == sub) {
        Iseek(at);
        break;
      }
      Iseek(end);
    } else {
      // The handlers read the code byte themselves, so it is given back first.
      Iwp6Unget(at);
      if (c >= 0xF0) Iwp6ProcessFixLenCode();
      else Iwp6ProcessByteCode();
    }
  }
}

void Iwp6sWritePageNumMode(int method, const char* text) {
  if (pgData.modeFlags & WP6M_STYLEDEF) return;
  if (method == 5 || method == 0x45) {
    Iwp6sPutSControl(PNUMFORM, text);
    return;
  }
  int code = Iwp6sMethodCode(method);
  // Code 5, an unknown method, writes nothing and leaves the page-number format as it was.
  if (code <= 4) Iwp6sPutBControl(PNUMFORM, code);
}
