// The layout pass against metrics no one here computed: the widths of the font
// map's Times come from python3-fonttools' AFM reader, and each line must hold
// exactly the characters and land exactly where a greedy fill over those widths
// puts them, for every alignment, with tabs, in a rectangle and in an ellipse.
// An edit laid out again from its restart index gives the same records as the
// edited text laid out afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtext.h"
#include "peerdump.h"
#include "fontsuite.h"
#include "suitedirs.h"

namespace {

// Advance widths by character code, read by the peer reader.
std::map<int, int> peerWidths() {
  const std::string out = peerAfmDump(KV_TEXTFONTS_SUITE "/fontmetrics/tmr.afm");
  std::map<int, int> widths;
  std::istringstream in(out);
  std::string key, name;
  while (in >> key) {
    if (key != "C") {
      std::getline(in, name);
      continue;
    }
    int code, width, b0, b1, b2, b3;
    in >> name >> code >> width >> b0 >> b1 >> b2 >> b3;
    if (code >= 32 && code < 127) widths[code] = width;
  }
  return widths;
}

class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(startTestFontLayer());
    widths_ = new std::map<int, int>(peerWidths());
  }
  static void TearDownTestSuite() {
    FreeFontCache();
    delete widths_;
  }
  void TearDown() override { dkvtext(&t_); }

  // A rectangle bounder from (0, 0), the given width and height.
  void rectangle(int w, int h) {
    Point pts[5] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    path p{5, 0, pts, nullptr};
    TxOutline o{1, &p};
    kvtSetBounder(&t_, &o, 0, 0, 0, 0, nullptr, nullptr);
  }
  void put(Kvtext* t, const std::string& s) {
    std::vector<uint16_t> w(s.begin(), s.end());
    ASSERT_EQ(insChars(t, w.data(), t->length, int(w.size())), 1);
  }
  void layOut(Kvtext* t) {
    char* err = kvtMeasuredText(t);
    ASSERT_EQ(err, nullptr) << err;
  }
  static int mils(unsigned c) { return emToMils(widths_->at(int(c)), 120000); }

  // Pen start x of every character, summed from the records.
  std::vector<int> penStarts(const Kvtext* t) {
    std::vector<int> xs;
    Point pen = t->pos;
    for (int i = 0; i < t->length; i++) {
      const PerChar& r = t->perChars[i];
      xs.push_back(pen.x + r.penShift.x + r.spacing.x);
      pen.x += r.penShift.x + r.spacing.x + r.advanceVector.x;
      pen.y += r.penShift.y + r.spacing.y + r.advanceVector.y;
    }
    return xs;
  }

  Kvtext t_{};
  static std::map<int, int>* widths_;
};
std::map<int, int>* Layout::widths_ = nullptr;

struct Line {
  int start, count;
};

// The greedy fill: characters go on while they fit the width; a line that breaks
// backs up to its last blank or hyphen (kept on the line) unless it broke between
// words; a word longer than the line is cut. Tabs go to the next multiple of the tab
// width from the line's start.
std::vector<Line> greedy(const std::string& s, int width, int tab, int (*mils)(unsigned)) {
  std::vector<Line> lines;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  int i = 0;
  const int n = int(s.size());
  while (i < n) {
    int pen = 0, j = i;
    bool broke = false;
    for (; j < n; j++) {
      if ((s[j] == '\n') && j != i) {
        broke = true;
        break;
      }
      const int w = s[j] == '\t' ? tab - pen % tab : s[j] == '\n' ? 0 : mils(static_cast<unsigned char>(s[j]));
      if (pen + w > width) {
        broke = true;
        break;
      }
      pen += w;
    }
    int count = j - i;
    if (broke && count > 0) {
      const int last = i + count - 1;
      if (last < n - 1 && !(!blank(s[last]) && blank(s[last + 1]))) {
        for (int k = last; k >= i + 1; k--)
          if (s[k] == ' ' || s[k] == '\t' || s[k] == '-') {
            count = k - i + 1;
            break;
          }
      }
    }
    lines.push_back({i, count});
    i += count;
  }
  return lines;
}

std::vector<Line> laidOut(const Kvtext* t) {
  std::vector<Line> lines;
  for (int i = 0; i < t->length; i++)
    if (i == 0 || t->perChars[i].penShift.y != 0) lines.push_back({i, 0});
  for (size_t k = 0; k < lines.size(); k++)
    lines[k].count = (k + 1 < lines.size() ? lines[k + 1].start : t->length) - lines[k].start;
  return lines;
}

const std::string kParagraph =
    "The quick brown fox jumps over the lazy dog.\tTabs move the pen to the next stop, "
    "and well-behaved hyphenated words may break after their hyphens when a line runs "
    "out of room; a supercalifragilisticexpialidociouslylongword must be cut.\tEnd.";

}  // namespace

TEST_F(Layout, LinesMatchAGreedyFillOfThePeerWidths) {
  ASSERT_TRUE(widths_ && !widths_->empty());
  const int W = 2000, kTab = 500;
  const auto expected = greedy(kParagraph, W, kTab, &Layout::mils);
  ASSERT_GT(expected.size(), 5u);
  for (int align = 0; align < 4; align++) {
    SCOPED_TRACE("alignment " + std::to_string(align));
    dkvtext(&t_);
    put(&t_, kParagraph);
    rectangle(W, 20000);
    kvtSetTabInfo(&t_, kTab, 0, nullptr);
    t_.alignment = align;
    layOut(&t_);
    const auto got = laidOut(&t_);
    ASSERT_EQ(got.size(), expected.size());
    const auto xs = penStarts(&t_);
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].start, expected[k].start) << "line " << k;
      ASSERT_EQ(got[k].count, expected[k].count) << "line " << k;
      int first = got[k].start, last = first + got[k].count - 1;
      while (last > first && kParagraph[last] == ' ') last--;
      const int right = xs[last] + t_.perChars[last].advanceVector.x;
      int visible = 0, pen = 0;
      for (int i = first; i <= last; i++) {
        const int w = kParagraph[i] == '\t' ? kTab - pen % kTab : mils(static_cast<unsigned char>(kParagraph[i]));
        visible += w;
        pen += w;
      }
      const bool lastLine = k + 1 == got.size();
      if (align != 3 || lastLine) {
        EXPECT_EQ(right - xs[first], visible) << "line " << k;
      }
      switch (align) {
        case 0: EXPECT_EQ(xs[first], 0) << "line " << k; break;
        case 1: EXPECT_EQ(xs[first], (W - visible) / 2) << "line " << k; break;
        case 2: EXPECT_EQ(right, W) << "line " << k; break;
        case 3:
          // Justified lines reach the right edge; the last stays flush left.
          if (lastLine) {
            EXPECT_EQ(xs[first], 0);
          } else if (kParagraph.substr(first, last - first + 1).find(' ') != std::string::npos) {
            EXPECT_EQ(xs[first], 0) << "line " << k;
            EXPECT_EQ(right, W) << "line " << k;
          }
          break;
      }
    }
    // Every line's baseline is one default line height (200 mils) below the last.
    int y = t_.pos.y;
    for (int i = 1; i < t_.length; i++)
      if (t_.perChars[i].penShift.y) {
        y += t_.perChars[i].penShift.y;
      }
    EXPECT_EQ(y, 200 * int(got.size()));
  }
}

TEST_F(Layout, EllipseKeepsEveryLineInside) {
  // The ellipse centred on (2000, 1500) with radii 2000 and 1500, as four curves.
  const int cx = 2000, cy = 1500, a = 2000, b = 1500, ka = 1105, kb = 828;  // 0.5523 of the radii
  Point pts[5] = {{cx + a, cy}, {cx, cy + b}, {cx - a, cy}, {cx, cy - b}, {cx + a, cy}};
  Point ctl[8] = {{cx + a, cy + kb}, {cx + ka, cy + b}, {cx - ka, cy + b}, {cx - a, cy + kb},
                  {cx - a, cy - kb}, {cx - ka, cy - b}, {cx + ka, cy - b}, {cx + a, cy - kb}};
  path p{5, 8, pts, ctl};
  TxOutline o{1, &p};
  std::string text;
  for (int i = 0; i < 12; i++) text += kParagraph + " ";
  put(&t_, text);
  kvtSetBounder(&t_, &o, 0, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(t_.bounderTop, cy - b);
  EXPECT_EQ(t_.bounderBottom, cy + b);
  layOut(&t_);
  const auto xs = penStarts(&t_);
  int y = t_.pos.y, shown = 0, hidden = 0;
  for (int i = 0; i < t_.length; i++) {
    const PerChar& r = t_.perChars[i];
    y += r.penShift.y;
    if (r.lineFlags & kOverflow) {
      hidden++;
      continue;
    }
    if (r.lineFlags & kSpaceSkipped) continue;
    shown++;
    for (int x : {xs[i], xs[i] + r.advanceVector.x}) {
      const double dx = double(x - cx) / a, dy = double(y - cy) / b;
      EXPECT_LE(dx * dx + dy * dy, 1.0 + 1e-3) << "character " << i << " at " << x << ", " << y;
    }
  }
  EXPECT_GT(shown, 200);
  EXPECT_GT(hidden, 0);  // the text is longer than the ellipse holds
}

TEST_F(Layout, EditsLaidOutAgainMatchAFreshLayout) {
  std::string base;
  for (int i = 0; i < 4; i++) base += kParagraph + "\n";
  struct Edit {
    int at;
    std::string insert;
    int remove;
  } const edits[] = {{300, "inserted words here ", 0}, {420, "", 7},   {base.size() - 20 > 0 ? int(base.size()) - 20 : 0, "x", 0},
                     {150, "", 1},                      {600, "a long unbreakableword ", 0}, {5, "zz ", 0}};
  for (int align : {0, 1}) {
    for (const Edit& e : edits) {
      SCOPED_TRACE("edit at " + std::to_string(e.at) + " alignment " + std::to_string(align));
      Kvtext edited{};
      put(&edited, base);
      edited.alignment = align;
      Point pts[5] = {{0, 0}, {2000, 0}, {2000, 40000}, {0, 40000}, {0, 0}};
      path p{5, 0, pts, nullptr};
      TxOutline o{1, &p};
      kvtSetBounder(&edited, &o, 0, 0, 0, 0, nullptr, nullptr);
      layOut(&edited);
      edited.edit.trackEdits = 1;
      std::string after = base;
      if (!e.insert.empty()) {
        std::vector<uint16_t> w(e.insert.begin(), e.insert.end());
        ASSERT_EQ(insChars(&edited, w.data(), e.at, int(w.size())), 1);
        after.insert(size_t(e.at), e.insert);
      } else {
        ASSERT_EQ(delChars(&edited, e.at, e.remove), 1);
        after.erase(size_t(e.at), size_t(e.remove));
      }
      ASSERT_NE(edited.oldText, nullptr);
      const int restart = edited.edit.editStart;
      EXPECT_LE(restart, e.at);
      layOut(&edited);

      Kvtext fresh{};
      put(&fresh, after);
      fresh.alignment = align;
      kvtSetBounder(&fresh, &o, 0, 0, 0, 0, nullptr, nullptr);
      layOut(&fresh);
      ASSERT_EQ(fresh.length, edited.length);
      const uint8_t layoutBits = kOverflow | kLineStart | kSpaceSkipped;
      for (int i = 0; i < fresh.length; i++) {
        const PerChar &f = fresh.perChars[i], &g = edited.perChars[i];
        ASSERT_EQ(g.penShift.x, f.penShift.x) << "character " << i << " (restart " << restart << ")";
        ASSERT_EQ(g.penShift.y, f.penShift.y) << "character " << i;
        ASSERT_EQ(g.lineFlags & layoutBits, f.lineFlags & layoutBits) << "character " << i;
        ASSERT_EQ(g.plainAdvanceVector.x, f.plainAdvanceVector.x) << "character " << i;
        ASSERT_EQ(g.advance, f.advance) << "character " << i;
      }
      EXPECT_EQ(edited.pos.x, fresh.pos.x);
      EXPECT_EQ(edited.pos.y, fresh.pos.y);
      kvtClearOldText(&edited);
      dkvtext(&edited);
      dkvtext(&fresh);
    }
  }
}

TEST_F(Layout, ShortPathsPositionsAndBounds) {
  // Neither bounder nor width: no lines, a newline does not break.
  put(&t_, "ab\ncd");
  layOut(&t_);
  for (int i = 1; i < t_.length; i++) EXPECT_EQ(t_.perChars[i].penShift.y, 0);
  int32_t r[4];
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, r), nullptr);
  EXPECT_GT(r[2], 0);
  Kvtext empty{};
  ASSERT_EQ(getOverallBounder(&empty, 0, -1, r), nullptr);
  EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0);
  EXPECT_EQ(kvtMeasuredText(&empty), nullptr);
  dkvtext(&empty);
  // A zoom of 2000/1000 doubles every line start's x and keeps its y.
  dkvtext(&t_);
  put(&t_, kParagraph);
  rectangle(2000, 20000);
  layOut(&t_);
  const auto plainLines = laidOut(&t_);
  std::vector<Point> starts;
  Point pen = t_.pos;
  for (int i = 0; i < t_.length; i++) {
    pen.x += t_.perChars[i].penShift.x;
    pen.y += t_.perChars[i].penShift.y;
    if (t_.perChars[i].penShift.x || t_.perChars[i].penShift.y || i == 0) starts.push_back(pen);
    pen.x += t_.perChars[i].plainSpacing.x + t_.perChars[i].plainAdvanceVector.x;
    pen.y += t_.perChars[i].plainSpacing.y + t_.perChars[i].plainAdvanceVector.y;
  }
  kvtSetZoom(&t_, 2000, 1000);
  layOut(&t_);
  EXPECT_EQ(laidOut(&t_).size(), plainLines.size());
  pen = t_.pos;
  size_t k = 0;
  for (int i = 0; i < t_.length; i++) {
    pen.x += t_.perChars[i].penShift.x;
    pen.y += t_.perChars[i].penShift.y;
    if (t_.perChars[i].penShift.x || t_.perChars[i].penShift.y || i == 0) {
      ASSERT_LT(k, starts.size());
      EXPECT_EQ(pen.x, 2 * starts[k].x);
      EXPECT_EQ(pen.y, starts[k].y);
      k++;
    }
    pen.x += t_.perChars[i].spacing.x + t_.perChars[i].advanceVector.x;
    pen.y += t_.perChars[i].spacing.y + t_.perChars[i].advanceVector.y;
  }
  // Overflowing characters never widen the bounds.
  dkvtext(&t_);
  put(&t_, kParagraph);
  rectangle(2000, 450);  // two lines
  layOut(&t_);
  int overflow = 0;
  for (int i = 0; i < t_.length; i++) overflow += (t_.perChars[i].lineFlags & kOverflow) != 0;
  EXPECT_GT(overflow, 0);
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, r), nullptr);
  EXPECT_LE(r[0] + r[2], 2001);
  EXPECT_LE(r[1] + r[3], 450 + 100);
  kvtDeleteHiddenChars(&t_);
  for (int i = 0; i < t_.length; i++) EXPECT_FALSE(t_.perChars[i].lineFlags & kOverflow);
  int asc = 0;
  const int h = ImgTextHeight("Times", 12, 0, 0, &asc);
  EXPECT_GT(asc, 0);
  EXPECT_GT(h, asc);
}

// The overall bounds of an underlined or struck-through text take in its rulings:
// a double underline reaches lower than the glyphs, and the box runs to the advance.
TEST_F(Layout, BoundsTakeInUnderlinesAndStrikeThrough) {
  put(&t_, "ace");
  layOut(&t_);
  int32_t plain[4];
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, plain), nullptr);
  TextAttr a{};
  a.underline = 2;
  ASSERT_EQ(setTextAttrs(&t_, &a, TA_UNDERLINE_BIT, 0, t_.length), 1);
  layOut(&t_);
  int32_t under[4];
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, under), nullptr);
  EXPECT_GT(under[1] + under[3], plain[1] + plain[3]);
  EXPECT_LE(under[1], plain[1]);
  EXPECT_GE(under[0] + under[2], plain[0] + plain[2]);
}

TEST_F(Layout, FixedWidthTextIsPlacedByItsAnchor) {
  put(&t_, kParagraph);
  t_.pos = {10000, 5000};
  t_.alignment = 1;
  kvtSetFieldWidth(&t_, 3000);
  layOut(&t_);
  // The rectangle is as wide as the widest line, centred on the anchor it was given.
  EXPECT_GT(t_.formatWidth, 2900);
  EXPECT_LE(t_.formatWidth, 3000);
  Point at;
  kvtGetPos(&t_, &at);
  EXPECT_EQ(at.x, t_.alignPos.x - t_.formatWidth / 2);
  EXPECT_EQ(at.x, 10000);
  const auto lines = laidOut(&t_);
  EXPECT_EQ(lines.size(), greedy(kParagraph, 3000, 1, &Layout::mils).size());
}

TEST_F(Layout, RotatedFieldAndItsFrame) {
  put(&t_, kParagraph);
  rectangle(2000, 20000);
  TextAttr q{};
  q.angle = 900000;
  kvtSetFieldTransform(&t_, &q, TA_ANGLE_BIT);
  layOut(&t_);
  // A quarter turn: the 2000 by 20000 frame is 20000 wide along the text, so the
  // paragraph is one line, and every character advances along -y.
  EXPECT_EQ(laidOut(&t_).size(), 1u);
  EXPECT_EQ(t_.perChars[0].advanceVector.x, 0);
  EXPECT_LT(t_.perChars[0].advanceVector.y, 0);
  EXPECT_EQ(t_.perChars[0].advanceVector.y, -t_.perChars[0].advance);
  Point corners[4];
  ASSERT_EQ(kvtMinimumFormatRectSize(&t_, 500, 0, corners), 1);
  int minX = 1 << 30, minY = 1 << 30;
  for (const Point& c : corners) {
    minX = std::min(minX, int(c.x));
    minY = std::min(minY, int(c.y));
    EXPECT_LE(c.x, 500);
  }
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
}

TEST_F(Layout, RevisionTwoBoxesBecomeScalesAndPositions) {
  const std::string s = "Hello";
  std::vector<uint16_t> w(s.begin(), s.end());
  int32_t r[4];
  float frac = 0;
  {
    Kvtext probe{};
    put(&probe, s);
    ASSERT_EQ(getKv2Bounder(&probe, 0, 5, 12.0, r, &frac), nullptr);
    EXPECT_GT(r[2], 0);
    EXPECT_GT(frac, 0.5f);
    EXPECT_LT(frac, 1.0f);
    dkvtext(&probe);
  }
  char* err = getKv2Bounder(nullptr, 0, 5, 12.0, r, &frac);
  EXPECT_STREQ(err, "The text pointer was null..\n");
  freeErrString(err);
  // A box twice the measured width: a horizontal scale of 2.
  const Point box[4] = {{1000, 1000}, {1000 + 2 * r[2] - 1, 1000}, {1000 + 2 * r[2] - 1, 1000 + r[3] - 1},
                        {1000, 1000 + r[3] - 1}};
  TextAttr a{};
  uint32_t mask = 0;
  Point pos;
  ASSERT_EQ(getXformFromRev2BBox(&t_, w.data(), 5, 12.0, box, &pos, &a, &mask), 1);
  EXPECT_TRUE(mask & TA_SCALEX);
  EXPECT_NEAR(a.scaleX, 20000, 10);
  EXPECT_NEAR(a.scaleY, 10000, 10);
  EXPECT_EQ(t_.runs[0].charXform.scaleX, a.scaleX);
  EXPECT_EQ(pos.x, 0);
}

TEST_F(Layout, SnapshotFieldBounderCoversTheEditedTail) {
  put(&t_, kParagraph);
  rectangle(2000, 20000);
  layOut(&t_);
  int32_t whole[4];
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, whole), nullptr);
  int32_t px[4];
  kvtSnapshotFieldBounder(&t_, px);
  EXPECT_EQ(px[0], milsToPix(whole[0] + t_.pos.x, ScreenRes) - 1);
  EXPECT_EQ(px[2], milsToPix(whole[2], ScreenRes) + 2);
  t_.edit.damageRect[0] = px[0] - 10;
  t_.edit.damageRect[1] = px[1];
  t_.edit.damageRect[2] = 5;
  t_.edit.damageRect[3] = 5;
  int32_t joined[4];
  kvtSnapshotFieldBounder(&t_, joined);
  EXPECT_EQ(joined[0], px[0] - 10);
  EXPECT_EQ(joined[2], px[2] + 10);
}

TEST_F(Layout, SoftBreaksBecomeNewlines) {
  put(&t_, kParagraph);
  rectangle(2000, 20000);
  layOut(&t_);
  const auto before = laidOut(&t_);
  kvtLineBreaksToNewlines(&t_);
  EXPECT_EQ(t_.length, int(kParagraph.size() + before.size() - 1));
  layOut(&t_);
  const auto after = laidOut(&t_);
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 1; k < after.size(); k++) EXPECT_EQ(t_.chars[after[k].start], 10) << "line " << k;
}

TEST_F(Layout, FixedWidthTextKeepsItsPlaceThroughAlignmentAndZoom) {
  put(&t_, kParagraph);
  t_.pos = {10000, 5000};
  kvtSetFieldWidth(&t_, 3000);
  layOut(&t_);
  Point at;
  kvtGetPos(&t_, &at);
  EXPECT_EQ(at.x, 10000);
  for (int a : {1, 2, 0}) {
    kvtSetAlignment(&t_, a);
    layOut(&t_);
    kvtGetPos(&t_, &at);
    EXPECT_EQ(at.x, 10000) << "alignment " << a;
    EXPECT_EQ(at.y, 5000) << "alignment " << a;
  }
  kvtSetAlignment(&t_, 1);
  kvtSetZoom(&t_, 2000, 1000);
  layOut(&t_);
  kvtGetPos(&t_, &at);
  EXPECT_NEAR(at.x, 10000, 2);
  // Without a bounder, centring moves the alignment anchor to the text's middle.
  Kvtext loose{};
  put(&loose, "centre me");
  layOut(&loose);
  int32_t r[4];
  ASSERT_EQ(getOverallBounder(&loose, 0, -1, r), nullptr);
  kvtSetAlignment(&loose, 1);
  EXPECT_EQ(loose.alignPos.x, loose.pos.x + r[0] + r[2] / 2);
  dkvtext(&loose);
}

TEST_F(Layout, WhatNeverFitsIsHidden) {
  // A character wider than every span is retried line after line, then hidden with
  // everything after it.
  put(&t_, "Wide W");
  rectangle(100, 2000);
  layOut(&t_);
  for (int i = 0; i < t_.length; i++) EXPECT_TRUE(t_.perChars[i].lineFlags & kOverflow) << i;
  int32_t r[4];
  ASSERT_EQ(getOverallBounder(&t_, 0, -1, r), nullptr);
  EXPECT_EQ(r[2], 0);
  // In fixed-width mode a line on which nothing fits ends the layout there.
  dkvtext(&t_);
  put(&t_, "ab Wide");
  TextAttr big{};
  big.size = 240000;  // a W of 314 mils
  ASSERT_EQ(setTextAttrs(&t_, &big, TA_SIZE_BIT, 3, 4), 1);
  kvtSetFieldWidth(&t_, 200);
  layOut(&t_);
  const auto lines = laidOut(&t_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].count, 3);
  for (int i = 4; i < t_.length; i++) EXPECT_EQ(t_.perChars[i].penShift.y, 0) << i;
}
