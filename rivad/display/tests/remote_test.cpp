// The remote client link: the cursor notice's forms and that an unchanged cursor
// sends nothing, requests carried out and malformed ones without effect, one gob's
// record, and the line message of a typed character.
#include "screenfixture.h"

#include "dsremote.h"
#include "dsfonts.h"
#include "dspicture.h"
#include "wpbead.h"
#include <fstream>
#include <unistd.h>
#include "dsupdate.h"
#include "fmrefs.h"
#include "wptop.h"
#include <algorithm>
#include "fmlookup.h"
#include "fmutils.h"
#include "kvjava.h"
#include "wpnotice.h"
#include "kvregistry.h"
#include "wpmacrofield.h"
#include "wpput.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "dswindow.h"
#include "ofruntime.h"
#include "wppara.h"
#include "wptable.h"
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include "wpdelete.h"

namespace {

// Gives an empty vector for a value that is not an array, and puts -999 in the place of an element
// that is not an integer. One comparison with an expected list thus checks the kind of value, its
// length and its numbers together.
std::vector<int> ints(KelData a) {
  std::vector<int> out;
  for (int i = 0; KvIsArray(a) && i < KvArraySize(a); ++i)
    out.push_back(KvIsInt(KvArrayElement(a, i)) ? KvIntFromArray(a, i) : -999);
  return out;
}

// Appends at the index that equals the present size and keeps the array the call hands back. The
// order of the list is the order of the message, so array({b, 1, b, 4, 0, 0}) reads as the client
// would send it.
KelData array(std::initializer_list<int> values) {
  KelData a = KvMakeArray(0);
  for (int v : values) a = KvAddIntToArray(a, KvArraySize(a), v);
  return a;
}

}  // namespace

// The document has sixty short paragraphs and a last one of 1100 letters. The long one gives
// offsets above 1023, which the packed cursor numbers have no room for, so both the short and the
// long message forms can be reached.
class RemoteTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The base set-up may have skipped the test. Going on would read and show a document on a
    // screen that was not set up.
    if (IsSkipped()) return;
    std::string flow;
    for (int i = 0; i < 60; ++i) flow += para("paragraph " + std::to_string(i));
    flow += para(std::string(1100, 'x'));
    readFlow(flow, "", kLetter);
    show();
    // Cleared last, so that notices raised while the text was read and shown are not counted by a
    // test.
    KvJavaClearNotices();
  }
  void TearDown() override {
    KvJavaClearNotices();
    ScreenTest::TearDown();
  }
  int longBead() { return textBead("xxxx"); }
};

// The low two bits of the first number name the form: 1 is a caret too far along for the single
// integer, 2 a range with packed ends, 3 a range written out in full. A start at offset 2 gives b
// * 4096 + 2 * 4 + 2, which leaves ten bits for the start offset. The end takes twelve bits, so
// 1030 still fits there but not as a start.
TEST_F(RemoteTest, CursorForms) {
  const int b = textBead("paragraph 4"), big = longBead();
  const int page = FmQuickPageFromLocation(wp, {b, 5});
  // The single integer has no room for a page, and the packed ranges below expect 0 as their last
  // element, so the short bead has to lie on page 0.
  ASSERT_EQ(page, 0);
  struct Case {
    WpLoc s, e;
    std::vector<int> cursor;  // empty: the single integer
    int single;
  } cases[] = {
      {{b, 5}, {b, 5}, {}, b * 1024 + 5},
      {{big, 1030}, {big, 1030}, {big * 4 + 1, 1030, FmQuickPageFromLocation(wp, {big, 1030})}, 0},
      {{b, 2}, {b, 7}, {b * 4096 + 2 * 4 + 2, b * 4096 + 7, 0}, 0},
      {{b, 2}, {big, 1030}, {b * 4096 + 2 * 4 + 2, big * 4096 + 1030, 0}, 0},
      {{big, 1030}, {big, 1040}, {big * 4 + 3, 1030, big, 1040, FmQuickPageFromLocation(wp, {big, 1030})}, 0},
  };
  // Neighbouring cases must differ in their cursor: the call gives 0 for a cursor it has already
  // packaged, and a repeated case would fail at the array check.
  for (const Case& c : cases) {
    wp->selStart = c.s, wp->selEnd = c.e;
    KelData v = WpPackageCursorForJava(wp);
    ASSERT_TRUE(KvIsArray(v));
    EXPECT_EQ(KvIntFromArray(v, 0), ds().clientSequence);
    const KelData cursor = KvArrayElement(v, 1);
    if (c.cursor.empty()) {
      ASSERT_TRUE(KvIsInt(cursor));
      EXPECT_EQ(KvIntFromDataPtr(cursor), c.single);
    } else {
      EXPECT_EQ(ints(cursor), c.cursor);
    }
    // The cursor value was taken out of v, so v is freed after the last comparison that reads it.
    KvFreeData(v);
    // The same cursor again: no notice.
    EXPECT_EQ(WpPackageCursorForJava(wp), KelData(0));
  }
}

// The return value tells whether the request number is known, not whether the request was carried
// out. Malformed data under a known number still gives 1 and leaves selection, view, notes and
// notices as they were; the unknown number 2521 at the end gives 0.
TEST_F(RemoteTest, RequestsAreCheckedBeforeUse) {
  const int b = textBead("paragraph 3");
  wp->selStart = wp->selEnd = {b, 0};
  const WpLoc before = wp->selStart;
  struct Bad {
    int number;
    KelData data;
  } bad[] = {
      {2503, array({b, 1, b})},                      // too short
      {2503, array({b, 1, 999999, 0, 0, 0})},        // a bead beyond the document
      {2503, KvMakeStrData(4, "text")},                 // not an array
      {2506, array({b, 1, b, 2, 7})},                // one too many
      {2512, array({1, 2, -5, 4})},                  // a negative size
      {2499, array({1, 2})},                         // no key array
      {2517, KvMakeStrData(4, "page")},
      {2518, KvMakeIntData(3)},
      {2514, array({b, 1})},                         // no width
      {2515, array({999999, 1, 0, 5})},              // a bead beyond the document
      {2508, KvMakeIntData(-4)},
  };
  const int viewTop = ds().viewTop;
  // The requests run one after another and the state is compared once after the loop, so a failure
  // below does not name the request that caused it. The message here names a number only for a
  // wrong return value.
  for (Bad& r : bad) EXPECT_EQ(WPJavaDidMsg(wp, r.number, r.data), 1) << r.number;
  EXPECT_EQ(wp->selStart.bead, before.bead);
  EXPECT_EQ(wp->selStart.offset, before.offset);
  EXPECT_EQ(ds().viewTop, viewTop);
  EXPECT_TRUE(KvJavaNotices().empty());
  EXPECT_EQ(WpUiNotesOf(wp).remoteKeys, 0);
  EXPECT_TRUE(WpUiNotesOf(wp).debuggerButtons.empty());

  // Well-formed ones.
  EXPECT_EQ(WPJavaDidMsg(wp, 2503, array({b, 1, b, 4, 0, 0})), 1);
  EXPECT_EQ(wp->selEnd.offset, 4);
  // This also relies on the malformed requests having sent nothing: the one 607 notice belongs to
  // the selection just set.
  ASSERT_EQ(KvJavaNotices().size(), 1u);
  EXPECT_EQ(KvJavaNotices()[0].number, 607);
  // A key request is the client's sequence number followed by an array that describes the key. In
  // the malformed list {1, 2} had a plain integer in second place and was refused, so the nested
  // array is required.
  KelData key = KvAddDataToArray(KvAddIntToArray(KvMakeArray(0), 0, 77), 1, array({1, 2, 3}));
  EXPECT_EQ(WPJavaDidMsg(wp, 2499, key), 1);
  EXPECT_EQ(ds().clientSequence, 77);
  EXPECT_EQ(WpUiNotesOf(wp).remoteKeys, 1);
  // Here the sequence number comes alone as an integer, without a key array around it.
  EXPECT_EQ(WPJavaDidMsg(wp, 2520, KvMakeIntData(78)), 1);
  EXPECT_EQ(ds().clientSequence, 78);
  EXPECT_EQ(WPJavaDidMsg(wp, 2518, KvMakeStrData(4, "Step")), 1);
  EXPECT_EQ(WpUiNotesOf(wp).debuggerButtons, std::vector<std::string>{"Step"});
  EXPECT_EQ(WPJavaDidMsg(wp, 2519, KvMakeIntData(1)), 1);
  EXPECT_EQ(WpUiNotesOf(wp).errorBreak, 1);
  EXPECT_EQ(WPJavaDidMsg(wp, 2512, array({40, 0, 300, 400})), 1);
  EXPECT_EQ(ds().viewTop, 40);
  KelData other = KvMakeIntData(1);
  EXPECT_EQ(WPJavaDidMsg(wp, 2521, other), 0);
}

// The elements after the header are start bead, start offset, end offset, text and then the
// position. A packed position takes one element, 300 * 32768 + 20 = 9830420, and an unpacked one
// takes two, so whatever follows moves by one place; the header bit 0x2000 tells the reader which
// it is.
TEST_F(RemoteTest, GobRecordsPackPositionsAndLocations) {
  const WpLoc at{textBead("paragraph 1"), 0};
  FmGob* shown = DsFindGobOfLocation(wp, &at);
  ASSERT_TRUE(shown);
  // The position is changed on a copy, so the gob in the display keeps its own x and y.
  FmGob g = *shown;
  struct Case {
    int x, y;
    // The elements expected from index 5 on: one number when packed, x and y apart otherwise.
    std::vector<int> position;
    bool packed;
  } cases[] = {{300, 20, {300 * 32768 + 20}, true}, {200, 20, {200, 20}, false}};
  for (const Case& c : cases) {
    g.x = c.x, g.y = c.y;
    KelData r = DsCreateKelGobForJava(wp, &g);
    ASSERT_TRUE(KvIsArray(r));
    const int header = KvIntFromArray(r, 0);
    EXPECT_EQ(header & 31, FM_TEXT);
    EXPECT_EQ(bool(header & 0x2000), c.packed);
    // Start (two small numbers), the end offset alone (same bead), the text.
    EXPECT_TRUE(header & 0x800);
    EXPECT_TRUE(header & 0x20);
    EXPECT_EQ(KvIntFromArray(r, 1), g.start.bead);
    EXPECT_EQ(KvIntFromArray(r, 3), g.end.offset);
    EXPECT_STREQ(KvStrPtrFromArray(r, 4), g.text);
    for (size_t i = 0; i < c.position.size(); ++i) EXPECT_EQ(KvIntFromArray(r, 5 + int(i)), c.position[i]);
    KvFreeData(r);
  }
}

// A character typed in the middle of a text gob: the line message carries the
// gob's change as the common start and end and the new character.
TEST_F(RemoteTest, ATypedCharacterSendsTheTextChange) {
  const WpLoc at{textBead("paragraph 1"), 0};
  FmGob* shown = DsFindGobOfLocation(wp, &at);
  ASSERT_TRUE(shown && shown->line);
  // Copied lines still point at the gobs of the shown line. They get gob arrays of their own
  // below, so that the old and the new text can differ without touching the display.
  FmLine oldLine = *shown->line, newLine = *shown->line;
  std::vector<FmGob> oldGobs(shown->line->gobs, shown->line->gobs + shown->line->numGobs), newGobs = oldGobs;
  char before[] = "paragraph 1", after[] = "paraXgraph 1";
  const int i = int(shown - shown->line->gobs);
  oldGobs[size_t(i)].text = before;
  newGobs[size_t(i)].text = after;
  // The copied gobs carry the shown gob's dsPtr. Emptying it lets the update attach data of its
  // own to the copies, which is freed at the end of the test; otherwise that cleanup would free
  // what the shown gob still uses.
  for (FmGob* g : {&oldGobs[size_t(i)], &newGobs[size_t(i)]}) g->dsPtr = nullptr;
  oldLine.gobs = oldGobs.data(), newLine.gobs = newGobs.data();
  for (int page : {0, 200}) {
    KvJavaClearNotices();
    ASSERT_EQ(DjUpdateLine(wp, &oldLine, 0, &newLine, page, 0, 1, page ? 300 : 2), 1);
    ASSERT_EQ(KvJavaNotices().size(), 1u);
    EXPECT_EQ(KvJavaNotices()[0].number, 625);
    const KelData m = KvJavaNotices()[0].value;
    int k = 0;
    if (page == 0) {
      // Page, rectangle, inner rectangle and line share one number, here 1 * 256 + 2 = 258. The
      // long form starts with -1, which no packed place gives, and then lists the four numbers.
      EXPECT_EQ(KvIntFromArray(m, k++), 0 * (1 << 23) + 0 * (1 << 16) + 1 * (1 << 8) + 2);
    } else {
      for (int v : {-1, 200, 0, 1, 300}) EXPECT_EQ(KvIntFromArray(m, k++), v);
    }
    EXPECT_EQ(KvIntFromArray(m, k++), 0);  // no line field changed
    // The low two bits of a gob's tag say what follows. 2 is a difference to gob i, so gob 0 has
    // tag 2 and gob 3 has tag 14. A tag of 0 ends the list, as checked at the end of the loop.
    EXPECT_EQ(KvIntFromArray(m, k++), i * 4 + 2);
    const KelData diff = KvArrayElement(m, k++);
    ASSERT_TRUE(KvIsArray(diff));
    // The two copies differ in nothing but the text, so the text bit stands alone; width and
    // position are equal and are left out.
    EXPECT_EQ(KvIntFromArray(diff, 0), 0x8);
    EXPECT_EQ(KvIntFromArray(diff, 1), 4);  // "para"
    // The count at the end includes the terminating zero: seven letters and one make 8. The reader
    // therefore keeps one letter less than the number says.
    EXPECT_EQ(KvIntFromArray(diff, 2), 8);  // "graph 1" and the end
    EXPECT_STREQ(KvStrPtrFromArray(diff, 3), "X");
    EXPECT_EQ(KvIntFromArray(m, k), 0);
  }
  // The texts are arrays on this function's stack, so the gobs let go of them before the data
  // attached by the update is freed.
  for (FmGob* g : {&oldGobs[size_t(i)], &newGobs[size_t(i)]}) {
    g->text = nullptr;
    FmFree(wp, g->dsPtr);
  }
  // Seven new characters or more: the whole gob.
  char longer[] = "paraABCDEFGgraph 1";
  FmGob a = oldGobs[size_t(i)], b = newGobs[size_t(i)];
  // The dsPtr of the source gobs has just been freed, so these copies must start without it.
  a.text = before, b.text = longer, a.dsPtr = b.dsPtr = nullptr;
  // The integer 1 in place of an array tells the caller to send the full record. The seven letters
  // "ABCDEFG" are the shortest insertion that gives it.
  KelData whole = DsDiffGobForJavaClient(wp, &a, &b, 0);
  EXPECT_TRUE(KvIsInt(whole) && KvIntFromDataPtr(whole) == 1);
  FmFree(wp, a.dsPtr);
  FmFree(wp, b.dsPtr);
}

// A client attached to an instance without a window of its own: the page it holds
// hears of an edit as differences, with the lines pushed down by a new first line
// moved in one message before the new line's own message; a page it never got
// hears nothing.
class RemoteClientTest : public LayoutTest {
 protected:
  // The flow read and laid out for an attached client, without a window.
  void load(const std::string& flow) {
    // The order matters: the fields are compiled and the client is attached before the layout
    // runs, and the notices are cleared after it. A test then sees only what its own steps send,
    // although the client was attached all along.
    readFlow(flow, "", kLetter);
    WpCompileAllFields(wp);
    WpJavaAttach(wp);
    DsInitWpInstance(wp, 0, 0, 8500, 11000);
    FmInit(wp);
    FmFormatDoc(wp);
    KvJavaClearNotices();
  }
  void TearDown() override {
    KvJavaClearNotices();
    // The hooks are not part of the document, so they outlive it. Emptied here, they cannot act on
    // a later test in the same process that has no client attached.
    DjUpdatePageHook = nullptr;
    DjQuickLineHook = nullptr;
    FmShiftDisplayRefsHook = nullptr;
    FmAttrsAddedHook = nullptr;
    WpBeadSplitHook = nullptr;
    FmEditDisplayContentsHook = nullptr;
    LayoutTest::TearDown();
  }
  // Takes the first text bead whose text begins with the given letters, so a beginning shared by
  // several paragraphs gives the earliest. Counting starts at bead 1, which leaves 0 free to mean
  // that none was found.
  int textBead(const std::string& starting) const {
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))).rfind(starting, 0) == 0)
        return b;
    return 0;
  }
};

class RemotePageTest : public RemoteClientTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    std::string flow;
    for (int i = 0; i < 8; ++i) flow += para("line " + std::to_string(i) + " of the first page");
    load(flow);
  }
  // The numbers stand in the order the notices were recorded, so an index found here also finds
  // the notice itself in KvJavaNotices().
  std::vector<int> numbers() {
    std::vector<int> out;
    for (const KvJavaNotice& n : KvJavaNotices()) out.push_back(n.number);
    return out;
  }
  // Typing at offset 0 and then breaking the paragraph leaves the new words in a paragraph of
  // their own and pushes the old first line down. The layout runs last; its line differences
  // therefore describe both changes at once.
  void insertFirstLine() {
    int first = 0;
    for (int b = 1; b < wp->numBeads && !first; ++b)
      if (WpClassOf(wp, b) == ED_TEXT) first = b;
    wp->selStart = wp->selEnd = {first, 0};
    WpInsertWTextAtCursor(wp, "a new first line", false, false);
    WpInsertParagraph(wp);
    FmFormatDoc(wp);
  }
};

// The set-up lays the page out but never passes it to DjUpdatePage, so no page, rectangle or line
// message (604, 622 to 626) may appear. The split notice 631 must still come, since bead changes
// are told whether or not a page is held.
TEST_F(RemotePageTest, APageNeverSentHearsNothing) {
  insertFirstLine();
  // Only how the beads shifted, split and took the typed text: no differences.
  for (int n : numbers()) EXPECT_TRUE(n == 627 || n == 631 || n == 640 || n == 608) << n;
  const std::vector<int> got = numbers();
  EXPECT_NE(std::find(got.begin(), got.end(), 631), got.end());
}

// The text gob of the copy held for the client that starts the bead.
const FmGob* heldGob(WPX* wp, int bead) {
  // The result points into the display's own page copy, not to a duplicate, so a caller sees later
  // changes through it. It holds only while that copy is not rebuilt by a new layout, and it is
  // null when no text gob starts in the bead.
  DsDisplay* d = wp->display;
  for (int p = 0; p < d->dispPageCount; ++p)
    for (int r = 0; r < d->dispPages[p].numRects; ++r)
      for (int u = 0; u < d->dispPages[p].rects[r].numURects; ++u) {
        const FmURect& ur = d->dispPages[p].rects[r].urects[u];
        for (int l = 0; l < ur.numLines; ++l)
          for (int g = 0; g < ur.lines[l].numGobs; ++g)
            if (ur.lines[l].gobs[g].kind == FM_TEXT && ur.lines[l].gobs[g].start.bead == bead)
              return &ur.lines[l].gobs[g];
      }
  return nullptr;
}

TEST_F(RemotePageTest, ASplitAndAnEditInsideABeadReachTheClientAndItsCopies) {
  // Without an old page to compare with, the whole page is sent. From here on the display's copy
  // stands for what the client holds.
  DjUpdatePage(wp, nullptr, &wp->display->dispPages[0]);
  const int b = textBead("line 3 of");
  const FmGob* line = heldGob(wp, b);
  ASSERT_TRUE(line);
  // Copied now, because line points into the held page and its end moves with the edits below.
  const WpLoc end = line->end;
  ASSERT_EQ(end.bead, b);
  ASSERT_GT(end.offset, 10);
  KvJavaClearNotices();
  // Characters typed inside the bead: small edits in one integer, others as arrays;
  // the held copy's places after the edit move on.
  struct Case {
    int offset, inserted;
    std::vector<int> value;
  };
  int shifted = 0;
  // The first edit fits one integer: offset times 8, plus 4 if a character was removed, plus the
  // number inserted, so 2 * 8 + 1 = 17 beside the bead. Five inserted characters do not fit the
  // two bits for that count, so the second edit goes as bead, offset, removed, inserted.
  for (const Case& c : {Case{2, 1, {b * 4096 + 2 * 8 + 1}}, Case{9, 5, {b, 9, 0, 5}}}) {
    KvJavaClearNotices();
    FmEditFormatContents(wp, {b, c.offset}, c.inserted);
    // The edits add up, because the same held copy takes both: the end has moved by 1 after the
    // first and by 6 after the second.
    shifted += c.inserted;
    ASSERT_EQ(numbers(), std::vector<int>{640});
    const KelData v = KvJavaNotices()[0].value;
    EXPECT_EQ(KvIsInt(v) ? std::vector<int>{KvIntFromDataPtr(v)} : ints(v), c.value);
    EXPECT_EQ(line->start.offset, 0);
    EXPECT_EQ(line->end.offset, end.offset + shifted);
  }
  // A split: the client is told and the copy's tail follows the new bead after the head.
  KvJavaClearNotices();
  WpLoc at{b, 4};
  edSplitBead(wp, &at);
  const std::vector<int> got = numbers();
  // Other notices may surround the split, so it is looked up; the index found then leads to its
  // value.
  const auto split = std::find(got.begin(), got.end(), 631);
  ASSERT_NE(split, got.end());
  EXPECT_EQ(ints(KvJavaNotices()[size_t(split - got.begin())].value), (std::vector<int>{b, 4}));
  EXPECT_EQ(line->start.bead, b);
  EXPECT_EQ(line->start.offset, 0);
  EXPECT_EQ(line->end.bead, b + 1);
  // Four characters stay in the head, so the tail's offsets count from there. An end first at 24
  // would now be 24 + 6 - 4 = 26 in the new bead.
  EXPECT_EQ(line->end.offset, end.offset + shifted - 4);
}

// An entry is sent when the lookup has to add it to the table. The second lookup of the same
// attributes finds that entry, returns the same index and sends nothing.
TEST_F(RemotePageTest, ANewTextAttributeEntryIsSentOnce) {
  WpTextAttrs a = *FmAttrsOfDex(wp, 1);
  // A changed size makes a combination the table should not hold yet; with an existing one the
  // lookup would add nothing and no notice would come.
  a.size = int16_t(a.size + 7);
  const int dex = WpFindAttsInTable(wp, &a);
  ASSERT_EQ(numbers(), std::vector<int>{608});
  const KelData v = KvJavaNotices()[0].value;
  ASSERT_EQ(KvArraySize(v), 2);
  EXPECT_EQ(KvIntFromArray(v, 0), dex);
  const KelData attrs = KvArrayElement(v, 1);
  ASSERT_GT(KvArraySize(attrs), 9);
  EXPECT_STREQ(KvStrPtrFromArray(attrs, 9), a.face);
  KvJavaClearNotices();
  EXPECT_EQ(WpFindAttsInTable(wp, &a), dex);
  EXPECT_TRUE(numbers().empty());
}

class RemotePictureTest : public RemoteClientTest {
 protected:
  // The process number keeps test programs that run at the same time from overwriting or deleting
  // each other's picture.
  const std::string file = ::testing::TempDir() + "remote_pic_" + std::to_string(getpid()) + ".ppm";
  // The six pixel bytes contain zeros, so the string is built with its length; without it the text
  // would end after the first byte. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before the document is loaded.
  void SetUp() override {
    LayoutTest::SetUp();
    // Two by one pixels: red, then blue.
    std::ofstream(file, std::ios::binary) << "P6\n2 1\n255\n" << std::string("\xff\0\0\0\0\xff", 6);
    load(para("before") + "<picture \"" + file + "\">\n" + para("after"));
  }
  void TearDown() override {
    unlink(file.c_str());
    RemoteClientTest::TearDown();
  }
  int bitmap() {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_BITMAP) return i;
    return 0;
  }
};

TEST_F(RemotePictureTest, APictureAskedForByItsIdComesAsItsPixels) {
  const int b = bitmap();
  ASSERT_GT(b, 0);
  // The raster has to be readable before requests are tried, otherwise an empty answer could come
  // from a missing picture as well as from a refused request. The message prints the picture's
  // name and whether a reader hook is set.
  ASSERT_TRUE(DsRasterOfBead(wp, b)) << (WpBead<EdBitmapBead>(wp, b)->name ? WpBead<EdBitmapBead>(wp, b)->name : "-")
                                      << " " << (DsReadRasterHook != nullptr);
  WpBead<EdBitmapBead>(wp, b)->pictureId = 7;
  // Malformed requests, an id no picture carries: nothing.
  for (KelData bad : {array({b}), array({b, 7, 1}), KvMakeIntData(7), array({b, 8}), KV_NULL})
    WPJavaDidMsg(wp, 2502, bad);
  EXPECT_TRUE(KvJavaNotices().empty());
  // The bead is only a hint: the id finds the picture.
  for (int hint : {b, 1, -5}) {
    KvJavaClearNotices();
    WPJavaDidMsg(wp, 2502, array({hint, 7}));
    ASSERT_EQ(KvJavaNotices().size(), 1u) << hint;
    const KvJavaNotice& n = KvJavaNotices()[0];
    EXPECT_EQ(n.number, 611);
    ASSERT_EQ(KvArraySize(n.value), 2);
    EXPECT_EQ(KvIntFromArray(n.value, 0), 7);
    const KelData bm = KvArrayElement(n.value, 1);
    ASSERT_EQ(KvArraySize(bm), 3);
    // The raster may come larger than the file's two by one pixels, so the size is checked from
    // below and the byte count is taken from the size reported, three bytes to a pixel.
    const int w = KvIntFromArray(bm, 0), h = KvIntFromArray(bm, 1);
    ASSERT_GE(w, 2);
    ASSERT_GE(h, 1);
    unsigned char* px = nullptr;
    ASSERT_EQ(KvBinaryFromArray(bm, 2, &px), w * h * 3);
    // The left half red, the right half blue.
    EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{255, 0, 0}));
    // The last pixel starts at (w * h - 1) * 3, which is byte 3 for a picture of two by one. The
    // first and the last pixel are enough to tell the colours' order and that the rows run from
    // left to right.
    const unsigned char* last = px + (size_t(w) * h - 1) * 3;
    EXPECT_EQ(std::vector<int>(last, last + 3), (std::vector<int>{0, 0, 255}));
  }
}

TEST_F(RemotePageTest, InsertedBeadsAreToldAtOnceAsShifts) {
  int first = 0;
  for (int b = 1; b < wp->numBeads && !first; ++b)
    if (WpClassOf(wp, b) == ED_TEXT) first = b;
  // Offset 4 lies inside the text, so the paragraph break has to split the bead first. That is why
  // one call gives two shifts.
  wp->selStart = wp->selEnd = {first, 4};
  WpInsertParagraph(wp);
  std::vector<std::vector<int>> shifts;
  for (const KvJavaNotice& n : KvJavaNotices())
    if (n.number == 627) {
      EXPECT_TRUE(n.unqueued);
      shifts.push_back(ints(n.value));
    }
  // The split bead's second half, then the paragraph bead after it.
  EXPECT_EQ(shifts, (std::vector<std::vector<int>>{{1, first, first + 1, 0}, {1, first + 1, first + 2, 0}}));
}

TEST_F(RemotePageTest, AnInsertedFirstLineMovesTheOthersInOneMessage) {
  ASSERT_GT(wp->display->dispPageCount, 0);
  FmPage* held = &wp->display->dispPages[0];
  DjUpdatePage(wp, nullptr, held);
  // A page sent for the first time is one message with five elements: number, y, width, height and
  // the array of rectangles.
  ASSERT_EQ(numbers(), std::vector<int>{604});
  const KelData page = KvJavaNotices()[0].value;
  ASSERT_TRUE(KvIsArray(page));
  EXPECT_EQ(KvArraySize(page), 5);
  KvJavaClearNotices();
  insertFirstLine();
  const std::vector<int> got = numbers();
  const auto move = std::find(got.begin(), got.end(), 626), line = std::find(got.begin(), got.end(), 625);
  ASSERT_NE(move, got.end());
  ASSERT_NE(line, got.end());
  // The move has to come first. It opens an empty place in the client's list of lines; a message
  // for the new line that came earlier would be applied to the old line still standing at that
  // index.
  EXPECT_LT(move - got.begin(), line - got.begin());
  // The moved lines' own messages carry small changes at most (their pixel heights
  // round differently where they now stand), never whole gob records again: only
  // the new line's does, and the old first line's, whose copy took in the text typed
  // at its start (the client's copy does the same).
  int withGobs = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != 625) continue;
    const KelData m = KvJavaNotices()[i].value;
    bool whole = false;
    // An array of eight or more elements inside a line message is counted as a whole gob record,
    // since such a record lists its locations, text, place and size in full while a small
    // difference is shorter.
    for (int k = 0; k < KvArraySize(m); ++k)
      whole |= KvIsArray(KvArrayElement(m, k)) && KvArraySize(KvArrayElement(m, k)) >= 8;
    withGobs += whole;
  }
  EXPECT_EQ(withGobs, 2);
  const KelData m = KvJavaNotices()[size_t(move - got.begin())].value;
  ASSERT_GE(KvArraySize(m), 6);
  // The message lists page, rectangle, inner rectangle, first line, number of lines opened and
  // then the vertical shifts. The shifts are one for each line below the gap, hence more than five
  // here.
  EXPECT_EQ(KvIntFromArray(m, 4), 1);  // one line's shift
  EXPECT_GT(KvArraySize(KvArrayElement(m, 5)), 5);
}

TEST_F(RemotePageTest, TheClientsBuiltInsFindLinesAndFetchPages) {
  int first = 0;
  for (int b = 1; b < wp->numBeads && !first; ++b)
    if (WpClassOf(wp, b) == ED_TEXT) first = b;
  KelData where = WpJavaLineOfLoc(wp, {first, 0});
  // The four numbers are page, rectangle, inner rectangle and line, so the first text of the
  // document is at zero in all of them.
  EXPECT_EQ(ints(where), (std::vector<int>{0, 0, 0, 0}));
  KvFreeData(where);
  // A bead past the end still gives an array to free, but with the null word in its first place.
  KelData nowhere = WpJavaLineOfLoc(wp, {wp->numBeads + 5, 0});
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(nowhere, 0)));
  KvFreeData(nowhere);
  KelData page = WpJavaFetchPage(wp, -1, 10, 20);
  ASSERT_TRUE(KvIsArray(page));
  EXPECT_EQ(KvIntFromArray(page, 0), 0);
  KvFreeData(page);
  // A page beyond the document gives 0 rather than an array, so there is nothing to free.
  EXPECT_EQ(WpJavaFetchPage(wp, wp->numPages + 3, 0, 0), KelData(0));
  // The fetched page is held by the client now: an edit is sent as differences.
  insertFirstLine();
  EXPECT_FALSE(KvJavaNotices().empty());
}

// Requests that reach into the document: the status line for a bead, whole columns,
// a new frame through the frame macro, a frame moved and resized from the client.
class RemoteRequestTest : public RemoteClientTest {
 protected:
  // For a field this finds the bead of its value text, not the field's start bead: bead("v1") is
  // the text shown to the reader. 0 means that no text bead begins so.
  int bead(const std::string& starting) const {
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))).rfind(starting, 0) == 0)
        return b;
    return 0;
  }
  // The method and the value go into quoted strings of the document format as they stand, so
  // quotes inside them must already be escaped, as in the fourth field of the status line test.
  // The closing paragraph bead gives each field a paragraph of its own.
  static std::string field(const std::string& method, const std::string& value) {
    return "<start_field>\n<text \"" + method + "\">\n<field_value>\n<text \"" + value + "\">\n<end_field>\n" +
           "<para \"Normal\">\n";
  }
};

TEST_F(RemoteRequestTest, TheStatusLineTellsWhatLiesUnderThePointer) {
  load(field("macro WP_HYPERLINK@ -pass top -pass guide.html", "v1") +
       field("macro WP_HTML_HYPERLINK@ -pass first -pass other.html", "v2") +
       field("macro WP_HYPERLINK@ -pass", "v3") + field("macro WP_HYPERLINK@ -pass \\\" \\\" -pass plain.html", "v4") +
       field("hyper_target chapter1 x", "v5") + field("link report.kw", "v6") + para("plain words"));
  // The first "-pass" of WP_HYPERLINK@ is the anchor and the second the document, so top and
  // guide.html show as guide.html#top. WP_HTML_HYPERLINK@ shows its first one alone. For the
  // linked object only the two ends of the text are compared.
  struct Case {
    const char* value;
    std::string shown;  // empty: compared by the prefix and suffix below
    const char *prefix, *suffix;
  } cases[] = {
      {"v1", "Hyperlink: guide.html#top", nullptr, nullptr},
      {"v2", "Hyperlink: first", nullptr, nullptr},
      {"v3", "", nullptr, nullptr},  // a "-pass" with nothing after it
      {"v4", "Hyperlink: plain.html", nullptr, nullptr},  // an anchor of one space counts as none
      {"v5", "Target: chapter1", nullptr, nullptr},
      {"v6", "", "Linked ", " 'report.kw'"},
      {"plain", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Emptied first: an unchanged text is not sent to the client again.
    WPJavaDidMsg(wp, 2513, KvMakeIntData(-1));
    ASSERT_EQ(WPJavaDidMsg(wp, 2513, KvMakeIntData(bead(c.value))), 1);
    const std::string shown = WpUiNotesOf(wp).statusLine;
    if (c.prefix) {
      EXPECT_EQ(shown.rfind(c.prefix, 0), 0u) << shown;
      EXPECT_EQ(shown.substr(shown.size() - std::strlen(c.suffix)), c.suffix) << shown;
    } else {
      EXPECT_EQ(shown, c.shown) << c.value;
    }
  }
  // -1 empties it; in browse mode a linked object without an anchor shows nothing.
  WPJavaDidMsg(wp, 2513, KvMakeIntData(bead("v1")));
  WPJavaDidMsg(wp, 2513, KvMakeIntData(-1));
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "");
  // In this mode the introducing word goes as well: the second field, "Hyperlink: first" above,
  // reads just "first".
  DsState(wp)->htmlMode = 2;
  WPJavaDidMsg(wp, 2513, KvMakeIntData(bead("v6")));
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "");
  WPJavaDidMsg(wp, 2513, KvMakeIntData(bead("v2")));
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "first");
}

TEST_F(RemoteRequestTest, WholeColumnsAreSelectedFromTheFirstColumnsTopToTheLastColumnsBottom) {
  load(para("Before.") + "<row_start>\n" + para("a1") + "<cell_end width:2000>\n" + para("b1") +
       "<cell_end width:2000 lastCellInRow>\n" + "<row_start>\n" + para("a2") + "<cell_end width:2000>\n" + para("b2") +
       "<cell_end width:2000 lastCellInRow>\n" + para("After."));
  const int a1 = bead("a1"), b2 = bead("b2");
  int first = 0, last = 0;
  WpFindBeadsOfCol(wp, bead("b1"), &first, &last);
  // The two beads name the first and the last column and may lie in any row: a2 is in the second
  // row, yet the selection starts at a1. The last two numbers are the first column, 0, and the
  // count of columns, 2.
  ASSERT_EQ(WPJavaDidMsg(wp, 2516, array({bead("a2"), bead("b1"), 0, 2})), 1);
  EXPECT_EQ(wp->selStart.bead, a1);
  EXPECT_EQ(wp->selStart.offset, 0);
  EXPECT_EQ(wp->selEnd.bead, last);
  // The selection ends on the last bead of the column, which lies beyond the text of its lowest
  // cell.
  EXPECT_GT(last, b2);
  EXPECT_EQ(wp->selColumns, 2);
  EXPECT_EQ(DsState(wp)->selColumn, 0);
  ASSERT_EQ(KvJavaNotices().size(), 1u);
  EXPECT_EQ(KvJavaNotices()[0].number, 607);
  // A bead outside the document or a short array: nothing.
  KvJavaClearNotices();
  // Shrunk to a caret first, so that a refused request can be told from one that selects the same
  // columns again.
  wp->selStart = wp->selEnd = {a1, 0};
  WPJavaDidMsg(wp, 2516, array({a1, 999999, 0, 2}));
  WPJavaDidMsg(wp, 2516, array({a1, b2, 0}));
  EXPECT_EQ(wp->selEnd.bead, a1);
  EXPECT_TRUE(KvJavaNotices().empty());
}

namespace {
std::vector<std::vector<int>> gFrameCalls;
// Stands in for the macro runner. It records the numbers of a WP_APPLY_FRAME@ call with one
// argument and answers any other call as an unknown function, so an unexpected macro does not get
// into the list.
int frameMacro(WPX*, const char* name, const KelData* args, int count, KelData* result) {
  *result = KV_NULL;
  if (std::strcmp(name, "WP_APPLY_FRAME@") != 0 || count != 1) return KEL_NO_SUCH_FUNCTION;
  gFrameCalls.push_back(ints(args[0]));
  return 0;
}
}  // namespace

TEST_F(RemoteRequestTest, ANewFrameGoesToTheFrameMacroInMilsFromTheCursorsLine) {
  load(para("First line.") + para("Second line."));
  wp->selStart = wp->selEnd = {bead("Second"), 0};
  const FmLine* line = FmLineFromLocation(wp, 0, wp->selStart);
  ASSERT_NE(line, nullptr);
  const auto before = WpFieldMacroHook;
  WpFieldMacroHook = frameMacro;
  gFrameCalls.clear();
  // Drawn towards the upper left: counted from the other corner.
  WPJavaDidMsg(wp, 2509, array({300, 240, -150, -75}));
  WPJavaDidMsg(wp, 2509, array({300, 240, 0, 75}));  // no width: nothing
  WPJavaDidMsg(wp, 2509, array({300, 240, 75}));     // malformed
  // Restored before the first check that can leave the function early, so the recording hook does
  // not stay set for later tests.
  WpFieldMacroHook = before;
  ASSERT_EQ(gFrameCalls.size(), 1u);
  // The drawing ends at 300 - 150 = 150 and 240 - 75 = 165; the expected corner lies one pixel
  // further in, at 151 and 166. x is counted from the rectangle and y from the cursor's line on
  // its page. At 3 pixels to 40 mils the size becomes 2000 by 1000.
  const int x = DsPixToMilsX(wp, 151) - line->urect->rect->x;
  const int y = DsPixToMilsY(wp, 166) - line->y - line->urect->rect->page->y;
  EXPECT_EQ(gFrameCalls[0], (std::vector<int>{0, 0, 2, x, 0, 2, y, 1, 2000, 2, 1000, 150, 150, 0, 0}));
}

TEST_F(RemoteRequestTest, TheClientMovesAndResizesTheFrameAtABead) {
  load(para("Body text.") + "<text \"boxed\">\n<para \"Normal\" xpos:2000 ypos:3000 width:1500 height:900>\n" +
       para("More body."));
  const int boxed = bead("boxed");
  // The frame's attributes sit on a neighbour of the text bead, so the bead after it is tried
  // first and then the one before. If neither has any, the zeroed structure gives four zeros and
  // the comparison fails.
  auto attrs = [&] {
    WpFrameAttrs a{};
    if (!WpResolveFrameAttrs(wp, &a, boxed + 1)) WpResolveFrameAttrs(wp, &a, boxed - 1);
    return std::vector<int>{a.xpos, a.ypos, a.width, a.height};
  };
  ASSERT_EQ(attrs(), (std::vector<int>{2000, 3000, 1500, 900}));
  // Shown at 100 %: 3 pixels are 40 mils.
  WPJavaDidMsg(wp, 2504, array({30, -6, boxed}));
  EXPECT_EQ(attrs(), (std::vector<int>{2400, 2920, 1500, 900}));
  FmFormatDoc(wp);
  // Two rectangles in pixels, before and after, and then the bead. Only the width changes, from
  // 113 to 143. The height must stay exactly 900 although 68 pixels would convert to about 907
  // mils: a side that did not change is not converted back.
  WPJavaDidMsg(wp, 2505, array({100, 100, 113, 68, 100, 100, 143, 68, boxed}));
  EXPECT_EQ(attrs(), (std::vector<int>{2400, 2920, DsPixToMilsX(wp, 143), 900}));
  // Malformed or pointing outside the document: nothing.
  WPJavaDidMsg(wp, 2504, array({30, 6}));
  WPJavaDidMsg(wp, 2505, array({100, 100, 113, 68, 100, 100, 143, 68, 999999}));
  EXPECT_EQ(attrs(), (std::vector<int>{2400, 2920, DsPixToMilsX(wp, 143), 900}));
}

TEST_F(RemoteRequestTest, TheTaskDescriptionGivesThePageInPixelsAndTheTasksState) {
  load(para("Text."));
  wp->viewOnly = true;
  wp->formMode = true;
  WPJavaNotifyNewWPTask(wp, "Letter", 3, 12240, 15840);
  wp->viewOnly = false;
  WPJavaNotifyReload(wp, "Letter", 3, 0, 0);
  // Holds the new task's description first and the reload's second; the expected values below are
  // matched by that order.
  std::vector<KelData> descriptions;
  for (const KvJavaNotice& n : KvJavaNotices())
    if (n.number == 14 || n.number == 601) descriptions.push_back(n.value);
  ASSERT_EQ(descriptions.size(), 2u);
  // Element 5 pairs the view preferences with the state flags, so the preferences are fetched from
  // the same packaging call instead of being written here as a number.
  const KelData prefs = WpPackageViewPrefsForJava(wp);
  const int views = KvIntFromDataPtr(prefs);
  KvFreeData(prefs);
  // The view-only flag was on for the first message alone, which is the 2 missing from the second.
  // The reload passes no size and gets the width of an 8500 mil page. The height is 550 in both,
  // whether 15840 or 0 was given.
  struct Want {
    int width, height, flags, reload;
  } want[] = {{DsMilsToPixX(wp, 12240), 550, 2 | 32, 0}, {DsMilsToPixX(wp, 8500), 550, 32, 1}};
  for (int i = 0; i < 2; ++i) {
    const KelData v = descriptions[size_t(i)];
    ASSERT_TRUE(KvIsArray(v) && KvArraySize(v) == 7);
    EXPECT_STREQ(KvStrPtrFromDataPtr(KvArrayElement(v, 0)), "Letter");
    EXPECT_EQ(KvIntFromArray(v, 1), 3);
    EXPECT_EQ(KvIntFromArray(v, 3), want[i].width);
    EXPECT_EQ(KvIntFromArray(v, 4), want[i].height);
    EXPECT_EQ(ints(KvArrayElement(v, 5)), (std::vector<int>{views, want[i].flags}));
    EXPECT_EQ(KvIntFromArray(v, 6), want[i].reload);
  }
}

// Typing redraws one line: a remote client gets that line's message and the end of
// the update with its sequence number; an unchanged line sends nothing.
TEST_F(RemotePageTest, TheQuickLineUpdateSendsTheLinesDifferenceAndTheUpdatesEnd) {
  ASSERT_GT(wp->display->dispPageCount, 0);
  FmPage* held = &wp->display->dispPages[0];
  DjUpdatePage(wp, nullptr, held);
  FmLine& line = held->rects[0].urects[0].lines[1];
  ASSERT_GT(line.numGobs, 0);
  FmLine oldLine = line;
  std::vector<FmGob> oldGobs(line.gobs, line.gobs + line.numGobs);
  // The copies must not share the held gobs' dsPtr, since whatever the comparison attaches to them
  // is freed at the end of the test.
  for (FmGob& g : oldGobs) g.dsPtr = nullptr;
  oldLine.gobs = oldGobs.data();
  DsState(wp)->clientSequence = 41;
  KvJavaClearNotices();
  // Equal lines send nothing at all, not even the end of the update (616).
  DsQuickUpdate(wp, &oldLine, &line, 0, 0, 1);
  EXPECT_TRUE(KvJavaNotices().empty());
  // The old copy is changed and the held line left alone: a difference is enough, whichever side
  // it is on.
  oldGobs[0].x += 5;
  DsQuickUpdate(wp, &oldLine, &line, 0, 0, 1);
  ASSERT_EQ(numbers(), (std::vector<int>{625, 616}));
  EXPECT_EQ(KvIntFromArray(KvJavaNotices()[0].value, 0), (held->pageNum << 23) + 1);
  EXPECT_EQ(KvIntFromDataPtr(KvJavaNotices()[1].value), 41);
  for (FmGob& g : oldGobs) FmFree(wp, g.dsPtr);
}

namespace {
std::vector<std::pair<std::string, std::vector<int>>> gMacroCalls;
// Accepts any macro name and reports success. An argument that is not an integer is noted as -1,
// so the count of arguments stays right.
int recordMacro(WPX*, const char* name, const KelData* args, int count, KelData* result) {
  *result = KV_NULL;
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(KvIsInt(args[i]) ? KvIntFromDataPtr(args[i]) : -1);
  gMacroCalls.emplace_back(name, values);
  return 0;
}
}  // namespace

// What the window would show goes to the client instead: the zoom at once, the
// background colour (white when the document names none); the frame's dialogs hear
// the zoom, and a help window's pages hear its new size in mils.
TEST_F(RemoteRequestTest, ZoomBackgroundAndAHelpWindowsSizeReachTheirListeners) {
  load(para("Text."));
  WpUiNotesOf(wp).dialogPokes.clear();
  DsChangeZoomFactor(wp, 200, 200);
  DsChangeZoomFactor(wp, 200, 200);  // unchanged: nothing more
  DsFixBackgroundColor(wp);
  std::vector<std::pair<int, int>> sent;
  for (const KvJavaNotice& n : KvJavaNotices())
    if (n.number == 610 || n.number == 642) {
      sent.emplace_back(n.number, KvIntFromDataPtr(n.value));
      // The zoom is marked as sent at once, the background colour as queued.
      EXPECT_EQ(n.unqueued, n.number == 610);
    }
  EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{610, 200}, {642, 0xFFFFFF}}));
  // One entry for two zoom calls: the second call with the same factors tells the dialogs nothing
  // either.
  EXPECT_EQ(WpUiNotesOf(wp).dialogPokes, std::vector<int>{10128});

  const auto before = WpFieldMacroHook;
  WpFieldMacroHook = recordMacro;
  gMacroCalls.clear();
  WpWindowReFramed(wp, 600, 450);  // not a help window
  DsState(wp)->helpWindow = true;
  WpWindowReFramed(wp, 600, 450);
  WpFieldMacroHook = before;
  ASSERT_EQ(gMacroCalls.size(), 1u);
  EXPECT_EQ(gMacroCalls[0].first, "HELP_WINDOW_RESIZE$");
  EXPECT_EQ(gMacroCalls[0].second, (std::vector<int>{DsPixToMilsX(wp, 600), DsPixToMilsY(wp, 450)}));
}

namespace {
// 0 answers that the macro is not forbidden.
int allowAll(const char*) { return 0; }
}  // namespace

// A click the client reports on a macro field runs it (where macros are allowed);
// one on an inset opens it, unless the user asks for the inset's help first and the
// inset is not set to open in it.
TEST_F(RemoteRequestTest, ClicksRunMacroFieldsAndOpenInsets) {
  load(field("macro MY_BUTTON@", "button") + field("link report.kw", "linked") + para("plain"));
  const auto macros = WpFieldMacroHook;
  const auto security = WpMacroSecurityForbiddenHook;
  WpFieldMacroHook = recordMacro;
  WpMacroSecurityForbiddenHook = allowAll;
  gMacroCalls.clear();
  const int button = bead("button"), plain = bead("plain");
  WPJavaDidMsg(wp, 2506, array({button, 1, button, 1}));
  WPJavaDidMsg(wp, 2506, array({plain, 1, plain, 1}));
  // Read after both clicks, so 1 means that the button ran and the plain text ran nothing. The
  // second click still moved the selection, as the next check shows.
  const size_t runs = WpEditEffectsOf(wp).macroFieldsRun;
  EXPECT_EQ(runs, 1u);
  EXPECT_EQ(wp->selStart.bead, plain);

  // The inset is addressed by its field's start bead. A search by text would give the bead of the
  // value "linked" instead.
  int link = 0;
  for (int b = 1; b < wp->numBeads && !link; ++b)
    if (WpClassOf(wp, b) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, b)->fieldType == 6) link = b;
  ASSERT_NE(link, 0);
  gMacroCalls.clear();
  // Setting 7390 makes the inset's help come first; it is 1 for the first click and 0 for the
  // second, so the same click is tried both ways.
  UPSetNumVal(7390, 1);
  WPJavaDidMsg(wp, 2507, array({link, 0, link, 0}));
  EXPECT_TRUE(gMacroCalls.empty()) << "the help comes first and the inset does not open in it";
  UPSetNumVal(7390, 0);
  WPJavaDidMsg(wp, 2507, array({link, 0, link, 0}));
  EXPECT_FALSE(gMacroCalls.empty()) << "the inset is opened through its application";
  gMacroCalls.clear();
  WPJavaDidMsg(wp, 2507, array({plain, 0, plain, 0}));
  EXPECT_TRUE(gMacroCalls.empty());
  WpFieldMacroHook = macros;
  WpMacroSecurityForbiddenHook = security;
}

// The client's side of the layout messages: a page it built from the whole-page
// message and changes by the difference, move, shift, split and edit notices as the
// messages' layouts say, so that after any series of edits it holds what a new
// whole-page message would give.
namespace client {

// Bead 0 means no location. The shift rule sets it when the bead was deleted, and later shifts
// leave it alone.
struct Loc {
  int bead = 0, offset = 0;
};
struct Gob {
  int kind = 0;
  Loc start, end;
  std::string text;
  int x = 0, y = 0, base = 0, width = 0, height = 0;
  std::vector<std::string> extra;  // the kind's own elements, as written
};
struct Line {
  int type = 0, x = 0, y = 0, height = 0, align = 0, rightIndent = 0;
  Loc paraStart, paraEnd, rangeStart, rangeEnd, start, end;
  std::vector<Gob> gobs;
};
// The row and cell locations are read only for a cell. In other records they stay at bead 0 and
// the shift rule passes over them.
struct Urect {
  int type = 0, state = 0, x = 0, y = 0, width = 0, height = 0;
  Loc start, end;
  bool cell = false;
  Loc rowStart, rowEnd, cellStart, cellEnd;
  int column = 0, rowValue = 0, firstRow = 0;
  std::vector<Line> lines;
};
struct Rect {
  int kind = 0, bead = 0, x = 0, y = 0, width = 0, height = 0;
  Loc start, end;
  // A bare bead number, not an offset: it moves with inserted and deleted beads as bead does.
  int flowStart = 0;
  std::vector<Urect> urects;
};
struct Page {
  int number = 0, y = 0, width = 0, height = 0;
  std::vector<Rect> rects;
};

// Reads a message array in order.
struct Reader {
  // The reader moves forward with each read, so the order of the calls is the layout of the
  // message. A field read too early or too late puts all that follow out of step.
  KelData a;
  int i = 0;
  bool more() const { return i < KvArraySize(a); }
  bool isArray() const { return more() && KvIsArray(KvArrayElement(a, i)); }
  int num() { return KvIntFromArray(a, i++); }
  KelData array() { return KvArrayElement(a, i++); }
  std::string str() {
    const char* s = KvStrPtrFromArray(a, i++);
    return s ? s : "";
  }
  Loc loc() {
    Loc l;
    l.bead = num();
    l.offset = num();
    return l;
  }
  // Takes a location wrapped in an array of its own, as the full records write it; loc() takes two
  // loose numbers, as the difference messages write it.
  Loc locArray() {
    Reader r{array()};
    return r.loc();
  }
};

// Kinds whose own elements start with an attribute entry. A difference needs to know this, because
// the colour then stands second in extra and not first.
bool kindWithAttrs(int k) {
  return k == FM_TEXT || k == FM_EVAL_FLD || k == FM_ERROR || k == FM_FLD_STRT || k == FM_FLD_SPLIT ||
         k == FM_FLD_END || (k >= FM_LEFT_TAB && k <= FM_DECIMAL_TAB) || k == FM_PILCRO || k == FM_NEWLINE;
}

Gob gob(KelData a) {
  Reader r{a};
  Gob g;
  const int header = r.num();
  g.kind = header & 31;
  // Undoes one packed pair: with unit 32768, 9830420 gives 300 and 20. Without the flag the two
  // values stand as two elements.
  auto packed = [&](int flag, int unit, int* first, int* second) {
    if (header & flag) {
      const int v = r.num();
      *first = v / unit, *second = v % unit;
    } else {
      *first = r.num(), *second = r.num();
    }
  };
  packed(0x400, 1024, &g.start.bead, &g.start.offset);
  // An end in the start's bead is written as its offset alone, so the start must be read before
  // the end.
  if (header & 0x800) {
    g.end = {g.start.bead, r.num()};
  } else {
    packed(0x1000, 1024, &g.end.bead, &g.end.offset);
  }
  if (header & 0x20) g.text = r.str();
  packed(0x2000, 32768, &g.x, &g.y);
  g.base = r.num();
  packed(0x4000, 32768, &g.width, &g.height);
  // Whatever is left belongs to the kind and is kept as text: integers as digits, strings in
  // quotes. A nested array is stepped over and noted as "[]", so a difference inside it does not
  // show in the comparison.
  while (r.more()) {
    const KelData e = KvArrayElement(a, r.i);
    g.extra.push_back(KvIsInt(e) ? std::to_string(r.num()) : KvIsString(e) ? std::string(1, '"').append(r.str()).append(1, '"') : (++r.i, "[]"));
  }
  return g;
}

Line line(KelData a) {
  Reader r{a};
  Line l;
  // The list of pointers is the order of the message, so a reordering here would silently swap
  // values.
  for (int* v : {&l.type, &l.x, &l.y, &l.height, &l.align, &l.rightIndent}) *v = r.num();
  for (Loc* v : {&l.paraStart, &l.paraEnd, &l.rangeStart, &l.rangeEnd, &l.start, &l.end}) *v = r.locArray();
  Reader gobs{r.array()};
  while (gobs.more()) l.gobs.push_back(gob(gobs.array()));
  return l;
}

Urect urect(KelData a) {
  Reader r{a};
  Urect u;
  for (int* v : {&u.type, &u.state, &u.x, &u.y, &u.width, &u.height}) *v = r.num();
  u.start = r.locArray(), u.end = r.locArray();
  // Set from the type as it was sent; it decides whether the cell's locations and numbers follow
  // in this record.
  u.cell = u.type == 1;
  if (u.cell) {
    for (Loc* v : {&u.rowStart, &u.rowEnd, &u.cellStart, &u.cellEnd}) *v = r.locArray();
    u.column = r.num(), u.rowValue = r.num(), u.firstRow = r.num();
  }
  Reader lines{r.array()};
  while (lines.more()) u.lines.push_back(line(lines.array()));
  return u;
}

Rect rect(KelData a) {
  Reader r{a};
  Rect x;
  for (int* v : {&x.kind, &x.bead, &x.x, &x.y, &x.width, &x.height}) *v = r.num();
  x.start = r.locArray(), x.end = r.locArray();
  x.flowStart = r.num();
  Reader urects{r.array()};
  while (urects.more()) x.urects.push_back(urect(urects.array()));
  return x;
}

Page page(KelData a) {
  Reader r{a};
  Page p;
  for (int* v : {&p.number, &p.y, &p.width, &p.height}) *v = r.num();
  Reader rects{r.array()};
  while (rects.more()) p.rects.push_back(rect(rects.array()));
  return p;
}

std::string show(Loc l) { return std::to_string(l.bead) + "." + std::to_string(l.offset); }

// One text line per record, so that a difference names its record.
std::string dump(const Page& p) {
  std::ostringstream o;
  o << "page " << p.number << " y" << p.y << " " << p.width << "x" << p.height << "\n";
  for (size_t r = 0; r < p.rects.size(); ++r) {
    const Rect& x = p.rects[r];
    o << " rect " << r << ": kind " << x.kind << " bead " << x.bead << " " << x.x << "," << x.y << " " << x.width
      << "x" << x.height << " " << show(x.start) << "-" << show(x.end) << " flow " << x.flowStart << "\n";
    for (size_t u = 0; u < x.urects.size(); ++u) {
      const Urect& z = x.urects[u];
      o << "  urect " << u << ": " << z.type << "/" << z.state << " " << z.x << "," << z.y << " " << z.width << "x"
        << z.height << " " << show(z.start) << "-" << show(z.end);
      if (z.cell)
        o << " row " << show(z.rowStart) << "-" << show(z.rowEnd) << " cell " << show(z.cellStart) << "-"
          << show(z.cellEnd) << " col " << z.column << " " << z.rowValue << " " << z.firstRow;
      o << "\n";
      for (size_t l = 0; l < z.lines.size(); ++l) {
        const Line& n = z.lines[l];
        o << "   line " << r << "/" << u << "/" << l << ": " << n.type << " " << n.x << "," << n.y << " h" << n.height
          << " a" << n.align << " ri" << n.rightIndent << " para " << show(n.paraStart) << "-" << show(n.paraEnd)
          << " range " << show(n.rangeStart) << "-" << show(n.rangeEnd) << " " << show(n.start) << "-" << show(n.end)
          << "\n";
        for (const Gob& g : n.gobs) {
          // Marks and breaks keep their place and width as first sent: their
          // differences leave those out.
          const bool placed = !(g.kind == FM_PILCRO || g.kind == FM_PAGE_BRK || g.kind == FM_SECT_BRK ||
                                g.kind == FM_COLUMN_BRK || g.kind == FM_NEWLINE);
          o << "    gob " << g.kind << " " << show(g.start) << "-" << show(g.end) << " \"" << g.text << "\" "
            << (placed ? std::to_string(g.x) : "-") << "," << g.y << " b" << g.base << " "
            << (placed ? std::to_string(g.width) : "-") << "x" << g.height;
          for (const std::string& e : g.extra) o << " " << e;
          o << "\n";
        }
      }
    }
  }
  return o.str();
}

// Every location the client holds, with whether it ends a range and lies in a line.
template <class F>
void eachLoc(Page& p, F f) {
  // Gobs pass both their locations as starts, so the special rules for the end of a range apply to
  // lines and rectangles but not to gob ends.
  for (Rect& r : p.rects) {
    f(r.start, false, false), f(r.end, true, false);
    for (Urect& u : r.urects) {
      f(u.start, false, false), f(u.end, true, false);
      f(u.rowStart, false, false), f(u.rowEnd, true, false);
      f(u.cellStart, false, false), f(u.cellEnd, true, false);
      for (Line& l : u.lines) {
        f(l.start, false, true), f(l.end, true, true);
        f(l.paraStart, false, true), f(l.paraEnd, true, true);
        f(l.rangeStart, false, true), f(l.rangeEnd, true, true);
        for (Gob& g : l.gobs) f(g.start, false, false), f(g.end, false, false);
      }
    }
  }
}

// Beads inserted (n > 0) at p or deleted (n < 0) before it, m markers in front.
void shiftBeads(Page& page, int n, int p, int m) {
  // Inserting 2 at 5 moves bead 5 to 7 and leaves 4. Deleting 3 before 8 moves 8 to 5 and sets 5,
  // 6 and 7 to 0, as they no longer exist.
  auto startRule = [&](int& r) {
    if (r >= p) r += n;
    else if (n < 0 && r >= p + n) r = 0;
  };
  // An end at offset 0 covers nothing of its bead, so it does not move like a start: beads
  // inserted right there come after the range. In a line such an end moves on by the markers put
  // in front. With an offset of 1 or more the end lies inside the bead and moves with it.
  eachLoc(page, [&](Loc& l, bool isEnd, bool inLine) {
    if (!l.bead) return;
    if (!isEnd || l.offset >= 1) {
      startRule(l.bead);
    } else if (n < 0 && l.bead < p && l.bead >= p + n) {
      l.bead = 0;
    } else if (l.bead > p) {
      l.bead += n;
    } else if (l.bead == p && n > 0 && inLine) {
      l.bead += m;
    }
  });
  for (Rect& r : page.rects) {
    if (r.bead) startRule(r.bead);
    if (r.flowStart) startRule(r.flowStart);
  }
}

// The shift notice comes first and has already moved all places in the old bead to b + 1. This
// brings those in the head back to b and makes the others count from k. With k = 4 a start at 4
// becomes offset 0 of the new bead, while a range end at 4 stays at offset 4 of the old.
void split(Page& page, int b, int k) {
  eachLoc(page, [&](Loc& l, bool isEnd, bool) {
    if (l.bead != b + 1) return;
    if (isEnd ? l.offset > k : l.offset >= k) l.offset -= k;
    else l.bead = b;
  });
}

// Places up to the edit stay, those inside the removed stretch go to the end of the inserted text
// and later ones move by the balance. With 3 removed and 1 inserted at 9, offsets 11 and 12 both
// become 10, and 14 becomes 12.
void edit(Page& page, Loc at, int removed, int inserted) {
  eachLoc(page, [&](Loc& l, bool, bool) {
    if (l.bead != at.bead || l.offset <= at.offset) return;
    l.offset = l.offset < at.offset + removed ? at.offset + inserted : l.offset + inserted - removed;
  });
}

void applyGobDiff(Gob& g, KelData d) {
  Reader r{d};
  // Bit 0x80 says that a second set of flags follows directly. It has to be read before any value,
  // since the values come after both.
  const int first = r.num(), second = (first & 0x80) ? r.num() : 0;
  if (first & 0x1) g.end.bead = r.num();
  if (first & 0x2) g.end.offset = r.num();
  if (first & 0x4) g.width = r.num();
  if (first & 0x8) {
    int p = r.num(), q = 0;
    // Two small counts come in one number, the first times 16384 plus the second, raised by
    // 0x20000000 so that it cannot be taken for a plain count. q is worked out first because p is
    // overwritten.
    if (p >= 0x20000000) {
      q = (p - 0x20000000) % 16384, p = (p - 0x20000000) / 16384;
    } else {
      q = r.num();
    }
    const std::string middle = r.str();
    // With p = 4, q = 8 and "X", "paragraph 1" keeps "para" and its last seven letters and becomes
    // "paraXgraph 1". q - 1 is used because q counts the terminating zero.
    g.text = g.text.substr(0, size_t(p)) + middle + g.text.substr(g.text.size() - size_t(q - 1));
  }
  if (first & 0x10) g.x = r.num();
  if (first & 0x20) g.y = r.num();
  if (first & 0x40) g.height = r.num();
  if (second & 0x1) g.start.bead = r.num();
  if (second & 0x2) g.start.offset = r.num();
  if (second & 0x4) g.base = r.num();
  const size_t colour = kindWithAttrs(g.kind) ? 1 : 0;
  if (second & 0x8) g.extra.at(0) = std::to_string(r.num());
  if (second & 0x10) g.extra.at(0) = std::to_string(r.num());
  if (second & 0x20) g.extra.at(colour) = std::to_string(r.num());
  ASSERT_FALSE(second & 0xC0) << "shading changes are not part of this test";
}

// Pages are kept by their number. A difference for a page that was never sent throws at the
// lookup, so such a message fails the test instead of being dropped.
struct Model {
  std::map<int, Page> pages;

  Line* lineAt(int p, int r, int u, int l) { return &pages.at(p).rects.at(size_t(r)).urects.at(size_t(u)).lines.at(size_t(l)); }

  void apply(const KvJavaNotice& n) {
    Reader m{n.value};
    switch (n.number) {
      case 604: {
        Page p = page(n.value);
        pages[p.number] = p;
        break;
      }
      case 622: {
        Page& p = pages.at(m.num());
        size_t rects = p.rects.size();
        // Pairs of id and value follow until a 0 or the first array. An id without a field here
        // still has its value read, which keeps the pairs in step.
        while (m.more() && !m.isArray()) {
          const int id = m.num();
          if (id == 0) break;
          const int v = m.num();
          if (id == 1) p.number = v;
          if (id == 2) p.y = v;
          if (id == 3) p.width = v;
          if (id == 4) p.height = v;
          if (id == 6) rects = size_t(v);
        }
        // Shrinks at most: the count says how many old rectangles stay, and the new ones follow as
        // full records to be appended. Growing here would leave empty rectangles in front of them.
        p.rects.resize(std::min(rects, p.rects.size()));
        while (m.isArray()) p.rects.push_back(rect(m.array()));
        break;
      }
      case 623: {
        const int pn = m.num(), rn = m.num();
        Rect& r = pages.at(pn).rects.at(size_t(rn));
        size_t urects = r.urects.size();
        while (m.more() && !m.isArray()) {
          const int id = m.num();
          if (id == 0) break;
          // Ids 7 and 8 carry two numbers, the others one, so they are told apart before the value
          // is read.
          if (id == 7) r.start = m.loc();
          else if (id == 8) r.end = m.loc();
          else {
            const int v = m.num();
            if (id == 1) r.kind = v;
            if (id == 2) r.bead = v;
            if (id == 3) r.x = v;
            if (id == 4) r.y = v;
            if (id == 5) r.width = v;
            if (id == 6) r.height = v;
            if (id == 9) r.flowStart = v;
            if (id == 10) urects = size_t(v);
          }
        }
        r.urects.resize(std::min(urects, r.urects.size()));
        while (m.isArray()) r.urects.push_back(urect(m.array()));
        break;
      }
      case 624: {
        const int pn = m.num(), rn = m.num(), un = m.num(), flags = m.num();
        Urect& u = pages.at(pn).rects.at(size_t(rn)).urects.at(size_t(un));
        if (flags & 0x100) u.type = m.num();
        // The state is two independent bits that come under separate flags, so each step keeps the
        // other's bit.
        if (flags & 0x200) u.state = (u.state & 2) | m.num();
        if (flags & 0x400) u.state = (u.state & 1) | (m.num() ? 2 : 0);
        if (flags & 0x1) u.x = m.num();
        if (flags & 0x2) u.y = m.num();
        if (flags & 0x4) u.width = m.num();
        if (flags & 0x8) u.height = m.num();
        if (flags & 0x800) u.start = m.loc();
        if (flags & 0x1000) u.end = m.loc();
        if (flags & 0x40) u.rowStart = m.loc(), u.rowEnd = m.loc();
        if (flags & 0x10) u.cellStart = m.loc(), u.cellEnd = m.loc();
        if (flags & 0x4000) u.column = m.num();
        if (flags & 0x2000) u.rowValue = m.num();
        if (flags & 0x8000) u.firstRow = m.num();
        if (flags & 0x20) u.lines.resize(std::min(size_t(m.num()), u.lines.size()));
        while (m.isArray()) u.lines.push_back(line(m.array()));
        break;
      }
      case 625: {
        int p = m.num(), r = 0, u = 0, l = 0;
        if (p == -1) {
          p = m.num(), r = m.num(), u = m.num(), l = m.num();
        } else {
          r = (p >> 16) & 127, u = (p >> 8) & 255, l = p & 255, p >>= 23;
        }
        Line& x = *lineAt(p, r, u, l);
        const int flags = m.num();
        if (flags & 0x100) x.type = m.num();
        if (flags & 0x1) x.x = m.num();
        if (flags & 0x2) x.y = m.num();
        if (flags & 0x200) x.height = m.num();
        if (flags & 0x80) x.align = m.num();
        if (flags & 0x400) x.rightIndent = m.num();
        if (flags & 0x800) x.paraStart = m.loc();
        if (flags & 0x1000) x.paraEnd = m.loc();
        if (flags & 0x10) x.rangeStart = m.loc();
        if (flags & 0x20) x.rangeEnd = m.loc();
        if (flags & 0x4) x.start = m.loc();
        if (flags & 0x8) x.end = m.loc();
        // tag / 4 is the gob's index and the low two bits the action: 1 replaces or adds a whole
        // record, 2 applies a difference, and 3 cuts the list to that many gobs.
        for (int tag = m.num(); tag != 0; tag = m.num()) {
          const size_t i = size_t(tag / 4);
          if ((tag & 3) == 3) {
            x.gobs.resize(std::min(i, x.gobs.size()));
          } else if ((tag & 3) == 1) {
            if (x.gobs.size() <= i) x.gobs.resize(i + 1);
            x.gobs[i] = gob(m.array());
          } else {
            applyGobDiff(x.gobs.at(i), m.array());
          }
        }
        break;
      }
      case 626: {
        const int pn = m.num(), rn = m.num(), un = m.num(), f = m.num(), s = m.num();
        Urect& u = pages.at(pn).rects.at(size_t(rn)).urects.at(size_t(un));
        Reader shifts{m.array()};
        // Opens s empty lines at f, which later line messages fill. The lines after them take
        // their shifts in order, and their gobs move by the same amount, because a gob's y is not
        // counted from its line.
        u.lines.insert(u.lines.begin() + f, size_t(s), Line{});
        for (size_t k = size_t(f + s); k < u.lines.size() && shifts.more(); ++k) {
          const int dy = shifts.num();
          u.lines[k].y += dy;
          for (Gob& g : u.lines[k].gobs) g.y += dy;
        }
        break;
      }
      case 627: {
        Reader v{n.value};
        const int count = v.num(), p = v.num();
        v.num();
        const int markers = v.num();
        for (auto& [number, held] : pages) shiftBeads(held, count, p, markers);
        break;
      }
      case 631: {
        Reader v{n.value};
        const int b = v.num(), k = v.num();
        for (auto& [number, held] : pages) split(held, b, k);
        break;
      }
      case 640: {
        int b, o, removed, inserted;
        if (KvIsInt(n.value)) {
          const int v = KvIntFromDataPtr(n.value);
          // The remainder of 4096 holds offset, removed and inserted: 3 * 4096 + 17 gives bead 3,
          // offset 2, nothing removed and one character inserted.
          b = v / 4096, o = v % 4096 / 8, removed = v % 8 / 4, inserted = v % 4;
        } else {
          Reader v{n.value};
          b = v.num(), o = v.num(), removed = v.num(), inserted = v.num();
        }
        for (auto& [number, held] : pages) edit(held, {b, o}, removed, inserted);
        break;
      }
      // Numbers that do not change the layout, such as attribute entries (608), are passed over.
      default: break;
    }
  }
};

}  // namespace client

TEST_F(RemotePageTest, TheClientsPageAfterTheDifferencesIsTheWholePageMessageOfTheEditedPage) {
  FmPage* held = &wp->display->dispPages[0];
  DjUpdatePage(wp, nullptr, held);
  client::Model model;
  for (const KvJavaNotice& n : KvJavaNotices()) model.apply(n);
  ASSERT_EQ(model.pages.size(), 1u);
  const int pageNumber = model.pages.begin()->first;
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  auto at = [&](const char* text, int offset) { wp->selStart = wp->selEnd = {textBead(text), offset}; };
  const Edit edits[] = {
      {"a character typed inside a line", [&] { at("line 3 of", 6), WpInsertWTextAtCursor(wp, "x", false, false); }},
      {"a word of eight letters", [&] { at("line 5 of", 2), WpInsertWTextAtCursor(wp, "abcdefgh ", false, false); }},
      {"a new first line", [&] { insertFirstLine(); }},
      {"a paragraph split", [&] { at("line 2 of", 4), WpInsertParagraph(wp); }},
      {"a line long enough to wrap",
       [&] { at("line 6 of", 0), WpInsertWTextAtCursor(wp, std::string(30, 'w').append(" ").append(std::string(60, 'v')).c_str(), false, false); }},
      {"a paragraph deleted",
       [&] {
         wp->selStart = {textBead("line 4 of"), 0};
         wp->selEnd = {textBead("line 7 of"), 0};
         WpDelete(wp);
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Notices already applied are dropped, otherwise the model would take the same shifts twice.
    KvJavaClearNotices();
    e.run();
    FmFormatDoc(wp);
    for (const KvJavaNotice& n : KvJavaNotices()) model.apply(n);
    // The page is looked up again by its number after the layout, rather than trusting that the
    // earlier pointer still leads to it.
    FmPage* now = nullptr;
    for (int p = 0; p < wp->display->dispPageCount; ++p)
      if (wp->display->dispPages[p].pageNum == pageNumber) now = &wp->display->dispPages[p];
    ASSERT_TRUE(now);
    // Built from the display for comparison and not sent, so the model has nothing but the
    // differences to go by. The parsed page has its own copies of texts and numbers, and the
    // message is freed once both dumps are compared.
    KelData whole = DsCreateKelPageForJava(wp, now);
    EXPECT_EQ(client::dump(model.pages.at(pageNumber)), client::dump(client::page(whole)));
    KvFreeData(whole);
  }
}
