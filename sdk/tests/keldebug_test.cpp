// The debugger's text forms: quoting, the line of every kind of value, element names
// from a formats list, path selection by field and by index, and the tidying of the
// escaped brackets of element names.
#include "keldebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvdatafile.h"

namespace {

// Runs the describer and copies each line into a std::string before freeing the array of lines, so
// results outlive the KEL values. The value and the formats still belong to the caller, who frees
// them after the call.
std::vector<std::string> Lines(const char* name, KelData value, const char* path = "", int depth = 0,
                               KelData formats = KV_NULL) {
  KelData lines = KelArrayThatDescribesDatum(name, value, path, depth, formats);
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(lines); ++i) out.push_back(KvStrPtrFromArray(lines, i));
  KvFreeData(lines);
  return out;
}

using Strings = std::vector<std::string>;

KelData Ints(std::initializer_list<int> values) {
  KelData a = KvMakeArray(0);
  for (int v : values) a = KvAddIntToArray(a, KvArraySize(a), v);
  return a;
}

// Each entry holds a path followed by the names of the elements of the array at that path, so the
// name of element i is at position i + 1. In {"P", "X", "Y", "TAGS"}, element 1 of P is named by
// position 2, "Y".
KelData Formats(std::initializer_list<std::initializer_list<const char*>> entries) {
  KelData list = KvMakeArray(0);
  for (auto entry : entries) {
    KelData e = KvMakeArray(0);
    for (const char* s : entry) e = KvAddStrToArray(e, KvArraySize(e), s);
    list = KvAddArrayToArray(list, KvArraySize(list), e);
  }
  return list;
}

// Objects named by their handle: 1 an existing Box whose parent is Shape, 2 an
// existing Root without parent, 3 remote, anything else gone.
KelObjectView TestObjects(KelData object) {
  // The handle sits in the record behind the word, which KvRecordOf reaches. A handle such as 9
  // falls to the default case, whose empty view is shown as "Non-existant object".
  KelData handle = reinterpret_cast<const KelObjectRec*>(KvRecordOf(object))->handle;
  switch (KvIntFromDataPtr(handle)) {
    case 1: return {KelObjectState::Existing, "Box", "Shape"};
    case 2: return {KelObjectState::Existing, "Root", ""};
    case 3: return {KelObjectState::Remote, "", ""};
    default: return {};
  }
}

// The translated size text still holds %s and %n after its number. Passed whole to a printf-style
// function, it would ask for arguments that nobody supplies, so only the %d may be replaced: "Bin
// %d %s%n" with 3 gives "Bin 3 %s%n".
const char* Glossary(const char* text) {
  if (std::strcmp(text, "Binary data, size = %d bytes") == 0) return "Bin %d %s%n";  // no format string
  if (std::strcmp(text, "Remote Object") == 0) return "Fernobjekt";
  return text;
}

TEST(KelQuoter, EscapesNewlinesQuotesAndBackslashes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", "\"\""},
               {"plain", "\"plain\""},
               {"two\nlines", "\"two\\nlines\""},
               {"say \"hi\"", "\"say \\\"hi\\\"\""},
               {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
               {"tab\tstays", "\"tab\tstays\""}};
  for (const auto& c : cases) EXPECT_EQ(KelQuoter(c.in), c.out) << c.in;
}

TEST(KelDescribe, OneLineForEveryKindThatIsNoArray) {
  KelDescribeObject = TestObjects;
  // The M case holds this same word with its low bit set. The KvFreeData in the loop must leave
  // the block of such a marked word alone, since the block is freed through the unmarked word
  // after the loop.
  KelData marked = KvMakeStrData(-1, "held");
  const struct {
    const char* name;
    KelData value;
    const char* line;
  } cases[] = {
      {"N", KV_NULL, "N = null"},
      {"", KV_NULL, "null"},
      {"I", KvMakeIntData(-42), "I = -42"},
      {"D", KvMakeFloatData(0.1), "D = 0.1"},
      {"D", KvMakeFloatData(1.0 / 3.0), "D = 0.333333333333333"},
      {"D", KvMakeFloatData(123456789012345678.0), "D = 1.23456789012346e+17"},
      {"S", KvMakeStrData(-1, "a\"b\nc"), "S = \"a\\\"b\\nc\""},
      {"M", marked | 1, "M = \"held\""},
      {"O", KvMakeObjectData(KvMakeIntData(1), KV_NULL), "O = Object Box, inheritsFrom Shape"},
      {"O", KvMakeObjectData(KvMakeIntData(2), KV_NULL), "O = Object Root, inheritsFrom <null>"},
      {"O", KvMakeObjectData(KvMakeIntData(3), KV_NULL), "O = Remote Object"},
      {"O", KvMakeObjectData(KvMakeIntData(9), KV_NULL), "O = Non-existant object"},
      {"B", KvMakeBinaryData(17, nullptr), "B = Binary data, size = 17 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.name, c.value), Strings{c.line}) << c.line;
    KvFreeData(c.value);
  }
  KvFreeData(marked);
  // An entry block is the interpreter's: it is not shown.
  auto* entry = static_cast<KelRecord*>(KvMalloc(16));
  entry->type = KV_TYPE_ENTRY;
  EXPECT_EQ(Lines("E", reinterpret_cast<KelData>(entry) | 1), Strings{"E = Datatype cannot be displayed"});
  KvFree(entry);
  // The hook is global: left set, it would answer for the objects of later tests, and the class
  // chain path below would not be reached.
  KelDescribeObject = nullptr;
}

TEST(KelDescribe, ObjectsWithoutADescriberAreReadThroughTheirClassChain) {
  // The chain runs from the root down, so the last name is the class and the one before it the
  // parent: Root, Shape, Box reads as Box inheriting from Shape. An empty chain means that the
  // object is gone.
  KelClassChainFn before = KelObjectClassChain;
  KelObjectClassChain = [](KelData object) {
    KelData handle = reinterpret_cast<const KelObjectRec*>(KvRecordOf(object))->handle;
    return handle == KV_NULL ? std::vector<std::string>{} : std::vector<std::string>{"Root", "Shape", "Box"};
  };
  KelData live = KvMakeObjectData(KvMakeIntData(1), KV_NULL), gone = KvMakeObjectData(KV_NULL, KV_NULL);
  EXPECT_EQ(Lines("O", live), Strings{"O = Object Box, inheritsFrom Shape"});
  EXPECT_EQ(Lines("O", gone), Strings{"O = Non-existant object"});
  KvFreeData(live);
  KvFreeData(gone);
  KelObjectClassChain = before;
}

TEST(KelDescribe, TranslatedTextsAreNoFormatStrings) {
  KelTranslate = Glossary;
  KelDescribeObject = TestObjects;
  KelData a = KvMakeArray(2);
  KvArrayDataAddr(a)[0] = KvMakeBinaryData(3, "abc");
  KvArrayDataAddr(a)[1] = KvMakeObjectData(KvMakeIntData(3), KV_NULL);
  EXPECT_EQ(Lines("A", a), (Strings{"A[0] = Bin 3 %s%n", "A[1] = Fernobjekt"}));
  KvFreeData(a);
  KelTranslate = nullptr;
  KelDescribeObject = nullptr;
}

// [1, null, [2, [3, 4]], "x"]
KelData Nested() {
  // Slot 1 is never assigned and stays null. The inner pair is appended after the 2, giving [2,
  // [3, 4]] for slot 2.
  KelData inner = Ints({3, 4});
  KelData mid = KvAddArrayToArray(Ints({2}), 1, inner);
  KelData a = KvMakeArray(4);
  KvArrayDataAddr(a)[0] = KvMakeIntData(1);
  KvArrayDataAddr(a)[2] = mid;
  KvArrayDataAddr(a)[3] = KvMakeStrData(-1, "x");
  return a;
}

TEST(KelDescribe, ElementsAreNamedByIndexAndTidied) {
  KelData a = Nested();
  // There is no line for A[1]: a null element is left out, although a null passed as the value
  // itself is shown. Nested indexes are first written as separate escaped pairs and then joined,
  // so \[2\]\[1\]\[0\] becomes [2,1,0].
  EXPECT_EQ(Lines("A", a), (Strings{"A[0] = 1", "A[2,0] = 2", "A[2,1,0] = 3", "A[2,1,1] = 4", "A[3] = \"x\""}));
  EXPECT_EQ(Lines("", a)[1], "[2,0] = 2");
  KvFreeData(a);
  KelData empty = KvMakeArray(0);
  EXPECT_TRUE(Lines("E", empty).empty());
  KvFreeData(empty);

  // A value's own brackets and backslashes are not tidied.
  KelData s = KvAddStrToArray(KvMakeArray(0), 0, "\\]\\[");
  // Quoting doubles both backslashes of the value, and the tidying must stop short of the quoted
  // part, or it would take them for escaped brackets of a name.
  EXPECT_EQ(Lines("S", s), Strings{"S[0] = \"\\\\]\\\\[\""});
  KvFreeData(s);
}

TEST(KelDescribe, LinesOverTheLimitKeepTheirEscapes) {
  KelData a = KvAddArrayToArray(KvMakeArray(0), 0, Ints({5}));
  // The escaped line "<name>\[0\]\[0\] = 5" is the name and 14 characters: 160 is
  // still tidied, 161 is not.
  std::string edge(146, 'N'), longer(147, 'N');
  EXPECT_EQ(Lines(edge.c_str(), a), Strings{edge + "[0,0] = 5"});
  EXPECT_EQ(Lines(longer.c_str(), a), Strings{longer + "\\[0\\]\\[0\\] = 5"});
  KvFreeData(a);
}

TEST(KelDescribe, FormatsNameTheElementsOfTheirArrays) {
  // P is a point [x, y, tags]; its field TAGS is indexed.
  KelData p = Ints({10, 20});
  p = KvAddArrayToArray(p, 2, Ints({7, 8}));
  // The Q entry comes first, so a lookup for P has to pass over an entry that does not match.
  // P.TAGS names just its element 0, which is why element 1 falls back to its index.
  KelData formats = Formats({{"Q", "NOPE"}, {"P", "X", "Y", "TAGS"}, {"P.TAGS", "FIRST"}});
  EXPECT_EQ(Lines("P", p, "", 0, formats), (Strings{"P.X = 10", "P.Y = 20", "P.TAGS.FIRST = 7", "P.TAGS[1] = 8"}));
  EXPECT_STREQ(kelGetFormatElementName(formats, "P", 1), "Y");
  EXPECT_EQ(kelGetFormatElementName(formats, "P", 3), nullptr);
  EXPECT_EQ(kelGetFormatElementName(formats, "R", 0), nullptr);
  EXPECT_EQ(kelGetFormatElementName(KV_NULL, "P", 0), nullptr);

  // Paths: a field name in any case, an index (after its taken-off bracket), and what
  // follows one level down.
  const struct {
    const char* path;
    int depth;
    Strings lines;
  } cases[] = {
      {"y", 0, {"P.Y = 20"}},
      {".Y", 0, {"P.Y = 20"}},
      {"TAGS", 0, {"P.TAGS.FIRST = 7", "P.TAGS[1] = 8"}},
      {"TAGS[1]", 0, {"P.TAGS[1] = 8"}},
      {"TAGS.FIRST", 0, {"P.TAGS.FIRST = 7"}},
      {"0]", 1, {"P.X = 10"}},
      {"2][1]", 1, {"P.TAGS[1] = 8"}},
      {"2,1]", 1, {"P.TAGS[1] = 8"}},
      {"[2].first", 0, {"P.TAGS.FIRST = 7"}},
      {"Z", 0, {}},
      {"9]", 1, {}},
      {"-1]", 1, {}},
      {"]", 1, {}},
      {"COUNT]", 1, {}},  // a name, and no interpreter to read it
  };
  for (const auto& c : cases) EXPECT_EQ(Lines("P", p, c.path, c.depth, formats), c.lines) << c.path;

  // With a hook set, a name inside brackets is turned into an index: COUNT gives 1 and so P.Y. The
  // -1 returned for other names selects nothing.
  KelIndexFromName = [](const char* name) { return std::strcmp(name, "COUNT") == 0 ? 1 : -1; };
  EXPECT_EQ(Lines("P", p, "COUNT]", 1, formats), Strings{"P.Y = 20"});
  EXPECT_EQ(Lines("P", p, "OTHER]", 1, formats), Strings{});
  KelIndexFromName = nullptr;

  // Without formats every element is named by its index.
  EXPECT_EQ(Lines("P", p, "2]", 1), (Strings{"P[2,0] = 7", "P[2,1] = 8"}));
  KvFreeData(p);
  KvFreeData(formats);
}

TEST(KelDescribe, DeepNestingDoesNotExhaustTheStack) {
  KelData a = KvMakeIntData(1);
  // Each pass wraps the value in one more array, so both the describing and the freeing must
  // manage 100000 levels without a call per level. At five characters a level, the name alone has
  // half a million, far over the 160 that are still tidied.
  for (int i = 0; i < 100000; ++i) a = KvAddDataToArray(KvMakeArray(0), 0, a);
  std::vector<std::string> lines = Lines("A", a);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("\\[0\\] = 1"));  // too long to be tidied
  KvFreeData(a);
}

}  // namespace
