// The text engine's records without fonts: units, transforms, fills, attribute runs
// (splits and merges), character editing with its growth policy, word ranges,
// copies and snapshots, the bounder's intercepts and the tab stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvtext.h"
#include "kvtunits.h"

namespace {

// Holds one zero-initialised Kvtext and releases it through dkvtext when the test ends, also when
// a fatal assertion leaves the test early. The helpers turn plain strings and runs into values
// that a test can compare directly. put and str move characters one to one between 8 and 16 bits,
// so they suit ASCII texts only.
struct Text {
  Kvtext t{};
  ~Text() { dkvtext(&t); }
  // Any negative at appends at the current length.
  void put(const std::string& s, int at = -1) {
    std::vector<uint16_t> w(s.begin(), s.end());
    // A fatal assertion here returns from put alone; the calling test goes on with whatever
    // insChars left behind.
    ASSERT_EQ(insChars(&t, w.data(), at < 0 ? t.length : at, int(w.size())), 1);
  }
  std::vector<int> counts() const {
    std::vector<int> c;
    for (int i = 0; i < t.runCount; i++) c.push_back(t.runs[i].count);
    return c;
  }
  std::string str() const { return std::string(t.chars, t.chars + t.length); }
};

// Every other field is zero, so the caller's mask must name bold alone, or size and scales would
// be set to 0 as well.
TextAttr boldAttr(int bold) {
  TextAttr a{};
  a.bold = bold;
  return a;
}

}  // namespace

TEST(KvtUnits, MilsEmsAndPixels) {
  kvtInitMilTables();
  // The rows fit v * size / 720000 rounded to the nearest integer, halves away from zero: 1000 *
  // 120000 / 720000 = 166.67 gives 167, and 500 * 90000 / 720000 = 62.5 gives 63.
  struct {
    int v, size, mils;
  } const ems[] = {{500, 120000, 83}, {-500, 120000, -83}, {1000, 120000, 167}, {500, 90000, 63}, {0, 100000, 0}};
  for (const auto& c : ems) EXPECT_EQ(emToMils(c.v, c.size), c.mils) << c.v << " " << c.size;
  // The two directions round differently. Mils to pixels drops a small part: 6 * 75 / 1000 = 0.45
  // gives 0. Pixels to mils goes away from zero: 1000 / 75 = 13.33 gives 14, and -14 for the
  // negative.
  EXPECT_EQ(milsToPix(1000, 75), 75);
  EXPECT_EQ(milsToPix(6, 75), 0);
  EXPECT_EQ(kvtPixToMils(1, 75), 14);
  EXPECT_EQ(kvtPixToMils(-1, 75), -14);
  EXPECT_EQ(kvtPixToMils(75, 75), 1000);
  Kvtext t{};
  // A zeroed text still has a line height: 1200 thousandths of the built-in size 120000 is 1200 *
  // 120000 / 720000 = 200.
  EXPECT_EQ(getDefaultLineHeight(&t), 200);
  // A character without ink gets a box at least 5 units wide and high.
  XCharStruct space{};
  space.width = 250;
  XFontStruct xf{};
  xf.min_bounds = space;
  int box[4];
  EXPECT_EQ(WCharWid(' ', &xf, box), 250);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], -5);
  EXPECT_EQ(box[2], 250);
  EXPECT_EQ(box[3], 5);
}

TEST(KvtTransforms, AnglesMatricesAndHelpers) {
  // Angles are in ten-thousandths of a degree, and a sine of 1 is 270 degrees, not 90, because y
  // grows downward. The last row is the edge case: with a zero sine, only a cosine of exactly 1
  // gives 0, while 0.99 gives a full turn of 3600000.
  struct {
    double s, c;
    int angle;
  } const angles[] = {{0, 1.0, 0}, {0, -1.0, 1800000}, {1.0, 0, 2700000}, {-1.0, 0, 900000}, {0, 0.99, 3600000}};
  for (const auto& a : angles) EXPECT_EQ(kvtGetAngle(a.s, a.c), a.angle) << a.s << " " << a.c;
  const TxXform quarter{0, 900000, 10000, 10000, 0};
  float m[6];
  writeForwardCtm(&quarter, 0, 0, m);
  // Only the four matrix terms are taken over. The offsets stay zero, which is right here because
  // the matrix was written around the point 0, 0.
  Sxrt x{};
  x.a = m[0], x.b = m[1], x.c = m[2], x.d = m[3];
  int ox, oy;
  // A quarter turn carries a point on the x axis to negative y, which is upward on the page.
  forwardSXRT(1000, 0, &ox, &oy, &x);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, -1000);
  // A zero horizontal scale has no inverse. The terms that produce x must come out as 0 rather
  // than as the result of a division by zero.
  const TxXform flat{0, 0, 0, 10000, 0};
  writeReverseCtm(&flat, 5, 5, m);
  EXPECT_EQ(m[0], 0.0f);
  EXPECT_EQ(m[2], 0.0f);
  EXPECT_EQ(m[4], 0.0f);
  const TxXform plain{1, 0, 10000, 10000, 0};
  Sxrt z{};
  // A target of 1000 units means scale 1, so 2000 by 1000 gives 2 across and 1 down. ra holds the
  // reciprocal, 0.5, and the identity flag must be off, or later mapping could skip the scale.
  kvtWriteTargetCtm(2000, 1000, &plain, &plain, &z);
  EXPECT_FLOAT_EQ(z.a, 2.0f);
  EXPECT_FLOAT_EQ(z.d, 1.0f);
  EXPECT_FLOAT_EQ(z.ra, 0.5f);
  EXPECT_FALSE(z.flags & kSxrtIdentity);
  // Forward then reverse through a rotated, sheared, scaled field returns the point.
  const TxXform odd{0, 300000, 15000, 8000, 2000};
  Sxrt f{};
  kvtWriteTargetCtm(1000, 1000, &plain, &odd, &f);
  reverseSXRT(0, 0, &ox, &oy, &f);
  int px, py;
  forwardSXRT(1234, -567, &px, &py, &f);
  reverseSXRT(px, py, &ox, &oy, &f);
  // The forward result is stored in integers, so the way back may miss the starting point by one
  // unit.
  EXPECT_NEAR(ox, 1234, 1);
  EXPECT_NEAR(oy, -567, 1);
  // The exact length for legs 3 and 4 is 5; the expected 6 shows that this helper gives an
  // estimate, which must not be compared with exact distances.
  EXPECT_EQ(kvtHypot(0, 0, 3, 4), 6);
  float sc;
  defaultTransform(&z);
  extractXscale(&z, &sc);
  EXPECT_FLOAT_EQ(sc, 1.0f);
}

TEST(KvtTransforms, LetterformTransformOfAMirroredBox) {
  PerChar r{};
  r.boxWidth = 200;
  r.boxHeight = 300;
  const int32_t screen[4] = {0, -20, 10, 20};
  const Point corners[4] = {{10, 0}, {0, 0}, {0, 20}, {10, 20}};  // right corner left of the left one
  const TxXform plain{1, 0, 10000, 10000, 0};
  // getTransform hangs a new transform on the PerChar, and tossPerChar at the end releases it.
  getTransform(screen, corners, &plain, 0, &r, nullptr);
  ASSERT_NE(r.letterformXform, nullptr);
  EXPECT_LT(r.letterformXform->ra, 0);  // a negative sx
  tossPerChar(&r);
}

TEST(KvtFills, DeepCopiesOwnTheirParts) {
  FillPattern* src = kvtNewFillPattern(nullptr);
  src->fill.bitmapWidth = 9;
  src->fill.bitmapHeight = 3;
  src->fill.bitmapDepth = 1;
  // Nine pixels at depth 1 need 2 bytes a row, and three rows make 6 bytes. Index 5, checked on
  // the copy, is therefore the last byte, so a copy that is too short would show.
  src->fill.bitmap = static_cast<uint8_t*>(txloc(nullptr, 6));
  std::memset(src->fill.bitmap, 0xAB, 6);
  src->line.bitmap = src->fill.bitmap;  // a pointer with width 0: not copied
  src->shadowColor.name = kvStrdup("Grey 50");
  FillPattern* copy = nullptr;
  kvtDuplicateFillPattern(src, &copy, nullptr);
  ASSERT_NE(copy->fill.bitmap, nullptr);
  EXPECT_NE(copy->fill.bitmap, src->fill.bitmap);
  EXPECT_EQ(copy->fill.bitmap[5], 0xAB);
  EXPECT_EQ(copy->line.bitmap, nullptr);
  EXPECT_STREQ(copy->shadowColor.name, "Grey 50");
  EXPECT_NE(copy->shadowColor.name, src->shadowColor.name);
  // Both fields still point to one block. The alias has to go before the source is freed, so that
  // the block is not released through two fields.
  src->line.bitmap = nullptr;
  kvtFreeFillPattern(src);
  kvtFreeFillPattern(copy);
  EXPECT_EQ(useForegroundColorForBlack(nullptr), 1);
  // Black ink sits in the low byte: it alone makes black, while the other three inks at full
  // strength with no black are not white.
  EXPECT_TRUE(isBlackCMYK(0x000000FF));
  EXPECT_FALSE(isWhiteCMYK(0xFFFFFF00));
  Indent* in = kvtNewDefaultIndent(nullptr);
  in->bullet = kvtNewDefaultBullet(nullptr);
  in->bullet->bulletData = static_cast<ThingAttr*>(txloc(nullptr, sizeof(ThingAttr)));
  // A null destination is accepted and leaves the source usable for the real copy that follows.
  kvtCopyIndent(in, nullptr, nullptr);
  Indent* twin = kvtNewDefaultIndent(nullptr);
  kvtCopyIndent(in, twin, nullptr);
  // The copy goes down two levels, to the bullet and to its data. Both indents are freed below, so
  // a shared level would be freed twice.
  EXPECT_NE(twin->bullet, in->bullet);
  EXPECT_NE(twin->bullet->bulletData, in->bullet->bulletData);
  kvtFreeIndent(in);
  kvtFreeIndent(twin);
}

TEST(KvtRuns, SplitsAndMerges) {
  Text x;
  TextAttr a{};
  int n = 0;
  TextAttr* got = nullptr;
  // A zeroed text answers the built-in defaults.
  ASSERT_EQ(getTextAttrs(&x.t, 0, -1, &got, &n), 1);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(got[0].fontName, "Times");
  EXPECT_EQ(got[0].size, 120000);
  EXPECT_EQ(got[0].textColor, 255u);
  EXPECT_EQ(got[0].backColor, 0u);
  freeTextAttrs(got, n);
  x.put("abcdefghij");
  EXPECT_EQ(x.counts(), std::vector<int>{10});
  a = boldAttr(1);
  // Bold on characters 2 to 4 cuts the single run of 10 into 2, 3 and 5.
  ASSERT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, 2, 3), 1);
  EXPECT_EQ(x.counts(), (std::vector<int>{2, 3, 5}));
  a = boldAttr(0);
  // Clearing bold makes the middle run equal to both neighbours, yet only 3 + 5 are joined; the 2
  // in front stays a run of its own.
  ASSERT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, 2, 3), 1);
  EXPECT_EQ(x.counts(), (std::vector<int>{2, 8}));  // joins its right neighbour only
  // An unchanged value on a whole run makes no split; a fill always counts.
  ASSERT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, 2, 8), 1);
  EXPECT_EQ(x.counts(), (std::vector<int>{2, 8}));
  FillPattern* fill = kvtNewFillPattern(nullptr);
  a.fill = fill;
  // Characters 4 and 5 get the fill, so the run of 8 that starts at 2 splits into 2, 2 and 4.
  ASSERT_EQ(setTextAttrs(&x.t, &a, TA_FILL, 4, 2), 1);
  EXPECT_EQ(x.counts(), (std::vector<int>{2, 2, 2, 4}));
  // The struct is passed to setTextAttrs again below, so it must not keep a pointer to the pattern
  // freed on the next line.
  a.fill = nullptr;
  kvtFreeFillPattern(fill);
  // Refusals: negative start, past the end.
  EXPECT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, -1, 2), 0);
  EXPECT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, 9, 2), 0);
  // Changing only scaleY asks for the transform to be rebuilt.
  TextAttr tall{};
  tall.scaleY = 12000;
  // A count of -1 reaches to the end of the text.
  ASSERT_EQ(setTextAttrs(&x.t, &tall, TA_SCALEY, 0, -1), 1);
  for (int i = 0; i < x.t.runCount; i++) EXPECT_FALSE(x.t.runs[i].zoomedXform.flags & kSxrtComputed);
  // After the join the runs are 4, 2 and 4. Positions 3 to 6 touch the end of the first, all of
  // the second and the start of the third.
  ASSERT_EQ(getTextAttrs(&x.t, 3, 4, &got, &n), 1);
  EXPECT_EQ(n, 3);  // the runs that meet 3..6, whole counts
  EXPECT_EQ(got[0].count, 4);  // the two equal runs before the fill joined
  EXPECT_EQ(got[0].scaleY, 12000);
  freeTextAttrs(got, n);
}

// A look-up by position finds the run a walk from the first one finds, in any
// order of positions and after edits that move runs' counts and the array: each
// look-up starts from the last one found.
TEST(KvtRuns, LookUpsFromTheLastRunFound) {
  Text x;
  x.put(std::string(200, 'a'));
  // Each block of 5 characters starts with 2, 3 or 4 bold ones and ends with plain ones, which
  // makes 80 alternating runs. With that many, a look-up that starts from a stale run has plenty
  // of room to go wrong.
  for (int i = 0; i < 40; i++) {
    TextAttr a = boldAttr(1);
    ASSERT_EQ(setTextAttrs(&x.t, &a, TA_BOLD_BIT, i * 5, 2 + i % 3), 1);
  }
  // Compares attrSegAtPos with a plain walk from the first run. The order of positions matters
  // because each look-up may start from the result of the one before. The label tells which edit
  // came before a failure.
  auto expectWalk = [&](const char* when) {
    // Positions forward, backward and jumping about, with the ends and past them.
    std::vector<int> order;
    for (int p = -1; p <= x.t.length + 1; p++) order.push_back(p);
    for (int p = x.t.length + 1; p >= -1; p--) order.push_back(p);
    // The remainder less 1 stays between -1 and length + 1, so the jumps also hit both
    // out-of-range ends.
    for (int k = 0; k < 300; k++) order.push_back((k * 7919) % (x.t.length + 3) - 1);
    for (int pos : order) {
      // The first run reaching past pos, or ending the text.
      int want = x.t.runCount - 1, wantOff = 0, s = 0;
      const int p = std::min(pos, x.t.length);
      // With runs of 2, 3 and 5 and position 4, the first run ends at 2, the second reaches past
      // 4, and the answer is run 1 at offset 2.
      for (int i = 0; pos >= 0 && i < x.t.runCount; i++) {
        if (s + x.t.runs[i].count > p) {
          want = i, wantOff = p - s;
          break;
        }
        s += x.t.runs[i].count;
        if (s >= x.t.length) {
          want = i;
          break;
        }
      }
      // Negative positions answer the first run at offset 0.
      if (pos < 0) want = 0;
      int off = -1;
      const TxAttr* run = attrSegAtPos(&x.t, pos, &off);
      ASSERT_EQ(run - x.t.runs, want) << when << " at " << pos;
      ASSERT_EQ(off, wantOff) << when << " at " << pos;
    }
  };
  // Guards the test itself: with few runs the comparisons below would prove little.
  ASSERT_GT(x.t.runCount, 60);
  expectWalk("runs made");
  x.put("inserted", 101);
  expectWalk("characters inserted");
  ASSERT_EQ(delChars(&x.t, 10, 37), 1);
  expectWalk("characters deleted");
  TextAttr plain = boldAttr(0);
  ASSERT_EQ(setTextAttrs(&x.t, &plain, TA_BOLD_BIT, 30, 60), 1);
  expectWalk("runs joined");
  // Deleting everything leaves one run with a count of 0, so a look-up still has a run to return.
  ASSERT_EQ(delChars(&x.t, 0, x.t.length), 1);
  expectWalk("emptied");
}

TEST(KvtRuns, BulletsIndentsAndDefaults) {
  Text x;
  x.put("one\ntwo");
  TextAttr a{};
  Bullet b{};
  b.showBullet = 1;
  b.width = 100;
  b.height = 100;
  // The bullet lives on the stack, so the run must build an indent and a bullet of its own.
  a.bullet = &b;
  ASSERT_EQ(setTextAttrs(&x.t, &a, TA_BULLET, 0, -1), 1);
  ASSERT_NE(x.t.runs[0].indent, nullptr);
  ASSERT_NE(x.t.runs[0].indent->bullet, nullptr);
  // A bullet belongs to the start of a paragraph. Offsets 0 and 4 follow the text's start and the
  // line feed at 3, while offset 2 lies inside the first word.
  EXPECT_EQ(kvtHasBullet(&x.t, &x.t.runs[0], nullptr, 0), 1);
  EXPECT_EQ(kvtHasBullet(&x.t, &x.t.runs[0], nullptr, 2), 0);
  EXPECT_EQ(kvtHasBullet(&x.t, &x.t.runs[0], nullptr, 4), 1);
  EXPECT_EQ(kvtNeedToIgnoreTabs(&x.t, 4), 1);
  TextAttr none{};
  // Bits that are set together with null pointers remove the indent and its bullet.
  ASSERT_EQ(setTextAttrs(&x.t, &none, TA_BULLET | TA_INDENT, 0, -1), 1);
  EXPECT_EQ(x.t.runs[0].indent, nullptr);
  // After new defaults the next insertion starts over with one default run.
  TextAttr big{};
  big.size = 240000;
  ASSERT_EQ(setDefaultTextAttrs(&x.t, &big, TA_SIZE_BIT), 1);
  EXPECT_EQ(getDefaultLineHeight(&x.t), emToMils(1200, 240000));
  x.put("z", 0);
  EXPECT_EQ(x.t.length, 1);
  // One character plus the growth reserve of five.
  EXPECT_EQ(x.t.perCharCapacity, 6);  // the old records went with the old characters
  EXPECT_EQ(x.counts(), std::vector<int>{1});
  EXPECT_EQ(x.t.runs[0].size, 240000);
  TextAttr* def = nullptr;
  ASSERT_EQ(kvtGetDefTextAttr(&x.t, &def), 1);
  EXPECT_EQ(def->size, 240000);
  freeTextAttrs(def, 1);
  // Two toggles switch the flag on and off again, but the pixel value stays stored in the run.
  kvtToggleForegroundColor(&x.t, 9);
  kvtToggleForegroundColor(&x.t, 9);
  EXPECT_FALSE(x.t.runs[0].runFlags & kRunDirectPixel);
  EXPECT_EQ(x.t.runs[0].directPixel, 9);
}

TEST(KvtEdit, GrowthByFiveAndShrinking) {
  Text x;
  x.put("abc");
  // Room is the new length plus five: 3 + 5 here. Reaching the capacity exactly already causes
  // growth, so 8 characters in room for 8 give 8 + 5 = 13.
  EXPECT_EQ(x.t.charCapacity, 8);
  EXPECT_EQ(x.t.perCharCapacity, 8);
  x.put("defgh");
  EXPECT_EQ(x.t.charCapacity, 13);
  x.put("0", 0);  // inserting at 0 extends the first run
  EXPECT_EQ(x.str(), "0abcdefgh");
  // Seven characters remain in room for 13. Six spare places are enough to shrink the arrays to 7,
  // though only two characters were deleted.
  ASSERT_EQ(delChars(&x.t, 1, 2), 1);
  EXPECT_EQ(x.t.charCapacity, 7);
  EXPECT_EQ(x.str(), "0cdefgh");
  ASSERT_EQ(delChars(&x.t, 0, 6), 1);  // six or more: the arrays shrink to the count
  EXPECT_EQ(x.t.charCapacity, 1);
  EXPECT_EQ(x.str(), "h");
  // A range that passes the end is refused as a whole, not cut to fit.
  EXPECT_EQ(delChars(&x.t, 0, 2), 0);
  EXPECT_EQ(delChars(&x.t, -1, 1), 0);
  ASSERT_EQ(delChars(&x.t, 0, 1), 1);
  EXPECT_EQ(x.t.chars, nullptr);
  EXPECT_EQ(x.t.perChars, nullptr);
  // The character arrays go, but one empty run stays, and the next insertion fills it instead of
  // adding a second one.
  EXPECT_EQ(x.counts(), std::vector<int>{0});
  x.put("k");
  EXPECT_EQ(x.counts(), std::vector<int>{1});
  // A run emptied by a deletion joins its neighbours.
  x.put("lmnop");
  TextAttr b = boldAttr(1);
  setTextAttrs(&x.t, &b, TA_BOLD_BIT, 2, 2);
  EXPECT_EQ(x.counts(), (std::vector<int>{2, 2, 2}));
  // The bold run in the middle falls to 0, and the two plain runs around it become a single run of
  // 4.
  ASSERT_EQ(delChars(&x.t, 2, 2), 1);
  EXPECT_EQ(x.counts(), std::vector<int>{4});
  uint16_t* out = nullptr;
  // The result is a new buffer that the caller frees with txfree; -1 again means to the end.
  ASSERT_EQ(getTextFromIndex(&x.t, &out, 1, -1), 1);
  EXPECT_EQ(std::string(out, out + 3), "lop");
  txfree(out);
  EXPECT_EQ(insChars(&x.t, out, 0, 0), 0);
}

TEST(KvtEdit, WordRangesAndTrims) {
  Text x;
  x.put("ab cd");
  int ws, we, ls, le;
  // The end index is inclusive: the word at 3 is 3 to 4. A space forms a range of its own, 2 to 2.
  ASSERT_EQ(getWordIndices(&x.t, 3, &ws, &we, &ls, &le), 1);
  EXPECT_EQ(ws, 3);
  EXPECT_EQ(we, 4);
  ASSERT_EQ(getWordIndices(&x.t, 2, &ws, &we, &ls, &le), 1);
  EXPECT_EQ(ws, 2);
  EXPECT_EQ(we, 2);
  Text y;
  y.put("  ab  ");
  // Here the end is exclusive, unlike the word range above: 2 to 4 covers the two letters at 2 and
  // 3.
  int s = 0, e = 6;
  EXPECT_EQ(kvtTrimWordIndices(&y.t, &s, &e), 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 4);
  Text z;
  z.put("\t\nab\r");
  int start = 0, count = 5;
  // Works on a start and a count: tab and line feed move the start to 2, and the carriage return
  // leaves the count at 2.
  kvtTrimText(&z.t, &start, &count);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(count, 2);
}

TEST(KvtCopy, CopiesFromTheEditStart) {
  Text x;
  x.put("abcdefghij");
  TextAttr b = boldAttr(1);
  setTextAttrs(&x.t, &b, TA_BOLD_BIT, 2, 4);  // runs 2, 4, 4
  int32_t stops[2] = {300, 200};
  kvtSetTabInfo(&x.t, 1000, 2, stops);
  // kvtCopy begins at editStart. Character 4 lies two places into the run that covers 2 to 5, so
  // that run enters the copy with 2 characters.
  x.t.edit.editStart = 4;
  Kvtext* c = kvtCopy(&x.t);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->length, 6);
  EXPECT_EQ(std::string(c->chars, c->chars + 6), "efghij");
  ASSERT_EQ(c->runCount, 2);
  EXPECT_EQ(c->runs[0].count, 2);  // the first run less the offset of character 4
  EXPECT_EQ(c->runs[1].count, 4);
  EXPECT_NE(c->tabStops, x.t.tabStops);
  // dkvtext frees what the record holds and zeroes it, but leaves the record itself to the caller,
  // hence the separate txfree after the comparison.
  dkvtext(c);
  Kvtext zero{};
  EXPECT_EQ(std::memcmp(c, &zero, sizeof zero), 0);
  txfree(c);
  EXPECT_EQ(x.t.tabStops[1], 200);  // the source keeps its own
  x.t.edit.editStart = 0;
  Kvtext empty{};
  EXPECT_EQ(kvtCopy(&empty), nullptr);
}

TEST(KvtCopy, EditStateAndLiftColour) {
  Text x;
  x.put("abc");
  NamedColor c{0, 200, 0, 0, 100, nullptr};
  kvtStartEdit(&x.t, nullptr, nullptr, &c);
  // Each channel is 255 less its ink less black, held at 0: red is 255 - 200 - 100, so 0, and
  // green and blue are 255 - 100 = 155, or 0x9B.
  EXPECT_EQ(x.t.edit.liftRgb, 0xFF009B9Bu);
  EXPECT_EQ(x.t.edit.cursorOn, 1);
  NamedColor other{0, 0, 0, 0, 0, nullptr};
  kvtStartEdit(&x.t, nullptr, nullptr, &other);  // already started: nothing changes
  EXPECT_EQ(x.t.edit.liftRgb, 0xFF009B9Bu);
  kvtTextEditCleared(&x.t);
  // Without cleared flags the next start would count as a repeated one and leave the colour as it
  // is.
  x.t.edit.editFlags = 0;
  // With the top bit set in the first field, the ink values are passed over and the lift colour is
  // opaque white.
  NamedColor clear{0x80000000u, 1, 2, 3, 4, nullptr};
  kvtStartEdit(&x.t, nullptr, nullptr, &clear);
  EXPECT_EQ(x.t.edit.liftRgb, 0xFFFFFFFFu);
  // Starts from ones, so that the zeros expected for a text without a bounder must have been
  // written by the call.
  int32_t r[4] = {1, 1, 1, 1};
  kvtGetFieldBounder(&x.t, r);
  EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0);
}

TEST(KvtIntercepts, RectanglesShapesAndCombination) {
  Kvtext t{};
  Point rect[5] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}};
  BounderPath bp{5, 0, rect, nullptr};
  TxBounder b{0, 1, &bp};
  // One result record serves all the scans; its segment array is carried from call to call and
  // freed once at the end.
  Intercepts out{0, nullptr};
  struct {
    int y, count, x0, x1;
  } const scans[] = {{100, 1, 0, 1000}, {0, 0, 0, 0}, {500, 1, 0, 1000}, {501, 0, 0, 0}};
  for (const auto& s : scans) {
    ASSERT_EQ(defaultGetIntercepts(&t, s.y, &out, &b), 1);
    ASSERT_EQ(out.count, s.count) << s.y;
    if (s.count) {
      EXPECT_EQ(out.segs[0].x0, s.x0);
      EXPECT_EQ(out.segs[0].x1, s.x1);
      EXPECT_EQ(out.segs[0].y0, s.y);
    }
  }
  // A U: two arms from y 0 to 1000, joined below y 600.
  Point u[9] = {{0, 0}, {300, 0}, {300, 600}, {700, 600}, {700, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  BounderPath up{9, 0, u, nullptr};
  TxBounder ub{0, 1, &up};
  ASSERT_EQ(defaultGetIntercepts(&t, 300, &out, &ub), 1);
  ASSERT_EQ(out.count, 2);
  EXPECT_EQ(out.segs[0].x0, 0);
  EXPECT_EQ(out.segs[0].x1, 300);
  EXPECT_EQ(out.segs[1].x0, 700);
  EXPECT_EQ(out.segs[1].x1, 1000);
  ASSERT_EQ(defaultGetIntercepts(&t, 800, &out, &ub), 1);
  EXPECT_EQ(out.count, 1);
  // Margins of 100 on both sides need 200 units and the shape is 150 wide, so no segment is left.
  // That is still a success with count 0, not a failure.
  t.leftMargin = t.rightMargin = 100;
  Point narrow[5] = {{0, 0}, {150, 0}, {150, 500}, {0, 500}, {0, 0}};
  BounderPath np{5, 0, narrow, nullptr};
  TxBounder nb{0, 1, &np};
  ASSERT_EQ(defaultGetIntercepts(&t, 100, &out, &nb), 1);
  EXPECT_EQ(out.count, 0);
  t.pos.x = 42;
  // Without any path the line is open: it starts at the text's own x and runs to the largest
  // 32-bit integer.
  TxBounder none{0, 0, nullptr};
  ASSERT_EQ(defaultGetIntercepts(&t, 7, &out, &none), 1);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(out.segs[0].x0, 42);
  EXPECT_EQ(out.segs[0].x1, 2147483647);
  EXPECT_EQ(defaultGetIntercepts(&t, 7, nullptr, &none), 0);
  txfree(out.segs);
  Segment a0{0, 5, 100, 5}, b0{100, 9, 200, 9}, c0{50, 9, 200, 9};
  Intercepts A{1, &a0}, B{1, &b0}, C{1, &c0};
  // Segments that only touch at 100 share no width, which gives null rather than an empty result.
  EXPECT_EQ(kvtCombineIntercepts(&A, &B, nullptr), nullptr);
  Intercepts* ac = kvtCombineIntercepts(&A, &C, nullptr);
  ASSERT_NE(ac, nullptr);
  // The overlap of 0 to 100 and 50 to 200 is 50 to 100, and y comes from the first argument.
  EXPECT_EQ(ac->segs[0].x0, 50);
  EXPECT_EQ(ac->segs[0].x1, 100);
  EXPECT_EQ(ac->segs[0].y0, 5);
  kvtFreeIntercepts(ac);
}

TEST(KvtField, TabStopsRectanglesAndZoom) {
  Kvtext t{};
  t.tabWidth = 500;
  struct {
    int x, w;
  } const plain[] = {{0, 500}, {499, 1}, {500, 500}, {-20, 20}};
  for (const auto& c : plain) EXPECT_EQ(kvtGetTabWidth(&t, c.x, 0), c.w) << c.x;
  // Stops are steps, not positions: 300 and then 200 put them at 300 and 500. Past the last one
  // the default width of 1000 takes over, giving 1500 and 2500.
  int32_t stops[2] = {300, 200};
  t.tabWidth = 1000;
  t.tabStops = stops;
  t.tabCount = 2;
  const int at[] = {0, 300, 500, 1500, 2500};
  for (int i = 0; i + 1 < 5; i++) EXPECT_EQ(kvtGetTabWidth(&t, at[i], 0), at[i + 1] - at[i]);
  // A zoomed step that truncates to nothing ends the stops instead of looping.
  t.tabStops = nullptr;
  t.tabCount = 0;
  t.tabWidth = 1;
  // A zoom of 1000 is actual size, so a width of 1 at zoom 100 becomes 0.1 and truncates to 0.
  t.zoomX = 100;
  EXPECT_EQ(kvtGetTabWidth(&t, 50, 1), 0);
  t.zoomX = t.zoomY = 2000;
  int32_t r[4] = {100, 100, 200, 200};
  // The bounder is divided by the zoom: at 2000, twice actual size, 100 becomes 50.
  kvtZoomBounder(&t, r);
  EXPECT_EQ(r[0], 50);
  EXPECT_EQ(r[2], 100);
  EXPECT_EQ(r[3], 100);
  const int32_t a[4] = {0, 0, 10, 10}, b[4] = {9, 0, 10, 10};
  int32_t o[4] = {1, 1, 1, 1};
  // The two share only a strip one unit wide, from 9 to 10, and this counts as no overlap.
  intersectRects(a, b, o);
  EXPECT_EQ(o[0] | o[1] | o[2] | o[3], 0);
  // The engine's rectangle of a centred fixed-width text.
  Kvtext f{};
  f.alignment = 1;
  f.pos = {10000, 5000};
  f.zoomX = f.zoomY = 1000;
  f.fieldXform.flags = 1;
  kvtSetFieldWidth(&f, 3000);
  Sxrt id;
  defaultTransform(&id);
  kvtIntSetFieldWidth(&f, 2000, &id);
  ASSERT_EQ(f.bounder.pathCount, 1);
  // The fixed width wins over the measured 2000, but the centre comes from the latter: 10000 +
  // 2000 / 2 = 11000, less and plus 3000 / 2, gives 9500 and 12500.
  EXPECT_EQ(f.bounder.paths[0].points[0].x, 9500);
  EXPECT_EQ(f.bounder.paths[0].points[1].x, 12500);
  EXPECT_EQ(f.bounderTop, 5000 - 200 - 1);
  dkvtext(&f);
  // A rotated field: flags and layout bit.
  Kvtext g{};
  g.fieldXform = {1, 0, 10000, 10000, 0};
  TextAttr q{};
  q.angle = 900000;
  q.scaleX = 0;
  kvtSetFieldTransform(&g, &q, TA_SCALEX);
  EXPECT_EQ(g.fieldXform.scaleX, 10000);  // a zero scale is refused
  kvtSetFieldTransform(&g, &q, TA_ANGLE_BIT);
  EXPECT_EQ(g.fieldXform.angle, 900000);
  // Turning the field must clear flag bit 0 and set the layout bit together; otherwise the two
  // would disagree about whether the field is upright.
  EXPECT_FALSE(g.fieldXform.flags & 1);
  EXPECT_TRUE(g.edit.layoutFlags & kFieldRotated);
}

TEST(KvtField, OutlineBounderIsClosedAndBoundsFollowIt) {
  Text x;
  Point pts[4] = {{0, 40000}, {1000, 40000}, {1000, 41000}, {0, 41000}};  // open, below 32767
  path p{4, 0, pts, nullptr};
  TxOutline o{1, &p};
  kvtSetBounder(&x.t, &o, 0, 0, 0, 0, nullptr, nullptr);
  ASSERT_EQ(x.t.bounder.pathCount, 1);
  // The open outline of four points gains a fifth that repeats the first, so the bounder has a
  // point array of its own.
  ASSERT_EQ(x.t.bounder.paths[0].pointCount, 5);
  EXPECT_EQ(x.t.bounder.paths[0].points[4].y, 40000);
  EXPECT_EQ(x.t.bounderTop, 40000);
  EXPECT_EQ(x.t.bounderBottom, 41000);
  // Moves the points and the stored bounds together; 40000 - 100 gives the new top of 39900.
  kvtUpdateBounder(&x.t, 5, -100);
  EXPECT_EQ(x.t.bounder.paths[0].points[0].x, 5);
  EXPECT_EQ(x.t.bounderTop, 39900);
  EXPECT_EQ(x.t.bounderBottom, 40900);
}

TEST(KvtScreenFonts, ClosestRasterSizeAndDirectDrawing) {
  char n100[] = "-adobe-times-medium-r-normal--10-100-75-75-p-54-iso8859-1";
  char n140[] = "-adobe-times-medium-r-normal--14-140-75-75-p-74-iso8859-1";
  char* names[] = {n100, n140};
  FontRecord fr{};
  fr.screenNameCount = 2;
  fr.screenNames = names;
  fr.rasterTolerance = 20;
  fr.toleranceLowCutoff = 6;
  fr.toleranceHighCutoff = 36;
  int diff = -1;
  // |d| 20 both ways: above must be strictly closer to win.
  EXPECT_EQ(kvtGetClosestRasterName(&fr, 12, 1.0, &diff), n100);
  EXPECT_EQ(diff, 20);
  EXPECT_EQ(kvtGetClosestRasterName(&fr, 13, 1.0, &diff), n140);
  EXPECT_EQ(diff, 10);
  EXPECT_EQ(kvtGetClosestRasterName(&fr, 14, 1.0, &diff), n140);
  EXPECT_EQ(diff, 0);
  // The distance must be at least met by the tolerance of 20: 20 passes and 21 fails. Size 40
  // fails even at distance 0, because it lies above the high cutoff of 36.
  EXPECT_EQ(foundMatchingScreenfont(&fr, 12, 20), 1);
  EXPECT_EQ(foundMatchingScreenfont(&fr, 12, 21), 0);
  EXPECT_EQ(foundMatchingScreenfont(&fr, 40, 0), 0);
  Kvtext t{};
  t.zoomX = t.zoomY = 1000;
  t.fieldXform = {1, 0, 10000, 10000, 0};
  TxAttr run{};
  txAttDefaults(&run);
  run.fontRecord = &fr;
  EXPECT_EQ(setDrawMethod(&t, &run, 1, 0, 1.0), 1);
  // A stretched character can no longer be drawn directly with a screen font of fixed shape.
  run.charXform.scaleY = 12000;
  EXPECT_EQ(setDrawMethod(&t, &run, 1, 0, 1.0), 0);
  tossTxAttr(&run);
}

TEST(KvtScreenFonts, LetterformKeysStayInTheirBuffer) {
  std::string longName(600, 'F');
  FontRecord fr{};
  fr.name = longName.data();
  TxAttr run{};
  run.fontRecord = &fr;
  run.screenFontName = const_cast<char*>("-a-b-c-d-e--12-120-75-75-p-64-iso8859-1");
  PerChar r{};
  r.ch = 65;
  char* key = formLetterName(&run, &r, nullptr);
  // The 600-character name must be cut: 499 characters and the terminator fill 500 bytes.
  EXPECT_LE(std::strlen(key), 499u);
  std::free(key);
  fr.name = const_cast<char*>("Times");
  r.boxWidth = 94;   // 7 pixels at 75 dpi
  r.boxHeight = 120;  // 9 pixels
  Sxrt ident{};
  defaultTransform(&ident);
  // The transform is borrowed from the stack, so this PerChar is not handed to tossPerChar.
  r.letterformXform = &ident;
  key = formLetterName(&run, &r, nullptr);
  // The key joins the font name, the character code, the point size field of the screen font name,
  // and the box in pixels: 94 * 75 / 1000 = 7.05 gives 7, and 120 * 75 / 1000 = 9.
  EXPECT_STREQ(key, "Times 65 120 7 9");
  std::free(key);
  // A name too short to have a point size field puts 0 in its place.
  run.screenFontName = const_cast<char*>("-short-name");
  key = formLetterName(&run, &r, nullptr);
  EXPECT_STREQ(key, "Times 65 0 7 9");
  std::free(key);
}
