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

// One row of the sorted name list. The name pointer is borrowed from kWp6CharSets and nothing is
// copied, so a row costs little to move while sorting and owns no memory.
struct NamedChar {
  const char* name;
  // The pair as it goes into the output, one byte each. The set is the number the table gives for
  // itself, not the position of that set in the table.
  uint8_t set, number;
};

// The names of every set, sorted by name (byte order, at most 32 characters);
// where two characters share a name the first in set order is kept.
const std::vector<NamedChar>& NameIndex() {
  // Built on the first call and constant from then on, so later calls pay only for the search, and
  // pointers to its rows stay valid until the program ends.
  static const std::vector<NamedChar> index = [] {
    std::vector<NamedChar> v;
    // Characters are gathered in set order, then by number, and the sort below relies on that
    // order for duplicates. Null and empty names are left out, and the limit of 256 keeps the
    // number within its byte.
    for (int s = 0; s < kWp6CharSetCount; ++s)
      for (int n = 0; n < kWp6CharSets[s].count && n < 256; ++n)
        if (const char* name = kWp6CharSets[s].names[n]; name && name[0])
          v.push_back({name, uint8_t(kWp6CharSets[s].set), uint8_t(n)});
    // The sort has to be stable: rows with equal names stay in set order, so a search that lands
    // on the first of them gets the one from the earliest set. The comparison must stay the same
    // as in Owp6SpecCharSearch, 32 characters included, or the binary search would miss rows.
    std::stable_sort(v.begin(), v.end(), [](const NamedChar& a, const NamedChar& b) { return strncmp(a.name, b.name, 32) < 0; });
    return v;
  }();
  return index;
}

// Rows that are not characters of the format's sets: characters of set 0
// and 10 by name, the glyphs of the Wingdings font (set 101), each with the
// character that stands in for it, and the other names of characters of the
// sets: the sans and plain forms of set 4's marks, the clock faces (all the
// watch of set 5). Sorted by name, byte order.
struct SubstituteChar {
  const char* name;
  // In set 0 the numbers used here are ASCII codes: 38 is the ampersand, 32 a space and 63 a
  // question mark. A row with 0, 63 therefore writes the same bytes as a name that is not found at
  // all.
  uint8_t set, number;
};
// Nothing sorts or checks this table when it is built or run, so a new row must go in at its place
// in byte order or the binary search can miss it and its neighbours. Digits and punctuation come
// before letters: "10clock" precedes "1clock" because '0' is less than 'c', and "wing212" precedes
// "wing92".
constexpr SubstituteChar kSubstitutes[] = {
    {"10clock", 5, 31},
    {"11clock", 5, 31},
    {"12clock", 5, 31},
    {"1clock", 5, 31},
    {"3-1/2floppy", 4, 96},
    {"3clock", 5, 31},
    {"4clock", 5, 31},
    {"4loopinblacksquare", 5, 19},
    {"5-1/4floppy", 5, 18},
    {"5clock", 5, 31},
    {"6clock", 5, 31},
    {"7clock", 5, 31},
    {"8clock", 5, 31},
    {"9clock", 5, 31},
    {"aleph", 10, 245},
    {"ampersand", 0, 38},
    {"aquarius", 5, 26},
    {"aries", 5, 26},
    {"arrowdownleftopen", 0, 63},
    {"arrowdownsolidcirc", 0, 63},
    {"arrowleftdown", 0, 63},
    {"arrowleftdownbold", 0, 63},
    {"arrowleftup", 0, 63},
    {"arrowleftupbold", 0, 63},
    {"arrowopendown&left", 0, 63},
    {"arrowopenleft&down", 0, 63},
    {"arrowopenleft&up", 0, 63},
    {"arrowopenup&left", 0, 63},
    {"arrowupleftopen", 0, 63},
    {"asteriskthree", 0, 42},
    {"banner", 0, 63},
    {"barbroken", 0, 124},
    {"bell", 0, 63},
    {"bomb", 5, 108},
    {"book", 0, 63},
    {"bookpage", 0, 63},
    {"bookpagecornerdown", 0, 63},
    {"bookpages", 0, 63},
    {"boxleftwithxmark", 5, 25},
    {"boxrightwithxmark", 5, 25},
    {"boxwithxmark", 5, 25},
    {"boxwithxmarkbrush", 5, 25},
    {"braceleft", 0, 123},
    {"braceright", 0, 125},
    {"bracketleft", 0, 91},
    {"bracketright", 0, 93},
    {"cancer", 5, 26},
    {"candle", 0, 63},
    {"capricorn", 5, 26},
    {"carrot", 0, 94},
    {"colon", 0, 58},
    {"comma", 0, 44},
    {"computer", 0, 63},
    {"copyright", 4, 23},
    {"copyrightsans", 4, 23},
    {"crossceltic", 5, 61},
    {"crossmaltese", 5, 64},
    {"daggersans", 4, 39},
    {"deltadownconvexright", 0, 63},
    {"deltaleftconvexbot", 0, 63},
    {"deltaupconvexleft", 0, 63},
    {"diamondblacksmall", 5, 117},
    {"diamondsmall", 5, 117},
    {"diamondwith?mark", 0, 63},
    {"dollar", 0, 36},
    {"emspace", 0, 32},
    {"enspace", 0, 32},
    {"envelope", 5, 41},
    {"envelopeback", 5, 41},
    {"envelopefront", 5, 41},
    {"etcetera", 0, 63},
    {"exclam", 0, 33},
    {"eyeglasses", 0, 63},
    {"filingcabinet", 0, 63},
    {"flag", 0, 63},
    {"folderclosed", 0, 63},
    {"folderopen", 0, 63},
    {"gemini", 5, 26},
    {"handpointdown", 5, 43},
    {"handpointleft", 5, 43},
    {"handpointright", 5, 43},
    {"handpointup", 5, 43},
    {"handwrite", 5, 45},
    {"hardisk", 0, 63},
    {"hellohand", 5, 44},
    {"helmwheel", 5, 6},
    {"hourglass", 5, 32},
    {"keyboard", 0, 63},
    {"lefthandwithpen", 5, 45},
    {"leo", 5, 26},
    {"libra", 5, 26},
    {"mail", 5, 41},
    {"mailbox", 0, 63},
    {"mailboxnew", 0, 63},
    {"mailboxnone", 0, 63},
    {"mailboxunread", 0, 63},
    {"moonandstar", 0, 63},
    {"mouse", 0, 63},
    {"numbersign", 0, 35},
    {"okaysign", 5, 44},
    {"openbook", 0, 63},
    {"parenleft", 0, 40},
    {"parenright", 0, 41},
    {"peacesign", 5, 44},
    {"percent", 0, 37},
    {"period", 0, 46},
    {"phonesymbol", 5, 30},
    {"pisces", 5, 26},
    {"plus", 0, 43},
    {"question", 0, 63},
    {"quotesinglright", 4, 28},
    {"register", 4, 22},
    {"registersans", 4, 22},
    {"righthandwithpen", 5, 45},
    {"sagittarius", 5, 4},
    {"scissor", 5, 34},
    {"scissorbot", 5, 33},
    {"scorpio", 5, 26},
    {"skullandcrossbones", 0, 63},
    {"smallsquareblack", 4, 47},
    {"space", 0, 32},
    {"squareblacksmall", 4, 47},
    {"squarewithloops", 5, 96},
    {"straightface", 5, 7},
    {"sun", 5, 6},
    {"symbol127", 0, 32},
    {"symbol160", 0, 32},
    {"symbol240", 0, 32},
    {"symbol255", 0, 32},
    {"tapereel", 5, 39},
    {"taurus", 5, 26},
    {"telephone", 5, 30},
    {"thinspace", 0, 32},
    {"thumbsdown", 5, 22},
    {"thumbsup", 5, 44},
    {"trackball", 5, 25},
    {"trademarksans", 4, 41},
    {"underscore", 0, 95},
    {"virgo", 5, 26},
    {"wing155", 0, 63},
    {"wing156", 0, 63},
    {"wing157", 0, 63},
    {"wing158", 0, 63},
    {"wing205", 0, 63},
    {"wing206", 0, 63},
    {"wing207", 0, 63},
    {"wing208", 0, 63},
    {"wing209", 0, 63},
    {"wing210", 0, 63},
    {"wing211", 0, 63},
    {"wing212", 0, 63},
    {"wing92", 0, 63},
    {"winlogo", 0, 63},
    {"yin&yang", 0, 63},
    {"zapf127", 0, 63},
    {"zapf160", 0, 32},
    {"zapf32", 0, 32},
};

// The glyph names of the Symbol font by code, 0x20-0x7F and 0xA0-0xFF.
constexpr const char* kSymbolLow[96] = {
    "space", "exclam", "universal", "numbersign", "existential", "percent", "ampersand", "suchthat",
    "parenleft", "parenright", "asteriskmath", "plus", "comma", "minus", "period", "slash",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", "colon", "semicolon", "less", "equal", "greater", "question",
    "congruent", "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Phi", "Gamma",
    "Eta", "Iota", "theta1", "Kappa", "Lambda", "Mu", "Nu", "Omicron",
    "Pi", "Theta", "Rho", "Sigma", "Tau", "Upsilon", "sigma1", "Omega",
    "Xi", "Psi", "Zeta", "bracketleft", "therefore", "bracketright", "perpendicular", "underscore",
    "radicalex", "alpha", "beta", "chi", "delta", "epsilon", "phi", "gamma",
    "eta", "iota", "phi1", "kappa", "lambda", "mu", "nu", "omicron",
    "pi", "theta", "rho", "sigma", "tau", "upsilon", "omega1", "omega",
    "xi", "psi", "zeta", "braceleft", "bar", "braceright", "similar", "symbol127",
};
// Indexed by code minus 0xA0, so code 0xA5 is entry 5, "infinity". Codes 0x80 to 0x9F belong to
// neither table and must be kept out before indexing. Placeholder names such as "symbol160" have
// rows in kSubstitutes that turn them into a space.
constexpr const char* kSymbolHigh[96] = {
    "symbol160", "Upsilon1", "minute", "lessequal", "fraction", "infinity", "florin", "club",
    "diamond", "heart", "spade", "arrowboth", "arrowleft", "arrowup", "arrowright", "arrowdown",
    "degree", "plusminus", "second", "greaterequal", "multiply", "proportional", "partialdiff", "bullet",
    "divide", "notequal", "equivalence", "approxequal", "ellipsis", "arrowvertex", "arrowhorizex", "carriagereturn",
    "aleph", "Ifraktur", "Rfraktur", "weierstrass", "circlemultiply", "circleplus", "emptyset", "intersection",
    "union", "propersuperset", "reflexsuperset", "notsubset", "propersubset", "reflexsubset", "element", "notelement",
    "angle", "gradient", "registerserif", "copyrightserif", "trademarkserif", "product", "radical", "dotmath",
    "logicalnot", "logicaland", "logicalor", "arrowdblboth", "arrowdblleft", "arrowdblup", "arrowdblright", "arrowdbldown",
    "lozenge", "angleleft", "registersans", "copyrightsans", "trademarksans", "summation", "parenlefttp", "parenleftex",
    "parenleftbt", "bracketlefttp", "bracketleftex", "bracketleftbt", "bracelefttp", "braceleftmid", "braceleftbt", "braceex",
    "symbol240", "angleright", "integral", "integraltp", "integralex", "integralbt", "parenrighttp", "parenrightex",
    "parenrightbt", "bracketrighttp", "bracketrightex", "bracketrightbt", "bracerighttp", "bracerightmid", "bracerightbt", "symbol255",
};

}  // namespace

// The number is written before the set, the reverse of the parameter order: set 4, number 33 gives
// the bytes F0 21 04 F0. Both values are cut to their low byte.
void Owp6ExtendedChar(int set, int number) {
  Om_PutOutCh(0xF0);
  Om_PutOutCh(number & 0xFF);
  Om_PutOutCh(set & 0xFF);
  Om_PutOutCh(0xF0);
}

// The row of a glyph name, or null.
static const NamedChar* Owp6SpecCharSearch(const char* name) {
  const std::vector<NamedChar>& v = NameIndex();
  // Finds the first row not less than the name, which for a shared name is the one the stable sort
  // put first.
  auto it = std::lower_bound(v.begin(), v.end(), name,
                             [](const NamedChar& row, const char* key) { return strncmp(row.name, key, 32) < 0; });
  // The position found is only where the name would belong, so equality is tested too. Names that
  // agree in their first 32 characters count as the same.
  return it != v.end() && strncmp(it->name, name, 32) == 0 ? &*it : nullptr;
}

// Writes exactly one extended character whatever the name is. The format's own sets are asked
// first, so a row of kSubstitutes takes effect only for a name that the index does not hold.
void Towp6::OmWriteSpecialC(const char* name) {
  if (const NamedChar* row = Owp6SpecCharSearch(name)) {
    Owp6ExtendedChar(row->set, row->number);
    return;
  }
  // The end is derived from the array's size, so adding rows needs no count to be updated.
  const SubstituteChar* end = kSubstitutes + sizeof kSubstitutes / sizeof kSubstitutes[0];
  const SubstituteChar* it = std::lower_bound(kSubstitutes, end, name, [](const SubstituteChar& row, const char* key) {
    return strncmp(row.name, key, 32) < 0;
  });
  // As above, the position must be confirmed by comparing names. An unknown name becomes a
  // question mark rather than vanishing from the text.
  if (it != end && strncmp(it->name, name, 32) == 0) Owp6ExtendedChar(it->set, it->number);
  else Owp6ExtendedChar(0, '?');
}

// Turns a reserved byte into its WordPerfect form, either a one-byte code or an extended character
// of set 4. A byte without a case writes nothing.
void Towp6::OmWriteVifExtChar(int byte, int opening) {
  switch (byte) {
    case 1: case 2: case 3: case 31: Om_PutOutCh(0x81); break;
    // One byte serves for both quotes of a pair, so the caller has to say which is meant: exactly
    // 1 selects the opening one, and any other value, not just 0, the closing one.
    case 4: Owp6ExtendedChar(4, opening == 1 ? 30 : 31); break;
    case 11: Owp6ExtendedChar(4, 33); break;
    case 12: Owp6ExtendedChar(4, 34); break;
    case 29: Om_PutOutCh(0x82); break;
    default: break;
  }
}

void Towp6::OmWriteSpecUni(int value) {
  // The hundreds digit picks the font and the low byte the glyph, starting at 0x20. The 0x2xx and
  // 0x3xx blocks leave out 0x80 to 0x9F, while the 0x1xx block runs through without a gap.
  bool symbolFont = (value >= 0x120 && value <= 0x1FF) || (value >= 0x220 && value <= 0x27F) ||
                    (value >= 0x2A0 && value <= 0x2FF) || (value >= 0x320 && value <= 0x37F) ||
                    (value >= 0x3A0 && value <= 0x3FF);
  int low = value & 0xFF;
  // The symbolFont test is needed besides the range: without it 0x280 would pass and index
  // kSymbolHigh at 0x80 - 0xA0, which is -32. Such values go on to the plain question mark at the
  // end instead.
  if (value >= 0x220 && value <= 0x2FF && symbolFont) {
    // The code is turned into a glyph name and then looked up like any other named glyph. For
    // example, 0x261 has the low byte 0x61, entry 65 of kSymbolLow, "alpha"; 0x2A5 is entry 5 of
    // kSymbolHigh, "infinity".
    OmWriteSpecialC(low < 0x80 ? kSymbolLow[low - 0x20] : kSymbolHigh[low - 0xA0]);
    return;
  }
  // The glyphs of the other symbol fonts have no names here: a question mark stands in.
  if (symbolFont) Owp6ExtendedChar(0, '?');
  else OmWriteTextChar('?');
}
