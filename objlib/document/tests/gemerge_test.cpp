// Merging one document's things into another: colours, fonts, fills and callbacks
// name the target's entries, shared ones once, and the merged
// document goes through the codec.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "gefills.h"
#include "gemerge.h"
#include "gecmds.h"
#include "gehooks.h"
#include "geshell.h"
#include "getextedit.h"

namespace {

// Tests build things in b, the source, merge them into a, the target, and then look up what the
// merged things name in a's own tables. Both documents stay alive until TearDown frees each by
// itself, so a merged thing cannot share blocks with its source.
class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = grMainInit(0, 1, 1);
    b = grMainInit(0, 1, 2);
    reInitGe(a);
    reInitGe(b);
  }
  void TearDown() override {
    grFreeGraphic(a);
    grFreeGraphic(b);
  }
  // The rectangle belongs to the document, so the pointer stays good after the conversion state is
  // cleaned up.
  thing* rect(GE* ge) {
    CvtState st;
    mlInit(ge, &st);
    CvtRect(ge, &st, 0, 0, 100, 100);
    thing* t = st.curPart;
    mlCleanupCvt(ge, &st);
    return t;
  }
  // Adds an entry to colour map 0 and returns its index. Note that loadCmapEntry takes the
  // transparent flag before the value; c is the first of the four components after it, and the
  // rest are 0.
  int colour(GE* ge, const char* name, uint32_t value, int transparent = 0, int c = 0) {
    return loadCmapEntry(ge, &ge->cmaps[0], name, transparent, value, c, 0, 0, 0);
  }
  // Grows the table by one; on the first call regloc gets a null block and makes a new one. The
  // name is copied into the document's memory because a literal could not be freed with it.
  void addCallback(GE* ge, const char* name) {
    ge->callbacks =
        static_cast<GeCallback*>(regloc(ge, ge->callbacks, sizeof(GeCallback) * size_t(ge->callbackCount + 1)));
    auto* copy = static_cast<char*>(gloc(ge, std::strlen(name) + 1));
    std::strcpy(copy, name);
    ge->callbacks[ge->callbackCount++] = GeCallback{copy, nullptr, 0};
  }
  const NamedColor& entry(GE* ge, int i) { return ge->cmaps[0].entries[i]; }
  // Index i matches the order of merging just when the target's page was empty before, as it is in
  // the tests that use this.
  thing* merged(int i) { return geMembers(a->paintList)->members[i]; }
  GE* a = nullptr;
  GE* b = nullptr;
};

TEST_F(MergeTest, ColoursMatchByValueAndNewNamesAreMadeUnique) {
  const int aCount = a->cmaps[0].count;
  const int red = colour(a, "Signal", 0x123456);
  colour(a, "Sky", 0x654321);
  colour(a, "Sky+", 0x111111);
  colour(a, "Glass", 0x222222, 1, 10);
  // Signal is found by value although the name differs. Sky has a new value, but "Sky" and "Sky+"
  // are taken, so it becomes "Sky++". Clear matches Glass in spite of cyan 99 against 10, while
  // Opaque has the same value and cyan but is not transparent, so it is added.
  struct Case {
    const char* name;
    uint32_t value;
    int transparent, cyan;
    const char* wantName;  // the target's entry the colour ends at
    bool added;
  } const cases[] = {
      {"Other name", 0x123456, 0, 0, "Signal", false},
      {"Sky", 0x999999, 0, 0, "Sky++", true},
      {"Clear", 0x222222, 1, 99, "Glass", false},  // transparent: CMYK bytes not compared
      {"Opaque", 0x222222, 0, 10, "Opaque", true},
  };
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int from = colour(b, c.name, c.value, c.transparent, c.cyan);
    thing* t = rect(b);
    // The thing stores an index into b's map, which the merge has to turn into an index into a's.
    taSet(t->attr, TA_LINE_FG, from);
    added += c.added;
  }
  EXPECT_EQ(mergeGE(a, b, 0, 0, 0, 1, 1), 0);
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(entry(a, merged(int(i))->attr.w[TA_LINE_FG]).name, cases[i].wantName);
  }
  EXPECT_EQ(merged(0)->attr.w[TA_LINE_FG], red);
  // Four colours were put into the target by hand and two of the cases add one, so the map grows
  // by six in all.
  EXPECT_EQ(a->cmaps[0].count, aCount + 4 + added);
  // The default colours of both documents are the same: none is added twice.
  const std::string text = geWritten(a);
  // The quotes are part of the search, so a longer name that contains this one does not count as a
  // second entry.
  for (const char* once : {"\"Sky++\"", "\"Signal\"", "\"Opaque\""}) {
    const size_t at = text.find(once);
    ASSERT_NE(at, std::string::npos) << once;
    EXPECT_EQ(text.find(once, at + 1), std::string::npos) << once;
  }
}

TEST_F(MergeTest, FontsFillsAndCallbacksNameTheTargetsEntries) {
  // The two fonts are asked for in different documents, so the check after the merge goes by name
  // and not by index.
  GetFontIndex(a, "Courier");
  const int times = GetFontIndex(b, "Times");
  thing* t = rect(b);
  taSet(t->attr, TA_FONT, times);
  // Fills: B's Dots differs in size from A's.
  for (GE* ge : {a, b}) {
    // Each row has two bytes, enough for 16 pixels. The vectors last for one pass of the loop, so
    // appendFillCopy has to take its own copy of the rows.
    const int side = ge == a ? 8 : 16;
    std::vector<uint8_t> bytes(size_t(side) * 2, 0x0F);
    std::vector<uint8_t*> rows(static_cast<size_t>(side));
    for (int r = 0; r < side; r++) rows[size_t(r)] = &bytes[size_t(r) * 2];
    GeNamedFill f{const_cast<char*>("Dots"), side, side, 0, rows.data(), 0, 0};
    appendFillCopy(ge, &f, nullptr, false);
  }
  taSet(t->attr, TA_FILL_TYPE, 1);
  // Pattern 0 is the source's Dots. The target's Dots at 0 has another size, so the merged fill is
  // added at 1 as "Dots001" and the thing must name 1.
  taSet(t->attr, TA_FILL_PAT, 0);
  // Callbacks: B's third is A's first by name.
  for (const char* n : {"x", "y", "run"}) addCallback(b, n);
  addCallback(a, "run");
  // TA_CBACK counts from 1, so 3 is "run", which is the target's callback 1. The second
  // rectangle's 2 is "y", which is added as the target's 2. No thing uses "x", and it is not
  // brought along.
  taSet(t->attr, TA_CBACK, 3);
  thing* second = rect(b);
  taSet(second->attr, TA_CBACK, 2);

  mergeGE(a, b, 20, 10, 0, 1, 1);
  const thing* m = merged(0);
  EXPECT_STREQ(a->fonts[m->attr.w[TA_FONT]], "Times");
  EXPECT_EQ(m->attr.w[TA_FILL_PAT], 1);
  EXPECT_STREQ(a->fills[1].name, "Dots001");
  EXPECT_EQ(m->attr.w[TA_CBACK], 1);
  EXPECT_EQ(merged(1)->attr.w[TA_CBACK], 2);
  EXPECT_STREQ(a->callbacks[1].name, "y");
  EXPECT_EQ(a->callbacks[1].texts, nullptr) << "the name only";
  // The third argument of mergeGE moves the top edge and the fourth the left edge, so 20 and 10
  // must not be swapped.
  EXPECT_EQ(m->extent.left, t->extent.left + 10);
  EXPECT_EQ(m->extent.top, t->extent.top + 20);
  EXPECT_EQ(m->layer, 0);
}

TEST_F(MergeTest, NoUndoLeavesTheStepAndUndoRecordsEachAppend) {
  rect(b);
  rect(b);
  // Opens an undo step for the merges to record into. With the last argument 1 it stays empty;
  // with 0 it gets one node for each of the two rectangles.
  setUndo(a, 1, 1);
  mergeGE(a, b, 0, 0, 0, 1, 1);
  EXPECT_EQ(a->undoCount, 0);
  mergeGE(a, b, 0, 0, 0, 1, 0);
  EXPECT_EQ(a->undoCount, 2);
  EXPECT_EQ(geMembers(a->paintList)->count, 4);
  // Unless asked not to, the things merged (and only they) come in marked.
  for (int i = 0; i < 4; i++) EXPECT_FALSE(geMembers(a->paintList)->members[i]->flags[0] & F0_SELECTED);
  mergeGE(a, b, 0, 0, 0, 0, 1);
  // Two things from each of three merges make six. The sixth argument was 0 in the last merge
  // alone, so just members 4 and 5 are marked.
  const GroupData* g = geMembers(a->paintList);
  ASSERT_EQ(g->count, 6);
  for (int i = 0; i < 6; i++) EXPECT_EQ(bool(g->members[i]->flags[0] & F0_SELECTED), i >= 4) << i;
}

// A placeholder's build step carries its sound: the linked or embedded entry comes
// along and the step names the copy; a step with no sound is left as it is.
TEST_F(MergeTest, BuildStepsOfPlaceholdersBringTheirSound) {
  // Appends a link with its own copy of the name. The record is cleared first because regloc does
  // not promise zeroed memory for the new part.
  auto link = [](GE* ge, const char* name) {
    ge->links = static_cast<Link*>(regloc(ge, ge->links, sizeof(Link) * size_t(ge->linkCount + 1)));
    Link& l = ge->links[ge->linkCount++];
    l = Link{};
    l.name = static_cast<char*>(gloc(ge, std::strlen(name) + 1));
    std::strcpy(l.name, name);
  };
  link(a, "already.wav");
  link(b, "first.wav");
  link(b, "chime.wav");
  struct {
    uint8_t kind;
    int32_t index, expected;
  } const cases[] = {{1, 2, 2}, {0, 5, 5}, {1, 9, 0}};
  // Link numbers count from 1. Step {1, 2} means chime.wav, which lands behind already.wav as the
  // target's link 2. Kind 0 keeps its 5 untouched, and 9 is past the source's two links, so it
  // becomes 0. No step uses first.wav, which stays behind.
  for (const auto& c : cases) {
    thing* t = makeThing(b, TEMPLATE, &b->defAttr);
    auto* td = static_cast<TemplateData*>(t->data);
    td->build = static_cast<BuildInfo*>(gloc(b, sizeof(BuildInfo)));
    *td->build = BuildInfo{};
    td->build->flags = 1;
    // The kind is stored above the lowest bit of the first byte, hence the shift.
    td->build->media = MediaRef{uint8_t(c.kind << 1), c.index};
    ASSERT_EQ(tAddToPaintList(b, t, -1, 0), 1);
  }
  mergeGE(a, b, 0, 0, 0, 1, 1);
  ASSERT_EQ(geMembers(a->paintList)->count, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const BuildInfo* build = static_cast<TemplateData*>(merged(i)->data)->build;
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->media.index, cases[i].expected);
  }
  ASSERT_EQ(a->linkCount, 2);
  EXPECT_STREQ(a->links[1].name, "chime.wav");
}

// A page's scheme merged into another document: each slot, custom colour and the
// background's colours name the target's entry of the same value; an index past
// the source's map reads its last entry; the target's old custom colours go.
TEST_F(MergeTest, AColourSchemeNamesTheTargetsEqualColours) {
  const int red = colour(b, "Signal", 0x0000FF), blue = colour(b, "Deep", 0xFF0000);
  // Read after both colours are in, so it is the final last index, the one that slot 23 with its
  // 999 must fall back to.
  const int last = b->cmaps[0].count - 1;
  ColorScheme& s = b->pages[0].scheme;
  for (int w = 0; w < 24; w++) s.colors[w] = w % 2 ? red : blue;
  s.colors[23] = 999;
  s.extraFg = red, s.extraBg = blue;
  s.custom = static_cast<int32_t*>(gloc(b, sizeof(int32_t) * 2));
  s.custom[0] = blue, s.custom[1] = red;
  // Word 24 of the scheme holds the number of custom colours: two here, against one in the target.
  s.colors[24] = 2;
  b->pages[0].backgroundWords[2] = red;
  b->pages[0].backgroundWords[3] = blue;
  // An extra colour in the target alone shifts the indices added after it, so the checks compare
  // colour values and not indices.
  colour(a, "Other", 0x00FF00);
  ColorScheme& d = a->pages[0].scheme;
  d.custom = static_cast<int32_t*>(gloc(a, sizeof(int32_t)));
  d.custom[0] = 1;
  d.colors[24] = 1;
  grMergeColorScheme(b, &b->pages[0], a, &a->pages[0]);
  auto value = [](GE* ge, int i) { return ge->cmaps[0].entries[i].key; };
  for (int w = 0; w < 23; w++) EXPECT_EQ(value(a, d.colors[w]), value(b, s.colors[w])) << w;
  EXPECT_EQ(value(a, d.colors[23]), value(b, last));
  EXPECT_EQ(value(a, d.extraFg), 0x0000FFu);
  EXPECT_EQ(value(a, d.extraBg), 0xFF0000u);
  ASSERT_EQ(d.colors[24], 2);
  EXPECT_EQ(value(a, d.custom[0]), 0xFF0000u);
  EXPECT_EQ(value(a, d.custom[1]), 0x0000FFu);
  EXPECT_EQ(value(a, a->pages[0].backgroundWords[2]), 0x0000FFu);
  EXPECT_EQ(value(a, a->pages[0].backgroundWords[3]), 0xFF0000u);
}

// With the target editing a text, the source's text boxes stay out of the page and
// their characters go into the edited text.
TEST_F(MergeTest, ADivertedTextGoesIntoTheEditedText) {
  thing* box = makeThing(b, TEXTBOX, &b->curAttr);
  thing* line = makeThing(b, TEXT, &b->curAttr);
  auto* d = static_cast<TextData*>(line->data);
  d->length = 2;
  d->chars = static_cast<uint16_t*>(gloc(b, sizeof(uint16_t) * 3));
  // The length is 2, but the buffer has room for a third unit, the closing zero.
  d->chars[0] = 'H', d->chars[1] = 'i', d->chars[2] = 0;
  addStrToTextBox(b, box, line, -1);
  calcExtents(b, box);
  tAddToPaintList(b, box, -1, 0);
  rect(b);
  // Hooks are shared by the whole process, so they are set for this merge and put back to the
  // empty set right after it.
  GeEditorHooks hooks{};
  hooks.geXferInDivertText = geXferInDivertText;
  geInstallHooks(hooks);
  ASSERT_NE(initTextEdit(a, 1000, 1000), nullptr);
  ASSERT_NE(a->activeText, nullptr);
  ASSERT_EQ(mergeGE(a, b, 0, 0, 0, 1, 1), 0);
  geInstallHooks(geNoEditorHooks());
  const GroupData* list = geMembers(a->paintList);
  int rectangles = 0, otherBoxes = 0;
  for (int i = 0; i < list->count; i++) {
    rectangles += list->members[i]->kind == RECTANGLE;
    // The text box being edited may itself be in the page's list, so it is left out of the count.
    otherBoxes += list->members[i]->kind == TEXTBOX && list->members[i] != a->activeText;
  }
  EXPECT_EQ(rectangles, 1);
  EXPECT_EQ(otherBoxes, 0) << "the source's text box is not merged";
  const std::u16string typed(reinterpret_cast<const char16_t*>(a->textEdit.chars), size_t(a->textEdit.length));
  EXPECT_NE(typed.find(u"Hi"), std::u16string::npos);
  // The edit ends before TearDown frees the document it works on.
  terminateTextEdit(a);
}

}  // namespace
