// Text editing on a window-less document with the test font layer: editing starts and
// ends, typing and deletion keep the paragraph levels of list placeholders, the
// cursor moves over breaks and tabs, attributes read back from the runs, text boxes
// are picked, made and laid out, and the zoom tool keeps its limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chartfixture.h"
#include "chartthings.h"
#include "cvt_text.h"
#include "gecreate.h"
#include "gedoc.h"
#include "cmaps.h"
#include "gebuildtext.h"
#include "geedit.h"
#include "gerulers.h"
#include "getextedit.h"
#include "getools.h"
#include "gevertex.h"
#include "grmacro.h"
#include "kvtext.h"

namespace {

class TextEdit : public ChartDoc {
 protected:
  void SetUp() override {
    ChartDoc::SetUp();
    ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
    std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
    for (ThingAttr& a : ge->tmpl->titleAttr) a = ge->curAttr;
    for (ThingAttr& a : ge->tmpl->notesAttr) a = ge->curAttr;
    // Each body level has its own left indent and bullet.
    for (int k = 0; k < 6; k++) {
      ThingAttr& a = ge->tmpl->slideAttr[k];
      a = ge->curAttr;
      taSet(a, TA_PARA0 + 1, k == 0 ? 0 : 400 * (k - 1));
      taSet(a, TA_PARA0, 0);
      taSet(a, TA_PARA0 + 3, 1);
      taSet(a, TA_PARA0 + 7, 'a' + k);
    }
  }
  void TearDown() override {
    terminateTextEdit(ge);
    ChartDoc::TearDown();
  }
  int paintCount() {
    const GroupData* g = geMembers(ge->paintList);
    return g ? g->count : 0;
  }
  // A placeholder of a kind on the page, its text being edited.
  thing* placeholder(int kind) {
    thing* p = makeThing(ge, TEMPLATE, &ge->curAttr);
    gePlaceholder(p)->placeholderKind = kind;
    p->extent = p->bounds = {1000, 1000, 6000, 4000};
    p->id = ge->nextThingId++;
    tAddToPaintList(ge, p, -1, 0);
    return p;
  }
  thing* editPlaceholder(int kind) { return textEditThing(ge, placeholder(kind), 0, 0, 0); }
  // An ordinary unbounded text box being edited.
  // Each at a place of its own, so that none picks up the text of another.
  thing* editBox() {
    ge->tool = 1;
    place += 3000;
    ge->dragStart = ge->dragPoint = {place, place};
    return initTextEdit(ge, place, place);
  }
  int32_t place = 0;
  // Typing: \n a break, \t a level tab, \b backspace.
  void type(const std::string& keys) {
    for (char c : keys) {
      if (c == '\b')
        geDeleteTextKey(ge, 4);
      else
        insertTextChar(ge, uint16_t(c == '\n' ? 10 : c == '\t' ? 9 : c));
    }
  }
  std::string chars() {
    std::string s;
    for (int i = 0; i < ge->textEdit.length; i++) s += char(ge->textEdit.chars[i]);
    return s;
  }
  int32_t attrAt(int index, int word) {
    ThingAttr a{};
    taSet(a, word, 0);
    geGetCharAttr(ge, &ge->textEdit, index, index + 1, &a);
    return taIsSet(a, word) ? a.w[word] : -999;
  }
};

// --- Typing rules ---------------------------------------------------------------

struct TypingCase {
  const char* what;
  int kind;  // placeholder kind, -1 an ordinary text box
  const char* keys;
  const char* text;
};

TEST_F(TextEdit, TypingKeepsTheLevelRules) {
  const TypingCase cases[] = {
      {"a break after two level tabs opens a level-2 paragraph", 2, "\t\tab\n", "\t\tab\n\t\t"},
      {"a tab after text is refused", 2, "ab\t", "ab"},
      {"a fifth tab is refused", 2, "\t\t\t\t\tx", "\t\t\t\tx"},
      {"a tab at a paragraph start is a level", 14, "a\n\tb", "a\n\tb"},
      {"a tab in an ordinary box is nothing", -1, "a\tb", "ab"},
      {"backspace removes the break with its tabs", 2, "one\n\t\ttwo\b\b\b\b", "one"},
      {"backspace over text only", -1, "abc\b", "ab"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.kind < 0)
      ASSERT_NE(editBox(), nullptr);
    else
      ASSERT_NE(editPlaceholder(c.kind), nullptr);
    type(c.keys);
    EXPECT_EQ(chars(), c.text);
    terminateTextEdit(ge);
  }
}

TEST_F(TextEdit, BackspaceAtALevelTwoStartJoinsWithTheFirstParagraphsLayout) {
  ASSERT_NE(editPlaceholder(2), nullptr);
  type("one\n\t\ttwo");
  EXPECT_EQ(attrAt(7, TA_PARA0 + 1), 800);  // level 2's indent on "two"
  geSetCursorPos(ge, 6, 6);                 // before the "t"
  geDeleteTextKey(ge, 4);
  EXPECT_EQ(chars(), "onetwo");
  EXPECT_EQ(ge->textCursor[2], 3);
  for (int i : {0, 4}) EXPECT_EQ(attrAt(i, TA_PARA0 + 1), 0) << i;
  EXPECT_EQ(attrAt(4, TA_PARA0 + 7), 'b');  // the first paragraph's bullet
}

TEST_F(TextEdit, TypingOverASelectionTakesThePendingAttributes) {
  ASSERT_NE(editBox(), nullptr);
  type("hello");
  geSelectChars(ge, 1, 3);
  EXPECT_EQ(ge->textCursor[2], 1);
  EXPECT_EQ(ge->textCursor[3], 4);
  ge->pendingTextAttrs = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  *ge->pendingTextAttrs = ThingAttr{};
  taSet(*ge->pendingTextAttrs, TA_BOLD, 1);
  type("X");
  EXPECT_EQ(chars(), "hXo");
  EXPECT_EQ(attrAt(1, TA_BOLD), 1);
  EXPECT_EQ(attrAt(0, TA_BOLD), 0);
  EXPECT_EQ(attrAt(2, TA_BOLD), 0);
  EXPECT_EQ(ge->pendingTextAttrs, nullptr);
  // A cursor move forgets attributes chosen for the next character.
  ge->pendingTextAttrs = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  *ge->pendingTextAttrs = ThingAttr{};
  geMoveTextCursor(ge, 1);
  EXPECT_EQ(ge->pendingTextAttrs, nullptr);
}

TEST_F(TextEdit, AMasterPromptIsNotChangedByTyping) {
  thing* text = editPlaceholder(8);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->flags[1] & kThingPrompt);
  const std::string prompt = chars();
  EXPECT_EQ(prompt, "Double Click to edit Title Master");
  type("x\b\b");
  EXPECT_EQ(chars(), prompt);
}

TEST_F(TextEdit, TheListMasterPromptHasFiveLevels) {
  ASSERT_NE(editPlaceholder(9), nullptr);
  EXPECT_EQ(chars(), "Double Click to edit List Master\n\tLine Two\n\t\tLine Three\n\t\t\tLine Four\n\t\t\t\tLine Five");
}

TEST_F(TextEdit, NumberedListsNumberTheirParagraphs) {
  ASSERT_NE(editPlaceholder(14), nullptr);
  std::string keys;
  for (int i = 0; i < 11; i++) keys += std::string(i ? "\n" : "") + char('a' + i);
  type(keys);
  auto bulletOf = [&](int paragraph) {
    int at = 0;
    for (int p = 1; p < paragraph; p++) at = int(chars().find('\n', size_t(at))) + 1;
    return char(attrAt(at, TA_PARA0 + 7));
  };
  EXPECT_EQ(bulletOf(1), '1');
  EXPECT_EQ(bulletOf(3), '3');
  EXPECT_EQ(bulletOf(11), '1');
}

TEST_F(TextEdit, LevelsRiseAndFallWithinZeroToFour) {
  ASSERT_NE(editPlaceholder(2), nullptr);
  type("a");
  EXPECT_EQ(grSetBulletLevel(ge, 0), 0);  // level 0 cannot go up
  for (int i = 1; i <= 4; i++) EXPECT_EQ(grSetBulletLevel(ge, 1), 1) << i;
  EXPECT_EQ(chars(), "\t\t\t\ta");
  EXPECT_EQ(ge->textCursor[2], 5);  // the cursor after the "a" moved with it
  EXPECT_EQ(grSetBulletLevel(ge, 1), 0);  // level 4 is the deepest
  EXPECT_EQ(attrAt(4, TA_PARA0 + 7), 'f');
  EXPECT_EQ(grSetBulletLevel(ge, 0), 1);
  EXPECT_EQ(chars(), "\t\t\ta");
}

TEST_F(TextEdit, BuildStepsGroupDeeperParagraphs) {
  ASSERT_NE(editPlaceholder(2), nullptr);
  type("one\n\ttwo\n");
  EXPECT_EQ(grSetBulletLevel(ge, 0), 1);  // the break carried level 1 on
  type("three");
  EXPECT_EQ(chars(), "one\n\ttwo\nthree");
  int32_t s = 0, e = 0;
  grGetParagraphBounderies(ge, &ge->textEdit, 1, 1, &s, &e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 8);  // the break before "three"
  grGetParagraphBounderies(ge, &ge->textEdit, 2, 1, &s, &e);
  EXPECT_EQ(s, 8);
  EXPECT_EQ(e, ge->textEdit.length);
  EXPECT_EQ(grGetParaIndex(ge, &ge->textEdit, 0), 0);
  EXPECT_EQ(grGetParaIndex(ge, &ge->textEdit, 2), 1);
  terminateTextEdit(ge);
  const GroupData* g = geMembers(ge->paintList);
  EXPECT_EQ(tGetParaLevels(ge, g->members[g->count - 1], 1), 2);
}

// --- Starting and ending -----------------------------------------------------------

TEST_F(TextEdit, AnEmptyClickedTextGoesAwayAndATypedOneStays) {
  const int before = paintCount();
  thing* t = editBox();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(initTextEdit(ge, 9000, 9000), t);  // a second start changes nothing
  EXPECT_EQ(terminateTextEdit(ge), nullptr);
  EXPECT_EQ(paintCount(), before);
  EXPECT_EQ(ge->activeText, nullptr);
  editBox();
  type("hi");
  thing* kept = terminateTextEdit(ge);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(paintCount(), before + 1);
  EXPECT_TRUE(kept->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->pendingTextAttrs, nullptr);
  EXPECT_EQ(ge->textEdit.length, 0);
}

// Typed at any zoom and scroll, a text is saved where it was clicked and its cursor
// stands where it stands at 100 %.
TEST_F(TextEdit, TypingAtAZoomPlacesTheTextAndCursorAsAtFullSize) {
  struct View {
    int32_t zoom, viewX, viewY, scrollX, scrollY;
  };
  struct Typed {
    Extent extent;
    int32_t cursorX, cursorY;
    Point device;  // where the engine puts the cursor in the window
  };
  auto typeAt = [&](const View& v) {
    ge->zoomX = ge->zoomY = v.zoom;
    ge->viewX = v.viewX, ge->viewY = v.viewY;
    ge->scrollPosX = v.scrollX, ge->scrollPosY = v.scrollY;
    ge->tool = 1;
    ge->dragStart = ge->dragPoint = {7000, 6000};
    initTextEdit(ge, 7000, 6000);
    type("Hello");
    Typed out{{}, ge->textCursor[0], ge->textCursor[1], {}};
    pointAtIndex(&ge->textEdit, ge->textEdit.length, &out.device);
    thing* t = terminateTextEdit(ge);
    if (t) out.extent = t->extent;
    if (t) removeFromPaintList(ge, objIndex(ge, t));
    return out;
  };
  const Typed full = typeAt({1000, 0, 0, 0, 0});
  ASSERT_GT(full.extent.right, full.extent.left);
  ASSERT_GT(full.cursorX, 7000);
  const View views[] = {{2000, 0, 0, 0, 0}, {2000, 3000, 2500, 0, 0}, {2000, 3000, 2500, 1500, 900}, {500, 1000, 0, 400, 0}};
  for (const View& v : views) {
    const Typed z = typeAt(v);
    const std::string at = std::to_string(v.zoom) + " at " + std::to_string(v.viewX) + "," + std::to_string(v.scrollX);
    EXPECT_NEAR(z.extent.left, full.extent.left, 2) << at;
    EXPECT_NEAR(z.extent.top, full.extent.top, 2) << at;
    EXPECT_NEAR(z.extent.right, full.extent.right, 40) << at;
    EXPECT_NEAR(z.extent.bottom, full.extent.bottom, 40) << at;
    EXPECT_NEAR(z.cursorX, full.cursorX, 40) << at;
    EXPECT_NEAR(z.cursorY, full.cursorY, 40) << at;
    // On the screen the text stands where the view puts its place, whatever the scroll.
    EXPECT_NEAR(z.device.x, (int64_t(full.device.x) - v.viewX) * v.zoom / 1000, 80) << at;
    EXPECT_NEAR(z.device.y, (int64_t(full.device.y) - v.viewY) * v.zoom / 1000, 80) << at;
  }
}

// A press in the text being edited puts the cursor there, a drag selects from it and
// a double click takes the word.
TEST_F(TextEdit, PressingInTheEditedTextPlacesTheCursorAndDragSelects) {
  ge->zoomX = ge->zoomY = 2000;
  ge->viewX = ge->viewY = 2000;
  ASSERT_NE(editBox(), nullptr);
  type("Hello world");
  auto at = [&](int index) {
    Point p{};
    geGetCursorPos(ge, &ge->textEdit, index, &p);
    // Half a line up: the point stands inside the line, not on its base.
    return Point{p.x + 1, p.y - 40};
  };
  const Point start = at(1), five = at(5), word = at(8);
  ge->dragPoint = start;
  shapeTextData(ge, 1);
  EXPECT_EQ(ge->textCursor[2], 1);
  EXPECT_EQ(ge->textCursor[3], 1);
  ge->dragPoint = five;
  shapeTextData(ge, 2);
  shapeTextData(ge, 0);
  EXPECT_EQ(ge->textCursor[2], 5);
  EXPECT_EQ(ge->textCursor[3], 1);
  ge->ev.clicks = 1;
  ge->dragPoint = word;
  shapeTextData(ge, 1);
  ge->ev.clicks = 0;
  EXPECT_EQ(std::min(ge->textCursor[2], ge->textCursor[3]), 6);
  EXPECT_EQ(std::max(ge->textCursor[2], ge->textCursor[3]), 11);
  // Typing replaces the selection.
  type("there");
  EXPECT_EQ(chars(), "Hello there");
}

// A triple click takes the line without its break; a double click on a blank between
// words only places the cursor.
TEST_F(TextEdit, TripleClicksTakeTheLineAndBlanksNoWord) {
  ASSERT_NE(editBox(), nullptr);
  type("Hello  world\nnext line");
  auto at = [&](int index) {
    Point p{};
    geGetCursorPos(ge, &ge->textEdit, index, &p);
    return Point{p.x + 1, p.y - 40};
  };
  const struct {
    uint8_t clicks;
    int index, low, high;
  } cases[] = {{2, 8, 0, 12}, {2, 15, 13, 22}, {1, 9, 7, 12}, {1, 6, 6, 6}};
  for (const auto& c : cases) {
    ge->ev.clicks = c.clicks;
    ge->dragPoint = at(c.index);
    shapeTextData(ge, 1);
    ge->ev.clicks = 0;
    EXPECT_EQ(std::min(ge->textCursor[2], ge->textCursor[3]), c.low) << int(c.clicks) << " at " << c.index;
    EXPECT_EQ(std::max(ge->textCursor[2], ge->textCursor[3]), c.high) << int(c.clicks) << " at " << c.index;
  }
}

TEST_F(TextEdit, AnEmptiedBoundedBoxSurvives) {
  const int32_t r[4] = {3000, 3000, 1000, 1000};  // dragged from bottom-right
  createNewTxtbox(ge, 13, r);
  thing* t = ge->activeText;
  ASSERT_NE(t, nullptr);
  ge->activeText = nullptr;
  tAddToPaintList(ge, t, -1, 0);
  ASSERT_EQ(textEditThing(ge, t, 0, 0, 0), t);
  ASSERT_EQ(t->npaths, 1);
  EXPECT_EQ(t->paths[0].pts[0].x, 1000);
  EXPECT_EQ(t->paths[0].pts[2].x, 3000);
  EXPECT_EQ(t->paths[0].pts[2].y, 3000);
  EXPECT_EQ(terminateTextEdit(ge), t);
}

TEST_F(TextEdit, EndingAPlaceholdersTextSelectsThePlaceholder) {
  thing* text = editPlaceholder(1);
  ASSERT_NE(text, nullptr);
  const GroupData* g = geMembers(ge->paintList);
  thing* holder = g->members[g->count - 1];
  type("Title");
  EXPECT_EQ(terminateTextEdit(ge), text);
  EXPECT_TRUE(holder->flags[0] & F0_SELECTED);
  EXPECT_FALSE(text->flags[0] & F0_SELECTED);
}

// --- Cursor ---------------------------------------------------------------------------

TEST_F(TextEdit, TheCursorStepsOverABreakAndItsTabs) {
  ASSERT_NE(editPlaceholder(2), nullptr);
  type("x\n\t\tT");
  geSetCursorPos(ge, 4, 4);
  geMoveTextCursor(ge, 1);
  EXPECT_EQ(ge->textCursor[2], 1);
  geMoveTextCursor(ge, 3);
  EXPECT_EQ(ge->textCursor[2], 4);
  geSetCursorPos(ge, 0, 0);
  EXPECT_EQ(geMoveTextCursor(ge, 1), 1);  // no move at the start, still an answer
  EXPECT_EQ(ge->textCursor[2], 0);
  geTextJump(ge, 7);
  EXPECT_EQ(ge->textCursor[2], 1);
  geSelectChars(ge, 2, 100);
  EXPECT_EQ(ge->textCursor[3], 5);  // a selection past the end stops there
  terminateTextEdit(ge);
  EXPECT_EQ(geMoveTextCursor(ge, 1), 0);
}

TEST_F(TextEdit, ACursorBelowTheWindowScrollsByHalves) {
  thing* t = editBox();
  ASSERT_NE(t, nullptr);
  ge->zoomX = ge->zoomY = 1000;
  ge->viewX = ge->viewY = 0;
  ge->winRect[0] = ge->winRect[1] = 0, ge->winRect[2] = ge->winRect[3] = 4000;
  struct {
    int32_t y, dy;
  } const cases[] = {{2000, 0}, {4500, -2000}, {9000, -6000}, {-100, 2000}};
  for (const auto& c : cases) {
    ge->textCursor[0] = 100, ge->textCursor[1] = c.y;
    int32_t dx = 1, dy = 1;
    grGetTextScroll(ge, t, &dx, &dy);
    EXPECT_EQ(dx, 0) << c.y;
    EXPECT_EQ(dy, c.dy) << c.y;
  }
}

// --- Attributes -------------------------------------------------------------------------

TEST_F(TextEdit, AttributesReadBackFromTheRuns) {
  ASSERT_NE(editBox(), nullptr);
  type("abcd");
  ThingAttr big{};
  taSet(big, TA_SIZE, 240000);
  geSetCharAttr(ge, &ge->textEdit, 2, 4, &big);
  ThingAttr a{};
  for (int w : {TA_FONT, TA_SIZE, TA_BOLD, TA_ITALICS}) taSet(a, w, 0);
  geGetCharAttr(ge, &ge->textEdit, 0, 4, &a);
  EXPECT_FALSE(taIsSet(a, TA_SIZE));
  for (int w : {TA_FONT, TA_BOLD, TA_ITALICS}) EXPECT_TRUE(taIsSet(a, w)) << w;
  // A run without a bullet reads the bullet defaults.
  EXPECT_EQ(attrAt(0, TA_PARA0 + 4), 1000);
  EXPECT_EQ(attrAt(0, TA_PARA0 + 5), 1);
  EXPECT_EQ(attrAt(0, TA_PARA0 + 7), 'o');
  ThingAttr indents{};
  taSet(indents, TA_PARA0 + 1, 500);
  taSet(indents, TA_PARA0, -200);
  geSetParaAttr(ge, &ge->textEdit, 0, 4, &indents, 0);
  TextAttr* runs = nullptr;
  int n = 0;
  getTextAttrs(&ge->textEdit, 0, 1, &runs, &n);
  ASSERT_GE(n, 1);
  ASSERT_NE(runs[0].indent, nullptr);
  EXPECT_EQ(runs[0].indent->firstIndent, 300);
  freeTextAttrs(runs, n);
  EXPECT_EQ(attrAt(1, TA_PARA0), -200);
  // A point size with the line-height flag never makes the line lower than its
  // largest run needs.
  ThingAttr small{};
  taSet(small, TA_SIZE, 60000);
  geSetParaAttr(ge, &ge->textEdit, 0, 1, &small, 1);
  EXPECT_EQ(small.w[TA_VSPACE2], sizeToLineHeight(240000));
}

// An indent marker dragged on the ruler sets that indent of the cursor's paragraph,
// snapped to the grid; the first line keeps its place when the left indent moves.
TEST_F(TextEdit, RulerIndentDragsSetTheParagraphsIndents) {
  ASSERT_NE(editBox(), nullptr);
  type("ab\ncd");
  ge->cvt.gridSpacing = 250;
  const int left = ge->activeText->extent.left;
  // A document x to the work area's pixel (75 pixels an inch at zoom 1000), and the
  // pixel back to the grid tick the ruler's drag takes (thousandths rounded up).
  auto pixel = [&](int x) { return int((int64_t(x) - ge->viewX) * 3 / 40); };
  auto tick = [&](int px) { return geFindMilPosTick(ge, int(ge->viewX + (int64_t(px) * 40000 + 2999) / 3000)); };
  auto indents = [&](int at) {
    TextAttr* runs = nullptr;
    int n = 0;
    getTextAttrs(&ge->textEdit, at, 1, &runs, &n);
    const Indent in = n > 0 && runs[0].indent ? *runs[0].indent : Indent{};
    freeTextAttrs(runs, n);
    return in;
  };
  geSetCursorPos(ge, 4, 4);  // in "cd"
  const int firstBefore = indents(4).firstIndent;
  geRulerIndentsCB(nullptr, 1, pixel(left + 510), ge);
  EXPECT_EQ(indents(4).leftIndent, tick(pixel(left + 510)) - left);
  EXPECT_NE(indents(4).leftIndent, 0);
  EXPECT_EQ(indents(4).firstIndent, firstBefore) << "the first line stays";
  EXPECT_EQ(indents(0).leftIndent, 0) << "another paragraph keeps its indent";
  geRulerIndentsCB(nullptr, 0, pixel(left + 1000), ge);
  EXPECT_EQ(indents(4).firstIndent, tick(pixel(left + 1000)) - left);
  // The right one from the box's right edge as it stands now (a box without a set
  // width follows its text).
  const int edge = ge->activeText->extent.right;
  geRulerIndentsCB(nullptr, 2, pixel(edge - 740), ge);
  EXPECT_EQ(indents(4).rightIndent, edge - tick(pixel(edge - 740)));
  // Another kind changes nothing.
  const Indent kept = indents(4);
  geRulerIndentsCB(nullptr, 3, pixel(left), ge);
  EXPECT_EQ(indents(4).leftIndent, kept.leftIndent);
  EXPECT_EQ(indents(4).rightIndent, kept.rightIndent);
}

// --- Text boxes -----------------------------------------------------------------------

// The turn of each character of a text box.
std::vector<int32_t> charAngles(GE* ge, thing* box) {
  std::vector<int32_t> out;
  ge->dragStart = ge->dragPoint = {box->extent.left, box->extent.top};
  Kvtext k;
  tInitTextEdit(ge, box, &k, 0, 0);
  for (int i = 0; i < k.length; i++) {
    TextAttr a{};
    kvtAttAtPos(&k, &a, i);
    out.push_back(a.angle);
    freeTextAttr(&a);
  }
  dkvtext(&k);
  return out;
}

// A free text set along a path: its characters turn with the path where each stands
// and its origin goes onto the path's first point.
TEST_F(TextEdit, TextFitsAlongAPath) {
  // Right for 200 units, then straight down.
  Point corner[3] = {{20000, 20000}, {20200, 20000}, {20200, 30000}};
  const path along{3, 0, corner, nullptr};
  thing* box = chartthings::textBoxAt(ge, "abcdefgh", ge->curAttr, chartthings::kUnwrapped, 1000, 1000);
  ASSERT_NE(box, nullptr);
  tAddToPaintList(ge, box, -1, 0);
  fit_text_to_path(ge, box, &along);
  const std::vector<int32_t> a = charAngles(ge, box);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a.front(), 0) << "along the first side";
  EXPECT_EQ(a.back(), 2700000) << "down the second: a quarter turn the other way";
  const auto* d = static_cast<const TextboxData*>(box->data);
  EXPECT_NEAR(box->extent.left + d->textOffsetX, 20000, 2);
  EXPECT_NEAR(box->extent.top + d->textOffsetY, 20000, 2);
}

// The macro takes the two marked things: the free text goes along the other's path in
// one undo step; with a third marked nothing changes.
TEST_F(TextEdit, TheFitMacroSetsTheMarkedTextAlongTheMarkedPath) {
  thing* box = chartthings::textBoxAt(ge, "abcdefgh", ge->curAttr, chartthings::kUnwrapped, 1000, 1000);
  ASSERT_NE(box, nullptr);
  tAddToPaintList(ge, box, -1, 0);
  thing* line = makeThing(ge, POLYLINE, &ge->curAttr);
  line->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, 3 * sizeof(Point)));
  pts[0] = {20000, 20000}, pts[1] = {20200, 20000}, pts[2] = {20200, 30000};
  line->paths[0] = {3, 0, pts, nullptr};
  line->npaths = 1;
  calcExtents(ge, line);
  tAddToPaintList(ge, line, -1, 0);
  thing* other = makeThing(ge, POLYLINE, &ge->curAttr);
  other->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* two = static_cast<Point*>(gloc(ge, 2 * sizeof(Point)));
  two[0] = {0, 0}, two[1] = {500, 500};
  other->paths[0] = {2, 0, two, nullptr};
  other->npaths = 1;
  calcExtents(ge, other);
  tAddToPaintList(ge, other, -1, 0);
  const std::vector<int32_t> before = charAngles(ge, box);
  for (thing* t : {box, line, other}) t->flags[0] |= F0_SELECTED;
  ge->markCount = 3;
  KelData result = KV_NULL;
  EXPECT_EQ(grFitTextToPath(ge, KV_NULL, &result), nullptr);
  EXPECT_EQ(charAngles(ge, box), before) << "three marked";
  other->flags[0] &= uint8_t(~F0_SELECTED);
  ge->markCount = 2;
  EXPECT_EQ(grFitTextToPath(ge, KV_NULL, &result), nullptr);
  GroupData* g = geMembers(ge->paintList);
  ASSERT_EQ(g->members[0]->kind, TEXTBOX);
  EXPECT_EQ(charAngles(ge, g->members[0]).back(), 2700000);
  undoLast(ge);
  EXPECT_EQ(charAngles(ge, geMembers(ge->paintList)->members[0]), before);
}

// A shape's text is placed in its text rectangle by its own laid-out size: centred
// halfway between the top-left and the bottom-right placements.
TEST_F(TextEdit, AShapesTextIsPlacedByItsLaidOutSize) {
  thing* shape = makeThing(ge, RECTANGLE, &ge->curAttr);
  shape->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  const Point corners[5] = {{10000, 10000}, {20000, 10000}, {20000, 16000}, {10000, 16000}, {10000, 10000}};
  std::memcpy(pts, corners, sizeof corners);
  shape->paths[0] = {5, 0, pts, nullptr};
  shape->npaths = 1;
  calcExtents(ge, shape);
  tAddToPaintList(ge, shape, -1, 0);
  thing* box = chartthings::textBoxAt(ge, "abc", ge->curAttr, chartthings::kUnwrapped, 0, 0);
  ASSERT_NE(box, nullptr);
  static_cast<RectData*>(shape->data)->textBox = box;
  auto place = [&](int vertical, int justify) {
    static_cast<TextboxData*>(box->data)->vertPlacement = vertical;
    box->attr.w[TA_HOR_JUST] = justify;
    modify_text_extent_from_parent(ge, shape, box);
    return Point{box->extent.left, box->extent.top};
  };
  const Point first = place(0, 0), middle = place(1, 1), last = place(2, 2);
  EXPECT_GT(last.x, first.x + 5000) << "three letters are narrower than the shape";
  EXPECT_GT(last.y, first.y + 3000);
  EXPECT_NEAR(middle.x - first.x, (last.x - first.x) / 2, 1);
  EXPECT_NEAR(middle.y - first.y, (last.y - first.y) / 2, 1);
}

TEST_F(TextEdit, TextBoxesArePickedWithinFiftyUnits) {
  thing* box = chartthings::textBoxAt(ge, "pick", ge->curAttr, chartthings::kUnwrapped, 1000, 1000);
  ASSERT_NE(box, nullptr);
  const Extent e = box->extent;
  EXPECT_EQ(tTextAtPos(ge, {e.right + 50, e.top}, box), 1);
  EXPECT_EQ(tTextAtPos(ge, {e.right + 51, e.top}, box), 0);
  EXPECT_EQ(tTextAtPos(ge, {e.left - 50, e.bottom + 50}, box), 1);
  EXPECT_EQ(tTextAtPos(ge, {e.left, e.top - 51}, box), 0);
  tAddToPaintList(ge, box, -1, 0);
  ge->tool = 13;  // the text-box tool takes only bounded boxes
  EXPECT_EQ(atText(ge, {e.left, e.top}), nullptr);
  ge->tool = 1;
  EXPECT_EQ(atText(ge, {e.left, e.top}), box);
}

TEST_F(TextEdit, AGalleyIsAsWideAsItsWidestLine) {
  thing* g = tCreateTextGalley(ge, "a galley of several words", &ge->curAttr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(tCreateTextGalley(ge, "", &ge->curAttr), nullptr);
  Kvtext text{};
  tInitTextEdit(ge, g, &text, 0, 0);
  if (char* err = constructForPrint(&text)) freeErrString(err);
  int ws = 0, we = 0, ls = 0, le = 0;
  getWordIndices(&text, 0, &ws, &we, &ls, &le);
  EXPECT_EQ(le, text.length - 1);  // one line
  EXPECT_GE(static_cast<TextboxData*>(g->data)->fieldWidth, geGetTextWid(ge, &text, nullptr));
  dkvtext(&text);
  disposeThing(ge, g, 1);
  thing* fixed = tCreateTextbox(ge, 0, 0, 500, 0, "one two three four", &ge->curAttr);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(static_cast<TextboxData*>(fixed->data)->fieldWidth, 500);
  EXPECT_TRUE(fixed->flags[3] & F3_TEXT_LAID_OUT);
  disposeThing(ge, fixed, 1);
}

TEST_F(TextEdit, TheLimitDecidesTheLines) {
  thing* box = chartthings::textBox(ge, "one two three four five six", ge->curAttr, chartthings::kUnwrapped);
  ASSERT_NE(box, nullptr);
  auto height = [](const thing* t) { return t->extent.bottom - t->extent.top; };
  const int oneLine = height(box);
  const int width = box->extent.right - box->extent.left;
  tRemeasureTextbox(ge, 0, 0, 0, width / 3, box);
  EXPECT_EQ(static_cast<const TextboxData*>(box->data)->fieldWidth, width / 3);
  EXPECT_GT(height(box), oneLine);
  tRemeasureTextbox(ge, 0, 0, 0, chartthings::kUnwrapped, box);
  EXPECT_EQ(height(box), oneLine);
  tRemeasureTextbox(ge, 0, 0, 0, 10, nullptr);
  disposeThing(ge, box, 1);
}

TEST_F(TextEdit, TextIsErasedInTheSchemesBackgroundColour) {
  int colour = -1;
  EXPECT_EQ(grGetTextEraseColor(ge, nullptr, &colour), 0);  // a drawing has no scheme
  EXPECT_EQ(colour, 0);
  ge->docKind = 2;
  ge->presView = 1;
  ColorScheme& s = ge->tmpl->masters[0].scheme;
  s.colors[19] = 5, s.colors[18] = 1001, s.colors[21] = 7;  // a filled background
  EXPECT_EQ(grGetTextEraseColor(ge, nullptr, &colour), 1);
  EXPECT_EQ(colour, 7);
  ge->tmpl->masters[0].pageFlags |= 0x02;  // the master shows no background
  EXPECT_EQ(grGetTextEraseColor(ge, nullptr, &colour), 0);
  ge->tmpl->masters[0].pageFlags &= ~0x02u;
  s.colors[19] = 0, s.colors[18] = 0;  // an empty background
  EXPECT_EQ(grGetTextEraseColor(ge, nullptr, &colour), 0);
  ge->presView = 3;  // the slide sorter erases nothing
  s.colors[19] = 5;
  EXPECT_EQ(grGetTextEraseColor(ge, nullptr, &colour), 0);
  ge->docKind = 0, ge->presView = 0;
}

// --- Tools --------------------------------------------------------------------------------

TEST_F(TextEdit, TextBoxesNeedMoreThanAHundredUnitsEachWay) {
  const int32_t small[4] = {0, 0, 100, 500}, enough[4] = {0, 0, 101, 101};
  EXPECT_EQ(enough_for_textbox(ge, small), 0);
  EXPECT_EQ(enough_for_textbox(ge, enough), 1);
}

TEST_F(TextEdit, ZoomStaysWithinItsLimits) {
  ge->winRect[0] = ge->winRect[1] = 0, ge->winRect[2] = 8000, ge->winRect[3] = 6000;
  ge->zoomX = ge->zoomY = 1000;
  ge->visibleW = 8000, ge->visibleH = 6000;
  // A quarter of the view's width, near the document's far edge.
  ge->dragStart = {126000, 126000};
  ge->dragPoint = {128000, 127500};
  ge->ev.pointer |= kGePtrMoved;
  doZoom(ge, 0);
  EXPECT_EQ(ge->zoomX, 4000);
  EXPECT_LE(ge->viewX + 8000 * 1000 / 1000, 128000);
  EXPECT_EQ(ge->viewX, 128000 - 8000);
  // However small the rectangle, the zoom goes no further than 10000.
  ge->dragStart = {100, 100};
  ge->dragPoint = {101, 101};
  doZoom(ge, 0);
  EXPECT_EQ(ge->zoomX, 10000);
  ge->ev.pointer &= uint8_t(~kGePtrMoved);
  ge->zoomX = ge->zoomY = 150;
  doZoom(ge, 0);
  EXPECT_EQ(ge->zoomX, 100);
  doZoom(ge, 0);
  EXPECT_EQ(ge->zoomX, 100);
  EXPECT_EQ(ge->tool, 0);
}

}  // namespace

namespace {

// The look of each character of a build step's record: o as the box, d dimmed, - unseen.
std::string looks(GE* ge, Kvtext* text, uint32_t box, uint32_t dim) {
  std::string out;
  for (int i = 0; i < text->length; i++) {
    if (text->chars[i] == 10) continue;
    TextAttr a{};
    kvtAttAtPos(text, &a, i);
    out += a.textColor == box ? 'o' : a.textColor == dim ? 'd' : '-';
    freeTextAttr(&a);
  }
  (void)ge;
  return out;
}

}  // namespace

TEST_F(TextEdit, BuildStepsShowTheCurrentStepDimTheShownAndHideTheRest) {
  ThingAttr attr = ge->curAttr;
  taSet(attr, TA_FILL_FG, 1);
  taSet(attr, TA_FILL_TYPE, 5);
  taSet(attr, TA_FILL_PAT, 1000);
  thing* box = tCreateTextbox(ge, 0, 0, 5000, 0, "ab\ncd\nef", &attr);
  ASSERT_NE(box, nullptr);
  const uint32_t plain = packedCMYK(ge, 1, 0), dim = packedCMYK(ge, 5, 0);
  ASSERT_NE(plain, dim);
  struct Case {
    const char* what;
    uint32_t flags;
    int step;
    bool alone;  // tDrawBuildText3
    const char* want;
  } const cases[] = {
      {"forward, step 1: nothing dimmed, all unseen", 0, 1, false, "------"},
      {"forward, step 2 dimmed in a colour", 2u << 1, 2, false, "dd----"},
      {"forward, step 2 without dimming", 0, 2, false, "oo----"},
      {"forward, step 3 hiding what was shown", 1u << 1, 3, false, "------"},
      {"reverse, step 1 is the last paragraph", kBuildReverse, 1, false, "----oo"},
      {"the current step alone", 0, 2, true, "--oo--"},
      {"beyond the steps nothing shows", 0, 5, true, "------"},
  };
  const int colours = ge->cmaps[0].count;
  for (const Case& c : cases) {
    BuildInfo b{};
    b.flags = c.flags;
    b.words[kBuildDimColourWord] = 5;
    b.words[kBuildLevelWord] = 1;  // every paragraph of the first level is a step
    Kvtext* text = c.alone ? tDrawBuildText3(ge, box, &b, c.step) : tDrawBuildText(ge, box, &b, c.step);
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(looks(ge, text, plain, dim), c.want) << c.what;
    dkvtext(text);
    gfree(ge, text);
    EXPECT_EQ(ge->cmaps[0].count, colours) << "the transparent colour goes again";
  }
  disposeThing(ge, box, 1);
}
