// The character tables, code-page lists, units, colours and the linked list,
// walked as data.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "vdchars.h"
#include "vdcpage.h"
#include "vdlist.h"
#include "vdunits.h"

namespace {

TEST(NamedCharacters, LookupsOfTheVocabulary) {
  struct Case {
    unsigned code;
    const char* name;
    // The fallback byte the entry must hold, or -1 to leave it unchecked: U+4E00 has no name and
    // falls to 0x3F, a question mark.
    int byte;
  } cases[] = {{0x00E9, "eacute", -1}, {0x2014, "emdash", -1}, {0x00A0, "", 0x20},
               {0x4E00, "", 0x3F},     {0x0041, "", 0x41},     {0x005E, "circumflex", -1},
               {0x0085, "", 0x3F},     {0x0391, "Alpha", -1},  {0x27BE, "arrowopenends", -1},
               {0xFB02, "fi", -1},     {0x2013, "endash", -1}, {0x0330, "", 0x3F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const VdUniEntry& e = VdUniLookup(c.code);
    EXPECT_STREQ(e.name, c.name);
    if (c.byte >= 0) {
      EXPECT_EQ(e.byte, c.byte);
    }
  }
}

TEST(NamedCharacters, SharedNamesComeFromEachCodePoint) {
  // Two code points may share a name, so each must be found by its own code. The second check
  // keeps a pair from passing because both are unnamed.
  for (auto [a, b] : {std::pair{0x0394u, 0x2206u}, {0x00D0u, 0x0110u}, {0x03A9u, 0x2126u}}) {
    EXPECT_STREQ(VdUniLookup(a).name, VdUniLookup(b).name);
    EXPECT_STRNE(VdUniLookup(a).name, "");
  }
}

TEST(NamedCharacters, SortedTableIsAscendingAndOutsideTheRanges) {
  for (int i = 0; i < kUniCodUniqueCount; i++) {
    if (i) {
      // Strictly less, so a duplicate code fails as well as one out of order.
      EXPECT_LT(uniCodUniqueIndex[i - 1], uniCodUniqueIndex[i]);
    }
    // The lookup has to arrive at this table's own entry; a code answered from elsewhere with
    // another name would show here.
    EXPECT_STREQ(VdUniLookup(uniCodUniqueIndex[i]).name, uniCodUniqueMap[i].name);
  }
}

TEST(CodePages, ForwardTakesFirstNameReverseTakesFlaggedByte) {
  EXPECT_EQ(VdCpByName(Char437List, "eacute"), 0x82);
  EXPECT_EQ(VdCpByName(Char437List, "alpha"), 0xE0);
  EXPECT_STREQ(VdCpNameOf(Char437List, 0xE0), "alpha");
  EXPECT_EQ(VdCpByName(Char850List, "Ntilde"), 0xA5);
  // A name the list lacks gives -1, which cannot be mistaken for a byte.
  EXPECT_EQ(VdCpByName(Char850List, "sup2"), -1);
  EXPECT_EQ(VdCpByName(DOSchars, "bullet"), 0x07);
  EXPECT_EQ(VdCpNameOf(DOSchars, 0x27), nullptr);  // only forward entries carry it
  EXPECT_EQ(VdCpList(852), Char437List);
  // Code page 850 puts the small eth at D0, the capital at D1, and the
  // multiplication sign at 9E.
  EXPECT_EQ(VdCpByName(Char850List, "eth"), 0xD0);
  EXPECT_EQ(VdCpByName(Char850List, "Eth"), 0xD1);
  EXPECT_EQ(VdCpByName(Char850List, "multiply"), 0x9E);
}

TEST(CodePages, EveryByteHasAtMostOneReverseName) {
  for (int cp : kVdCodePages) {
    SCOPED_TRACE(cp);
    std::set<int> reverse;
    for (const VdCpEntry* e = VdCpList(cp); e->name; e++)
      if (e->reverse) {
        // The insert reports false for a byte already in the set, so a second reverse entry for
        // one byte fails and prints its name.
        EXPECT_TRUE(reverse.insert(e->byte).second) << e->name;
      }
  }
  std::set<int> reverse;
  for (const VdCpEntry* e = DOSchars; e->name; e++)
    if (e->reverse) {
      EXPECT_TRUE(reverse.insert(e->byte).second) << e->name;
    }
}

TEST(Units, ConversionAndClasses) {
  EXPECT_EQ(VdConvertValue(1440, 1440, 1000), 1000);
  EXPECT_EQ(VdConvertValue(1440, 0, 1000), 0);
  VdSetSrcUnit(DEFUNITS, 7);
  for (long u : srcUnits) EXPECT_EQ(u, 1440);
  // The unit tables are global: the call above put every class at 1440, and from here each call
  // names one class.
  VdSetSrcUnit(FONTUNIT, 4);
  VdSetSrcUnit(RULEUNIT, 2);
  VdSetSrcUnit(TABSUNIT, 14);
  EXPECT_EQ(srcUnits[FONTUNIT], 7200);
  EXPECT_EQ(srcUnits[RULEUNIT], 1440);
  EXPECT_EQ(srcUnits[TABSUNIT], 1440);
  VdSetDstUnits(72, 1440, 1200, 600, 1000);
  // One value per unit class, in index order; with fewer than kVdUnitClasses the loop would read
  // past the array. The five arguments fill several classes each, while 1 and 10 come from none of
  // them.
  const long want[] = {1000, 72, 1440, 1200, 600, 1000, 600, 1000, 1, 10, 600};
  for (int i = 0; i < kVdUnitClasses; i++) EXPECT_EQ(dstUnits[i], want[i]);
}

TEST(Colours, Components) {
  int r, g, b;
  IdentifyRgbColor(0x40000005, &r, &g, &b);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{170, 0, 170}));
  // Here the colour lies in the number itself with red in the lowest byte, unlike the calls around
  // it, where the low byte picks a colour.
  IdentifyRgbColor(0x84332211, &r, &g, &b);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0x11, 0x22, 0x33}));
  IdentifyRgbColor(0x40000011, &r, &g, &b);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{20, 20, 20}));
  int c, m, y, k;
  Rgb2Cmyk(255, 0, 0, &c, &m, &y, &k, 255);
  EXPECT_EQ((std::tuple{c, m, y, k}), (std::tuple{0, 255, 255, 0}));
  Rgb2Cmyk(255, 0, 0, &c, &m, &y, &k, 100);
  EXPECT_EQ((std::tuple{c, m, y, k}), (std::tuple{0, 100, 100, 0}));
  Cmyk2Rgb(&r, &g, &b, 80, 0, 100, 0, 100);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{51, 255, 0}));
  // Black is added to each ink before subtracting from the maximum: 255 - (10 + 5) = 240, 255 -
  // (200 + 5) = 50, 255 - (0 + 5) = 250.
  Cmyk2Rgb(&r, &g, &b, 10, 200, 0, 5, 255);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{240, 50, 250}));
  // Inks a damaged document gives count within 0 to the maximum.
  Cmyk2Rgb(&r, &g, &b, INT_MAX, INT_MIN, 50, 0, 100);
  // INT_MAX counts as 100 and INT_MIN as 0; the ink of 50 leaves 127.5, cut to 127.
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0, 255, 127}));
  Cmyk2Rgb(&r, &g, &b, 0, 0, 0, INT_MAX, 255);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0, 0, 0}));
  // Three such values overflow an int sum, yet the result must still be the brightest pattern, and
  // below, the darkest.
  EXPECT_EQ(Rgb2Pattern(INT_MAX, INT_MAX, INT_MAX), 13);
  EXPECT_EQ(Rgb2Pattern(INT_MIN, INT_MIN, 0), 17);
}

TEST(Colours, PatternThresholds) {
  // The pattern depends on the sum of the three components; neighbouring sums such as 761 and 760
  // pin both sides of a threshold.
  struct Case {
    int sum, pattern;
  } cases[] = {{765, 13}, {761, 13}, {760, 14}, {653, 14}, {652, 15}, {545, 15}, {437, 16},
               {329, 18}, {221, 19}, {220, 20}, {113, 20}, {112, 17}, {0, 17}};
  for (const Case& c : cases) {
    // Spreads the sum over red, then green, then blue, each at most 255: 545 becomes 255, 255, 35.
    int r = std::min(c.sum, 255), g = std::min(c.sum - r, 255), b = c.sum - r - g;
    EXPECT_EQ(Rgb2Pattern(r, g, b), c.pattern) << c.sum;
  }
  EXPECT_EQ(Pattern2XPattern(0), 13);
  EXPECT_EQ(Pattern2XPattern(20), 2);
  EXPECT_EQ(Pattern2XPattern(17), 0);
  EXPECT_EQ(Pattern2XPattern(99), 0);
}

// The link comes first, so a pointer to the item is also a pointer to its link, as the list's void
// pointers need.
struct Item {
  VdLink link;
  int value;
};

Item* item(int v) {
  Item* i = static_cast<Item*>(calloc(1, sizeof(Item)));
  i->value = v;
  return i;
}

// Walks the list into a string, one character per item, so values must stay within 0 to 9. The
// walk moves the list's cursor.
std::string values(VdLList* l) {
  std::string s;
  for (void* e = _LListGetFirst(l); e; e = _LListGetNext(l)) s += char('0' + static_cast<Item*>(e)->value);
  return s;
}

TEST(LinkedList, InsertWalkRemoveSortDestroy) {
  VdLList* l = _LList();
  Item* a = item(1);
  EXPECT_EQ(_LListInsertEnd(l, a), 1);
  _LListInsertEnd(l, item(3));
  _LListInsertBegin(l, item(5));
  _LListInsertAfter(l, item(4), a);
  // Index 0 means no current item: inserting sets no cursor, and GetNext without one does not
  // start the walk.
  EXPECT_EQ(_LListGetCurrentIndex(l), 0);
  _LListGetNext(l);
  EXPECT_EQ(_LListGetCurrentIndex(l), 0);
  _LListInsertBefore(l, item(2), a);
  EXPECT_EQ(values(l), "52143");
  EXPECT_EQ(_LListGetSpecific(l, 5), nullptr);
  EXPECT_EQ(static_cast<Item*>(_LListGetSpecific(l, 2))->value, 1);
  // This index counts from 1 while GetSpecific counts from 0: item 1 in 52143 is 2 there and 3
  // here.
  EXPECT_EQ(_LListGetCurrentIndex(l), 3);
  EXPECT_EQ(_LListGetSpecific(l, 5), nullptr);
  EXPECT_EQ(_LListGetCurrent(l), a);  // the cursor stayed
  EXPECT_EQ(_LListSort(l, [](void* x, void* y) {
              return static_cast<Item*>(x)->value - static_cast<Item*>(y)->value;
            }),
            5);
  EXPECT_EQ(values(l), "12345");
  _LListGetFirst(l);
  // After the sort this item is both first and current, so the removal must pass the cursor on. It
  // returns the count left.
  EXPECT_EQ(_LListRemoveLink(l, a), 4);
  EXPECT_EQ(_LListGetCurrent(l), _LListGetFirst(l));
  EXPECT_EQ(_LListIsMember(l, a), -1);
  // Removal only unlinks the item, so freeing it falls to the caller.
  free(a);
  // With every pair equal, the sort must keep the order it found.
  _LListSort(l, [](void*, void*) { return 0; });
  EXPECT_EQ(values(l), "2345");
  EXPECT_EQ(_LListDestroy(l), nullptr);
}

TEST(LinkedList, OrderedInsertAndInvalidHeads) {
  VdLList* l = _LList();
  // Answers -1 to insert before e, 0 to insert right after it and 1 to go on; next is null at the
  // last item. Placing 3 in the list 1, 4 gives 0 at item 1.
  auto ascending = [](void* e, void* next, void* n) {
    int v = static_cast<Item*>(n)->value;
    if (v < static_cast<Item*>(e)->value) return -1;
    if (!next || v < static_cast<Item*>(next)->value) return 0;
    return 1;
  };
  for (int v : {4, 1, 3, 9, 2}) _LListInsert(l, item(v), ascending);
  EXPECT_EQ(values(l), "12349");
  // A callback that never settles on a place lets the item go to the end, so 7 and 5 keep their
  // order of arrival.
  for (int v : {7, 5}) _LListInsert(l, item(v), [](void*, void*, void*) { return 1; });
  EXPECT_EQ(values(l), "1234975");
  l->id = 3;
  EXPECT_EQ(_LListValidate(l), kVdListInvalid);
  EXPECT_EQ(_LListDestroy(l), l);  // not freed
  // The mark must be live again before the purge, or the list would still be refused.
  l->id = kVdListLive;
  EXPECT_EQ(_LListPurge(l), 0);
  EXPECT_EQ(_LListGetCount(l), 0);
  _LListDestroy(l);
  EXPECT_EQ(_LListGetCount(nullptr), 0);
  EXPECT_EQ(_LListGetFirst(nullptr), nullptr);
}

}  // namespace
