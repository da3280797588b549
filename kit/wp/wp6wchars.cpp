// Special characters of the WordPerfect 6 writer: named glyphs become extended
// characters (F0 number set F0) by the names of the format's character sets,
// the one table of them that the reader also uses; reserved text bytes become
// hard spaces, soft hyphens and typographic quotes and dashes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fromwp6_charsets.h"
#include "towp6.h"
#include "wp6w.h"

namespace {

struct NamedChar {
  const char* name;
  uint8_t set, number;
};

// The names of every set, sorted by name (byte order, at most 32 characters);
// where two characters share a name the first in set order is kept.
const std::vector<NamedChar>& NameIndex() {
  static const std::vector<NamedChar> index = [] {
    std::vector<NamedChar> v;
    for (int s = 0; s < kWp6CharSetCount; ++s)
      for (int n = 0; n < kWp6CharSets[s].count && n < 256; ++n)
        if (const char* name = kWp6CharSets[s].names[n]; name && name[0])
          v.push_back({name, uint8_t(kWp6CharSets[s].set), uint8_t(n)});
    std::stable_sort(v.begin(), v.end(), [](const NamedChar& a, const NamedChar& b) { return strncmp(a.name, b.name, 32) < 0; });
    return v;
  }();
  return index;
}

}  // namespace

void Owp6ExtendedChar(int set, int number) {
  Om_PutOutCh(0xF0);
  Om_PutOutCh(number & 0xFF);
  Om_PutOutCh(set & 0xFF);
  Om_PutOutCh(0xF0);
}

// The row of a glyph name, or null.
static const NamedChar* Owp6SpecCharSearch(const char* name) {
  const std::vector<NamedChar>& v = NameIndex();
  auto it = std::lower_bound(v.begin(), v.end(), name,
                             [](const NamedChar& row, const char* key) { return strncmp(row.name, key, 32) < 0; });
  return it != v.end() && strncmp(it->name, name, 32) == 0 ? &*it : nullptr;
}

void Towp6::OmWriteSpecialC(const char* name) {
  const NamedChar* row = Owp6SpecCharSearch(name);
  if (row) Owp6ExtendedChar(row->set, row->number);
  else Owp6ExtendedChar(0, '?');
}

void Towp6::OmWriteVifExtChar(int byte, int opening) {
  switch (byte) {
    case 1: case 2: case 3: case 31: Om_PutOutCh(0x81); break;
    case 4: Owp6ExtendedChar(4, opening == 1 ? 30 : 31); break;
    case 11: Owp6ExtendedChar(4, 33); break;
    case 12: Owp6ExtendedChar(4, 34); break;
    case 29: Om_PutOutCh(0x82); break;
    default: break;
  }
}

void Towp6::OmWriteSpecUni(int value) {
  bool symbolFont = (value >= 0x120 && value <= 0x1FF) || (value >= 0x220 && value <= 0x27F) ||
                    (value >= 0x2A0 && value <= 0x2FF) || (value >= 0x320 && value <= 0x37F) ||
                    (value >= 0x3A0 && value <= 0x3FF);
  // The symbol fonts' glyphs have no names here yet: a question mark stands in.
  if (symbolFont) Owp6ExtendedChar(0, '?');
  else OmWriteTextChar('?');
}
