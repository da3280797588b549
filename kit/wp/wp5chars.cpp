// The WordPerfect 5 writer's special characters: character names (from SPECIALC
// records and Unicode runs) mapped onto ASCII bytes, WordPerfect extended
// characters of sets 1 and 3 to 8, ZapfDingbats characters and a few composed
// forms. The first table in the search order that holds a name wins.
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "vdkit.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5names.h"

namespace {

struct CharLit {
  const char* name;
  uint8_t byte;
};

#include "wp5names.inc"

constexpr const char* kDoubleQuotes[] = {"quotedbl", "quotedblleft", "quotedblright"};

// What a name stands for: a plain byte (set -1), a ZapfDingbats byte (set -2) or
// character c of a WordPerfect set.
struct CharTarget {
  int set;
  int c;
};

using NameMap = std::unordered_map<std::string_view, CharTarget>;

// The names go in with emplace, which leaves an existing entry alone, so a name already in the map
// keeps its earlier target. The character number is the table index plus first: entry 3 of a table
// added with first 194 becomes character 197.
template <size_t N>
void addSet(NameMap& m, const char* const (&names)[N], int set, int first = 0) {
  for (size_t i = 0; i < N; i++) m.emplace(names[i], CharTarget{set, first + int(i)});
}

NameMap buildMap() {
  NameMap m;
  for (const CharLit& l : kCharLits) m.emplace(l.name, CharTarget{-1, l.byte});
  // These come before the typographic set so that the curly quote names also give the plain byte
  // 0x22, even if a later table lists them.
  for (const char* q : kDoubleQuotes) m.emplace(q, CharTarget{-1, 0x22});
  addSet(m, kEuroCharSet, 1);
  addSet(m, kLineCharSet, 3);
  // Two ZapfDingbats names stand for the typographic bullets.
  m.emplace("circleblack", CharTarget{4, 0});
  m.emplace("circleshadow", CharTarget{4, 1});
  addSet(m, kTypogCharSet, 4);
  addSet(m, kIconCharSet, 5);
  addSet(m, kMathCharSet, 6);
  addSet(m, kMathExCharSet, 7);
  addSet(m, kGreekCharSet, 8);
  addSet(m, kGreekHighSet, 8, 194);
  addSet(m, kCharZapfList, -2, 32);
  return m;
}

// Built on the first call and then shared. The keys are string views into the name tables, not
// copies, so those tables must live as long as the map.
const NameMap& nameMap() {
  static const NameMap m = buildMap();
  return m;
}

// A special character is counted as n digits wide, whatever its real width, to keep the line
// position moving.
void advanceDigits(int n) { g5.StateCurr.linePos += n * g5.StateCurr.digitWidth; }

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

}  // namespace

const char* Wp5CharName(int set, int c) {
  if (c < 0) return nullptr;
  auto in = [c](const auto& names) -> const char* {
    return size_t(c) < std::size(names) ? names[size_t(c)] : nullptr;
  };
  switch (set) {
    case 1: return in(kEuroCharSet);
    case 3: return in(kLineCharSet);
    case 4: return in(kTypogCharSet);
    case 5: return in(kIconCharSet);
    case 6: return in(kMathCharSet);
    case 7: return in(kMathExCharSet);
    // Set 8 has two tables with a gap between them: 194 to 199 read kGreekHighSet from index 0 to
    // 5, and 200 upwards has no name. The bounds must stay in step with the size of that table and
    // with the 194 used in buildMap.
    case 8: return c >= 194 ? (c < 200 ? kGreekHighSet[c - 194] : nullptr) : in(kGreekCharSet);
    default: return nullptr;
  }
}

void PutWp5ExChar(int set, int c) {
  if (set > 12) {
    PutOutCh(0x3F);
  } else if (set == 0 && c >= 0x20 && c <= 0x7E) {
    PutOutCh(c);
  } else {
    // The character and set stand between two 0xC0 bytes, so character 23 of set 4 is written as
    // C0 17 04 C0.
    uint8_t code[4] = {0xC0, uint8_t(c), uint8_t(set & 0x0F), 0xC0};
    PutOutBlock(4, code);
  }
}

// The pending font name is replaced before StartText and put back after the byte is out, so the
// text that follows asks for its own font again. The name field must hold at least 13 bytes for
// the copy.
void PutSymChar(int c) {
  char saved[sizeof g5.FontPend.name];
  memcpy(saved, g5.FontPend.name, sizeof saved);
  strcpy(g5.FontPend.name, "ZapfDingbats");
  StartText();
  PutOutCh(c);
  memcpy(g5.FontPend.name, saved, sizeof saved);
}

// Tries the forms from the most exact to the loosest: a single character, a whole name in the map,
// then prefixes. A prefix test moved ahead of the map would hide longer names that have their own
// entry.
void PutSpecString(const char* name) {
  size_t n = strlen(name);
  if (n == 0) return;
  if (n == 1) {
    // A one-character name is itself the ZapfDingbats byte; one outside 0x20 to 0x7E writes
    // nothing.
    if (name[0] >= 0x20 && name[0] <= 0x7E) {
      PutSymChar(name[0]);
      advanceDigits(1);
    }
    return;
  }
  auto it = nameMap().find(std::string_view(name, n));
  if (it != nameMap().end()) {
    CharTarget t = it->second;
    if (t.set == -2) {
      PutSymChar(t.c);
    } else {
      StartText();
      if (t.set == -1)
        PutOutCh(t.c);
      else
        PutWp5ExChar(t.set, t.c);
    }
    advanceDigits(1);
    return;
  }
  int typog = startsWith(name, "copyright") ? 23 : startsWith(name, "register") ? 22
              : startsWith(name, "trademark") ? 41 : -1;
  if (typog >= 0) {
    StartText();
    PutWp5ExChar(4, typog);
    advanceDigits(1);
    return;
  }
  if (n == 3 && startsWith(name, "ps") && name[2] >= '0' && name[2] <= '9') {
    StartText();
    PutOutCh(name[2]);
    advanceDigits(1);
    return;
  }
  // The third letter tells the two apart, so "sup2" sets script 2 and writes the digit 2. The
  // pending script is restored afterwards so that the next text isn't raised or lowered too.
  if (n == 4 && (startsWith(name, "sup") || startsWith(name, "sub"))) {
    uint8_t saved = g5.FontPend.script;
    PutOutScript(name[2] == 'p' ? 2 : 3);
    StartText();
    PutOutCh(uint8_t(name[3]));
    g5.FontPend.script = saved;
    advanceDigits(1);
    return;
  }
  // The length test makes name[4] and name[5] readable: "frac12" gives 1/2 and counts as three
  // digits.
  if (startsWith(name, "frac") && n >= 6) {
    StartText();
    PutOutCh(uint8_t(name[4]));
    PutOutCh(0x2F);
    PutOutCh(uint8_t(name[5]));
    advanceDigits(3);
    return;
  }
  StartText();
  if (Display > 2) {
    PutOutString("{{");
    PutOutString(name);
    PutOutString("}}");
    // The four extra digits are the two pairs of braces.
    advanceDigits(int(n) + 4);
  } else {
    PutOutCh(0x3F);
    advanceDigits(1);
  }
}

void OwpProcUnicode() {
  StartText();
  g5.StartingFootnote = 0;
  // GetUnicode leaves its result in SControl and BControl, so both are read after each call. A
  // non-empty name goes before the byte.
  for (unsigned ch; ErrType == 0 && (ch = GetUnicode()) != 0;) {
    const char* name = SControl;
    int b = BControl;
    if (name && name[0]) {
      PutSpecString(name);
      g5.StateCurr.textWritten = 1;
    } else {
      WriteTextChar(b);
    }
  }
}
