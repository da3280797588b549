// Text boxes against the real engine and the font map's Times: a box made from a
// string is laid out, stored back with its seven-point bounder and its TEXT
// children, and its frame is as wide as python3-fonttools' AFM reader says the
// string's glyphs reach; attributes go into text runs and back; bullets are
// measured; paragraphs are found; boxes are split at their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "textboxes.h"

namespace {

// Advance and glyph box (llx, urx) of each character of the file, by the peer reader.
struct Glyph {
  // In the font file's own units; emToMils turns them into mils once a size is known.
  int width, llx, urx;
};
// Runs a short Python script and reads back one line of four numbers per glyph, keyed by character
// code. AFM files give glyphs outside the encoding the code -1, so those overwrite each other
// under one key. That does no harm, as the lookups here use codes from 0 up.
std::map<int, Glyph> peerGlyphs(const std::string& file) {
  // The script sits between single quotes for the shell, so neither it nor the file name may
  // contain one. The \n are real line breaks, because Python needs the for statement on a line of
  // its own.
  const std::string cmd =
      "/usr/bin/python3 -c 'import sys\nfrom fontTools import afmLib\nfor n, (c, w, b) in "
      "afmLib.AFM(sys.argv[1])._chars.items(): print(c, w, b[0], b[2])' '" +
      file + "'";
  std::map<int, Glyph> out;
  FILE* p = popen(cmd.c_str(), "r");
  int code, w, l, r;
  while (p && std::fscanf(p, "%d %d %d %d", &code, &w, &l, &r) == 4) out[code] = {w, l, r};
  // A failed popen counts as -1 and a failing script gives a non-zero status; both are reported
  // with the command. The map is returned all the same, perhaps empty, so the caller has to check
  // it.
  EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
  return out;
}

// Each char becomes one 16-bit unit without decoding, so the input has to be ASCII: where char is
// signed, a byte of 128 or more would be sign-extended.
std::vector<uint16_t> wide(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

// The cast is unchecked, so the thing must carry TextData, as a box's children do. The length
// bounds the copy, not a terminator.
std::string chars(const thing* t) {
  const auto* d = static_cast<const TextData*>(t->data);
  return std::string(d->chars, d->chars + d->length);
}

TextboxData* box(thing* t) { return static_cast<TextboxData*>(t->data); }

// The span of the glyph boxes of a string set with the advances, in mils.
int inkWidth(const std::map<int, Glyph>& g, const std::string& s, int size) {
  // The limits start far outside any real text, so the first glyph sets both. The string must not
  // be empty, or the result is meaningless.
  int pen = 0, left = 1 << 30, right = -(1 << 30);
  for (unsigned char c : s) {
    // The loop variable is unsigned to keep the key from going negative; at() throws for a
    // character the font file does not list.
    const Glyph& x = g.at(c);
    left = std::min(left, pen + emToMils(x.llx, size));
    right = std::max(right, pen + emToMils(x.urx, size));
    // The pen moves by the plain advance, with no pair kerning. The last advance does not count
    // towards the width, only the last glyph's right edge does.
    pen += emToMils(x.width, size);
  }
  return right - left;
}

}  // namespace

TEST_F(TextBoxes, BoxFromAStringHasTheSevenPointBounderAndTheAfmWidth) {
  const auto glyphs = peerGlyphs(KV_TEXTFONTS_SUITE "/fontmetrics/tmr.afm");
  ASSERT_FALSE(glyphs.empty());
  // "AVAWAY" is full of pairs that kerning would pull together, so it shows that the engine adds
  // up plain advances. "i" shows that a single glyph gives the width of its box, not of its
  // advance.
  for (const std::string s : {"Hello, world", "AVAWAY", "i"}) {
    for (int size : {120000, 240000}) {
      SCOPED_TRACE(s + " at " + std::to_string(size));
      thing* t = fromString(s, timesAt(size));
      ASSERT_NE(t, nullptr);
      const TextboxData* d = box(t);
      ASSERT_EQ(d->bounder.npts, 7);
      const Point* p = d->bounder.pts;
      // Points 1 to 3 are the top left, top right and bottom right corners, and y grows downwards.
      // Point 0 is on the left edge at the height of the baseline, so b is how far the baseline
      // lies below the top.
      const int w = p[2].x - p[1].x, h = p[3].y - p[2].y, b = p[0].y - p[1].y;
      EXPECT_NEAR(w, inkWidth(glyphs, s, size), 1);
      // (0, b), (0, 0), (w, 0), (w, h), (0, h), (0, b), (w, b) from the box's corner.
      EXPECT_EQ(p[1].x, t->extent.left);
      EXPECT_EQ(p[1].y, t->extent.top);
      EXPECT_EQ(p[0].x, p[1].x);
      EXPECT_EQ(p[2].y, p[1].y);
      EXPECT_EQ(p[3].x, p[2].x);
      EXPECT_EQ(p[4].x, p[1].x);
      EXPECT_EQ(p[4].y, p[3].y);
      EXPECT_EQ(p[5].x, p[0].x);
      EXPECT_EQ(p[5].y, p[0].y);
      EXPECT_EQ(p[6].x, p[2].x);
      EXPECT_EQ(p[6].y, p[0].y);
      EXPECT_GT(h, 0);
      EXPECT_GT(b, 0);
      // The two are equal when no glyph reaches below the baseline.
      EXPECT_LE(b, h);
      EXPECT_EQ(t->extent.right - t->extent.left, w);
      // The text starts at the given position: its baseline is the box's.
      EXPECT_EQ(p[0].y - b, t->extent.top);
      ASSERT_EQ(d->childCount, 1);
      EXPECT_EQ(chars(d->children[0]), s);
      EXPECT_EQ(d->children[0]->attr.w[TA_SIZE], size);
      EXPECT_EQ(t->flags[2] & F2_ERASED, 0);
      // Loaded again, the text is the same and lays out to the same frame.
      Kvtext k;
      // The record is uninitialised until this call fills it from the box, and dkvtext has to
      // release it afterwards.
      tInitTextEdit(&ge_, t, &k, 1, 0);
      ASSERT_EQ(k.length, int(s.size()));
      EXPECT_EQ(std::string(k.chars, k.chars + k.length), s);
      // A copy, because storing the text lays the box out again and writes to the same extent.
      const Extent before = t->extent;
      snapshotTextEdit(&ge_, &k, t, 0);
      dkvtext(&k);
      EXPECT_EQ(t->extent.left, before.left);
      EXPECT_EQ(t->extent.right, before.right);
      EXPECT_EQ(t->extent.bottom, before.bottom);
      disposeThing(&ge_, t, 1);
    }
  }
}

TEST_F(TextBoxes, ReadersPlaceBoxesInThePaintListAndTheUndoStep) {
  CvtState st{};
  // The initialiser above leaves every field zero, so both scales have to be set before the
  // readers use them.
  st.textScale = st.vertFieldScale = 1;
  // A reader returns 0 when it has made a box and 1 when there was nothing to make. A count of -1
  // takes the whole string, and a missing font name is accepted.
  EXPECT_EQ(CvtText(&ge_, &st, {0, 0}, nullptr, 120000, 1, 0, 0, 0, -1, "Title"), 0);
  EXPECT_EQ(CvtText(&ge_, &st, {0, 0}, "Times", 120000, 0, 0, 0, 0, 0, "x"), 1);  // count 0: none
  EXPECT_EQ(CvtText(&ge_, &st, {0, 0}, "Times", 120000, 0, 0, 0, 0, -1, ""), 1);
  auto* g = static_cast<GroupData*>(page_.group.data);
  ASSERT_EQ(g->count, 1);
  // Only the first of the three calls made a box, so the current part and the counter have moved
  // once.
  EXPECT_EQ(st.curPart, g->members[0]);
  EXPECT_EQ(st.partCounter, 1);
  EXPECT_EQ(g->members[0]->attr.w[TA_BOLD], 1);
  EXPECT_EQ(ge_.fontCount, 1);  // "Times" was there already
  // Stored with the add option, a box joins the paint list once, as an undo step.
  thing* t = fromString("again", timesAt(120000));
  Kvtext k;
  tInitTextEdit(&ge_, t, &k, 1, 0);
  EXPECT_EQ(snapshotTextEdit(&ge_, &k, t, 1), 1);
  // Storing the same box a second time still returns 1 but must not add it again: the group goes
  // from 1 member to 2, not 3, and the undo count stays at 1.
  EXPECT_EQ(snapshotTextEdit(&ge_, &k, t, 1), 1);
  dkvtext(&k);
  EXPECT_EQ(g->count, 2);
  EXPECT_EQ(ge_.undoKind, kUndoAppend);
  EXPECT_EQ(ge_.undoCount, 1);
  // Joining the list must also widen the page group's extent until it covers the new box.
  EXPECT_LE(page_.group.extent.left, t->extent.left);
  EXPECT_GE(page_.group.extent.right, t->extent.right);
}

TEST_F(TextBoxes, TurnedBoxesKeepTheirFrameAtTheCorner) {
  ThingAttr a = timesAt(120000);
  thing* plain = fromString("Turn", a);
  a.w[TA_SHR_ANG1] = 900000;  // a quarter turn
  // A scale word of 10000 means full size, so only the turn tells this box from the plain one.
  a.w[TA_FLD_XSCALE] = a.w[TA_FLD_YSCALE] = 10000;
  thing* turned = fromString("Turn", a);
  const Point* p = box(plain)->bounder.pts;
  const Point* q = box(turned)->bounder.pts;
  const int w = p[2].x - p[1].x, h = p[3].y - p[2].y;
  // After the turn point 1 need not be the top left corner any more, so the frame is taken as the
  // smallest and largest coordinates of all seven points.
  int minX = q[0].x, minY = q[0].y, maxX = q[0].x, maxY = q[0].y;
  for (int i = 1; i < 7; i++)
    minX = std::min(minX, q[i].x), minY = std::min(minY, q[i].y), maxX = std::max(maxX, q[i].x),
    maxY = std::max(maxY, q[i].y);
  EXPECT_EQ(minX, turned->extent.left);
  EXPECT_EQ(minY, turned->extent.top);
  EXPECT_NEAR(maxX - minX, h, 1);  // the frame stands on its side
  EXPECT_NEAR(maxY - minY, w, 1);
  disposeThing(&ge_, plain, 1);
  disposeThing(&ge_, turned, 1);
}

TEST_F(TextBoxes, StoringRunsRebuildsTheChildren) {
  thing* t = fromString("x", timesAt(120000));
  // Brings the box to five children, more than the two runs stored below need, so the store has to
  // drop some as well as refill others.
  for (int i = 0; i < 4; i++) addStrToTextBox(&ge_, t, makeThing(&ge_, TEXT, &t->attr), -1);
  ASSERT_EQ(box(t)->childCount, 5);
  Kvtext k{};
  // Gives the empty record the box's attributes before any text goes in. The bold attribute below
  // carries no font, so the Times checked in the second child can only come from here.
  geApplyTextDefAttrs(&ge_, t, &k, 1);
  const auto s = wide("abcdef");
  insChars(&k, s.data(), 0, 6);
  ThingAttr bold{};
  taSet(bold, TA_BOLD, 1);
  // An end of -1 means the end of the text: the range 3 to 6 turns bold and "abcdef" falls into
  // the runs "abc" and "def".
  geSetCharAttr(&ge_, &k, 3, -1, &bold);
  snapshotSaveAttrs(&ge_, &k, t, s.data(), 6);
  dkvtext(&k);
  ASSERT_EQ(box(t)->childCount, 2);
  EXPECT_EQ(chars(box(t)->children[0]), "abc");
  EXPECT_EQ(chars(box(t)->children[1]), "def");
  EXPECT_EQ(box(t)->children[0]->attr.w[TA_BOLD], 0);
  EXPECT_EQ(box(t)->children[1]->attr.w[TA_BOLD], 1);
  EXPECT_EQ(box(t)->children[1]->attr.w[TA_FONT], times_);
  // Nothing to store leaves no children.
  Kvtext empty{};
  snapshotSaveAttrs(&ge_, &empty, t, nullptr, 0);
  EXPECT_EQ(box(t)->childCount, 0);
  dkvtext(&empty);
  disposeThing(&ge_, t, 1);
}

TEST_F(TextBoxes, ZoomedBoundersAreUnzoomed) {
  Kvtext k{};
  kvtDefaultText(&k);
  // The factor is 1000 / zoom, so a zoom of 200 multiplies by 5: 100 becomes 500 and 60 becomes
  // 300.
  kvtSetZoom(&k, 200, 200);
  int32_t b[4] = {100, 40, 500, 60};
  geZoomTextBounder(&ge_, &k, b);
  EXPECT_EQ(b[0], 500);
  EXPECT_EQ(b[1], 200);
  EXPECT_EQ(b[2], 2500);
  EXPECT_EQ(b[3], 300);
  // A zoom of 1000 is one to one. The array is converted in place, so this call starts from the
  // 500 of the first one and must leave it alone.
  kvtSetZoom(&k, 1000, 1000);
  geZoomTextBounder(&ge_, &k, b);
  EXPECT_EQ(b[0], 500);
  dkvtext(&k);
}

TEST_F(TextBoxes, AttributesIntoRunsAndBack) {
  // Only bit 0 of the strike-through word counts.
  for (int thru : {0, 1, 2, 3}) {
    ThingAttr a = timesAt(120000);
    a.w[TA_THRU] = thru;
    // Neither the record nor the mask is initialised, so the call must fill in both. The mask is
    // the same whatever the strike-through word holds.
    TextAttr t;
    uint32_t mask;
    geSetTextDefAttrs(&ge_, &a, &t, &mask, 0, nullptr);
    EXPECT_EQ((t.attrFlags & 4) != 0, (thru & 1) != 0) << thru;
    EXPECT_EQ(mask, 0x830883eu);
    EXPECT_STREQ(t.fontName, "Times");
    // Each call hands out a fill pattern that the caller has to free.
    kvtFreeFillPattern(t.fill);
  }
  // The paragraph words make the indent and the bullet.
  ThingAttr p{};
  // The words are first-line offset, left indent, right indent, then bullet style, size, colour,
  // font and character. The first line is stored relative to the left indent, so firstIndent
  // becomes 100 + 200 = 300, and the way back has to subtract 200 again.
  const int32_t words[] = {100, 200, 300, 3, 500, 7, 2, 42};
  for (int i = 0; i < 8; i++) p.w[TA_PARA0 + i] = words[i];
  TextAttr t{};
  uint32_t mask = 0;
  geSetBulletAttr(&ge_, &p, &t, &mask, nullptr);
  EXPECT_EQ(mask, TA_BULLET | TA_INDENT);
  ASSERT_NE(t.indent, nullptr);
  ASSERT_NE(t.bullet, nullptr);
  EXPECT_EQ(t.indent->firstIndent, 300);
  EXPECT_EQ(t.indent->leftIndent, 200);
  EXPECT_EQ(t.indent->rightIndent, 300);
  EXPECT_EQ(t.bullet->showBullet, 3);
  EXPECT_EQ(t.bullet->size, 500);
  EXPECT_EQ(t.bullet->color, 7);
  EXPECT_EQ(t.bullet->font, 2);
  EXPECT_EQ(t.bullet->character, 42);
  // The bullet carries its engine along, since kvtBulletSize and kvtBulletDraw take no engine
  // argument.
  EXPECT_EQ(t.bullet->owner, &ge_);
  ASSERT_NE(t.bullet->bulletData, nullptr);
  EXPECT_EQ(t.bullet->bulletData->w[TA_PARA0 + 7], 42);
  // ... and back.
  ThingAttr back{};
  geUpdateAttrFromTextAtts(&ge_, &back, &t);
  for (int i = 0; i < 8; i++) EXPECT_EQ(back.w[TA_PARA0 + i], words[i]) << i;
  kvtFreeIndent(t.indent);
  kvtFreeBullet(t.bullet);

  // A range gets only the groups that are set.
  thing* b = fromString("abcdef", timesAt(120000));
  Kvtext k;
  tInitTextEdit(&ge_, b, &k, 1, 0);
  ThingAttr bold{};
  taSet(bold, TA_BOLD, 1);
  taSet(bold, TA_FILL_FG, 7);
  // Splits the text into [0, 3), bold and in colour 7, and [3, 6), which stays as it was.
  geSetCharAttr(&ge_, &k, 0, 3, &bold);
  ASSERT_EQ(k.runCount, 2);
  ThingAttr size{};
  taSet(size, TA_SIZE, 200000);
  // Covers both runs but carries only a size, so it must neither merge them nor reset bold and
  // colour.
  geSetCharAttr(&ge_, &k, 0, -1, &size);
  ThingAttr type{};
  // Type and colour share one fill pattern. Changing the type must keep each run's own foreground:
  // entry 7 in the first run, entry 1 in the second.
  taSet(type, TA_FILL_TYPE, 5);
  geSetCharAttr(&ge_, &k, 0, -1, &type);
  TextAttr* runs;
  int n;
  // The array is allocated for the caller, who gives it back to freeTextAttrs with the same count.
  ASSERT_TRUE(getTextAttrs(&k, 0, -1, &runs, &n));
  ASSERT_EQ(n, 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(runs[i].size, 200000);
    EXPECT_EQ(runs[i].bold, i == 0 ? 1 : 0);
    EXPECT_EQ(runs[i].fill->fill.patternKind, 5);
  }
  EXPECT_STREQ(runs[0].fill->fill.foreColor.name, ge_.cmaps[0].entries[7].name);
  EXPECT_STREQ(runs[1].fill->fill.foreColor.name, ge_.cmaps[0].entries[1].name);
  EXPECT_EQ(runs[0].textColor, packedCMYK(&ge_, 7, 0));
  freeTextAttrs(runs, n);
  // Only the space-after word: only spaceAfter; no paragraph word: nothing.
  ThingAttr after{};
  taSet(after, TA_VSPACE1, 77);
  ThingAttr none{};
  // Bold is marked as set here, though to 0, but it is no paragraph word. The call returns 0 and
  // leaves the text alone, and the bold check further down confirms that the first run is still
  // bold.
  taSet(none, TA_BOLD, 0);
  EXPECT_EQ(geSetIndentAttr(&ge_, &k, 0, -1, &none), 0);
  geSetIndentAttr(&ge_, &k, 0, -1, &after);
  ASSERT_TRUE(getTextAttrs(&k, 0, -1, &runs, &n));
  for (int i = 0; i < n; i++) {
    ASSERT_NE(runs[i].indent, nullptr);
    EXPECT_EQ(runs[i].indent->spaceAfter, 77);
    EXPECT_EQ(runs[i].indent->leftIndent, 0);
    EXPECT_EQ(runs[i].bold, i == 0 ? 1 : 0);
  }
  freeTextAttrs(runs, n);
  dkvtext(&k);
  disposeThing(&ge_, b, 1);
}

TEST_F(TextBoxes, BulletsAreMeasuredWithTheirOwnCharacter) {
  ThingAttr p = timesAt(120000);
  p.w[TA_PARA0 + 4] = 1000;  // full size
  p.w[TA_PARA0 + 6] = times_;
  p.w[TA_PARA0 + 7] = 'o';
  int32_t widths[2], heights[2];
  for (int k = 0; k < 2; k++) {
    p.w[TA_PARA0 + 3] = k == 0 ? 1 : 3;
    TextAttr t{};
    uint32_t mask = 0;
    geSetBulletAttr(&ge_, &p, &t, &mask, nullptr);
    // A copy of the indent that points at the bullet. The originals stay with t and are freed once
    // through it, so the copy must not be freed.
    Indent in = *t.indent;
    in.bullet = t.bullet;
    // Starts at 9 to show that the call really writes the zeros.
    int32_t m0 = 9, m1 = 9;
    kvtBulletSize(&in, 120000, &m0, &m1, &widths[k], &heights[k]);
    EXPECT_EQ(m0, 0);
    EXPECT_EQ(m1, 0);
    kvtFreeIndent(t.indent);
    kvtFreeBullet(t.bullet);
  }
  // The character's own box, plus 100, plus 400 for a wide style.
  const uint16_t o = 'o';
  ThingAttr plain = timesAt(120000);
  Extent e;
  Kvtext k;
  // Measures the same character as plain text at the same size and position, for comparison. The
  // record is filled here and has to be released.
  geSizeString(&ge_, {0, 0}, &o, 1, &plain, &e, &k, 0);
  dkvtext(&k);
  // Extents include both edges, hence the 1 added to the difference.
  EXPECT_EQ(widths[0], e.right - e.left + 1 + 100);
  EXPECT_EQ(widths[1], widths[0] + 400);
  EXPECT_EQ(heights[0], e.bottom - e.top + 1);
  EXPECT_EQ(heights[1], heights[0]);
  EXPECT_GT(heights[0], 0);
  // No bullet or style 0: nothing.
  Indent bare{};
  int32_t m0, m1, w = 5, h = 5;
  kvtBulletSize(&bare, 120000, &m0, &m1, &w, &h);
  EXPECT_EQ(w | h, 0);
  // Drawing with a colour not in map 0 leaves the map as it was.
  p.w[TA_PARA0 + 3] = 1;
  TextAttr t{};
  uint32_t mask = 0;
  geSetBulletAttr(&ge_, &p, &t, &mask, nullptr);
  Indent in = *t.indent;
  in.bullet = t.bullet;
  FillPattern fill{};
  fill.fill.foreColor = {12345, 1, 2, 3, 4, nullptr};
  const int before = ge_.cmaps[0].count;
  const int32_t rect[4] = {0, 0, 100, 100};
  kvtBulletDraw(&in, 120000, &fill, rect, 0, 0);
  EXPECT_EQ(ge_.cmaps[0].count, before);
  kvtFreeIndent(t.indent);
  kvtFreeBullet(t.bullet);
}

TEST_F(TextBoxes, ParagraphQueries) {
  Kvtext k{};
  const auto s = wide("ab\ncd");
  insChars(&k, s.data(), 0, 5);
  int start, end;
  // A later paragraph starts at the newline before it, not after it: in "ab\ncd", position 4 gives
  // 2 to 5 and position 0 gives 0 to 2. The end is the next newline or the text's length.
  grGetParagraphIndices(&ge_, &k, 4, &start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  grGetParagraphIndices(&ge_, &k, 0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(grGetNumOfParagraphs(&ge_, &k, 0, 5, 0, &end), 2);
  EXPECT_EQ(end, 5);
  dkvtext(&k);
  Kvtext e{};
  // With no text the position is ignored and the range comes back as 0 to -1, so callers must
  // expect an end below the start.
  grGetParagraphIndices(&ge_, &e, 3, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(grParaNeedsBullet(&ge_, &e, 0), 0);
  const auto tabs = wide("x\n\t\tz");
  insChars(&e, tabs.data(), 0, 5);
  // The range begins at the newline and holds one paragraph with two leading tabs, yet the count
  // is 3, so this is not a count of paragraphs.
  EXPECT_EQ(grGetNumberofBullets(&ge_, &e, 1, 5), 3);
  dkvtext(&e);
  // A paragraph needs a bullet when it holds something other than tabs. Only the paragraph at pos
  // counts: in "a\n\t\t" position 3 gives 0 in spite of the "a" before it.
  struct Case {
    const char* text;
    int pos, needs;
  } const cases[] = {{"\t\t", 0, 0}, {"\ta", 0, 1}, {"a\n\t\t", 3, 0}, {"a\n\tb", 2, 1}, {"a", 0, 1}};
  for (const Case& c : cases) {
    Kvtext t{};
    const auto w = wide(c.text);
    insChars(&t, w.data(), 0, int(w.size()));
    EXPECT_EQ(grParaNeedsBullet(&ge_, &t, c.pos), c.needs) << c.text;
    dkvtext(&t);
  }
}

TEST_F(TextBoxes, SmallTextHelpers) {
  // Filled with 9 so that the terminator shows: three characters write four units, and the target
  // needs room for one more than the count.
  uint16_t w[4] = {9, 9, 9, 9};
  EXPECT_EQ(gStrToTXStr("abc", w, 3), 3);
  EXPECT_EQ(w[0], 'a');
  EXPECT_EQ(w[2], 'c');
  EXPECT_EQ(w[3], 0);
  char n[4];
  EXPECT_EQ(gTxStrToStr(w, n, 3), 3);
  EXPECT_STREQ(n, "abc");
  uint16_t src[] = {'a', 10, 'b', 0}, dst[4];
  // The newline becomes a space in the source too, so the source has to be writable and is changed
  // for good.
  tx_strcpy_no_newlines(dst, src);
  EXPECT_EQ(dst[1], 32);
  EXPECT_EQ(src[1], 32);
  // "Times" already has index 0, so these take 1 to 4, "E" becomes 5, and asking for "C" again
  // finds 3 without adding a font.
  for (const char* f : {"A", "B", "C", "D"}) GetFontIndex(&ge_, f);
  ASSERT_EQ(ge_.fontCount, 5);
  EXPECT_EQ(GetFontIndex(&ge_, "E"), 5);
  EXPECT_EQ(ge_.fontCount, 6);
  EXPECT_EQ(GetFontIndex(&ge_, "C"), 3);
  int width, height;
  double sine, cosine, shear;
  extractSizeAndAngle(&ge_, {0, 0}, {100, 0}, {7, 7}, {0, 50}, &width, &height, &sine, &cosine, &shear);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 50);
  EXPECT_EQ(sine, 0);
  EXPECT_EQ(cosine, 1);
  EXPECT_EQ(shear, 0);
  // The first two points coincide, so there is no direction to work out. The height is 0 too,
  // although the last point is 50 away, and the cosine falls back to 1 instead of dividing by
  // zero.
  extractSizeAndAngle(&ge_, {5, 5}, {5, 5}, {0, 0}, {0, 50}, &width, &height, &sine, &cosine, &shear);
  EXPECT_EQ(width | height, 0);
  EXPECT_EQ(cosine, 1);
  thing* t = makeThing(&ge_, TEXT, nullptr);
  EXPECT_EQ(geInsertNewline(&ge_, t, 1), 1);
  // With a last argument of 1 a newline is added only if the text does not end in one already, so
  // this call does nothing. With 0 it is added regardless, which makes two in all.
  EXPECT_EQ(geInsertNewline(&ge_, t, 1), 0);
  EXPECT_EQ(geInsertNewline(&ge_, t, 0), 1);
  EXPECT_EQ(chars(t), "\n\n");
  EXPECT_EQ(geInsertNewline(&ge_, nullptr, 0), 0);
  disposeThing(&ge_, t, 1);
  EXPECT_EQ(geGetActiveText(&ge_), nullptr);
}

TEST_F(TextBoxes, BoxesAreSplitAtTheirLines) {
  thing* one = fromString("one line", timesAt(120000));
  // A box with a single line comes back as the same thing, so it must be disposed of only once.
  EXPECT_EQ(cvtInsertNewLines(&ge_, one), one);
  disposeThing(&ge_, one, 1);
  ThingAttr a = timesAt(120000);
  a.w[TA_VSPACE2] = 300;
  thing* three = fromString("first\nsecond\n\nfourth", a);
  // Copied beforehand, because the original box is not to be used after the split; from then on
  // only the group is held and disposed of.
  const Extent at = three->extent;
  thing* g = cvtInsertNewLines(&ge_, three);
  ASSERT_EQ(g->kind, GROUP);
  const auto* gd = static_cast<GroupData*>(g->data);
  ASSERT_EQ(gd->count, 4);
  // Each line loses its newline, except the empty third one, whose box keeps "\n" as its text so
  // that it is not left without characters.
  const char* want[] = {"first", "second", "\n", "fourth"};
  for (int i = 0; i < 4; i++) {
    const thing* m = gd->members[i];
    ASSERT_EQ(box(const_cast<thing*>(m))->childCount, 1);
    EXPECT_EQ(chars(box(const_cast<thing*>(m))->children[0]), want[i]);
    EXPECT_NEAR(m->extent.left, at.left, 100);
  }
  EXPECT_LT(gd->members[0]->extent.top, gd->members[1]->extent.top);
  disposeThing(&ge_, g, 1);
}

TEST_F(TextBoxes, AShapesTextTakesTheShapesCorners) {
  thing* rect = makeThing(&ge_, RECTANGLE, nullptr);
  rect->paths = static_cast<path*>(gloc(&ge_, sizeof(path)));
  rect->npaths = 1;
  rect->paths[0] = {5, 0, static_cast<Point*>(gloc(&ge_, 5 * sizeof(Point))), nullptr};
  // The fifth point should repeat the first but is deliberately off, so that the check at the end
  // can tell whether storing the text closes the outline.
  const Point corners[5] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {9, 9}};
  std::memcpy(rect->paths[0].pts, corners, sizeof corners);
  thing* t = fromString("inside", timesAt(120000));
  // The link goes both ways: the flag marks the box as belonging to a shape, and the shape's data
  // points to the box.
  t->flags[3] |= F3_TEXT_CHILD;
  auto* rd = static_cast<RectData*>(rect->data);
  rd->textBox = t;
  tAddToPaintList(&ge_, rect, -1, 1);
  // The unfitted case comes first, while the bounder still has the text's own size.
  for (int fits : {0, 1}) {
    rd->shape[11] = fits;
    Kvtext k;
    tInitTextEdit(&ge_, t, &k, 1, 0);
    snapshotTextEdit(&ge_, &k, t, 0);
    dkvtext(&k);
    const Point* p = box(t)->bounder.pts;
    for (int i = 0; i < 4; i++) {
      // Bounder points 1 to 4 stand against outline corners 0 to 3. With fits at 0 each pair has
      // to differ, and with 1 each has to be equal.
      EXPECT_EQ(p[i + 1].x == corners[i].x && p[i + 1].y == corners[i].y, fits == 1) << fits << " " << i;
    }
  }
  EXPECT_EQ(rect->paths[0].pts[4].x, 0);  // the shape's outline is closed again
  EXPECT_EQ(rect->extent.right, 4000);
}

TEST_F(TextBoxes, StringAttributesAndTheTextBeingEdited) {
  ThingAttr a = timesAt(120000);
  a.w[TA_ANGLE] = 450000;
  a.w[TA_SHEAR] = 300;
  TextAttr t;
  uint32_t mask;
  geSetTextStrAttrs(&ge_, &a, &t, &mask, 0, 1, nullptr);
  EXPECT_EQ(mask, 0x8308f3eu | TA_DIRECTPIXEL);
  EXPECT_EQ(t.angle, 450000);
  EXPECT_EQ(t.shear, 300);
  EXPECT_EQ(t.scaleX, 10000);  // a scale word of 0 leaves the characters unscaled
  EXPECT_EQ(t.fill->fill.patternKind, 0);
  EXPECT_EQ(t.fill->fill.patternIndex, 4);
  kvtFreeFillPattern(t.fill);
  // The drawing box of the text being edited comes from the edit record, shadow included.
  thing* b = fromString("edited", timesAt(120000));
  b->id = 7;
  b->attr.w[TA_SHADOW_TYPE] = 1;
  b->attr.w[TA_SHADOW_X] = 50;
  tInitTextEdit(&ge_, b, &ge_.textEdit, 1, 0);
  geSetActiveText(&ge_, b);
  // Taken before calcExtents has seen the shadow set above, so the later difference contains both
  // the shadow and the added text.
  const Extent laidOut = b->bounds;
  const uint16_t more[] = {'!', '!', '!'};
  // The new characters go into the edit record only and are not stored back, so the box's children
  // still hold "edited".
  insChars(&ge_.textEdit, more, ge_.textEdit.length, 3);
  calcExtents(&ge_, b);
  // The shadow offset alone accounts for 50; anything beyond that has to come from the three
  // characters in the edit record.
  EXPECT_GT(b->bounds.right, laidOut.right + 50);  // wider text, and the shadow
  // Cleared before the record is released, so that the engine does not go on treating a released
  // record as the text being edited.
  geSetActiveText(&ge_, nullptr);
  dkvtext(&ge_.textEdit);
  disposeThing(&ge_, b, 1);
}

TEST_F(TextBoxes, ABaselineOutsideTheFrameLiesOnItsNearerEdge) {
  // An underscore hangs below its baseline, an apostrophe stands above it.
  for (const std::string s : {"_", "'"}) {
    thing* t = fromString(s, timesAt(240000));
    const Point* p = box(t)->bounder.pts;
    // The underscore's baseline would fall above the frame and is put on the top edge, the y of
    // point 1. The apostrophe's would fall below and is put on the bottom edge, the y of point 3.
    const int edge = s == "_" ? p[1].y : p[3].y;
    // Points 0, 5 and 6 all mark the baseline, so they have to move together.
    EXPECT_EQ(p[0].y, edge) << s;
    EXPECT_EQ(p[5].y, edge) << s;
    EXPECT_EQ(p[6].y, edge) << s;
    disposeThing(&ge_, t, 1);
  }
}
