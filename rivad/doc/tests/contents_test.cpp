// What the selection holds (pictures of a kind, insets) and the doc vars a
// document stores.
#include <cstring>

#include "docfixture.h"
#include "ofruntime.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpselect.h"

namespace {

// Puts beads into a document by hand and checks what the lookups report, with bead index 0 meaning
// that nothing was found. The first test asks for pictures and insets, with a range selected and
// with a bare cursor. The second stores encoded values in DOCVAR beads and reads them back through
// the calls that decode them.
EdBitmapBead* picture(WPX* wp, int appId) {
  auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
  b->appId = appId;
  return b;
}

}  // namespace

TEST_F(DocTest, PicturesAndInsetsInTheSelectionOrAfterTheCursor) {
  int at = wp->flowStart + 1;
  insert(at, {text("x"), picture(wp, 12), picture(wp, 9), field(4), bead(ED_FIELD_SPLIT),
              bead(ED_FIELD_END), field(7), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
  // Counted from the insert order: a field takes three beads here, so field(4) fills at + 3 to at
  // + 5 and field(7) starts at at + 6.
  int p12 = at + 1, p9 = at + 2, inset = at + 6;
  wp->selStart = {at, 0};
  wp->selEnd = {p9, 1};
  struct Case {
    int kind, found;
  } cases[] = {{0, p12}, {4, p12}, {14, p12}, {16, p9}, {5, 0}};
  // Kinds are not appId values: 0 accepts the first picture, 4 and 14 both find the one with appId
  // 12, and 16 finds the one with appId 9.
  for (const Case& c : cases) EXPECT_EQ(WpHavePictureSelected(wp, c.kind), c.found) << c.kind;
  EXPECT_EQ(WpHaveInsetSelected(wp), 0);  // the inset lies after the selection
  wp->selStart = wp->selEnd = {at, 0};   // a cursor looks on to the end of the flow
  EXPECT_EQ(WpHaveInsetSelected(wp), inset);
  EXPECT_EQ(WpHavePictureSelected(wp, 9), p9);
  wp->selStart = wp->selEnd = {inset + 2, 0};
  EXPECT_EQ(WpHaveInsetSelected(wp), 0);
  EXPECT_EQ(WpHavePictureSelected(wp, 0), 0);
}

class DocVarDoc : public DocTest {
protected:
  // A DOCVAR bead holding the value's encoding, the length word as given.
  void addVar(const char* name, KelData value, int32_t lengthDelta = 0) {
    char* bytes = nullptr;
    int n = KvMemWrite(value, 0, &bytes);
    KvFreeData(value);
    auto* v = static_cast<EdDocVarBead*>(bead(ED_DOCVAR));
    v->name = WpDocVarName(wp, name);
    v->fieldWatch = 5;
    v->valueLen = uint32_t(n);
    // v is taken anew from this call, which fits the bead to valueLen, so the bytes can be copied
    // in only afterwards.
    v = edNormalizeDocVarBeadSize(wp, v);
    std::memcpy(EdBeadData(v), bytes, size_t(n));
    KvFree(bytes);
    // The first four bytes give the length of what follows them, high byte first: with n = 20 they
    // hold 0 0 0 16. A delta of 100 makes them claim 116.
    uint32_t announced = uint32_t(n - 4 + lengthDelta);
    for (int i = 0; i < 4; ++i) EdBeadData(v)[i] = uint8_t(announced >> (24 - 8 * i));
    insert(EdSearchForBeadType(wp, 1, ED_DOCVARS_END), {v});
  }
};

TEST_F(DocVarDoc, ValuesAreReadBackFromTheirBeads) {
  addVar("count", KvMakeIntData(42));
  addVar("half", KvMakeFloatData(2.5));
  addVar("title", KvMakeStrData(-1, "Report"));
  addVar("broken", KvMakeStrData(-1, "long text"), 100);
  struct Case {
    const char* name;
    int value;
  } ints[] = {{"count", 42}, {"half", 3}, {"absent", 0}, {"broken", 0}};
  for (const Case& c : ints) EXPECT_EQ(WpGetDocVarInt(wp, c.name), c.value) << c.name;
  uint32_t word = 0;
  KelData title = WpGetDocVarCommon(wp, "title", &word);
  EXPECT_STREQ(KvStrPtrFromDataPtr(title), "Report");
  EXPECT_EQ(word, 5u);
  WpFreeDocVar(wp, title);
  EXPECT_EQ(WpGetDocVar(wp, "broken"), KelData(0));  // announces more than it holds
  EXPECT_EQ(EdFindDocVar(wp, "absent"), 0);
  EXPECT_EQ(structureProblems(), "");
}
