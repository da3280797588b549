// Attribute records through their macro arrays (and KEL data text), the current
// attributes read and applied, and the key functions of text editing and the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "gedoc.h"
#include "gemarks.h"
#include "geshell.h"
#include "getextedit.h"
#include "grattr.h"
#include "grattrkel.h"
#include "grkeys.h"
#include "grmacro.h"
#include "kvdatafile.h"
#include "kvvalue.h"
#include "toolsfixture.h"

namespace {

class MacroText : public ToolsTest {
 protected:
  KelData owned(KelData v) {
    values.push_back(v);
    return v;
  }
  void TearDown() override {
    for (KelData v : values) KvFreeData(v);
    ToolsTest::TearDown();
  }
  KelData ints(std::initializer_list<int> v) {
    KelData a = KvMakeArray(int(v.size()));
    int i = 0;
    for (int x : v) a = KvAddIntToArray(a, i++, x);
    return owned(a);
  }
  KelData numbers(std::initializer_list<double> v) {
    KelData a = KvMakeArray(int(v.size()));
    int i = 0;
    for (double x : v) a = KvAddFloatToArray(a, i++, x);
    return owned(a);
  }
  KelData call(char* (*fn)(GE*, KelData, KelData*), KelData args) {
    KelData result = KV_NULL;
    EXPECT_EQ(fn(ge, args, &result), nullptr);
    return owned(result);
  }
  std::vector<KelData> values;
};

// The whole record through its array, written as KEL data text and read back.
TEST_F(MacroText, TheWholeRecordRoundTripsThroughDataText) {
  ThingAttr r{};
  GetAttrsForKel(ge, &r);
  taSet(r, TA_SIZE, 120000);
  taSet(r, TA_BOLD, 1);
  taSet(r, TA_FILL_TYPE, 5), taSet(r, TA_FILL_PAT, 125);
  taSet(r, TA_THICKNESS, 1);
  taSet(r, TA_PARA0 + 4, 13);
  KelData a = KV_NULL;
  createKELAttribute(ge, &r, &a);
  char* text = nullptr;
  int length = 0;
  KelWriteDataToBuf(a, &text, &length);
  ASSERT_NE(text, nullptr);
  const std::string written(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(a);
  std::string copy = written;
  KelData back = owned(KvReadKelDatumFromBuf(copy.data()));
  ASSERT_TRUE(KvIsArray(back));
  ThingAttr in{};
  extractAttributeFromKELArray(ge, &in, back);
  for (int w : {int(TA_SIZE), int(TA_BOLD), int(TA_FILL_TYPE), int(TA_FILL_PAT), int(TA_THICKNESS), TA_PARA0 + 4,
                int(TA_FONT), int(TA_L_SPACE)}) {
    EXPECT_TRUE(taIsSet(in, w)) << w;
    EXPECT_EQ(in.w[w], r.w[w]) << w;
  }
  // With nothing marked and no text edited the vertical alignment reads as -1.
  const KelData field = KvArrayElement(back, 4);
  EXPECT_EQ(KvIntFromArray(field, 1), -1);
}

TEST_F(MacroText, GroupArraysFollowTheirRules) {
  auto fillType = [&](const char* text) {
    ThingAttr r{};
    KelData a = owned(KvMakeArray(5));
    a = KvWriteArray(a, 0, KvMakeStrData(int(std::strlen(text)), text));
    values.back() = a;
    extractFillAttrFromKELArray(ge, &r, a, 1);
    return taIsSet(r, TA_FILL_TYPE) ? r.w[TA_FILL_TYPE] * 10000 + r.w[TA_FILL_PAT] : -1;
  };
  char made[64];
  std::snprintf(made, sizeof made, "percentage %3d.%1d%%", 12, 5);
  EXPECT_EQ(fillType(made), 5 * 10000 + 125);
  std::snprintf(made, sizeof made, "percentage %3d.%1d%%", 100, 1);
  EXPECT_EQ(fillType(made), -1);
  EXPECT_EQ(fillType("built-in 26"), -1);
  EXPECT_EQ(fillType("built-in 3"), 3);
  EXPECT_EQ(fillType("radial gradient"), 3 * 10000);
  // Kind 5, value 125 back out.
  ThingAttr pct{};
  taSet(pct, TA_FILL_TYPE, 5), taSet(pct, TA_FILL_PAT, 125);
  KelData out = KV_NULL;
  createKELFillAttribute(ge, &pct, &out, 1);
  owned(out);
  EXPECT_STREQ(KvStrPtrFromArray(out, 0), "percentage  12.5%");
  // Weight -3 stores the hairline, given back as -1.0.
  ThingAttr line{};
  extractLinestyleAttrFromKELArray(ge, &line, numbers({0, -3}));
  EXPECT_EQ(line.w[TA_THICKNESS], 1);
  createKELLinestyleAttribute(ge, &line, &out);
  owned(out);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(out, 1), -1.0);
  // Bullet scale 1.25 stores 13 and reads 1.3.
  ThingAttr para{};
  KelData p = owned(KvMakeArray(11));
  p = KvAddFloatToArray(p, 4, 1.25);
  values.back() = p;
  extractTextParaAttrFromKELArray(ge, &para, p);
  EXPECT_EQ(para.w[TA_PARA0 + 4], 13);
  createKELTextParaAttribute(ge, &para, &out);
  owned(out);
  EXPECT_NEAR(KvFloatFromArray(out, 4), 1.3, 1e-9);
  // A shadow type that names none is "none"; the integer 7 changes nothing.
  ThingAttr shadow{};
  KelData s = owned(KvMakeArray(4));
  s = KvWriteArray(s, 0, KvMakeStrData(5, "cloud"));
  values.back() = s;
  extractShadowAttrFromKELArray(ge, &shadow, s);
  EXPECT_TRUE(taIsSet(shadow, TA_SHADOW_TYPE));
  EXPECT_EQ(shadow.w[TA_SHADOW_TYPE], 0);
  ThingAttr none{};
  extractShadowAttrFromKELArray(ge, &none, ints({7}));
  EXPECT_FALSE(taIsSet(none, TA_SHADOW_TYPE));
  // A field line space of 0 points is not taken.
  ThingAttr field{};
  extractTextFieldAttrFromKELArray(ge, &field, numbers({0, 0, 0}));
  EXPECT_FALSE(taIsSet(field, TA_L_SPACE));
}

TEST_F(MacroText, CopyComposeAndTheDocumentsSizes) {
  ThingAttr from{}, to{};
  taSet(from, TA_VER_JUST, 2);
  taSet(from, TA_SIZE, 5);
  copyAttribute(ge, &from, &to);
  EXPECT_FALSE(taIsSet(to, TA_VER_JUST));  // never copied
  EXPECT_TRUE(taIsSet(to, TA_SIZE));
  ThingAttr a{}, b{}, both{};
  taSet(a, TA_SIZE, 7), taSet(b, TA_SIZE, 7), taSet(a, TA_FONT, 1), taSet(b, TA_FONT, 2);
  composeAttribute(ge, &a, &b, &both);
  EXPECT_TRUE(taIsSet(both, TA_SIZE));
  EXPECT_FALSE(taIsSet(both, TA_FONT));
  // Twelve points with nothing marked: the document's spaces and margins follow.
  ThingAttr size{};
  taSet(size, TA_SIZE, 120000);
  SetAttrsForKel(ge, &size);
  const int32_t* w = ge->curAttr.w;
  EXPECT_EQ(w[TA_VSPACE2], 167);
  EXPECT_EQ(w[TA_L_SPACE], 167);
  EXPECT_EQ(w[TA_MARGIN0], 83);
  EXPECT_EQ(w[TA_MARGIN0 + 1], 83);
  EXPECT_EQ(w[TA_MARGIN0 + 2], 167);
  EXPECT_EQ(w[TA_MARGIN0 + 3], 41);
  // A group of marked things answers what they have in common.
  thing* r1 = onPage(box(RECTANGLE, 0, 0, 100, 100));
  thing* r2 = onPage(box(RECTANGLE, 200, 0, 300, 100));
  taSet(r1->attr, TA_FILL_FG, 3), taSet(r2->attr, TA_FILL_FG, 3);
  taSet(r1->attr, TA_FILL_BG, 4), taSet(r2->attr, TA_FILL_BG, 5);
  markPart(ge, r1, 1, 0);
  markPart(ge, r2, 1, 0);
  ThingAttr common{};
  GetAttrsForKel(ge, &common);
  EXPECT_TRUE(taIsSet(common, TA_FILL_FG));
  EXPECT_FALSE(taIsSet(common, TA_FILL_BG));
}

// Marked members of a plain group answer and take attributes alone; a unit answers
// for itself; the whole record reaches everything a thing holds.
TEST_F(MacroText, MarkedMembersAndWholeRecords) {
  thing* g = onPage(makeThing(ge, GROUP, &ge->curAttr));
  thing* a = box(RECTANGLE, 0, 0, 100, 100);
  thing* b = box(RECTANGLE, 200, 0, 300, 100);
  thing* c = box(RECTANGLE, 400, 0, 500, 100);
  for (thing* m : {a, b, c}) {
    made.erase(std::find(made.begin(), made.end(), m));
    tAddToGroup(ge, g, m, -1);
  }
  taSet(a->attr, TA_FILL_FG, 3), taSet(b->attr, TA_FILL_FG, 3), taSet(c->attr, TA_FILL_FG, 7);
  a->flags[0] |= F0_SELECTED, b->flags[0] |= F0_SELECTED;
  ThingAttr read{};
  std::memset(read.set, 0xFF, sizeof read.set);
  EXPECT_EQ(getCurrentChildAttribute(ge, g, &read), 2);
  ASSERT_TRUE(taIsSet(read, TA_FILL_FG));
  EXPECT_EQ(read.w[TA_FILL_FG], 3) << "the unmarked member is not asked";
  ThingAttr red{};
  taSet(red, TA_FILL_FG, 9);
  setCurrentAttribute(ge, g, &red);
  EXPECT_EQ(a->attr.w[TA_FILL_FG], 9);
  EXPECT_EQ(b->attr.w[TA_FILL_FG], 9);
  EXPECT_EQ(c->attr.w[TA_FILL_FG], 7);
  g->flags[1] |= F1_TOP_ATTR;  // a unit
  EXPECT_EQ(getCurrentChildAttribute(ge, g, &read), 0);
  EXPECT_EQ(getCurrentChildAttribute(ge, a, &read), 0);
  ThingAttr whole = ge->defAttr;
  whole.w[TA_FILL_FG] = 11;
  whole.w[TA_VER_JUST] = 2;  // travels with whole records only
  setAttributeOnThing(ge, g, &whole);
  for (thing* m : {g, a, b, c}) {
    EXPECT_EQ(m->attr.w[TA_FILL_FG], 11);
    EXPECT_EQ(m->attr.w[TA_VER_JUST], 2);
  }
}

// A master's title or body placeholder text becomes the presentation's text styles;
// a body needs five runs and takes every other one of nine.
TEST_F(MacroText, MasterPlaceholderTextSetsTheStyles) {
  ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
  std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
  auto placeholderWithRuns = [&](int kind, int runs) {
    thing* p = makeThing(ge, TEMPLATE, &ge->curAttr);
    gePlaceholder(p)->placeholderKind = kind;
    thing* text = makeThing(ge, TEXTBOX, &ge->curAttr);
    auto* d = static_cast<TextboxData*>(text->data);
    d->children = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(runs)));
    d->childCount = runs;
    for (int i = 0; i < runs; i++) {
      d->children[i] = makeThing(ge, TEXT, &ge->curAttr);
      d->children[i]->attr.w[TA_SIZE] = 100 + i;
    }
    gePlaceholder(p)->part = text;
    made.push_back(p);
    return p;
  };
  thing* title = placeholderWithRuns(8, 1);
  setCurrentTemplateAttr(ge, title, gePlaceholder(title)->part);
  EXPECT_EQ(ge->tmpl->titleAttr[1].w[TA_SIZE], 100);
  EXPECT_EQ(ge->tmpl->titleAttr[0].w[TA_SIZE], 100);
  thing* nine = placeholderWithRuns(9, 9);
  setCurrentTemplateAttr(ge, nine, gePlaceholder(nine)->part);
  for (int k = 0; k < 5; k++) EXPECT_EQ(ge->tmpl->slideAttr[1 + k].w[TA_SIZE], 100 + 2 * k) << k;
  EXPECT_EQ(ge->tmpl->slideAttr[0].w[TA_SIZE], 100);
  thing* four = placeholderWithRuns(11, 4);  // too few for the notes
  setCurrentTemplateAttr(ge, four, gePlaceholder(four)->part);
  EXPECT_EQ(ge->tmpl->notesAttr[1].w[TA_SIZE], 0);
  EXPECT_EQ(ge->tmpl->changeFlags[0] & 0x04, 0);
}

// A scheme through its array of colour names: 0 to 7, then 23, then 8 to 22; a name
// not in the colour map leaves its place alone.
TEST_F(MacroText, ColourSchemesThroughTheirArrays) {
  ASSERT_GE(ge->cmaps[0].count, 24);
  int32_t scheme[24], back[24];
  for (int i = 0; i < 24; i++) scheme[i] = i, back[i] = 0;
  KelData a = KV_NULL;
  createCShemeForKEL(ge, scheme, &a);
  owned(a);
  ASSERT_EQ(KvArraySize(a), 10);
  EXPECT_STREQ(KvStrPtrFromDataPtr(KvArrayElement(a, 8)), ge->cmaps[0].entries[23].name);
  ASSERT_EQ(KvArraySize(KvArrayElement(a, 9)), 15);
  KelData args = owned(KvWriteArray(KvMakeArray(1), 0, KvCopyData(a)));
  extractCSchemeFromKEL(ge, args, back);
  for (int i = 0; i < 24; i++) EXPECT_EQ(back[i], i) << i;
  KelData partial = KvMakeArray(2);
  partial = KvWriteArray(partial, 0, KvMakeStrData(7, "nothing"));
  const char* second = ge->cmaps[0].entries[5].name;
  partial = KvWriteArray(partial, 1, KvMakeStrData(int(std::strlen(second)), second));
  for (int i = 0; i < 24; i++) back[i] = -1;
  extractCSchemeFromKEL(ge, owned(KvWriteArray(KvMakeArray(1), 0, partial)), back);
  EXPECT_EQ(back[0], -1);
  EXPECT_EQ(back[1], 5);
  EXPECT_EQ(back[23], -1);
}

TEST_F(MacroText, BoldTwiceRestoresTheText) {
  ge->tool = 1;
  ge->dragStart = ge->dragPoint = {2000, 2000};
  ASSERT_NE(initTextEdit(ge, 2000, 2000), nullptr);
  call(grType, owned(KvWriteArray(KvMakeArray(1), 0, KvMakeStrData(4, "bold"))));
  ASSERT_EQ(ge->textEdit.length, 4);
  geSelectChars(ge, 0, 4);
  auto bold = [&](int i) {
    ThingAttr a{};
    taSet(a, TA_BOLD, 0);
    geGetCharAttr(ge, &ge->textEdit, i, i + 1, &a);
    return a.w[TA_BOLD];
  };
  flipTextAttribute(ge, 4);
  EXPECT_EQ(bold(0), 1);
  EXPECT_EQ(bold(3), 1);
  flipTextAttribute(ge, 4);
  EXPECT_EQ(bold(0), 0);
  terminateTextEdit(ge);
}

// --- Keys -----------------------------------------------------------------------------

TEST_F(MacroText, ArrowsMoveTheCursorOrNudgeTheMarkedThings) {
  thing* r = onPage(box(RECTANGLE, 1000, 1000, 1100, 1100));
  markPart(ge, r, 1, 0);
  call(grArrowKey, ints({0}));
  EXPECT_EQ(r->extent.top, 1010);
  call(grArrowKey, ints({1}));
  EXPECT_EQ(r->extent.left, 990);
  // With a text edited, the arrow moves its cursor and leaves the things.
  ge->tool = 1;
  ge->dragStart = ge->dragPoint = {5000, 5000};
  initTextEdit(ge, 5000, 5000);
  call(grType, owned(KvWriteArray(KvMakeArray(1), 0, KvMakeStrData(2, "ab"))));
  call(grArrowKey, ints({1}));
  EXPECT_EQ(ge->textCursor[2], 1);
  EXPECT_EQ(r->extent.left, 990);
  call(grDeleteTextKey, ints({4}));
  EXPECT_EQ(ge->textEdit.length, 1);
  call(grEscapeKey, KV_NULL);
  EXPECT_EQ(ge->activeText, nullptr);
}

TEST_F(MacroText, ScreenKeysZoomAndShrink) {
  windowOn(GeDevice{});  // the view moves only in a window
  // Key -1 moves nothing and only renews the window: the view the shell settles on.
  call(grScreenKey, ints({-1}));
  const Point v{ge->viewX, ge->viewY};
  call(grScreenKey, ints({-1}));
  EXPECT_EQ(ge->viewX, v.x);
  EXPECT_EQ(ge->viewY, v.y);
  // A page of one sheet at the view: the next sheet is nowhere.
  ge->printInfo.pageX = v.x, ge->printInfo.pageY = v.y;
  for (int32_t& m : ge->printInfo.margins) m = 0;
  ge->printInfo.pageWidth = ge->printInfo.paperWidth = 8500;
  ge->printInfo.pageHeight = ge->printInfo.paperHeight = 11000;
  call(grScreenKey, ints({6}));
  EXPECT_EQ(ge->viewX, v.x);
  EXPECT_EQ(ge->viewY, v.y);
  // Two rows of sheets: from the first row's last sheet to the second row's first.
  ge->printInfo.pageHeight = 22000;
  call(grScreenKey, ints({6}));
  EXPECT_EQ(ge->viewX, v.x);
  EXPECT_EQ(ge->viewY, v.y + 11000);
  call(grScreenKey, ints({3}));  // one window right, and back
  EXPECT_EQ(ge->viewX, v.x + 10000 - 1);
  call(grScreenKey, ints({1}));
  EXPECT_EQ(ge->viewX, v.x);
  call(grSetRez, numbers({50}));
  EXPECT_EQ(ge->zoomX, 500);
  EXPECT_EQ(ge->zoomY, 1000);
  call(grSetRez, numbers({5, 5}));
  EXPECT_EQ(ge->zoomX, 100);
  EXPECT_EQ(ge->zoomY, 100);
  ge->zoomX = ge->zoomY = 1000;
  thing* narrow = onPage(box(RECTANGLE, 0, 0, 8, 8));
  thing* wide = onPage(box(RECTANGLE, 1000, 1000, 1100, 1050));
  markPart(ge, narrow, 1, 0);
  markPart(ge, wide, 1, 0);
  call(grSmaller, KV_NULL);
  EXPECT_EQ(narrow->extent.right - narrow->extent.left, 8);
  EXPECT_EQ(wide->extent.right - wide->extent.left, 90);
  // Scaled about its centre, the height's half-unit ends round outward by one at most.
  EXPECT_NEAR(wide->extent.bottom - wide->extent.top, 45, 1);
}

TEST_F(MacroText, ScrollRequestsAndPaletteTools) {
  windowOn(GeDevice{});
  ge->scrollArea[0] = ge->scrollArea[1] = 0, ge->scrollArea[2] = ge->scrollArea[3] = 128000;
  ge->viewX = ge->scrollPosX = 3000;
  KelData result = KV_NULL;
  grClientScroll(ge, 7320, ints({500}), &result);
  EXPECT_EQ(ge->viewX, 500);
  const KelData bad = ints({99});  // no tool of that number
  const int before = ge->tool;
  KelData answer = call(grPaletteEvent, bad);
  ASSERT_TRUE(KvIsString(answer));
  EXPECT_STREQ(KvStrPtrFromDataPtr(answer), "Invalid Tool");
  EXPECT_EQ(ge->tool, before);
}

// A remote view's size in its pixels becomes the window's in dots; its exposure is
// drawn again and noted.
TEST_F(MacroText, RemoteViewSizeAndExposure) {
  windowOn(GeDevice{});
  call(grJvResize, ints({300, 150}));
  EXPECT_EQ(ge->winRect[2], 4000);
  EXPECT_EQ(ge->winRect[3], 2000);
  ge->shellFlags &= uint8_t(~kGeShellExposed);
  call(grJvExpose, ints({0, 0, 30, 30}));
  EXPECT_TRUE(ge->shellFlags & kGeShellExposed);
  EXPECT_EQ(ge->clipRectPtr ? ge->clipRectPtr[2] : ge->winRect[2], 4000) << "the clip is the window again";
}

}  // namespace

namespace {

TEST_F(MacroText, WordRangeOfTheSelection) {
  EXPECT_TRUE(KvIsNullWord(call(grGetTextWordRange, KV_NULL)));  // nothing edited
  ge->tool = 1;
  ge->dragStart = ge->dragPoint = {2000, 2000};
  ASSERT_NE(initTextEdit(ge, 2000, 2000), nullptr);
  call(grType, owned(KvWriteArray(KvMakeArray(1), 0, KvMakeStrData(13, "one two three"))));
  const struct {
    int first, count, start, length;
  } cases[] = {{5, 0, 5, 3},    // a cursor inside "two"
               {5, 5, 5, 9},    // from "two" into "three": to the end of "three"
               {0, 1, 1, 3}};   // the first character
  for (const auto& c : cases) {
    geSelectChars(ge, c.first, c.count);
    const KelData got = call(grGetTextWordRange, KV_NULL);
    ASSERT_TRUE(KvIsArray(got)) << c.first;
    EXPECT_EQ(KvIntFromArray(got, 0), c.start) << c.first << "," << c.count;
    EXPECT_EQ(KvIntFromArray(got, 1), c.length) << c.first << "," << c.count;
  }
  terminateTextEdit(ge);
}

TEST_F(MacroText, ZoomingThePageToTheWindowKeepsItFitted) {
  windowOn(GeDevice{});
  call(grSetRez, numbers({50}));
  ge->zoomToFit = 0;
  const int32_t before = ge->zoomX;
  call(grZoomPageToWindow, KV_NULL);
  EXPECT_NE(ge->zoomX, before);
  EXPECT_TRUE(ge->zoomToFit);
  // The zoom is the fitted one: fitting again changes nothing.
  const int32_t fitted = ge->zoomX;
  grZoomToFit(ge, 0, 0);
  EXPECT_EQ(ge->zoomX, fitted);
}

}  // namespace
