// The colour, colour-map, gradient, shape and pixel-editor functions of the macro
// surface on a window-less document, and the colour-index walks they end with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvt_text.h"
#include "colorvalid.h"
#include "gedraw.h"
#include "grargs.h"
#include "grpixed.h"
#include "gemarks.h"
#include "gesel.h"
#include "grmacro.h"
#include "kvvalue.h"
#include "pxstate.h"
#include "toolsfixture.h"

namespace {

KelData num(int v) { return KvMakeIntData(v); }
KelData text(const char* s) { return KvMakeStrData(-1, s); }

using ColourFunctions = ToolsTest;

// Runs a macro function; its error text (empty for none) and the result kept.
struct Call {
  std::string error;
  // The result belongs to the caller. run frees only the arguments, so a test that gets an array
  // back has to free it itself.
  KelData result = KV_NULL;
};
// The arguments are freed on success and on failure alike, so an argument array serves one call
// only and must not be touched afterwards.
Call run(GE* ge, GrMacroFn fn, KelData args) {
  Call c;
  if (char* e = fn(ge, args, &c.result)) {
    c.error = e;
    gfree(ge, e);
  }
  KvFreeData(args);
  return c;
}

// The four inks come first and the name is element 6, which makes seven elements. An array one
// shorter has no name and is treated differently when the map is set.
KelData colour(int c, int m, int y, int k, const char* name) {
  return arr({num(c), num(m), num(y), num(k), num(0), num(0), text(name)});
}

}  // namespace

TEST_F(ColourFunctions, DirectColourValues) {
  struct Case {
    std::vector<int> cmyks;
    // Below the top byte 0x80 come blue, green and red, with red lowest. Full cyan removes red, so
    // the low byte is 00 and the others are FF. Black at 100 on a scale of 100 clears all three.
    uint32_t want;
  } const cases[] = {
      {{0, 0, 0, 0, 255}, 0x80FFFFFFu},  // white
      {{255, 0, 0, 0, 255}, 0x80FFFF00u},  // no red
      {{0, 0, 0, 100, 100}, 0x80000000u},  // black
      {{0, 0, 0, 0}, 0x80FFFFFFu},       // no scale: 255ths
      {{0, 0, 0, 0, 0}, 0x80FFFFFFu},    // scale 0 likewise
  };
  for (const Case& c : cases) {
    // The array is exactly as long as the case, so in the four-number case the scale is truly
    // absent and not just zero.
    KelData a = KvMakeArray(int(c.cmyks.size()));
    for (size_t i = 0; i < c.cmyks.size(); i++) KvAddIntToArray(a, int(i), c.cmyks[i]);
    Call r = run(ge, grGetColorIndex, a);
    // The top bit of the value is set, so as a signed integer it is negative. The cast lets it be
    // compared with the unsigned constant.
    EXPECT_EQ(uint32_t(KvIntFromArray(r.result, 0)), c.want);
    KvFreeData(r.result);
  }
}

TEST_F(ColourFunctions, EditingAColourKeepsLowBytesAndItsNameWithoutOne) {
  cmap& map = ge->cmaps[0];
  ASSERT_GT(map.count, 3);
  // Copied as a string, because the edits below may replace the entry's name.
  const std::string old = map.entries[3].name;
  run(ge, grEditColor, arr({num(3), num(300), num(1), num(2), num(3)}));
  // Only the low byte of 300 is kept: 300 - 256 = 44.
  EXPECT_EQ(map.entries[3].cyan, 44);
  EXPECT_EQ(map.entries[3].name, old);
  // Element 6 makes the colour transparent and element 8 is the new name. The nulls only hold the
  // places between them.
  run(ge, grEditColor, arr({num(3), num(0), num(0), num(0), num(0), KV_NULL, num(1), KV_NULL, text("Mine")}));
  EXPECT_STREQ(map.entries[3].name, "Mine");
  EXPECT_TRUE(map.entries[3].key & kColorTransparent);
  // An index outside the map changes nothing.
  const int count = map.count;
  // Indexes count from zero, so count is the first one outside the map.
  run(ge, grEditColor, arr({num(count), num(1)}));
  run(ge, grDeleteColor, arr({num(count)}));
  EXPECT_EQ(map.count, count);
}

TEST_F(ColourFunctions, DeletingTheLastColourClampsTheReferencesBeyondIt) {
  cmap& map = ge->cmaps[0];
  while (map.count > 5) gDeleteColor(ge, &map, map.count - 1);
  ASSERT_EQ(map.count, 5);
  // One rectangle will refer to the colour about to be deleted and the other to one well inside
  // the map, so both the repair and the leaving alone can be seen.
  thing* a = onPage(box(RECTANGLE, 0, 0, 100, 100));
  thing* b = onPage(box(RECTANGLE, 0, 0, 100, 100));
  a->attr.w[TA_FILL_FG] = 4;
  b->attr.w[TA_FILL_FG] = 2;
  a->attr.w[kBulletColourWord] = 4;
  ge->curAttr.w[kBulletColourWord] = 4;
  run(ge, grDeleteColor, arr({num(4)}));
  EXPECT_EQ(map.count, 4);
  // Index 4 was the last of five colours. After the deletion the last is 3, and the reference is
  // moved down to it.
  EXPECT_EQ(a->attr.w[TA_FILL_FG], 3);
  EXPECT_EQ(b->attr.w[TA_FILL_FG], 2);
  EXPECT_EQ(a->attr.w[kBulletColourWord], 3);  // a thing's bullet colour is clamped,
  EXPECT_EQ(ge->curAttr.w[kBulletColourWord], 4);  // the current record's is not
}

TEST_F(ColourFunctions, RenumberingReachesHeadersAndFooters) {
  // The entry lives on the stack and is hooked into the document by hand, so it has to be unhooked
  // before the fixture takes the document down.
  HdrFtrEntry entry{};
  // The three slots refer to colours 1, 2 and 3.
  for (int k = 0; k < 3; k++) entry.slots[k].attr[2] = k + 1;
  ge->hdrFtr.pages[0].headers = &entry;
  ge->hdrFtr.pages[0].headerCount = 1;
  // The table is indexed by the old colour and holds the new one, so 1 becomes 0, 2 becomes 1 and
  // 3 becomes 2.
  const int32_t table[] = {0, 0, 1, 2, 4};
  compress_color_index(ge, table, 5);
  EXPECT_EQ(entry.slots[0].attr[2], 0);
  EXPECT_EQ(entry.slots[1].attr[2], 1);
  EXPECT_EQ(entry.slots[2].attr[2], 2);
  // The document must not be left with a pointer to a local variable, and the count has to agree
  // with the missing list.
  ge->hdrFtr.pages[0].headers = nullptr;
  ge->hdrFtr.pages[0].headerCount = 0;
}

TEST_F(ColourFunctions, SettingTheColourMap) {
  thing* t = onPage(box(RECTANGLE, 0, 0, 100, 100));
  // Colour 7 lies beyond the three-colour map set further down, so this reference will need
  // repair.
  t->attr.w[TA_LINE_FG] = 7;
  const int before = ge->cmaps[0].count;
  // A remap table of the wrong length is refused and the map kept.
  KelData table = KvMakeArray(before - 1);
  for (int i = 0; i < before - 1; i++) KvAddIntToArray(table, i, 0);
  Call bad = run(ge, grSetColorMap, arr({arr({colour(0, 0, 0, 0, "White")}), table}));
  EXPECT_EQ(bad.error, "Remap table does not match colormap.");
  // The length of the table is checked before anything is replaced, so a refusal leaves the old
  // map whole.
  EXPECT_EQ(ge->cmaps[0].count, before);
  // Two colours and no table: references beyond them are repaired; a colour array
  // of six elements is white.
  run(ge, grSetColorMap,
      arr({arr({colour(0, 0, 0, 0, "White"), colour(0, 0, 0, 255, "Black"),
                arr({num(9), num(9), num(9), num(9), num(0), num(0)})})}));
  ASSERT_EQ(ge->cmaps[0].count, 3);
  EXPECT_STREQ(ge->cmaps[0].entries[1].name, "Black");
  // The array of six has no name, and its nines are ignored as well: the entry still counts as a
  // colour, but it is plain white.
  EXPECT_STREQ(ge->cmaps[0].entries[2].name, "Default White");
  EXPECT_EQ(ge->cmaps[0].entries[2].cyan, 0);
  // The reference 7 is brought down to the last index of the new map, 2.
  EXPECT_EQ(t->attr.w[TA_LINE_FG], 2);
}

TEST_F(ColourFunctions, GradientNamesAndImageData) {
  // Twelve gradients, g0 to g11, are made first, so the name made up next has a number of two
  // digits to pad.
  for (int i = 0; i < 12; i++) run(ge, grCreateGradient, arr({text(std::string(1, 'g').append(std::to_string(i)).c_str())}));
  ASSERT_EQ(ge->gradCount, 12);
  run(ge, grCreateGradient, arr({text(""), text("radial")}));
  ASSERT_EQ(ge->gradCount, 13);
  // An empty name is replaced by one built from the number of gradients there already, padded to
  // three digits: 12 gives "grad012".
  EXPECT_STREQ(ge->grads[12].name, "grad012");
  EXPECT_EQ(ge->grads[12].kind, 1);
  run(ge, grCreateGradient, arr({text("g3"), num(7)}));  // a taken name adds nothing
  EXPECT_EQ(ge->gradCount, 13);
  run(ge, grCreateGradient, arr({text("seven"), num(7)}));
  // A kind given as a number is limited to 0..3, so 7 becomes 3 and -2 becomes 0. A kind given as
  // a text is looked up by name, as with "radial" above.
  EXPECT_EQ(ge->grads[13].kind, 3);
  run(ge, grCreateGradient, arr({text("minus"), num(-2)}));
  EXPECT_EQ(ge->grads[14].kind, 0);
  Call missing = run(ge, grChangeGradient, arr({num(99), arr({})}));
  EXPECT_EQ(missing.error, "Fill Not Found");
  // Image data must be exactly width x height x 4 bytes.
  const std::string sixteen(16, 'x'), fifteen(15, 'x');
  // Two by two pixels of four bytes each are 16 bytes, an exact fit. The next call is one byte
  // short.
  run(ge, grSetImageData, arr({num(2), num(2), KvMakeBinaryData(16, sixteen.data())}));
  EXPECT_EQ(ge->macroImageWidth, 2);
  ASSERT_NE(ge->macroImage, nullptr);
  run(ge, grSetImageData, arr({num(2), num(2), KvMakeBinaryData(15, fifteen.data())}));
  // The refused data do not leave the earlier image standing: it is dropped, and the width goes
  // back to zero with it.
  EXPECT_EQ(ge->macroImage, nullptr);
  EXPECT_EQ(ge->macroImageWidth, 0);
}

TEST_F(ColourFunctions, LayersAndLineWidths) {
  Call info = run(ge, grGetLayerInfo, arr({num(99)}));
  // An unknown layer is no error. The answer has its full six elements, with an empty name and -1
  // in element 4.
  ASSERT_EQ(KvArraySize(info.result), 6);
  EXPECT_STREQ(KvStrPtrFromArray(info.result, 0), "");
  EXPECT_EQ(KvIntFromArray(info.result, 4), -1);
  KvFreeData(info.result);
  // The widths are copied, since the call below is to be compared with the state before it.
  const int32_t widths[4] = {ge->cvt.palLineWidths[0], ge->cvt.palLineWidths[1], ge->cvt.palLineWidths[2],
                             ge->cvt.palLineWidths[3]};
  ge->fileRec.modFlags = 0;
  // There are four widths, 0 to 3, so index 4 is just outside. None of them changes, yet the
  // document is marked as modified.
  run(ge, grSetPalLineWidth, arr({num(4), KvMakeFloatData(2.0)}));
  for (int i = 0; i < 4; i++) EXPECT_EQ(ge->cvt.palLineWidths[i], widths[i]);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeModified);
  EXPECT_FALSE(run(ge, grSetPalLineWidth, arr({num(1)})).error.empty());
}

TEST_F(ColourFunctions, ShapeInformationOfTheMarkedObjects) {
  thing* e1 = onPage(box(ELLIPSE, 0, 0, 100, 100));
  thing* e2 = onPage(box(ELLIPSE, 0, 0, 100, 100));
  auto* d1 = static_cast<EllData*>(e1->data);
  auto* d2 = static_cast<EllData*>(e2->data);
  ASSERT_TRUE(d1 && d2);
  // The two ellipses agree in the start angle and differ in the end angle.
  d1->startAngle = d2->startAngle = 450;
  d1->endAngle = 900, d2->endAngle = 1800;
  e1->flags[0] |= F0_SELECTED, e2->flags[0] |= F0_SELECTED;
  Call got = run(ge, grGetEllInfo, KV_NULL);
  ASSERT_TRUE(KvIsArray(got.result));
  EXPECT_EQ(KvIntFromArray(got.result, 0), 450);
  // A value the marked objects share is returned, and one in which they differ comes back as null,
  // so callers must expect null among the numbers.
  EXPECT_EQ(KvArrayElement(got.result, 1), KV_NULL);
  KvFreeData(got.result);
  // Regular polygons: the side count limited to 3..99, the start angle made usable.
  d1->sides = d2->sides = 5;
  // The counters of marked objects are separate from the selection flags, so the test has to set
  // both.
  ge->markedRegularPolys = 2;
  struct Case {
    std::vector<int> args;
    int angle, sides;
  } const cases[] = {{{-5, 2}, 0, 3}, {{7300, 150}, 100, 99}, {{5000}, 5000, 99}};
  // The cases build on one another. -5 is raised to 0 and 2 sides become 3; 7300 comes out as 100
  // and 150 sides as 99. The last case gives no sides, so the 99 of the case before it must
  // remain.
  for (const Case& c : cases) {
    KelData a = KvMakeArray(int(c.args.size()));
    for (size_t i = 0; i < c.args.size(); i++) KvAddIntToArray(a, int(i), c.args[i]);
    run(ge, grSetRPolyInfo, a);
    EXPECT_EQ(d1->startAngle, c.angle);
    EXPECT_EQ(d1->sides, c.sides);
  }
  // The ellipse setter leaves polygons alone.
  ge->markedEllipses = 2;
  run(ge, grSetEllInfo, arr({num(10), num(20)}));
  // The counter claims two ellipses, so the setter does go to work, but objects with a side count
  // are passed over and keep their angle.
  EXPECT_EQ(d1->startAngle, 5000);
}

TEST_F(ColourFunctions, PositionOfTheMarkedObjects) {
  // With nothing marked the answer is still an array, holding two zeros.
  Call none = run(ge, grGetPos, KV_NULL);
  EXPECT_EQ(KvFloatFromArray(none.result, 0), 0.0);
  EXPECT_EQ(KvFloatFromArray(none.result, 1), 0.0);
  KvFreeData(none.result);
  // One rectangle has the smaller top and the other the smaller left edge. The position is the
  // corner of the box around both, so each coordinate comes from a different object, measured from
  // the page origin.
  thing* a = onPage(box(RECTANGLE, 3000, 5000, 4000, 6000));
  thing* b = onPage(box(RECTANGLE, 2000, 7000, 4000, 8000));
  a->flags[0] |= F0_SELECTED, b->flags[0] |= F0_SELECTED;
  Call got = run(ge, grGetPos, KV_NULL);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(got.result, 0), grDotsToUnits(ge, b->extent.left - ge->pageOriginX));
  EXPECT_DOUBLE_EQ(KvFloatFromArray(got.result, 1), grDotsToUnits(ge, a->extent.top - ge->pageOriginY));
  KvFreeData(got.result);
}

TEST_F(ColourFunctions, PixelFunctionsWithoutTheEditorAnswerNull) {
  for (GrMacroFn fn : {grPxgetpxinfo, grPxmodified, grPxSoften, grPxInvertImage, grPXToggleImage}) {
    Call c = run(ge, fn, KV_NULL);
    EXPECT_EQ(c.result, KV_NULL);
    EXPECT_TRUE(c.error.empty());
  }
  // This one is asked in order to find out whether the editor runs, so it answers 0 where the
  // others answer null.
  Call c = run(ge, grEdittingPix, KV_NULL);
  EXPECT_EQ(KvIntFromArray(c.result, 0), 0);
  KvFreeData(c.result);
}

TEST_F(ColourFunctions, PixelFunctionsWhileTheEditorRuns) {
  thing* t = eightByEightImage(ge);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(initPixed(ge, t), 1);
  // The editor's state hangs on the document from initPixed until PXshutDown, and this pointer is
  // good only in between.
  auto* px = static_cast<PixedState*>(ge->pxState);
  Call editing = run(ge, grEdittingPix, KV_NULL);
  EXPECT_EQ(KvIntFromArray(editing.result, 0), 1);  // an image of a drawing
  KvFreeData(editing.result);
  // Digits name a built-in brush; a text with a slash or a dot is a file.
  run(ge, grPxSetTool, arr({text("0")}));
  EXPECT_EQ(px->brushBits[1], 0x38);
  run(ge, grPxSetTool, arr({text("/no/such/brush.pbm")}));
  // A file that cannot be read leaves the brush chosen before in place.
  EXPECT_EQ(px->brushBits[1], 0x38);
  run(ge, grPxFloodStyle, arr({num(1)}));
  Call info = run(ge, grPxgetpxinfo, KV_NULL);
  ASSERT_EQ(KvArraySize(info.result), 3);
  EXPECT_EQ(KvIntFromArray(info.result, 0), 1);
  EXPECT_EQ(KvIntFromArray(info.result, 1), 0);
  EXPECT_EQ(KvIntFromArray(info.result, 2), 1);
  KvFreeData(info.result);
  Call modified = run(ge, grPxmodified, KV_NULL);
  // Choosing tools and styles does not count as changing the image.
  EXPECT_EQ(KvIntFromArray(modified.result, 0), 0);
  KvFreeData(modified.result);
  // Deleting a colour is refused while the editor runs.
  const int count = ge->cmaps[0].count;
  // Colour 0 exists, so the refusal is due to the editor and not to the index.
  run(ge, grDeleteColor, arr({num(0)}));
  EXPECT_EQ(ge->cmaps[0].count, count);
  PXshutDown(ge, px, 1);
  EXPECT_EQ(ge->pxState, nullptr);
}

TEST_F(ColourFunctions, BitmapFillsByNameOrFromAFile) {
  // The process number keeps test runs going on at the same time from sharing the file.
  const std::string pbm = "/tmp/grbitmapfill" + std::to_string(getpid()) + ".pbm";
  // The image is made by a Netpbm command, which must be installed for this test to run.
  ASSERT_EQ(std::system(("pbmmake -gray 6 4 > " + pbm).c_str()), 0);
  thing* t = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  markPart(ge, t, 1, 0);
  const int before = ge->fillCount;
  // Three ways to fail: no name, an unknown name without a file, and an unknown name whose file
  // cannot be read. None of them may leave a fill behind.
  EXPECT_EQ(run(ge, grSetBitmapFill, arr({num(2)})).error, "No Fillname");
  EXPECT_EQ(run(ge, grSetBitmapFill, arr({num(2), text("Weave")})).error, "Fill Not Found");
  EXPECT_EQ(run(ge, grSetBitmapFill, arr({num(2), text("Weave"), text("/nonexistent.pbm")})).error, "Fill Not Found");
  EXPECT_EQ(ge->fillCount, before);
  // Read from the file, then found by name; the target picks fill, line fill or neither.
  EXPECT_TRUE(run(ge, grSetBitmapFill, arr({num(2), text("Weave"), text(pbm.c_str())})).error.empty());
  ASSERT_EQ(ge->fillCount, before + 1);
  EXPECT_EQ(ge->fills[before].width, 6);
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 1);
  // Fills count from zero, so the new fill's index equals the number of fills before it was added.
  EXPECT_EQ(t->attr.w[TA_FILL_PAT], before);
  // No file is given this time: the fill read above is found by its name, and the target 1 puts it
  // on the line instead of the area.
  EXPECT_TRUE(run(ge, grSetBitmapFill, arr({num(1), text("Weave")})).error.empty());
  EXPECT_EQ(t->attr.w[TA_LINE_TYPE], 1);
  EXPECT_EQ(t->attr.w[TA_LINE_PAT], before);
  // Cleared first, so that it would show if the target 7 still touched the area fill.
  t->attr.w[TA_FILL_TYPE] = 0;
  EXPECT_TRUE(run(ge, grSetBitmapFill, arr({num(7), text("Weave")})).error.empty());  // counts as 0
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 0);
  EXPECT_EQ(ge->fillCount, before + 1);
  // Editing a pattern no fill has, or with no name, does nothing.
  EXPECT_TRUE(run(ge, grEditPattern, arr({text("Nothing")})).error.empty());
  EXPECT_TRUE(run(ge, grEditPattern, arr({num(3)})).error.empty());
  std::remove(pbm.c_str());
}

TEST_F(ColourFunctions, CurvatureAreaAndFontFamilies) {
  thing* line = onPage(make(POLYLINE, {{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1500}}));
  thing* other = onPage(make(POLYLINE, {{0, 0}, {500, 500}, {900, 0}}));
  // Only the first line is marked, and the second serves as the control.
  markPart(ge, line, 1, 0);
  run(ge, grAddCurvature, KV_NULL);
  ASSERT_EQ(line->npaths, 1);
  EXPECT_EQ(line->paths[0].nctl, 6);
  EXPECT_EQ(other->paths[0].nctl, 0);  // not marked
  EXPECT_EQ(ge->undoKind, 4);
  // One line was changed, and one is recorded for undo.
  EXPECT_EQ(ge->undoCount, 1);
  run(ge, grDeleteCurvature, KV_NULL);
  EXPECT_EQ(line->paths[0].nctl, 0);
  // The area: exactly four numbers, else the translated "Bad area."; the clip comes back.
  const int32_t clip[4] = {ge->workRect[0], ge->workRect[1], ge->workRect[2], ge->workRect[3]};
  EXPECT_EQ(run(ge, grClearArea, arr({num(0), num(0), num(1)})).error, "Bad area.");
  // Four elements are not enough: each of them has to be a number.
  EXPECT_EQ(run(ge, grClearArea, arr({num(0), num(0), num(1), text("x")})).error, "Bad area.");
  EXPECT_TRUE(run(ge, grClearArea, arr({num(0), num(0), num(1), num(1)})).error.empty());
  EXPECT_TRUE(std::equal(clip, clip + 4, ge->workRect));
  // Clearing wipes an area of the drawing surface, and the two objects stay in the document.
  EXPECT_EQ(geMembers(ge->paintList)->count, 2);
  // The document's own font names are among the families.
  Call fonts = run(ge, grListFontFamilies, KV_NULL);
  ASSERT_TRUE(KvIsArray(fonts.result));
  EXPECT_GT(KvArraySize(fonts.result), 0);
  // The families are searched from the start for each font, as the test relies on no particular
  // order in the list.
  for (int i = 0; i < ge->fontCount; i++) {
    bool found = false;
    for (int k = 0; k < KvArraySize(fonts.result); k++)
      found = found || std::string(KvStrPtrFromDataPtr(KvArrayElement(fonts.result, k))) == ge->fonts[i];
    EXPECT_TRUE(found) << ge->fonts[i];
  }
  KvFreeData(fonts.result);
}

TEST_F(ColourFunctions, TextSetIntoAShapeTakesItsOutline) {
  // A frameless text box with one run of text, on the page.
  const auto textOnPage = [&](const char* s) {
    // The box is only the container, and the characters sit in a separate run that is added to it
    // as a child.
    thing* made = makeThing(ge, TEXTBOX, &ge->curAttr);
    thing* run = makeThing(ge, TEXT, &ge->curAttr);
    auto* td = static_cast<TextData*>(run->data);
    const size_t n = std::strlen(s);
    // Any characters makeThing gave the run are released before the pointer is replaced.
    gfree(ge, td->chars);
    td->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (n + 1)));
    // The characters are 16 bits wide. Going through unsigned char keeps bytes above 127 from
    // being sign-extended, and the loop runs to n so that the terminating zero is copied too,
    // though length leaves it out.
    for (size_t i = 0; i <= n; i++) td->chars[i] = uint16_t(static_cast<unsigned char>(s[i]));
    td->length = int32_t(n);
    addStrToTextBox(ge, made, run, -1);
    // The extents depend on the text, so they are worked out only after the run has been added.
    calcExtents(ge, made);
    return onPage(made);
  };
  thing* shape = onPage(box(RECTANGLE, 1000, 1000, 3000, 2000));
  thing* text = textOnPage("inside");
  thing* other = onPage(box(ELLIPSE, 0, 0, 100, 100));
  for (thing* t : {shape, text, other}) t->flags[0] |= F0_SELECTED;
  // Three marked: nothing happens, along a path or into one.
  ge->markCount = 3;
  run(ge, grFitTextToPath, KV_NULL);
  run(ge, grFitTextInPath, KV_NULL);
  EXPECT_EQ(text->npaths, 0);
  other->flags[0] &= uint8_t(~F0_SELECTED);
  ge->markCount = 2;
  run(ge, grFitTextInPath, KV_NULL);
  ASSERT_EQ(text->npaths, 1);
  EXPECT_EQ(text->paths[0].npts, 5) << "the rectangle's closed outline";
  // The text takes over the place of the shape as well as its outline, so its extent is now that
  // of the rectangle, 1000 to 3000.
  EXPECT_EQ(text->extent.left, 1000);
  EXPECT_EQ(text->extent.right, 3000);
  const GroupData* g = geMembers(ge->paintList);
  EXPECT_EQ(g->members[g->count - 1], text) << "the text goes to the end of the list";
  EXPECT_EQ(ge->undoKind, 4);

  // Into a framed text box: the runs join the box and the text goes.
  thing* framed = textOnPage("framed");
  // The outline is what makes this box a framed one. It is a copy, so the box and the rectangle
  // each have paths of their own to free.
  framed->paths = copyPaths(ge, 1, shape->paths);
  framed->npaths = 1;
  thing* more = textOnPage("more");
  // The pair from the first part is unmarked, so that exactly two objects are marked, as the count
  // says.
  for (thing* t : {shape, text}) t->flags[0] &= uint8_t(~F0_SELECTED);
  framed->flags[0] |= F0_SELECTED, more->flags[0] |= F0_SELECTED;
  ge->markCount = 2;
  const int before = g->count;
  run(ge, grFitTextInPath, KV_NULL);
  // The list is one shorter because the second text has been emptied into the box: its one run and
  // the box's own make two children.
  EXPECT_EQ(geMembers(ge->paintList)->count, before - 1);
  EXPECT_EQ(static_cast<const TextboxData*>(framed->data)->childCount, 2);
  // Joining is recorded as a different kind of undo from the outline case above, since an object
  // has left the page.
  EXPECT_EQ(ge->undoKind, 24);
}
